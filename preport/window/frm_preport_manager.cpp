#include "frm_preport_manager.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "core/code_page.h"
#include "core/report_road.h"
#include "core/status_bar.h"
#include "core/text_lookup.h"
#include "document/picture.h"
#include "document/rtf.h"
#include "platform/ui_seam.h"
#include "preport/preport_main.h"
#include "preport/window/frm_preport_layout.h"
#include "settings/locale_fonts.h"
#include "settings/profiles.h"
#include "settings/registry_calls.h"
#include "settings/report_logo.h"
#include "settings/settings_globals.h"

namespace preport {
namespace {

constexpr std::int16_t kLayoutKind = 6;
constexpr int kColumnStep = 2100;
constexpr int kRowStep = 2200;
constexpr int kThumbWidth = 2000;
constexpr int kThumbHeight = 1200;
constexpr int kCaptionAbove = 600;
constexpr int kButtonHeight = 300;
constexpr int kTextPaneOpen = 1000;
constexpr int kTextPaneLines = 6;  // lines of the open text the pane shows at least
// The text pane's height as it was last left, kept in the user's Config
// key from one run to the next (pixels; 0 or none: the first height). A
// value from the hive is outside input: one no screen could show is none.
constexpr std::string_view kTextPaneValue = "PReportTextPane";
constexpr int kTallestTextPane = 16384;
constexpr double kCaptionPoints = 9.75;  // the caption's designed size
constexpr double kCaptionSmallest = 6;   // the smallest it shrinks to
const QColor kIncluded(0, 255, 0);
const QColor kExcluded(255, 0, 0);

int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

int StoredTextPaneHeight() {
  const std::int32_t height = settings::RegistryNumber(
      settings::GetRegistryValue(settings::kConfigKey, platform::registry::Hive::CurrentUser, kTextPaneValue));
  return height > 0 && height <= kTallestTextPane ? height : 0;
}
QRect Px(const QRect& twips) { return {Px(twips.left()), Px(twips.top()), Px(twips.width()), Px(twips.height())}; }

// The file dialogs of the text pane: Get Text from File reads either kind
// of file; Save Text to File names each kind on its own, so that a plain
// text file is chosen knowing it keeps no formatting (texts 2019, 2020).
platform::ui::FileRequest TextFileRequest(platform::ui::FileRequest::Mode mode, int caption, const char* extension) {
  const bool save = mode == platform::ui::FileRequest::Mode::Save;
  return {.mode = mode,
          .caption = GetUIString(caption),
          .directory = {},
          .filter = save ? GetUIString(2019) + QStringLiteral("(*.rtf) (*.rtf);;") + GetUIString(2020) +
                               QStringLiteral("(*.txt) (*.txt)")
                         : GetUIString(2018) + QStringLiteral("(*.txt;*.rtf) (*.txt *.rtf)"),
          .defaultExtension = QString::fromLatin1(extension)};
}

// The caption box reaches behind the thumbnail, so only the strip above it
// shows: the caption keeps its designed size when it fits there and is set
// smaller, down to a floor, until every line of it does. Its tooltip is the
// whole caption, for one too long even at the smallest size.
void FitCaption(QLabel& caption, int stripHeight) {
  QFont font = caption.font();
  const int width = caption.width() - 2 * caption.frameWidth();
  QString longestWord;
  for (const QString& word : caption.text().simplified().split(u' ', Qt::SkipEmptyParts)) {
    if (word.size() > longestWord.size()) longestWord = word;
  }
  for (double points = kCaptionPoints;; points -= 0.25) {
    font.setPointSizeF(points);
    caption.setFont(font);
    const bool fits = caption.heightForWidth(caption.width()) <= stripHeight &&
                      QFontMetrics(font).horizontalAdvance(longestWord) <= width;
    if (fits || points - 0.25 < kCaptionSmallest) break;
  }
  caption.setToolTip(caption.text());
}

// A picture file the report can print: a readable image of sensible size.
bool LoadsAsPicture(const QString& path) {
  QImageReader reader(path);
  const QSize size = reader.size();
  if (!reader.canRead() || size.width() <= 0 || size.height() <= 0) return false;
  if (static_cast<qint64>(size.width()) * size.height() > 64LL * 1024 * 1024) return false;
  return !reader.read().isNull();
}

}  // namespace

TilePlacement PlaceTile(std::int32_t section, std::int32_t element) {
  TilePlacement t;
  const int left = 10 + kColumnStep * (element - 1);
  const int top = 610 + kRowStep * (section - 1);
  t.thumbnail = QRect(left, top, kThumbWidth, kThumbHeight);
  t.caption = QRect(left, top - kCaptionAbove, kThumbWidth, kThumbHeight + kCaptionAbove);
  t.button = QRect(left, top + kThumbHeight, kThumbWidth, kButtonHeight);
  return t;
}

// --- Thumbnails -----------------------------------------------------------------

PVPicture::PVPicture(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void PVPicture::SetPictureFile(const QString& path) {
  file_ = path;
  pixmap_ = {};
  update();
}

void PVPicture::SetMark(const QColor& colour) {
  mark_ = colour;
  update();
}

void PVPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), mark_.isValid() ? mark_ : palette().color(QPalette::Window));
  const QRect inner = rect().adjusted(3, 3, -3, -3);
  if (inner.isEmpty()) return;
  if (pixmap_.size() != inner.size() && !file_.isEmpty()) {
    // The picture fitted into the box, keeping its proportions.
    const doc::PicturePtr picture = doc::Picture::Load(file_);
    QPixmap pixmap(inner.size());
    pixmap.fill(Qt::white);
    QPainter into(&pixmap);
    const QSizeF own = picture->ok() ? picture->sizeTwips() : QSizeF(inner.size());
    QSizeF fitted = own.scaled(QSizeF(inner.size()), Qt::KeepAspectRatio);
    if (fitted.isEmpty()) fitted = QSizeF(inner.size());
    const QRectF target((inner.width() - fitted.width()) / 2, (inner.height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    into.setRenderHint(QPainter::Antialiasing);
    picture->Draw(into, target);
    pixmap_ = pixmap;
  }
  if (!pixmap_.isNull()) painter.drawPixmap(inner.topLeft(), pixmap_);
}

void PVPicture::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onClick) onClick();
}

