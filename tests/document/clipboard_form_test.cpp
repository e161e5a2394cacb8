// A box's own form of a text on the clipboard (what its copy carries, and a
// paste prefers) is outside input like any other: any program may put such
// bytes there. A form past a limit of a text is refused by its count, in
// the window before any child is asked and in the child alike, reading no
// further than a text within the limits could be; a form that does not
// read gives way to the other kinds beside it, or says it could not be
// read; its font names and colours are held as a box holds them from a
// file, so Save Text to File writes what reads back.
//
// The layout check's child is this test program, started again with the
// check's argument (main() below serves it).
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "document/layout_probe.h"
#include "document/layout_probe_child.h"
#include "document/rich_text_box.h"
#include "document/rich_text_wire.h"
#include "document/text_limits.h"
#include "document_fixture.h"
#include "settings/locale_fonts.h"
#include "support/clipboard_forms.h"
#include "support/mime_into_box.h"
#include "support/temp_dir.h"

namespace {

using namespace doc;
using document_fixture::App;
using testing_support::Paste;

constexpr char kFormFormat[] = "application/x-lumivar-rich-text";

// The child: this program, with all the processor time it wants (these
// tests are of what it decides, not of how soon).
LayoutProbeProgram Child() {
  LayoutProbeProgram program;
  program.executable = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string());
  program.arguments = {kLayoutProbeArgument};
  program.processorTime = std::chrono::seconds(120);
  program.deadline = std::chrono::seconds(240);
  return program;
}

// The data of a copy: the form, and beside it plain text or HTML when given.
std::unique_ptr<QMimeData> Data(const std::string& form, const QString& plain = {}, const QString& html = {}) {
  auto data = std::make_unique<QMimeData>();
  data->setData(kFormFormat, QByteArray::fromStdString(form));
  if (!plain.isEmpty()) data->setText(plain);
  if (!html.isEmpty()) data->setHtml(html);
  return data;
}

// A box's refusals of what comes in, as said.
struct Told {
  explicit Told(RichTextBox& box) {
    box.onInsertRefused = [this](std::error_code e, RichTextBox::Road) { said.push_back(e); };
  }
  std::vector<std::error_code> said;
};

// The roads of a paste: read in the box itself (no check installed), and
// read in the layout check's child.
struct Road {
  const char* name;
  bool child;
};
constexpr Road kRoads[] = {{"read in the box", false}, {"read in the child", true}};

// Pastes the form, plain text beside it, into the box: nothing is said against it.
void PasteUnrefused(RichTextBox& box, const std::string& form) {
  const Told told(box);
  Paste(box, Data(form, QStringLiteral("Plain beside.")));
  EXPECT_TRUE(told.said.empty());
}

class ClipboardFormTest : public ::testing::Test {
 protected:
  void SetUp() override { App(); }
  testing_support::TempDir dir_;
};

// How much the process's peak resident memory grows while `act` runs.
std::int64_t PeakGrowth(const std::function<void()>& act) {
  const auto status = [](const char* key) {
    std::ifstream in("/proc/self/status");
    std::string word;
    std::int64_t kilobytes = 0;
    while (in >> word) {
      if (word == key && in >> kilobytes) break;
    }
    return kilobytes * 1024;
  };
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts afresh at what is resident now
  const std::int64_t before = status("VmRSS:");
  act();
  return status("VmHWM:") - before;
}

// A copy names its form among the kinds it offers another program (one
// that reads the clipboard by the kinds named, as another Lumivar does), and
// a box pasting what that program sees takes the text exactly: its font,
// size, indent and table as the copy's box holds them, which its HTML
// would not keep.
TEST_F(ClipboardFormTest, ACopyOffersItsFormToOtherPrograms) {
  RichTextBox source;
  RichText text = PlainToRich("First\nsecond", CharFormat{"Courier New", 12.5, true});
  text.paragraphs[1].leftIndent = 357;
  source.SetRich(text);
  source.selectAll();
  source.copy();
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  const QStringList offered = copied->formats();
  for (const char* kind : {kFormFormat, "text/plain", "text/html"}) {
    EXPECT_TRUE(offered.contains(QLatin1String(kind))) << kind << " not among " << offered.join(' ').toStdString();
  }
  auto seen = std::make_unique<QMimeData>();
  for (const QString& format : offered) seen->setData(format, copied->data(format));
  EXPECT_EQ(seen->text(), "First\nsecond");
  RichTextBox box;
  Paste(box, std::move(seen));
  EXPECT_EQ(box.Rich(), source.Rich());
}

