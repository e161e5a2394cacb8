/*
 * Turns a glossary id into readable text by following referring entries, using either a given
 * lookup function or the program's glossary. GlossaryReference recognizes the English and Japanese
 * reference forms. GlossaryExplanation replaces the id with each referenced one until it reaches a
 * real entry, an entry that explains nothing, or an id already seen.
 */
#include "core/glossary_explanation.h"

#include <QRegularExpression>

#include <set>

#include "core/text_lookup.h"

namespace core {

std::optional<std::int32_t> GlossaryReference(const QString& entry) {
  static const QRegularExpression english(QStringLiteral("^---\\s*Uses\\s+(-?\\d+)\\s*$"));
  static const QRegularExpression japanese(QStringLiteral("^---\\s*(-?\\d+)\\s*を使用\\s*$"));
  const QString text = entry.trimmed();
  for (const QRegularExpression* pattern : {&english, &japanese}) {
    const QRegularExpressionMatch match = pattern->match(text);
    if (!match.hasMatch()) continue;
    bool ok = false;
    const int n = match.captured(1).toInt(&ok);
    if (ok) return n;
  }
  return std::nullopt;
}

std::optional<QString> GlossaryExplanation(std::int32_t id,
                                           const std::function<QString(std::int32_t)>& glossary) {
  std::set<std::int32_t> visited;
  // insert fails for a repeated id, which ends the loop: 5 → 7 → 5 stops with no value.
  while (visited.insert(id).second) {
    const QString entry = glossary(id);
    const QString text = entry.trimmed();
    // Text equal to the id itself is what the lookup returns for an unknown entry.
    if (text.isEmpty() || text == QString::number(id) || text.startsWith(u'*')) return std::nullopt;
    if (const auto target = GlossaryReference(text)) {
      id = *target;
      continue;
    }
    if (text.startsWith(QStringLiteral("---"))) return std::nullopt;
    QString result = entry;
    // Each two-character break becomes one \n before any lone \r is converted, so no break is
    // doubled.
    result.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
  }
  return std::nullopt;  // entries referring round in a circle
}

std::optional<QString> GlossaryExplanation(std::int32_t id) {
  return GlossaryExplanation(id, [](std::int32_t n) { return GetGlossaryString(n); });
}

}  // namespace core
