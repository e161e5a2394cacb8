// Small helpers for building the pages' controls.
#pragma once

#include <QLabel>
#include <QString>

#include <string>

namespace skylatch {

// A plain-text label that wraps; id, when given, is its control number.
inline QLabel* Text(const QString& text, QWidget* parent, int id = 0) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  if (id != 0) label->setObjectName(QString::number(id));
  return label;
}

// Texts of the registry and the update lists, in the system's 8-bit encoding.
inline QString Local(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace skylatch
