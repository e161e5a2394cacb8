#include "document/table_fit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "document/twip_layout.h"

namespace doc {
namespace {

// Room kept beyond a measured width, against rounding between the measure
// of a word alone and its place in a laid-out line.
constexpr Twips kSlack = 2;

// A cell's text as its lines lay it out: tabs and other controls print as
// spaces, line ends break the line.
QString CellText(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (QChar& c : text) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
      c = QChar(QChar::LineSeparator);
    } else if (c.unicode() < 0x20) {
      c = QLatin1Char(' ');
    }
  }
  return text;
}

Twips Width(const QString& text, const TwipMetrics& metrics) {
  return static_cast<Twips>(std::ceil(metrics.horizontalAdvance(text)));
}

Twips WidestWordIn(const QString& text, const TwipMetrics& metrics) {
  Twips widest = 0;
  for (const auto& [start, end] : UnbreakableStretches(text)) widest = std::max(widest, Width(text.mid(start, end - start), metrics));
  return widest;
}

// The widest of the text's lines, white space at their ends left out.
Twips WidestLine(const QString& text, const TwipMetrics& metrics) {
  Twips widest = 0;
  for (const QString& line : text.split(QChar(QChar::LineSeparator))) {
    widest = std::max(widest, Width(line.trimmed(), metrics));
  }
  return widest;
}

// `amount` shared among the entries in proportion to their weights, in
// whole twips that add up to it.
std::vector<Twips> Shares(const std::vector<Twips>& weights, Twips amount) {
  std::vector<Twips> shares(weights.size(), 0);
  const long double total = std::accumulate(weights.begin(), weights.end(), 0.0L);
  if (shares.empty() || total <= 0 || amount <= 0) return shares;
  long double before = 0;
  Twips given = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    before += std::max(weights[i], 0);
    const auto upTo = static_cast<Twips>(std::floor(amount * before / total));
    shares[i] = std::max(upTo - given, 0);
    given += shares[i];
  }
  shares.back() += amount - given;
  return shares;
}

// `room` shared out: each entry that needs no more than an even share of
// what is left takes what it needs, and the rest share the remainder evenly.
std::vector<Twips> EvenShares(const std::vector<Twips>& need, Twips room) {
  std::vector<Twips> shares(need.size(), 0);
  std::vector<std::size_t> open(need.size());
  std::iota(open.begin(), open.end(), std::size_t{0});
  for (bool settled = true; settled && !open.empty();) {
    settled = false;
    const Twips even = room / static_cast<Twips>(open.size());
    for (auto it = open.begin(); it != open.end();) {
      if (need[*it] > even) {
        ++it;
        continue;
      }
      shares[*it] = need[*it];
      room -= need[*it];
      it = open.erase(it);
      settled = true;
    }
  }
  if (open.empty()) return shares;
  const std::vector<Twips> evenly = Shares(std::vector<Twips>(open.size(), 1), room);
  for (std::size_t k = 0; k < open.size(); ++k) shares[open[k]] = evenly[k];
  return shares;
}

Twips Sum(const std::vector<Twips>& values) { return std::accumulate(values.begin(), values.end(), 0); }

// Where a word may be broken when it must be: after these.
bool IsSensibleBreak(QChar c) {
  return c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
         c == QLatin1Char('-') || c == QLatin1Char(':');
}

// The word in pieces no wider than `width`: each ends after the last
// sensible break that fits, else at the last letter that fits (at least
// one letter a piece). Each letter is measured once.
QStringList Pieces(const QString& word, qreal width, const TwipMetrics& metrics) {
  const std::vector<std::pair<qsizetype, qreal>> letters = LetterAdvances(word, metrics);
  const auto beginOf = [&](std::size_t k) { return k == 0 ? qsizetype{0} : letters[k - 1].first; };
  QStringList pieces;
  std::size_t first = 0;      // the piece's first letter
  std::size_t sensible = 0;   // the letter after the piece's last sensible break (0: none)
  qreal used = 0;
  const auto cutBefore = [&](std::size_t k) {
    pieces << word.mid(beginOf(first), beginOf(k) - beginOf(first));
    first = k;
    sensible = 0;
    used = 0;
  };
  for (std::size_t k = 0; k < letters.size(); ++k) {
    if (used + letters[k].second > width && k > first) {
      const std::size_t cut = sensible > first ? sensible : k;
      cutBefore(cut);
      for (std::size_t j = first; j < k; ++j) used += letters[j].second;
      // What follows the sensible break may leave this letter no room: a piece of its own.
      if (used + letters[k].second > width && k > first) cutBefore(k);
    }
    used += letters[k].second;
    if (IsSensibleBreak(word[letters[k].first - 1]) && k + 1 < letters.size()) sensible = k + 1;
  }
  pieces << word.mid(beginOf(first));
  return pieces;
}

