#include "pdf_fonts.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "document/pdf/pdf_box_letters.h"
#include "document/pdf/pdf_clusters.h"
#include "document/pdf/pdf_content.h"
#include "document/pdf/pdf_spans.h"
#include "document/pdf/pdf_text_maps.h"
#include "document/render.h"

namespace doc {
namespace {

using namespace pdf_mend;

bool IsRadical(char32_t c) { return (c >= 0x2E80 && c <= 0x2EF3) || (c >= 0x2F00 && c <= 0x2FD5); }
bool IsIdeograph(char32_t c) { return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF); }

// ---- recording the text items ----

// Keeps the text items the painter hands over; draws nothing else.
class TextRecorder final : public QPaintEngine {
 public:
  TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
  void drawLines(const QLineF*, int) override {}
  void drawLines(const QLine*, int) override {}
  void drawRects(const QRectF*, int) override {}
  void drawRects(const QRect*, int) override {}
  void drawPoints(const QPointF*, int) override {}
  void drawPoints(const QPoint*, int) override {}
  void drawEllipse(const QRectF&) override {}
  void drawEllipse(const QRect&) override {}
  void drawTextItem(const QPointF& origin, const QTextItem& item) override {
    if (!page_ || item.text().isEmpty()) return;
    page_->push_back({item.text(), item.font(), origin, painter() ? painter()->combinedTransform() : QTransform(),
                      item.width(), item.ascent(), (item.renderFlags() & QTextItem::RightToLeft) != 0});
  }
  Type type() const override { return QPaintEngine::User; }

  void SetPage(std::vector<ShownText>* page) { page_ = page; }

 private:
  std::vector<ShownText>* page_ = nullptr;
};

// A page of the document's size at the writer's resolution, so that fonts
// resolve, lines break and texts elide exactly as on the PDF page.
class TextDevice final : public QPaintDevice {
 public:
  TextDevice(QSize pixels, int dpi) : pixels_(pixels), dpi_(dpi) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  TextRecorder& recorder() { return engine_; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return pixels_.width();
      case PdmHeight: return pixels_.height();
      case PdmWidthMM: return qRound(pixels_.width() * 25.4 / dpi_);
      case PdmHeightMM: return qRound(pixels_.height() * 25.4 / dpi_);
      case PdmNumColors: return INT_MAX;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return dpi_;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  QSize pixels_;
  int dpi_;
  mutable TextRecorder engine_;
};

// ---- the subsets' names ----

bool HasSubsetTag(const std::string& name) {
  if (name.size() < 8 || name[0] != '/' || name[7] != '+') return false;
  for (std::size_t i = 1; i < 7; ++i) {
    if (name[i] < 'A' || name[i] > 'Z') return false;
  }
  return true;
}

// The composite font's name, and its descendant's, as the subset's tagged name.
void NameSubset(QPDFObjectHandle font) {
  QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
  if (!descendants.isArray() || descendants.getArrayNItems() < 1) return;
  QPDFObjectHandle cid = descendants.getArrayItem(0);
  if (!cid.isDictionary()) return;
  QPDFObjectHandle descriptor = cid.getKey("/FontDescriptor");
  if (!descriptor.isDictionary() || !descriptor.getKey("/FontName").isName()) return;
  const std::string name = descriptor.getKey("/FontName").getName();
  if (!HasSubsetTag(name)) return;
  if (!descriptor.hasKey("/FontFile2") && !descriptor.hasKey("/FontFile3") && !descriptor.hasKey("/FontFile")) return;
  font.replaceKey("/BaseFont", QPDFObjectHandle::newName(name));
  cid.replaceKey("/BaseFont", QPDFObjectHandle::newName(name));
}

// ---- a page's text ----

// An item paired with the run the writer showed for it.
struct Pair {
  const ShownRun* run;
  const ShownText* item;
  Clusters clusters;
  QPDFObjGen font;
};

// What a page shows: its runs paired with the items drawn, and the text
// that shows its letters drawn as boxes.
struct PageText {
  PageScan scan;
  std::vector<Shown> items;
  std::vector<Pair> pairs;
  std::string boxes;
  std::set<std::size_t> boxFonts;  // the fonts `boxes` shows
  // Whether every cluster paired is one glyph: then the page needs no span
  // unless one of its glyphs was drawn for different texts.
  bool oneGlyphEach = true;
  std::set<QPDFObjGen> fonts;  // the fonts of the runs paired
};

PageText ReadPage(QPDFPageObjectHelper& page, const std::vector<ShownText>& shown, BoxLetters& boxLetters) {
  PageText out;
  out.scan = ScanPage(PageContent(page));
  std::vector<const ShownRun*> runs;
  for (const ShownRun& run : out.scan.runs) {
    if (!run.codes.empty()) runs.push_back(&run);
  }
  std::vector<Shown>& items = out.items;
  items.reserve(shown.size());
  for (const ShownText& item : shown) items.push_back({&item, ShapeItem(item), std::nullopt});
  const std::optional<std::vector<std::ptrdiff_t>> paired = PairRuns(items, runs);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Drawn with no text object: letters of the box font, the white space
    // beside them that it draws too, and whatever else the writer drew as
    // outlines or pictures.
    if (items[i].shaped.outlined || (paired && (*paired)[i] < 0 && items[i].shaped.glyphs > 0)) {
      out.boxes += boxLetters.Show(*items[i].item, out.boxFonts);
    }
  }
  if (!paired) return out;  // this page teaches nothing
  QPDFObjectHandle resources = page.getAttribute("/Resources", false);
  QPDFObjectHandle fontDict = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
  if (!fontDict.isDictionary()) return out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if ((*paired)[i] < 0) continue;
    const ShownRun* run = runs[static_cast<std::size_t>((*paired)[i])];
    QPDFObjectHandle font = fontDict.getKey(run->font);
    if (!font.isDictionary() || !font.isIndirect()) continue;
    const Pair& pair =
        out.pairs.emplace_back(Pair{run, items[i].item, ClustersFor(items[i], run->codes.size()), font.getObjGen()});
    out.fonts.insert(pair.font);
    out.oneGlyphEach = out.oneGlyphEach && pair.clusters.size() == run->codes.size();
  }
  return out;
}

}  // namespace

