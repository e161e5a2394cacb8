#include "controls_tree.h"

#include <QApplication>
#include <QGlyphRun>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace platform::controls {

// One row of the list, tied to its node.
class NodeItem final : public QTreeWidgetItem {
 public:
  explicit NodeItem(TreeNode& node) : node_(node) { setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable); }
  TreeNode& node() const { return node_; }

  // Alphabetical, ignoring case; equal texts in the order added.
  bool operator<(const QTreeWidgetItem& other) const override {
    const auto& right = static_cast<const NodeItem&>(other);
    const int order = text(0).compare(right.text(0), Qt::CaseInsensitive);
    if (order != 0) return order < 0;
    return node_.index() < right.node_.index();
  }

 private:
  TreeNode& node_;
};

// How far the ink of a line of `text` in `font` reaches above or below the
// line, in whole pixels: letters the font lacks fall back to another font,
// whose letters (a Tibetan stack) may reach beyond the line's height.
int InkBeyondLine(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return 0;
  QRectF ink;
  for (const QGlyphRun& run : line.glyphRuns()) ink |= run.boundingRect();
  const double beyond = std::max({0.0, line.y() - ink.top(), ink.bottom() - (line.y() + line.height())});
  return static_cast<int>(std::ceil(beyond));
}

// Rows as high as their letters draw them. The style measures a row by the
// line of its text, as tall as the fonts its letters use; where the ink of
// a fallback font's letters reaches beyond that line, the row grows by as
// much above and below, so that the text, centred, is drawn whole. Latin
// letters, digits and signs (most names: addresses, ports, protocols) never
// reach beyond; other texts are measured once for each font.
class RowHeights final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < kBeyondLatin; })) return size;
    if (option.font != font_) {
      beyond_.clear();
      font_ = option.font;
    }
    auto found = beyond_.constFind(text);
    if (found == beyond_.cend()) found = beyond_.insert(text, InkBeyondLine(option.font, text));
    size.rheight() += 2 * *found;
    return size;
  }
  void forget() { beyond_.clear(); }

 private:
  static constexpr char16_t kBeyondLatin = 0x0250;  // after Latin Extended-B
  mutable QFont font_;
  mutable QHash<QString, int> beyond_;
};

// Qt's list of rows, reporting mouse presses and releases to its view.
class NodeList final : public QTreeWidget {
 public:
  explicit NodeList(TreeView& owner) : QTreeWidget(&owner), owner_(owner), heights_(new RowHeights(this)) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    // Each row as high as its own letters: one height for every row (the
    // first row's) would cut a taller name and raise it above the others'
    // line. (Each row is measured once when the list is first laid out:
    // about 20 ms a thousand rows.)
    setUniformRowHeights(false);
    setItemDelegate(heights_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
  }

  // Removes every row, and the measures of their names.
  void clearRows() {
    clear();
    heights_->forget();
  }

  TreeNode* NodeAt(const QPoint& point) const {
    auto* item = static_cast<NodeItem*>(itemAt(point));
    return item ? &item->node() : nullptr;
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    owner_.CloseEditor(true);
    QTreeWidget::mousePressEvent(event);
    owner_.MousePressed(event->button(), NodeAt(event->position().toPoint()));
  }
  // The second press of a double click counts as a press of its own.
  void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    QTreeWidget::mouseReleaseEvent(event);
    owner_.MouseReleased(event->button(), NodeAt(event->position().toPoint()));
  }

 private:
  TreeView& owner_;
  RowHeights* heights_;  // owned by the list
};

// The label editor: Enter ends the edit, Escape abandons it.
class LabelEditor final : public QLineEdit {
 public:
  LabelEditor(QWidget* parent, std::function<void(bool commit)> close)
      : QLineEdit(parent), close_(std::move(close)) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: close_(true); return;
      case Qt::Key_Escape: close_(false); return;
      default: QLineEdit::keyPressEvent(event);
    }
  }

 private:
  std::function<void(bool)> close_;
};

// ---- TreeNode --------------------------------------------------------------

TreeNode::TreeNode(TreeView& view, int index, QString key)
    : view_(view), index_(index), key_(std::move(key)), item_(new NodeItem(*this)) {}

TreeNode::~TreeNode() = default;

QString TreeNode::text() const { return item_->text(0); }

void TreeNode::setText(const QString& text) {
  item_->setText(0, text);
}

