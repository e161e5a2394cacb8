#include "rtf.h"

#include <QByteArrayView>
#include <QChar>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

namespace platform::doc {
namespace {

constexpr int kCharsetShiftJis = 128;
constexpr int kCharsetHebrew = 177;
constexpr int kCharsetArabic = 178;
constexpr std::size_t kMaxDepth = 512;          // deeper groups are skipped whole
constexpr double kDefaultPointSize = 12;        // RTF's own default size (\fs24)
// The bytes of a font name kept: two bytes a character at most (code page
// 932), and one more character, enough to tell a name too long.
constexpr std::size_t kMaxFontNameBytes = 2 * (kMaxFontNameLength + 1);

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Twips ClampIndent(long long v) {
  return static_cast<Twips>(std::clamp<long long>(v, -kMaxIndent, kMaxIndent));
}

int CodePageOfCharset(int charset, int documentCodePage) {
  switch (charset) {
    case kCharsetShiftJis: return 932;
    case kCharsetHebrew: return 1255;
    case kCharsetArabic: return 1256;
    case 0: return 1252;
    default: return documentCodePage;
  }
}

enum class Dest { Text, FontTable, ColorTable, Skip };

struct FontEntry {
  QString name;
  int charset = -1;  // -1: not given
};

struct Group {
  Dest dest = Dest::Text;
  CharFormat format;
  int font = -1;  // font number of the run format, -1 none
  int ucSkip = 1;
};

class Reader {
 public:
  // `limited`: the text is read within the limits of text_limits.h.
  Reader(std::string_view in, const AnsiCodec& codec, bool limited = false, LengthCheck length = {})
      : in_(in), codec_(codec), limited_(limited), length_(std::move(length)) {
    groups_.push_back(Group{});
    groups_.back().format.pointSize = kDefaultPointSize;
  }

  // nullopt when the text goes past a limit (which one: exceeded()).
  std::optional<RichText> Read() {
    while (pos_ < in_.size() && exceeded_ == TextLimit::None) {
      const char c = in_[pos_];
      if (c == '{') {
        ++pos_;
        OpenGroup();
      } else if (c == '}') {
        ++pos_;
        CloseGroup();
      } else if (c == '\\') {
        ++pos_;
        ControlWord();
      } else if (c == '\r' || c == '\n') {
        ++pos_;  // line ends in RTF source are not text
      } else {
        ++pos_;
        TextByte(static_cast<unsigned char>(c));
      }
    }
    FlushBytes();
    if (!paragraph_.runs.empty()) EndParagraph();
    if (exceeded_ != TextLimit::None) return std::nullopt;
    out_.Normalize();
    return std::move(out_);
  }

  TextLimit exceeded() const { return exceeded_; }

 private:
  Group& G() { return groups_.back(); }

  void OpenGroup() {
    FlushBytes();
    if (groups_.size() >= kMaxDepth) {
      ++excessDepth_;
      return;
    }
    Group copy = G();
    groups_.push_back(copy);
    ignorableNext_ = false;
  }

  void CloseGroup() {
    FlushBytes();
    if (excessDepth_ > 0) {
      --excessDepth_;
      return;
    }
    if (groups_.size() > 1) {
      if (G().dest == Dest::FontTable && pendingFont_) EndFontEntry();
      groups_.pop_back();
    }
    skipChars_ = 0;
  }

  bool Skipping() const { return excessDepth_ > 0 || groups_.back().dest == Dest::Skip; }

  // One byte of text, or of a \'hh escape (which never ends a table entry).
  void TextByte(unsigned char b, bool escaped = false) {
    if (Skipping()) return;
    if (skipChars_ > 0) {
      --skipChars_;
      return;
    }
    switch (G().dest) {
      case Dest::FontTable:
        if (b == ';' && !escaped) {
          EndFontEntry();
        } else if (b >= 0x20) {  // control characters are no part of a name
          // A name longer than a font's may be is kept only as far as
          // shows that it is (the run that uses it is refused).
          if (fontBytes_.size() < kMaxFontNameBytes) fontBytes_.push_back(static_cast<char>(b));
          pendingFont_ = true;
        }
        return;
      case Dest::ColorTable:
        if (b == ';' && !escaped) EndColorEntry();
        return;
      case Dest::Skip:
        return;
      case Dest::Text:
        break;
    }
    // A control character is written as a byte escape (\'0c); bytes of
    // the file's layout (line ends, tabs) are not text.
    if (b < 0x20 && !escaped) return;
    if (b < 0x80 && pendingBytes_.empty()) {
      AppendText(QString(QChar(b)));
      return;
    }
    // Bytes of the code page are gathered and decoded together: the second
    // byte of a Shift-JIS character may be an ASCII byte.
    pendingBytes_.push_back(static_cast<char>(b));
  }

