// A tab control: a row of tabs over a client area.
//
// Tabs are numbered from 1 in the order shown and may carry a key (unique
// within the control when not empty; compared exactly). Each tab has its own
// back and text colours, and per colour a switch that shows either the tab's
// own colour or the control's (the style's) colour.
//
// The control's own caption, when not empty, is a line of text above the
// row of tabs.
//
// Controls that serve every tab are children of the control placed inside
// clientArea(), by hand or by a layout set on the control (the client area
// is the control's contents rectangle, so a layout fills exactly that; the
// control's size hints then include what that layout needs). A tab may
// also have a panel of its own, shown over the client area only while that
// tab is selected.
//
// Notifications around a change of the selected tab, whether the user
// clicked the tab or code called setSelectedTab, in this order:
//   1. the selection moves (the new tab is selectedTab(), its panel shown);
//   2. the tab-click handler runs with the new tab;
//   3. the tab-change handler runs (no arguments).
// So a handler of the second notification finds the state that the
// tab-click handler left: it acts on the group just shown, never on the one
// being left. Selecting the selected tab again runs nothing. Adding and
// removing tabs run nothing either, also when the selection moves because
// the selected tab was removed or the first tab was added.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace platform::controls {

class TabControl;
class TabBar;

class Tab final {
 public:
  Tab(TabControl& control, QString caption, QString key);
  Tab(const Tab&) = delete;
  Tab& operator=(const Tab&) = delete;

  TabControl& control() const { return control_; }
  // 1-based position in the control.
  int index() const;

  QString caption() const { return caption_; }
  void setCaption(const QString& caption);
  QString key() const { return key_; }
  // False (the key stays) when another tab of the control has the key.
  bool setKey(const QString& key);

  bool isEnabled() const { return enabled_; }
  // A disabled tab cannot be clicked; code may still select it.
  void setEnabled(bool enabled);

  QColor backColor() const { return back_; }
  void setBackColor(const QColor& color);
  QColor textColor() const { return text_; }
  void setTextColor(const QColor& color);
  // true: the tab's own colour shows; false: the control's.
  bool usesOwnBackColor() const { return ownBack_; }
  void setUseOwnBackColor(bool own);
  bool usesOwnTextColor() const { return ownText_; }
  void setUseOwnTextColor(bool own);

  // The tab's panel: a container the control places over its client area
  // and shows while this tab is selected. The control becomes its parent.
  QWidget* panel() const { return panel_; }
  void setPanel(QWidget* panel);

 private:
  TabControl& control_;
  QString caption_;
  QString key_;
  bool enabled_ = true;
  QColor back_;
  QColor text_;
  bool ownBack_ = false;
  bool ownText_ = false;
  QPointer<QWidget> panel_;
};

class TabControl final : public QWidget {
 public:
  explicit TabControl(QWidget* parent = nullptr);
  ~TabControl() override;
  TabControl(const TabControl&) = delete;
  TabControl& operator=(const TabControl&) = delete;

  QString caption() const { return caption_; }
  void setCaption(const QString& caption);

  int count() const { return static_cast<int>(tabs_.size()); }
  // nullptr outside 1..count.
  Tab* tab(int index) const;
  // nullptr when no tab has the key (or the key is empty).
  Tab* tab(const QString& key) const;
  // Appends a tab; nullptr (nothing added) when the key is in use. The first
  // tab of an empty control becomes the selected tab.
  Tab* addTab(const QString& caption, const QString& key = {});
  // False when there is no such tab. The tab's panel is hidden and kept as a
  // child of the control. Removing the selected tab selects the tab that
  // takes its place (or the new last tab).
  bool removeTab(int index);
  bool removeTab(const QString& key);

  // nullptr only while the control has no tab.
  Tab* selectedTab() const;
  // False for nullptr or a tab of another control. Runs the notifications
  // described above when the selection changes.
  bool setSelectedTab(Tab* tab);

  // In the control's coordinates, below the row of tabs.
  QRect clientArea() const { return contentsRect(); }

  void setTabClickHandler(std::function<void(Tab&)> handler) { tabClick_ = std::move(handler); }
  void setTabChangeHandler(std::function<void()> handler) { tabChange_ = std::move(handler); }
  // Runs whenever the client area moves or changes size.
  void setClientAreaHandler(std::function<void()> handler) { clientArea_ = std::move(handler); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class Tab;
  friend class TabBar;
  int PositionOf(const Tab& tab) const;
  void TabLookChanged(const Tab& tab);
  void UserSelected(int position);
  void Select(int position, bool notify);
  void ShowPanels();
  void Relayout();

  int CaptionHeight() const;

  TabBar* bar_;
  QString caption_;
  std::vector<std::unique_ptr<Tab>> tabs_;
  int selected_ = -1;  // 0-based, -1 without tabs
  QRect lastClientArea_;
  bool quiet_ = false;  // the bar's selection is being moved by the control itself
  std::function<void(Tab&)> tabClick_;
  std::function<void()> tabChange_;
  std::function<void()> clientArea_;
};

}  // namespace platform::controls
