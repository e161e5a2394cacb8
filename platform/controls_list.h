// A plain list: items of plain text, shown as a drop-down, one of them
// selected (or none). Choosing an item, by the user or by setSelectedIndex
// from code, runs the click handler, also when the item was already
// selected. Adding items and emptying the list run nothing; a new list has
// no item selected until one is chosen.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;

namespace platform::controls {

class ListBox final : public QWidget {
 public:
  explicit ListBox(QWidget* parent = nullptr);

  void addItem(const QString& text);
  void clear();
  int count() const;
  // The text of item index (0-based); empty outside the list.
  QString itemText(int index) const;

  // 0-based; -1 while none is selected.
  int selectedIndex() const;
  // The text of the selected item; empty while none is selected.
  QString text() const;
  // Index -1 clears the selection. An index outside -1..count-1 is refused
  // (false; nothing changes, nothing runs).
  bool setSelectedIndex(int index);

  void setClickHandler(std::function<void()> handler) { click_ = std::move(handler); }

 private:
  void Clicked();

  QComboBox* combo_;
  std::function<void()> click_;
};

}  // namespace platform::controls
