/*
 * Edits one profile record in a modal dialog, in one of three shapes chosen by the constructor: a
 * name and description (mode 3 adds a default channel action), one line-speed entry (mode 2), or
 * one channel entry (mode 4). Each constructor fills a form layout, then calls Build, which adds
 * OK and Cancel, takes the caption from the mode and sizes the window in the locale's fonts.
 * accept runs the checks for its mode; a refusal shows a message and puts focus on the bad box,
 * and only a full pass writes back the held record or action and closes. The DialogProfileInput
 * methods run the dialog through the UI seam and copy its results back only when it is accepted.
 */
#include "frm_profile_input.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>

#include "core/text_lookup.h"
#include "platform/ui_seam.h"
#include "settings/locale_fonts.h"
#include "settings/stored_text.h"

namespace settings {
namespace {

// Modes 1 to 5 take their caption from the UI strings; any other mode falls back to the fixed
// English caption.
QString Caption(int mode) {
  switch (mode) {
    case 1: return GetUIString(2300);
    case 2: return GetUIString(2305);
    case 3: return GetUIString(2301);
    case 4: return GetUIString(2306);
    case 5: return GetUIString(2330);
    default: return QStringLiteral("Edit Chart Style");
  }
}

// Builds the rate label, then the separator strings, then the unit; a unitText of 0 leaves the
// unit off.
QString RateLabel(std::int32_t unitText) {
  return GetUIString(2309) + GetUIString(201) + GetUIString(200) + GetUIString(201) +
         (unitText != 0 ? GetUIString(unitText) : QString());
}

// Indexed by the channel type combo's index (0 to 2) in ChannelTypeChanged, so type 0 takes 2325
// and type 2 takes 2324.
constexpr std::int32_t kChannelUnit[] = {2325, 2326, 2324};

// A name or description box shows this many full-width characters whole.
constexpr int kNameCharacters = 20;

// The width a line edit needs to show `count` full-width characters (kanji)
// whole in its font: the text with the pixel a line edit keeps after it, its
// margins inside the frame (two pixels a side, and any text margins), within
// the frame its style draws. (A kanji is not always wider than all that: in
// a small font, or drawn as a box where no installed font holds it.)
int FullWidthCharacters(const QLineEdit& box, int count) {
  constexpr int kInnerMargin = 2;  // QLineEdit's own, on either side of the text
  constexpr int kAfterText = 1;    // a line edit scrolls a text that leaves less
  const QMargins text = box.textMargins();
  // For example, if twenty kanji advance 260 px with no text margins, inner is 260 + 1 + 4 = 265,
  // and the frame is added below.
  const int inner = box.fontMetrics().horizontalAdvance(QString(count, QChar(0x6F22))) + kAfterText +
                    2 * kInnerMargin + text.left() + text.right();
  // The frame, as QLineEdit describes itself to its style.
  QStyleOptionFrame frame;
  frame.initFrom(&box);
  // A frameless box gets a line width of 0, so the style adds no frame width.
  frame.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, &box) : 0;
  frame.midLineWidth = 0;
  frame.state |= QStyle::State_Sunken;
  frame.features = QStyleOptionFrame::None;
  // The height passed is one line of the font; only the width is used.
  return box.style()->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(inner, box.fontMetrics().height()), &box)
      .width();
}

// The width a title bar needs for the whole title: the title in bold, as
// title bars draw it, beside the window's icon and its buttons (each about
// two lines of text wide).
int TitleBarWidth(const QWidget& window) {
  QFont bold = window.font();
  bold.setBold(true);
  // Eight line heights cover the icon and the buttons: with a 16 px line, 128 px are added to the
  // bold title's width.
  return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + 8 * window.fontMetrics().height();
}

}  // namespace