// A table copied from a box gives other programs (text/plain) one row a
// line, its cells apart by tabs, every cell of the row (an empty one too),
// as word processors copy a table, so that an editor or a spreadsheet keeps
// the rows; a cell's paragraphs and lines are spaces in it; the paragraphs
// beside it are lines of their own. Copied from within one cell, its text.
TEST_F(ClipboardFormTest, ACopiedTableGivesOtherProgramsARowALine) {
  RichText text = PlainToRich(QStringLiteral("Before"));
  const auto cell = [&text](int row, int column, const QString& words) {
    RichParagraph p;
    if (!words.isEmpty()) p.runs.push_back({words, CharFormat{}});
    p.cell = TableCell{row, column, column * 2000, (column + 1) * 2000, 108, {}, false};
    text.paragraphs.push_back(std::move(p));
  };
  cell(0, 0, QStringLiteral("Link"));
  cell(0, 1, QStringLiteral("Loss %"));
  cell(0, 2, QStringLiteral("Delay ms"));
  cell(1, 0, QStringLiteral("WAN1"));
  cell(1, 1, QStringLiteral("First paragraph"));
  cell(1, 1, QStringLiteral("second") + QChar(QChar::LineSeparator) + "line\tand a tab");
  cell(1, 2, QStringLiteral("12.5"));
  cell(2, 0, {});
  cell(2, 1, QStringLiteral("0.5"));
  cell(2, 2, {});
  text.paragraphs.push_back(PlainToRich(QStringLiteral("After") + QChar(QChar::Nbsp) + "it").paragraphs.front());
  RichTextBox source;
  source.SetRich(text);
  const QString expected = QStringLiteral(
      "Before\nLink\tLoss %\tDelay ms\nWAN1\tFirst paragraph second line and a tab\t12.5\n\t0.5\t\nAfter it");
  EXPECT_EQ(CopiedText(source.Rich()), expected);
  source.selectAll();
  source.copy();
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->text(), expected);
  EXPECT_EQ(QString::fromUtf8(copied->data(QStringLiteral("text/plain"))), expected);

  // Within one cell: its text, its paragraphs lines of their own.
  QTextCursor within(source.document());
  within.setPosition(source.document()->find(QStringLiteral("First")).selectionStart());
  within.setPosition(source.document()->find(QStringLiteral("line")).selectionEnd(), QTextCursor::KeepAnchor);
  source.setTextCursor(within);
  source.copy();
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->text(), QStringLiteral("First paragraph\nsecond\nline"));
}