// --- Load and unload ------------------------------------------------------------

FrmPReportManager::FrmPReportManager(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("frmPReportManager");
  setWindowTitle(GetUIString(2000));

  // Top pane: title, commands, layout list.
  auto* top = new QWidget;
  auto* topLayout = new QHBoxLayout(top);
  auto* title = new QLabel(GetUIString(2000));
  title->setObjectName("lblTitle");
  QFont titleFont = title->font();
  titleFont.setBold(true);
  titleFont.setPointSize(18);
  title->setFont(titleFont);
  topLayout->addWidget(title);
  topLayout->addStretch();
  auto command = [&](const char* name, int text, auto handler) {
    auto* b = new QPushButton(GetUIString(text));
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, handler);
    topLayout->addWidget(b);
    return b;
  };
  command("cmdPrintPreview", 2002, [this] { cmdPrintPreview_Click(); });
  command("cmdPrint", 2001, [this] { cmdPrint_Click(); });
  command("cmdPDF", 2003, [this] { cmdPDF_Click(); });
  comboLayout_ = new QComboBox;
  comboLayout_->setObjectName("comboLayoutProfile");
  comboLayout_->setEditable(false);
  comboLayout_->setMinimumContentsLength(16);
  connect(comboLayout_, &QComboBox::activated, this, [this](int entry) { SelectPReportLayout(entry); });
  topLayout->addWidget(comboLayout_);
  command("cmdConfig", 2006, [this] { cmdConfig_Click(); });
  command("cmdPreSum1", 2009, [this] { cmdPreSum_Click(1); });
  command("cmdPreSum2", 2010, [this] { cmdPreSum_Click(2); });
  command("cmdCancel", 306, [this] { cmdCancel_Click(); });

  // Middle pane: the tiles.
  viewport_ = new QScrollArea;
  viewport_->setObjectName("VSViewPort1");
  content_ = new QWidget;
  viewport_->setWidget(content_);
  viewport_->setWidgetResizable(false);
  viewport_->horizontalScrollBar()->setSingleStep(Px(kColumnStep));
  viewport_->horizontalScrollBar()->setPageStep(Px(kColumnStep));
  viewport_->verticalScrollBar()->setSingleStep(Px(kRowStep));
  viewport_->verticalScrollBar()->setPageStep(Px(kRowStep));

  // Bottom pane: the open text and its four buttons.
  textPane_ = new QWidget;
  auto* paneLayout = new QHBoxLayout(textPane_);
  paneLayout->setContentsMargins(2, 2, 2, 2);
  textBoxes_ = new QWidget;
  auto* boxes = new QVBoxLayout(textBoxes_);
  boxes->setContentsMargins(0, 0, 0, 0);
  lblEditing_ = new QLabel;
  lblEditing_->setObjectName("lblEditing");
  lblEditing_->setTextFormat(Qt::PlainText);
  lblEditing_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // a long caption never widens the window
  QFont editingFont = lblEditing_->font();
  editingFont.setBold(true);
  lblEditing_->setFont(editingFont);
  boxes->addWidget(lblEditing_);
  paneLayout->addWidget(textBoxes_, 1);
  auto* buttonColumn = new QVBoxLayout;
  const std::pair<const char*, int> textCommands[] = {
      {"cmdOpenRTF", 2012}, {"cmdSaveRTF", 2013}, {"cmdClearRTF", 2014}, {"cmdEditComplete", 2015}};
  for (const auto& [name, text] : textCommands) {
    auto* b = new QPushButton(GetUIString(text));
    b->setObjectName(QString::fromLatin1(name));
    buttonColumn->addWidget(b);
    textButtons_.push_back(b);
  }
  connect(textButtons_[0], &QPushButton::clicked, this, [this] { cmdOpenRTF_Click(); });
  connect(textButtons_[1], &QPushButton::clicked, this, [this] { cmdSaveRTF_Click(); });
  connect(textButtons_[2], &QPushButton::clicked, this, [this] { cmdClearRTF_Click(); });
  connect(textButtons_[3], &QPushButton::clicked, this, [this] { cmdEditComplete_Click(); });
  paneLayout->addLayout(buttonColumn);

  splitter_ = new QSplitter(Qt::Vertical);
  splitter_->setObjectName("SSSplitter1");
  splitter_->addWidget(top);
  splitter_->addWidget(viewport_);
  splitter_->addWidget(textPane_);
  splitter_->setStretchFactor(1, 1);
  splitter_->setChildrenCollapsible(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter_);

  ApplyLocaleFonts(*this);
  gCancelled = 0;

  // Tile 1 exists from the start, hidden; the preface and summary boxes.
  CreateTile();
  const doc::CharFormat boxFormat{LocaleFontName(QStringLiteral("Arial")), 11};
  tiles_.front().note->SetDefaultFormat(boxFormat);
  for (int k = 1; k <= 2; ++k) {
    auto* box = new doc::RichTextBox;
    box->setObjectName(QStringLiteral("txtRTF%1").arg(k));
    SayWhyInsertRefused(*box);
    SayWhyKeyRefused(*box);
    box->SetDefaultFormat(boxFormat);
    box->hide();
    boxes->addWidget(box);
    rtf_.push_back(box);
  }
  for (QPushButton* b : textButtons_) b->hide();
  textPaneLeftAt_ = StoredTextPaneHeight();
  textPaneKept_ = textPaneLeftAt_;
  SetTextPane(false);
  mnEditTile = 0;
  resize(900, 600);

  InstallReportManager(this);
  // A new report: nothing has set its layout yet.
  gPReportLayoutSet = 0;
  ClearPReport();
}