ShownTexts RecordShownText(int pages, QSize pixels, int dpi, const PagePainting& paint) {
  ShownTexts shown(static_cast<std::size_t>(std::max(pages, 0)));
  TextDevice device(pixels, dpi);
  for (int n = 1; n <= pages; ++n) {
    device.recorder().SetPage(&shown[static_cast<std::size_t>(n - 1)]);
    QPainter painter(&device);
    paint(n, painter);
  }
  device.recorder().SetPage(nullptr);
  return shown;
}

ShownTexts RecordShownText(const Document& document, int dpi) {
  const QSize pixels(qRound(document.pageWidth() * dpi / static_cast<double>(kTwipsPerInch)),
                     qRound(document.pageHeight() * dpi / static_cast<double>(kTwipsPerInch)));
  return RecordShownText(document.pageCount(), pixels, dpi, [&document, dpi](int page, QPainter& painter) {
    const qreal scale = dpi / static_cast<qreal>(kTwipsPerInch);
    painter.scale(scale, scale);
    RenderPage(document, page, painter);
  });
}

RadicalMap SharedRadicals(const ShownTexts& shown) {
  std::set<char16_t> ideographs;
  // Fonts are told apart by their engines, not by their names: the
  // fallback that draws a script no installed font covers (as boxes) has no
  // family. It has no character map either, and gives every character the
  // same glyph: only other fonts can share glyphs.
  std::vector<QRawFont> fonts;  // in the order first drawn
  QSet<QRawFont> seen;
  for (const std::vector<ShownText>& page : shown) {
    for (const ShownText& item : page) {
      bool cjk = false;
      for (QChar c : item.text) {
        if (IsIdeograph(c.unicode())) {
          ideographs.insert(c.unicode());
          cjk = true;
        }
      }
      if (!cjk) continue;
      QTextLayout layout(item.text, item.font);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        if (!font.isValid() || seen.contains(font)) continue;
        seen.insert(font);
        if (!IsBoxFont(font)) fonts.push_back(font);
      }
    }
  }
  RadicalMap map;
  if (ideographs.empty()) return map;
  for (const QRawFont& font : fonts) {
    std::map<quint32, char16_t> glyphOf;
    for (char16_t c : ideographs) {
      const QChar ch(c);
      quint32 glyph = 0;
      int count = 1;
      if (font.glyphIndexesForChars(&ch, 1, &glyph, &count) && glyph != 0) glyphOf.emplace(glyph, c);
    }
    for (char16_t r = 0x2E80; r <= 0x2FD5; ++r) {
      if (!IsRadical(r) || map.count(r)) continue;
      const QChar ch(r);
      quint32 glyph = 0;
      int count = 1;
      if (!font.glyphIndexesForChars(&ch, 1, &glyph, &count) || glyph == 0) continue;
      auto it = glyphOf.find(glyph);
      if (it != glyphOf.end()) map.emplace(r, it->second);
    }
  }
  return map;
}

