#include "rtf.h"

#include <QChar>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/text_encoding.h"

namespace doc {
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

// The frame of a table's cell as its definition describes it: each side
// that a border word names, drawn when a style is given (\brdrs and the
// like; \brdrnone is none), as wide as \brdrw says.
struct CellFrame {
  struct Side {
    bool drawn = false;
    Twips width = 0;  // 0: not given
  };
  Side left, top, right, bottom;
  Side CellFrame::*side = nullptr;  // the side border words describe now; none for other borders

  void Begin(Side CellFrame::*which) {
    side = which;
    if (side) this->*side = {};
  }
  void Style(bool drawn) {
    if (side) (this->*side).drawn = drawn;
  }
  void Width(long long twips) {
    if (side) (this->*side).width = static_cast<Twips>(std::clamp<long long>(twips, 1, kMaxCellBorder));
  }
  // The widths drawn: a side with a style but no width is as wide as Word's thinnest.
  CellBorders Borders() const {
    const auto width = [](const Side& s) { return !s.drawn ? 0 : s.width > 0 ? s.width : 10; };
    return {width(left), width(top), width(right), width(bottom)};
  }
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
    EndRow(false);  // a row without its end is text
    if (exceeded_ != TextLimit::None) return std::nullopt;
    out_.Normalize();
    KeepTables(out_);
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

  // A paragraph ends: in a table (\intbl), it is kept with its row until
  // the row ends (its cells' edges may be given only at its end); outside
  // one, a row left without its end is text (its paragraphs out of the
  // table) before it.
  void EndParagraph() {
    if (exceeded_ != TextLimit::None) return;
    if (!Within(tally_.AddParagraph())) return;
    RichParagraph p = paraProps_;
    p.tabStops = KeptTabStops(tabsFromMargin_);
    // RTF aligns to the page's sides (\qr at the right margin whichever way
    // the paragraph runs); a box aligns to where the lines begin.
    if (p.direction == Direction::RightToLeft) p.align = Mirrored(p.align);
    p.runs = std::move(paragraph_.runs);
    paragraph_.runs.clear();
    if (inTable_) {
      p.cell = TableCell{};
      p.cell->column = cellIndex_;
      row_.push_back(std::move(p));
      return;
    }
    EndRow(false);
    Emit(std::move(p));
  }

  // A paragraph of the text, judged by the length check (and counted among
  // the tables' paragraphs in a table's cell).
  void Emit(RichParagraph p) {
    if (exceeded_ != TextLimit::None || (p.cell && !Within(tally_.AddTableParagraph()))) return;
    out_.paragraphs.push_back(std::move(p));
    if (length_ && !length_(out_.paragraphs.back())) exceeded_ = TextLimit::Length;
  }

  // A position on the page within twice the widest a paragraph's stops may
  // be, so that one measured from another keeps within range.
  static Twips ClampStop(long long v) {
    return static_cast<Twips>(std::clamp<long long>(v, -2LL * kMaxIndent, 2LL * kMaxIndent));
  }

  // \cell: the paragraph ends, and so does its cell.
  void EndCell() {
    inTable_ = true;
    EndParagraph();
    if (cellIndex_ < std::numeric_limits<int>::max()) ++cellIndex_;
  }

