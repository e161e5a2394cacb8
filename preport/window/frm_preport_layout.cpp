/*
 * Edits a copy of the report layout, mEditLayout, taken from gPReportLayout on construction,
 * through a sketch of a page. The sketch holds the title and three header boxes, four check boxes
 * for the flags, and a logo preview fed from a chosen picture file. Every keystroke and click
 * writes straight into the copy, and RefreshLayoutDialog pushes the copy back into the controls
 * and the shared background logo after a whole-layout change. OK first checks the lengths of the
 * texts, then Commit copies the layout into gPReportLayout. done commits too while gCancelled is
 * 0, resets the shared logo to the layout in force, and restores the working directory saved at
 * the start.
 */
#include "frm_preport_layout.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextOption>
#include <QVBoxLayout>

#include "core/report_road.h"
#include "core/text_lookup.h"
#include "platform/ui_seam.h"
#include "preport/preport_state.h"
#include "settings/global_config.h"
#include "settings/locale_fonts.h"
#include "settings/report_logo.h"
#include "settings/stored_text.h"

namespace preport {
namespace {

using platform::controls::CheckBox;
using platform::controls::PushButton;
using settings::LayoutProfile;

// The page sketch, in twips: the page panel, the page on it, and where the
// boxes sit on the page.
struct TwipsRect {
  int left, top, width, height;
};
constexpr int kPanelWidth = 6600;
constexpr int kPanelHeight = 8400;
constexpr TwipsRect kPage{150, 150, 6300, 8100};
// Three boxes 1800 wide at left 450, 2400 and 4350 leave 150 between them and end at 6150, 300
// inside the page's right edge at 6450; their alignment runs left, centre, right to match.
constexpr std::array<TwipsRect, 3> kHeaders{{{450, 450, 1800, 720}, {2400, 450, 1800, 720}, {4350, 450, 1800, 720}}};
constexpr std::array<Qt::Alignment::Int, 3> kHeaderAlignment{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
// The title spans 900 to 5700, centred on the page's middle at 3300; the logo's top, 3930, sits
// 150 below the title's bottom at 3780.
constexpr TwipsRect kTitle{900, 2700, 4800, 1080};
constexpr int kLogoTop = 3930;
// The date and page-number boxes share a row at 6900; the glossary and contents boxes follow at
// 7260 and 7620, each row 360 below the last, and the contents box ends at 7950, above the page's
// bottom at 8250.
constexpr TwipsRect kTimestamp{450, 6900, 2850, 330};
constexpr TwipsRect kPageNumbers{3750, 6900, 2400, 330};
constexpr TwipsRect kGlossary{450, 7260, 4200, 330};
constexpr TwipsRect kContents{450, 7620, 4200, 330};

// This is integer division, so every position and size is rounded down to whole pixels.
constexpr int Pixels(int twips) { return twips / FrmPReportLayout::kTwipsPerPixel; }

void Place(QWidget& widget, const TwipsRect& r) {
  widget.setGeometry(Pixels(r.left), Pixels(r.top), Pixels(r.width), Pixels(r.height));
}

// A multi-line plain-text box of the page sketch, in tooltip colours. It
// holds what a stored layout text may hold and one character more, however
// much is pasted, so that no paste stalls the dialog and OK can still refuse
// what is too long; lines break between words only.
QPlainTextEdit* SketchTextBox(QWidget* page, Qt::Alignment alignment) {
  QPlainTextEdit* box = settings::NewStoredMultiLineBox();
  box->setParent(page);
  QTextOption option = box->document()->defaultTextOption();
  // The alignment is set on the document's default text option, so it holds for every paragraph in
  // the box.
  option.setAlignment(alignment);
  box->document()->setDefaultTextOption(option);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
  palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
  box->setPalette(palette);
  return box;
}

}  // namespace

FrmPReportLayout::FrmPReportLayout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("frmPReportLayout");

