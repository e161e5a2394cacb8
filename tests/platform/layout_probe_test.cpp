// A text from a file, a paste or a drop is laid out in full in a child
// process before it enters a box: an ordinary text comes in, a text that
// costs too much to lay out is refused within the child's deadline, and a
// child that hangs, eats memory, crashes or answers nonsense refuses the
// text, never takes it and never takes the box down.
//
// The child is this test program, started again with the layout check's
// argument (main() below serves it); a word after the argument makes the
// child misbehave in one way.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "document_fixture.h"
#include "platform/document/layout_probe.h"
#include "platform/document/rich_text_box.h"
#include "platform/document/rtf.h"
#include "platform/document/text_extent.h"
#include "settings/locale_fonts.h"
#include "support/mime_into_box.h"
#include "support/ordinary_preface.h"
#include "support/temp_dir.h"
#include "support/unheld_script.h"

namespace {

using namespace platform::doc;

using document_fixture::App;
using testing_support::WriteFile;

std::string Repeat(const std::string& piece, std::size_t n) {
  std::string s;
  s.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) s += piece;
  return s;
}

// The child: this program, with less processor time than the program's so
// that each refusal for time costs the test two seconds of it; `generous`
// for a test of what the child decides, not of how soon.
LayoutProbeProgram Child(const std::string& misbehaviour = {}, bool generous = false) {
  LayoutProbeProgram program;
  program.executable = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string());
  program.arguments = {kLayoutProbeArgument};
  if (!misbehaviour.empty()) program.arguments << QString::fromStdString(misbehaviour);
  program.processorTime = std::chrono::seconds(generous ? 120 : 2);
  program.deadline = std::chrono::seconds(generous ? 240 : 6);
  return program;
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

// The child's verdict is the text's layout: paragraphs 22 inches apart are
// taken up to the last count that lays out within kMaxTextPages pages and
// refused, as too long, from the next one on.
TEST_F(LayoutProbeTest, TheChildRefusesATextLongerThanThePagesATextMayHave) {
  const ScopedLayoutProbe probe(Child({}, true));
  const auto spaced = [](std::size_t n) {
    return ReadRtf("{\\rtf1 " + Repeat("\\pard\\sb31680\\sa31680 a\\par ", n) + "}");
  };
  // The first count past the limit, laid out here and bisected below a cap
  // that a dropped limit fails at instead of running on.
  std::size_t low = 1;
  std::size_t past = 1024;
  ASSERT_TRUE(MeasureLayout(spaced(low), 7).WithinLimits());
  ASSERT_FALSE(MeasureLayout(spaced(past), 7).WithinLimits());
  while (low + 1 < past) {
    const std::size_t mid = (low + past) / 2;
    (MeasureLayout(spaced(mid), 7).WithinLimits() ? low : past) = mid;
  }
  EXPECT_EQ(ProbeLayout(spaced(low), 7), std::error_code());
  EXPECT_EQ(ProbeLayout(spaced(past), 7), std::error_code(RichTextError::TooLong));
}

// A child that does not answer as it should refuses the text: the reason
// is said, and the box keeps its text, on load, paste and drop alike.
TEST_F(LayoutProbeTest, AChildThatFailsRefusesTheText) {
  const struct {
    const char* misbehaviour;
    std::error_code refused;
  } cases[] = {
      {"sleep", LayoutProbeError::TooSlow},
      {"allocate", LayoutProbeError::TooMuchMemory},
      {"allocate where no exception may pass", LayoutProbeError::TooMuchMemory},
      {"killed", LayoutProbeError::TooMuchMemory},
      {"crash", LayoutProbeError::Failed},
      {"garbage", LayoutProbeError::Failed},
      {"negative", LayoutProbeError::Failed},
      {"fail", LayoutProbeError::Failed},
  };
  const std::filesystem::path file = dir_ / "short.rtf";
  WriteFile(file, "{\\rtf1 A short note.}");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.misbehaviour);
    const ScopedLayoutProbe probe(Child(c.misbehaviour));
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
    EXPECT_EQ(said, (std::vector<std::error_code>{c.refused, c.refused}));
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

// The child's misbehaviours, named by the word after the argument.
int ServeAsChild(int argc, char** argv) {
  const std::string misbehaviour = argc >= 3 ? argv[2] : "";
  const auto answer = [](const std::string& line) {
    if (::write(1, line.data(), line.size()) < 0) return 1;
    return 0;
  };
  if (misbehaviour == "sleep") std::this_thread::sleep_for(std::chrono::seconds(60));
  if (misbehaviour == "garbage") return answer("the pages are many\n");
  if (misbehaviour == "negative") return answer("LUMIVAR-LAYOUT-ANSWER -5 1.000\n");
  if (misbehaviour == "fail") return 1;
  return ServeLayoutProbe(argc, argv, [&misbehaviour] {
    settings::InstallFontSubstitutions();
    if (misbehaviour == "crash") std::abort();
    if (misbehaviour == "killed") std::raise(SIGKILL);  // as the system does when memory runs out
    if (misbehaviour == "allocate where no exception may pass") {
      // 8 GB, past the child's cap at once.
      std::vector<std::unique_ptr<char[]>> kept;
      [&kept]() noexcept { kept.emplace_back(new char[std::size_t{8} << 30]); }();
    }
    if (misbehaviour == "allocate") {
      // Address space only (untouched), up to 64 GB: past the child's cap
      // long before, and ends without a refusal should the cap be dropped.
      std::vector<std::unique_ptr<char[]>> blocks;
      for (int i = 0; i < 1024; ++i) {
        blocks.emplace_back(new char[std::size_t{64} << 20]);
        blocks.back()[0] = 1;
      }
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (IsLayoutProbe(argc, argv)) return ServeAsChild(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
