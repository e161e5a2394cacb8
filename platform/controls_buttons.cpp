/*
 * Buttons with captions that report clicks to a handler. RibbonButton paints itself: mouse and
 * Space set a passing down_ state for drawing, and only a release that completes the press becomes
 * UserClick, which toggles pressed_ through setValue. RibbonGroup keeps at most one of its ribbon
 * buttons pressed by releasing the others first. A button and its group point at each other, and
 * either destructor unlinks the other side. PushButton, CheckBox and OptionGroup pass Qt signals
 * on to their handlers, and BoldWhileHovered bolds a widget's font while the pointer is over it.
 */
#include "controls_buttons.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

#include <algorithm>

namespace platform::controls {

// Doubling '&' makes Qt show it instead of underlining the next letter: "Save & Exit" becomes
// "Save && Exit".
QString PlainMnemonicText(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
  return escaped;
}

// ---- RibbonButton ----------------------------------------------------------

RibbonButton::RibbonButton(QWidget* parent) : QWidget(parent) {
  // Focus by Tab or click is needed for Space presses and for the focus frame in paintEvent.
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setProperty("controlType", QStringLiteral("SSRibbon"));
}

RibbonButton::RibbonButton(const QString& caption, QWidget* parent) : RibbonButton(parent) {
  setCaption(caption);
}

// Unlinks first, so the group never keeps a pointer to a destroyed button.
RibbonButton::~RibbonButton() {
  if (group_) group_->Remove(*this);
}

// Any value other than kReleased means pressed, and setting the current state calls no handler. A
// press in a group releases the others first, and each release runs that button's handler.
void RibbonButton::setValue(int value) {
  const bool pressed = value != kReleased;
  if (pressed == pressed_) return;
  if (pressed && group_) {
    group_->ReleaseOthers(*this);
    // A released button's handler may have pressed this one already.
    if (pressed_) return;
  }
  Change(pressed);
}

void RibbonButton::Change(bool pressed) {
  pressed_ = pressed;
  update();
  // The handler runs on release as well as on press.
  if (click_) click_();
}

void RibbonButton::UserClick() {
  // The pressed button of a group stays pressed when clicked again.
  if (pressed_ && group_) return;
  setValue(pressed_ ? kReleased : kPressed);
}

void RibbonButton::setCaption(const QString& caption) {
  caption_ = caption;
  updateGeometry();
  update();
}

void RibbonButton::setToolTipText(const QString& text) {
  toolTipText_ = text;
  // Qt guesses markup in tool tips; escaped text inside <qt> is shown as typed.
  setToolTip(text.isEmpty() ? QString() : QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>"));
}

// An invalid (default) QColor means the palette colour is used.
QColor RibbonButton::backColor() const { return back_.isValid() ? back_ : palette().color(QPalette::Button); }

void RibbonButton::setBackColor(const QColor& color) {
  back_ = color;
  update();
}

QColor RibbonButton::textColor() const { return text_.isValid() ? text_ : palette().color(QPalette::ButtonText); }

void RibbonButton::setTextColor(const QColor& color) {
  text_ = color;
  update();
}

QSize RibbonButton::sizeHint() const {
  const QFontMetrics metrics(font());
  // The caption's width plus 16, at least 24: a 60-pixel caption gives 76.
  return {std::max(metrics.horizontalAdvance(caption_) + 16, 24), metrics.height() + 10};
}

QSize RibbonButton::minimumSizeHint() const {
  const QFontMetrics metrics(font());
  return {16, metrics.height() + 6};
}

void RibbonButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  const bool sunken = pressed_ || down_;
  painter.fillRect(area, backColor());
  qDrawShadePanel(&painter, area, palette(), sunken, 1);

  QRect textArea = area.adjusted(4, 2, -4, -2);
  // Shifting the text one pixel right and down makes it look pressed in.
  if (sunken) textArea.translate(1, 1);
  painter.setFont(font());
  painter.setPen(isEnabled() ? textColor() : palette().color(QPalette::Disabled, QPalette::ButtonText));
  // Elided to fit inside the 4-pixel side margins.
  const QString shown = painter.fontMetrics().elidedText(caption_, Qt::ElideRight, textArea.width());
  painter.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, shown);

  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = area.adjusted(3, 3, -3, -3);
    focus.backgroundColor = backColor();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

void RibbonButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    down_ = true;
    update();
  }
  // Every mouse button reaches the mouseDown_ handler, but only the left one arms down_.
  if (mouseDown_) mouseDown_(event->button());
  event->accept();
}

