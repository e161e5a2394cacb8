// A tree view of one level of nodes, as the report window's stream lists use
// it: each node has a key (unique when not empty; compared exactly), a text
// shown, an image name ("CHECKED" or "UNCHECKED", shown as a ticked or an
// empty box), a second text and a number that are not shown.
//
// Nodes are numbered from 1 in the order they were added; that number stays
// whatever order the view shows. Switching alphabetical sorting on orders
// the view by text at that moment (ignoring case; equal texts in the order
// added), and while it is on, added nodes go to their place in that order.
// Changing a text moves no node, so texts can be set to sort by and then
// replaced by the names to show. Switching sorting off keeps the order
// shown; nodes added afterwards go to the end.
//
// Notifications of a mouse click with the left button on a node, in order:
//   mouse-down (button) when the button goes down (the node under the mouse
//   is selected first, for any button), then on release over the same node
//   node-click (node), then click (no arguments). A left click beside the
//   nodes gives mouse-down and click. Other buttons give mouse-down only.
// Label editing works on the selected node: startLabelEdit opens an editor
// over it; Enter or endLabelEdit ends it, sets the node's text and runs the
// after-label-edit handler with the new text; Escape abandons it (nothing
// runs). A mouse press elsewhere in the view ends the edit as Enter does.
// The lost-focus handler runs when the focus leaves the view and its editor.
#pragma once

#include <QHash>
#include <QMetaObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QTreeWidgetItem;

namespace platform::controls {

class TreeView;
class NodeList;
class NodeItem;

inline constexpr const char* kImageChecked = "CHECKED";
inline constexpr const char* kImageUnchecked = "UNCHECKED";

class TreeNode final {
 public:
  TreeNode(TreeView& view, int index, QString key);
  ~TreeNode();
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;

  // 1-based, in the order the nodes were added.
  int index() const { return index_; }
  QString key() const { return key_; }

  QString text() const;
  void setText(const QString& text);
  QString image() const { return image_; }
  // Any other name than the two shows no box.
  void setImage(const QString& image);
  QString secondText() const { return secondText_; }
  void setSecondText(const QString& text) { secondText_ = text; }
  int value() const { return value_; }
  void setValue(int value) { value_ = value; }

 private:
  friend class TreeView;
  TreeView& view_;
  int index_;
  QString key_;
  QString image_;
  QString secondText_;
  int value_ = 0;
  NodeItem* item_;  // owned by the view's list
};

class TreeView final : public QWidget {
 public:
  explicit TreeView(QWidget* parent = nullptr);
  ~TreeView() override;
  TreeView(const TreeView&) = delete;
  TreeView& operator=(const TreeView&) = delete;

  // nullptr (nothing added) when the key is in use.
  TreeNode* addNode(const QString& key, const QString& text);
  // nullptr outside 1..count.
  TreeNode* node(int index) const;
  // nullptr when no node has the key (or the key is empty).
  TreeNode* node(const QString& key) const;
  int count() const { return static_cast<int>(nodes_.size()); }
  // Removes every node; an open label edit is abandoned.
  void clear();
  // The nodes in the order the view shows them.
  std::vector<TreeNode*> shownOrder() const;

  TreeNode* selectedNode() const;
  // Selects without running any handler; nullptr clears the selection.
  void setSelectedNode(TreeNode* node);

  bool isSorted() const { return sorted_; }
  void setSorted(bool sorted);

  // Nothing happens without a selected node or while an edit is open.
  void startLabelEdit();
  // Nothing happens while no edit is open.
  void endLabelEdit();
  bool isEditingLabel() const;

  void setNodeClickHandler(std::function<void(TreeNode&)> handler) { nodeClick_ = std::move(handler); }
  void setAfterLabelEditHandler(std::function<void(const QString&)> handler) { afterEdit_ = std::move(handler); }
  void setMouseDownHandler(std::function<void(Qt::MouseButton)> handler) { mouseDown_ = std::move(handler); }
  void setClickHandler(std::function<void()> handler) { click_ = std::move(handler); }
  void setLostFocusHandler(std::function<void()> handler) { lostFocus_ = std::move(handler); }

 private:
  friend class TreeNode;
  friend class NodeList;
  void Place(NodeItem& item);
  void MousePressed(Qt::MouseButton button, TreeNode* under);
  void MouseReleased(Qt::MouseButton button, TreeNode* under);
  void CloseEditor(bool commit);

  NodeList* list_;
  QLineEdit* editor_ = nullptr;
  TreeNode* editing_ = nullptr;
  TreeNode* pressed_ = nullptr;  // the node under a left press, until the release
  bool sorted_ = false;
  QMetaObject::Connection focusWatch_;
  std::vector<std::unique_ptr<TreeNode>> nodes_;
  QHash<QString, TreeNode*> byKey_;
  std::function<void(TreeNode&)> nodeClick_;
  std::function<void(const QString&)> afterEdit_;
  std::function<void(Qt::MouseButton)> mouseDown_;
  std::function<void()> click_;
  std::function<void()> lostFocus_;
};

}  // namespace platform::controls