  int CurrentCodePage() const {
    const int font = groups_.back().font;
    auto it = fonts_.find(font);
    const int charset = it == fonts_.end() ? -1 : it->second.charset;
    return CodePageOfCharset(charset, documentCodePage_);
  }

  void FlushBytes() {
    if (pendingBytes_.empty()) return;
    const std::string bytes = std::move(pendingBytes_);
    pendingBytes_.clear();
    AppendText(codec_.Decode(bytes, CurrentCodePage()));
  }

  // Text in the current format, read as the box will hold it (HeldText): a
  // character a text box ends a paragraph at ends one here, as \par does.
  void AppendText(const QString& text) {
    const QString held = HeldText(text);
    const std::vector<QStringView> pieces = ParagraphPieces(held);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (k > 0) EndParagraph();
      AppendRun(pieces[k]);
    }
  }

  // Text that joins the paragraph's last run when that has the same format,
  // so neighbours of one format are one run.
  void AppendRun(QStringView text) {
    if (text.isEmpty() || exceeded_ != TextLimit::None) return;
    cellEnded_ = false;
    if (limited_ && tally_.paragraphs() >= kMaxFileParagraphs) {  // text of a paragraph past the last
      exceeded_ = TextLimit::Paragraphs;
      return;
    }
    const CharFormat& f = G().format;
    const bool joins = !paragraph_.runs.empty() && paragraph_.runs.back().format == f;
    if (!joins && !Within(tally_.AddRun(f))) return;
    if (!Within(tally_.AddCharacters(text))) return;
    if (joins) {
      paragraph_.runs.back().text += text;
    } else {
      paragraph_.runs.push_back({text.toString(), f});
    }
  }

  // False (the limit in exceeded_) when a limited text goes past one.
  bool Within(TextLimit limit) {
    if (!limited_ || limit == TextLimit::None) return true;
    exceeded_ = limit;
    return false;
  }

  // `rowStops`: a table row's stops, from where its first line begins;
  // else the paragraph's \tx stops, which RTF measures from the margin, as
  // a paragraph does.
  void EndParagraph(std::optional<std::vector<Twips>> rowStops = std::nullopt) {
    if (exceeded_ != TextLimit::None) return;
    if (!Within(tally_.AddParagraph())) return;
    RichParagraph p = paraProps_;
    std::vector<Twips> stops = tabsFromMargin_;
    if (rowStops) {
      stops = std::move(*rowStops);
      for (Twips& stop : stops) stop += p.leftIndent + p.firstLineIndent;
    }
    p.tabStops = KeptTabStops(std::move(stops));
    // RTF aligns to the page's sides (\qr at the right margin whichever way
    // the paragraph runs); a box aligns to where the lines begin.
    if (p.direction == Direction::RightToLeft) p.align = Mirrored(p.align);
    p.runs = std::move(paragraph_.runs);
    paragraph_.runs.clear();
    out_.paragraphs.push_back(std::move(p));
    if (length_ && !length_(out_.paragraphs.back())) exceeded_ = TextLimit::Length;
  }

  // A position on the page within twice the widest a paragraph's stops may
  // be, so that one measured from another keeps within range.
  static Twips ClampStop(long long v) {
    return static_cast<Twips>(std::clamp<long long>(v, -2LL * kMaxIndent, 2LL * kMaxIndent));
  }

  // A table's row ends: its cells' text is one paragraph, with a tab stop
  // where each cell after the first begins (the right edge of the one
  // before it, from the row's left edge). The last cell's end adds no tab.
  void EndRow() {
    if (cellEnded_ && !paragraph_.runs.empty() && paragraph_.runs.back().text.endsWith(QLatin1Char('\t'))) {
      paragraph_.runs.back().text.chop(1);
      if (paragraph_.runs.back().text.isEmpty()) paragraph_.runs.pop_back();
    }
    cellEnded_ = false;
    std::vector<Twips> stops;
    for (std::size_t i = 0; i + 1 < cellBounds_.size(); ++i) stops.push_back(cellBounds_[i] - rowLeft_);
    EndParagraph(std::move(stops));
  }

