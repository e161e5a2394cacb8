/*
 * TabControl owns its Tab objects in tabs_, in the same order as the positions of its private
 * TabBar, and keeps the selection in selected_, which the bar's current index only mirrors. Tab
 * setters store their value and call back into the control, which updates the bar; TabBar draws
 * each tab itself from the Tab's colours. Whenever the control moves the bar's current index
 * itself it sets quiet_ first, so only other changes reach UserSelected and the handlers. Relayout
 * derives the client area from caption and bar heights and places the tab panels there.
 */
#include "controls_tabs.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>
#include <QWheelEvent>

#include <algorithm>

#include "platform/controls_buttons.h"

namespace platform::controls {

// The row of tabs: Qt's tab bar, painted with each tab's own colours where
// its switches ask for them.
class TabBar final : public QTabBar {
 public:
  explicit TabBar(TabControl& owner) : QTabBar(&owner), owner_(owner) {
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(true);
  }

 protected:
  // Tabs change by a click or from code, not by turning the wheel over them.
  void wheelEvent(QWheelEvent* event) override { event->ignore(); }

  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    // The selected tab last, so that its shape overlaps its neighbours.
    std::vector<int> order;
    for (int i = 0; i < count(); ++i) {
      if (i != currentIndex()) order.push_back(i);
    }
    if (currentIndex() >= 0) order.push_back(currentIndex());
    for (const int i : order) PaintTab(painter, i);
  }

 private:
  void PaintTab(QStylePainter& painter, int position) {
    // Bar positions are 0-based while tab() takes the 1-based index, hence the +1; a position
    // without a Tab draws nothing.
    const Tab* tab = owner_.tab(position + 1);
    if (!tab) return;
    QStyleOptionTab option;
    initStyleOption(&option, position);
    // The style draws only the tab's shape; the caption is drawn below in the colour chosen for
    // the tab.
    option.text.clear();
    painter.drawControl(QStyle::CE_TabBarTabShape, option);
    const bool selected = option.state & QStyle::State_Selected;
    if (tab->usesOwnBackColor() && tab->backColor().isValid()) {
      // Fills inside a 2-pixel inset; the selected tab's fill reaches its bottom edge, the others
      // stop one pixel short.
      painter.fillRect(option.rect.adjusted(2, 2, -2, selected ? 0 : -1), tab->backColor());
    }
    QColor textColor = palette().color(QPalette::WindowText);
    // A disabled tab always gets the palette's disabled text colour, even when its own text colour
    // is switched on.
    if (!tab->isEnabled()) {
      textColor = palette().color(QPalette::Disabled, QPalette::WindowText);
    } else if (tab->usesOwnTextColor() && tab->textColor().isValid()) {
      textColor = tab->textColor();
    }
    painter.setPen(textColor);
    const QRect textArea = option.rect.adjusted(6, 2, -6, 0);
    const QString shown = painter.fontMetrics().elidedText(tab->caption(), Qt::ElideRight, textArea.width());
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, shown);
  }

  TabControl& owner_;
};

// ---- Tab -------------------------------------------------------------------

Tab::Tab(TabControl& control, QString caption, QString key)
    : control_(control), caption_(std::move(caption)), key_(std::move(key)) {}

int Tab::index() const { return control_.PositionOf(*this) + 1; }

void Tab::setCaption(const QString& caption) {
  caption_ = caption;
  control_.TabLookChanged(*this);
}

bool Tab::setKey(const QString& key) {
  // An empty key is never found by tab(), so any number of tabs may share it; keys are not shown,
  // so nothing repaints.
  const Tab* holder = control_.tab(key);
  if (holder && holder != this) return false;
  key_ = key;
  return true;
}

void Tab::setEnabled(bool enabled) {
  enabled_ = enabled;
  control_.TabLookChanged(*this);
}

void Tab::setBackColor(const QColor& color) {
  back_ = color;
  control_.TabLookChanged(*this);
}

void Tab::setTextColor(const QColor& color) {
  text_ = color;
  control_.TabLookChanged(*this);
}

