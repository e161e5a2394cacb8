// A text box on a screen of 120 dots to the inch (its own main() sets the
// screen up) shows a paragraph's indents, spacing and tab stops where they
// print, in inches, keeps them in the twips they came in with, and writes
// and reads HTML's margins in CSS pixels, 96 to the inch.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/rich_text_box.h"
#include "document_fixture.h"
#include "support/mime_into_box.h"
#include "support/tab_columns.h"

namespace {

using namespace doc;
using document_fixture::App;
using document_fixture::PrefaceRtf;
using document_fixture::Margins;
using document_fixture::MarginsOf;
using testing_support::ExpectPrintedAsInTheBox;
using testing_support::From;

const std::string kPreface = PrefaceRtf(
    "\\pard\\sa240 Top line of the preface\\par"
    "\\pard\\li720\\fi-360\\sb480\\tx2160\\tx4320 Hanging\\tab Link\\tab Load\\line Below\\tab Row 0\\tab 5 %\\par"
    "\\pard\\li1440\\ri720\\fi357\\sb97 First line in\\line Then at the indent\\par ");

// Indents, spacing and tab columns stand in the box where the preview and
// the PDF print them, from the text's left edge and the line above.
TEST(BoxAt120DpiTest, IndentsSpacingAndTabsPrintWhereTheBoxShowsThem) {
  App();
  RichTextBox box;
  ASSERT_EQ(box.logicalDpiX(), 120);
  box.SetDefaultFormat(CharFormat{"Arial", 11});
  ASSERT_FALSE(box.TakeFileBytes(kPreface, 1252));
  ExpectPrintedAsInTheBox(box, From::TextEdge);

  // And come back in the twips they came in with.
  const RichText held = box.Rich();
  ASSERT_EQ(held.paragraphs.size(), 3u);
  EXPECT_EQ(MarginsOf(held.paragraphs[1]), (Margins{720, 0, -360, 480, 0}));
  EXPECT_EQ(held.paragraphs[1].tabStops, (std::vector<Twips>{2160, 4320}));
  EXPECT_EQ(MarginsOf(held.paragraphs[2]), (Margins{1440, 720, 357, 97, 0}));
}

// The HTML of a copy says a paragraph's margins in CSS pixels (48 for half
// an inch), and HTML pasted into a box is read so.
TEST(BoxAt120DpiTest, TheHtmlOfACopyAndOfAPasteIsInCssPixels) {
  App();
  RichTextBox box;
  ASSERT_FALSE(box.TakeFileBytes(PrefaceRtf("\\pard Top\\par\\pard\\li720\\ri360\\fi-360\\sb240\\sa120 Indented\\par "), 1252));
  box.selectAll();
  QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
  const QString html = QGuiApplication::clipboard()->mimeData()->html();
  for (const char* margin : {"margin-left:48px", "margin-right:24px", "text-indent:-24px", "margin-top:16px",
                             "margin-bottom:8px"}) {
    EXPECT_TRUE(html.contains(QString::fromLatin1(margin))) << margin << " in " << html.toStdString();
  }
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->text(), "Top\nIndented");

  // The HTML alone, pasted as another program's (a paragraph pasted whole
  // keeps its format).
  RichTextBox other;
  auto data = std::make_unique<QMimeData>();
  data->setHtml(html);
  testing_support::Paste(other, std::move(data));
  ASSERT_GE(other.Rich().paragraphs.size(), 2u);
  const RichParagraph pasted = other.Rich().paragraphs[1];
  EXPECT_EQ(pasted.PlainText(), "Indented");
  EXPECT_EQ(MarginsOf(pasted), (Margins{720, 360, -360, 240, 120}));
}

}  // namespace

int main(int argc, char** argv) {
  // Every window of this program on a screen of 120 dots to the inch.
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" LUMIVAR_SOURCE_DIR "/tests/document/screen-120dpi.json");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
