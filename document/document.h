// The printed document: a list of pages in twips, each holding what was
// printed on it (text, table cells, pictures) and the named tags that mark
// places on it. It is built like a print-preview control: a current position
// and current settings (font, colour, alignment, margins, indent, spacing,
// table border) that printing operations use, named styles that save and
// restore the settings, new pages, overlays on pages already built, and the
// moving of a run of pages to the front. Text that does not fit above the
// bottom margin flows on to a new page.
//
// Drawing is not done here: render.h draws a page on any QPainter (preview,
// printer, PDF), pdf.h writes the whole document as a PDF file with its
// outline.
//
// Tables take their columns and cells as vectors, so no text can change a
// table's shape. Tags are found by the beginning of their name in document
// order (a "|" ends no search: "A|1|1|" never finds "A|1|10|").
#pragma once

#include <QColor>
#include <QFont>
#include <QPageSize>
#include <QPoint>
#include <QRect>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "document/picture.h"
#include "document/rich_text.h"
#include "document/twip_layout.h"

namespace doc {

struct PlacedTable;  // table_layout.h

enum class TableBorder {
  None,     // no lines
  Grid,     // a frame round every cell
  BoxRows,  // a frame round every row
  Box,      // a frame round the table
};

// The settings that printing uses and that a named style keeps.
struct Settings {
  QString fontName = QStringLiteral("Arial");
  int charset = 1;  // kept for the caller; fonts are chosen by name only
  double fontSize = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  QColor textColor = QColor(0, 0, 0);
  Align align = Align::Left;
  Twips marginLeft = 720;
  Twips marginTop = 1440;
  Twips marginRight = 720;
  Twips marginBottom = 1800;
  Twips indent = 0;            // left indent of paragraphs, added to the left margin
  Twips paragraphSpacing = 0;  // space below every paragraph
  TableBorder tableBorder = TableBorder::None;

  CharFormat Format() const;
};

// The room between a table cell's edge and its text, left and right.
inline constexpr Twips kCellPadding = 60;

struct TableColumn {
  TableColumn(Twips width_ = 0, Align align_ = Align::Left, bool oneLine_ = false, QString leader_ = {})
      : width(width_), align(align_), oneLine(oneLine_), leader(std::move(leader_)) {}

  Twips width = 0;
  Align align = Align::Left;
  // The cell keeps to one line: its text whole and then as much of the
  // leader as fits, or, when the text does not fit, the text cut where a
  // letter ends and ending with "…".
  bool oneLine = false;
  QString leader;
  // The cell's text is not to wrap: fitting the columns (table_fit.h)
  // gives it the room of its whole text.
  bool keepWhole = false;
};

struct Table {
  std::vector<TableColumn> columns;
  std::vector<QString> header;             // empty: no header row
  std::vector<std::vector<QString>> body;  // missing cells are empty, extra cells ignored
  std::optional<QColor> headerShade;
  std::optional<QColor> bodyShade;
  // Continue the table added before: its header is not printed again.
  bool append = false;
};

enum class PictureFit {
  Stretch,  // fill the rectangle
  Contain,  // as large as fits, proportions kept, centred
};

// What a page holds, in twips from the page's top left corner.
struct TextItem {
  QRect box;     // the line box of the fragment
  int baseline;  // y of the baseline
  QString text;
  CharFormat format;
  // The fraction of its format's size the text is drawn at: less than 1 on
  // a line that was taller than a page's text area.
  double scale = 1;
  // The text is drawn as text running right to left: its characters are
  // kept in the order written and ordered for the eye by the bidirectional
  // algorithm, from the box's left edge. A paragraph holding right-to-left
  // text is printed a run of one format at a time, each as its line's
  // layout placed it; a run that another's text splits, as its stretches
  // that each run one way.
  bool rightToLeft = false;
  // A justified line's text is stretched: each space between its words
  // drawn this many twips wider (those the font's word spacing widens). A
  // justified line without such spaces is drawn a letter at a time.
  double wordSpacing = 0;

  friend bool operator==(const TextItem&, const TextItem&) = default;
};
struct BoxItem {
  QRect rect;
  std::optional<QColor> fill;
  bool frame = false;

  friend bool operator==(const BoxItem&, const BoxItem&) = default;
};
struct PictureItem {
  QRect rect;
  PicturePtr picture;
  PictureFit fit = PictureFit::Stretch;

