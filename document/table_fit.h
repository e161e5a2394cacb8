// A table's columns fitted to the texts they hold, so that no word (a
// number, a date, a name: a stretch of text that no line may break) is
// broken inside where the room allows it whole.
//
// Where every word fits its column, the table is left as it is. Otherwise
// the columns that need more room take it, in this order: from the room
// one-line columns leave (they cut their text), from what the other columns
// leave beyond their whole texts, by widening the table up to the widest it
// may be, and last from what the others leave beyond their widest words
// (they wrap more), each tier shared in proportion. A column takes the room
// of its whole text where that can be had (a date and time on one line),
// else of its widest word and what is left of the room that wraps no other
// column; a column that keeps its text whole (TableColumn::keepWhole,
// "Page 9 of 12") always takes that of its whole text.
//
// Where even that room cannot hold a word, the widest table is shared out
// (a column whose whole text takes less than an even share has that, the
// others share the rest evenly) and a word wider than its column is
// broken, as a last resort, at a sensible point: after "_", ".", "/", "\",
// "-" or ":" (a file name, a path), else where its room ends, never inside
// a letter and its marks. Nothing of the text is lost: the pieces stand on
// lines of their own.
#pragma once

#include <QString>

#include <optional>

#include "document/document.h"

namespace doc {

struct FittedTable {
  Table table;
  // No word had to be broken, and every column that keeps its text whole has it.
  bool wordsWhole = true;
};

// The table fitted to its texts in the format its cells print in (the
// header row in `headerFormat` where given), at most `widest` twips wide
// (never narrower than it is). With `wholeTexts` a column whose words fit
// but whose text wraps asks for the room of its whole text too.
FittedTable FitColumns(Table table, Twips widest, const CharFormat& format,
                       const std::optional<CharFormat>& headerFormat = std::nullopt, bool wholeTexts = false);

// The printed width, in the format, of the widest stretch of the text that
// no line may break.
Twips WidestWord(const QString& text, const CharFormat& format);

}  // namespace doc