  // A font's name is bytes in its code page and characters written \uN, in
  // any order.
  void FlushFontBytes() {
    if (fontBytes_.empty()) return;
    fontName_ += codec_.Decode(fontBytes_, CodePageOfCharset(fontEntry_.charset, documentCodePage_));
    fontName_.truncate(kMaxFontNameLength + 1);
    fontBytes_.clear();
  }

  void FontNameCharacter(QChar c) {
    FlushFontBytes();
    if (c.unicode() >= 0x20 && fontName_.size() <= kMaxFontNameLength) fontName_ += c;
    pendingFont_ = true;
  }

  void EndFontEntry() {
    FlushFontBytes();
    fontEntry_.name = fontName_.trimmed();
    if (fontNumber_ >= 0) fonts_[fontNumber_] = fontEntry_;
    fontName_.clear();
    fontEntry_ = FontEntry{};
    pendingFont_ = false;
  }

  void EndColorEntry() {
    colors_.push_back(colorSet_ ? color_ : QColor(0, 0, 0));
    color_ = QColor(0, 0, 0);
    colorSet_ = false;
  }

  void SetFont(int number) {
    G().font = number;
    auto it = fonts_.find(number);
    if (it != fonts_.end() && !it->second.name.isEmpty()) G().format.fontName = it->second.name;
  }

  // Reads a control word or symbol after its backslash.
  void ControlWord() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!IsLetter(c)) {
      ++pos_;
      ControlSymbol(c);
      return;
    }
    std::string word;
    while (pos_ < in_.size() && IsLetter(in_[pos_])) {
      if (word.size() < 32) word.push_back(in_[pos_]);
      ++pos_;
    }
    bool hasParam = false;
    bool negative = false;
    long long param = 0;
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    while (pos_ < in_.size() && IsDigit(in_[pos_])) {
      hasParam = true;
      if (param < 100000000000LL) param = param * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    if (negative) param = -param;
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
    Word(word, hasParam, param);
  }

  void ControlSymbol(char c) {
    switch (c) {
      case '\'': {
        if (pos_ + 1 < in_.size()) {
          const int hi = HexValue(in_[pos_]);
          const int lo = HexValue(in_[pos_ + 1]);
          if (hi >= 0 && lo >= 0) {
            pos_ += 2;
            TextByte(static_cast<unsigned char>(hi * 16 + lo), true);
          }
        }
        return;
      }
      case '\\':
      case '{':
      case '}':
        TextByte(static_cast<unsigned char>(c), true);
        return;
      case '~':
        Special(QChar(0x00A0));
        return;
      case '_':
        Special(QChar(0x2011));
        return;
      case '*':
        ignorableNext_ = true;
        return;
      case '\r':
      case '\n':
        Word("par", false, 0);
        return;
      default:
        return;  // \- (optional hyphen) and unknown symbols print nothing
    }
  }

  void Special(QChar c) {
    FlushBytes();
    if (Skipping() || (G().dest != Dest::Text && G().dest != Dest::FontTable)) return;
    if (skipChars_ > 0) {
      --skipChars_;
      return;
    }
    if (G().dest == Dest::FontTable) {
      FontNameCharacter(c);
    } else {
      AppendText(QString(c));
    }
  }

  // \uN: a UTF-16 unit, then the characters that stand for it in readers
  // that know no \u are skipped.
  void Unicode(long long param) {
    if (param < 0) param += 65536;
    if (param >= 0 && param <= 0xFFFF) Special(QChar(static_cast<char16_t>(param)));
    skipChars_ = G().ucSkip;
  }

  static bool On(bool hasParam, long long param) { return !hasParam || param != 0; }

