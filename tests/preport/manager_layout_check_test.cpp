// The report manager's preface with the layout check installed, as the
// program runs it: Get Text from File and a paste of a text that costs too
// much to lay out are refused with the reason and the file's name, the
// preface as it was; an ordinary preface loads and prints page for page as
// it does without the check. The check's child is this test program (main()
// below serves it).
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrinter>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/machine_locale.h"
#include "core/report_road.h"
#include "core/text_lookup.h"
#include "document/layout_probe.h"
#include "document/layout_probe_child.h"
#include "document/program_printer.h"
#include "document/rich_text.h"
#include "document/rich_text_box.h"
#include "document/text_extent.h"
#include "document/text_limits.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preview.h"
#include "preport/report_page.h"
#include "preport/window/frm_preport_manager.h"
#include "settings/locale_fonts.h"
#include "settings/settings_globals.h"
#include "support/encoded_texts.h"
#include "support/mime_into_box.h"
#include "support/needed_fonts.h"
#include "support/ordinary_preface.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace {

using preport::FrmPReportManager;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

std::string Repeat(const std::string& piece, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += piece;
  return s;
}

class ManagerLayoutCheckTest : public ::testing::Test {
 protected:
  ManagerLayoutCheckTest() {
    testing_support::App();
    settings::InstallFontSubstitutions();
    gLCID = 1033;
    BindStringLibraries();
    gAutoReportMode = 0;
    gPReportLayoutSet = 0;
  }

  QString File(const char* name) const { return QString::fromStdString((dir_ / name).string()); }

  // The preface loaded through Get Text from File; the pages it previews at.
  int LoadAndPreview(FrmPReportManager& manager, const char* file) {
    seam_.ChooseFilesAnswer(QStringList{File(file)});
    manager.cmdOpenRTF_Click();
    int pages = 0;
    seam_.HandleModal([&pages](QDialog& dialog) {
      pages = dynamic_cast<preport::FrmPReportPreview&>(dialog).document().pageCount();
      return 0;
    });
    manager.cmdPrintPreview_Click();
    return pages;
  }

  // The child as the program installs it: its processor time, and the
  // paper the printed report would print the text on now; `generous` for a
  // test of what the child decides, not of how soon.
  static doc::LayoutProbeProgram Child(bool generous = false) {
    doc::LayoutProbeProgram program{
        .executable = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
        .arguments = {doc::kLayoutProbeArgument},
        .paper = [] { return doc::PageAsPaper(preport::TextsPage()); }};
    if (generous) program.processorTime = std::chrono::seconds(60);
    // Ended by itself or at its processor time, however loaded the machine.
    program.deadline = std::chrono::seconds(120);
    return program;
  }

  // The preface after `road` brought a text into it (through a seam of its
  // own, where the road scripts its steps and the answer to a message that
  // may come): refused with a message
  // that begins with `refusal` and the preface kept as it was, or taken
  // within the limits a text has (paragraphs, and pages printed on the paper).
  void RefusedOrWithinLimits(const std::function<void(platform::ui::ScriptedSeam&)>& road, const QString& refusal) {
    platform::ui::ScriptedSeam seam;
    const platform::ui::ScopedSeam installed(seam);
    FrmPReportManager manager;
    manager.cmdPreSum_Click(1);
    manager.txtRTF(1)->setPlainText("Kept.");
    manager.txtRTF(1)->moveCursor(QTextCursor::End);
    current_ = &manager;
    road(seam);
    current_ = nullptr;
    if (!seam.messageTexts().isEmpty()) {
      EXPECT_TRUE(seam.messageTexts().last().startsWith(refusal)) << seam.messageTexts().last().toStdString();
      EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), "Kept.");
      return;
    }
    const std::size_t paragraphs = manager.PrefaceSummary(1).paragraphs.size();
    EXPECT_LE(paragraphs, doc::kMaxFileParagraphs);
    platform::ui::ScriptedSeam preview;  // the answer to a message that did not come stays unused
    const platform::ui::ScopedSeam previewInstalled(preview);
    int pages = 0;
    preview.HandleModal([&pages](QDialog& dialog) {
      pages = dynamic_cast<preport::FrmPReportPreview&>(dialog).document().pageCount();
      return 0;
    });
    manager.cmdPrintPreview_Click();
    EXPECT_LE(pages, doc::kMaxPrintedPages + 2) << paragraphs;  // the cover and contents besides
  }

  FrmPReportManager* current_ = nullptr;

  TempDir dir_;
  TempDir data_;
  TempDir hives_;
  ScopedEnv dataEnv_{"LUMIVAR_DATA_DIR", data_.path().string()};
  ScopedEnv hivesEnv_{"LUMIVAR_REGISTRY_DIR", hives_.path().string()};
  platform::ui::ScriptedSeam seam_;
  platform::ui::ScopedSeam installed_{seam_};
};