// The form an earlier build put on the clipboard (version 1: its cells
// without the byte that says whether a cell's width follows its text, or,
// older still, no cells at all) is read, on either road: its table pasted
// as it was copied, its cells' widths given by their edges. A form of
// version 1 whose cells carry that byte does not read.
TEST_F(ClipboardFormTest, AFormOfVersionOneIsRead) {
  RichText table = PlainToRich(QStringLiteral("Before"));
  for (int column = 0; column < 2; ++column) {
    RichParagraph p = PlainToRich(column == 0 ? QStringLiteral("Link") : QStringLiteral("12.5")).paragraphs.front();
    p.cell = TableCell{0, column, column * 3000, (column + 1) * 3000, 108, {10, 10, 10, 10}, false};
    table.paragraphs.push_back(std::move(p));
  }
  table.paragraphs.push_back(PlainToRich(QStringLiteral("After")).paragraphs.front());
  // Written field by field: the paragraphs, then each cell's index and nine numbers.
  const auto version1 = [](const RichText& text, bool cells, bool widthByte) {
    wire::Writer out;
    out.U64(text.paragraphs.size());
    for (const RichParagraph& p : text.paragraphs) out.Paragraph(p);
    if (cells) {
      out.U64(static_cast<std::uint64_t>(
          std::count_if(text.paragraphs.begin(), text.paragraphs.end(), [](const RichParagraph& p) { return p.cell; })));
      for (std::size_t i = 0; i < text.paragraphs.size(); ++i) {
        const std::optional<TableCell>& c = text.paragraphs[i].cell;
        if (!c) continue;
        out.U64(i);
        for (const std::int32_t v : {c->row, c->column, c->left, c->right, c->gap, c->borders.left, c->borders.top,
                                     c->borders.right, c->borders.bottom}) {
          out.I32(v);
        }
        if (widthByte) out.U8(0);
      }
    }
    return "Lumivar rich text 1\n" + out.Take();
  };
  const struct {
    const char* name;
    std::string bytes;
    std::optional<RichText> read;
  } cases[] = {
      {"a table's cells of nine numbers", version1(table, true, false), table},
      {"no table, no cells", version1(PlainToRich(QStringLiteral("Own form.")), false, false),
       PlainToRich(QStringLiteral("Own form."))},
      {"no table, no cells counted", version1(PlainToRich(QStringLiteral("Own form.")), true, false),
       PlainToRich(QStringLiteral("Own form."))},
      {"cells of this version's bytes", version1(table, true, true), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextLimit exceeded = TextLimit::None;
    const std::optional<RichText> read = wire::ReadForm(c.bytes, exceeded);
    EXPECT_EQ(exceeded, TextLimit::None);
    EXPECT_EQ(read, c.read);
    if (!c.read) continue;
    RichTextBox copied;
    copied.SetRich(*c.read);
    for (const Road& road : kRoads) {
      SCOPED_TRACE(road.name);
      std::optional<ScopedLayoutProbe> probe;
      if (road.child) probe.emplace(Child());
      RichTextBox box;
      PasteUnrefused(box, c.bytes);
      EXPECT_EQ(box.Rich(), copied.Rich());
    }
  }
}

// Forms as large as a paste may be (32 MB), each past a limit: 16 million
// letters, hundreds of thousands of empty paragraphs, of alternating bold
// runs of a letter or of a control character, or runs, paragraphs' ends
// and letters spread over many paragraphs, and a font name of 16 million
// letters. Each is read no further than a text within the limits could
// be, and refused with the message of the limit it passes: in the window,
// where no child is asked to build it; and by the road the child takes
// (the box's own, with no check installed), which builds nothing of it
// either (built, they took the child 1 to 18 s of processor time and
// tens of megabytes, refused then as too slow or by the box's count). The
// child, handed such a form as it is, refuses it by its count too.
TEST_F(ClipboardFormTest, AFormPastALimitIsRefusedByItsCount) {
  const std::vector<testing_support::HostileForm> forms = testing_support::HostileForms();
  for (const testing_support::HostileForm& form : forms) {
    SCOPED_TRACE(form.name);
    std::string bytes = form.bytes();
    // As large as a paste may be, within a paragraph of it.
    EXPECT_GT(bytes.size(), static_cast<std::size_t>(kMaxTextFileBytes) - 8192);
    ASSERT_LE(bytes.size(), static_cast<std::size_t>(kMaxTextFileBytes));
    const std::error_code expected = form.error;

    wire::Reader in(std::string_view(bytes).substr(wire::kFormHeader.size()));
    RichText text;
    TextLimit exceeded = TextLimit::None;
    EXPECT_FALSE(in.TextWithin(text, &exceeded));
    EXPECT_EQ(exceeded, form.limit);
    EXPECT_LE(in.position(), wire::kLargestTextBytes);
    EXPECT_TRUE(text.paragraphs.empty());

    {
      int verdicts = 0;
      LayoutProbeProgram program = Child();
      program.onVerdict = [&verdicts](const LayoutVerdict&) { ++verdicts; };
      const ScopedLayoutProbe probe(program);
      RichTextBox box;
      box.setPlainText("Kept.");
      const Told told(box);
      Paste(box, Data(bytes, QStringLiteral("Plain beside.")));
      EXPECT_EQ(told.said, std::vector<std::error_code>{expected});
      EXPECT_EQ(verdicts, 0) << "a child was asked";
      EXPECT_EQ(box.toPlainText(), "Kept.");
    }

    RichTextBox child;
    const MimeText mime{MimeText::Kind::Rich, {}, std::move(bytes)};
    std::error_code error;
    const std::int64_t grew = PeakGrowth([&] { error = child.TakeMime(mime, std::nullopt); });
    EXPECT_EQ(error, expected);
    EXPECT_LT(grew, std::int64_t{8} << 20);
    EXPECT_TRUE(child.IsBlank());
  }
  const ScopedLayoutProbe probe(Child());
  LayoutRequest request;
  request.mime = MimeText{MimeText::Kind::Rich, {}, forms.front().bytes()};
  EXPECT_EQ(ProbeLayout(request).error, std::error_code(forms.front().error));
}

// A form that does not read (cut short, a count that lies, bytes after it,
// a value out of range, no header, another version's header) pastes the
// plain text or HTML beside it, on either road; alone, it says it could
// not be read and the box keeps its text. A form that reads is preferred
// to what is beside it.
TEST_F(ClipboardFormTest, AFormThatDoesNotReadGivesWayToTheKindsBesideIt) {
  // A form of one paragraph of one run, "Own form.", outside a table,
  // written field by field.
  struct Fields {
    const char* name;
    std::string header = std::string(wire::kFormHeader);
    std::uint64_t paragraphs = 1;
    std::uint8_t align = 0;
    std::uint64_t length = 9;
    double size = 10;
    std::vector<std::int32_t> stops = {};
    std::size_t cut = 0;
    std::string after = {};
  };
  const auto form = [](const Fields& f) {
    wire::Writer out;
    out.U64(f.paragraphs);
    out.U8(f.align);
    for (int i = 0; i < 5; ++i) out.I32(0);
    out.U64(1);
    out.U64(f.length);
    for (const QChar c : QStringLiteral("Own form.")) {
      out.U8(static_cast<std::uint8_t>(c.unicode()));
      out.U8(0);
    }
    out.Str(QStringLiteral("Arial"));
    out.F64(f.size);
    out.U8(0);
    out.U8(0);
    out.U8(0);
    out.U64(QColor(0, 0, 0).rgba64());
    out.U64(f.stops.size());
    for (const std::int32_t stop : f.stops) out.I32(stop);
    out.U8(0);
    out.U64(0);  // no table cells
    std::string bytes = f.header + out.Take();
    bytes.resize(bytes.size() - f.cut);
    return bytes + f.after;
  };
  const Fields unread[] = {
      {.name = "no header", .header = ""},
      {.name = "a later version's header", .header = "Lumivar rich text 3\n"},
      {.name = "cut short", .cut = 1},
      {.name = "more paragraphs than it holds", .paragraphs = 2},
      {.name = "fewer paragraphs than it holds", .paragraphs = 0},
      {.name = "a run longer than its characters", .length = 10},
      {.name = "bytes after it", .after = "x"},
      {.name = "an alignment past Justify", .align = 4},
      {.name = "a size past the most", .size = kMaxPointSize + 1},
      {.name = "a tab stop past the most", .stops = {kMaxIndent + 1}},
      {.name = "tab stops out of order", .stops = {2880, 1440}},
  };
  ASSERT_EQ(form({.name = "as written"}), wire::WriteForm(PlainToRich(QStringLiteral("Own form."))));
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.name);
    std::optional<ScopedLayoutProbe> probe;
    if (road.child) probe.emplace(Child());
    for (const Fields& f : unread) {
      SCOPED_TRACE(f.name);
      const std::string bytes = form(f);
      for (const bool html : {false, true}) {
        RichTextBox box;
        const Told told(box);
        Paste(box, html ? Data(bytes, {}, QStringLiteral("<p>HTML beside.</p>")) : Data(bytes, QStringLiteral("Plain beside.")));
        EXPECT_TRUE(told.said.empty());
        EXPECT_EQ(box.toPlainText(), html ? "HTML beside." : "Plain beside.");
      }
      RichTextBox box;
      box.setPlainText("Kept.");
      const Told told(box);
      Paste(box, Data(bytes));
      EXPECT_EQ(told.said, std::vector<std::error_code>{RichTextError::Unreadable});
      EXPECT_EQ(box.toPlainText(), "Kept.");
    }
    RichTextBox box;
    Paste(box, Data(form({.name = "as written"}), QStringLiteral("Plain beside.")));
    EXPECT_EQ(box.toPlainText(), "Own form.");
  }
}