  void Word(const std::string& w, bool hasParam, long long param) {
    FlushBytes();
    const bool ignorable = ignorableNext_;
    ignorableNext_ = false;
    if (excessDepth_ > 0) return;
    Group& g = G();
    const int iparam = static_cast<int>(std::clamp<long long>(param, std::numeric_limits<int>::min(),
                                                              std::numeric_limits<int>::max()));

    // Destinations.
    if (w == "fonttbl") {
      g.dest = Dest::FontTable;
      return;
    }
    if (w == "colortbl") {
      g.dest = Dest::ColorTable;
      colors_.clear();
      return;
    }
    static constexpr std::string_view kSkipped[] = {
        "stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "object", "fldinst", "listtable", "listoverridetable", "rsidtbl",
        "generator", "themedata", "colorschememapping", "latentstyles", "datastore", "filetbl",
        "revtbl", "xmlnstbl", "pgdsctbl", "footnote", "annotation", "bkmkstart", "bkmkend"};
    for (const std::string_view s : kSkipped) {
      if (std::string_view(w) == s) {
        g.dest = Dest::Skip;
        return;
      }
    }
    if (g.dest == Dest::Skip) return;

    if (g.dest == Dest::FontTable) {
      if (w == "f") {
        if (pendingFont_) EndFontEntry();
        fontNumber_ = iparam;
      } else if (w == "fcharset") {
        fontEntry_.charset = iparam;
      } else if (w == "u") {
        Unicode(param);
      } else if (w == "uc") {
        g.ucSkip = std::clamp(iparam, 0, 8);
      }
      if (ignorable) g.dest = Dest::Skip;  // alternate names and the like
      return;
    }
    if (g.dest == Dest::ColorTable) {
      const int v = std::clamp(iparam, 0, 255);
      if (w == "red") {
        color_.setRed(v);
        colorSet_ = true;
      } else if (w == "green") {
        color_.setGreen(v);
        colorSet_ = true;
      } else if (w == "blue") {
        color_.setBlue(v);
        colorSet_ = true;
      }
      return;
    }

    // Binary data (inside pictures): its bytes are skipped unread, whatever they are.
    if (w == "bin") {
      const std::size_t count = param > 0 ? static_cast<std::size_t>(std::min<long long>(param, static_cast<long long>(in_.size()))) : 0;
      pos_ += std::min(count, in_.size() - pos_);
      return;
    }
    // Document.
    if (w == "ansicpg") {
      documentCodePage_ = iparam == 932 || iparam == 1255 || iparam == 1256 ? iparam : 1252;
    } else if (w == "deff") {
      defaultFont_ = iparam;
      SetFont(iparam);
    } else if (w == "uc") {
      g.ucSkip = std::clamp(iparam, 0, 8);
    } else if (w == "u") {
      Unicode(param);
    }
    // Characters.
    else if (w == "par") {
      if (g.dest == Dest::Text) EndParagraph();
    } else if (w == "row") {
      if (g.dest == Dest::Text) EndRow();
    } else if (w == "line") {
      Special(QChar(QChar::LineSeparator));
    } else if (w == "tab") {
      Special(QChar('\t'));
    } else if (w == "cell") {
      // A table's row is a paragraph, a tab between two of its cells.
      Special(QChar('\t'));
      cellEnded_ = true;
    } else if (w == "emdash") {
      Special(QChar(0x2014));
    } else if (w == "endash") {
      Special(QChar(0x2013));
    } else if (w == "lquote") {
      Special(QChar(0x2018));
    } else if (w == "rquote") {
      Special(QChar(0x2019));
    } else if (w == "ldblquote") {
      Special(QChar(0x201C));
    } else if (w == "rdblquote") {
      Special(QChar(0x201D));
    } else if (w == "bullet") {
      Special(QChar(0x2022));
    }
    // Character formatting.
    else if (w == "plain") {
      const int font = defaultFont_;
      g.format = CharFormat{};
      g.format.pointSize = kDefaultPointSize;
      g.font = -1;
      SetFont(font);
    } else if (w == "f") {
      SetFont(iparam);
    } else if (w == "fs") {
      if (iparam >= 2 && iparam <= 3276) g.format.pointSize = iparam / 2.0;
    } else if (w == "b") {
      g.format.bold = On(hasParam, param);
    } else if (w == "i") {
      g.format.italic = On(hasParam, param);
    } else if (w == "ul") {
      g.format.underline = On(hasParam, param);
    } else if (w == "ulnone") {
      g.format.underline = false;
    } else if (w == "cf") {
      const int index = iparam;
      g.format.color = index >= 1 && static_cast<std::size_t>(index) < colors_.size()
                           ? colors_[static_cast<std::size_t>(index)]
                           : QColor(0, 0, 0);
    }
    // Paragraph formatting.
    else if (w == "pard") {
      paraProps_ = RichParagraph{};
      tabsFromMargin_.clear();
    } else if (w == "tx") {
      // Any kind of stop (\tqr, \tqc, \tqdec before it) is kept as a left one.
      if (tabsFromMargin_.size() < kMaxTabStops) tabsFromMargin_.push_back(ClampStop(param));
    } else if (w == "trowd") {
      cellBounds_.clear();
      rowLeft_ = 0;
    } else if (w == "trleft") {
      rowLeft_ = ClampStop(param);
    } else if (w == "cellx") {
      if (cellBounds_.size() <= kMaxTabStops) cellBounds_.push_back(ClampStop(param));
    } else if (w == "ql" || w == "qj") {
      paraProps_.align = Align::Left;
    } else if (w == "qc") {
      paraProps_.align = Align::Center;
    } else if (w == "qr") {
      paraProps_.align = Align::Right;
    } else if (w == "li") {
      paraProps_.leftIndent = ClampIndent(param);
    } else if (w == "ri") {
      paraProps_.rightIndent = ClampIndent(param);
    } else if (w == "fi") {
      paraProps_.firstLineIndent = ClampIndent(param);
    } else if (w == "sb") {
      paraProps_.spaceBefore = std::clamp<Twips>(ClampIndent(param), 0, kMaxIndent);
    } else if (w == "sa") {
      paraProps_.spaceAfter = std::clamp<Twips>(ClampIndent(param), 0, kMaxIndent);
    } else if (w == "rtlpar") {
      paraProps_.direction = Direction::RightToLeft;
    } else if (w == "ltrpar") {
      paraProps_.direction = Direction::LeftToRight;
    } else if (ignorable) {
      g.dest = Dest::Skip;  // an unknown destination marked \*
    }
  }