void Tab::setUseOwnBackColor(bool own) {
  ownBack_ = own;
  control_.TabLookChanged(*this);
}

void Tab::setUseOwnTextColor(bool own) {
  ownText_ = own;
  control_.TabLookChanged(*this);
}

void Tab::setPanel(QWidget* panel) {
  // The old panel is hidden but stays a child; ShowPanels places the new one and shows it only
  // while this tab is selected.
  if (panel_ && panel_ != panel) panel_->hide();
  panel_ = panel;
  if (panel && panel->parentWidget() != &control_) panel->setParent(&control_);
  control_.ShowPanels();
}

// ---- TabControl ------------------------------------------------------------

TabControl::TabControl(QWidget* parent) : QWidget(parent), bar_(new TabBar(*this)) {
  setProperty("controlType", QStringLiteral("SSActiveTabs"));
  // Only changes the control did not make itself become a selection with notifications.
  connect(bar_, &QTabBar::currentChanged, this, [this](int position) {
    if (!quiet_) UserSelected(position);
  });
  Relayout();
}

// Cut before the base destructor deletes the bar, so signals it sends then never reach a control
// whose tabs are gone.
TabControl::~TabControl() { disconnect(bar_, nullptr, this, nullptr); }

Tab* TabControl::tab(int index) const {
  if (index < 1 || index > count()) return nullptr;
  return tabs_[static_cast<std::size_t>(index - 1)].get();
}

Tab* TabControl::tab(const QString& key) const {
  if (key.isEmpty()) return nullptr;
  const auto found = std::find_if(tabs_.begin(), tabs_.end(), [&](const auto& t) { return t->key() == key; });
  return found == tabs_.end() ? nullptr : found->get();
}

Tab* TabControl::addTab(const QString& caption, const QString& key) {
  if (tab(key)) return nullptr;
  tabs_.push_back(std::make_unique<Tab>(*this, caption, key));
  // Qt's bar makes its first tab current and signals it; quiet_ hides that, and selected_ becomes
  // 0 only when nothing was selected.
  quiet_ = true;
  bar_->addTab(PlainMnemonicText(caption));
  if (selected_ < 0) selected_ = 0;
  bar_->setCurrentIndex(selected_);
  quiet_ = false;
  Relayout();
  ShowPanels();
  return tabs_.back().get();
}

bool TabControl::removeTab(int index) {
  Tab* doomed = tab(index);
  if (!doomed) return false;
  const int position = index - 1;
  if (doomed->panel()) doomed->panel()->hide();
  quiet_ = true;
  bar_->removeTab(position);
  tabs_.erase(tabs_.begin() + position);
  // With three tabs and selected_ 2: removing position 0 gives 1, the same tab; removing position
  // 2 leaves 2, outside count 2, so 1; removing position 1 with selected_ 1 keeps 1, the tab that
  // moved up.
  if (tabs_.empty()) {
    selected_ = -1;
  } else if (position < selected_ || selected_ >= count()) {
    --selected_;
  }
  bar_->setCurrentIndex(selected_);
  quiet_ = false;
  Relayout();
  ShowPanels();
  return true;
}

bool TabControl::removeTab(const QString& key) {
  const Tab* found = tab(key);
  return found && removeTab(found->index());
}

Tab* TabControl::selectedTab() const { return tab(selected_ + 1); }

bool TabControl::setSelectedTab(Tab* chosen) {
  if (!chosen || &chosen->control() != this) return false;
  Select(PositionOf(*chosen), true);
  return true;
}

int TabControl::PositionOf(const Tab& wanted) const {
  const auto found = std::find_if(tabs_.begin(), tabs_.end(), [&](const auto& t) { return t.get() == &wanted; });
  return found == tabs_.end() ? -1 : static_cast<int>(found - tabs_.begin());
}