// The form's characters that are not text, and its font names and colours,
// are held as a box holds them from any road: a form feed ends a paragraph,
// NUL and U+FFFC are left out of a text and of a font's name (with the
// name's line breaks and the white space at its ends), and a colour is
// opaque. Saved and read back, the text is the same.
TEST_F(ClipboardFormTest, AFormsTextFontNamesAndColoursAreHeldLikeAnyText) {
  const QChar nul(0);
  const QChar object(0xFFFC);
  RichText pasted;
  pasted.paragraphs.resize(1);
  pasted.paragraphs[0].runs = {
      {QString("a") + nul + "b\fc" + object + "d",
       CharFormat{QString(" ") + nul + "Ari\fal" + object + QChar(QChar::LineSeparator) + "\t", 12, false, false, false,
                  QColor(200, 10, 30, 0)}},
      {QStringLiteral("e"), CharFormat{QStringLiteral("Courier New"), 12, true, false, false, QColor(1, 2, 3, 128)}},
  };
  const struct {
    QString text;
    QString font;
    QRgb color;
  } held[] = {
      {QStringLiteral("ab"), QStringLiteral("Arial"), qRgb(200, 10, 30)},
      {QStringLiteral("cd"), QStringLiteral("Arial"), qRgb(200, 10, 30)},
      {QStringLiteral("e"), QStringLiteral("Courier New"), qRgb(1, 2, 3)},
  };
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.name);
    std::optional<ScopedLayoutProbe> probe;
    if (road.child) probe.emplace(Child());
    RichTextBox box;
    PasteUnrefused(box, wire::WriteForm(pasted));
    const RichText text = box.Rich();
    std::vector<TextRun> runs;
    for (const RichParagraph& p : text.paragraphs) runs.insert(runs.end(), p.runs.begin(), p.runs.end());
    ASSERT_EQ(text.paragraphs.size(), 2u);
    ASSERT_EQ(runs.size(), std::size(held));
    for (std::size_t i = 0; i < runs.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(runs[i].text, held[i].text);
      EXPECT_EQ(runs[i].format.fontName, held[i].font);
      EXPECT_EQ(runs[i].format.color.rgba(), held[i].color);
    }
    const QString file = QString::fromStdString((dir_ / "saved.rtf").string());
    std::error_code error;
    ASSERT_EQ(box.SaveFile(file, 1252, error), platform::WriteResult::Written) << error.message();
    RichTextBox back;
    ASSERT_TRUE(back.LoadFile(file, 1252, error)) << error.message();
    EXPECT_EQ(back.Rich(), text);
  }
}