  // The left panel: the title and the buttons, top to bottom.
  lblTitle_ = new QLabel;
  lblTitle_->setObjectName("lblTitle");
  lblTitle_->setTextFormat(Qt::PlainText);
  lblTitle_->setAlignment(Qt::AlignCenter);
  lblTitle_->setWordWrap(true);
  lblTitle_->setFrameShape(QFrame::Box);
  QFont titleFont = lblTitle_->font();
  titleFont.setBold(true);
  titleFont.setPointSize(18);
  lblTitle_->setFont(titleFont);
  cmdClearConfig_ = new PushButton;
  cmdDefaults_ = new PushButton;
  cmdOK_ = new PushButton;
  cmdCancel_ = new PushButton;
  cmdClearConfig_->setObjectName("cmdClearConfig");
  cmdDefaults_->setObjectName("cmdDefaults");
  cmdOK_->setObjectName("cmdOK");
  cmdCancel_->setObjectName("cmdCancel");
  auto* leftPanel = new QFrame;
  leftPanel->setObjectName("SSPanel1_0");
  leftPanel->setFrameShape(QFrame::StyledPanel);
  auto* left = new QVBoxLayout(leftPanel);
  left->addWidget(lblTitle_);
  left->addSpacing(12);
  for (PushButton* button : {cmdClearConfig_, cmdDefaults_, cmdOK_, cmdCancel_}) left->addWidget(button);
  left->addStretch();

  // The right panel: the page sketch, and the logo buttons below it.
  pagePanel_ = new QFrame;
  pagePanel_->setObjectName("SSPanel1_1");
  pagePanel_->setFixedSize(Pixels(kPanelWidth), Pixels(kPanelHeight));
  lblPage_ = new QLabel(pagePanel_);
  lblPage_->setObjectName("lblPage");
  lblPage_->setTextFormat(Qt::PlainText);
  lblPage_->setFrameShape(QFrame::Box);
  lblPage_->setAutoFillBackground(true);
  QPalette pagePalette = lblPage_->palette();
  pagePalette.setColor(QPalette::Window, pagePalette.color(QPalette::Base));
  lblPage_->setPalette(pagePalette);
  Place(*lblPage_, kPage);

  txtReportTitle_ = SketchTextBox(pagePanel_, Qt::AlignHCenter);
  txtReportTitle_->setObjectName("txtReportTitle");
  QFont sketchTitleFont(QStringLiteral("MS Sans Serif"));
  sketchTitleFont.setPointSizeF(13.5);
  txtReportTitle_->setFont(sketchTitleFont);
  Place(*txtReportTitle_, kTitle);
  // Each edit copies the whole text into the copy's Title, so mEditLayout is current whenever OK
  // checks it.
  connect(txtReportTitle_, &QPlainTextEdit::textChanged, this,
          [this] { mEditLayout.Title = txtReportTitle_->toPlainText(); });
  for (std::size_t i = 0; i < txtReportHeader_.size(); ++i) {
    QPlainTextEdit* box = SketchTextBox(pagePanel_, Qt::Alignment(kHeaderAlignment[i]));
    box->setObjectName(QStringLiteral("txtReportHeader%1").arg(i));
    Place(*box, kHeaders[i]);
    // i and box are captured by value, so each header box writes only its own slot of Headers.
    connect(box, &QPlainTextEdit::textChanged, this, [this, box, i] { mEditLayout.Headers[i] = box->toPlainText(); });
    txtReportHeader_[i] = box;
  }

  imageLogoScaled_ = new QLabel(pagePanel_);
  imageLogoScaled_->setObjectName("imageLogoScaled");
  imageLogoScaled_->setScaledContents(true);
  // The label starts zero wide until ScaleLogoPreview places it; its top and height are fixed here
  // and kept there.
  imageLogoScaled_->setGeometry(0, Pixels(kLogoTop), 0, Pixels(kLogoPreviewHeightTwips));

  // A click stores -1 for a ticked box, else 0.
  const auto flagBox = [this](CheckBox*& box, const char* name, std::int16_t LayoutProfile::*flag,
                              const TwipsRect& where) {
    // box is a reference to the member pointer, so the new box is stored in the member. Because it
    // is assigned before the handler is made, it is also the pointer the handler captures; flag
    // picks which LayoutProfile field the handler writes.
    box = new CheckBox(pagePanel_);
    box->setObjectName(name);
    Place(*box, where);
    box->setClickHandler([this, box, flag] { mEditLayout.*flag = box->value() ? std::int16_t{-1} : std::int16_t{0}; });
  };
  flagBox(chkTimestamp_, "chkTimestamp", &LayoutProfile::ShowDate, kTimestamp);
  flagBox(chkPageNumbers_, "chkPageNumbers", &LayoutProfile::ShowPageNumbers, kPageNumbers);
  flagBox(chkGlossary_, "chkGlossary", &LayoutProfile::IncludeGlossary, kGlossary);
  flagBox(chkTOC_, "chkTOC", &LayoutProfile::IncludeContents, kContents);

