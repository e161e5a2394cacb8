// The report manager's preface with the layout check installed, as the
// program runs it: Get Text from File and a paste of a text that costs too
// much to lay out are refused with the reason and the file's name, the
// preface as it was; an ordinary preface loads and prints page for page as
// it does without the check. The check's child is this test program (main()
// below serves it).
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/report_road.h"
#include "core/text_lookup.h"
#include "platform/document/layout_probe.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preview.h"
#include "preport/window/frm_preport_manager.h"
#include "settings/locale_fonts.h"
#include "settings/settings_globals.h"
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

  static platform::doc::LayoutProbeProgram Child() {
    return {.executable = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
            .arguments = {platform::doc::kLayoutProbeArgument},
            .processorTime = std::chrono::seconds(2),
            .deadline = std::chrono::seconds(6)};
  }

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
  const platform::doc::ScopedLayoutProbe probe(Child());
  FrmPReportManager manager;
  manager.cmdPreSum_Click(1);
  EXPECT_EQ(LoadAndPreview(manager, "preface.rtf"), without);
  EXPECT_GE(without, 4);  // the cover and contents, then the preface's pages
  EXPECT_TRUE(seam_.messageTexts().isEmpty());
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

TEST_F(ManagerLayoutCheckTest, ACostlyTextIsRefusedNamingTheFileOrThePaste) {
  const platform::doc::ScopedLayoutProbe probe(Child());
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

}  // namespace

int main(int argc, char** argv) {
  if (platform::doc::IsLayoutProbe(argc, argv)) {
    return platform::doc::ServeLayoutProbe(argc, argv, settings::InstallFontSubstitutions);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
