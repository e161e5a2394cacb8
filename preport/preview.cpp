/*
 * Shows a report document page by page in a dialog that owns the doc::Document and a child
 * DocumentView, with page, zoom, PDF and Cancel buttons that drive the view. The view reports back
 * through onPageShown and onZoomChanged, which refresh the labels and decide which buttons can
 * act. A builder fills document() and then calls DocumentReady with the front-page count that
 * JumpToTOCEntry later needs. Saving runs cmdPDF_Click, then WritePdfFile, which reports the
 * outcome, then SavePdf, which does the writing.
 */
#include "preport/preview.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>

#include "core/measurement_store.h"
#include "core/status_bar.h"
#include "core/report_road.h"
#include "core/text_lookup.h"
#include "document/document_view.h"
#include "document/pdf/pdf.h"
#include "document/program_printer.h"
#include "platform/ui_seam.h"
#include "platform/window_screen.h"
#include "preport/preport_main.h"
#include "preport/preport_state.h"
#include "settings/locale_fonts.h"

namespace preport {

// The base is the first logfile's name cut at its last dot, but only when that dot is past the
// first character: trace01.dat gives trace01.pdf and .dat gives .dat.pdf. The logfile's folder is
// put in front only when Path is set and that folder exists.
QString ProposedPdfName() {
  if (gLogFiles.empty()) return QStringLiteral("report.pdf");
  const core::LogFileEntry& first = gLogFiles.front();
  const QString name = QFileInfo(first.FileName).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString base = dot > 0 ? name.left(dot) : name;
  const QString file = (base.isEmpty() ? QStringLiteral("report") : base) + QStringLiteral(".pdf");
  const QFileInfo path(first.Path);
  if (!first.Path.isEmpty() && path.dir().exists()) return path.dir().filePath(file);
  return file;
}

int DocumentPageOf(const doc::Document& document, int contentPage, int frontPages) {
  const std::optional<doc::TagHit> first = document.FindTag(QStringLiteral("%TAG_HEADER|1"));
  // The level-1 prefix matches the heading tags that ReportDocument opens, and the first one found
  // marks content page 1. Example: if headings start on document page 4, content page 3 is 3 + 4 -
  // 1 = 6. With no such tag and 2 front pages, content page 3 is page 5.
  const int firstContent = first ? first->page : frontPages + 1;
  return contentPage + firstContent - 1;
}

FrmPReportPreview::FrmPReportPreview(QWidget* parent) : FrmPReportPreview(ReportPage(), parent) {}

FrmPReportPreview::FrmPReportPreview(const QPageLayout& laidOutOn, QWidget* parent)
    : QDialog(parent), page_(laidOutOn) {
  setObjectName(QStringLiteral("frmPReportPreview"));
  setWindowTitle(GetUIString(1700));
  const QSize pageTwips = doc::PageTwips(page_);
  document_.SetPageSize(pageTwips.width(), pageTwips.height());
  view_ = new doc::DocumentView(this);
  view_->SetDocument(&document_);
  // Every press is forwarded, and JumpToTOCEntry ignores all but the right button, so a left click
  // does nothing here.
  view_->onMousePress = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint twips) {
    JumpToTOCEntry(button, twips);
  };
  view_->onPageShown = [this](int page) { ShowPageNumber(page); };
  auto* buttons = new QHBoxLayout;
  // The page buttons, as the interactive report's Top-N buttons look.
  const std::array<std::pair<const char*, const char*>, 4> pageCommands = {
      {{"cmdFirstPage", "|<<"}, {"cmdPreviousPage", "<"}, {"cmdNextPage", ">"}, {"cmdLastPage", ">>|"}}};
  for (std::size_t i = 0; i < pageButtons_.size(); ++i) {
    auto* b = new QPushButton(QString::fromLatin1(pageCommands[i].second), this);
    b->setObjectName(QString::fromLatin1(pageCommands[i].first));
    b->setToolTip(GetUIString(309 + static_cast<std::int32_t>(i)));
    b->setFocusPolicy(Qt::NoFocus);  // the keys stay with the pages
    b->setAutoDefault(false);
    pageButtons_[i] = b;
  }
  pageLabel_ = new QLabel(this);
  pageLabel_->setObjectName(QStringLiteral("lblPage"));
  pageLabel_->setTextFormat(Qt::PlainText);
  pageLabel_->setAlignment(Qt::AlignCenter);
  // Reserves the width of a four-digit page label so that the label does not resize as the numbers
  // grow.
  pageLabel_->setMinimumWidth(pageLabel_->fontMetrics().horizontalAdvance(QStringLiteral("Page 8888 of 8888")));
  connect(pageButtons_[0], &QPushButton::clicked, this, [this] { view_->ShowPage(1); });
  // Previous and next step one page from the page shown, and ShowPageNumber disables them at the
  // first and last pages.
  connect(pageButtons_[1], &QPushButton::clicked, this, [this] { view_->ShowPage(view_->shownPage() - 1); });
  connect(pageButtons_[2], &QPushButton::clicked, this, [this] { view_->ShowPage(view_->shownPage() + 1); });
  connect(pageButtons_[3], &QPushButton::clicked, this, [this] { view_->ShowPage(view_->pageCount()); });
  buttons->addWidget(pageButtons_[0]);
  buttons->addWidget(pageButtons_[1]);
  buttons->addWidget(pageLabel_);
  buttons->addWidget(pageButtons_[2]);
  buttons->addWidget(pageButtons_[3]);
  buttons->addSpacing(pageLabel_->fontMetrics().horizontalAdvance(u'M') * 2);
  // The zoom: whole page and page width stay pressed while they are in force.
  const std::array<std::pair<const char*, std::int32_t>, 4> zoomCommands = {
      {{"cmdWholePage", 2580}, {"cmdPageWidth", 2581}, {"cmdZoomIn", 2582}, {"cmdZoomOut", 2583}}};
  for (std::size_t i = 0; i < zoomButtons_.size(); ++i) {
    auto* b = new QPushButton(GetUIString(zoomCommands[i].second), this);
    b->setObjectName(QString::fromLatin1(zoomCommands[i].first));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    zoomButtons_[i] = b;
  }
  // Only the two fits are checkable, and ShowZoom sets their checked state from the view's zoom
  // mode.
  zoomButtons_[kWholePage]->setCheckable(true);
  zoomButtons_[kPageWidth]->setCheckable(true);
  zoomButtons_[kZoomIn]->setToolTip(GetUIString(2584));
  zoomButtons_[kZoomOut]->setToolTip(GetUIString(2585));
  zoomLabel_ = new QLabel(this);
  zoomLabel_->setObjectName(QStringLiteral("lblZoom"));
  zoomLabel_->setTextFormat(Qt::PlainText);
  zoomLabel_->setAlignment(Qt::AlignCenter);
  zoomLabel_->setMinimumWidth(zoomLabel_->fontMetrics().horizontalAdvance(QStringLiteral("8888%")));
  connect(zoomButtons_[kWholePage], &QPushButton::clicked, this, [this] { view_->ShowWholePage(); });
  connect(zoomButtons_[kPageWidth], &QPushButton::clicked, this, [this] { view_->ShowPageWidth(); });
  connect(zoomButtons_[kZoomIn], &QPushButton::clicked, this, [this] { view_->ZoomIn(); });
  connect(zoomButtons_[kZoomOut], &QPushButton::clicked, this, [this] { view_->ZoomOut(); });
  // This is hooked up before the first ShowWholePage below, so the zoom that call sets reaches the
  // label; the constructor still calls ShowZoom at its end.
  view_->onZoomChanged = [this] { ShowZoom(); };
  // It opens on a whole page at a glance; Page Width and the zoom read it closer.
  view_->ShowWholePage();
  buttons->addWidget(zoomButtons_[kWholePage]);
  buttons->addWidget(zoomButtons_[kPageWidth]);
  buttons->addWidget(zoomButtons_[kZoomOut]);
  buttons->addWidget(zoomLabel_);
  buttons->addWidget(zoomButtons_[kZoomIn]);
  pdfButton_ = new QPushButton(GetUIString(1701), this);
  pdfButton_->setObjectName(QStringLiteral("cmdPDF"));
  cancelButton_ = new QPushButton(GetUIString(301), this);
  cancelButton_->setObjectName(QStringLiteral("cmdCancel"));
  connect(pdfButton_, &QPushButton::clicked, this, [this] { cmdPDF_Click(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  buttons->addStretch();
  buttons->addWidget(pdfButton_);
  buttons->addWidget(cancelButton_);
  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName(QStringLiteral("StatusBar"));
  statusBar_->setSizeGripEnabled(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_, 1);
  layout->addLayout(buttons);
  layout->addWidget(statusBar_);
  // Never taller than the screen, so that the buttons stay in reach.
  QSize size(900, 1000);
  // Example: 900 by 1000 on a screen whose free area is 1280 by 720 becomes 900 by 720. With no
  // primary screen the default size stays.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) size = size.boundedTo(screen->availableGeometry().size());
  resize(size);
  // Un-maximised, it comes back inside the screen's free area, frame and all.
  platform::RestoreInsideScreen(*this);
  setWindowState(windowState() | Qt::WindowMaximized);
  ApplyLocaleFonts(*this);
  // Before a document is filled its page count is 0, so the label starts as Page 0 of 0.
  ShowPageNumber(view_->shownPage());
  ShowZoom();
  gCancelled = 0;
}

FrmPReportPreview::~FrmPReportPreview() {
  // This runs before document_ is destroyed and before QDialog deletes its child view, so the view
  // loses its document and stops calling back into a dialog that is being torn down.
  view_->onPageShown = nullptr;
  view_->onZoomChanged = nullptr;
  view_->SetDocument(nullptr);
}

void FrmPReportPreview::DocumentReady(int frontPages) {
  frontPages_ = frontPages;
  view_->ShowPage(1);
}

void FrmPReportPreview::ShowZoom() {
  const double shown = view_->ZoomFactor();
  // The factor is shown as a rounded percentage: 0.754 becomes 75% and 1.5 becomes 150%.
  zoomLabel_->setText(QStringLiteral("%1%").arg(std::lround(shown * 100)));
  const doc::PreviewZoom::Mode mode = view_->zoomMode();
  zoomButtons_[kWholePage]->setChecked(mode == doc::PreviewZoom::Mode::WholePage);
  zoomButtons_[kPageWidth]->setChecked(mode == doc::PreviewZoom::Mode::PageWidth);
  // A separate PreviewZoom is asked whether a step in or out exists from the shown factor, so the
  // check leaves the view's own zoom as it is.
  doc::PreviewZoom probe;
  zoomButtons_[kZoomIn]->setEnabled(probe.ZoomIn(shown));
  zoomButtons_[kZoomOut]->setEnabled(probe.ZoomOut(shown));
}

void FrmPReportPreview::ShowPageNumber(int page) {
  const int count = document_.pageCount();
  // Example: with 12 pages and page 5 shown, the label reads Page 5 of 12 and all four buttons are
  // enabled. On page 12 next and last are disabled, and on page 1 first and previous are.
  pageLabel_->setText(QStringLiteral("Page %1 of %2").arg(count > 0 ? page : 0).arg(count));
  pageButtons_[0]->setEnabled(page > 1);
  pageButtons_[1]->setEnabled(page > 1);
  pageButtons_[2]->setEnabled(page < count);
  pageButtons_[3]->setEnabled(page < count);
}

platform::WriteResult FrmPReportPreview::SavePdf(const QString& path, QString* error) {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const auto normal = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
  doc::PdfInfo info;
  info.creator = PdfCreator();
  info.title = gPReportLayout.Title;
  info.outlinePrefix = QStringLiteral("%PDF_HEADER|");
  return doc::WritePdf(document_, path.toStdString(), info, error);
}

bool FrmPReportPreview::cmdPDF_Click() {
  // This is reset first, so a cancelled file dialog leaves Failed rather than the result of an
  // earlier save.
  pdfResult_ = platform::WriteResult::Failed;
  platform::ui::FileRequest request;
  request.mode = platform::ui::FileRequest::Mode::Save;
  request.caption = GetUIString(1702);
  request.directory = ProposedPdfName();
  request.filter = GetUIString(1703) + QStringLiteral("(*.pdf)");
  request.defaultExtension = QStringLiteral("pdf");
  const std::optional<QStringList> files = platform::ui::Current().ChooseFiles(this, request);
  if (!files || files->isEmpty()) return false;
  QString path = files->front();
  // A name without a suffix gets .pdf, so out/report becomes out/report.pdf. A name such as
  // report.v2 keeps its suffix and is written as chosen.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
  return WritePdfFile(path);
}

bool FrmPReportPreview::WritePdfFile(const QString& path) {
  // What was said before (an earlier PDF, a print) goes: this one may fail.
  statusBar_->clearMessage();
  UnsayStatusBar1();
  QString error;
  pdfResult_ = SavePdf(path, &error);
  // Written and Unconfirmed both count as success and return true, Unconfirmed after a warning.
  // Failed falls through to the error box and returns false.
  switch (pdfResult_) {
    case platform::WriteResult::Written:
      Say(QStringLiteral("PDF written: ") + path);
      return true;
    case platform::WriteResult::Unconfirmed:
      platform::ui::MsgBox(platform::ui::UnconfirmedSaveText(path, error),
                           platform::ui::kOkOnly | platform::ui::kExclamation, {}, this);
      Say(QStringLiteral("PDF written, not confirmed on disk: ") + path);
      return true;
    case platform::WriteResult::Failed: break;
  }
  platform::ui::MsgBox(QStringLiteral("The PDF file could not be written:\n%1\n%2").arg(path, error),
                       platform::ui::kOkOnly | platform::ui::kExclamation, {}, this);
  return false;
}

void FrmPReportPreview::Say(const QString& text) {
  statusBar_->showMessage(text);
  SayInStatusBar1(text);
}

void FrmPReportPreview::cmdCancel_Click() {
  gCancelled = 0;
  reject();
}

int FrmPReportPreview::JumpToTOCEntry(Qt::MouseButton button, QPoint twips) {
  // Only a right click on a valid contents line moves the view; every other case returns the page
  // already shown, unchanged.
  if (button != Qt::RightButton) return view_->shownPage();
  const QString name = document_.TagAt(view_->shownPage(), twips);
  // Contents lines carry tags of the form TOC|page|top|bottom, written by AddContentsLine, with
  // the page counted from the first content page.
  if (!name.startsWith(QStringLiteral("TOC|"))) return view_->shownPage();
  const QStringList fields = name.split(u'|');
  // Fewer than four fields, or a field that is not a number, means no jump.
  if (fields.size() < 4) return view_->shownPage();
  bool okPage = false, okTop = false, okBottom = false;
  const int p = fields[1].toInt(&okPage);
  const int y1 = fields[2].toInt(&okTop);
  const int y2 = fields[3].toInt(&okBottom);
  if (!okPage || !okTop || !okBottom) return view_->shownPage();
  // Example: TOC|3|1200|1500, with content starting on document page 4, shows page 6. It then
  // scrolls into view the band from y 1200 to y 1500, which is 300 twips wide at the left.
  const int page = DocumentPageOf(document_, p, frontPages_);
  if (page < 1 || page > document_.pageCount()) return view_->shownPage();
  view_->ShowPage(page);
  view_->ScrollIntoView(QRect(QPoint(0, y1), QPoint(300, y2)));
  return view_->shownPage();
}

}  // namespace preport
