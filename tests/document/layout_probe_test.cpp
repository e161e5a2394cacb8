// A text from a file, a paste or a drop is laid out in full in a child
// process before it enters a box: an ordinary text comes in, a text that
// costs too much to lay out is refused within the child's deadline, and a
// child that hangs, eats memory, crashes or answers nonsense refuses the
// text, never takes it and never takes the box down.
//
// The child is this test program, started again with the layout check's
// argument (main() below serves it); a word after the argument makes the
// child misbehave in one way.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "document_fixture.h"
#include "document/document.h"
#include "document/layout_probe.h"
#include "document/layout_probe_child.h"
#include "document/rich_text_box.h"
#include "document/rich_text_wire.h"
#include "document/rtf.h"
#include "document/text_extent.h"
#include "settings/locale_fonts.h"
#include "support/clipboard_forms.h"
#include "support/combined_texts.h"
#include "support/encoded_texts.h"
#include "support/mime_into_box.h"
#include "support/ordinary_preface.h"
#include "support/table_cells.h"
#include "support/temp_dir.h"
#include "support/unheld_script.h"
#include "support/needed_fonts.h"

namespace {

using namespace doc;

using document_fixture::App;
using testing_support::WriteFile;

std::string Repeat(const std::string& piece, std::size_t n) {
  std::string s;
  s.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) s += piece;
  return s;
}

// The child: this program, with the program's processor time; `generous`
// for a test of what the child decides, not of how soon.
LayoutProbeProgram Child(const std::string& misbehaviour = {}, bool generous = false) {
  LayoutProbeProgram program;
  program.executable = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string());
  program.arguments = {kLayoutProbeArgument};
  if (!misbehaviour.empty()) program.arguments << QString::fromStdString(misbehaviour);
  if (generous) program.processorTime = std::chrono::seconds(120);
  // A child that sleeps is stopped at its deadline, a short one: it would
  // sleep through any (it is refused as too slow however soon, started or
  // not). Every other child ends by itself or at its processor time, which
  // a loaded machine gives it slowly, long before a deadline this far away.
  program.deadline = misbehaviour == "sleep" ? std::chrono::milliseconds(500) : std::chrono::milliseconds(240'000);
  return program;
}

// A shown box with a generous child installed that counts the times it is
// asked, and what the box said of each insert it refused.
struct WatchedBox {
  WatchedBox() : probe(Counting()) {
    box.show();
    box.onInsertRefused = [this](std::error_code e, RichTextBox::Road) { said.push_back(e); };
  }
  LayoutProbeProgram Counting() {
    LayoutProbeProgram program = Child({}, true);
    program.onVerdict = [this](const LayoutVerdict&) { ++children; };
    return program;
  }

  int children = 0;
  std::vector<std::error_code> said;
  ScopedLayoutProbe probe;  // outlives the box
  RichTextBox box;
};

