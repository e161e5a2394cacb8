// The large bold title label (lblTitle) at the top of the AutoReport dialogs.
#pragma once

#include <QFont>
#include <QLabel>

namespace autoreport {

inline QLabel* MakeTitleLabel() {
  auto* label = new QLabel;
  label->setObjectName("lblTitle");
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setBold(true);
  font.setPointSize(18);
  label->setFont(font);
  return label;
}

}  // namespace autoreport
