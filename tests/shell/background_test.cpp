// The background form: the picture's place in wide and narrow windows, the
// controls centred at their offsets, the same layout twice, the start
// buttons released after they start a report, and the logo setting.
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

#include <fstream>

#include "core/report_road.h"
#include "settings/report_logo.h"
#include "shell/forms/frm_background.h"
#include "support/open_logfile.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace {

TEST(BackgroundTest, PictureFillsTheHeightOfAWideAreaAndTheWidthOfANarrowOne) {
  const double aspect = 888.0 / 599;
  const QSize button(457, 41);
  const QSize label(400, 90);
  const shell::BackgroundLayout wide = shell::LayOutBackground(QSize(1600, 700), aspect, button, label);
  EXPECT_EQ(wide.picture.height(), 700);
  EXPECT_EQ(wide.picture.width(), 1038);
  EXPECT_EQ(wide.picture.left(), (1600 - 1038) / 2);
  EXPECT_EQ(wide.picture.top(), 0);
  const shell::BackgroundLayout narrow = shell::LayOutBackground(QSize(800, 900), aspect, button, label);
  EXPECT_EQ(narrow.picture, QRect(0, 0, 800, 540));
  // Centred across, 2250, 1500 and 500 twips above the middle; the label 1250 below.
  EXPECT_EQ(narrow.buttons[0], QRect((800 - 457) / 2, (900 - 41) / 2 - 150, 457, 41));
  EXPECT_EQ(narrow.buttons[2].top(), (900 - 41) / 2 - 33);
  EXPECT_EQ(narrow.label.top(), (900 - 90) / 2 + 83);
}

TEST(BackgroundTest, StartButtonsRunAReportAndComeUpAgain) {
  testing_support::App();
  testing_support::BindEnglishTexts();
  std::vector<std::int16_t> modes;
  shell::FrmBackground form([&] { modes.push_back(gAutoReportMode); }, {});
  form.resize(1200, 800);
  const QRect first = form.btnStart(0).geometry();
  form.resize(1200, 800);
  EXPECT_EQ(form.btnStart(0).geometry(), first);
  EXPECT_FALSE(form.btnGlobalConfig().isVisibleTo(&form));  // no configuration dialog given
  shell::FrmBackground withConfig([] {}, [] {});
  EXPECT_TRUE(withConfig.btnGlobalConfig().isVisibleTo(&withConfig));
  form.btnStart(0).setValue(-1);
  form.btnStart(1).setValue(-1);
  EXPECT_EQ(modes, (std::vector<std::int16_t>{-1, 0}));
  EXPECT_FALSE(form.btnStart(0).isPressed());
  EXPECT_FALSE(form.btnStart(1).isPressed());
  EXPECT_EQ(form.btnStart(1).caption(), "     Interactive Reports (Advanced)");
  EXPECT_TRUE(form.lblBackground()->text().startsWith("To begin, press one of the report buttons"));
}

TEST(BackgroundTest, LogoFromFileBuiltInOrNone) {
  testing_support::App();
  testing_support::TempDir dir;
  settings::SetBackgroundLogo("0");
  EXPECT_EQ(settings::ReportLogo().size(), QSize(550, 132));
  const auto png = dir / "logo.png";
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(png.string())));
  settings::SetBackgroundLogo(QString::fromStdString(png.string()));
  EXPECT_EQ(settings::ReportLogo().size(), QSize(40, 20));
  // A file that is not a picture, a folder, a missing file, or nothing: no logo, no failure.
  std::ofstream(dir / "not.png") << "text";
  for (const std::string& path : {(dir / "not.png").string(), dir.path().string(), (dir / "missing.gif").string(),
                                  std::string()}) {
    settings::SetBackgroundLogo(QString::fromStdString(path));
    EXPECT_TRUE(settings::ReportLogo().isNull()) << path;
  }
  settings::SetBackgroundLogo("0");
  EXPECT_FALSE(settings::ReportLogo().isNull());
}

}  // namespace
