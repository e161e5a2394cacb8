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
#include <cctype>
#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/document/render.h"

namespace platform::doc {
namespace {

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
  void drawTextItem(const QPointF&, const QTextItem& item) override {
    if (page_ && !item.text().isEmpty()) page_->push_back({item.text(), item.font()});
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

// ---- the text runs of the written pages ----

struct ShownRun {
  std::string font;  // the font resource name
  std::vector<std::uint16_t> codes;
};

// Per text object (BT ... ET) of a page's content, its font resource and the
// two-byte codes it shows; Qt's writer makes one text object per text item
// and shows its glyphs as hex strings. A font without a bold face is made
// bold by showing its glyphs twice, the second time inside a marked span
// whose replacement text is empty (so that the text copies once): codes
// shown inside a span that has a replacement text are not the item's own
// glyphs and are left out. A plain scan: the content is the writer's own,
// and a page that does not pair up teaches nothing.
std::vector<ShownRun> ScanRuns(const std::string& content) {
  std::vector<ShownRun> runs;
  std::string font;
  std::string lastName;
  std::vector<std::string> strings;  // hex strings since the last operator
  bool inText = false;
  bool actualText = false;  // "/ActualText" since the last operator
  std::vector<bool> spans;  // open marked content, whether it replaces its text
  const auto replaced = [&spans] { return std::find(spans.begin(), spans.end(), true) != spans.end(); };
  auto add = [&runs](const std::string& hex) {
    for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
      runs.back().codes.push_back(static_cast<std::uint16_t>(std::stoul(hex.substr(i, 4), nullptr, 16)));
    }
  };
  const std::size_t n = content.size();
  for (std::size_t i = 0; i < n;) {
    const char c = content[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '<' && i + 1 < n && content[i + 1] == '<') {
      i += 2;
    } else if (c == '>' && i + 1 < n && content[i + 1] == '>') {
      i += 2;
    } else if (c == '<') {
      const std::size_t end = content.find('>', i);
      if (end == std::string::npos) break;
      std::string hex;
      for (std::size_t k = i + 1; k < end; ++k) {
        if (std::isxdigit(static_cast<unsigned char>(content[k]))) hex += content[k];
      }
      strings.push_back(std::move(hex));
      i = end + 1;
    } else if (c == '(') {
      int depth = 0;  // a literal string: skipped
      for (; i < n; ++i) {
        if (content[i] == '\\') {
          ++i;
        } else if (content[i] == '(') {
          ++depth;
        } else if (content[i] == ')' && --depth == 0) {
          ++i;
          break;
        }
      }
    } else if (c == '[' || c == ']' || c == '{' || c == '}') {
      ++i;
    } else if (c == '%') {
      while (i < n && content[i] != '\n' && content[i] != '\r') ++i;
    } else {
      std::size_t j = i + 1;
      while (j < n && !std::isspace(static_cast<unsigned char>(content[j])) &&
             std::string_view("<>[](){}/%").find(content[j]) == std::string_view::npos) {
        ++j;
      }
      const std::string_view word(content.data() + i, j - i);
      i = j;
      if (word.front() == '/') {
        lastName = std::string(word);
        actualText = actualText || word == "/ActualText";
        continue;
      }
      if (std::isdigit(static_cast<unsigned char>(word.front())) || word.front() == '-' || word.front() == '.' ||
          word.front() == '+') {
        continue;
      }
      if (word == "BT") {
        runs.push_back({font, {}});
        inText = true;
      } else if (word == "ET") {
        inText = false;
      } else if (word == "Tf") {
        font = lastName;
        if (inText) runs.back().font = font;
      } else if (word == "BDC" || word == "BMC") {
        spans.push_back(word == "BDC" && actualText);
      } else if (word == "EMC") {
        if (!spans.empty()) spans.pop_back();
      } else if (inText && !replaced() && (word == "Tj" || word == "TJ" || word == "'" || word == "\"")) {
        for (const std::string& hex : strings) add(hex);
      }
      strings.clear();
      actualText = false;
    }
  }
  return runs;
}

// A page's content streams, decoded and joined.
std::string PageContent(QPDFPageObjectHelper& page) {
  std::string content;
  QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
  std::vector<QPDFObjectHandle> streams;
  if (contents.isStream()) streams.push_back(contents);
  if (contents.isArray()) {
    for (QPDFObjectHandle item : contents.aitems()) {
      if (item.isStream()) streams.push_back(item);
    }
  }
  for (QPDFObjectHandle stream : streams) {
    std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    content += '\n';
  }
  return content;
}

// The characters each glyph of a text item stands for, in glyph order: one
// entry per character when the shaper kept one glyph per character, else
// per cluster (a ligature stands for all its characters). Empty when the
// glyphs cannot be told apart.
std::vector<QString> GlyphTexts(const ShownText& shown, std::size_t glyphs) {
  const QString& text = shown.text;
  bool simple = static_cast<std::size_t>(text.size()) == glyphs;
  for (QChar c : text) simple = simple && !c.isSurrogate();
  std::vector<QString> out;
  if (simple) {
    out.reserve(glyphs);
    for (QChar c : text) out.emplace_back(c);
    return out;
  }
  QTextLayout layout(text, shown.font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  // Characters whose glyphs (and their positions) are the same belong to one cluster.
  QList<quint32> previousGlyphs;
  QList<QPointF> previousPositions;
  for (qsizetype i = 0; i < text.size(); ++i) {
    QList<quint32> ids;
    QList<QPointF> positions;
    for (const QGlyphRun& run : layout.glyphRuns(static_cast<int>(i), 1)) {
      ids += run.glyphIndexes();
      positions += run.positions();
    }
    if (!out.empty() && ids == previousGlyphs && positions == previousPositions) {
      out.back() += text[i];
      continue;
    }
    if (ids.isEmpty()) {
      if (!out.empty()) out.back() += text[i];  // a low surrogate, a zero-width character
      continue;
    }
    out.emplace_back(text[i]);
    for (qsizetype k = 1; k < ids.size(); ++k) out.emplace_back();  // further glyphs of the cluster
    previousGlyphs = ids;
    previousPositions = positions;
  }
  if (out.size() != glyphs) out.clear();
  return out;
}

// ---- text maps ----

using CodeMap = std::map<std::uint16_t, QString>;

struct Token {
  enum Kind { Hex, Other } kind;
  QByteArray text;  // hex digits for Hex, the raw text otherwise
};

std::vector<Token> Tokenize(const QByteArray& s) {
  std::vector<Token> tokens;
  qsizetype i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '<' && i + 1 < s.size() && s[i + 1] != '<') {
      const qsizetype end = s.indexOf('>', i);
      if (end < 0) break;
      tokens.push_back({Token::Hex, s.mid(i + 1, end - i - 1).trimmed()});
      i = end + 1;
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      ++i;
    } else if (c == '[' || c == ']') {
      tokens.push_back({Token::Other, QByteArray(1, c)});
      ++i;
    } else {
      qsizetype j = i;
      while (j < s.size() && !QByteArray(" \n\r\t<[]").contains(s[j])) ++j;
      if (j == i) j = i + 1;
      tokens.push_back({Token::Other, s.mid(i, j - i)});
      i = j;
    }
  }
  return tokens;
}

QByteArray Hex4(unsigned v) { return QByteArray::number(v, 16).toUpper().rightJustified(4, '0'); }

// A destination value with radicals replaced (only single UTF-16 units are touched).
QByteArray MendValue(const QByteArray& hex, const RadicalMap& radicals) {
  if (hex.size() != 4) return hex;
  bool ok = false;
  const unsigned v = hex.toUInt(&ok, 16);
  if (!ok) return hex;
  auto it = radicals.find(static_cast<char16_t>(v));
  return it == radicals.end() ? hex : Hex4(it->second);
}

QByteArray MendSection(const QByteArray& body, bool ranges, const RadicalMap& radicals) {
  const std::vector<Token> tokens = Tokenize(body);
  QByteArray out = "\n";
  std::size_t i = 0;
  while (i < tokens.size()) {
    if (!ranges && i + 1 < tokens.size() && tokens[i].kind == Token::Hex && tokens[i + 1].kind == Token::Hex) {
      out += "<" + tokens[i].text + "> <" + MendValue(tokens[i + 1].text, radicals) + ">\n";
      i += 2;
    } else if (ranges && i + 2 < tokens.size() && tokens[i].kind == Token::Hex && tokens[i + 1].kind == Token::Hex) {
      const QByteArray lo = tokens[i].text;
      const QByteArray hi = tokens[i + 1].text;
      out += "<" + lo + "> <" + hi + "> ";
      if (tokens[i + 2].kind == Token::Hex) {
        const QByteArray start = tokens[i + 2].text;
        const unsigned from = lo.toUInt(nullptr, 16);
        const unsigned to = hi.toUInt(nullptr, 16);
        const unsigned first = start.toUInt(nullptr, 16);
        bool touched = false;
        if (start.size() == 4 && to >= from && to - from < 256) {
          for (unsigned k = 0; k <= to - from; ++k) touched |= radicals.count(static_cast<char16_t>(first + k)) > 0;
        }
        if (touched) {
          out += "[";
          for (unsigned k = 0; k <= to - from; ++k) out += "<" + MendValue(Hex4(first + k), radicals) + "> ";
          out += "]\n";
        } else {
          out += "<" + start + ">\n";
        }
        i += 3;
      } else {
        i += 2;
        if (tokens[i].kind == Token::Other && tokens[i].text == "[") ++i;
        out += "[";
        while (i < tokens.size() && !(tokens[i].kind == Token::Other && tokens[i].text == "]")) {
          out += tokens[i].kind == Token::Hex ? "<" + MendValue(tokens[i].text, radicals) + "> " : tokens[i].text + " ";
          ++i;
        }
        out += "]\n";
        ++i;
      }
    } else {
      out += (tokens[i].kind == Token::Hex ? "<" + tokens[i].text + ">" : tokens[i].text) + "\n";
      ++i;
    }
  }
  return out;
}

QString FromHex(const QByteArray& hex) {
  QString out;
  for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
    bool ok = false;
    const unsigned v = hex.mid(i, 4).toUInt(&ok, 16);
    if (!ok) return {};
    out += QChar(static_cast<char16_t>(v));
  }
  return out;
}