// Random forms, seeded and bounded: texts of every shape a box holds, and
// some as large as the limits or one past them, written whole, then cut,
// changed in a byte, given a count that lies or bytes after them. No form
// crashes the reader; a form that reads keeps within every limit and is
// exactly the form of what was read; a form as written reads exactly when
// its text keeps within the limits, and says which limit it passes when it
// does not. Pasted into a box, a form of a few kilobytes leaves the box
// within the limits, and one that does not read gives way to the plain
// text beside it.
TEST_F(ClipboardFormTest, RandomFormsNeverCrashOrAreBuiltPastTheirCount) {
  std::mt19937 random(20'240'611);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  static const char16_t* const kPieces[] = {
      u"Hello", u" ", u"\t", u"\n", u"\r\n", u"\u2028", u"\u2029", u"\f", u"\v", u"\u0001", u"\uFFFC",
      u"\uFFFF", u"\u05E9\u05DC\u05D5\u05DD", u"\u200F", u"\u202E", u"\u7528", u"\U0001F600", u"\xD800",
  };
  const auto text = [&](QString& out, int pieces) {
    for (int i = 0; i < pieces; ++i) out += QString::fromUtf16(kPieces[pick(0, static_cast<int>(std::size(kPieces)) - 1)]);
  };
  const auto format = [&](bool bold) {
    CharFormat f;
    static const char* const kFonts[] = {"Arial", "Courier New", "", " Times ", "A\tB"};
    f.fontName = QString::fromUtf8(kFonts[pick(0, 4)]);
    if (pick(0, 9) == 0) f.fontName = QString(pick(120, 130), u'F');
    if (pick(0, 9) == 0) f.fontName += QString::number(pick(0, 250));  // many fonts
    f.pointSize = pick(0, 1) ? 10 : pick(1, 1638);
    f.bold = bold;
    f.italic = pick(0, 3) == 0;
    f.color = QColor(pick(0, 255), pick(0, 255), pick(0, 255), pick(0, 1) ? 255 : pick(0, 255));
    return f;
  };
  const auto randomText = [&]() {
    RichText t;
    const int shape = pick(0, 19);
    const auto near = [&](std::size_t limit) { return static_cast<std::size_t>(static_cast<int>(limit) + pick(-1, 1)); };
    if (shape == 17) {
      t.paragraphs.resize(near(kMaxFileParagraphs));
    } else if (shape == 18) {
      t.paragraphs.resize(1);
      const std::size_t runs = near(kMaxParagraphRuns);
      for (std::size_t i = 0; i < runs; ++i) t.paragraphs[0].runs.push_back({QStringLiteral("a"), CharFormat{"Arial", 10, i % 2 == 1}});
    } else if (shape == 19) {
      t.paragraphs.resize(1);
      t.paragraphs[0].runs.push_back({QString(static_cast<qsizetype>(near(kMaxFileCharacters)), pick(0, 1) ? u'a' : u'\n'), {}});
    } else {
      t.paragraphs.resize(static_cast<std::size_t>(pick(0, 6)));
      for (RichParagraph& p : t.paragraphs) {
        p.align = static_cast<Align>(pick(0, 3));
        p.direction = static_cast<Direction>(pick(0, 2));
        p.leftIndent = pick(-kMaxIndent, kMaxIndent);
        p.spaceAfter = pick(0, kMaxIndent);
        for (Twips stop = pick(1, 2000); stop <= kMaxIndent && p.tabStops.size() < kMaxTabStops; stop += pick(1, 9000)) {
          p.tabStops.push_back(stop);
        }
        const int runs = pick(0, 5);
        for (int r = 0; r < runs; ++r) {
          TextRun run{{}, format(r % 2 == 1)};
          text(run.text, pick(0, 12));
          p.runs.push_back(std::move(run));
        }
      }
    }
    return t;
  };
  const auto mutate = [&](std::string bytes) {
    if (bytes.empty()) return bytes;
    const auto at = [&] { return static_cast<std::size_t>(pick(0, static_cast<int>(bytes.size()) - 1)); };
    switch (pick(0, 5)) {
      case 0: bytes[at()] = static_cast<char>(pick(0, 255)); break;
      case 1: bytes.resize(at()); break;
      case 2: bytes.insert(at(), 1, static_cast<char>(pick(0, 255))); break;
      case 3: {
        // A count or length that lies: eight bytes of a large or small number.
        const std::size_t from = at();
        const std::uint64_t n = pick(0, 1) ? std::uint64_t{1} << pick(8, 63) : static_cast<std::uint64_t>(pick(0, 3));
        for (std::size_t i = 0; i < 8 && from + i < bytes.size(); ++i) bytes[from + i] = static_cast<char>(n >> (8 * i));
        break;
      }
      case 4: bytes += static_cast<char>(pick(0, 255)); break;
      default: ++bytes[wire::kFormHeader.size() - 2]; break;  // another version
    }
    return bytes;
  };
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE(i);
    const RichText written = randomText();
    const std::string whole = wire::WriteForm(written);
    TextLimit exceeded = TextLimit::None;
    const std::optional<RichText> read = wire::ReadForm(whole, exceeded);
    const TextLimit past = ExceededLimit(written);
    EXPECT_EQ(read.has_value(), past == TextLimit::None) << static_cast<int>(past);
    if (read) {
      EXPECT_EQ(*read, written);
    }
    EXPECT_EQ(exceeded == TextLimit::None, past == TextLimit::None);
    for (int m = 0; m < 4; ++m) {
      const std::string bytes = mutate(whole);
      const std::optional<RichText> changed = wire::ReadForm(bytes, exceeded);
      if (changed) {
        EXPECT_EQ(exceeded, TextLimit::None);
        EXPECT_EQ(ExceededLimit(*changed), TextLimit::None);
        EXPECT_EQ(wire::WriteForm(*changed), bytes);
      }
      if (bytes.size() > 4096 || m > 0) continue;
      RichTextBox box;
      const Told told(box);
      Paste(box, Data(bytes, QStringLiteral("Plain beside.")));
      EXPECT_FALSE(RichTextBox::CheckText(box.Rich()));
      if (!changed && exceeded == TextLimit::None) {
        EXPECT_EQ(box.toPlainText(), "Plain beside.");
      } else if (exceeded != TextLimit::None) {
        ASSERT_EQ(told.said.size(), 1u);
        EXPECT_EQ(told.said.front().category(), RichTextErrorCategory());
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (IsLayoutProbe(argc, argv)) return ServeLayoutProbe(argc, argv, settings::InstallFontSubstitutions);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
