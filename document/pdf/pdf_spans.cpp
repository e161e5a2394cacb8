/*
 * Turns each cluster of a run that the font's text map does not spell into a replacement-text span
 * carrying the item's own text. AddSpans walks the clusters alongside the run's codes and gathers
 * consecutive clusters into segments. For each segment that holds an unspelt cluster, it adds two
 * insertions to the page's content: the span's opening just before the first code's operands, and
 * its close just past the last code's operator.
 */
#include "pdf_spans.h"

#include <QStringView>

#include <algorithm>
#include <string>

namespace doc::pdf_mend {
namespace {

// A text string of PDF (UTF-16 with its byte-order mark), in hex.
std::string TextString(const QString& text) { return "<FEFF" + ToHex(text) + ">"; }

}  // namespace

void AddSpans(const ShownRun& run, const ShownText& item, Clusters clusters, const CodeMap& names,
              std::vector<Insertion>& insertions) {
  const std::vector<ShownCode>& codes = run.codes;
  const std::vector<Cluster> whole = {{0, item.text.size(), codes.size()}};
  // With no clusters, the whole text stands as one cluster over all of the run's codes.
  if (clusters.size() == 0) clusters = Clusters::Listed(whole);
  // Consecutive clusters: `first` and `count` codes, the characters from `from` to `to`.
  struct Segment {
    std::size_t first;
    std::size_t count;
    qsizetype from;
    qsizetype to;
    bool marked;
    bool space;
  };
  std::vector<Segment> segments;
  const QStringView text(item.text);
  std::size_t k = 0;
  for (std::size_t index = 0; index < clusters.size(); ++index) {
    const Cluster cluster = clusters[index];
    const QStringView letters = text.mid(cluster.from, cluster.length);
    bool spelt = false;
    if (cluster.glyphs == 1) {
      const auto name = names.find(codes[k].code);
      spelt = name != names.end() && name->second == letters;
    } else if (item.rightToLeft) {
      QString spelling;
      for (std::size_t i = k; i < k + cluster.glyphs; ++i) {
        const auto name = names.find(codes[i].code);
        if (name != names.end()) spelling += name->second;
      }
      spelt = spelling == letters;
    }
    const bool space = std::all_of(letters.begin(), letters.end(), [](QChar c) { return c.isSpace(); });
    // Take left-to-right "ab c" where b's code is named otherwise. a starts a segment, and b joins
    // it because neither is space. The space starts its own segment, and c another. Only "ab" is
    // marked, from a's first operand to just past b's operator.
    const bool joined =
        !segments.empty() && (codes[k - 1].end == codes[k].end ||  // one operator shows both
                              (!item.rightToLeft && !space && !segments.back().space));  // one word
    if (joined) {
      Segment& segment = segments.back();
      segment.count += cluster.glyphs;
      segment.to = cluster.from + cluster.length;
      segment.marked = segment.marked || !spelt;
      segment.space = space;
    } else {
      segments.push_back({k, cluster.glyphs, cluster.from, cluster.from + cluster.length, !spelt, space});
    }
    k += cluster.glyphs;
  }
  for (const Segment& segment : segments) {
    if (!segment.marked) continue;
    insertions.push_back({codes[segment.first].begin, " /Span << /ActualText " +
                                                          TextString(item.text.mid(segment.from, segment.to - segment.from)) +
                                                          " >> BDC\n"});
    insertions.push_back({codes[segment.first + segment.count - 1].end, "\nEMC\n"});
  }
}

}  // namespace doc::pdf_mend