TEST_F(ManagerLayoutCheckTest, AnOrdinaryPrefacePrintsPageForPageWithTheCheck) {
  WriteFile(dir_ / "preface.rtf", testing_support::OrdinaryPreface());
  int without = 0;
  {
    FrmPReportManager manager;
    manager.cmdPreSum_Click(1);
    without = LoadAndPreview(manager, "preface.rtf");
  }
  const doc::ScopedLayoutProbe probe(Child());
  FrmPReportManager manager;
  manager.cmdPreSum_Click(1);
  EXPECT_EQ(LoadAndPreview(manager, "preface.rtf"), without);
  EXPECT_GE(without, 4);  // the cover and contents, then the preface's pages
  EXPECT_TRUE(seam_.messageTexts().isEmpty());
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

TEST_F(ManagerLayoutCheckTest, ACostlyTextIsRefusedNamingTheFileOrThePaste) {
  const doc::ScopedLayoutProbe probe(Child());
  WriteFile(dir_ / "spaces.rtf", "{\\rtf1\\fs3276 " + Repeat("\\~", 3400) + "}");
  FrmPReportManager manager;
  manager.cmdPreSum_Click(1);
  manager.txtRTF(1)->setPlainText("Kept.");
  seam_.ChooseFilesAnswer(QStringList{File("spaces.rtf")});
  seam_.AnswerMessage(platform::ui::kOk);
  manager.cmdOpenRTF_Click();
  ASSERT_EQ(seam_.messageTexts().size(), 1);
  const QString said = seam_.messageTexts().front();
  EXPECT_TRUE(said.startsWith("The text could not be read from " + File("spaces.rtf") + " (")) << said.toStdString();
  EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), "Kept.");

  auto data = std::make_unique<QMimeData>();
  data->setHtml(QString::fromStdString("<p style=\"font-size:1638pt\">" + Repeat("&nbsp;", 3400) + "</p>"));
  QGuiApplication::clipboard()->setMimeData(data.release());
  seam_.AnswerMessage(platform::ui::kOk);
  manager.txtRTF(1)->paste();
  ASSERT_EQ(seam_.messageTexts().size(), 2);
  EXPECT_TRUE(seam_.messageTexts().last().startsWith("The pasted text could not be inserted (")) << seam_.messageTexts().last().toStdString();
  EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), "Kept.");
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}