  cmdEditLogo_ = new PushButton;
  cmdClearLogo_ = new PushButton;
  cmdEditLogo_->setObjectName("cmdEditLogo");
  cmdClearLogo_->setObjectName("cmdClearLogo");
  auto* logoButtons = new QHBoxLayout;
  logoButtons->addStretch();
  logoButtons->addWidget(cmdEditLogo_);
  logoButtons->addWidget(cmdClearLogo_);
  logoButtons->addStretch();
  auto* rightPanel = new QVBoxLayout;
  rightPanel->addWidget(pagePanel_);
  rightPanel->addLayout(logoButtons);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(leftPanel);
  layout->addLayout(rightPanel);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  cmdClearConfig_->setClickHandler([this] { ClearConfiguration(); });
  cmdDefaults_->setClickHandler([this] { Defaults(); });
  cmdOK_->setClickHandler([this] { accept(); });
  cmdCancel_->setClickHandler([this] { reject(); });
  cmdEditLogo_->setClickHandler([this] { EditLogo(); });
  // Clearing the path alone would leave the old picture showing; the refresh hands the empty path
  // to SetBackgroundLogo and fits the preview again.
  cmdClearLogo_->setClickHandler([this] {
    mEditLayout.Logo.clear();
    RefreshLayoutDialog();
  });