  std::string_view in_;
  const AnsiCodec& codec_;
  bool limited_;
  LengthCheck length_;
  TextLimit exceeded_ = TextLimit::None;
  TextTally tally_;
  std::size_t pos_ = 0;
  std::vector<Group> groups_;
  std::size_t excessDepth_ = 0;
  bool ignorableNext_ = false;
  int skipChars_ = 0;
  int documentCodePage_ = 1252;
  int defaultFont_ = 0;
  std::string pendingBytes_;

  std::map<int, FontEntry> fonts_;
  int fontNumber_ = -1;
  FontEntry fontEntry_;
  std::string fontBytes_;  // not yet decoded
  QString fontName_;
  bool pendingFont_ = false;

  std::vector<QColor> colors_;
  QColor color_ = QColor(0, 0, 0);
  bool colorSet_ = false;

  RichParagraph paraProps_;
  std::vector<Twips> tabsFromMargin_;  // \tx of the paragraph, from the margin
  // The table row being read: its cells' right edges (\cellx) and its left
  // edge (\trleft), from the margin; whether the last text was a cell's end.
  std::vector<Twips> cellBounds_;
  Twips rowLeft_ = 0;
  bool cellEnded_ = false;
  RichParagraph paragraph_;
  RichText out_;
};

// ---- writing ----

void AppendNumber(std::string& out, const char* word, long long value) {
  out += '\\';
  out += word;
  out += std::to_string(value);
}

void AppendEscapedAscii(std::string& out, char c) {
  if (c == '\\' || c == '{' || c == '}') out += '\\';
  out += c;
}

class Writer {
 public:
  Writer(int codePage, const AnsiCodec& codec) : codePage_(codePage == 932 ? 932 : 1252), codec_(codec) {}

