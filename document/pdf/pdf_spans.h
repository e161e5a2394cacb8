// The replacement-text spans of a PDF's text (/Span << /ActualText ... >>
// BDC ... EMC round glyphs in a page's content), as the mending of its text
// (pdf_fonts.h) marks the clusters that the names of their glyphs in the
// font's text map do not spell.
#pragma once

#include <vector>

#include "document/pdf/pdf_clusters.h"
#include "document/pdf/pdf_content.h"
#include "document/pdf/pdf_fonts.h"
#include "document/pdf/pdf_text_maps.h"

namespace doc::pdf_mend {

// The spans a run needs. A cluster is marked with its text unless it is one
// glyph whose name (`names`) spells it. Readers place the characters of a
// span evenly over its glyphs, from the first glyph's place to the end of
// the last; a cluster's last glyph, a mark, may end before the cluster
// does, so a reader would find a gap there and break the word. So in text
// that runs left to right the whole word round such a cluster is marked (a
// word: the clusters between white space). In text that runs right to left
// a reader places a span's letters from the left, so only the clusters
// whose glyphs' names do not spell them, in order, are marked, each alone
// (a mark drawn as a glyph of its own is read as one by readers). Clusters
// whose glyphs one operator shows are marked together. Without clusters,
// the whole run is one cluster of the item's text.
void AddSpans(const ShownRun& run, const ShownText& item, Clusters clusters, const CodeMap& names,
              std::vector<Insertion>& insertions);

}  // namespace doc::pdf_mend