FrmPReportManager::~FrmPReportManager() {
  if (isVisible()) KeepTextPaneHeight();
  // What was said of the report's output no longer holds once it is emptied.
  UnsayOutput();
  // A manager set aside (its report collected while an AutoReport built
  // another) leaves the report in force alone.
  if (CurrentReportManager() != this) return;
  InstallReportManager(nullptr);
  gPReportLayoutSet = 0;
  preport::ClearPReport();
}

void FrmPReportManager::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void FrmPReportManager::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RefreshScrollRange();
}

void FrmPReportManager::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Closed, or the program ending, with a text open: its pane's height is kept.
  KeepTextPaneHeight();
}

// --- Tiles ----------------------------------------------------------------------

void FrmPReportManager::CreateTile() {
  const auto n = static_cast<std::int32_t>(tiles_.size() + 1);
  TileWidgets tile;
  tile.picture = std::make_unique<PVPicture>(content_);
  tile.picture->setObjectName(QStringLiteral("PVPicture1_%1").arg(n));
  tile.picture->onClick = [this, n] { PVPicture1_Click(n); };
  tile.caption = std::make_unique<QLabel>(content_);
  tile.caption->setObjectName(QStringLiteral("lblTile%1").arg(n));
  tile.caption->setTextFormat(Qt::PlainText);
  tile.caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  tile.caption->setWordWrap(true);
  tile.caption->setFrameStyle(QFrame::Box | QFrame::Plain);
  tile.caption->setFont([&] {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(kCaptionPoints);
    return f;
  }());
  tile.button = std::make_unique<QPushButton>(GetUIString(2016), content_);
  tile.button->setObjectName(QStringLiteral("cmdTile%1").arg(n));
  connect(tile.button.get(), &QPushButton::clicked, this, [this, n] { cmdTile_Click(n); });
  tile.note = std::make_unique<doc::RichTextBox>(textBoxes_);
  tile.note->setObjectName(QStringLiteral("txtTile%1").arg(n));
  SayWhyInsertRefused(*tile.note);
  SayWhyKeyRefused(*tile.note);
  textBoxes_->layout()->addWidget(tile.note.get());
  if (!tiles_.empty()) tile.note->SetDefaultFormat(tiles_.front().note->DefaultFormat());
  HideTile(tile);
  tile.note->hide();
  tiles_.push_back(std::move(tile));
}