  std::string Write(RichText text) {
    // Written as a text box holds it: where it ends a paragraph, \par.
    SplitAtParagraphEnds(text);
    for (const RichParagraph& p : text.paragraphs) {
      for (const TextRun& run : p.runs) {
        Font& font = fonts_[static_cast<std::size_t>(FontIndex(run.format.fontName))];
        if (font.charset == 0) font.charset = ScriptCharset(run.text);
        ColorIndex(run.format.color);
      }
    }
    std::string out = "{\\rtf1\\ansi";
    AppendNumber(out, "ansicpg", codePage_);
    out += "\\deff0\\uc1\n{\\fonttbl";
    const int documentCharset = codePage_ == 932 ? kCharsetShiftJis : 0;
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
      out += '{';
      AppendNumber(out, "f", static_cast<long long>(i));
      out += "\\fnil";
      AppendNumber(out, "fcharset", fonts_[i].charset != 0 ? fonts_[i].charset : documentCharset);
      out += ' ';
      AppendText(out, fonts_[i].name, Bytes(fonts_[i]), true);
      out += ";}";
    }
    out += "}\n{\\colortbl ;";
    for (const QColor& c : colors_) {
      AppendNumber(out, "red", c.red());
      AppendNumber(out, "green", c.green());
      AppendNumber(out, "blue", c.blue());
      out += ';';
    }
    out += "}\n";
    for (const RichParagraph& p : text.paragraphs) {
      out += "\\pard";
      if (p.direction != Direction::Auto) out += p.direction == Direction::RightToLeft ? "\\rtlpar" : "\\ltrpar";
      // RTF aligns to the page's sides, whichever way the paragraph runs.
      const Align align = p.direction == Direction::RightToLeft ? Mirrored(p.align) : p.align;
      out += align == Align::Center ? "\\qc" : align == Align::Right ? "\\qr" : "\\ql";
      AppendNumber(out, "li", p.leftIndent);
      AppendNumber(out, "ri", p.rightIndent);
      AppendNumber(out, "fi", p.firstLineIndent);
      AppendNumber(out, "sb", p.spaceBefore);
      AppendNumber(out, "sa", p.spaceAfter);
      for (const Twips stop : KeptTabStops(p.tabStops)) AppendNumber(out, "tx", stop);
      for (const TextRun& run : p.runs) {
        out += '{';
        const int font = FontIndex(run.format.fontName);
        AppendNumber(out, "f", font);
        AppendNumber(out, "fs", std::lround(run.format.pointSize * 2));
        if (run.format.bold) out += "\\b";
        if (run.format.italic) out += "\\i";
        if (run.format.underline) out += "\\ul";
        AppendNumber(out, "cf", ColorIndex(run.format.color) + 1);
        out += ' ';
        AppendText(out, run.text, Bytes(fonts_[static_cast<std::size_t>(font)]));
        out += '}';
      }
      out += "\\par\n";
    }
    out += "}\n";
    return out;
  }

 private:
  // A font of the table, and the character set of the script it writes
  // (Hebrew or Arabic; 0: the document's).
  struct Font {
    QString name;
    int charset = 0;
  };

  // The character set of the first Hebrew or Arabic letter in the text; 0
  // for none.
  static int ScriptCharset(const QString& text) {
    for (const QChar c : text) {
      if (c.script() == QChar::Script_Hebrew) return kCharsetHebrew;
      if (c.script() == QChar::Script_Arabic) return kCharsetArabic;
    }
    return 0;
  }

  // A reader reads the bytes of a font's text in the code page of its
  // character set: only a font of the document's set is written in its
  // code page's bytes, others as \uN.
  static bool Bytes(const Font& font) { return font.charset == 0; }

  int FontIndex(const QString& name) {
    auto it = std::find_if(fonts_.begin(), fonts_.end(), [&name](const Font& f) { return f.name == name; });
    if (it != fonts_.end()) return static_cast<int>(it - fonts_.begin());
    fonts_.push_back({name});
    return static_cast<int>(fonts_.size() - 1);
  }

  int ColorIndex(const QColor& color) {
    const QColor c = color.toRgb();
    auto it = std::find_if(colors_.begin(), colors_.end(), [&](const QColor& x) { return x.rgb() == c.rgb(); });
    if (it != colors_.end()) return static_cast<int>(it - colors_.begin());
    colors_.push_back(c);
    return static_cast<int>(colors_.size() - 1);
  }

  // In a font name, ";" would end the name: it is written as a byte escape;
  // the rest of a name is written as characters, never as control words.
  // Characters past ASCII are written as bytes of the code page where it
  // holds them and `bytes` allows, else as \uN.
  void AppendText(std::string& out, const QString& text, bool bytes, bool fontName = false) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      const char16_t u = c.unicode();
      if (!fontName && u == '\t') {
        out += "\\tab ";
      } else if (!fontName && u == QChar::LineSeparator) {
        out += "\\line ";
      } else if (fontName && u == ';') {
        out += "\\'3b";
      } else if (u >= 0x20 && u < 0x80) {
        AppendEscapedAscii(out, static_cast<char>(u));
      } else if (u < 0x20) {
        continue;
      } else {
        QString one(c);
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair) one += text[i + 1];
        std::string encoded;
        // Bytes only where they read back as the same character (code page
        // 932 maps a few characters to bytes that read as another one).
        if (bytes && !pair && codec_.Encode(one, codePage_, encoded) && !encoded.empty() &&
            codec_.Decode(encoded, codePage_) == one) {
          for (const char byte : encoded) {
          const auto b = static_cast<unsigned char>(byte);
            static const char kHex[] = "0123456789abcdef";
            out += "\\'";
            out += kHex[b >> 4];
            out += kHex[b & 15];
          }
        } else {
          for (QChar unit : one) {
            AppendNumber(out, "u", static_cast<std::int16_t>(unit.unicode()));
            out += '?';
          }
          if (pair) ++i;
        }
      }
    }
  }

  int codePage_;
  const AnsiCodec& codec_;
  std::vector<Font> fonts_;
  std::vector<QColor> colors_;
};

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// UTF-16 bytes as text. A surrogate without its partner, and an odd byte
// at the end, are each read as U+FFFD.
QString FromUtf16(std::string_view bytes, bool bigEndian) {
  const std::size_t units = bytes.size() / 2;
  const auto unit = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  };
  QString text;
  text.reserve(static_cast<qsizetype>(units + 1));
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t u = unit(i);
    if (QChar::isHighSurrogate(u) && i + 1 < units && QChar::isLowSurrogate(unit(i + 1))) {
      text += QChar(u);
      text += QChar(unit(++i));
    } else {
      text += QChar::isSurrogate(u) ? QChar(QChar::ReplacementCharacter) : QChar(u);
    }
  }
  if (bytes.size() % 2 != 0) text += QChar(QChar::ReplacementCharacter);
  return text;
}

