// The clusters of the text items a PDF's pages draw, as the mending of its
// text (pdf_fonts.h) needs them: the characters the shaper drew as one group
// of glyphs, and how many glyphs, in the order the writer shows them; and
// which text run of the page the writer showed for each item.
#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

#include "document/pdf/pdf_content.h"
#include "document/pdf/pdf_fonts.h"

namespace doc::pdf_mend {

// Characters the shaper drew as one group of glyphs (`length` characters of
// the item's text from `from`), and how many glyphs (codes of the writer's
// run) it drew for them.
struct Cluster {
  qsizetype from = 0;
  qsizetype length = 0;
  std::size_t glyphs = 0;
};

struct ShapedText {
  std::vector<Cluster> clusters;  // in the order their glyphs are shown (none listed by character)
  std::size_t glyphs = 0;         // the glyphs shown, all clusters together
  bool outlined = false;          // drawn by the box font: as outlines, with no text
  bool byCharacter = false;       // one cluster for each character, not shaped
};

// The clusters of an item paired with its run: those shaped, one for each
// character, or, when they cannot be told apart, none.
class Clusters {
 public:
  static Clusters Listed(const std::vector<Cluster>& list) { return Clusters(&list, list.size()); }
  static Clusters ByCharacter(std::size_t count) { return Clusters(nullptr, count); }
  static Clusters None() { return Clusters(nullptr, 0); }

  std::size_t size() const { return size_; }
  Cluster operator[](std::size_t i) const {
    return list_ ? (*list_)[i] : Cluster{static_cast<qsizetype>(i), 1, 1};
  }

 private:
  Clusters(const std::vector<Cluster>* list, std::size_t size) : list_(list), size_(size) {}
  const std::vector<Cluster>* list_;
  std::size_t size_;
};

// The item's clusters: one for each character of a text that the shaper
// draws one for one, else as shaped again.
ShapedText ShapeItem(const ShownText& shown);

// A text item with its clusters.
struct Shown {
  const ShownText* item;
  ShapedText shaped;
  std::optional<ShapedText> reshaped;  // a text taken one for one, shaped after all
};

// The clusters of an item whose run shows `codes` glyphs (a text taken one
// for one may still have been shaped otherwise: "fi" as one glyph); none
// when they cannot be told apart.
Clusters ClustersFor(Shown& shown, std::size_t codes);

// Which run (index into `runs`, -1 none) the writer showed for each item;
// none when the page does not pair up. It shows one run, in order, for each
// item it draws as text; an item of the box font it draws as outlines, and
// others may be drawn by it too (white space beside such letters). So when
// there are more items than runs, every run is paired with an item, in
// order, the way that pairs the most runs with items of as many glyphs.
std::optional<std::vector<std::ptrdiff_t>> PairRuns(std::vector<Shown>& items,
                                                    const std::vector<const ShownRun*>& runs);

}  // namespace doc::pdf_mend