// The cell's text with each word wider than `width` broken into pieces on
// lines of their own.
QString BrokenWords(const QString& cell, Twips width, const TwipMetrics& metrics) {
  const QString text = CellText(cell);
  QString out;
  qsizetype from = 0;
  for (const auto& [start, end] : UnbreakableStretches(text)) {
    const QString stretch = text.mid(start, end - start);
    if (Width(stretch, metrics) + kSlack <= width) continue;
    out += text.mid(from, start - from);
    out += Pieces(stretch, width - kSlack, metrics).join(QChar(QChar::LineSeparator));
    from = end;
  }
  if (from == 0) return cell;
  out += text.mid(from);
  return out;
}

// ---- measuring ----

// What each column of a table has (`nominal`), needs (its widest word, or
// its whole text where it keeps it whole) and would like (its whole text).
struct ColumnNeeds {
  std::vector<Twips> nominal;
  std::vector<Twips> need;
  std::vector<Twips> whole;
};

ColumnNeeds MeasureColumns(const Table& table, const TwipMetrics& body, const TwipMetrics& header, bool hasHeader) {
  const std::size_t n = table.columns.size();
  ColumnNeeds c{std::vector<Twips>(n), std::vector<Twips>(n, 0), std::vector<Twips>(n, 0)};
  for (std::size_t i = 0; i < n; ++i) c.nominal[i] = std::max<Twips>(table.columns[i].width, 0);
  const auto measure = [&](const std::vector<QString>& row, const TwipMetrics& metrics) {
    for (std::size_t i = 0; i < n && i < row.size(); ++i) {
      const TableColumn& column = table.columns[i];
      if (row[i].isEmpty() || column.oneLine) continue;
      const QString text = CellText(row[i]);
      const Twips line = WidestLine(text, metrics) + kSlack + 2 * kCellPadding;
      const Twips word = column.keepWhole ? line : WidestWordIn(text, metrics) + kSlack + 2 * kCellPadding;
      c.need[i] = std::max(c.need[i], word);
      c.whole[i] = std::max(c.whole[i], line);
    }
  };
  if (hasHeader) measure(table.header, header);
  for (const std::vector<QString>& row : table.body) measure(row, body);
  for (std::size_t i = 0; i < n; ++i) {
    if (!table.columns[i].oneLine) continue;
    // A one-line column cuts its text: it asks for no more than its width, and keeps room for a "…".
    c.need[i] = std::min(c.nominal[i], Width(QString(QChar(0x2026)), body) + kSlack + 2 * kCellPadding);
    c.whole[i] = c.nominal[i];
  }
  return c;
}

// ---- handing out room ----

// The room the columns that do not ask give, in the order they give it:
// what one-line columns leave, what the others leave beyond their whole
// texts, the table widened up to `widest`, and last what the others leave
// beyond their widest words (they wrap more).
class Room {
 public:
  Room(const Table& table, const ColumnNeeds& c, const std::vector<bool>& asking, Twips widest)
      : oneLine_(c.nominal.size(), 0), beyondWhole_(c.nominal.size(), 0), beyondWords_(c.nominal.size(), 0) {
    for (std::size_t i = 0; i < c.nominal.size(); ++i) {
      if (asking[i]) continue;
      if (table.columns[i].oneLine) {
        oneLine_[i] = c.nominal[i] - c.need[i];
      } else {
        const Twips kept = std::max(c.whole[i], c.need[i]);
        beyondWhole_[i] = std::max(c.nominal[i] - kept, 0);
        beyondWords_[i] = std::min(c.nominal[i], kept) - c.need[i];
      }
    }
    const Twips total = Sum(c.nominal);
    growth_ = std::max(widest, total) - total;
  }

  // All of it, and what of it wraps no other column.
  Twips All() const { return Unwrapping() + Sum(beyondWords_); }
  Twips Unwrapping() const { return Sum(oneLine_) + Sum(beyondWhole_) + growth_; }