void FrmPReportManager::MarkTile(TileWidgets& tile, bool included) {
  tile.picture->SetMark(included ? kIncluded : kExcluded);
  tile.picture->setToolTip(included
                               ? QStringLiteral("Printed in the report (green mark). Click to leave it out (red mark).")
                               : QStringLiteral("Left out of the report (red mark). Click to print it (green mark)."));
}

void FrmPReportManager::HideTile(TileWidgets& tile) {
  tile.picture->hide();
  tile.caption->hide();
  tile.button->hide();
}

void FrmPReportManager::AddPRElement(std::int32_t section, std::int32_t element) {
  const std::int32_t n = gPReportElementCount;
  if (n < 1 || section < 1 || element < 1 || section > static_cast<std::int32_t>(gPReportSections.size())) return;
  const auto& elements = gPReportSections[static_cast<std::size_t>(section - 1)].Elements;
  if (element > static_cast<std::int32_t>(elements.size())) return;
  const PReportElement& e = elements[static_cast<std::size_t>(element - 1)];
  while (static_cast<std::int32_t>(tiles_.size()) < n) CreateTile();
  extent_ += QSize(kColumnStep, kRowStep);
  RefreshScrollRange();
  viewport_->horizontalScrollBar()->setValue(0);
  viewport_->verticalScrollBar()->setValue(0);

  TileWidgets& tile = tiles_[static_cast<std::size_t>(n - 1)];
  tile.where = PlaceTile(section, element);
  tile.picture->SetPictureFile(e.PictureFile);
  MarkTile(tile, true);
  tile.picture->setGeometry(Px(tile.where.thumbnail));
  tile.caption->setGeometry(Px(tile.where.caption));
  tile.caption->setText(e.Caption);
  FitCaption(*tile.caption, Px(tile.where.thumbnail.top() - tile.where.caption.top()));
  tile.button->setGeometry(Px(tile.where.button));
  tile.button->setText(GetUIString(2016));
  // The caption box reaches behind the thumbnail, which stays on top.
  tile.caption->show();
  tile.picture->show();
  tile.button->show();
  tile.picture->raise();
  tile.button->raise();
  RefreshScrollRange();
}

