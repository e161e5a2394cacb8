// Buttons of the report windows and dialogs: the two-state ribbon button
// and its group, the push button, option buttons with their group, and the
// check box.
//
// Every control has one handler per notification (a std::function, empty
// by default). The rule the windows build on: changing a control's value
// from code runs the same handler as the user's click, exactly once per
// change, synchronously, before the setter returns. Handlers may change
// other controls (or the same one) from inside; those changes run their
// handlers at once, nested.
//
// Captions and tool tips are plain text: "&" is shown as it stands and "<b>"
// is never read as markup.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace platform::controls {

class RibbonGroup;

// A two-state button: value -1 (pressed) or 0 (released). A left click or
// the space bar flips the value; setValue from code does the same without a
// person. Either way the click handler runs once for each change, after the
// new value is in place, and never when the value stays as it was.
//
// The colours are set by the windows (pressed and released looks are
// theirs); an invalid colour means the system's button face or button text.
class RibbonButton final : public QWidget {
 public:
  static constexpr int kPressed = -1;
  static constexpr int kReleased = 0;

  explicit RibbonButton(QWidget* parent = nullptr);
  explicit RibbonButton(const QString& caption, QWidget* parent = nullptr);
  ~RibbonButton() override;
  RibbonButton(const RibbonButton&) = delete;
  RibbonButton& operator=(const RibbonButton&) = delete;

  int value() const { return pressed_ ? kPressed : kReleased; }
  bool isPressed() const { return pressed_; }
  // Any value other than 0 presses the button. In a group, pressing first
  // releases the group's pressed button, whose handler runs before this
  // button's.
  void setValue(int value);

  QString caption() const { return caption_; }
  void setCaption(const QString& caption);
  QString toolTipText() const { return toolTipText_; }
  void setToolTipText(const QString& text);

  QColor backColor() const;
  void setBackColor(const QColor& color);
  QColor textColor() const;
  void setTextColor(const QColor& color);

  void setClickHandler(std::function<void()> handler) { click_ = std::move(handler); }
  // Raised when a mouse button goes down over the button, before any click.
  void setMouseDownHandler(std::function<void(Qt::MouseButton)> handler) { mouseDown_ = std::move(handler); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend class RibbonGroup;
  void UserClick();
  void Change(bool pressed);

  RibbonGroup* group_ = nullptr;
  bool pressed_ = false;
  bool down_ = false;  // held down by the mouse or the space bar
  QString caption_;
  QString toolTipText_;
  QColor back_;
  QColor text_;
  std::function<void()> click_;
  std::function<void(Qt::MouseButton)> mouseDown_;
};

// Ribbon buttons that release each other: at most one is pressed. A click
// on the pressed button leaves it pressed; code may release it with
// setValue(0), leaving none pressed. The group does not own its buttons.
class RibbonGroup final {
 public:
  RibbonGroup() = default;
  ~RibbonGroup();
  RibbonGroup(const RibbonGroup&) = delete;
  RibbonGroup& operator=(const RibbonGroup&) = delete;

  // A button belongs to one group at most; adding moves it.
  void add(RibbonButton& button);
  RibbonButton* pressedButton() const;

 private:
  friend class RibbonButton;
  void Remove(RibbonButton& button);
  void ReleaseOthers(const RibbonButton& keep);

  std::vector<RibbonButton*> buttons_;
};

// "&" shown as it stands on Qt's own buttons, which read it as a shortcut mark.
QString PlainMnemonicText(const QString& text);

// One of Qt's buttons with a plain-text caption.
template <class QtButton>
class CaptionedButton : public QtButton {
 public:
  explicit CaptionedButton(QWidget* parent) : QtButton(parent) {}

  QString caption() const { return caption_; }
  void setCaption(const QString& caption) {
    caption_ = caption;
    this->setText(PlainMnemonicText(caption));
  }

 private:
  QString caption_;
};

// A push button. A click, or click() from code, runs the click handler.
class PushButton final : public CaptionedButton<QPushButton> {
 public:
  explicit PushButton(QWidget* parent = nullptr);
  explicit PushButton(const QString& caption, QWidget* parent = nullptr);

  void setClickHandler(std::function<void()> handler) { click_ = std::move(handler); }

 private:
  std::function<void()> click_;
};

// A check box: value true (checked) or false. A click, or setValue from code
// that changes the value, runs the click handler once.
class CheckBox final : public CaptionedButton<QCheckBox> {
 public:
  explicit CheckBox(QWidget* parent = nullptr);
  explicit CheckBox(const QString& caption, QWidget* parent = nullptr);

  bool value() const { return isChecked(); }
  void setValue(bool checked) { setChecked(checked); }
  void setClickHandler(std::function<void()> handler) { click_ = std::move(handler); }

 private:
  std::function<void()> click_;
};

// One option button of an OptionGroup.
class OptionButton final : public CaptionedButton<QRadioButton> {
 public:
  explicit OptionButton(QWidget* parent = nullptr) : CaptionedButton(parent) {}
  explicit OptionButton(const QString& caption, QWidget* parent = nullptr) : CaptionedButton(parent) {
    setCaption(caption);
  }
};

// Option buttons of which one is selected, each known by the index given
// when it was added. Choosing another button, by a click or by
// setSelectedIndex from code, runs the click handler once with its index;
// choosing the selected one again runs nothing.
class OptionGroup final {
 public:
  OptionGroup();
  OptionGroup(const OptionGroup&) = delete;
  OptionGroup& operator=(const OptionGroup&) = delete;

  void add(OptionButton& button, int index);
  OptionButton* button(int index) const;
  // -1 while none is selected.
  int selectedIndex() const;
  // False (and nothing changes) when no button has the index.
  bool setSelectedIndex(int index);
  void setClickHandler(std::function<void(int)> handler) { click_ = std::move(handler); }

 private:
  QButtonGroup group_;
  std::function<void(int)> click_;
};

// The widget's caption turns bold while the pointer is over it and regular
// again when it leaves.
void BoldWhileHovered(QWidget& widget);

}  // namespace platform::controls
