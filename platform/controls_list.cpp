#include "controls_list.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace platform::controls {

ListBox::ListBox(QWidget* parent) : QWidget(parent), combo_(new QComboBox(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(combo_);
  setFocusProxy(combo_);
  setSizePolicy(combo_->sizePolicy());
  // activated: the user chose an item, the same one or another.
  connect(combo_, &QComboBox::activated, this, [this] { Clicked(); });
}

void ListBox::addItem(const QString& text) {
  const int selected = combo_->currentIndex();
  combo_->addItem(text);
  // A combo box selects its first item by itself; the list does not.
  if (combo_->currentIndex() != selected) combo_->setCurrentIndex(selected);
}

void ListBox::clear() { combo_->clear(); }

int ListBox::count() const { return combo_->count(); }

QString ListBox::itemText(int index) const { return combo_->itemText(index); }

int ListBox::selectedIndex() const { return combo_->currentIndex(); }

QString ListBox::text() const { return selectedIndex() < 0 ? QString() : combo_->currentText(); }

bool ListBox::setSelectedIndex(int index) {
  if (index < -1 || index >= count()) return false;
  combo_->setCurrentIndex(index);
  Clicked();
  return true;
}

void ListBox::Clicked() {
  if (click_) click_();
}

}  // namespace platform::controls
