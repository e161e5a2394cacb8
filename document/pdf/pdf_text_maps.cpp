/*
 * Reads, rewrites and writes ToUnicode CMaps as plain text. A small tokenizer splits a CMap into
 * hex strings and other words. MendToUnicodeMap cuts out each bfchar and bfrange section and has
 * MendSection rewrite it, with radicals replaced by their ideographs, while everything between
 * sections is copied as it stands. ReadCMap turns the sections into a code-to-text map, and
 * WriteCMap writes such a map back as bfchar sections only, using ToHex for the UTF-16 hex that
 * the spans also use.
 */
#include "pdf_text_maps.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace doc {
namespace {

// A CMap's words: hex strings, and everything else.
struct Token {
  enum Kind { Hex, Other } kind;
  QByteArray text;  // hex digits for Hex, the raw text otherwise
};

// A '<' followed by another '<' falls to the last branch, where it stops at once and becomes a
// one-character token, so "<<" gives two "<" tokens. Because '>' is no stop, ">>" stays with the
// word after it. A hex string without its '>' ends the tokens.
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
  // Values of any other width, and those that do not parse, are returned unchanged.
  if (hex.size() != 4) return hex;
  bool ok = false;
  const unsigned v = hex.toUInt(&ok, 16);
  if (!ok) return hex;
  auto it = radicals.find(static_cast<char16_t>(v));
  return it == radicals.end() ? hex : Hex4(it->second);
}

// Rebuilds a section body one entry to a line, starting with a newline so that the entries sit
// below the opening keyword.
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
        // A range's destinations count up from its start, so a radical inside it cannot stay a
        // range. For <0010> <0012> <2F00> with 2F01 in the map, the range is written as the array
        // of its three destinations, the middle one replaced. Only four-digit starts over fewer
        // than 256 codes are checked.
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
        // Array destination: the '[' is skipped if present, and each hex value up to ']' is mended
        // in place.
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

// Each group of four hex digits is one UTF-16 unit, so a surrogate pair comes back as its two
// units. A short trailing group is ignored, and any bad group empties the whole text.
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

}  // namespace

// Copies the text up to and including each opening keyword, then the rewritten body. pos stops at
// the closing keyword, so that keyword is copied with the next stretch. A section without its
// close ends the search, and the rest is copied unchanged.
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

namespace pdf_mend {

std::string ToHex(const QString& text) {
  std::string out;
  for (QChar c : text) out += QString::number(c.unicode(), 16).toUpper().rightJustified(4, '0').toStdString();
  return out;
}

// Later entries for a code overwrite earlier ones. Hex words outside a bf section, such as the
// codespace range, are passed over.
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
      // Only sources of at most four hex digits fit a two-byte code; longer ones are skipped
      // together with their value.
      if (token.text.size() <= 4) map[code(token.text)] = FromHex(tokens[i + 1].text);
      i += 2;
    } else if (section == "beginbfrange" && i + 2 < tokens.size() && isHex(i + 1) && token.text.size() <= 4) {
      const unsigned lo = code(token.text);
      const unsigned hi = code(tokens[i + 1].text);
      if (isHex(i + 2)) {
        const QString start = FromHex(tokens[i + 2].text);
        // Only the start's last unit counts up: <0003> <0005> <0041> gives codes 3, 4 and 5 the
        // texts 0041, 0042 and 0043.
        for (unsigned c = lo; c <= hi && c - lo < 0x10000 && !start.isEmpty(); ++c) {
          QString value = start;
          value.back() = QChar(static_cast<char16_t>(value.back().unicode() + (c - lo)));
          map[static_cast<std::uint16_t>(c)] = value;
        }
        i += 3;
      } else {
        // Array values go to lo, lo+1 and onward; any past hi are read and dropped.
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

std::string WriteCMap(const CodeMap& map, int codeBytes) {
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
    // A code with empty text gets no entry in the written map.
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

}  // namespace pdf_mend
}  // namespace doc