  // The row read so far ends (`defined`: at \row, with the definition in
  // force; else cut short): a row of cells where its definition gives each
  // cell its edges in order, else one line of text (RowAsText).
  void EndRow(bool defined) {
    if (defined && !paragraph_.runs.empty()) EndCell();  // text after the last cell's end is a cell
    if (row_.empty() || exceeded_ != TextLimit::None) {
      row_.clear();
      cellIndex_ = 0;
      return;
    }
    const std::size_t cells = static_cast<std::size_t>(row_.back().cell->column) + 1;
    bool table = defined && !rowTooWide_ && cells <= cellBounds_.size();
    for (std::size_t c = 0; table && c < cells; ++c) {
      const Twips left = c == 0 ? rowLeft_ : cellBounds_[c - 1];
      table = cellBounds_[c] > left;  // edges ascending
    }
    RichText row;
    row.paragraphs = std::move(row_);
    row_.clear();
    // A row read as text joins its cells by tabs the file never wrote: they
    // count as its lines' tabs before any line is kept.
    const TabCount read = CountTabs(row.paragraphs);
    if (!table) row.paragraphs = RowAsText(std::move(row.paragraphs));
    for (RichParagraph& p : row.paragraphs) {
      if (!p.cell) continue;
      const auto c = static_cast<std::size_t>(p.cell->column);
      p.cell->left = c == 0 ? rowLeft_ : cellBounds_[c - 1];
      p.cell->right = cellBounds_[c];
      p.cell->gap = rowGap_;
      p.cell->borders = cellBorders_[c];
      p.cell->autoWidth = rowAutoFit_ && cellAutoWidths_[c];
    }
    // Kept to the rules of a table (a cell too narrow, an edge too far: text).
    KeepTables(row);
    cellIndex_ = 0;
    if (!row.paragraphs.front().cell && !Within(tally_.Rejoin(read, CountTabs(row.paragraphs)))) return;
    // A table that follows one ended (\lastrow) with nothing between them
    // is a table of its own: its rows begin a number further on.
    const bool apart = tableEnded_ && row.paragraphs.front().cell && !out_.paragraphs.empty() &&
                       out_.paragraphs.back().cell;
    if (apart && rowNumber_ < std::numeric_limits<int>::max()) ++rowNumber_;
    for (RichParagraph& p : row.paragraphs) {
      if (p.cell) p.cell->row = rowNumber_;
      Emit(std::move(p));
    }
    if (rowNumber_ < std::numeric_limits<int>::max()) ++rowNumber_;
    tableEnded_ = rowLast_;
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

  // A control word's parameter: whether it has one, its value, and the
  // value kept to the range of an int.
  struct Param {
    bool given = false;
    long long value = 0;
    int clamped = 0;
  };
  using Action = void (*)(Reader&, const Param&);
  static bool On(const Param& p) { return !p.given || p.value != 0; }
  static Twips ClampSpacing(long long v) { return std::clamp<Twips>(ClampIndent(v), 0, kMaxIndent); }

  // The character a control word stands for (\line, \tab, \emdash...), if it is one.
  static std::optional<QChar> CharacterWord(std::string_view word) {
    static constexpr std::pair<std::string_view, char16_t> kCharacters[] = {
        {"line", QChar::LineSeparator}, {"tab", u'\t'},        {"emdash", 0x2014},    {"endash", 0x2013},
        {"lquote", 0x2018},             {"rquote", 0x2019},    {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
        {"bullet", 0x2022}};
    for (const auto& [w, c] : kCharacters) {
      if (w == word) return QChar(c);
    }
    return std::nullopt;
  }

  using WordTable = std::unordered_map<std::string_view, Action>;

  // What each control word does in the text (outside the font and colour
  // tables); words not here are passed over.
  static const WordTable& TextWords() {
    static const WordTable table = [] {
      WordTable t;
      // Document.
      t["ansicpg"] = [](Reader& r, const Param& p) {
        r.documentCodePage_ = p.clamped == 932 || p.clamped == 1255 || p.clamped == 1256 ? p.clamped : 1252;
      };
      t["deff"] = [](Reader& r, const Param& p) {
        r.defaultFont_ = p.clamped;
        r.SetFont(p.clamped);
      };
      t["uc"] = [](Reader& r, const Param& p) { r.G().ucSkip = std::clamp(p.clamped, 0, 8); };
      t["u"] = [](Reader& r, const Param& p) { r.Unicode(p.value); };
      // Binary data (inside pictures): its bytes are skipped unread, whatever they are.
      t["bin"] = [](Reader& r, const Param& p) {
        const std::size_t count =
            p.value > 0 ? static_cast<std::size_t>(std::min<long long>(p.value, static_cast<long long>(r.in_.size())))
                        : 0;
        r.pos_ += std::min(count, r.in_.size() - r.pos_);
      };
      // Characters.
      t["par"] = [](Reader& r, const Param&) { r.EndParagraph(); };
      // Tables: \cell ends a cell, \row a row. A table within a cell is
      // read as its text: its cells apart by spaces, its rows paragraphs of
      // the cell.
      t["cell"] = [](Reader& r, const Param&) { r.EndCell(); };
      t["row"] = [](Reader& r, const Param&) { r.EndRow(true); };
      t["nestcell"] = [](Reader& r, const Param&) { r.AppendText(QStringLiteral(" ")); };
      t["nestrow"] = [](Reader& r, const Param&) { r.EndParagraph(); };
      // Character formatting.
      t["plain"] = [](Reader& r, const Param&) {
        const int font = r.defaultFont_;
        r.G().format = CharFormat{};
        r.G().format.pointSize = kDefaultPointSize;
        r.G().font = -1;
        r.SetFont(font);
      };
      t["f"] = [](Reader& r, const Param& p) { r.SetFont(p.clamped); };
      t["fs"] = [](Reader& r, const Param& p) {
        if (p.clamped >= 2 && p.clamped <= 3276) r.G().format.pointSize = p.clamped / 2.0;
      };
      t["b"] = [](Reader& r, const Param& p) { r.G().format.bold = On(p); };
      t["i"] = [](Reader& r, const Param& p) { r.G().format.italic = On(p); };
      t["ul"] = [](Reader& r, const Param& p) { r.G().format.underline = On(p); };
      t["ulnone"] = [](Reader& r, const Param&) { r.G().format.underline = false; };
      t["cf"] = [](Reader& r, const Param& p) {
        const int index = p.clamped;
        r.G().format.color = index >= 1 && static_cast<std::size_t>(index) < r.colors_.size()
                                 ? r.colors_[static_cast<std::size_t>(index)]
                                 : QColor(0, 0, 0);
      };
      // Paragraph formatting.
      t["pard"] = [](Reader& r, const Param&) {
        r.paraProps_ = RichParagraph{};
        r.tabsFromMargin_.clear();
        r.inTable_ = false;
      };
      t["intbl"] = [](Reader& r, const Param&) { r.inTable_ = true; };
      t["itap"] = [](Reader& r, const Param& p) { r.inTable_ = p.value != 0; };
      t["tx"] = [](Reader& r, const Param& p) {
        // Any kind of stop (\tqr, \tqc, \tqdec before it) is kept as a left one.
        if (r.tabsFromMargin_.size() < kMaxTabStops) r.tabsFromMargin_.push_back(ClampStop(p.value));
      };
      // A table's row: its definition (\trowd, before its cells or after
      // them) gives its left edge, the gap in its cells and each cell's
      // frame and right edge, in order.
      t["trowd"] = [](Reader& r, const Param&) {
        r.cellBounds_.clear();
        r.cellBorders_.clear();
        r.rowTooWide_ = false;
        r.rowLeft_ = 0;
        r.rowGap_ = 0;
        r.frame_ = {};
        r.rowAutoFit_ = false;
        r.rowLast_ = false;
        r.cellAutoWidths_.clear();
        r.cellAutoWidth_ = false;
      };
      // The last row of its table: a row after it begins another.
      t["lastrow"] = [](Reader& r, const Param&) { r.rowLast_ = true; };
      // A row fitted to its cells' texts, and a cell whose preferred width
      // is automatic (\clftsWidth1): its width follows its text.
      t["trautofit"] = [](Reader& r, const Param& p) { r.rowAutoFit_ = p.value != 0; };
      t["clftsWidth"] = [](Reader& r, const Param& p) { r.cellAutoWidth_ = p.value == 1; };
      t["trleft"] = [](Reader& r, const Param& p) { r.rowLeft_ = ClampStop(p.value); };
      t["trgaph"] = [](Reader& r, const Param& p) { r.rowGap_ = static_cast<Twips>(std::clamp<long long>(p.value, 0, kMaxCellGap)); };
      t["cellx"] = [](Reader& r, const Param& p) {
        if (r.cellBounds_.size() < kMaxTableColumns) {
          r.cellBounds_.push_back(ClampStop(p.value));
          r.cellBorders_.push_back(r.frame_.Borders());
          r.cellAutoWidths_.push_back(r.cellAutoWidth_);
        } else {
          r.rowTooWide_ = true;
        }
        r.frame_ = {};
        r.cellAutoWidth_ = false;
      };
      // A cell's frame, side by side: \clbrdrt and the others name the side
      // the border words after them describe.
      t["clbrdrt"] = [](Reader& r, const Param&) { r.frame_.Begin(&CellFrame::top); };
      t["clbrdrl"] = [](Reader& r, const Param&) { r.frame_.Begin(&CellFrame::left); };
      t["clbrdrb"] = [](Reader& r, const Param&) { r.frame_.Begin(&CellFrame::bottom); };
      t["clbrdrr"] = [](Reader& r, const Param&) { r.frame_.Begin(&CellFrame::right); };
      // Borders of other things (the row's, a paragraph's, the page's) are not drawn.
      for (const char* other : {"trbrdrt", "trbrdrl", "trbrdrb", "trbrdrr", "trbrdrh", "trbrdrv", "brdrt", "brdrl",
                                "brdrb", "brdrr", "brdrbtw", "brdrbar", "box", "pgbrdrt", "pgbrdrl", "pgbrdrb",
                                "pgbrdrr", "chbrdr"}) {
        t[other] = [](Reader& r, const Param&) { r.frame_.Begin(nullptr); };
      }
      t["brdrw"] = [](Reader& r, const Param& p) { r.frame_.Width(p.value); };
      for (const char* none : {"brdrnone", "brdrnil", "brdrtbl"}) {
        t[none] = [](Reader& r, const Param&) { r.frame_.Style(false); };
      }
      t["ql"] = [](Reader& r, const Param&) { r.paraProps_.align = Align::Left; };
      t["qj"] = [](Reader& r, const Param&) { r.paraProps_.align = Align::Justify; };
      t["qc"] = [](Reader& r, const Param&) { r.paraProps_.align = Align::Center; };
      t["qr"] = [](Reader& r, const Param&) { r.paraProps_.align = Align::Right; };
      t["li"] = [](Reader& r, const Param& p) { r.paraProps_.leftIndent = ClampIndent(p.value); };
      t["ri"] = [](Reader& r, const Param& p) { r.paraProps_.rightIndent = ClampIndent(p.value); };
      t["fi"] = [](Reader& r, const Param& p) { r.paraProps_.firstLineIndent = ClampIndent(p.value); };
      t["sb"] = [](Reader& r, const Param& p) { r.paraProps_.spaceBefore = ClampSpacing(p.value); };
      t["sa"] = [](Reader& r, const Param& p) { r.paraProps_.spaceAfter = ClampSpacing(p.value); };
      t["rtlpar"] = [](Reader& r, const Param&) { r.paraProps_.direction = Direction::RightToLeft; };
      t["ltrpar"] = [](Reader& r, const Param&) { r.paraProps_.direction = Direction::LeftToRight; };
      return t;
    }();
    return table;
  }

  // Destinations the reader skips whole.
  static bool SkippedDestination(std::string_view word) {
    static constexpr std::string_view kSkipped[] = {
        "stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "object", "fldinst", "listtable", "listoverridetable", "rsidtbl",
        "generator", "themedata", "colorschememapping", "latentstyles", "datastore", "filetbl",
        "revtbl", "xmlnstbl", "pgdsctbl", "footnote", "annotation", "bkmkstart", "bkmkend"};
    return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
  }

  // A word of the font table.
  void FontTableWord(std::string_view w, const Param& p, bool ignorable) {
    if (w == "f") {
      if (pendingFont_) EndFontEntry();
      fontNumber_ = p.clamped;
    } else if (w == "fcharset") {
      fontEntry_.charset = p.clamped;
    } else if (w == "u") {
      Unicode(p.value);
    } else if (w == "uc") {
      G().ucSkip = std::clamp(p.clamped, 0, 8);
    }
    if (ignorable) G().dest = Dest::Skip;  // alternate names and the like
  }

  // A word of the colour table.
  void ColorTableWord(std::string_view w, const Param& p) {
    const int v = std::clamp(p.clamped, 0, 255);
    if (w == "red") {
      color_.setRed(v);
    } else if (w == "green") {
      color_.setGreen(v);
    } else if (w == "blue") {
      color_.setBlue(v);
    } else {
      return;
    }
    colorSet_ = true;
  }

  void Word(const std::string& w, bool hasParam, long long param) {
    FlushBytes();
    const bool ignorable = ignorableNext_;
    ignorableNext_ = false;
    if (excessDepth_ > 0) return;
    Group& g = G();
    const Param p{hasParam, param,
                  static_cast<int>(std::clamp<long long>(param, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()))};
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
    if (SkippedDestination(w)) {
      g.dest = Dest::Skip;
      return;
    }
    switch (g.dest) {
      case Dest::Skip: return;
      case Dest::FontTable: FontTableWord(w, p, ignorable); return;
      case Dest::ColorTable: ColorTableWord(w, p); return;
      case Dest::Text: break;
    }
    if (const std::optional<QChar> c = CharacterWord(w)) {
      Special(*c);
    } else if (const auto action = TextWords().find(w); action != TextWords().end()) {
      action->second(*this, p);
    } else if (w.starts_with("brdr")) {
      frame_.Style(true);  // a border's style (\brdrs, \brdrdb, \brdrdot...): it is drawn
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
  // Tables. Whether the paragraph is in one (\intbl); the paragraphs of
  // the row being read and the cell they are in; the number of the next
  // row. The row's definition: its cells' right edges (\cellx) and frames,
  // its left edge (\trleft), from the margin, and its cells' gap; whether
  // it defines too many cells; the frame of the cell being defined.
  // Whether the row fits its cells to their texts (\trautofit1), and
  // which of its cells' widths are theirs to follow (\clftsWidth1, of the
  // cell being defined too). Whether it is the last of its table
  // (\lastrow), and whether the row read before it was.
  bool inTable_ = false;
  std::vector<RichParagraph> row_;
  int cellIndex_ = 0;
  int rowNumber_ = 0;
  std::vector<Twips> cellBounds_;
  std::vector<CellBorders> cellBorders_;
  bool rowTooWide_ = false;
  Twips rowLeft_ = 0;
  Twips rowGap_ = 0;
  CellFrame frame_;
  bool rowAutoFit_ = false;
  bool rowLast_ = false;
  bool tableEnded_ = false;
  std::vector<bool> cellAutoWidths_;
  bool cellAutoWidth_ = false;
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
        ForEachStretch(run.text, [&](QStringView, int charset) { FontIndex(run.format.fontName, charset); });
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
    // A table's row: its definition, then its cells' paragraphs, each cell
    // ended by \cell, and \row.
    KeepTables(text);
    const std::vector<RichParagraph>& paragraphs = text.paragraphs;
    for (std::size_t i = 0; i < paragraphs.size();) {
      if (!paragraphs[i].cell) {
        Paragraph(out, paragraphs[i++], "\\par\n");
        continue;
      }
      const std::size_t end = RowEnd(paragraphs, i);
      RowDefinition(out, paragraphs, i, end);
      for (std::size_t k = i; k < end; ++k) {
        const bool endsCell = k + 1 == end || paragraphs[k + 1].cell->column != paragraphs[k].cell->column;
        Paragraph(out, paragraphs[k], endsCell ? "\\cell\n" : "\\par\n");
      }
      out += "\\row\n";
      i = end;
    }
    out += "}\n";
    return out;
  }

 private:
  // A paragraph, ended by `end` (\par, or \cell for a cell's last one).
  void Paragraph(std::string& out, const RichParagraph& p, const char* end) {
    out += "\\pard";
    if (p.cell) out += "\\intbl";
    if (p.direction != Direction::Auto) out += p.direction == Direction::RightToLeft ? "\\rtlpar" : "\\ltrpar";
    // RTF aligns to the page's sides, whichever way the paragraph runs.
    const Align align = p.direction == Direction::RightToLeft ? Mirrored(p.align) : p.align;
    switch (align) {
      case Align::Center: out += "\\qc"; break;
      case Align::Right: out += "\\qr"; break;
      case Align::Justify: out += "\\qj"; break;
      case Align::Left: out += "\\ql"; break;
    }
    AppendNumber(out, "li", p.leftIndent);
    AppendNumber(out, "ri", p.rightIndent);
    AppendNumber(out, "fi", p.firstLineIndent);
    AppendNumber(out, "sb", p.spaceBefore);
    AppendNumber(out, "sa", p.spaceAfter);
    for (const Twips stop : KeptTabStops(p.tabStops)) AppendNumber(out, "tx", stop);
    for (const TextRun& run : p.runs) Run(out, run);
    out += end;
  }

  // A run: a group for each stretch of its text in one script's character
  // set, each in its font of that set, so that a reader reads each in its
  // own code page (ours merges them back into one run).
  void Run(std::string& out, const TextRun& run) {
    ForEachStretch(run.text, [&](QStringView stretch, int charset) {
      out += '{';
      const int font = FontIndex(run.format.fontName, charset);
      AppendNumber(out, "f", font);
      AppendNumber(out, "fs", std::lround(run.format.pointSize * 2));
      if (run.format.bold) out += "\\b";
      if (run.format.italic) out += "\\i";
      if (run.format.underline) out += "\\ul";
      AppendNumber(out, "cf", ColorIndex(run.format.color) + 1);
      out += ' ';
      AppendText(out, stretch, Bytes(fonts_[static_cast<std::size_t>(font)]));
      out += '}';
    });
  }

  // The definition of the row [first, end): its left edge and gap (the
  // widest of its cells'), whether it fits cells to their texts (where any
  // cell's width follows its text), whether it is the last row of its
  // table (so that a table right after it stays a table of its own), each
  // cell's frame, whether its width follows its text, and its right edge.
  static void RowDefinition(std::string& out, const std::vector<RichParagraph>& paragraphs, std::size_t first,
                            std::size_t end) {
    Twips gap = 0;
    bool autoFit = false;
    for (std::size_t k = first; k < end; ++k) {
      gap = std::max(gap, paragraphs[k].cell->gap);
      autoFit = autoFit || paragraphs[k].cell->autoWidth;
    }
    out += "\\trowd";
    AppendNumber(out, "trgaph", gap);
    AppendNumber(out, "trleft", paragraphs[first].cell->left);
    if (autoFit) out += "\\trautofit1";
    const bool last = end == paragraphs.size() || !paragraphs[end].cell ||
                      !FollowsInTable(paragraphs[first].cell->row, paragraphs[end].cell->row);
    if (last) out += "\\lastrow";
    for (std::size_t k = first; k < end; ++k) {
      const TableCell& cell = *paragraphs[k].cell;
      if (k > first && cell.column == paragraphs[k - 1].cell->column) continue;
      const std::pair<const char*, Twips> sides[] = {{"\\clbrdrt", cell.borders.top},
                                                     {"\\clbrdrl", cell.borders.left},
                                                     {"\\clbrdrb", cell.borders.bottom},
                                                     {"\\clbrdrr", cell.borders.right}};
      for (const auto& [side, width] : sides) {
        if (width <= 0) continue;
        out += side;
        out += "\\brdrs";
        AppendNumber(out, "brdrw", width);
      }
      if (cell.autoWidth) out += "\\clftsWidth1";
      AppendNumber(out, "cellx", cell.right);
    }
    out += '\n';
  }

  // A font of the table: a name in the character set of the script its
  // text writes (Hebrew or Arabic; 0: the document's). A name whose runs
  // write several is in the table once for each.
  struct Font {
    QString name;
    int charset = 0;
  };

  // The character set of a character's script: Hebrew's, Arabic's, 0 for
  // any other; none for a character of every script (spaces, digits,
  // punctuation, marks), which goes with the stretch it stands in.
  static std::optional<int> ScriptCharset(char32_t c) {
    switch (QChar::script(c)) {
      case QChar::Script_Hebrew: return kCharsetHebrew;
      case QChar::Script_Arabic: return kCharsetArabic;
      case QChar::Script_Common:
      case QChar::Script_Inherited: return std::nullopt;
      default: return 0;
    }
  }

  // Calls `each(stretch, charset)` for the text's stretches of one
  // character set each, in order (one, empty, for an empty text): a
  // character of every script joins the stretch before it (the first
  // stretch, at the start), so "שלום, Link 64" is "שלום, " in Hebrew's set
  // and "Link 64" in the document's.
  template <typename Each>
  static void ForEachStretch(QStringView text, Each&& each) {
    std::optional<int> current;  // the set of the stretch being gathered; none while it holds only neutrals
    qsizetype start = 0;
    for (qsizetype i = 0, n = 0; i < text.size(); i += n) {
      const std::optional<int> set = ScriptCharset(CodePointAt(text, i, n));
      if (set && current && *set != *current) {
        each(text.sliced(start, i - start), *current);
        start = i;
      }
      if (set) current = set;
    }
    each(text.sliced(start), current.value_or(0));
  }

  // A reader reads the bytes of a font's text in the code page of its
  // character set: only a font of the document's set is written in its
  // code page's bytes, others as \uN.
  static bool Bytes(const Font& font) { return font.charset == 0; }

  // The font of a name in a character set.
  int FontIndex(const QString& name, int charset) {
    auto it = std::find_if(fonts_.begin(), fonts_.end(),
                           [&](const Font& f) { return f.name == name && f.charset == charset; });
    if (it != fonts_.end()) return static_cast<int>(it - fonts_.begin());
    fonts_.push_back({name, charset});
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
  void AppendText(std::string& out, QStringView text, bool bytes, bool fontName = false) {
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

// A plain-text file: one paragraph per line in the given format. Counted
// as it is read, before the paragraphs are made: "\r\n", "\r" and "\n"
// each end a line, and a file past a limit is refused by its count once
// the part of it read so far passes the limit, the rest unread. A file not
// of one encoding throughout is refused where that shows, no limit passed.
std::optional<RichText> ReadPlainText(std::string_view bytes, int codePage, const CharFormat& format,
                                      const AnsiCodec& codec, const LengthCheck& length, TextLimit& exceeded) {
  PlainTally tally(format);
  QString text;
  const PlainReading read = DecodePlainTextInPieces(bytes, codePage, codec, [&tally, &text](QStringView piece) {
    text += piece;
    return tally.Add(piece) == TextLimit::None;
  });
  exceeded = read == PlainReading::Whole ? tally.End() : tally.exceeded();
  if (read == PlainReading::ChangesEncoding || exceeded != TextLimit::None) return std::nullopt;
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

PlainFileCount CountPlainFile(std::string_view bytes, int codePage, const CharFormat& format, const AnsiCodec& codec) {
  PlainFileCount count;
  PlainTally tally(format);
  const PlainReading read = DecodePlainTextInPieces(bytes, codePage, codec, [&tally, &count](QStringView piece) {
    count.holdsText = count.holdsText || !HeldText(piece.toString()).isEmpty();
    return tally.Add(piece) == TextLimit::None;
  });
  count.oneEncoding = read != PlainReading::ChangesEncoding;
  count.exceeded = read == PlainReading::Whole ? tally.End() : tally.exceeded();
  return count;
}

std::string WriteRtf(const RichText& text, int codePage, const AnsiCodec& codec) {
  return Writer(codePage, codec).Write(text);
}

}  // namespace doc