  // Loading.
  ApplyLocaleFonts(*this);
  setWindowTitle(GetUIString(1800));
  lblTitle_->setText(GetUIString(1800));
  lblPage_->clear();
  cmdClearConfig_->setCaption(GetUIString(1803));
  cmdDefaults_->setCaption(GetUIString(305));
  cmdOK_->setCaption(GetUIString(300));
  cmdCancel_->setCaption(GetUIString(301));
  cmdEditLogo_->setCaption(GetUIString(1804));
  cmdClearLogo_->setCaption(GetUIString(1805));
  chkTimestamp_->setCaption(GetUIString(1809));
  chkPageNumbers_->setCaption(GetUIString(1808));
  chkGlossary_->setCaption(GetUIString(1814));
  chkTOC_->setCaption(GetUIString(1815));
  // The dialog works only on this copy; gPReportLayout changes only in Commit.
  mEditLayout = gPReportLayout;
  RefreshLayoutDialog();
  msStartDir = QDir::currentPath();  // empty when it cannot be read: then nothing is put back
}

void FrmPReportLayout::RefreshLayoutDialog() {
  settings::ShowStoredText(*txtReportTitle_, mEditLayout.Title);
  for (std::size_t i = 0; i < txtReportHeader_.size(); ++i) {
    settings::ShowStoredText(*txtReportHeader_[i], mEditLayout.Headers[i]);
  }
  // Any nonzero flag ticks its box, though a click only ever stores -1 or 0.
  chkGlossary_->setValue(mEditLayout.IncludeGlossary != 0);
  chkTOC_->setValue(mEditLayout.IncludeContents != 0);
  chkPageNumbers_->setValue(mEditLayout.ShowPageNumbers != 0);
  chkTimestamp_->setValue(mEditLayout.ShowDate != 0);
  settings::SetBackgroundLogo(mEditLayout.Logo);  // a file that is not a picture leaves no logo
  // The preview is fitted after the logo is set, because it reads settings::ReportLogo().
  ScaleLogoPreview();
}

void FrmPReportLayout::ScaleLogoPreview() {
  const QImage& logo = settings::ReportLogo();
  const int height = Pixels(kLogoPreviewHeightTwips);
  // FitLogoPreview gives a horizontal place within the panel's width for the fixed preview height;
  // with no place, the label is emptied, shrunk to zero width and hidden.
  const auto place = settings::FitLogoPreview(logo.size(), pagePanel_->width(), height, 0);
  if (!place) {
    imageLogoScaled_->clear();
    imageLogoScaled_->setGeometry(0, Pixels(kLogoTop), 0, height);
    imageLogoScaled_->hide();
    return;
  }
  imageLogoScaled_->setPixmap(QPixmap::fromImage(logo));
  // Only x and width come from the fit: the scaled contents stretch the picture to the label,
  // whose top and height stay fixed.
  imageLogoScaled_->setGeometry(place->x(), Pixels(kLogoTop), place->width(), height);
  imageLogoScaled_->show();
}

void FrmPReportLayout::EditLogo() {
  const auto chosen = platform::ui::Current().ChooseFiles(this, {.mode = platform::ui::FileRequest::Mode::Open,
                                                                 .caption = GetUIString(1804),
                                                                 .directory = {},
                                                                 .filter = GetUIString(1811) + QStringLiteral("(*.gif)"),
                                                                 .defaultExtension = QStringLiteral("gif")});
  // A cancelled dialog or an empty choice changes nothing; of several files, only the first is
  // used.
  if (!chosen || chosen->isEmpty()) return;
  const QString& file = chosen->front();
  if (settings::LogoPicture(file).isNull()) return;  // not a picture: nothing changes, no message
  settings::SetBackgroundLogo(file);
  ScaleLogoPreview();
  // The path enters the copy only after it has loaded as a picture, so a rejected file never
  // reaches the layout.
  mEditLayout.Logo = file;
}

void FrmPReportLayout::ClearConfiguration() {
  // Blanks everything: no title, headers, logo, date, page numbers, glossary or contents;
  // ChartsPerPage, for which this dialog shows no control, goes back to 2.
  mEditLayout.ChartsPerPage = 2;
  mEditLayout.Headers = {};
  mEditLayout.Title.clear();
  mEditLayout.ShowDate = 0;
  mEditLayout.ShowPageNumbers = 0;
  mEditLayout.Logo.clear();
  mEditLayout.IncludeGlossary = 0;
  mEditLayout.IncludeContents = 0;
  RefreshLayoutDialog();
}

void FrmPReportLayout::Defaults() {
  // Unlike ClearConfiguration, this fills the title from UI string 1810, turns every flag on and
  // stores the logo text "0"; the headers stay empty and ChartsPerPage is 2.
  mEditLayout.ChartsPerPage = 2;
  mEditLayout.Headers = {};
  mEditLayout.Title = GetUIString(1810);
  mEditLayout.ShowDate = -1;
  mEditLayout.ShowPageNumbers = -1;
  mEditLayout.Logo = QStringLiteral("0");
  mEditLayout.IncludeGlossary = -1;
  mEditLayout.IncludeContents = -1;
  RefreshLayoutDialog();
}

void FrmPReportLayout::Commit() const {
  gPReportLayout = mEditLayout;
  gPReportLayoutSet = -1;
}

// The layout in force is printed, never stored here: any characters go,
// but no more than a layout holds.
bool FrmPReportLayout::LayoutTextsFit() {
  // Each entry pairs a caption, the text in the copy and its box.
  return settings::TextsFit({{GetUIString(2144), mEditLayout.Title, txtReportTitle_},
                             {GetUIString(2145), mEditLayout.Headers[0], txtReportHeader_[0]},
                             {GetUIString(2146), mEditLayout.Headers[1], txtReportHeader_[1]},
                             {GetUIString(2147), mEditLayout.Headers[2], txtReportHeader_[2]}},
                            this);
}

void FrmPReportLayout::accept() {
  // A text that is too long keeps the dialog open with nothing committed.
  if (!LayoutTextsFit()) return;
  Commit();
  QDialog::accept();
}

void FrmPReportLayout::reject() {
  // done reads this -1 and skips Commit, so gPReportLayout keeps its old value.
  gCancelled = -1;
  QDialog::reject();
}

void FrmPReportLayout::done(int result) {
  // Commits whenever gCancelled is 0, whatever the result; after OK this repeats accept's Commit
  // with the same copy.
  if (gCancelled == 0) Commit();
  // The shared picture shows only a layout in force: the committed copy, or
  // the old layout when the edits were dropped.
  settings::SetBackgroundLogo(gPReportLayout.Logo);
  if (!msStartDir.isEmpty()) QDir::setCurrent(msStartDir);
  QDialog::done(result);
}

}  // namespace preport