void RibbonButton::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const bool inside = rect().contains(event->position().toPoint());
  // Dragging off the button raises it and dragging back presses it again, without a click.
  if (inside != down_) {
    down_ = inside;
    update();
  }
}

void RibbonButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const bool wasDown = down_;
  down_ = false;
  update();
  // A click needs the press to start here and the release to end inside.
  if (wasDown && rect().contains(event->position().toPoint())) UserClick();
}

void RibbonButton::keyPressEvent(QKeyEvent* event) {
  // Auto-repeat is ignored, so holding Space gives one click.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    down_ = true;
    update();
    return;
  }
  QWidget::keyPressEvent(event);
}

void RibbonButton::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && down_) {
    down_ = false;
    update();
    UserClick();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void RibbonButton::focusOutEvent(QFocusEvent* event) {
  // Losing focus drops a Space press without a click.
  down_ = false;
  update();
  QWidget::focusOutEvent(event);
}

// ---- RibbonGroup -----------------------------------------------------------

RibbonGroup::~RibbonGroup() {
  // Cleared so a button destroyed later does not call Remove on this group.
  for (RibbonButton* button : buttons_) button->group_ = nullptr;
}

void RibbonGroup::add(RibbonButton& button) {
  // Adding twice keeps one entry, and a button moved from another group leaves that group first.
  if (button.group_ == this) return;
  if (button.group_) button.group_->Remove(button);
  button.group_ = this;
  buttons_.push_back(&button);
}

RibbonButton* RibbonGroup::pressedButton() const {
  // The first pressed button in the order they were added.
  const auto found = std::find_if(buttons_.begin(), buttons_.end(), [](const RibbonButton* b) { return b->pressed_; });
  return found == buttons_.end() ? nullptr : *found;
}

void RibbonGroup::Remove(RibbonButton& button) {
  std::erase(buttons_, &button);
  button.group_ = nullptr;
}

void RibbonGroup::ReleaseOthers(const RibbonButton& keep) {
  // A copy: a handler may move buttons between groups while this runs.
  const std::vector<RibbonButton*> members = buttons_;
  for (RibbonButton* other : members) {
    // The group_ check skips buttons that a handler moved out of this group.
    if (other != &keep && other->pressed_ && other->group_ == this) other->Change(false);
  }
}

// ---- PushButton, CheckBox, OptionButton, OptionGroup -----------------------

PushButton::PushButton(QWidget* parent) : CaptionedButton(parent) {
  connect(this, &QPushButton::clicked, this, [this] {
    if (click_) click_();
  });
}

PushButton::PushButton(const QString& caption, QWidget* parent) : PushButton(parent) { setCaption(caption); }

CheckBox::CheckBox(QWidget* parent) : CaptionedButton(parent) {
  // Fires on both checking and unchecking, and also when setChecked changes the state in code.
  connect(this, &QCheckBox::toggled, this, [this] {
    if (click_) click_();
  });
}

CheckBox::CheckBox(const QString& caption, QWidget* parent) : CheckBox(parent) { setCaption(caption); }

OptionGroup::OptionGroup() {
  group_.setExclusive(true);
  // In an exclusive group a change toggles two buttons, and only the newly checked one is
  // reported, so the handler runs once per change.
  QObject::connect(&group_, &QButtonGroup::idToggled, &group_, [this](int index, bool checked) {
    if (checked && click_) click_(index);
  });
}

void OptionGroup::add(OptionButton& button, int index) { group_.addButton(&button, index); }

// add accepts only OptionButtons, so the cast holds; null for an unknown index.
OptionButton* OptionGroup::button(int index) const { return static_cast<OptionButton*>(group_.button(index)); }

int OptionGroup::selectedIndex() const { return group_.checkedId(); }

// False for an unknown index; otherwise the exclusive group unchecks the previous choice, and the
// handler runs if the choice changed.
bool OptionGroup::setSelectedIndex(int index) {
  OptionButton* chosen = button(index);
  if (!chosen) return false;
  chosen->setChecked(true);
  return true;
}

namespace {

class HoverBold final : public QObject {
 public:
  // The widget is its parent, so the filter is deleted with it.
  explicit HoverBold(QWidget& widget) : QObject(&widget) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
      auto* widget = static_cast<QWidget*>(watched);
      QFont font = widget->font();
      font.setBold(event->type() == QEvent::Enter);
      widget->setFont(font);
    }
    // Returning false lets the widget handle Enter and Leave as usual.
    return false;
  }
};

}  // namespace

void BoldWhileHovered(QWidget& widget) { widget.installEventFilter(new HoverBold(widget)); }

}  // namespace platform::controls