// The shapes found from outside, each by its real road into the preface
// (Get Text from File, a paste, a drop), with the program as the check's
// child: each is refused, or taken within the limits, within seconds.
TEST_F(ManagerLayoutCheckTest, OutsideShapesAreRefusedOrTakenWithinTheLimits) {
  const doc::ScopedLayoutProbe probe(Child());
  const auto spacedBreaks = [](const char* unit, std::size_t n) {
    return "{\\rtf1\\ansi\\uc1\\pard\\sb31680\\sa31680\\fs2 Preface" + Repeat(unit, n) + "end\\par}";
  };
  const struct {
    const char* name;
    std::string rtf;
  } files[] = {
      {"29 000 line feeds 22 inches apart", spacedBreaks("x\\u10?", 29'000)},
      {"3000 line feeds 22 inches apart", spacedBreaks("x\\u10?", 3'000)},
      {"29 000 carriage returns 22 inches apart", spacedBreaks("x\\u13?", 29'000)},
      {"3000 carriage returns 22 inches apart", spacedBreaks("x\\u13?", 3'000)},
      {"3000 paragraph separators 22 inches apart", spacedBreaks("x\\u8233?", 3'000)},
  };
  for (const auto& c : files) {
    SCOPED_TRACE(c.name);
    WriteFile(dir_ / "shape.rtf", c.rtf);
    RefusedOrWithinLimits(
        [this](platform::ui::ScriptedSeam& seam) {
          seam.ChooseFilesAnswer(QStringList{File("shape.rtf")});
          seam.AnswerMessage(platform::ui::kOk);
          current_->cmdOpenRTF_Click();
        },
        "The text could not be read from " + File("shape.rtf") + " (");
  }

  std::string rules;
  for (int i = 0; i < 30'000; ++i) rules += ".c" + std::to_string(i) + "{color:#123456}\n";
  const struct {
    const char* name;
    std::string html;
  } pastes[] = {
      {"12 000 cells closed by a stray end tag", Repeat("<table><tr><td></x>", 12'000)},
      {"an unclosed script before 12 000 tables", "<script>" + Repeat("<table><tr><td>x</td></tr></table>", 12'000)},
      {"an unclosed style before 12 000 tables", "<style>" + Repeat("<table><tr><td>x</td></tr></table>", 12'000)},
      {"30 000 style rules and 10 000 paragraphs", "<style>" + rules + "</style>" + Repeat("<p class=c1>x</p>", 10'000)},
  };
  for (const auto& c : pastes) {
    SCOPED_TRACE(c.name);
    const auto data = [&c] {
      auto mime = std::make_unique<QMimeData>();
      mime->setHtml(QString::fromStdString(c.html));
      return mime;
    };
    RefusedOrWithinLimits(
        [this, &data](platform::ui::ScriptedSeam& seam) {
          seam.AnswerMessage(platform::ui::kOk);
          QGuiApplication::clipboard()->setMimeData(data().release());
          current_->txtRTF(1)->paste();
        },
        "The pasted text could not be inserted (");
    RefusedOrWithinLimits(
        [this, &data](platform::ui::ScriptedSeam& seam) {
          seam.AnswerMessage(platform::ui::kOk);
          current_->show();
          QApplication::processEvents();
          testing_support::Drop(*current_->txtRTF(1), data());
        },
        "The dropped text could not be inserted (");
  }
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

// Get Text from File, with the program as the check's child, reads a
// plain-text file as its editor wrote it on a Western and a Japanese
// machine: UTF-8 and marked UTF-16 as written, other bytes in the
// machine's code page.
TEST_F(ManagerLayoutCheckTest, APlainTextFileReadsAsWrittenOnEitherMachine) {
  const doc::ScopedLayoutProbe probe(Child());
  for (const testing_support::EncodedText& file : testing_support::EncodedTexts()) {
    SCOPED_TRACE(file.name);
    const core::ScopedMachineLocale machine(file.codePage == 932 ? 1041 : 1033);
    WriteFile(dir_ / "text.txt", file.bytes);
    FrmPReportManager manager;
    manager.cmdPreSum_Click(1);
    seam_.ChooseFilesAnswer(QStringList{File("text.txt")});
    manager.cmdOpenRTF_Click();
    testing_support::ExpectReadAsWritten(manager.PrefaceSummary(1), file, manager.txtRTF(1)->DefaultFormat());
  }
  EXPECT_TRUE(seam_.messageTexts().isEmpty());
}

// The child lays a text out in a box like the preface box as the text
// will stand in it: its lines as wide as the box's once the text is in
// (narrower by the scroll bar the text brings when it is taller than the
// box), in the box's own format (Arial 11), after the text already in it,
// so that it is exactly as high there as in the box, on every road.
TEST_F(ManagerLayoutCheckTest, TheChildLaysTheTextOutAsThePrefaceBoxWill) {
  std::optional<doc::LayoutVerdict> told;
  doc::LayoutProbeProgram program = Child();
  program.onVerdict = [&told](const doc::LayoutVerdict& verdict) { told = verdict; };
  const doc::ScopedLayoutProbe probe(program);
  const std::string sentence = "The links of the second site carried most of the traffic, and their delay stayed low ";
  WriteFile(dir_ / "tall.rtf", testing_support::OrdinaryPreface());
  WriteFile(dir_ / "short.rtf", "{\\rtf1\\fs20 " + Repeat(sentence, 3) + "}");
  WriteFile(dir_ / "plain.txt", Repeat(Repeat(sentence, 2) + "\r\n", 12));
  const auto load = [this](const char* name) {
    return [this, name](FrmPReportManager& manager) {
      seam_.ChooseFilesAnswer(QStringList{File(name)});
      manager.cmdOpenRTF_Click();
    };
  };
  const auto paste = [&sentence](bool html) {
    return [&sentence, html](FrmPReportManager& manager) {
      doc::RichTextBox& box = *manager.txtRTF(1);
      box.setPlainText(QString::fromStdString(Repeat(sentence + "\n", 6)));
      box.moveCursor(QTextCursor::End);
      auto data = std::make_unique<QMimeData>();
      const QString lines = QString::fromStdString(Repeat(sentence + "\n", 6));
      if (html) {
        data->setHtml("<p style=\"font-size:14pt\">" + QString(lines).replace("\n", "</p><p>") + "</p>");
      } else {
        data->setText(lines);
      }
      testing_support::Paste(box, std::move(data));
    };
  };
  const struct {
    const char* name;
    std::function<void(FrmPReportManager&)> road;
    bool taller;  // than the box
  } roads[] = {
      {"an RTF file taller than the box", load("tall.rtf"), true},
      {"an RTF file shorter than the box", load("short.rtf"), false},
      {"a plain-text file, in the box's format", load("plain.txt"), true},
      {"HTML pasted after the text in the box", paste(true), true},
      {"plain text pasted after the text in the box, in its format", paste(false), true},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.name);
    FrmPReportManager manager;
    manager.show();
    manager.cmdPreSum_Click(1);
    QApplication::processEvents();
    told.reset();
    r.road(manager);
    QApplication::processEvents();
    const doc::RichTextBox& box = *manager.txtRTF(1);
    ASSERT_TRUE(told && !told->error) << (told ? told->error.message() : "no verdict");
    EXPECT_EQ(box.verticalScrollBar()->isVisible(), r.taller);
    EXPECT_NEAR(told->cost.lineInches * box.logicalDpiX(), box.document()->pageSize().width(), 1);
    EXPECT_NEAR(told->cost.boxPages * doc::kMeasurePageHeight / doc::kTwipsPerInch *
                    box.logicalDpiY(),
                box.document()->size().height(), 1);
  }
  EXPECT_TRUE(seam_.messageTexts().isEmpty());
}

// A paste into a preface whose text is too slow to edit by itself is
// refused naming that text, not the pasted letter; a costly paste into an
// ordinary preface names the paste and its reason.
TEST_F(ManagerLayoutCheckTest, APasteIntoATextTooSlowByItselfNamesThatText) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoTibetan}));
  const doc::ScopedLayoutProbe probe(Child());
  // A stack of Tibetan letters, one cluster, of as many letters as a text
  // may hold of a shaped script.
  QString stack(QChar(0x0F40));
  for (std::size_t i = 1; i < doc::kMaxShapedCharacters; ++i) stack += QChar(static_cast<char16_t>(0x0F90 + i % 40));
  FrmPReportManager manager;
  manager.cmdPreSum_Click(1);
  doc::RichTextBox& box = *manager.txtRTF(1);
  box.SetRich(doc::PlainToRich(stack));  // by code: no road takes it
  box.moveCursor(QTextCursor::End);
  auto letter = std::make_unique<QMimeData>();
  letter->setText("a");
  seam_.AnswerMessage(platform::ui::kOk);
  testing_support::Paste(box, std::move(letter));
  ASSERT_EQ(seam_.messageTexts().size(), 1);
  EXPECT_TRUE(seam_.messageTexts().front().startsWith(
      "The pasted text could not be inserted: the text already in this box takes more than 0.3 s a key"))
      << seam_.messageTexts().front().toStdString();
  EXPECT_EQ(box.toPlainText(), stack);

  box.setPlainText("An ordinary line.");
  auto costly = std::make_unique<QMimeData>();
  costly->setText(stack);
  seam_.AnswerMessage(platform::ui::kOk);
  testing_support::Paste(box, std::move(costly));
  ASSERT_EQ(seam_.messageTexts().size(), 2);
  EXPECT_TRUE(seam_.messageTexts().last().startsWith("The pasted text could not be inserted (")) << seam_.messageTexts().last().toStdString();
  EXPECT_EQ(box.toPlainText(), "An ordinary line.");
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

// The pages a text prints are counted on the paper Printer Setup chose: a
// preface of 72-point words taken on Letter (some 240 pages) is refused on
// A6, where it prints seven times as many. A page the report cannot be laid
// out on (A9, kept by Printer Setup for the charts) is not the report's: the
// text is counted on the locale's paper, as nothing chosen, and taken.
TEST_F(ManagerLayoutCheckTest, PagesAreCountedOnThePaperInForce) {
  const doc::ScopedLayoutProbe probe(Child(true));
  WriteFile(dir_ / "words.rtf", "{\\rtf1\\fs144 " + Repeat("word ", 5'000) + "}");
  const auto load = [this](bool refused) {
    FrmPReportManager manager;
    manager.cmdPreSum_Click(1);
    seam_.ChooseFilesAnswer(QStringList{File("words.rtf")});
    if (refused) seam_.AnswerMessage(platform::ui::kOk);
    manager.cmdOpenRTF_Click();
    return manager.PrefaceSummary(1).PlainText().size();
  };
  EXPECT_EQ(load(false), 25'000);
  EXPECT_TRUE(seam_.messageTexts().isEmpty());

  const auto back = qScopeGuard([] { doc::ResetProgramPrinter(); });
  doc::ChooseProgramPrinter(QString(), doc::PageOf(QPageSize(QPageSize::A9), QPageLayout::Portrait));
  ASSERT_TRUE(preport::PageRefusal(preport::ReportPage()));
  EXPECT_EQ(load(false), 25'000);
  EXPECT_TRUE(seam_.messageTexts().isEmpty()) << seam_.messageTexts().join('\n').toStdString();

  QPrinter a6;
  a6.setOutputFormat(QPrinter::PdfFormat);
  a6.setPageSize(QPageSize(QPageSize::A6));
  doc::SetProgramPrinter(a6);
  EXPECT_EQ(load(true), 0);
  ASSERT_EQ(seam_.messageTexts().size(), 1);
  EXPECT_TRUE(seam_.messageTexts().front().contains(
      QString::fromStdString(std::error_code(doc::LayoutProbeError::TooManyPrintedPages).message())))
      << seam_.messageTexts().front().toStdString();
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

}  // namespace

int main(int argc, char** argv) {
  if (doc::IsLayoutProbe(argc, argv)) {
    return doc::ServeLayoutProbe(argc, argv, settings::InstallFontSubstitutions);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