void MendFonts(QPDF& pdf, const ShownTexts& shown) {
  const RadicalMap radicals = SharedRadicals(shown);
  // What each code of each font was drawn for alone, from the pages that
  // pair up; no text where it was drawn alone for different texts. The
  // pages are read to learn that, then marked and given what the maps
  // cannot name. A page of one glyph for each cluster is not kept between
  // (a document of many such pages takes much memory): it is read again
  // should one of its glyphs have been drawn for different texts.
  std::map<QPDFObjGen, std::map<std::uint16_t, std::optional<QString>>> learned;
  BoxLetters boxLetters;
  struct Again {
    std::size_t page;
    std::optional<PageText> kept;  // a page with spans or boxes to show
    std::set<QPDFObjGen> fonts;
  };
  std::vector<Again> again;
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  for (std::size_t p = 0; p < pages.size() && p < shown.size(); ++p) {
    PageText page = ReadPage(pages[p], shown[p], boxLetters);
    for (const Pair& pair : page.pairs) {
      std::map<std::uint16_t, std::optional<QString>>& codes = learned[pair.font];
      const QStringView text(pair.item->text);
      std::size_t k = 0;
      for (std::size_t index = 0; index < pair.clusters.size(); ++index) {
        const Cluster cluster = pair.clusters[index];
        if (cluster.glyphs == 1) {
          const QStringView letters = text.mid(cluster.from, cluster.length);
          const auto found = codes.find(pair.run->codes[k].code);
          if (found == codes.end()) {
            codes.emplace(pair.run->codes[k].code, letters.toString());
          } else if (found->second && *found->second != letters) {
            found->second.reset();
          }
        }
        k += cluster.glyphs;
      }
    }
    if (!page.boxes.empty() || !page.oneGlyphEach) {
      std::set<QPDFObjGen> fonts = page.fonts;
      again.push_back({p, std::move(page), std::move(fonts)});
    } else if (!page.pairs.empty()) {
      again.push_back({p, std::nullopt, page.fonts});
    }
  }
  // The text maps: Qt's, with radicals turned into their ideographs, and
  // every code drawn alone named by what it was drawn for.
  std::map<QPDFObjGen, CodeMap> names;
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    if (!object.isDictionary() || !object.getKey("/Subtype").isName() ||
        object.getKey("/Subtype").getName() != "/Type0") {
      continue;
    }
    NameSubset(object);
    QPDFObjectHandle map = object.getKey("/ToUnicode");
    if (!map.isStream()) continue;
    const auto found = learned.find(object.getObjGen());
    if (found == learned.end() && radicals.empty()) continue;
    std::shared_ptr<Buffer> data = map.getStreamData(qpdf_dl_generalized);
    const QByteArray before(reinterpret_cast<const char*>(data->getBuffer()), static_cast<qsizetype>(data->getSize()));
    const QByteArray mended = MendToUnicodeMap(before, radicals);
    if (found == learned.end()) {
      if (mended != before) {
        map.replaceStreamData(mended.toStdString(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
      }
      continue;
    }
    CodeMap& codes = names[object.getObjGen()] = ReadCMap(mended);
    for (const auto& [code, text] : found->second) {
      if (text) {
        codes[code] = *text;
      } else {
        codes.erase(code);
      }
    }
    map.replaceStreamData(WriteCMap(codes), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  }
  // The clusters the maps do not spell, marked with their text; the letters
  // drawn as boxes, with their own.
  std::set<QPDFObjGen> shared;  // fonts with a glyph drawn for different texts
  for (const auto& [font, codes] : learned) {
    for (const auto& [code, text] : codes) {
      if (!text) shared.insert(font);
    }
  }
  const std::vector<QPDFObjectHandle> boxFonts = boxLetters.MakeFonts(pdf);
  for (Again& candidate : again) {
    if (!candidate.kept && std::none_of(candidate.fonts.begin(), candidate.fonts.end(),
                                        [&shared](const QPDFObjGen& font) { return shared.count(font) > 0; })) {
      continue;
    }
    QPDFPageObjectHelper& pageObject = pages[candidate.page];
    const PageText page =
        candidate.kept ? std::move(*candidate.kept) : ReadPage(pageObject, shown[candidate.page], boxLetters);
    std::vector<Insertion> insertions;
    if (!page.boxes.empty() && page.scan.afterPageMatrix != std::string::npos) {
      QPDFObjectHandle resources = pageObject.getAttribute("/Resources", true);
      if (resources.isDictionary()) {
        if (!resources.getKey("/Font").isDictionary()) resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
        QPDFObjectHandle fonts = resources.getKey("/Font");
        for (std::size_t font : page.boxFonts) fonts.replaceKey(BoxLetters::FontName(font), boxFonts[font]);
        insertions.push_back({page.scan.afterPageMatrix, "\n" + page.boxes});
      }
    }
    for (const Pair& pair : page.pairs) AddSpans(*pair.run, *pair.item, pair.clusters, names[pair.font], insertions);
    if (insertions.empty()) continue;
    const std::string content = WithInsertions(PageContent(pageObject), std::move(insertions));
    pageObject.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
  }
}

}  // namespace doc
