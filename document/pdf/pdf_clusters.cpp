#include "pdf_clusters.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <utility>

#include "document/render.h"

namespace doc::pdf_mend {
namespace {

// A character of a script that the shaper draws as one glyph of its own,
// never reordered or joined with its neighbours (so a text of these with as
// many glyphs as characters shows them one for one, in order).
bool DrawnAlone(QChar c) {
  if (c.isSurrogate() || c.combiningClass() != 0) return false;
  switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
    case QChar::Script_Hebrew:  // its letters; marks are joined to them
    case QChar::Script_Arabic:  // its letters take the form their place asks, one glyph each
      return true;
    default:
      return false;
  }
}

// One cluster for each character.
ShapedText CharacterClusters(const QString& text) {
  ShapedText shaped;
  shaped.glyphs = static_cast<std::size_t>(text.size());
  shaped.byCharacter = true;
  return shaped;
}

// The item shaped again as the painter shaped it. Asked for the glyphs of
// a stretch of characters, the layout gives those from the first glyph of
// its first character's cluster (the characters the shaper drew as one
// group) to the glyph before the next character's first: so stretches
// whose glyphs begin with the same glyph, at the same place, belong to one
// cluster, and the last of them gives the cluster's glyphs. The stretches
// asked for are graphemes (a cluster holds whole graphemes; one that would
// not is taken with its neighbour). A grapheme drawn with no glyph (a
// joiner the writer leaves out) belongs to the cluster before it, or,
// first in the text, to the one after it.
ShapedText Shape(const ShownText& shown) {
  const QString& text = shown.text;
  QTextLayout layout(text, shown.font);
  QTextOption option;
  option.setTextDirection(shown.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  layout.setTextOption(option);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  ShapedText shaped;
  const QList<QGlyphRun> runs = layout.glyphRuns();
  shaped.outlined = !runs.isEmpty();
  for (const QGlyphRun& run : runs) {
    const QRawFont font = run.rawFont();
    shaped.outlined = shaped.outlined && IsBoxFont(font);
  }
  std::optional<std::pair<quint32, QPointF>> clusterStart;  // the current cluster's first glyph
  qsizetype pending = 0;  // characters with no glyph before the first cluster
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype from = 0; from < text.size();) {
    graphemes.setPosition(from);
    qsizetype to = graphemes.toNextBoundary();
    if (to <= from || to > text.size()) to = text.size();
    std::optional<std::pair<quint32, QPointF>> start;
    std::size_t glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns(static_cast<int>(from), static_cast<int>(to - from))) {
      if (!start && !run.glyphIndexes().isEmpty()) start.emplace(run.glyphIndexes().front(), run.positions().front());
      glyphs += static_cast<std::size_t>(run.glyphIndexes().size());
    }
    const qsizetype length = to - from;
    from = to;
    if (!start) {
      if (shaped.clusters.empty()) {
        pending += length;
      } else {
        shaped.clusters.back().length += length;
      }
      continue;
    }
    if (start == clusterStart) {
      shaped.clusters.back().length += length;
      shaped.clusters.back().glyphs = glyphs;
      continue;
    }
    shaped.clusters.push_back({to - length - pending, pending + length, glyphs});
    pending = 0;
    clusterStart = start;
  }
  for (const Cluster& cluster : shaped.clusters) shaped.glyphs += cluster.glyphs;
  return shaped;
}

}  // namespace

ShapedText ShapeItem(const ShownText& shown) {
  return std::all_of(shown.text.begin(), shown.text.end(), DrawnAlone) ? CharacterClusters(shown.text) : Shape(shown);
}

Clusters ClustersFor(Shown& shown, std::size_t codes) {
  const auto of = [](const ShapedText& shaped) {
    return shaped.byCharacter ? Clusters::ByCharacter(shaped.glyphs) : Clusters::Listed(shaped.clusters);
  };
  if (shown.shaped.glyphs == codes) return of(shown.shaped);
  if (!shown.shaped.byCharacter) return Clusters::None();
  if (!shown.reshaped) shown.reshaped = Shape(*shown.item);
  return shown.reshaped->glyphs == codes ? of(*shown.reshaped) : Clusters::None();
}

std::optional<std::vector<std::ptrdiff_t>> PairRuns(std::vector<Shown>& items,
                                                    const std::vector<const ShownRun*>& runs) {
  constexpr std::size_t kMostCells = std::size_t{1} << 22;  // past it, a page teaches nothing
  const std::size_t n = items.size();
  const std::size_t m = runs.size();
  std::vector<std::ptrdiff_t> paired(n, -1);
  std::vector<std::size_t> drawn;
  for (std::size_t i = 0; i < n; ++i) {
    if (!items[i].shaped.outlined && items[i].shaped.glyphs > 0) drawn.push_back(i);
  }
  if (drawn.size() == m) {
    for (std::size_t k = 0; k < m; ++k) paired[drawn[k]] = static_cast<std::ptrdiff_t>(k);
    return paired;
  }
  if (m > n || (n + 1) * (m + 1) > kMostCells) return std::nullopt;
  // best[i][j]: the most runs of as many glyphs as their items among the
  // first j runs paired with the first i items (-1: cannot be).
  const auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
  std::vector<int> best((n + 1) * (m + 1), -1);
  std::vector<char> took((n + 1) * (m + 1), 0);
  for (std::size_t i = 0; i <= n; ++i) best[at(i, 0)] = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    Shown& item = items[i - 1];
    const bool drawable = !item.shaped.outlined && item.shaped.glyphs > 0;
    for (std::size_t j = 1; j <= std::min(i, m); ++j) {
      int score = best[at(i - 1, j)];
      if (drawable && best[at(i - 1, j - 1)] >= 0) {
        const int pair = best[at(i - 1, j - 1)] + (ClustersFor(item, runs[j - 1]->codes.size()).size() > 0 ? 1 : 0);
        if (pair >= score) {
          score = pair;
          took[at(i, j)] = 1;
        }
      }
      best[at(i, j)] = score;
    }
  }
  if (best[at(n, m)] < 0) return std::nullopt;
  for (std::size_t i = n, j = m; j > 0; --i) {
    if (took[at(i, j)]) {
      paired[i - 1] = static_cast<std::ptrdiff_t>(--j);
    }
  }
  return paired;
}

}  // namespace doc::pdf_mend
