#include "pdf_fonts.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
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

// ---- the text runs of the written pages ----

// A glyph code a text object shows, and where its showing operator lies in
// the page's content: from its first operand to just past the operator.
struct ShownCode {
  std::uint16_t code;
  std::uint32_t begin;
  std::uint32_t end;
};

struct ShownRun {
  std::string font;  // the font resource name
  std::vector<ShownCode> codes;
};

struct PageScan {
  std::vector<ShownRun> runs;  // one per text object, in the content's order
  // Just past the page's first matrix (Qt's from the device's dots to the
  // page), where text placed in dots can be added: npos when there is none.
  std::size_t afterPageMatrix = std::string::npos;
};

// Per text object (BT ... ET) of a page's content, its font resource and the
// two-byte codes it shows; Qt's writer makes one text object per text item
// and shows each glyph as a hex string of its own. A font without a bold face
// is made bold by showing its glyphs twice, the second time inside a marked
// span whose replacement text is empty (so that the text copies once): codes
// shown inside a span that has a replacement text are not the item's own
// glyphs and are left out. A plain scan: the content is the writer's own,
// and a page that does not pair up teaches nothing.
PageScan ScanPage(const std::string& content) {
  PageScan scan;
  if (content.size() > std::numeric_limits<std::uint32_t>::max()) return scan;  // past the offsets kept
  std::vector<ShownRun>& runs = scan.runs;
  std::string font;
  std::string lastName;
  std::vector<std::string> strings;  // hex strings since the last operator
  std::size_t operands = std::string::npos;  // where the operands of the next operator begin
  bool inText = false;
  bool actualText = false;  // "/ActualText" since the last operator
  std::vector<bool> spans;  // open marked content, whether it replaces its text
  const auto replaced = [&spans] { return std::find(spans.begin(), spans.end(), true) != spans.end(); };
  const auto add = [&runs](const std::string& hex, std::size_t begin, std::size_t end) {
    for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
      runs.back().codes.push_back({static_cast<std::uint16_t>(std::stoul(hex.substr(i, 4), nullptr, 16)),
                                   static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
    }
  };
  const std::size_t n = content.size();
  for (std::size_t i = 0; i < n;) {
    const char c = content[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '%') {
      while (i < n && content[i] != '\n' && content[i] != '\r') ++i;
      continue;
    }
    if (operands == std::string::npos) operands = i;
    if (c == '<' && i + 1 < n && content[i + 1] == '<') {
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
      } else if (word == "cm") {
        if (scan.afterPageMatrix == std::string::npos) scan.afterPageMatrix = j;
      } else if (word == "BDC" || word == "BMC") {
        spans.push_back(word == "BDC" && actualText);
      } else if (word == "EMC") {
        if (!spans.empty()) spans.pop_back();
      } else if (inText && !replaced() && (word == "Tj" || word == "TJ" || word == "'" || word == "\"")) {
        for (const std::string& hex : strings) add(hex, operands, j);
      }
      strings.clear();
      actualText = false;
      operands = std::string::npos;
    }
  }
  return scan;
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

// ---- the clusters of a text item ----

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
    shaped.outlined = shaped.outlined && font.isValid() && font.fontTable("cmap").isEmpty();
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

// The item's clusters: one for each character of a text that the shaper
// draws one for one, else as shaped again.
ShapedText ShapeItem(const ShownText& shown) {
  return std::all_of(shown.text.begin(), shown.text.end(), DrawnAlone) ? CharacterClusters(shown.text) : Shape(shown);
}

// A text item with its clusters.
struct Shown {
  const ShownText* item;
  ShapedText shaped;
  std::optional<ShapedText> reshaped;  // a text taken one for one, shaped after all
};

// The clusters of an item whose run shows `codes` glyphs (a text taken one
// for one may still have been shaped otherwise: "fi" as one glyph); none
// when they cannot be told apart.
Clusters ClustersFor(Shown& shown, std::size_t codes) {
  const auto of = [](const ShapedText& shaped) {
    return shaped.byCharacter ? Clusters::ByCharacter(shaped.glyphs) : Clusters::Listed(shaped.clusters);
  };
  if (shown.shaped.glyphs == codes) return of(shown.shaped);
  if (!shown.shaped.byCharacter) return Clusters::None();
  if (!shown.reshaped) shown.reshaped = Shape(*shown.item);
  return shown.reshaped->glyphs == codes ? of(*shown.reshaped) : Clusters::None();
}

// Which run (index into `runs`, -1 none) the writer showed for each item;
// none when the page does not pair up. It shows one run, in order, for each
// item it draws as text; an item of the box font it draws as outlines, and
// others may be drawn by it too (white space beside such letters). So when
// there are more items than runs, every run is paired with an item, in
// order, the way that pairs the most runs with items of as many glyphs.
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

// A ToUnicode CMap of codes of two bytes (or of one).
std::string WriteCMap(const CodeMap& map, int codeBytes = 2) {
  const auto code = [codeBytes](unsigned c) {
    return QByteArray::number(c, 16).toUpper().rightJustified(2 * codeBytes, '0').toStdString();
  };
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<" + code(0) + "> <" + code(codeBytes == 1 ? 0xFF : 0xFFFF) + ">\nendcodespacerange\n";
  std::vector<std::pair<std::uint16_t, QString>> entries;
  for (const auto& [c, text] : map) {
    if (!text.isEmpty()) entries.emplace_back(c, text);
  }
  for (std::size_t i = 0; i < entries.size(); i += 100) {  // at most 100 entries a section
    const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
    out += std::to_string(n) + " beginbfchar\n";
    for (std::size_t k = i; k < i + n; ++k) {
      out += "<" + code(entries[k].first) + "> <" + ToHex(entries[k].second) + ">\n";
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

// ---- replacement text ----

// Text to put into a page's content at an offset.
struct Insertion {
  std::size_t at;
  std::string text;
};

// A text string of PDF (UTF-16 with its byte-order mark), in hex.
std::string TextString(const QString& text) { return "<FEFF" + ToHex(text) + ">"; }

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
              std::vector<Insertion>& insertions) {
  const std::vector<ShownCode>& codes = run.codes;
  const std::vector<Cluster> whole = {{0, item.text.size(), codes.size()}};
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

// ---- letters drawn as boxes ----

// Qt's writer draws a letter that no installed font holds (its box font's
// glyph) as an outline, with no text. Each such letter is given a glyph of
// its own in a font of empty glyphs, whose text map names it, shown
// invisibly at the letter's box, in the order written (as the writer shows
// the glyphs of a text that runs right to left): so it copies and searches
// as itself. The box font draws white space among such letters as boxes
// too, a whole em wide; readers take a gap so wide for one between columns
// and read the words apart. So a letter before such white space is shown
// that much wider, less a quarter of an em: as wide a gap as a blank.
class BoxLetters {
 public:
  // The text that shows the item's letters at their boxes, in the page's
  // dots (just after the page's matrix), each box as wide as the item is
  // over its letters; the fonts it uses are added to `fonts`.
  std::string Show(const ShownText& shown, std::set<std::size_t>& fonts) {
    const QList<uint> letters = shown.text.toUcs4();
    if (letters.isEmpty()) return {};
    const qreal em = shown.width > 0 ? shown.width / static_cast<qreal>(letters.size()) : shown.ascent;
    if (em <= 0) return {};
    const qsizetype n = letters.size();
    const auto placeOf = [&shown, n](qsizetype k) { return shown.rightToLeft ? n - 1 - k : k; };
    const auto blank = [&](qsizetype place) {
      return QChar::isSpace(static_cast<char32_t>(letters[placeOf(place)]));  // the same both ways
    };
    std::string out = "q BT 3 Tr\n";
    for (qsizetype k = 0; k < n; ++k) {
      const qsizetype place = placeOf(k);
      qreal wide = 1;
      if (!blank(place)) {
        qsizetype after = place + 1;
        while (after < n && blank(after)) ++after;
        if (after > place + 1 && after < n) wide = static_cast<qreal>(after - place) - 0.25;
      }
      // The glyphs are half as wide as high (readers take a font of unknown
      // glyphs to be twice as large as its glyphs are wide): so the matrix
      // is twice as wide as high.
      const QTransform m =
          QTransform(2 * em * wide, 0, 0, -em, shown.origin.x() + em * static_cast<qreal>(place), shown.origin.y()) *
          shown.transform;
      const std::size_t index = letters_.emplace(letters[k], letters_.size()).first->second;
      fonts.insert(index / kPerFont);
      out += FontName(index / kPerFont) + " 1 Tf " + Number(m.m11()) + " " + Number(m.m12()) + " " +
             Number(m.m21()) + " " + Number(m.m22()) + " " + Number(m.dx()) + " " + Number(m.dy()) + " Tm <" +
             QByteArray::number(static_cast<int>(index % kPerFont + 1), 16).rightJustified(2, '0').toStdString() +
             "> Tj\n";
    }
    return out + "ET Q\n";
  }

  static std::string FontName(std::size_t font) { return "/LumivarBoxes" + std::to_string(font + 1); }

  // The fonts, once every letter is shown.
  std::vector<QPDFObjectHandle> MakeFonts(QPDF& pdf) const {
    std::vector<CodeMap> names((letters_.size() + kPerFont - 1) / kPerFont);
    for (const auto& [letter, index] : letters_) {
      const char32_t c = letter;
      names[index / kPerFont][static_cast<std::uint16_t>(index % kPerFont + 1)] = QString::fromUcs4(&c, 1);
    }
    std::vector<QPDFObjectHandle> fonts;
    QPDFObjectHandle glyph = QPDFObjectHandle::newStream(&pdf, "500 0 0 -200 500 800 d1\n");
    for (const CodeMap& map : names) {
      const int last = map.rbegin()->first;
      QPDFObjectHandle procs = QPDFObjectHandle::newDictionary();
      QPDFObjectHandle differences = QPDFObjectHandle::newArray();
      QPDFObjectHandle widths = QPDFObjectHandle::newArray();
      differences.appendItem(QPDFObjectHandle::newInteger(1));
      for (int code = 1; code <= last; ++code) {
        const std::string name = "/b" + std::to_string(code);
        procs.replaceKey(name, glyph);
        differences.appendItem(QPDFObjectHandle::newName(name));
        widths.appendItem(QPDFObjectHandle::newInteger(500));
      }
      QPDFObjectHandle encoding = QPDFObjectHandle::newDictionary();
      encoding.replaceKey("/Type", QPDFObjectHandle::newName("/Encoding"));
      encoding.replaceKey("/Differences", differences);
      QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
      font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
      font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type3"));
      font.replaceKey("/FontBBox", QPDFObjectHandle::parse("[0 -200 500 800]"));
      font.replaceKey("/FontMatrix", QPDFObjectHandle::parse("[0.001 0 0 0.001 0 0]"));
      font.replaceKey("/CharProcs", procs);
      font.replaceKey("/Encoding", encoding);
      font.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(1));
      font.replaceKey("/LastChar", QPDFObjectHandle::newInteger(last));
      font.replaceKey("/Widths", widths);
      font.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
      font.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&pdf, WriteCMap(map, 1)));
      fonts.push_back(pdf.makeIndirectObject(font));
    }
    return fonts;
  }

 private:
  static constexpr std::size_t kPerFont = 255;  // codes 1 to 255
  static std::string Number(qreal v) { return QByteArray::number(v, 'f', 4).toStdString(); }

  std::map<uint, std::size_t> letters_;  // each letter's place, in the order first shown
};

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
    std::stable_sort(insertions.begin(), insertions.end(),
                     [](const Insertion& a, const Insertion& b) { return a.at < b.at; });
    const std::string before = PageContent(pageObject);
    std::string content;
    content.reserve(before.size() + insertions.size() * 48);
    std::size_t from = 0;
    for (const Insertion& insertion : insertions) {
      content.append(before, from, insertion.at - from);
      content += insertion.text;
      from = insertion.at;
    }
    content.append(before, from, std::string::npos);
    pageObject.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
  }
}

}  // namespace platform::doc