std::string ToHex(const QString& text) {
  std::string out;
  for (QChar c : text) out += QString::number(c.unicode(), 16).toUpper().rightJustified(4, '0').toStdString();
  return out;
}

// The entries of a ToUnicode CMap (bfchar and bfrange sections).
CodeMap ReadCMap(const QByteArray& cmap) {
  const std::vector<Token> tokens = Tokenize(cmap);
  const auto isHex = [&tokens](std::size_t i) { return i < tokens.size() && tokens[i].kind == Token::Hex; };
  const auto code = [](const QByteArray& hex) { return static_cast<std::uint16_t>(hex.toUInt(nullptr, 16)); };
  CodeMap map;
  QByteArray section;
  for (std::size_t i = 0; i < tokens.size();) {
    const Token& token = tokens[i];
    if (token.kind != Token::Hex) {
      if (token.text == "beginbfchar" || token.text == "beginbfrange") section = token.text;
      if (token.text == "endbfchar" || token.text == "endbfrange") section.clear();
      ++i;
      continue;
    }
    if (section == "beginbfchar" && isHex(i + 1)) {
      if (token.text.size() <= 4) map[code(token.text)] = FromHex(tokens[i + 1].text);
      i += 2;
    } else if (section == "beginbfrange" && i + 2 < tokens.size() && isHex(i + 1) && token.text.size() <= 4) {
      const unsigned lo = code(token.text);
      const unsigned hi = code(tokens[i + 1].text);
      if (isHex(i + 2)) {
        const QString start = FromHex(tokens[i + 2].text);
        for (unsigned c = lo; c <= hi && c - lo < 0x10000 && !start.isEmpty(); ++c) {
          QString value = start;
          value.back() = QChar(static_cast<char16_t>(value.back().unicode() + (c - lo)));
          map[static_cast<std::uint16_t>(c)] = value;
        }
        i += 3;
      } else {
        i += 3;  // past "["
        for (unsigned c = lo; isHex(i); ++i, ++c) {
          if (c <= hi) map[static_cast<std::uint16_t>(c)] = FromHex(tokens[i].text);
        }
        ++i;  // past "]"
      }
    } else {
      ++i;
    }
  }
  return map;
}