  // Takes `amount` from the room in order (the last tier only when
  // `wrapOthers`), narrowing the columns it takes it from; what it could
  // not take.
  Twips Take(Twips amount, bool wrapOthers, std::vector<Twips>& widths) {
    const auto from = [&](std::vector<Twips>& spare) {
      const Twips taken = std::min(amount, Sum(spare));
      const std::vector<Twips> shares = Shares(spare, taken);
      for (std::size_t i = 0; i < widths.size(); ++i) {
        widths[i] -= shares[i];
        spare[i] -= shares[i];
      }
      amount -= taken;
    };
    from(oneLine_);
    from(beyondWhole_);
    const Twips grown = std::min(amount, growth_);
    growth_ -= grown;
    amount -= grown;
    if (wrapOthers) from(beyondWords_);
    return amount;
  }

 private:
  std::vector<Twips> oneLine_;
  std::vector<Twips> beyondWhole_;
  std::vector<Twips> beyondWords_;
  Twips growth_ = 0;
};

// ---- breaking words ----

// Where no room holds every word: the widest table shared out, each column
// whose whole text takes less than an even share taking that, the others
// the rest evenly (each column that needs less than an even share its
// widest word, where that leaves one of them short of it); the words wider
// than their columns broken.
FittedTable ShareOutAndBreak(Table table, Twips widest, const ColumnNeeds& c, const TwipMetrics& body,
                             const TwipMetrics& header, bool hasHeader) {
  const std::size_t n = table.columns.size();
  const Twips all = std::max(widest, Sum(c.nominal));
  std::vector<Twips> widths = EvenShares(c.whole, all);
  for (std::size_t i = 0; i < n; ++i) {
    if (widths[i] < c.need[i] && c.need[i] <= all / static_cast<Twips>(n)) {
      widths = EvenShares(c.need, all);
      break;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    TableColumn& column = table.columns[i];
    column.width = widths[i];
    if (column.oneLine) continue;
    const Twips inner = std::max<Twips>(column.width - 2 * kCellPadding, kMinTextWidth);
    if (hasHeader && i < table.header.size()) table.header[i] = BrokenWords(table.header[i], inner, header);
    for (std::vector<QString>& row : table.body) {
      if (i < row.size()) row[i] = BrokenWords(row[i], inner, body);
    }
  }
  return {std::move(table), false};
}

}  // namespace

Twips WidestWord(const QString& text, const CharFormat& format) {
  return WidestWordIn(CellText(text), TwipMetrics(format));
}

FittedTable FitColumns(Table table, Twips widest, const CharFormat& format, const std::optional<CharFormat>& headerFormat,
                       bool wholeTexts) {
  const std::size_t n = table.columns.size();
  if (n == 0) return {std::move(table), true};
  const TwipMetrics body(format);
  const TwipMetrics header(headerFormat.value_or(format));
  const bool hasHeader = !table.header.empty() && !table.append;
  const ColumnNeeds c = MeasureColumns(table, body, header, hasHeader);

  // The columns that ask for more room: those whose words do not fit, and
  // with `wholeTexts` those whose whole texts do not.
  std::vector<bool> asking(n, false);
  for (std::size_t i = 0; i < n; ++i) asking[i] = c.need[i] > c.nominal[i] || (wholeTexts && c.whole[i] > c.nominal[i]);
  if (std::none_of(asking.begin(), asking.end(), [](bool a) { return a; })) return {std::move(table), true};

  Room room(table, c, asking, widest);
  // What the asking columns lack of `want`.
  const auto lacking = [&](const std::vector<Twips>& want) {
    Twips extra = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (asking[i]) extra += std::max(want[i] - c.nominal[i], 0);
    }
    return extra;
  };
  std::vector<Twips> widths = c.nominal;
  if (lacking(c.whole) <= room.All()) {
    // Each asking column takes the room of its whole text.
    room.Take(lacking(c.whole), true, widths);
    for (std::size_t i = 0; i < n; ++i) {
      if (asking[i]) widths[i] = std::max(c.whole[i], c.nominal[i]);
    }
  } else if (lacking(c.need) <= room.All()) {
    // Each its widest word, and the room left that wraps no other column
    // towards their whole texts.
    room.Take(lacking(c.need), true, widths);
    std::vector<Twips> wanting(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      if (!asking[i]) continue;
      widths[i] = std::max(c.need[i], c.nominal[i]);
      wanting[i] = std::max(c.whole[i] - widths[i], 0);
    }
    const Twips more = std::min(Sum(wanting), room.Unwrapping());
    room.Take(more, false, widths);
    const std::vector<Twips> shares = Shares(wanting, more);
    for (std::size_t i = 0; i < n; ++i) widths[i] += shares[i];
  } else {
    return ShareOutAndBreak(std::move(table), widest, c, body, header, hasHeader);
  }
  for (std::size_t i = 0; i < n; ++i) table.columns[i].width = widths[i];
  return {std::move(table), true};
}

}  // namespace doc