void TreeNode::setImage(const QString& image) {
  image_ = image;
  if (image == QLatin1String(kImageChecked)) {
    item_->setCheckState(0, Qt::Checked);
  } else if (image == QLatin1String(kImageUnchecked)) {
    item_->setCheckState(0, Qt::Unchecked);
  } else {
    item_->setData(0, Qt::CheckStateRole, QVariant());
  }
}

// ---- TreeView --------------------------------------------------------------

TreeView::TreeView(QWidget* parent) : QWidget(parent), list_(new NodeList(*this)) {
  setProperty("controlType", QStringLiteral("SSTree"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  setFocusProxy(list_);
  editor_ = new LabelEditor(list_->viewport(), [this](bool commit) { CloseEditor(commit); });
  editor_->hide();
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    const bool wasInside = old && (old == this || isAncestorOf(old));
    const bool isInside = now && (now == this || isAncestorOf(now));
    if (wasInside && !isInside && lostFocus_) lostFocus_();
  });
}

TreeView::~TreeView() { disconnect(focusWatch_); }

TreeNode* TreeView::addNode(const QString& key, const QString& text) {
  if (node(key)) return nullptr;
  nodes_.push_back(std::make_unique<TreeNode>(*this, count() + 1, key));
  TreeNode& added = *nodes_.back();
  if (!key.isEmpty()) byKey_.insert(key, &added);
  added.item_->setText(0, text);
  Place(*added.item_);
  return &added;
}

TreeNode* TreeView::node(int index) const {
  if (index < 1 || index > count()) return nullptr;
  return nodes_[static_cast<std::size_t>(index - 1)].get();
}

TreeNode* TreeView::node(const QString& key) const {
  return byKey_.value(key, nullptr);
}

void TreeView::clear() {
  CloseEditor(false);
  pressed_ = nullptr;
  list_->clearRows();  // deletes the rows
  byKey_.clear();
  nodes_.clear();
}

std::vector<TreeNode*> TreeView::shownOrder() const {
  std::vector<TreeNode*> order;
  order.reserve(nodes_.size());
  for (int row = 0; row < list_->topLevelItemCount(); ++row) {
    order.push_back(&static_cast<NodeItem*>(list_->topLevelItem(row))->node());
  }
  return order;
}

TreeNode* TreeView::selectedNode() const {
  const auto selected = list_->selectedItems();
  return selected.isEmpty() ? nullptr : &static_cast<NodeItem*>(selected.front())->node();
}

void TreeView::setSelectedNode(TreeNode* chosen) {
  if (!chosen) {
    list_->clearSelection();
    return;
  }
  list_->setCurrentItem(chosen->item_);
}

void TreeView::setSorted(bool sorted) {
  sorted_ = sorted;
  if (sorted) list_->sortItems(0, Qt::AscendingOrder);
}

void TreeView::Place(NodeItem& item) {
  if (!sorted_) {
    list_->addTopLevelItem(&item);
    return;
  }
  int low = 0;
  int high = list_->topLevelItemCount();
  while (low < high) {
    const int middle = (low + high) / 2;
    if (*list_->topLevelItem(middle) < item) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  list_->insertTopLevelItem(low, &item);
}

void TreeView::startLabelEdit() {
  TreeNode* chosen = selectedNode();
  if (!chosen || editing_) return;
  editing_ = chosen;
  list_->scrollToItem(chosen->item_);
  editor_->setGeometry(list_->visualItemRect(chosen->item_));
  editor_->setText(chosen->text());
  editor_->selectAll();
  editor_->show();
  editor_->setFocus();
}

void TreeView::endLabelEdit() { CloseEditor(true); }

bool TreeView::isEditingLabel() const { return editing_ != nullptr; }

void TreeView::CloseEditor(bool commit) {
  if (!editing_) return;
  TreeNode* edited = editing_;
  editing_ = nullptr;
  const QString text = editor_->text();
  // Keep the focus in the view rather than let it wander off with the editor.
  if (editor_->hasFocus()) list_->setFocus();
  editor_->hide();
  if (!commit) return;
  edited->setText(text);
  if (afterEdit_) afterEdit_(text);
}

void TreeView::MousePressed(Qt::MouseButton button, TreeNode* under) {
  pressed_ = button == Qt::LeftButton ? under : nullptr;
  if (mouseDown_) mouseDown_(button);
}

void TreeView::MouseReleased(Qt::MouseButton button, TreeNode* under) {
  if (button != Qt::LeftButton) return;
  TreeNode* pressed = pressed_;
  pressed_ = nullptr;
  if (pressed && pressed == under && nodeClick_) nodeClick_(*pressed);
  if (click_) click_();
}

}  // namespace platform::controls