// The text of a plain-text file's bytes. A byte-order mark decides (UTF-8,
// UTF-16 little- or big-endian); without one, bytes that are UTF-8 are read
// as UTF-8 (what editors write now, and ASCII), anything else in the code
// page (the machine's: files of older editors).
QString DecodePlainText(std::string_view bytes, int codePage, const AnsiCodec& codec) {
  const auto utf8 = [](std::string_view b) { return QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())); };
  if (bytes.starts_with(kUtf8Mark)) return utf8(bytes.substr(kUtf8Mark.size()));
  if (bytes.starts_with("\xFF\xFE")) return FromUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return FromUtf16(bytes.substr(2), true);
  // Strictly UTF-8: every sequence complete, in its shortest form, no
  // surrogate and nothing past U+10FFFF.
  if (QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8()) return utf8(bytes);
  return codec.Decode(bytes, codePage);
}

// A plain-text file: one paragraph per line in the given format. Counted
// before the paragraphs are made: "\r\n", "\r" and "\n" each end a line.
std::optional<RichText> ReadPlainText(std::string_view bytes, int codePage, const CharFormat& format,
                                      const AnsiCodec& codec, const LengthCheck& length, TextLimit& exceeded) {
  const QString text = DecodePlainText(bytes, codePage, codec);
  exceeded = ExceededPlainLimit(text, format);
  if (exceeded != TextLimit::None) return std::nullopt;
  RichText rich = PlainToRich(text, format);
  if (length) {
    for (const RichParagraph& p : rich.paragraphs) {
      if (!length(p)) {
        exceeded = TextLimit::Length;
        return std::nullopt;
      }
    }
  }
  return rich;
}

}  // namespace

bool LooksLikeRtf(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
  return bytes.substr(i).starts_with("{\\rtf");
}

RichText ReadRtf(std::string_view bytes, const AnsiCodec& codec) { return *Reader(bytes, codec).Read(); }

std::optional<RichText> ReadRichTextFile(std::string_view bytes, int plainCodePage, const CharFormat& plainFormat,
                                         const AnsiCodec& codec, TextLimit* exceeded, const LengthCheck& length) {
  TextLimit limit = TextLimit::None;
  std::optional<RichText> text;
  // RTF is ASCII; a writer may still put a UTF-8 byte-order mark before it.
  const std::string_view unmarked = bytes.starts_with(kUtf8Mark) ? bytes.substr(kUtf8Mark.size()) : bytes;
  if (LooksLikeRtf(unmarked)) {
    Reader reader(unmarked, codec, true, length);
    text = reader.Read();
    limit = reader.exceeded();
  } else {
    text = ReadPlainText(bytes, plainCodePage, plainFormat, codec, length, limit);
  }
  if (exceeded) *exceeded = limit;
  return text;
}

std::string WriteRtf(const RichText& text, int codePage, const AnsiCodec& codec) {
  return Writer(codePage, codec).Write(text);
}

}  // namespace platform::doc