std::string WriteCMap(const CodeMap& map) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<std::uint16_t, QString>> entries;
  for (const auto& [code, text] : map) {
    if (!text.isEmpty()) entries.emplace_back(code, text);
  }
  for (std::size_t i = 0; i < entries.size(); i += 100) {  // at most 100 entries a section
    const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
    out += std::to_string(n) + " beginbfchar\n";
    for (std::size_t k = i; k < i + n; ++k) {
      out += "<" + ToHex(QString(QChar(static_cast<char16_t>(entries[k].first)))) + "> <" + ToHex(entries[k].second) +
             ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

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

}  // namespace

QByteArray MendToUnicodeMap(const QByteArray& cmap, const RadicalMap& radicals) {
  if (radicals.empty()) return cmap;
  QByteArray out;
  qsizetype pos = 0;
  while (true) {
    const qsizetype a = cmap.indexOf("beginbf", pos);
    if (a < 0) break;
    const bool ranges = cmap.mid(a, 12) == "beginbfrange";
    const QByteArray open = ranges ? "beginbfrange" : "beginbfchar";
    const QByteArray close = ranges ? "endbfrange" : "endbfchar";
    const qsizetype bodyStart = a + open.size();
    const qsizetype b = cmap.indexOf(close, bodyStart);
    if (b < 0) break;
    out += cmap.mid(pos, bodyStart - pos);
    out += MendSection(cmap.mid(bodyStart, b - bodyStart), ranges, radicals);
    pos = b;
  }
  out += cmap.mid(pos);
  return out;
}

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
  // same glyph: only fonts with a character map can share glyphs.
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
        if (!font.fontTable("cmap").isEmpty()) fonts.push_back(font);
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
  // What each code of each font was drawn for, from the pages that pair up.
  std::map<QPDFObjGen, CodeMap> learned;
  const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  for (std::size_t p = 0; p < pages.size() && p < shown.size(); ++p) {
    QPDFPageObjectHelper page = pages[p];
    const std::vector<ShownRun> shownRuns = ScanRuns(PageContent(page));
    std::vector<const ShownRun*> runs;
    for (const ShownRun& run : shownRuns) {
      if (!run.codes.empty()) runs.push_back(&run);
    }
    const std::vector<ShownText>& items = shown[p];
    if (runs.size() != items.size()) continue;  // not one run per item: this page teaches nothing
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    QPDFObjectHandle fontDict = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
    if (!fontDict.isDictionary()) continue;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      QPDFObjectHandle font = fontDict.getKey(runs[i]->font);
      if (!font.isDictionary() || !font.isIndirect()) continue;
      const std::vector<QString> texts = GlyphTexts(items[i], runs[i]->codes.size());
      if (texts.empty()) continue;
      CodeMap& map = learned[font.getObjGen()];
      for (std::size_t k = 0; k < texts.size(); ++k) {
        if (!texts[k].isEmpty()) map.emplace(runs[i]->codes[k], texts[k]);  // the first drawing holds
      }
    }
  }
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
    CodeMap codes = ReadCMap(mended);
    for (const auto& [code, text] : found->second) codes[code] = text;
    map.replaceStreamData(WriteCMap(codes), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  }
}

}  // namespace platform::doc