void FrmPReportManager::ClearPRElements() {
  if (tiles_.size() > 1) {
    // A note being edited goes with its tile.
    if (mnEditType == 0 && mnEditTile > 1) {
      mnEditTile = 0;
      SetTextPane(false);
    }
    tiles_.erase(tiles_.begin() + 1, tiles_.end());
  }
  HideTile(tiles_.front());
}

void FrmPReportManager::RefreshScrollRange() {
  if (!content_) return;
  content_->resize(std::max(Px(extent_.width()), 1), std::max(Px(extent_.height()), 1));
}

PReportElement* FrmPReportManager::ElementOfTile(std::int32_t tile) const {
  if (tile < 1 || static_cast<std::size_t>(tile) > gPReportTileSection.size() ||
      static_cast<std::size_t>(tile) > gPReportTileElement.size()) {
    return nullptr;
  }
  const std::int32_t s = gPReportTileSection[static_cast<std::size_t>(tile - 1)];
  const std::int32_t e = gPReportTileElement[static_cast<std::size_t>(tile - 1)];
  if (s < 1 || static_cast<std::size_t>(s) > gPReportSections.size()) return nullptr;
  auto& elements = gPReportSections[static_cast<std::size_t>(s - 1)].Elements;
  if (e < 1 || static_cast<std::size_t>(e) > elements.size()) return nullptr;
  return &elements[static_cast<std::size_t>(e - 1)];
}

void FrmPReportManager::PVPicture1_Click(std::int32_t tile) {
  PReportElement* e = ElementOfTile(tile);
  if (!e || tile > TileCount()) return;
  if (e->Excluded == 0) {
    e->Excluded = 1;
    MarkTile(tiles_[static_cast<std::size_t>(tile - 1)], false);
  } else if (e->Excluded == 1) {
    e->Excluded = 0;
    MarkTile(tiles_[static_cast<std::size_t>(tile - 1)], true);
  }
}

// --- Notes, preface and summary -------------------------------------------------

doc::RichText FrmPReportManager::Note(std::int32_t tile) const {
  if (tile < 1 || tile > TileCount()) return {};
  return Tile(tile).note->Rich();
}

doc::RichText FrmPReportManager::PrefaceSummary(std::int16_t type) const {
  if (type != 1 && type != 2) return {};
  return rtf_[static_cast<std::size_t>(type - 1)]->Rich();
}

bool FrmPReportManager::HasContent() const {
  if (gPReportElementCount > 0) return true;
  for (const doc::RichTextBox* box : rtf_) {
    if (!box->IsBlank()) return true;
  }
  return false;
}

doc::RichTextBox* FrmPReportManager::OpenText() const {
  if (mnEditType == 1 || mnEditType == 2) return rtf_[static_cast<std::size_t>(mnEditType - 1)];
  if (mnEditTile >= 1 && mnEditTile <= TileCount()) return Tile(mnEditTile).note.get();
  return nullptr;
}

void FrmPReportManager::NoteTextPaneHeight() {
  // The height the pane is left at, for the next text opened, in this run
  // and the next; one folded away by its handle opens at the first height again.
  const QList<int> sizes = splitter_->sizes();
  if (textPaneHeight_ > 0 && textPane_->isVisibleTo(this) && sizes.size() == 3) textPaneLeftAt_ = sizes[2];
}

void FrmPReportManager::KeepTextPaneHeight() {
  NoteTextPaneHeight();
  if (textPaneLeftAt_ == textPaneKept_) return;
  // A height that cannot be written is a size lost, nothing more: the pane
  // opens at its first height in the next run.
  settings::SetRegistryValues(settings::kConfigKey, platform::registry::Hive::CurrentUser,
                              {{kTextPaneValue, textPaneLeftAt_, settings::kRegDword}});
  textPaneKept_ = textPaneLeftAt_;
}