FrmProfileInput::FrmProfileInput(int mode, const QString& name, const QString& description, std::int16_t action,
                                 QWidget* parent)
    : QDialog(parent), mode_(mode), action_(action) {
  auto* form = new QFormLayout;
  txtProfileName = NewStoredTextBox(name);
  txtProfileName->setObjectName("txtProfileName");
  txtProfileDescription = NewStoredTextBox(description);
  txtProfileDescription->setObjectName("txtProfileDescription");
  form->addRow(GetUIString(2302), txtProfileName);
  form->addRow(GetUIString(2303), txtProfileDescription);
  if (mode == 3) {
    comboCDefAction = new QComboBox;
    comboCDefAction->setObjectName("comboCDefAction");
    comboCDefAction->addItems({FormatChannelAction(0), FormatChannelAction(1)});
    // An action other than 0 or 1 leaves the combo with no selection (-1), and accept then keeps
    // the action passed in.
    comboCDefAction->setCurrentIndex(action == 0 || action == 1 ? action : -1);
    form->addRow(GetUIString(2304), comboCDefAction);
  }
  setLayout(form);
  Build();
  txtProfileName->setFocus();
}

FrmProfileInput::FrmProfileInput(const LineSpeedEntry& entry, QWidget* parent)
    : QDialog(parent), mode_(2), lineSpeed_(entry) {
  // Interface classes 1 to 3 map to unit texts; any other class gives 0, so neither rate label
  // shows a unit.
  const std::int32_t unit = entry.InterfaceClass == 1 ? 2324 : entry.InterfaceClass == 2 ? 2325
                            : entry.InterfaceClass == 3 ? 2326 : 0;
  auto* form = new QFormLayout;
  auto* type = new QLineEdit(FormatInterfaceType(entry.InterfaceClass, entry.InterfaceType));
  type->setReadOnly(true);
  auto* typical = new QLineEdit(FormatLineRate(entry.InterfaceClass, entry.TypicalRate));
  typical->setReadOnly(true);
  txtLSDUserRate = new QLineEdit(FormatOptionalLong(entry.UserRate));
  txtLSDUserRate->setObjectName("txtLSDUserRate");
  comboLSDAction = new QComboBox;
  comboLSDAction->setObjectName("comboLSDAction");
  comboLSDAction->addItems({FormatRateMode(0), FormatRateMode(1)});
  // Same rule: a RateMode outside 0 and 1 leaves no selection, and accept then keeps the old mode.
  comboLSDAction->setCurrentIndex(entry.RateMode == 0 || entry.RateMode == 1 ? entry.RateMode : -1);
  const QString sep = GetUIString(201) + GetUIString(200) + GetUIString(201);
  form->addRow(GetUIString(2307), type);
  form->addRow(GetUIString(2308) + sep + (unit != 0 ? GetUIString(unit) : QString()), typical);
  form->addRow(RateLabel(unit), txtLSDUserRate);
  form->addRow(GetUIString(2310), comboLSDAction);
  setLayout(form);
  Build();
  txtLSDUserRate->setFocus();
}

