// The tags of HTML as Qt's HTML reader reads them: where each ends. The
// scan of pasted HTML's nesting (text_limits.h) and the changes made to
// pasted HTML before Qt reads it (rich_text_document.h) both take tags so.
#pragma once

#include <QStringView>

namespace doc {

// Where the tag read from `from` (past its '<') ends: the index of its
// closing '>', or the HTML's size where the tag is not closed. A quoted
// value may hold a '>': a quote opens a value only where it is the value's
// first character after its '=' (within an unquoted value, as in
// title=don't, it is a letter), as Qt's reader takes it.
qsizetype HtmlTagEnd(QStringView html, qsizetype from);

}  // namespace doc