void FrmPReportManager::SetTextPane(bool open) {
  if (!open) KeepTextPaneHeight();
  QList<int> sizes = splitter_->sizes();
  textPaneHeight_ = open ? kTextPaneOpen : 0;
  textPane_->setVisible(open);
  if (!open || sizes.size() != 3) return;
  // A height kept from another run (a larger window, another screen) leaves
  // the tiles a third of the room at least.
  const int room = sizes[1] + sizes[2];
  const int pane = textPaneLeftAt_ > 0 ? std::min(textPaneLeftAt_, room * 2 / 3) : FirstTextPaneHeight(room);
  sizes[1] = std::max(0, sizes[1] + sizes[2] - pane);
  sizes[2] = pane;
  splitter_->setSizes(sizes);
}

int FrmPReportManager::FirstTextPaneHeight(int room) const {
  // Room for some lines of the open text in its own format, below the
  // label that names it: a preface is read and written here. On a taller
  // window, a third of what the tiles and the text share.
  const doc::RichTextBox* box = OpenText();
  if (box == nullptr && !rtf_.empty()) box = rtf_.front();
  int lines = 0;
  if (box != nullptr) {
    const doc::CharFormat format = box->DefaultFormat();
    QFont boxFont(format.fontName);
    boxFont.setPointSizeF(format.pointSize);
    const QMargins margins = textPane_->layout()->contentsMargins();
    lines = QFontMetrics(boxFont).lineSpacing() * kTextPaneLines + 2 * box->frameWidth() +
            2 * qRound(box->document()->documentMargin()) + lblEditing_->sizeHint().height() +
            textBoxes_->layout()->spacing() + margins.top() + margins.bottom();
  }
  return std::max({Px(kTextPaneOpen), textPane_->minimumSizeHint().height(), lines, room / 3});
}

void FrmPReportManager::ShowText(doc::RichTextBox* box) {
  for (QPushButton* b : textButtons_) b->show();
  box->show();
  SetTextPane(true);
  box->setFocus();
}

void FrmPReportManager::CommitOpenNote() {
  if (mnEditType != 0 || mnEditTile < 1 || mnEditTile > TileCount() || textPaneHeight_ == 0) return;
  CommitNote(mnEditTile);
}

void FrmPReportManager::CommitNote(std::int32_t tile) {
  const TileWidgets& widgets = Tile(tile);
  const bool hasNote = !widgets.note->IsBlank();
  if (PReportElement* e = ElementOfTile(tile)) e->HasNote = hasNote ? -1 : 0;
  widgets.button->setText(GetUIString(hasNote ? 2017 : 2016));
}

void FrmPReportManager::cmdEditComplete_Click() {
  if (mnEditType == 0 && mnEditTile == 0) return;
  if (mnEditType == 0) {
    if (mnEditTile <= TileCount()) {
      CommitNote(mnEditTile);
      Tile(mnEditTile).note->hide();
    }
  } else {
    rtf_[static_cast<std::size_t>(mnEditType - 1)]->hide();
  }
  for (QPushButton* b : textButtons_) b->hide();
  SetTextPane(false);
}

void FrmPReportManager::cmdTile_Click(std::int32_t tile) {
  if (tile < 1 || tile > TileCount()) return;
  cmdEditComplete_Click();
  mnEditType = 0;
  mnEditTile = tile;
  for (TileWidgets& t : tiles_) t.note->hide();
  const QString caption = tiles_[static_cast<std::size_t>(tile - 1)].caption->text().simplified();
  lblEditing_->setText(NoteName(caption));
  lblEditing_->setToolTip(caption);
  ShowText(tiles_[static_cast<std::size_t>(tile - 1)].note.get());
}

void FrmPReportManager::cmdPreSum_Click(int k) {
  if (k != 1 && k != 2) return;
  cmdEditComplete_Click();
  mnEditType = k;
  lblEditing_->setText(GetUIString(k == 1 ? 1715 : 1716));
  lblEditing_->setToolTip({});
  ShowText(rtf_[static_cast<std::size_t>(k - 1)]);
}