FrmProfileInput::FrmProfileInput(const ChannelEntry& entry, std::vector<ChannelEntry> others, QWidget* parent)
    : QDialog(parent), mode_(4), channel_(entry), others_(std::move(others)) {
  auto* form = new QFormLayout;
  comboCDType = new QComboBox;
  comboCDType->setObjectName("comboCDType");
  comboCDType->addItems({FormatChannelType(0), FormatChannelType(1), FormatChannelType(2)});
  txtCDChannelID1 = new QLineEdit(QString::number(entry.ChannelId));
  txtCDChannelID1->setObjectName("txtCDChannelID1");
  txtCDChannelID2 = new QLineEdit(QString::number(entry.Vci));
  txtCDChannelID2->setObjectName("txtCDChannelID2");
  lblCDChannelIDDot = new QLabel(".");
  auto* ids = new QHBoxLayout;
  ids->addWidget(txtCDChannelID1);
  ids->addWidget(lblCDChannelIDDot);
  ids->addWidget(txtCDChannelID2);
  txtCDLabel = NewStoredTextBox(entry.DisplayName);
  txtCDLabel->setObjectName("txtCDLabel");
  txtCDRate = new QLineEdit(FormatOptionalLong(entry.Rate));
  txtCDRate->setObjectName("txtCDRate");
  lblCDRate = new QLabel;
  form->addRow(GetUIString(2311), comboCDType);
  form->addRow(GetUIString(2313), ids);
  form->addRow(GetUIString(2312), txtCDLabel);
  form->addRow(lblCDRate, txtCDRate);
  setLayout(form);
  // The signal is connected before the index is set, so a change updates the ID boxes. The direct
  // call after it covers an index that does not change: addItems already made 0 current, so a
  // type-0 entry emits no signal.
  connect(comboCDType, &QComboBox::currentIndexChanged, this, [this] { ChannelTypeChanged(); });
  // A stored type outside 0 to 2 leaves no selection, so ChannelTypeChanged returns early and the
  // rate label stays empty.
  comboCDType->setCurrentIndex(entry.ChannelType >= 0 && entry.ChannelType < 3 ? entry.ChannelType : -1);
  ChannelTypeChanged();
  Build();
  comboCDType->setFocus();
}