  friend bool operator==(const PictureItem&, const PictureItem&) = default;
};
using Item = std::variant<TextItem, BoxItem, PictureItem>;

// Where an item lies on its page.
QRect ItemRect(const Item& item);
// The item moved by the offset.
Item Moved(Item item, QPoint by);

// A table laid out once, to be printed at the same place on many pages (a
// page header): what it prints, from its top left corner, and its size.
struct LaidOutTable {
  Twips width = 0;
  Twips height = 0;
  std::vector<Item> items;
};

// The table cut to at most `height` twips below its top, at a line: the
// lines of text that end within it (less the cells' padding below them) and
// the shading and frames within it; the rest is left out. It is as tall as
// its last kept line with its padding, never taller than `height`.
LaidOutTable CutTable(const LaidOutTable& table, Twips height);

struct Tag {
  QString name;
  QRect rect;  // what was printed inside it; an empty tag is a point
};

struct Page {
  std::vector<Item> items;
  std::vector<Tag> tags;  // in the order they were opened
  int number = 0;         // 1-based position in the document
};

struct TagHit {
  QString name;
  int page = 0;  // 1-based
  QRect rect;
};

class Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // ---- document and page structure ----
  void SetName(const QString& name) { name_ = name; }
  const QString& name() const { return name_; }
  // The page size (used from the next StartDoc on).
  void SetPageSize(Twips width, Twips height);
  Twips pageWidth() const { return pageWidth_; }
  Twips pageHeight() const { return pageHeight_; }

  // Starts a new, empty document with one page; the current position is the
  // top left corner of the text area.
  void StartDoc();
  void EndDoc();
  // Throws the document away.
  void KillDoc();
  bool isOpen() const { return open_; }
  // Begins a new page after the last one; output goes there.
  void NewPage();
  int pageCount() const { return static_cast<int>(pages_.size()); }
  // Moves pages first..last (1-based, inclusive) to the front, in their
  // order; each takes its content and tags along.
  void MovePagesToFront(int first, int last);
  const Page& page(int number) const;

  // ---- settings and styles ----
  Settings& settings() { return settings_; }
  const Settings& settings() const { return settings_; }
  // Keeps the current settings under the name.
  void DefineStyle(const QString& name);
  // Restores the settings of a style; false (nothing changed) when there is none.
  bool ApplyStyle(const QString& name);

  // ---- position ----
  Twips currentX() const { return x_; }
  Twips currentY() const { return y_; }
  void SetCurrentX(Twips x) { x_ = x; }
  void SetCurrentY(Twips y) { y_ = y; }
  void SetPosition(Twips x, Twips y) {
    x_ = x;
    y_ = y;
  }
  // The text area of a page: page width less left and right margins.
  Twips textWidth() const { return pageWidth_ - settings_.marginLeft - settings_.marginRight; }

  // ---- text ----
  // Prints a paragraph of plain text in the current settings between the
  // margins (plus indent), starting at the current y; the current y moves
  // below it. "\n" starts a new line.
  //
  // Paragraphs are aligned as a text box aligns them: a paragraph whose
  // first letter is of a right-to-left script (Hebrew, Arabic) runs from
  // the right, so Left puts its lines at the right margin, Right at the
  // left one, and its first-line indent is taken at the right. Left and
  // right indents are the page's own sides in either direction.
  void PrintParagraph(const QString& text);
  // The printed width of the text in the current font, without wrapping.
  Twips MeasureText(const QString& text) const;
  // Prints rich text at the current y between the margins, each paragraph
  // with its own indents; it flows over as many pages as it needs. Its
  // paragraphs are spaced as a text box spaces them: two are the larger of
  // the first's space after and the second's space before apart, and the
  // text takes no room above its first line or below its last.
  void PrintRichText(const RichText& text);

  // ---- tables ----
  // Prints the table at the current x and y in the current font and table
  // border; rows that do not fit begin a new page (the header repeated).
  // Its first row (the header, or the first of the body) is kept with the
  // next (KeepTogether), an appended table's rows continue where they are.
  // The current y moves below the table.
  void AddTable(const Table& table);
  // Begins a new page where something `height` tall fits on a page but not
  // below the text: a table's first rows kept together, never one alone at
  // the foot of a page.
  void KeepTogether(Twips height);
  // The height the table would take, without printing it.
  Twips MeasureTable(const Table& table) const;
  // The table laid out in the current font and table border as AddTable
  // prints it, all on one page.
  LaidOutTable LayOutTable(const Table& table) const;
  // Prints a laid-out table at the current x and y, where it lies: no row
  // begins a new page, and what lies wholly off the page is left out (a
  // page header taller than the room above the top margin is cut to it
  // first, CutTable). The current y moves below the table.
  void AddTable(const LaidOutTable& table);