void FrmPReportManager::cmdClearRTF_Click() {
  doc::RichTextBox* box = OpenText();
  if (!box) return;
  box->clear();
  box->setFocus();
}

void FrmPReportManager::cmdOpenRTF_Click() {
  doc::RichTextBox* box = OpenText();
  if (!box) return;
  const std::optional<QStringList> files = platform::ui::Current().ChooseFiles(
      this, TextFileRequest(platform::ui::FileRequest::Mode::Open, 2012, "txt"));
  std::error_code error;
  if (files && !files->isEmpty() && !box->LoadFile(files->front(), core::AnsiCodePage(), error)) {
    // A text past a limit says which ("it has more than 100000 paragraphs"):
    // "File too large" would puzzle about a short file of many lines.
    const QString reason = QString::fromStdString(error.message());
    platform::ui::MsgBox(GetUIString(2763).arg(files->front(), reason),
                         platform::ui::kOkOnly | platform::ui::kExclamation, {}, this);
  }
  TakeFocusBack(box);
}

void FrmPReportManager::TakeFocusBack(QWidget* box) {
  if (isVisible()) {
    raise();
    activateWindow();
  }
  if (box) box->setFocus();
}

void FrmPReportManager::SayWhyInsertRefused(doc::RichTextBox& box) {
  // A paste or drop past a limit names the text and says which limit, as
  // Get Text from File names the file.
  // The text already in the box may be the reason, whatever came in.
  box.onInsertRefused = [this](std::error_code error, doc::RichTextBox::Road road) {
    const bool dropped = road == doc::RichTextBox::Road::Drop;
    const QString said =
        error == doc::LayoutProbeError::ContentTooSlow
            ? GetUIString(dropped ? 2643 : 2642)
                  .arg(QString::number(std::chrono::duration<double>(doc::kKeyTime).count()) + " s")
            : GetUIString(dropped ? 2641 : 2640).arg(QString::fromStdString(error.message()));
    platform::ui::MsgBox(said, platform::ui::kOkOnly | platform::ui::kExclamation, {}, this);
  };
}

void FrmPReportManager::SayWhyKeyRefused(doc::RichTextBox& box) {
  // Beside where the person types, not in a message to dismiss: the box
  // tells it once for a key held or typed on at the same limit.
  box.onKeyRefused = [&box](std::error_code error) {
    box.ShowTip(GetUIString(2650).arg(QString::fromStdString(error.message())));
  };
}

void FrmPReportManager::cmdSaveRTF_Click() {
  doc::RichTextBox* box = OpenText();
  if (!box) return;
  const std::optional<QStringList> files = platform::ui::Current().ChooseFiles(
      this, TextFileRequest(platform::ui::FileRequest::Mode::Save, 2013, "rtf"));
  const auto back = qScopeGuard([this, box] { TakeFocusBack(box); });
  if (!files || files->isEmpty()) return;
  std::error_code error;
  switch (box->SaveFile(files->front(), core::AnsiCodePage(), error)) {
    case platform::WriteResult::Written: break;
    case platform::WriteResult::Unconfirmed:
      platform::ui::MsgBox(platform::ui::UnconfirmedSaveText(files->front(), error),
                           platform::ui::kOkOnly | platform::ui::kExclamation, {}, this);
      break;
    case platform::WriteResult::Failed:
      platform::ui::MsgBox(QStringLiteral("The text could not be saved to %1 (%2).")
                               .arg(files->front(), QString::fromStdString(error.message())),
                           platform::ui::kOkOnly | platform::ui::kExclamation, {}, this);
      break;
  }
}

QString FrmPReportManager::GetUserImageFromFile() {
  const std::optional<QStringList> files = platform::ui::Current().ChooseFiles(
      this, {.mode = platform::ui::FileRequest::Mode::Open,
             .caption = GetUIString(2008),
             .directory = {},
             .filter = GetUIString(2007) + QStringLiteral("(*.bmp)"),
             .defaultExtension = QStringLiteral("bmp")});
  if (!files || files->isEmpty() || !LoadsAsPicture(files->front())) return {};
  return files->front();
}