// The processor time of this program's children that it has waited for, in
// seconds.
double ChildrenSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QString RepeatText(const QString& piece, int n) {
  QString s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// The largest text the limits let a box hold, as the form writes it: as
// many paragraphs as a text may have, each with the most tab stops and a
// run of ten letters (as many runs and characters as a text may have) in
// a font whose name is as long as a name may be.
RichText LargestText() {
  RichParagraph p;
  for (std::size_t i = 1; i <= kMaxTabStops; ++i) p.tabStops.push_back(static_cast<Twips>(i * 300));
  p.runs.push_back({QString(kMaxFileCharacters / kMaxFileParagraphs, u'a'),
                    CharFormat{QString(kMaxFontNameLength, u'F'), 10}});
  RichText text;
  text.paragraphs.assign(kMaxFileParagraphs, p);
  return text;
}

// The processor time a key may take in the tests of what keys cost: far
// less than the program's (kKeyTime), so that what the costly texts below
// cost is far past it on any machine, and what an ordinary text costs far
// within it.
constexpr std::chrono::milliseconds kTestKeyTime{50};

// A stack of a Tibetan letter and `n` letters joined below it: one cluster.
QString TibetanStack(int n) {
  QString stack(QChar(0x0F40));
  for (int i = 0; i < n; ++i) stack += QChar(0x0F90 + i % 40);
  return stack;
}

// Ordinary lines of words, a long paragraph of words (longer than the
// stack), and the stack after them.
QString WordsThenAStack(int stack = 30'000) {
  return RepeatText(QStringLiteral("Some ordinary words in a line of a preface.\n"), 1'000) +
         RepeatText(QStringLiteral("word "), 8'000) + "\n" + TibetanStack(stack);
}

// Texts that read and lay out within the child's processor time, but then
// cost the box a repaint, a cursor move or a typed letter of 0.2 s to 0.4 s
// (measured here), each: clusters of thousands of characters, which the
// count of what a key costs (ParagraphCost) refuses.
struct CostlyText {
  const char* name;
  QString text;
};
std::vector<CostlyText> TextsCostlyToEdit() {
  return {
      {"20 000 variation selectors on an ideograph",
       QChar(0x4E00) + RepeatText(QString::fromUcs4(U"\U000E0100"), 20'000)},
      {"30 000 combining points on a Hebrew letter", QChar(0x05D0) + RepeatText(QChar(0x05B4), 30'000)},
      {"a stack of 30 000 Tibetan letters", TibetanStack(30'000)},
      {"the stack after 28 pages of words", WordsThenAStack()},
  };
}

// Refused as the file limits refuse: by the estimate or by the child.
bool Refused(std::error_code error) {
  return error.category() == RichTextErrorCategory() || error.category() == LayoutProbeErrorCategory();
}

using testing_support::Drop;
using testing_support::Paste;

std::unique_ptr<QMimeData> HtmlData(const std::string& body) {
  auto data = std::make_unique<QMimeData>();
  data->setHtml(QString::fromStdString("<html><body>" + body + "</body></html>"));
  data->setText("plain");
  return data;
}

class LayoutProbeTest : public ::testing::Test {
 protected:
  void SetUp() override { App(); }
  testing_support::TempDir dir_;
};

// An ordinary preface comes in through the child, from a file and pasted;
// the box holds it as it would without the check.
TEST_F(LayoutProbeTest, AnOrdinaryTextComesInThroughTheChild) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation, testing_support::NeededFont::NotoCjk}));
  const ScopedLayoutProbe probe(Child());
  const std::filesystem::path file = dir_ / "preface.rtf";
  WriteFile(file, testing_support::OrdinaryPreface());
  RichTextBox box;
  std::error_code error;
  ASSERT_TRUE(box.LoadFile(QString::fromStdString(file.string()), 1252, error)) << error.message();
  const RichText loaded = box.Rich();
  EXPECT_EQ(loaded.paragraphs.size(), 44u);
  EXPECT_EQ(MeasureLayout(loaded, 7).printedPages, 3);

  RichTextBox pasted;
  std::vector<std::error_code> said;
  pasted.onInsertRefused = [&said](std::error_code e, RichTextBox::Road) { said.push_back(e); };
  Paste(pasted, HtmlData("<p>A <b>bold</b> line.</p><p>Another line.</p>"));
  EXPECT_TRUE(said.empty());
  EXPECT_EQ(pasted.Rich().PlainText(), "A bold line.\nAnother line.");
}

// The largest texts the estimate lets through, of several shapes, come in
// through the child within the program's memory: the check refuses nothing
// a box may hold for its length. (How soon: BM_ProbeLargestText.)
TEST_F(LayoutProbeTest, TheLargestTextsTheEstimateTakesComeIn) {
  const ScopedLayoutProbe probe(Child({}, true));
  const struct {
    const char* name;
    std::string head;
    std::string unit;
  } cases[] = {
      {"1638-point words", "{\\rtf1\\fs3276 ", "a "},
      {"paragraphs 22 inches apart", "{\\rtf1 ", "\\pard\\sb31680\\sa31680 a\\par "},
      {"10-point words", "{\\rtf1 ", "word "},
      {"one word", "{\\rtf1 ", "w"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rtf = [&c](std::size_t n) { return c.head + Repeat(c.unit, n) + "}"; };
    const auto taken = [&rtf](std::size_t n) {
      const std::optional<RichText> text = ReadRichTextFile(rtf(n), 1252);
      return text && !RichTextBox::CheckText(*text);
    };
    // The most units taken: bisected, within a cap a dropped limit stops at.
    constexpr std::size_t kCap = std::size_t{1} << 20;
    std::size_t low = 1;
    std::size_t high = kCap;
    ASSERT_TRUE(taken(low));
    ASSERT_FALSE(taken(high));
    while (low + 1 < high) {
      const std::size_t mid = low + (high - low) / 2;
      (taken(mid) ? low : high) = mid;
    }
    const std::filesystem::path file = dir_ / "largest.rtf";
    WriteFile(file, rtf(low));
    RichTextBox box;
    std::error_code error;
    EXPECT_TRUE(box.LoadFile(QString::fromStdString(file.string()), 1252, error)) << low << ": " << error.message();
  }
}

// Texts small as files but costly to lay out or to print are refused on
// load and on paste, and the box keeps what it held. Each is refused within
// the child's processor time at most (or sooner, by the estimate).
TEST_F(LayoutProbeTest, TextsThatCostTooMuchToLayOutAreRefused) {
  const ScopedLayoutProbe probe(Child());
  ASSERT_EQ(testing_support::FamiliesHoldingUnheldScript(), QStringList());
  std::string unheld;  // a script no installed font holds
  for (int size = 2; size <= 400; size += 2) unheld += "{\\fs" + std::to_string(size) + " " + testing_support::UnheldRtf(2) + "}";
  const struct {
    const char* name;
    std::string rtf;
    std::string html;  // the same shape pasted
  } cases[] = {
      {"3400 no-break spaces at 1638 points", "{\\rtf1\\fs3276 " + Repeat("\\~", 3400) + "}",
       "<p style=\"font-size:1638pt\">" + Repeat("&nbsp;", 3400) + "</p>"},
      {"299 990 no-break spaces", "{\\rtf1\\fs3276 " + Repeat("\\~", 299'990) + "}",
       "<p style=\"font-size:1638pt\">" + Repeat("&nbsp;", 299'990) + "</p>"},
      {"40 100 tabs at 1638 points", "{\\rtf1\\fs3276 " + Repeat("\\tab ", 40'100) + "}",
       "<p style=\"font-size:1638pt;white-space:pre\">" + Repeat("\t", 40'100) + "</p>"},
      {"41 000 table cells at 1638 points", "{\\rtf1\\fs3276\\trowd " + Repeat("\\cell ", 41'000) + "\\row}",
       "<table style=\"font-size:1638pt\"><tr>" + Repeat("<td>&nbsp;</td>", 41'000) + "</tr></table>"},
      {"149 000 pairs of bidi embedding controls", "{\\rtf1 " + Repeat("\\u8235?\\u8236?", 149'000) + "}",
       "<p>" + Repeat("&#x202B;&#x202C;", 149'000) + "</p>"},
      {"199 sizes of a script no font holds", "{\\rtf1 " + unheld + "}", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = dir_ / "costly.rtf";
    WriteFile(file, c.rtf);
    RichTextBox box;
    box.setPlainText("Kept.");
    std::error_code error;
    EXPECT_FALSE(box.LoadFile(QString::fromStdString(file.string()), 1252, error));
    EXPECT_TRUE(Refused(error)) << error.message();
    EXPECT_EQ(box.toPlainText(), "Kept.");
    if (c.html.empty()) continue;

    box.moveCursor(QTextCursor::End);
    std::vector<std::error_code> said;
    box.onInsertRefused = [&said](std::error_code e, RichTextBox::Road) { said.push_back(e); };
    Paste(box, HtmlData(c.html));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(Refused(said.front())) << said.front().message();
    EXPECT_EQ(box.toPlainText(), "Kept.");
  }
}

// The child's verdict is the box's own, made where the text is laid out:
// paragraphs 22 inches apart are taken up to the last count that the box
// takes by itself (its estimate, then laid out whole within the pages a
// text may have) and refused, as too long, from the next one on.
TEST_F(LayoutProbeTest, TheChildDecidesAsTheBoxItself) {
  App();
  const auto rtf = [](std::size_t n) { return "{\\rtf1 " + Repeat("\\pard\\sb31680\\sa31680 a\\par ", n) + "}"; };
  const auto taken = [&rtf](std::size_t n) {
    RichTextBox box;
    if (box.TakeFileBytes(rtf(n), 1252)) return false;
    return MeasureLayout(box.Rich(), 7).WithinLimits();
  };
  // The first count refused, bisected below a cap that a dropped limit
  // fails at instead of running on.
  std::size_t low = 1;
  std::size_t past = 1024;
  ASSERT_TRUE(taken(low));
  ASSERT_FALSE(taken(past));
  while (low + 1 < past) {
    const std::size_t mid = (low + past) / 2;
    (taken(mid) ? low : past) = mid;
  }
  const ScopedLayoutProbe probe(Child({}, true));
  const LayoutVerdict in = ProbeLayout(LayoutRequest::OfFile(rtf(low)));
  EXPECT_EQ(in.error, std::error_code());
  EXPECT_EQ(in.taken, *ReadRichTextFile(rtf(low), 1252));
  EXPECT_EQ(ProbeLayout(LayoutRequest::OfFile(rtf(past))).error, std::error_code(RichTextError::TooLong));
}

// `count` different ideographs from U+4E00 on, in one paragraph of one size.
std::string IdeographsRtf(std::size_t count) {
  std::string rtf = "{\\rtf1 ";
  for (std::size_t i = 0; i < count; ++i) rtf += "\\u" + std::to_string(0x4E00 + i) + "?";
  return rtf + "}";
}

// `count` characters of Tibetan words (སྐྱེ་: a stack of three letters
// under a vowel sign, then a tsheg), in one paragraph.
QString TibetanWords(std::size_t count) {
  const QString word = QString::fromUtf16(u"\u0F66\u0F90\u0FB1\u0F7A\u0F0B");
  QString text;
  for (std::size_t i = 0; i < count; ++i) text += word[static_cast<qsizetype>(i % 5)];
  return text;
}

std::string TibetanRtf(std::size_t count) {
  std::string rtf = "{\\rtf1 ";
  for (const QChar c : TibetanWords(count)) rtf += "\\u" + std::to_string(c.unicode()) + "?";
  return rtf + "}";
}

// Texts past what a text may lay out give one verdict every run: refused by
// their count as the child reads them, long before its processor time (a
// child that ran out of it would say so instead), however busy the
// machine. The glyph limit's text (20 000 different ideographs on one
// line) and a long Tibetan text (82 000 characters, in RTF and as a UTF-8
// plain-text file) were taken or refused by chance when the child's time
// was what decided. Texts at the limits are within them, and the child
// takes them.
TEST_F(LayoutProbeTest, TextsPastWhatATextLaysOutGetOneVerdictEveryRun) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk, testing_support::NeededFont::NotoTibetan}));
  const ScopedLayoutProbe probe(Child());
  const struct {
    const char* name;
    std::string bytes;
    RichTextError refused;
  } past[] = {
      {"20 000 different ideographs on one line", IdeographsRtf(20'000), RichTextError::TooManyGlyphs},
      {"one more ideograph than a text may draw", IdeographsRtf(kMaxTextGlyphs + 1), RichTextError::TooManyGlyphs},
      {"82 000 characters of Tibetan", TibetanRtf(82'000), RichTextError::TooManyShapedCharacters},
      {"82 000 characters of Tibetan in plain text", "\xEF\xBB\xBF" + TibetanWords(82'000).toStdString(),
       RichTextError::TooManyShapedCharacters},
      {"one more Tibetan letter than a text may hold", TibetanRtf(kMaxShapedCharacters + 1),
       RichTextError::TooManyShapedCharacters},
  };
  for (const auto& c : past) {
    SCOPED_TRACE(c.name);
    for (int run = 0; run < 3; ++run) {
      const std::error_code error = ProbeLayout(LayoutRequest::OfFile(c.bytes)).error;
      EXPECT_EQ(error, std::error_code(c.refused)) << "run " << run << ": " << error.message();
    }
    RichTextBox box;
    EXPECT_EQ(box.TakeFileBytes(c.bytes, 1252), std::error_code(c.refused));
    EXPECT_EQ(box.toPlainText(), "");
  }

  // At the limits: within them by the count, and taken by a child given
  // the time to finish on any machine.
  LayoutProbeProgram generous = Child({}, true);
  generous.keyTime = std::chrono::seconds(60);
  const ScopedLayoutProbe patient(generous);
  const struct {
    const char* name;
    std::string bytes;
  } within[] = {
      {"as many ideographs as a text may draw", IdeographsRtf(kMaxTextGlyphs)},
      {"as much Tibetan as a text may hold", TibetanRtf(kMaxShapedCharacters)},
  };
  for (const auto& c : within) {
    SCOPED_TRACE(c.name);
    const std::optional<RichText> read = ReadRichTextFile(c.bytes, 1252);
    ASSERT_TRUE(read);
    EXPECT_EQ(ExceededLayoutLimit(*read), LayoutLimit::None);
    const LayoutVerdict verdict = ProbeLayout(LayoutRequest::OfFile(c.bytes));
    EXPECT_EQ(verdict.error, std::error_code()) << verdict.error.message();
    EXPECT_EQ(verdict.taken, *read);
  }
}

// A paragraph of `text` in `format`, `runs` runs of it bold and plain by
// turns when more than one.
RichParagraph ParagraphOf(const QString& text, int runs = 1) {
  RichParagraph p;
  const qsizetype each = std::max<qsizetype>(text.size() / runs, 1);
  for (qsizetype at = 0, i = 0; at < text.size(); at += each, ++i) {
    p.runs.push_back({text.mid(at, each), CharFormat{QStringLiteral("Arial"), 11, i % 2 == 1}});
  }
  return p;
}

// Thirty ordinary short lines, then paragraphs each of which leads by one
// thing a paint or a key costs by: where the child looks is where these
// are, never the text's first paragraphs.
struct Leaders {
  RichText text;
  std::size_t longest, cluster, tabs, runs, shaped, unheld;
};
Leaders TextOfLeaders() {
  Leaders l;
  for (int i = 0; i < 30; ++i) l.text.paragraphs.push_back(ParagraphOf(QStringLiteral("Ordinary line %1.").arg(i)));
  const auto add = [&l](RichParagraph p) {
    l.text.paragraphs.push_back(std::move(p));
    l.text.paragraphs.push_back(ParagraphOf(QStringLiteral("Between.")));
    return l.text.paragraphs.size() - 2;
  };
  l.longest = add(ParagraphOf(RepeatText(QStringLiteral("words of a long paragraph "), 80)));
  l.cluster = add(ParagraphOf(TibetanStack(40)));
  l.tabs = add(ParagraphOf(RepeatText(QStringLiteral("a\t"), 100)));
  l.runs = add(ParagraphOf(RepeatText(QStringLiteral("ab"), 200), 200));
  l.shaped = add(ParagraphOf(RepeatText(QString::fromUtf16(u"\u0634\u0628\u0643\u0629 "), 60)));
  l.unheld = add(ParagraphOf(RepeatText(testing_support::UnheldWord(), 50)));
  return l;
}

// A box like the child's holding `text`, shown and laid out.
void ShowHolding(RichTextBox& box, const RichText& text) {
  box.resize(900, 200);
  box.show();
  box.SetRich(text);
  QApplication::processEvents();
}

// The child chooses where to measure by what each paragraph holds: it
// paints the paragraphs that lead by each thing a paint costs by wherever
// they stand (not the first of the text), estimates every other paragraph
// by what it holds at the pace the painted ones took (none costs nothing),
// and types into the paragraph that holds most by its weight, whichever
// thing makes it heaviest.
TEST_F(LayoutProbeTest, TheChildPaintsAndTypesWhereTheTextHoldsMost) {
  ASSERT_TRUE(testing_support::FamiliesHoldingUnheldScript().isEmpty())
      << testing_support::FamiliesHoldingUnheldScript().join(", ").toStdString();
  const Leaders leaders = TextOfLeaders();
  RichTextBox box;
  ShowHolding(box, leaders.text);
  const std::vector<std::size_t> painted = PaintedParagraphs(box);
  for (const auto& [name, index] : {std::pair("longest", leaders.longest), {"longest cluster", leaders.cluster},
                                    {"most tabs", leaders.tabs}, {"most runs", leaders.runs},
                                    {"most shaped letters", leaders.shaped}, {"most letters no face holds", leaders.unheld}}) {
    SCOPED_TRACE(name);
    EXPECT_NE(std::find(painted.begin(), painted.end(), index), painted.end());
  }
  EXPECT_LE(painted.size(), ParagraphPaints(box));

  // Each paragraph not painted costs by what it holds: an ordinary line
  // something, the long paragraph (not painted among them) more.
  RichText lines;
  for (int i = 0; i < 40; ++i) lines.paragraphs.push_back(ParagraphOf(QStringLiteral("Ordinary line %1.").arg(i)));
  lines.paragraphs.push_back(ParagraphOf(RepeatText(QStringLiteral("word "), 200)));
  for (int i = 0; i < 40; ++i) lines.paragraphs.push_back(ParagraphOf(QStringLiteral("Ordinary line %1.").arg(i)));
  RichTextBox linesBox;
  ShowHolding(linesBox, lines);
  const std::vector<std::size_t> linesPainted = PaintedParagraphs(linesBox);
  const std::vector<double> seconds = ParagraphSeconds(linesBox);
  ASSERT_EQ(seconds.size(), lines.paragraphs.size());
  for (std::size_t k = 0; k < seconds.size(); ++k) {
    if (std::find(linesPainted.begin(), linesPainted.end(), k) != linesPainted.end()) continue;
    SCOPED_TRACE(k);
    EXPECT_GT(seconds[k], 0);
    EXPECT_LT(seconds[k], seconds[40] * 10);  // not thought dearer than what holds ten times as much
  }

  // The heaviest, whatever makes it so, ahead of a longer paragraph of words.
  const QString longer = RepeatText(QStringLiteral("words of a long paragraph "), 200);
  const struct {
    const char* name;
    RichParagraph heaviest;
  } cases[] = {
      {"its letters no face holds", ParagraphOf(RepeatText(testing_support::UnheldWord(), 150))},
      {"its tabs", ParagraphOf(RepeatText(QStringLiteral("a\t"), 200))},
      {"its cluster", ParagraphOf(TibetanStack(600))},
      {"its runs", ParagraphOf(RepeatText(QStringLiteral("ab"), 2000), 2000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RichText text;
    for (int i = 0; i < 10; ++i) text.paragraphs.push_back(ParagraphOf(longer));
    text.paragraphs.push_back(c.heaviest);
    for (int i = 0; i < 10; ++i) text.paragraphs.push_back(ParagraphOf(QStringLiteral("Short.")));
    RichTextBox heavy;
    ShowHolding(heavy, text);
    const std::vector<std::size_t> keyed = KeyedParagraphs(heavy);
    ASSERT_FALSE(keyed.empty());
    EXPECT_EQ(keyed.front(), 10u);
  }
}

// The printed pages the child draws are those that hold most: the pages of
// full lines in the middle of a text, not its first pages of short lines
// (which hold as many lines, each a few letters).
TEST_F(LayoutProbeTest, TheChildDrawsThePrintedPagesThatHoldMost) {
  RichText text;
  const auto lines = [&text](const QString& line, int n) {
    for (int i = 0; i < n; ++i) text.paragraphs.push_back(ParagraphOf(line));
  };
  lines(QStringLiteral("a"), 150);
  lines(RepeatText(QStringLiteral("full "), 17), 150);
  lines(QStringLiteral("b"), 150);
  Document document;
  LayOutAsPreface(document, text, QPageSize(QPageSize::Letter));
  ASSERT_GE(document.pageCount(), 7);
  std::vector<std::size_t> letters;
  for (int page = 1; page <= document.pageCount(); ++page) {
    std::size_t n = 0;
    for (const Item& item : document.page(page).items) {
      if (const auto* t = std::get_if<TextItem>(&item)) n += static_cast<std::size_t>(t->text.size());
    }
    letters.push_back(n);
  }
  const std::vector<int> drawn = DrawnPages(document);
  ASSERT_EQ(drawn.size(), 3u);
  for (const int page : drawn) {
    SCOPED_TRACE(page);
    for (int other = 1; other <= document.pageCount(); ++other) {
      if (std::find(drawn.begin(), drawn.end(), other) != drawn.end()) continue;
      EXPECT_GE(letters[static_cast<std::size_t>(page - 1)], letters[static_cast<std::size_t>(other - 1)]);
      EXPECT_GE(PageWeight(document.page(page)), PageWeight(document.page(other)));
    }
  }
}

// Texts that hold several things each near its count take the child as
// long together as their costs add up to: each is refused by the count of
// what it costs whole, on every run, whatever the child's paints cost (one
// whose every paint spins refuses them as soon), and the box keeps its
// text; so is a paragraph of letters no face holds, which costs a key most,
// wherever it stands among paragraphs that lead by other things. (What each
// would cost the child: BM_OpenCountedText.)
TEST_F(LayoutProbeTest, TextsThatCostTooMuchTogetherAreRefusedByTheirCount) {
  // The texts are in Arial, laid out with its widths, their Tibetan stacked.
  ASSERT_TRUE(
      testing_support::HasFonts({testing_support::NeededFont::Liberation, testing_support::NeededFont::NotoTibetan}));
  ASSERT_TRUE(testing_support::FamiliesHoldingUnheldScript().isEmpty())
      << testing_support::FamiliesHoldingUnheldScript().join(", ").toStdString();
  struct Case {
    std::string name;
    bool html;
    std::string bytes;
    std::error_code refused;
  };
  std::vector<Case> cases;
  for (const testing_support::CombinedText& c : testing_support::CombinedTexts()) {
    cases.push_back({c.name, c.html, c.bytes, RichTextError::TooCostly});
  }
  // Twelve thousand letters no face holds, before, among and after long
  // Greek paragraphs and short ones that lead by clusters, tabs and runs.
  const QString unheld = RepeatText(testing_support::UnheldWord(), 3000);
  const QString greek = RepeatText(QString::fromUtf16(u"\u03BB\u03CC\u03B3\u03BF\u03C2 "), 3000);
  const QStringList decoys = {greek, greek, greek, greek, TibetanStack(40), RepeatText(QStringLiteral("a\t"), 60),
                              QStringLiteral("Short.")};
  // (Where the fonts falling back for them and for what else no face holds
  // here, each a search of every installed font family, are more than a
  // text may have, they are refused by that count first.)
  for (const int at : {0, 3, 7}) {
    QStringList paragraphs = decoys;
    paragraphs.insert(at, unheld);
    const QString text = paragraphs.join(u'\n');
    const bool searches = ExceededLayoutLimit(PlainToRich(text)) == LayoutLimit::FallbackFonts;
    cases.push_back({"letters no face holds among decoys, at " + std::to_string(at), false,
                     "\xEF\xBB\xBF" + text.toStdString(),
                     searches ? RichTextError::TooManyFallbackFonts : RichTextError::TooCostlyToEdit});
  }
  const std::filesystem::path file = dir_ / "combined.rtf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.html) {
      WriteFile(file, c.bytes);
      RichTextBox alone;  // without the check: the count decides alike
      EXPECT_EQ(alone.TakeFileBytes(c.bytes, 1252), c.refused);
    }
    for (const std::string misbehaviour : {"", "every paint spins"}) {
      SCOPED_TRACE(misbehaviour);
      const ScopedLayoutProbe probe(Child(misbehaviour));
      for (int run = 0; run < 3; ++run) {
        RichTextBox box;
        box.setPlainText("Kept.");
        std::vector<std::error_code> said;
        box.onInsertRefused = [&said](std::error_code e, RichTextBox::Road) { said.push_back(e); };
        if (c.html) {
          box.moveCursor(QTextCursor::End);
          Paste(box, HtmlData(c.bytes));
          EXPECT_EQ(said, std::vector<std::error_code>{c.refused}) << "run " << run;
        } else {
          std::error_code error;
          EXPECT_FALSE(box.LoadFile(QString::fromStdString(file.string()), 1252, error));
          EXPECT_EQ(error, c.refused) << "run " << run << ": " << error.message();
        }
        EXPECT_EQ(box.toPlainText(), "Kept.");
      }
    }
  }

  // In the box's own form, a text whose paragraphs, runs, characters and
  // cells alone cost more than a text may (the largest table and lines) is
  // refused by the window's count as it reads the form, no child asked.
  const std::optional<RichText> tableAndLines = ReadRichTextFile(testing_support::CombinedTexts()[3].bytes, 1252);
  ASSERT_TRUE(tableAndLines);
  WatchedBox watched;
  for (int run = 0; run < 3; ++run) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("application/x-lumivar-rich-text"),
                  QByteArray::fromStdString(wire::WriteForm(*tableAndLines)));
    Paste(watched.box, std::move(data));
  }
  EXPECT_EQ(watched.said, std::vector<std::error_code>(3, RichTextError::TooCostly));
  EXPECT_EQ(watched.children, 0);
  EXPECT_TRUE(watched.box.IsBlank());
}

// Texts come into the box through the child exactly as the box reads them
// itself: every character and every font name, in every road, and in the
// box's own format (not the default one: a preface's is Arial 11) where
// the text has none of its own.
TEST_F(LayoutProbeTest, TheBoxHoldsExactlyWhatItWouldReadItself) {
  const CharFormat own{QStringLiteral("Arial"), 11};
  const std::string texts[] = {
      testing_support::OrdinaryPreface(),
      // Font names in code page 932, a line break, a tab, colours, sizes.
      "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}"
      "{\\f1\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}}{\\colortbl ;\\red200\\green10\\blue30;}"
      "\\pard\\qc\\li720\\sb120\\f0\\fs36\\cf1 \\u26085?\\u26412?\\line two\\tab three\\par\\pard\\f1\\fs20\\b\\i\\ul four\\par}",
      // Plain text in code page 1252 with CR LF line ends.
      "Plain \xE9t\xE9\r\nsecond line\r\n",
      // Tab stops of a paragraph, and a table's row.
      "{\\rtf1\\pard\\li720\\tx2880\\tx5760 a\\tab b\\tab c\\par"
      "\\trowd\\trleft-108\\cellx2000\\cellx5200\\pard\\intbl d\\cell e\\cell\\row}",
      // A Word table: its cells, their edges and frames, a cell of two paragraphs.
      testing_support::WordTableRtf(),
  };
  for (const std::string& bytes : texts) {
    SCOPED_TRACE(bytes.substr(0, 60));
    RichTextBox itself;
    itself.SetDefaultFormat(own);
    ASSERT_FALSE(itself.TakeFileBytes(bytes, 1252));
    const ScopedLayoutProbe probe(Child());
    RichTextBox box;
    box.SetDefaultFormat(own);
    ASSERT_FALSE(box.TakeFileBytes(bytes, 1252));
    EXPECT_EQ(box.Rich(), itself.Rich());
    if (bytes.find("\\cell") != std::string::npos) {
      const RichText held = box.Rich();
      EXPECT_TRUE(std::any_of(held.paragraphs.begin(), held.paragraphs.end(),
                              [](const RichParagraph& p) { return p.cell.has_value(); }));
    }
  }
  const auto mime = [](const char* kind, const QString& text) {
    auto data = std::make_unique<QMimeData>();
    data->setData(kind, text.toUtf8());
    return data;
  };
  const struct {
    const char* name;
    std::function<std::unique_ptr<QMimeData>()> data;
  } pastes[] = {
      {"HTML", [] { return HtmlData("<p style=\"font-family:'ＭＳ 明朝'\">A <b>bold</b><br>line.</p><p>Another.</p>"); }},
      {"an HTML table", [] { return HtmlData("<table><tr><td>Row 0</td><td>Link 12</td></tr><tr><td>Row 1</td></tr></table>"); }},
      {"Markdown", [&mime] { return mime("text/markdown", "# Title\n\nSome *text*.\n"); }},
      {"plain", [&mime] { return mime("text/plain", "one\ntwo\r\nthree"); }},
      {"characters that are not text",
       [&mime] { return mime("text/plain", QString("one\ftwo") + QChar(0xFFFC) + "\vthree" + QChar(0x85)); }},
      {"a box's own copy",
       [] {
         RichTextBox source;
         RichText text = PlainToRich("First\nsecond", CharFormat{"Courier New", 12.5, true});
         text.paragraphs[1].leftIndent = 357;
         source.SetRich(text);
         source.selectAll();
         source.copy();
         auto data = std::make_unique<QMimeData>();
         for (const char* format : {"application/x-lumivar-rich-text", "text/plain"}) {
           data->setData(format, QGuiApplication::clipboard()->mimeData()->data(format));
         }
         return data;
       }},
  };
  for (const auto& paste : pastes) {
    SCOPED_TRACE(paste.name);
    RichTextBox itself;
    itself.SetDefaultFormat(own);
    itself.setPlainText("Before after.");
    itself.moveCursor(QTextCursor::NextWord);
    Paste(itself, paste.data());
    const ScopedLayoutProbe probe(Child());
    RichTextBox box;
    box.SetDefaultFormat(own);
    box.setPlainText("Before after.");
    box.moveCursor(QTextCursor::NextWord);
    Paste(box, paste.data());
    EXPECT_EQ(box.Rich(), itself.Rich());
    EXPECT_NE(box.Rich(), RichTextBox().Rich());
  }
}

// Sections of a preface, each a heading, a paragraph of words and a table
// of five rows; `emptyBefore`: an empty paragraph between the words and
// the table.
std::string SectionsWithTables(bool emptyBefore) {
  std::string body;
  for (int s = 0; s < 30; ++s) {
    body += "\\pard Section " + std::to_string(s) + "\\par\\pard " + Repeat("Words of a line of a preface. ", 12) + "\\par ";
    if (emptyBefore) body += "\\par ";
    for (int r = 0; r < 5; ++r) {
      body += "\\trowd\\trgaph108\\cellx3000\\cellx6000\\cellx9000\\pard\\intbl Link " + std::to_string(r) +
              "\\cell 12 %\\cell " + Repeat("a note ", 20) + "\\cell\\row ";
    }
  }
  return document_fixture::PrefaceRtf(body + "\\pard After\\par ");
}

// A box's length in pages of the measure, as the child measures it.
double BoxPages(const RichTextBox& box) {
  return box.document()->documentLayout()->documentSize().height() / box.logicalDpiY() * kTwipsPerInch /
         kMeasurePageHeight;
}

// Text dragged within a box of tables is measured where the box puts it:
// the child, which puts the box's text into a box of its own whole, takes
// away and puts in the same stretch as the box, so the box is as long as
// the child measured it. (The box sent its positions, which the empty
// paragraphs it keeps and hides before a table shifted in the child's
// copy: a move ending before a table took the table away there too, and
// the box was 14 % longer than measured.) Both where the file gives an
// empty paragraph before each table and where the box hides one the file
// does not give (the text of the paragraph before each table taken away).
TEST_F(LayoutProbeTest, AMoveWithinATextOfTablesIsMeasuredAsTheBoxHoldsIt) {
  LayoutProbeProgram program = Child({}, true);
  LayoutCost measured;
  program.onVerdict = [&measured](const LayoutVerdict& verdict) { measured = verdict.cost; };
  const ScopedLayoutProbe probe(program);
  for (const bool emptyBefore : {true, false}) {
    SCOPED_TRACE(emptyBefore ? "an empty paragraph before each table" : "one hidden before each table");
    RichTextBox box;
    box.SetDefaultFormat(CharFormat{"Arial", 11});
    box.resize(1000, 400);
    box.show();
    QApplication::processEvents();
    ASSERT_FALSE(box.TakeFileBytes(SectionsWithTables(emptyBefore), 1252));
    if (!emptyBefore) {
      for (QTextCursor words = box.document()->find("Words"); !words.isNull(); words = box.document()->find("Words", words)) {
        words.movePosition(QTextCursor::StartOfBlock);
        words.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        words.removeSelectedText();
      }
    }
    // From within section 3's heading to the end of section 7's words,
    // just before its table, dropped on section 20's heading.
    const QTextCursor from = box.document()->find("Section 3");
    QTextCursor to = box.document()->find("Section 7");
    to.movePosition(QTextCursor::NextBlock);
    to.movePosition(QTextCursor::EndOfBlock);
    QTextCursor target = box.document()->find("Section 20");
    target.clearSelection();
    box.setTextCursor(target);
    box.ensureCursorVisible();
    QApplication::processEvents();
    const QPoint at = box.cursorRect(target).center();
    QTextCursor selection(box.document());
    selection.setPosition(from.selectionStart() + 4);
    selection.setPosition(to.position(), QTextCursor::KeepAnchor);
    box.setTextCursor(selection);
    box.copy();
    ASSERT_TRUE(box.MoveSelection(QGuiApplication::clipboard()->mimeData(), at));
    QApplication::processEvents();
    EXPECT_EQ(box.Rich().PlainText().count("Link 0"), 30);
    EXPECT_NEAR(BoxPages(box), measured.boxPages, 0.005 * BoxPages(box));
  }
}

// A table of `rows` rows of `columns` empty cells, in the box's own form.
std::unique_ptr<QMimeData> OwnFormTable(int rows, int columns) {
  const std::string table =
      testing_support::OwnFormTable({.rows = rows, .columns = columns, .width = 2000, .gap = 108});
  auto data = std::make_unique<QMimeData>();
  data->setData(QStringLiteral("application/x-lumivar-rich-text"), QByteArray::fromStdString(table));
  return data;
}

// A table is taken or refused by the count of its paragraphs, never by the
// time it happens to take (8000 rows of three empty cells were taken two
// times in five, when the child's processor time sufficed): past the most
// a text's tables may hold, pasted in the box's own form it is refused by
// its count in the window, no child asked, every time (by the tables'
// paragraphs, or by the text's where there are more than a text may hold);
// from a file, by the child's count as it reads, before anything is built.
// As many as tables may hold come in.
TEST_F(LayoutProbeTest, ATableIsTakenOrRefusedByItsCount) {
  WatchedBox watched;
  RichTextBox& box = watched.box;
  std::vector<std::error_code>& said = watched.said;
  const struct {
    int rows;
    RichTextError refused;
  } pasted[] = {
      {static_cast<int>(kMaxTableParagraphs / 3) + 1, RichTextError::TooManyTableParagraphs},
      {static_cast<int>(kMaxFileParagraphs / 3) - 1, RichTextError::TooManyTableParagraphs},
      {static_cast<int>(kMaxFileParagraphs / 3) + 1, RichTextError::TooManyParagraphs},
      {static_cast<int>(kMaxFileParagraphs / 2), RichTextError::TooManyParagraphs},
  };
  for (const auto& [rows, refused] : pasted) {
    SCOPED_TRACE(rows);
    for (int run = 0; run < 3; ++run) {
      said.clear();
      Paste(box, OwnFormTable(rows, 3));
      EXPECT_EQ(said, std::vector<std::error_code>{refused});
      EXPECT_TRUE(box.toPlainText().isEmpty());
    }
  }
  EXPECT_EQ(watched.children, 0);

  const std::string row = "\\trowd\\cellx3000\\cellx6000\\cellx9000\\pard\\intbl a\\cell b\\cell c\\cell\\row ";
  const std::string lines = Repeat("a line\\par ", kMaxTableParagraphs / 3) + "a line";
  for (const std::string& body : {Repeat(row, 4000), Repeat("\\trowd\\cellx3000\\cellx6000\\cellx9000\\pard\\intbl " + lines +
                                                             "\\cell " + lines + "\\cell " + lines + "\\cell\\row ",
                                                         3)}) {
    const std::filesystem::path file = dir_ / "table.rtf";
    WriteFile(file, document_fixture::PrefaceRtf(body));
    for (int run = 0; run < 2; ++run) {
      std::error_code error;
      EXPECT_FALSE(box.LoadFile(QString::fromStdString(file.string()), 1252, error));
      EXPECT_EQ(error, std::error_code(RichTextError::TooManyTableParagraphs)) << error.message();
    }
  }

  said.clear();
  Paste(box, OwnFormTable(static_cast<int>(kMaxTableParagraphs / 4), 4));
  EXPECT_TRUE(said.empty());
  const RichText taken = box.Rich();
  EXPECT_EQ(std::count_if(taken.paragraphs.begin(), taken.paragraphs.end(), [](const RichParagraph& p) { return p.cell; }),
            static_cast<std::ptrdiff_t>(kMaxTableParagraphs));
}

// `lines` short lines, each a paragraph, in the box's own form.
std::unique_ptr<QMimeData> OwnFormLines(std::size_t lines) {
  RichText text;
  text.paragraphs.assign(lines, PlainToRich(QStringLiteral("A short line")).paragraphs.front());
  auto data = std::make_unique<QMimeData>();
  data->setData(QStringLiteral("application/x-lumivar-rich-text"), QByteArray::fromStdString(wire::WriteForm(text)));
  return data;
}

// Texts whose cost grows with their number of parts, cheap by the byte,
// are taken or refused by their counts, never by the time the child
// happens to take (a paragraph of 2000 tabs at stops of its own cost a
// typed letter 0.36 s): past a count, a file is refused for it on every
// run, by the program's child and by one whose every paint spins (nothing
// is painted: the child refuses it as it reads), and pasted in the box's
// own form in the window, no child asked. As many as the counts allow come
// in, and so do what people bring at that capacity: a log listing of 5000
// lines of 59 characters, in English or Japanese, 30 000 short lines, spreadsheet ranges of 8000
// cells as tabbed text (once refused for their tabs), and of 4000 in rows
// of 40. (What each costs the child: BM_ProbeLargestText,
// BM_ProbeShortLines, BM_OpenOrdinaryText.)
TEST_F(LayoutProbeTest, TextsOfManyPartsAreTakenOrRefusedByTheirCounts) {
  const auto lines = [](std::size_t n) { return "{\\rtf1 " + Repeat("A line\\par ", n) + "}"; };
  std::string stops = "\\pard";
  for (int t = 1; t <= 64; ++t) stops += "\\tx" + std::to_string(t * 150);
  const auto tabs = [&stops](std::size_t paragraphs, std::size_t each) {
    return "{\\rtf1 " + Repeat(stops + " " + Repeat("a\\tab ", each) + "\\par ", paragraphs) + "}";
  };
  const auto range = [](int rows, int columns) {
    std::string text;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) text += (c ? "\t" : "") + std::to_string(r * 37 + c);
      text += "\r\n";
    }
    return text;
  };
  std::string listing;
  for (int i = 0; i < 5000; ++i) {
    std::string line = "2026-12-16 11:19:16 WAN1 rx 1234567 tx 7654321 err " + std::to_string(i);
    line.resize(59, ' ');
    listing += line + "\r\n";
  }
  // The same in Japanese, which Arial falls back for on every line.
  std::string japanese = "\xEF\xBB\xBF";
  for (int i = 0; i < 5000; ++i) {
    japanese += "2026-12-16 11:19:16 WAN1 \u53D7\u4FE1 1234567 \u9001\u4FE1 7654321 \u30A8\u30E9\u30FC " +
                std::to_string(i) + "\r\n";
  }
  const std::size_t squares = kMaxTabSquares / (kMaxParagraphTabs * kMaxParagraphTabs);
  const struct {
    const char* name;
    std::string rtf;
    std::error_code refused;  // none: taken
  } cases[] = {
      {"60 000 short lines", lines(60'000), RichTextError::TooManyParagraphs},
      {"a short line more than a text may have", lines(kMaxFileParagraphs + 1), RichTextError::TooManyParagraphs},
      {"a plain line more than a text may have", Repeat("A line\n", kMaxFileParagraphs + 1),
       RichTextError::TooManyLines},
      {"as many short lines as a text may have", lines(kMaxFileParagraphs - 1), {}},
      {"as many plain lines as a text may have", Repeat("A line\n", kMaxFileParagraphs - 1), {}},
      {"30 000 short lines, each ended as a file's lines are", Repeat("Short line\n", 30'000), {}},
      {"30 000 short lines of RTF", "{\\rtf1 " + Repeat("Short line\\par ", 30'000) + "}", {}},
      {"a log listing of 5000 lines of 59 characters", listing, {}},
      {"a log listing of 5000 lines in Japanese", japanese, {}},
      {"a range of 400 rows of 20 cells as tabbed text", range(400, 20), {}},
      {"a range of 200 rows of 40 cells as tabbed text", range(200, 40), {}},
      {"a range of 100 rows of 40 cells as tabbed text", range(100, 40), {}},
      {"a paragraph of a run more than a paragraph may have",
       "{\\rtf1 " + Repeat("{\\b a}{\\i b}", kMaxParagraphRuns / 2) + "c}", RichTextError::TooManyParagraphRuns},
      {"a run more than a text may have, in paragraphs",
       "{\\rtf1 " + Repeat(Repeat("{\\b a}{\\i b}", 500) + "\\par ", kMaxFileRuns / 1000) + "c}",
       RichTextError::TooManyRuns},
      {"a tab more than a text may hold", tabs(kMaxTabs / 4 + 1, 4), RichTextError::TooManyTabs},
      {"a paragraph of 2000 tabs", tabs(1, 2000), RichTextError::TooManyParagraphTabs},
      {"a paragraph more of as many tabs as a paragraph may hold than their squares allow",
       tabs(squares + 1, kMaxParagraphTabs), RichTextError::TooManyTabsTogether},
      {"as many paragraphs of as many tabs as a paragraph may hold as their squares allow",
       tabs(squares, kMaxParagraphTabs), {}},
      {"as many tabs as a text may hold, four a line", tabs(kMaxTabs / 4, 4), {}},
  };
  const std::filesystem::path file = dir_ / "parts.rtf";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(file, c.rtf);
    const std::vector<std::string> children =
        c.refused ? std::vector<std::string>{"", "every paint spins"} : std::vector<std::string>{""};
    for (const std::string& misbehaviour : children) {
      SCOPED_TRACE(misbehaviour);
      // Taken: with time to finish, whatever the machine's load.
      const ScopedLayoutProbe probe(Child(misbehaviour, !c.refused));
      for (int run = 0; run < (c.refused ? 3 : 1); ++run) {
        RichTextBox box;
        std::error_code error;
        EXPECT_EQ(box.LoadFile(QString::fromStdString(file.string()), 1252, error), !c.refused);
        EXPECT_EQ(error, c.refused) << error.message();
      }
    }
  }

  WatchedBox watched;
  RichTextBox& box = watched.box;
  std::vector<std::error_code>& said = watched.said;
  for (int run = 0; run < 3; ++run) {
    said.clear();
    Paste(box, OwnFormLines(60'000));
    EXPECT_EQ(said, std::vector<std::error_code>{RichTextError::TooManyParagraphs});
    EXPECT_TRUE(box.toPlainText().isEmpty());
  }
  EXPECT_EQ(watched.children, 0);

  // The range of 400 rows of 20 cells pasted as an HTML table comes in
  // through the child, every cell a cell.
  std::string table = "<table>";
  for (int r = 0; r < 400; ++r) {
    table += "<tr>";
    for (int c = 0; c < 20; ++c) table += "<td>" + std::to_string(r * 37 + c) + "</td>";
    table += "</tr>";
  }
  said.clear();
  Paste(box, HtmlData(table + "</table>"));
  EXPECT_TRUE(said.empty()) << (said.empty() ? "" : said.front().message());
  EXPECT_EQ(watched.children, 1);
  const RichText taken = box.Rich();
  EXPECT_EQ(std::count_if(taken.paragraphs.begin(), taken.paragraphs.end(), [](const RichParagraph& p) { return p.cell; }),
            8000);
}

// A text at the most characters a text may have, taken through the child
// (Get Text from File, a paste into an empty box), keeps its text and undo
// history when a zero-width non-joiner is typed at its end, by a key or an
// input method: Ctrl+Z then takes away the text that came in, and Ctrl+Y
// brings it back.
TEST_F(LayoutProbeTest, AKeyAtALimitOfATextTheChildTookLeavesTheTextAndItsHistory) {
  const ScopedLayoutProbe probe(Child());
  QString lines;
  for (std::size_t i = 0; i < kMaxFileCharacters / 100; ++i) lines += (i ? "\n" : "") + QString(100, 'w');
  const std::filesystem::path file = dir_ / "full.txt";
  WriteFile(file, lines.toStdString());
  for (const bool pasted : {false, true}) {
    SCOPED_TRACE(pasted ? "pasted" : "from a file");
    RichTextBox box;
    box.show();
    QApplication::processEvents();
    if (pasted) {
      auto data = std::make_unique<QMimeData>();
      data->setText(lines);
      Paste(box, std::move(data));
    } else {
      std::error_code error;
      ASSERT_TRUE(box.LoadFile(QString::fromStdString(file.string()), 1252, error)) << error.message();
    }
    const RichText taken = box.Rich();
    ASSERT_EQ(taken.PlainText(), lines);
    box.moveCursor(QTextCursor::End);
    const int steps = box.document()->availableUndoSteps();
    QKeyEvent key(QEvent::KeyPress, 0x200C, Qt::NoModifier, QString(QChar(0x200C)));
    QApplication::sendEvent(&box, &key);
    QInputMethodEvent commit;
    commit.setCommitString(QString(QChar(0x200C)));
    QApplication::sendEvent(&box, &commit);
    EXPECT_EQ(box.Rich(), taken);
    EXPECT_EQ(box.document()->availableUndoSteps(), steps);
    EXPECT_FALSE(box.document()->isRedoAvailable());
    box.document()->undo();
    EXPECT_TRUE(box.Rich().IsBlank());
    box.document()->redo();
    EXPECT_EQ(box.Rich(), taken);
  }
}

// The child reads a plain-text file as the box reads it: marked or UTF-8
// as written on a machine of either code page, bytes of a code page in the
// machine's, each line a paragraph in the box's own format.
TEST_F(LayoutProbeTest, TheChildReadsAPlainTextFileAsItsEditorWroteIt) {
  const ScopedLayoutProbe probe(Child());
  const CharFormat format{"Arial", 11};
  for (const testing_support::EncodedText& file : testing_support::EncodedTexts()) {
    SCOPED_TRACE(file.name);
    RichTextBox box;
    box.SetDefaultFormat(format);
    const std::error_code error = box.TakeFileBytes(file.bytes, file.codePage);
    ASSERT_FALSE(error) << error.message();
    testing_support::ExpectReadAsWritten(box.Rich(), file, format);
  }
}

// A file of nothing a box holds (nothing at all, zero bytes, U+FFFC in
// any encoding and in RTF, control characters) is refused as holding no
// text on a machine of either code page, by the box itself and with the
// layout check installed alike (plain text before the child is asked, RTF
// by the child), and the box keeps what it held: taken, it would have
// emptied the box unsaid, or shown as characters what the bytes read as
// in another encoding (U+FFFC and a NUL as "뿯¼", control bytes as "ȁЃ").
// Empty lines are what a file holds.
TEST_F(LayoutProbeTest, AFileThatHoldsNoTextIsRefusedAndTheBoxKeepsItsText) {
  App();
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"an empty file", ""},
      {"zero bytes", std::string(1000, '\0')},
      {"U+FFFC in UTF-8", "\xEF\xBF\xBC\xEF\xBF\xBC"},
      {"U+FFFC after the UTF-8 mark", "\xEF\xBB\xBF\xEF\xBF\xBC"},
      {"U+FFFC in UTF-16 LE", "\xFF\xFE\xFC\xFF\xFC\xFF"},
      {"RTF of U+FFFC", "{\\rtf1 \\u-4?}"},
      {"U+FFFC each followed by a NUL in UTF-8", Repeat(std::string("\xEF\xBF\xBC\0", 4), 100)},
      {"U+FFFC in UTF-16 LE without a mark", Repeat("\xFC\xFF", 100)},
      {"U+FFFC in UTF-16 BE without a mark", Repeat("\xFF\xFC", 3)},
      {"control bytes 01 to 08", Repeat("\x01\x02\x03\x04\x05\x06\x07\x08", 100)},
      {"a control byte", "\x03"},
  };
  for (const bool child : {false, true}) {
    std::optional<ScopedLayoutProbe> probe;
    if (child) probe.emplace(Child({}, true));
    for (const int codePage : {1252, 932}) {
      for (const auto& f : files) {
        SCOPED_TRACE(std::string(f.name) + (child ? " with the layout check" : " in the box") + " on a machine of " +
                     std::to_string(codePage));
        RichTextBox box;
        box.setPlainText("Kept.");
        EXPECT_EQ(box.TakeFileBytes(f.bytes, codePage), std::error_code(RichTextError::NoText));
        EXPECT_EQ(box.toPlainText(), "Kept.");
      }
      for (const std::string& lines : {std::string("\0\r\n\0", 4), std::string("\x01\x02\r\n\x03\x04")}) {
        RichTextBox box;
        box.setPlainText("Replaced.");
        EXPECT_FALSE(box.TakeFileBytes(lines, codePage));
        EXPECT_EQ(box.toPlainText(), "\n");
      }
    }
  }
}

// A plain-text file is counted in the window as it is read, as the child
// would count it, its text not kept: one past a limit (31 MB of lines, the
// largest a box reads being 32 MB), not of one encoding throughout, or of
// no text is refused for the reason the child would give without the child
// being asked (which was sent such a file whole, the request as large
// again in the window), and the box keeps what it held; an ordinary one
// goes to the child.
TEST_F(LayoutProbeTest, APlainFileIsCountedBeforeTheChildIsAsked) {
  std::string japanese;
  ASSERT_TRUE(DefaultAnsiCodec().Encode(
      QString::fromUtf8("回線の使用率は昼の間ずっと高いままでしたが、夜には元の値に戻りました。\r\n"), 932, japanese));
  const std::string latin = "Caf\xE9 line utilization stayed below 40 % all day.\r\n";
  const auto largest = [](const std::string& line) {
    return Repeat(line, (std::size_t{31} << 20) / line.size());
  };
  const struct {
    const char* name;
    std::string bytes;
    int codePage;
    RichTextError refused;
  } files[] = {
      {"31 MB of lines of code page 1252", largest(latin), 1252, RichTextError::TooManyCharacters},
      {"31 MB of lines of code page 932", largest(japanese), 932, RichTextError::TooManyCharacters},
      {"31 MB of empty lines", Repeat("\r\n", std::size_t{31} << 19), 1252, RichTextError::TooManyLines},
      {"lines of 1252 and then of Japanese in UTF-16",
       Repeat(latin, 100) + testing_support::Utf16Bytes(QString::fromUtf8("回線品質測定の結果です。\r\n"), false, false),
       1252, RichTextError::NotOneEncoding},
      {"control bytes", Repeat("\x01\x02\x03\x04\x05\x06\x07\x08", 1000), 932, RichTextError::NoText},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    WatchedBox watched;
    watched.box.setPlainText("Kept.");
    EXPECT_EQ(watched.box.TakeFileBytes(f.bytes, f.codePage), std::error_code(f.refused));
    EXPECT_EQ(watched.box.toPlainText(), "Kept.");
    EXPECT_EQ(watched.children, 0);
    // The box without the check refuses it alike.
    RichTextBox alone;
    EXPECT_EQ(alone.TakeFileBytes(f.bytes, f.codePage), std::error_code(f.refused));
  }
  WatchedBox watched;
  EXPECT_FALSE(watched.box.TakeFileBytes(Repeat(latin, 100), 1252));
  EXPECT_EQ(watched.children, 1);
  EXPECT_EQ(watched.box.document()->blockCount(), 101);
}

// What crosses between the box and its child keeps every character and font
// name, and an answer cut short or holding counts larger than its bytes is
// refused without reading past its end or allocating what it claims.
TEST_F(LayoutProbeTest, TheTextCrossesWholeAndAnythingElseIsRefused) {
  RichText text;
  RichParagraph p;
  p.align = Align::Right;
  p.direction = Direction::RightToLeft;
  p.leftIndent = -kMaxIndent;
  p.spaceAfter = kMaxIndent;
  p.tabStops = {1, 1440, kMaxIndent};
  CharFormat gothic{QString::fromUtf8("ＭＳ ゴシック"), 1638, true, false, true, QColor(1, 2, 3)};
  p.runs.push_back({QString::fromUtf8("a\nb\rc\u2028d\u2029e\uFDD0f\uFDD1") + QChar(0xD800), gothic});
  p.runs.push_back({QStringLiteral("plain"), CharFormat{}});
  text.paragraphs = {p, RichParagraph{}, p};
  wire::Writer out;
  out.Text(text);
  const std::string bytes = out.Take();
  wire::Reader in(bytes);
  RichText back;
  ASSERT_TRUE(in.Text(back));
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(back, text);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    wire::Reader shorter(std::string_view(bytes).substr(0, cut));
    RichText partial;
    EXPECT_FALSE(shorter.Text(partial)) << cut;
  }
  // A direction past the last there is (the second paragraph's, the byte
  // before the third's).
  {
    wire::Writer first;
    first.U64(3);
    first.Paragraph(p);
    first.Paragraph(RichParagraph{});
    std::string wrong = bytes;
    const std::size_t at = first.bytes().size() - 1;
    ASSERT_EQ(wrong[at], '\0');
    wrong[at] = '\3';
    wire::Reader claims(wrong);
    RichText none;
    EXPECT_FALSE(claims.Text(none));
    wrong[at] = '\2';
    RichText two;
    EXPECT_TRUE(wire::Reader(wrong).Text(two));
    EXPECT_EQ(two.paragraphs.at(1).direction, Direction::RightToLeft);
  }
  // A count of 2^60 paragraphs, and of runs, in a few bytes.
  for (const std::size_t at : {std::size_t{0}, std::size_t{8 + 21}}) {
    std::string huge = bytes;
    huge.replace(at, 8, std::string("\0\0\0\0\0\0\0\x10", 8));
    wire::Reader claims(huge);
    RichText none;
    EXPECT_FALSE(claims.Text(none));
  }
}

// A string as long as no bytes could hold (2^63 characters) is refused
// before anything is made of it (unchecked, it took the window down), and
// so is every value out of the range a text may have.
TEST_F(LayoutProbeTest, TheWireRefusesLengthsAndValuesOutOfRange) {
  // A text of one paragraph of one run, "a", written field by field.
  struct Written {
    const char* name;
    std::uint8_t align = 0;
    std::int32_t leftIndent = 0;
    std::int32_t rightIndent = 0;
    std::int32_t firstLineIndent = 0;
    std::int32_t spaceBefore = 0;
    std::int32_t spaceAfter = 0;
    std::uint64_t length = 1;
    double size = 10;
    std::uint8_t bold = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
  };
  const auto bytes = [](const Written& w) {
    wire::Writer out;
    out.U64(1);
    out.U8(w.align);
    for (const std::int32_t v : {w.leftIndent, w.rightIndent, w.firstLineIndent, w.spaceBefore, w.spaceAfter}) out.I32(v);
    out.U64(1);
    out.U64(w.length);
    out.U8('a');
    out.U8(0);
    out.Str(QStringLiteral("Arial"));
    out.F64(w.size);
    out.U8(w.bold);
    out.U8(w.italic);
    out.U8(w.underline);
    out.U64(0);  // the colour
    out.U64(0);  // no tab stops
    out.U8(0);   // the direction its first letter gives
    out.U64(0);  // no cells
    return out.Take();
  };
  RichText read;
  ASSERT_TRUE(wire::Reader(bytes({"as written"})).Text(read));
  ASSERT_EQ(read.PlainText(), "a");
  const Written refused[] = {
      {.name = "a string of 2^63 characters", .length = std::uint64_t{1} << 63},
      {.name = "a string longer than its bytes", .length = 2},
      {.name = "an alignment past Justify", .align = static_cast<std::uint8_t>(Align::Justify) + 1},
      {.name = "a left indent past the most", .leftIndent = kMaxIndent + 1},
      {.name = "a right indent past the least", .rightIndent = -kMaxIndent - 1},
      {.name = "a first line's indent past the most", .firstLineIndent = kMaxIndent + 1},
      {.name = "space before below nothing", .spaceBefore = -1},
      {.name = "space after past the most", .spaceAfter = kMaxIndent + 1},
      {.name = "a size below the least", .size = kMinPointSize / 2},
      {.name = "a size past the most", .size = kMaxPointSize + 1},
      {.name = "a weight of 2", .bold = 2},
      {.name = "a slant of 2", .italic = 2},
      {.name = "an underline of 2", .underline = 2},
  };
  for (const Written& w : refused) {
    SCOPED_TRACE(w.name);
    EXPECT_FALSE(wire::Reader(bytes(w)).Text(read));
  }
}

// A child that does not answer as it should refuses the text: the reason
// is said, and the box keeps its text, on load, paste and drop alike. A
// child that spins on whatever it reads finds the box's own text too slow
// as well, so a paste or drop says so. Answers that lie are refused
// before anything is made of them: a text past the paragraphs (40 000
// ends in a run) or characters a text may have, an answer larger than any
// may be, bytes after the answer, and a text taken that costs more than a
// text may (pages, printed pages, a key).
TEST_F(LayoutProbeTest, AChildThatFailsRefusesTheText) {
  const std::error_code content = LayoutProbeError::ContentTooSlow;
  const struct {
    const char* misbehaviour;
    std::error_code refused;
    std::error_code pasted = refused;
    // A child that spins is stopped at a short cap (each spins five times:
    // the load, and the paste and the drop each asked twice).
    bool spins = false;
  } cases[] = {
      {"sleep", LayoutProbeError::TooSlow},
      {"spin", LayoutProbeError::TooSlow, content, true},
      {"spin past the signals", LayoutProbeError::TooSlow, content, true},
      {"allocate", LayoutProbeError::TooMuchMemory},
      {"allocate where no exception may pass", LayoutProbeError::TooMuchMemory},
      {"killed", LayoutProbeError::TooMuchMemory},
      {"crash", LayoutProbeError::Failed},
      {"garbage", LayoutProbeError::Failed},
      {"negative", LayoutProbeError::Failed},
      {"huge", LayoutProbeError::Failed},
      {"fail", LayoutProbeError::Failed},
      {"paragraph ends", LayoutProbeError::Failed},
      {"characters", LayoutProbeError::Failed},
      {"larger than an answer", LayoutProbeError::Failed},
      {"bytes after", LayoutProbeError::Failed},
      {"too long", LayoutProbeError::Failed},
      {"too many printed pages", LayoutProbeError::Failed},
      {"too slow to edit", LayoutProbeError::Failed},
  };
  const std::filesystem::path file = dir_ / "short.rtf";
  WriteFile(file, "{\\rtf1 A short note.}");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.misbehaviour);
    LayoutProbeProgram program = Child(c.misbehaviour);
    if (c.spins) program.processorTime = std::chrono::milliseconds(100);
    const ScopedLayoutProbe probe(program);
    RichTextBox box;
    box.setPlainText("Kept.");
    std::error_code error;
    EXPECT_FALSE(box.LoadFile(QString::fromStdString(file.string()), 1252, error));
    EXPECT_EQ(error, c.refused) << error.message();
    EXPECT_EQ(box.toPlainText(), "Kept.");

    std::vector<std::error_code> said;
    box.onInsertRefused = [&said](std::error_code e, RichTextBox::Road) { said.push_back(e); };
    Paste(box, HtmlData("<p>A pasted line.</p>"));
    box.show();  // a hidden box takes no drop
    QApplication::processEvents();
    Drop(box, HtmlData("<p>A dropped line.</p>"));
    EXPECT_EQ(said, (std::vector<std::error_code>{c.pasted, c.pasted}));
    EXPECT_EQ(box.toPlainText(), "Kept.");
  }
  // A program that cannot be started.
  LayoutProbeProgram missing = Child();
  missing.executable = QString::fromStdString((dir_ / "no-such-program").string());
  const ScopedLayoutProbe probe(missing);
  RichTextBox box;
  std::error_code error;
  EXPECT_FALSE(box.LoadFile(QString::fromStdString(file.string()), 1252, error));
  EXPECT_EQ(error, std::error_code(LayoutProbeError::Failed));
}

// The largest answer a text within the limits makes (every paragraph with
// the most tab stops, every run in the longest font name: 4 MB) is read:
// the most an answer may be is the sum of the largest parts of the form,
// which the form's writer never passes.
TEST_F(LayoutProbeTest, TheLargestTextTheLimitsAllowIsAnAnswer) {
  const RichText largest = LargestText();
  wire::Writer out;
  out.Text(largest);
  const std::string bytes = out.Take();
  EXPECT_LE(bytes.size(), wire::kLargestTextBytes);
  RichText read;
  TextLimit exceeded = TextLimit::None;
  wire::Reader in(bytes);
  EXPECT_TRUE(in.TextWithin(read, &exceeded));
  EXPECT_EQ(exceeded, TextLimit::None);
  EXPECT_TRUE(in.AtEnd());

  const ScopedLayoutProbe probe(Child("the largest text"));
  const LayoutVerdict verdict = ProbeLayout(LayoutRequest::OfFile("{\\rtf1 a}"));
  EXPECT_EQ(verdict.error, std::error_code());
  EXPECT_TRUE(verdict.taken == largest);
}

// The child is stopped at the processor time it may take (a profiling
// timer), not only by the system's limit on it, which would let it spin for
// two seconds.
TEST_F(LayoutProbeTest, TheChildIsStoppedAtItsProcessorTime) {
  LayoutProbeProgram spinning = Child("spin");
  spinning.processorTime = std::chrono::milliseconds(100);
  const ScopedLayoutProbe probe(spinning);
  const double before = ChildrenSeconds();
  const LayoutVerdict verdict = ProbeLayout(LayoutRequest::OfFile("{\\rtf1 a}"));
  EXPECT_EQ(verdict.error, std::error_code(LayoutProbeError::TooSlow));
  EXPECT_TRUE(verdict.spentItsTime);
  EXPECT_LT(ChildrenSeconds() - before, 1.0);
}

// The child measures what the person pays once the text is in, in a box
// like the person's: a text that reads and lays out within the child's
// time (it has all it wants here) but whose repaints, cursor moves or
// typed letters would each cost more than a key's time is refused as too
// slow to edit, wherever in the text the costly paragraph is, from a file
// and pasted (a stack of 10 000 letters, within what the count lets a key
// cost, here past the key's time); past what the count lets a key cost
// (stacks of 30 000 letters and the like), a text is refused by the count
// before any key is measured. An ordinary text costs a key far less, and
// comes in.
TEST_F(LayoutProbeTest, ATextWhoseKeysCostTooMuchIsRefused) {
  // The ideograph's selectors and the stack are costly where fonts shape them.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk, testing_support::NeededFont::NotoTibetan}));
  std::optional<LayoutVerdict> told;
  LayoutProbeProgram program = Child({}, true);
  program.keyTime = kTestKeyTime;
  program.onVerdict = [&told](const LayoutVerdict& v) { told = v; };
  const ScopedLayoutProbe probe(program);
  const std::filesystem::path file = dir_ / "costly.txt";
  // The stack in a table's cell, and the same texts as plain text.
  const auto inACell = [](int letters) {
    std::string stack;
    for (const QChar c : TibetanStack(letters)) stack += "\\u" + std::to_string(c.unicode()) + "?";
    return "{\\rtf1\\trowd\\cellx3000\\cellx9000\\pard\\intbl Name\\cell " + stack + "\\cell\\row\\pard After\\par}";
  };
  const std::error_code slow = LayoutProbeError::TooSlowToEdit;
  const std::error_code counted = RichTextError::TooCostlyToEdit;
  std::vector<std::tuple<std::string, std::string, std::error_code>> files = {
      {"a stack of 30 000 Tibetan letters in a table's cell", inACell(30'000), counted},
      {"a stack of 10 000 Tibetan letters in a table's cell", inACell(10'000), slow},
      {"a stack of 10 000 Tibetan letters", "\xEF\xBB\xBF" + TibetanStack(10'000).toStdString(), slow},
      {"a stack of 10 000 after 28 pages of words", "\xEF\xBB\xBF" + WordsThenAStack(10'000).toStdString(), slow}};
  for (const CostlyText& c : TextsCostlyToEdit()) {
    files.emplace_back(c.name, "\xEF\xBB\xBF" + c.text.toStdString(), counted);
  }
  for (const auto& [name, bytes, refused] : files) {
    SCOPED_TRACE(name);
    WriteFile(file, bytes);
    RichTextBox box;
    box.SetDefaultFormat(CharFormat{QStringLiteral("Arial"), 11});
    box.setPlainText("Kept.");
    std::error_code error;
    EXPECT_FALSE(box.LoadFile(QString::fromStdString(file.string()), 1252, error));
    EXPECT_EQ(error, refused) << error.message();
    EXPECT_EQ(box.toPlainText(), "Kept.");
  }
  RichTextBox box;
  std::vector<std::error_code> said;
  box.onInsertRefused = [&said](std::error_code e, RichTextBox::Road) { said.push_back(e); };
  for (const auto& [stack, refused] : {std::pair(10'000, slow), std::pair(30'000, counted)}) {
    said.clear();
    auto data = std::make_unique<QMimeData>();
    data->setText(WordsThenAStack(stack));
    Paste(box, std::move(data));
    EXPECT_EQ(said, std::vector<std::error_code>{refused}) << stack;
    EXPECT_TRUE(box.IsBlank());
  }

  WriteFile(file, testing_support::OrdinaryPreface());
  std::error_code error;
  EXPECT_TRUE(box.LoadFile(QString::fromStdString(file.string()), 1252, error)) << error.message();
  EXPECT_TRUE(told && !told->error);
}

// What a key costs is the processor time its repaint takes, measured after
// a first paint of the box (which costs what no repaint does): a child
// whose every paint waits 0.2 s, and one whose first paint alone spins
// 0.5 s, take an ordinary text whose keys may cost 0.1 s; one whose every
// paint spins 0.2 s refuses it as too slow to edit.
TEST_F(LayoutProbeTest, AKeysCostIsTheProcessorTimeOfARepaintAfterTheFirstPaint) {
  const struct {
    const char* misbehaviour;
    std::error_code refused;
  } cases[] = {
      {"every paint waits", {}},
      {"the first paint spins", {}},
      {"every paint spins", LayoutProbeError::TooSlowToEdit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.misbehaviour);
    LayoutProbeProgram program = Child(c.misbehaviour, true);
    program.keyTime = std::chrono::milliseconds(100);
    const ScopedLayoutProbe probe(program);
    RichTextBox box;
    const std::error_code error = box.TakeFileBytes("{\\rtf1 A short note.}", 1252);
    EXPECT_EQ(error, c.refused) << error.message();
    EXPECT_EQ(box.toPlainText(), c.refused ? "" : "A short note.");
  }
}

// The child finds where the keys cost most, wherever that is: the typed
// letter it measures for a stack after pages of words and a longer
// paragraph, or after words in one paragraph, costs about what it costs for
// the stack alone (a key in the middle of the stack costs seven times one
// between words). (Its screen and cursor move, a few of the clock's 4 ms
// steps each, are too short to compare by a clock; where it paints and
// moves is tested by its choices, above.)
TEST_F(LayoutProbeTest, TheChildFindsWhereTheKeysCostMost) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoTibetan}));
  std::optional<LayoutVerdict> told;
  LayoutProbeProgram program = Child({}, true);
  program.onVerdict = [&told](const LayoutVerdict& v) { told = v; };
  program.keyTime = std::chrono::seconds(60);  // every key measured
  const ScopedLayoutProbe probe(program);
  const auto cost = [&told](const QString& text) {
    LayoutRequest request;
    request.mime = MimeText{MimeText::Kind::Plain, text};
    request.boxWidthInches = 9.5;
    request.scrollBarInches = 0.15;
    request.boxHeightInches = 1.5;
    told.reset();
    EXPECT_EQ(ProbeLayout(request).error, std::error_code());
    return told ? told->cost : LayoutCost{};
  };
  const LayoutCost alone = cost(TibetanStack(10'000));
  ASSERT_GT(alone.typingSeconds, 0);
  const struct {
    const char* name;
    QString text;
  } cases[] = {
      {"after pages of words and a longer paragraph", WordsThenAStack(10'000)},
      {"after words in its paragraph", RepeatText(QStringLiteral("word "), 8'000) + TibetanStack(10'000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LayoutCost found = cost(c.text);
    EXPECT_GT(found.typingSeconds, alone.typingSeconds / 4);
  }
}

// A paste or drop into a box whose text is too slow to edit by itself is
// refused for that text, not for what came in (one letter was refused as
// if it were too slow); a costly paste into an ordinary text is refused
// for itself.
TEST_F(LayoutProbeTest, ABoxTooSlowByItselfIsTheReasonAPasteIsRefused) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoTibetan}));
  LayoutProbeProgram program = Child({}, true);
  program.keyTime = kTestKeyTime;
  const ScopedLayoutProbe probe(program);
  RichTextBox box;
  box.show();
  std::vector<std::pair<std::error_code, RichTextBox::Road>> said;
  box.onInsertRefused = [&said](std::error_code e, RichTextBox::Road road) { said.emplace_back(e, road); };
  const auto letter = [] {
    auto data = std::make_unique<QMimeData>();
    data->setText(QStringLiteral("a"));
    return data;
  };
  // Too slow here by the child's measure (a key may take kTestKeyTime),
  // and past what the count lets a key cost; put in by code, as no road
  // would take them.
  for (const int stack : {10'000, 30'000}) {
    SCOPED_TRACE(stack);
    said.clear();
    box.SetRich(PlainToRich(TibetanStack(stack)));
    QApplication::processEvents();
    box.moveCursor(QTextCursor::End);
    Paste(box, letter());
    Drop(box, letter());
    const std::error_code content = LayoutProbeError::ContentTooSlow;
    EXPECT_EQ(said, (std::vector<std::pair<std::error_code, RichTextBox::Road>>{{content, RichTextBox::Road::Paste},
                                                                               {content, RichTextBox::Road::Drop}}));
  }

  said.clear();
  box.setPlainText("An ordinary line.");
  auto costly = std::make_unique<QMimeData>();
  costly->setText(TibetanStack(10'000));
  Paste(box, std::move(costly));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said.front().first, std::error_code(LayoutProbeError::TooSlowToEdit));
  EXPECT_EQ(box.toPlainText(), "An ordinary line.");
}

// The box takes the text the child answers with, and reads nothing itself:
// a child that answers with a text of its own has that text taken, on
// load, paste and drop alike.
TEST_F(LayoutProbeTest, TheBoxTakesTheChildsTextAndReadsNothingItself) {
  const ScopedLayoutProbe probe(Child("answer its own"));
  const std::filesystem::path file = dir_ / "other.rtf";
  WriteFile(file, "{\\rtf1 Something else.}");
  RichTextBox box;
  std::error_code error;
  ASSERT_TRUE(box.LoadFile(QString::fromStdString(file.string()), 1252, error)) << error.message();
  EXPECT_EQ(box.toPlainText(), "From the child.");
  box.moveCursor(QTextCursor::End);
  Paste(box, HtmlData("<p>Pasted.</p>"));
  EXPECT_EQ(box.toPlainText(), "From the child.From the child.");
}

// The request and the answer are files without a name, so nothing is left
// in a folder however the program ends, and a temporary folder that is
// missing or read-only is no reason to refuse a text.
TEST_F(LayoutProbeTest, TheRequestLeavesNothingInAnyFolder) {
  const std::filesystem::path file = dir_ / "preface.rtf";
  WriteFile(file, testing_support::OrdinaryPreface());
  const std::filesystem::path readOnly = dir_ / "read-only";
  std::filesystem::create_directory(readOnly);
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  for (const std::filesystem::path& temp : {readOnly, dir_ / "missing"}) {
    SCOPED_TRACE(temp.string());
    const testing_support::ScopedEnv tmp("TMPDIR", temp.string());
    const ScopedLayoutProbe probe(Child("unnamed"));
    RichTextBox box;
    std::error_code error;
    EXPECT_TRUE(box.LoadFile(QString::fromStdString(file.string()), 1252, error)) << error.message();
    EXPECT_EQ(box.Rich().paragraphs.size(), 44u);
  }
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
}

// While the box waits for its child, the program's events go on (timers
// fire, windows repaint) under a busy cursor, but no input reaches the
// windows (a move of the pointer waits until the text is in) and no window
// closes; the text comes in after.
TEST_F(LayoutProbeTest, WhileTheChildWorksTheWindowsRepaintButTakeNoInputAndStayOpen) {
  struct Watched final : public QWidget {
    int paints = 0;
    int moves = 0;
    void paintEvent(QPaintEvent*) override { ++paints; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
  };
  const std::filesystem::path fifo = dir_ / "word";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const testing_support::ScopedEnv word("LUMIVAR_TEST_PROBE_FIFO", fifo.string());
  Watched other;
  other.setMouseTracking(true);
  other.setGeometry(10, 10, 100, 100);
  other.show();
  QApplication::processEvents();
  const int paintsBefore = other.paints;
  const int movesBefore = other.moves;
  bool busy = false;
  bool closed = true;
  int paintsWhileWaiting = 0;
  int movesWhileWaiting = 0;
  // Once the window has repainted, the child is told to go on (as soon as
  // it listens): tried again at each turn of the event loop until then.
  std::function<void()> tell = [&] {
    paintsWhileWaiting = other.paints - paintsBefore;
    movesWhileWaiting = other.moves - movesBefore;
    const int fd = paintsWhileWaiting > 0 ? ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK) : -1;
    if (fd < 0) {
      QTimer::singleShot(10, &other, tell);  // none once the widget is gone
      return;
    }
    if (::write(fd, "go", 2) != 2) ADD_FAILURE() << "no word written";
    ::close(fd);
  };
  // As the wait begins: a close, and the pointer moved over the window (the
  // window system hands the move on when the program next takes input).
  QTimer::singleShot(0, &other, [&] {
    busy = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    closed = other.close();
    QCursor::setPos(other.mapToGlobal(QPoint(50, 50)));
    other.update();
    QTimer::singleShot(10, &other, tell);
  });
  const ScopedLayoutProbe probe(Child("wait for word"));
  RichTextBox box;
  EXPECT_FALSE(box.TakeFileBytes("{\\rtf1 Waited for.}", 1252));
  EXPECT_TRUE(busy);
  EXPECT_GE(paintsWhileWaiting, 1);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(other.isVisible());
  EXPECT_EQ(movesWhileWaiting, 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(box.toPlainText(), "Waited for.");
  // The move was real: it comes once the text is in.
  QApplication::processEvents();
  EXPECT_GE(other.moves - movesBefore, 1);
  EXPECT_TRUE(other.close());
}

// The child dies with the program that started it, however that ends.
TEST_F(LayoutProbeTest, TheChildDiesWithItsParent) {
  const std::filesystem::path fifo = dir_ / "pid";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  QProcess parent;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LUMIVAR_TEST_PROBE_FIFO", QString::fromStdString(fifo.string()));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  parent.setProcessEnvironment(environment);
  parent.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
               {QStringLiteral("--probe-parent")});
  ASSERT_TRUE(parent.waitForStarted());
  // The child (the parent's layout check, sleeping) says its process id.
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  std::string said;
  for (;;) {
    pollfd wait{fd, POLLIN, 0};
    ASSERT_GT(::poll(&wait, 1, 60'000), 0) << "no child said its process id";
    char buffer[32];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) said.append(buffer, static_cast<std::size_t>(n));
    if (said.find('\n') != std::string::npos) break;
    ASSERT_NE(n, 0) << "the child closed the pipe without its process id";
  }
  ::close(fd);
  const pid_t child = static_cast<pid_t>(std::stol(said));
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  ASSERT_GE(pidfd, 0);
  parent.kill();
  ASSERT_TRUE(parent.waitForFinished());
  // The child sleeps for an hour: dead within a minute, it died with its
  // parent. Should it live, it is killed here.
  pollfd gone{pidfd, POLLIN, 0};
  const bool died = ::poll(&gone, 1, 60'000) == 1;
  EXPECT_TRUE(died) << "the child outlived its parent";
  if (!died) ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
  ::close(pidfd);
}

// Processor time spent for `time`.
void Spin(std::chrono::milliseconds time) {
  const auto spent = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  };
  const auto until = spent() + time;
  while (spent() < until) {
  }
}

// In a child, every paint of a text box's page costs what it is told: the
// first `first` of processor time, each after it `each`, and each waits
// `wait` (no processor time).
class PaintCost final : public QObject {
 public:
  PaintCost(std::chrono::milliseconds first, std::chrono::milliseconds each, std::chrono::milliseconds wait)
      : QObject(QCoreApplication::instance()), first_(first), each_(each), wait_(wait) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && dynamic_cast<RichTextBox*>(watched->parent())) {
      Spin(painted_ ? each_ : first_);
      std::this_thread::sleep_for(wait_);
      painted_ = true;
    }
    return false;
  }

 private:
  std::chrono::milliseconds first_;
  std::chrono::milliseconds each_;
  std::chrono::milliseconds wait_;
  bool painted_ = false;
};

// What a child that answers by itself says a text costs: one page, well
// within every limit.
constexpr LayoutCost kCheap{1, 0.5, 7, 0.01, 0.01, 0.01};

// The child's misbehaviours, named by the word after the argument.
int ServeAsChild(int argc, char** argv) {
  const std::string misbehaviour = argc >= 3 ? argv[2] : "";
  const auto answer = [](const std::string& line) {
    if (::write(1, line.data(), line.size()) < 0) return 1;
    return 0;
  };
  // A taken answer: its head (the verdict, its value, then the cost: the
  // printed pages, the box's pages, the width of its lines, and what a
  // repaint, a cursor move and a typed letter cost), then the text.
  const auto head = [](const LayoutCost& cost) {
    wire::Writer out;
    out.U8(0);
    out.I32(0);
    out.I32(cost.printedPages);
    out.F64(cost.boxPages);
    out.F64(cost.lineInches);
    out.F64(cost.screenSeconds);
    out.F64(cost.cursorSeconds);
    out.F64(cost.typingSeconds);
    return out;
  };
  const auto taken = [&answer, &head](const RichText& text, const LayoutCost& cost = kCheap,
                                      const std::string& after = {}) {
    wire::Writer out = head(cost);
    out.Text(text);
    return answer("LUMIVAR-LAYOUT-ANSWER 4\n" + out.Take() + after);
  };
  if (misbehaviour == "sleep") std::this_thread::sleep_for(std::chrono::seconds(60));
  if (misbehaviour == "sleep and tell") {
    // Says its process id where the test waits for it, then sleeps for far
    // longer than the test waits for it to die.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (const char* fifo = std::getenv("LUMIVAR_TEST_PROBE_FIFO")) {
      if (std::FILE* f = std::fopen(fifo, "w")) {
        std::fputs(pid.c_str(), f);
        std::fclose(f);
      }
    }
    std::this_thread::sleep_for(std::chrono::hours(1));
  }
  if (misbehaviour == "wait for word") {
    // Goes on only once the test says so, through a named pipe.
    const char* fifo = std::getenv("LUMIVAR_TEST_PROBE_FIFO");
    std::FILE* f = fifo ? std::fopen(fifo, "r") : nullptr;
    if (!f || std::fgetc(f) == EOF) return 1;
    std::fclose(f);
  }
  if (misbehaviour == "spin" || misbehaviour == "spin past the signals") {
    if (misbehaviour == "spin past the signals") {
      std::signal(SIGPROF, SIG_IGN);
      std::signal(SIGXCPU, SIG_IGN);
    }
    volatile unsigned long long n = 0;
    for (;;) n = n + 1;
  }
  if (misbehaviour == "unnamed") {
    // The request and the answer are files without a name: nothing to
    // leave behind in any folder.
    struct stat in{};
    struct stat out{};
    if (::fstat(0, &in) != 0 || ::fstat(1, &out) != 0 || in.st_nlink != 0 || out.st_nlink != 0) return 1;
  }
  if (misbehaviour == "garbage") return answer("the pages are many\n");
  if (misbehaviour == "negative") return taken(RichText{}, {-5, 1, 7, 0, 0, 0});
  if (misbehaviour == "huge") {
    // Claims 2^60 paragraphs in a few bytes.
    wire::Writer out = head(kCheap);
    out.U64(std::uint64_t{1} << 60);
    return answer("LUMIVAR-LAYOUT-ANSWER 4\n" + out.Take());
  }
  if (misbehaviour == "answer its own") return taken(PlainToRich(QStringLiteral("From the child.")));
  // Answers that lie: a text past what a text may hold (40 000 paragraphs'
  // ends in one run; 300 001 characters), one larger than any answer may be
  // (a font name of 9 million characters, twice the largest text's bytes),
  // one with bytes after it, and
  // texts taken that cost more than a text may. And the largest answer a
  // text within the limits makes.
  const auto one = [](const QString& run, const QString& font = QStringLiteral("Arial")) {
    RichText text;
    text.paragraphs.push_back(RichParagraph{});
    text.paragraphs.back().runs.push_back({run, CharFormat{font, 10}});
    return text;
  };
  if (misbehaviour == "paragraph ends") return taken(one(QString(40'000, u'\n')));
  if (misbehaviour == "characters") return taken(one(QString(300'001, u'a')));
  if (misbehaviour == "larger than an answer") {
    return taken(one(QStringLiteral("a"), QString(static_cast<qsizetype>(wire::kLargestTextBytes / 2), u'F')));
  }
  if (misbehaviour == "the largest text") return taken(LargestText());
  if (misbehaviour == "bytes after") return taken(PlainToRich(QStringLiteral("Then more.")), {1, 0.5, 7, 0, 0, 0}, "x");
  if (misbehaviour == "too long") return taken(PlainToRich(QStringLiteral("Long.")), {1, 5000, 7, 0, 0, 0});
  if (misbehaviour == "too many printed pages") return taken(PlainToRich(QStringLiteral("Long.")), {5000, 1, 7, 0, 0, 0});
  if (misbehaviour == "too slow to edit") return taken(PlainToRich(QStringLiteral("Slow.")), {1, 1, 7, 0, 0, 5});
  if (misbehaviour == "fail") return 1;
  // Failures as the child reads (before it makes its application, whose
  // fonts cost each child a fifth of a second more).
  if (misbehaviour == "crash") std::abort();
  if (misbehaviour == "killed") std::raise(SIGKILL);  // as the system does when memory runs out
  if (misbehaviour == "allocate where no exception may pass" || misbehaviour == "allocate") {
    // The request read as the child reads it, and then: 8 GB, past the
    // child's cap at once, where no exception may pass; or address space
    // only (untouched), up to 64 GB: past the child's cap long before, and
    // ends without a refusal should the cap be dropped.
    return ServeLayoutProbe(argc, argv, [&misbehaviour] {
      std::vector<std::unique_ptr<char[]>> blocks;
      if (misbehaviour == "allocate where no exception may pass") {
        [&blocks]() noexcept { blocks.emplace_back(new char[std::size_t{8} << 30]); }();
      }
      for (int i = 0; i < 1024; ++i) {
        blocks.emplace_back(new char[std::size_t{64} << 20]);
        blocks.back()[0] = 1;
      }
    });
  }
  return ServeLayoutProbe(argc, argv, [&misbehaviour] {
    settings::InstallFontSubstitutions();
    // Paints that cost more than a key may, each or the first alone.
    using std::chrono::milliseconds;
    if (misbehaviour == "every paint waits") {
      QCoreApplication::instance()->installEventFilter(new PaintCost(milliseconds(0), milliseconds(0), milliseconds(200)));
    }
    if (misbehaviour == "every paint spins") {
      QCoreApplication::instance()->installEventFilter(new PaintCost(milliseconds(200), milliseconds(200), milliseconds(0)));
    }
    if (misbehaviour == "the first paint spins") {
      QCoreApplication::instance()->installEventFilter(new PaintCost(milliseconds(500), milliseconds(0), milliseconds(0)));
    }
  });
}

}  // namespace

// A program that waits for its layout check's child, sleeping (the test
// kills it meanwhile).
int ServeAsParent(int argc, char** argv) {
  QApplication app(argc, argv);
  LayoutProbeProgram program = Child("sleep and tell");
  program.deadline = std::chrono::seconds(120);
  const ScopedLayoutProbe probe(program);
  return ProbeLayout(LayoutRequest::OfFile("{\\rtf1 a}")).error ? 1 : 0;
}

int main(int argc, char** argv) {
  if (IsLayoutProbe(argc, argv)) return ServeAsChild(argc, argv);
  if (argc >= 2 && std::string_view(argv[1]) == "--probe-parent") return ServeAsParent(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