  // ---- tags ----
  void OpenTag(const QString& name);
  void CloseTag();
  // An empty tag at the current position.
  void AddTag(const QString& name);
  // The first tag in document order whose name begins with the text.
  std::optional<TagHit> FindTag(const QString& prefix) const;
  // The name of the innermost tag whose rectangle holds the point ("" none).
  QString TagAt(int page, QPoint point) const;
  // Every tag whose name begins with the text, in document order.
  std::vector<TagHit> TagsWithPrefix(const QString& prefix) const;

  // ---- pictures ----
  void SetDrawRect(const QRect& rect) { drawRect_ = rect; }
  const QRect& drawRect() const { return drawRect_; }
  // Draws the picture into the rectangle of the current page.
  void DrawPicture(const PicturePtr& picture, const QRect& rect, PictureFit fit);

  // ---- overlays ----
  // Output goes to the page (1-based) until EndOverlay; no page breaks happen.
  void BeginOverlay(int page);
  void EndOverlay();

 private:
  struct OpenTagRef {
    Page* page;
    std::size_t index;
  };
  struct Line;

  Page& Target();
  void Add(Item item);
  void Extend(const QRect& rect);
  bool NeedsBreak(Twips height) const;
  void BreakPage();
  // A line taller than a page's text area could never be printed whole: it
  // is made as tall as the text area, its text drawn that much smaller. The
  // scale its text is drawn at.
  double FitTextArea(Line& line) const;
  // The line made `scale` times as large (its indent kept).
  static void ScaleLine(Line& line, double scale);
  // `spacedAtEnds`: the first paragraph's space before and the last's
  // space after are laid out too.
  void PrintLines(const std::vector<RichParagraph>& paragraphs, const Settings& base, bool spacedAtEnds);
  // Prints a laid-out line of the paragraph with its top at `y`, aligned
  // between `left` and `left + width` (its indents taken), drawn at `scale`.
  void PlaceLine(const Line& line, const RichParagraph& p, Twips left, Twips width, Twips y, double scale);
  // Prints the table [first, end) of `paragraphs` (TableEnd) at the
  // current y, laid out in the text's width (PlaceTable): a row at a time,
  // its first row kept with the next.
  void PrintTable(const std::vector<RichParagraph>& paragraphs, std::size_t first, std::size_t end,
                  const Settings& base);
  // The table's row [first, end) of `paragraphs` laid out in its cells
  // (placed from `origin`, the text's left edge, as the table is placed):
  // each cell's paragraphs wrapped between its gaps, drawn at the table's
  // scale, and smaller where the table is narrowed and leaves a cell
  // narrower than a letter.
  struct LaidOutRow;
  LaidOutRow LayOutRow(const std::vector<RichParagraph>& paragraphs, std::size_t first, std::size_t end,
                       const std::vector<TableCell>& cells, const PlacedTable& table, Twips origin) const;
  // Prints the row at the current y: its cells side by side, and the sides
  // of each cell's frame it has; a row that does not fit below the text
  // begins a new page, one taller than a page goes on over pages.
  void PlaceRow(LaidOutRow& row, Twips origin);
  // The sides of the row's cells' frames round the part of it that stands
  // on this page, `height` from the current y: the top where it begins
  // here, the bottom where it ends.
  void FrameRowPart(const LaidOutRow& row, Twips origin, Twips height, bool top, bool bottom);
  std::vector<Line> LayoutParagraph(const RichParagraph& paragraph, Twips width) const;
  Twips RowHeight(const Table& table, const std::vector<QString>& cells) const;
  // What a row prints with its top left corner at (x, y); its width.
  Twips RowItems(const Table& table, const std::vector<QString>& cells, const std::optional<QColor>& shade,
                 QPoint at, Twips height, std::vector<Item>& items) const;
  void PrintRow(const Table& table, const std::vector<QString>& cells, const std::optional<QColor>& shade,
                Twips y, Twips height);
  void Renumber();
  bool Earlier(const OpenTagRef& a, const OpenTagRef& b) const;

  QString name_;
  Twips pageWidth_ = kLetterWidth;
  Twips pageHeight_ = kLetterHeight;
  bool open_ = false;
  std::vector<std::unique_ptr<Page>> pages_;
  Page* overlay_ = nullptr;
  Settings settings_;
  std::map<QString, Settings> styles_;
  Twips x_ = 0;
  Twips y_ = 0;
  QRect drawRect_;
  std::vector<OpenTagRef> openTags_;
  // Every tag by name, for searches by the beginning of the name.
  std::multimap<QString, OpenTagRef> tagIndex_;
};

// Lays `text` out in `document`, a new one, on `paper` as the printed report
// prints a preface: from below the heading of its first page, flowing over
// as many pages as it needs. What the text prints on is judged so.
void LayOutAsPreface(Document& document, const RichText& text, const QPageSize& paper);

}  // namespace doc