void TabControl::TabLookChanged(const Tab& changed) {
  const int position = PositionOf(changed);
  if (position < 0) return;
  quiet_ = true;
  bar_->setTabText(position, PlainMnemonicText(changed.caption()));
  bar_->setTabEnabled(position, changed.isEnabled());
  // Qt moves the selection off a tab that is disabled; the control keeps it.
  if (bar_->currentIndex() != selected_) bar_->setCurrentIndex(selected_);
  quiet_ = false;
  bar_->update();
}

void TabControl::UserSelected(int position) { Select(position, true); }

void TabControl::Select(int position, bool notify) {
  // Out-of-range positions and the current selection are ignored, so nothing runs twice for one
  // choice.
  if (position == selected_ || position < 0 || position >= count()) return;
  selected_ = position;
  quiet_ = true;
  bar_->setCurrentIndex(position);
  quiet_ = false;
  ShowPanels();
  if (!notify) return;
  // The tab may go away inside the handlers; nothing here uses it after them.
  Tab& chosen = *tabs_[static_cast<std::size_t>(position)];
  if (tabClick_) tabClick_(chosen);
  if (tabChange_) tabChange_();
}

void TabControl::ShowPanels() {
  // Every panel gets the whole client area; only the selected tab's panel is visible, raised above
  // the control's other children.
  const QRect area = clientArea();
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    QWidget* panel = tabs_[i]->panel();
    if (!panel) continue;
    panel->setGeometry(area);
    const bool shown = static_cast<int>(i) == selected_;
    panel->setVisible(shown);
    if (shown) panel->raise();
  }
}

void TabControl::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  updateGeometry();
  Relayout();
  update();
}

// Caption line is the font height plus 6 pixels; none at all when the caption is empty.
int TabControl::CaptionHeight() const { return caption_.isEmpty() ? 0 : fontMetrics().height() + 6; }

void TabControl::Relayout() {
  // The bar is never lower than the font height plus 8 pixels, whatever the style asks for.
  const int barHeight = std::max(bar_->sizeHint().height(), fontMetrics().height() + 8);
  const int captionHeight = CaptionHeight();
  bar_->setGeometry(0, captionHeight, width(), barHeight);
  constexpr int kFrame = 2;
  // These margins define clientArea() and where a layout goes: caption 22 and bar 24 give a top
  // margin of 48, 2 elsewhere.
  setContentsMargins(kFrame, captionHeight + barHeight + kFrame, kFrame, kFrame);
  ShowPanels();
  // The client-area handler runs only when the rectangle differs from the last one reported.
  if (clientArea() == lastClientArea_) return;
  lastClientArea_ = clientArea();
  if (clientArea_) clientArea_();
}

QSize TabControl::sizeHint() const {
  const QSize bar = bar_->sizeHint();
  // Controls laid out on the client area ask for the room they need there.
  if (const QLayout* inside = layout()) {
    const QSize needed = inside->totalSizeHint();
    return {std::max(bar.width(), needed.width()), needed.height()};
  }
  // Without a layout the control asks for at least 200 pixels across and 150 below the bar for the
  // client area.
  return {std::max(bar.width(), 200), CaptionHeight() + bar.height() + 150};
}

QSize TabControl::minimumSizeHint() const {
  const QSize least{40, CaptionHeight() + bar_->minimumSizeHint().height() + 8};
  // Never less than the controls laid out on the client area need: they are
  // not squeezed below their own minimum, their container scrolls instead.
  if (const QLayout* inside = layout()) return least.expandedTo(inside->totalMinimumSize());
  return least;
}

void TabControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void TabControl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Relayout();
}

void TabControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!caption_.isEmpty()) {
    const QRect line(4, 0, width() - 8, CaptionHeight());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(caption_, Qt::ElideRight, line.width()));
  }
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  // The frame starts just under the bar; RoundedNorth and the bar's size let the style match it to
  // tabs on top.
  frame.rect = rect().adjusted(0, bar_->geometry().bottom() + 1, 0, 0);
  frame.shape = QTabBar::RoundedNorth;
  frame.tabBarSize = bar_->sizeHint();
  frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

}  // namespace platform::controls