void FrmProfileInput::Build() {
  setWindowTitle(Caption(mode_));
  auto* buttons = new QDialogButtonBox;
  auto* ok = buttons->addButton(GetUIString(300), QDialogButtonBox::AcceptRole);
  ok->setObjectName("cmdOK");
  ok->setDefault(true);
  buttons->addButton(GetUIString(301), QDialogButtonBox::RejectRole)->setObjectName("cmdCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // All three constructors set a QFormLayout, so the buttons become its last row.
  if (auto* form = qobject_cast<QFormLayout*>(layout())) form->addRow(buttons);
  ApplyLocaleFonts(*this);
  // Sized in the locale's fonts: the whole title shows, and a name,
  // description or label of some twenty kanji fits its box.
  for (QLineEdit* box : {txtProfileName, txtProfileDescription, txtCDLabel}) {
    // Only the boxes this mode created are non-null. Each gets room for twenty full-width
    // characters in the fonts just applied.
    if (box != nullptr) box->setMinimumWidth(FullWidthCharacters(*box, kNameCharacters));
  }
  // Activating the layout here makes minimumSizeHint count the minimum widths set above.
  if (QLayout* form = layout()) form->activate();
  // The window takes the wider of the form's needs and the whole bold title.
  setMinimumWidth(std::max(minimumSizeHint().width(), TitleBarWidth(*this)));
}

void FrmProfileInput::ChannelTypeChanged() {
  const int type = comboCDType->currentIndex();
  // With no type selected, the second ID box, the dot and the rate label are left as they are.
  if (type < 0) return;
  // Only type 1 uses the second ID (Vci), written after a dot.
  txtCDChannelID2->setVisible(type == 1);
  lblCDChannelIDDot->setVisible(type == 1);
  lblCDRate->setText(RateLabel(kChannelUnit[type]));
}

QString FrmProfileInput::name() const { return txtProfileName != nullptr ? txtProfileName->text() : QString(); }
QString FrmProfileInput::description() const {
  return txtProfileDescription != nullptr ? txtProfileDescription->text() : QString();
}

// Always returns false. The name box keeps its text so it can be corrected; any other box is
// cleared. A null box only shows the message.
bool FrmProfileInput::Refuse(std::int32_t textId, QLineEdit* box) {
  platform::ui::MsgBox(GetUIString(textId), platform::ui::kOkOnly, {}, this);
  if (box != nullptr) {
    if (box != txtProfileName) box->clear();
    box->setFocus();
  }
  return false;
}

void FrmProfileInput::accept() {
  switch (mode_) {
    case 2: {
      const auto mode = static_cast<std::int16_t>(comboLSDAction->currentIndex());
      // A non-zero result is the text id of the message to show.
      if (const auto refusal = ValidateLineSpeedUserRate(txtLSDUserRate->text(), mode); refusal != 0) {
        Refuse(refusal, txtLSDUserRate);
        return;
      }
      lineSpeed_.UserRate = ParseOptionalLong(txtLSDUserRate->text());
      // With no rate mode selected (-1), the entry keeps its previous RateMode.
      if (mode >= 0) lineSpeed_.RateMode = mode;
      break;
    }
    case 4: {
      const auto type = static_cast<std::int16_t>(comboCDType->currentIndex());
      const ChannelEntryRefusal refusal =
          ValidateChannelEntry({type, txtCDChannelID1->text(), txtCDChannelID2->text(), txtCDRate->text()});
      if (refusal.textId != 0) {
        // refusal.box indexes this array: 0 is the rate, 1 the first ID and 2 the second ID.
        QLineEdit* boxes[] = {txtCDRate, txtCDChannelID1, txtCDChannelID2};
        Refuse(refusal.textId, boxes[refusal.box]);
        return;
      }
      // If the label is refused, the dialog stays open.
      if (!TextStorable({GetUIString(2312), txtCDLabel->text(), txtCDLabel}, this)) return;
      // The edits go into a copy, so a refused duplicate leaves channel_ as it was.
      ChannelEntry edited = channel_;
      edited.Rate = ParseOptionalLong(txtCDRate->text());
      edited.ChannelId = ParseOptionalLong(txtCDChannelID1->text());
      edited.Vci = ParseOptionalLong(txtCDChannelID2->text());
      edited.DisplayName = txtCDLabel->text();
      if (type >= 0) edited.ChannelType = type;
      // The edited entry is checked against the other entries the caller passed in. Refuse with no
      // box moves focus nowhere, so the first ID box gets focus afterwards.
      if (DuplicateChannelEntry(edited, others_)) {
        Refuse(2331, nullptr);
        txtCDChannelID1->setFocus();
        return;
      }
      channel_ = edited;
      break;
    }
    default:
      if (const auto refusal = ValidateProfileName(txtProfileName->text()); refusal != 0) {
        Refuse(refusal, txtProfileName);
        return;
      }
      if (!TextsStorable({{GetUIString(2302), txtProfileName->text(), txtProfileName},
                          {GetUIString(2303), txtProfileDescription->text(), txtProfileDescription}},
                         this)) {
        return;
      }
      // The action changes only in mode 3, and only when an item is selected.
      if (comboCDefAction != nullptr && comboCDefAction->currentIndex() >= 0)
        action_ = static_cast<std::int16_t>(comboCDefAction->currentIndex());
      break;
  }
  // Reached only after every check for the mode has passed.
  QDialog::accept();
}

bool DialogProfileInput::EditNames(int mode, QString& name, QString& description, std::int16_t* action) {
  // A null action pointer passes 0 in and ignores the action the dialog ends with.
  FrmProfileInput dialog(mode, name, description, action != nullptr ? *action : 0, parent_);
  // Any result other than Accepted leaves the name, the description and the action untouched.
  if (platform::ui::Current().RunModal(dialog) != QDialog::Accepted) return false;
  name = dialog.name();
  description = dialog.description();
  if (action != nullptr) *action = dialog.action();
  return true;
}

bool DialogProfileInput::EditLineSpeedEntry(LineSpeedEntry& entry) {
  FrmProfileInput dialog(entry, parent_);
  if (platform::ui::Current().RunModal(dialog) != QDialog::Accepted) return false;
  // The entry is replaced only on OK, with the user rate and rate mode that accept wrote.
  entry = dialog.lineSpeedEntry();
  return true;
}

bool DialogProfileInput::EditChannelEntry(ChannelEntry& entry, const std::vector<ChannelEntry>& others) {
  FrmProfileInput dialog(entry, others, parent_);
  if (platform::ui::Current().RunModal(dialog) != QDialog::Accepted) return false;
  // Again only on OK, with the edited copy that passed the duplicate check.
  entry = dialog.channelEntry();
  return true;
}

}  // namespace settings