// --- Layouts --------------------------------------------------------------------

void FrmPReportManager::FillLayoutProfileList() {
  std::int16_t kind = kLayoutKind;
  LoadProfiles(kind, false);
  const auto& profiles = gProfiles.LayoutProfiles;
  int choice = -1;
  if (comboLayout_->count() <= 1) {
    choice = FindProfileByID(kLayoutKind, gDefaultLayoutID);
    // A layout set explicitly (the layout dialog, an AutoReport) stays in force.
    if (gPReportLayoutSet == 0) {
      gPReportLayout = choice >= 0 ? profiles[static_cast<std::size_t>(choice)] : settings::MakeDefaultLayout(-1);
    }
  } else if (comboLayout_->currentIndex() >= 1) {
    // The profile chosen before, by its ID: names need not be unique.
    choice = FindProfileByID(kLayoutKind, comboLayout_->currentData().toDouble());
  }
  {
    const QSignalBlocker blocker(comboLayout_);
    comboLayout_->hide();
    comboLayout_->clear();
    comboLayout_->addItem(GetUIString(1411));
    for (const settings::LayoutProfile& p : profiles) comboLayout_->addItem(p.Name, p.ID);
    comboLayout_->setCurrentIndex(gPReportLayoutSet == 0 ? choice + 1 : -1);
  }
  if (gPReportLayoutSet == 0) SelectPReportLayout(choice + 1);
  comboLayout_->setVisible(!profiles.empty());
}

void FrmPReportManager::SelectPReportLayout(int entry) {
  const auto& profiles = gProfiles.LayoutProfiles;
  if (entry < 0 || entry > static_cast<int>(profiles.size())) return;
  gPReportLayoutSet = 0;
  gPReportLayout = entry == 0 ? settings::MakeDefaultLayout(-1) : profiles[static_cast<std::size_t>(entry - 1)];
  settings::SetBackgroundLogo(gPReportLayout.Logo);
}

void FrmPReportManager::cmdConfig_Click() {
  const int remembered = comboLayout_->currentIndex();
  {
    FrmPReportLayout dialog(this);
    platform::ui::Current().RunModal(dialog);
  }
  // Putting the list back is no new choice: a layout just committed stays.
  {
    const QSignalBlocker blocker(comboLayout_);
    comboLayout_->setCurrentIndex(remembered);
  }
  TakeFocusBack(textPaneHeight_ > 0 ? OpenText() : nullptr);
}

void FrmPReportManager::ClearPReport() {
  FillLayoutProfileList();
  gPReportLayoutSet = 0;
  ClearPRElements();
  preport::ClearPReport();
}

// --- Output ---------------------------------------------------------------------

void FrmPReportManager::Build(Output output) {
  CommitOpenNote();
  // The hourglass while the report is built, printed or written; the
  // dialogs on the way show the normal pointer (the UI seam sees to that).
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const auto normal = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
  const QString before = StatusBar1().Text(core::StatusPanel::Text1);
  BuildPReport(output);
  const QString after = StatusBar1().Text(core::StatusPanel::Text1);
  // What the output said of this report; during an AutoReport, also the
  // run's closing word, said just before its preview.
  if (after != before || gAutoReportMode == -1) saidOfOutput_ = after;
  // The keys go back to the open text (to the tiles while none is open),
  // not to the command pressed: a typed letter lands in the text, and a
  // typed blank does not run the output again.
  QWidget* open = textPaneHeight_ > 0 ? OpenText() : nullptr;
  TakeFocusBack(open != nullptr ? open : viewport_);
}

void FrmPReportManager::UnsayOutput() const {
  if (!saidOfOutput_.isEmpty() && StatusBar1().Text(core::StatusPanel::Text1) == saidOfOutput_) ClearStatusBar1(0);
}

void FrmPReportManager::cmdPrintPreview_Click() { Build(Output::Preview); }
void FrmPReportManager::cmdPrint_Click() { Build(Output::Print); }
void FrmPReportManager::cmdPDF_Click() { Build(Output::Pdf); }

}  // namespace preport
