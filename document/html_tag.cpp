/*
 * Scans a tag to its closing '>', stepping over any '>' that lies inside a quoted attribute value.
 */
#include "html_tag.h"

namespace doc {

qsizetype HtmlTagEnd(QStringView html, qsizetype from) {
  const qsizetype n = html.size();
  qsizetype end = from;
  bool valueNext = false;  // after a '=', before the value's first character
  for (QChar quote; end < n && (!quote.isNull() || html[end] != u'>'); ++end) {
    const QChar c = html[end];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'=') {
      valueNext = true;
    } else if (valueNext && !c.isSpace()) {
      // In a="x>y", the quote follows '=' and opens the value, so the '>' in it is skipped.
      if (c == u'"' || c == u'\'') quote = c;
      valueNext = false;
    }
  }
  return end;
}

}  // namespace doc
