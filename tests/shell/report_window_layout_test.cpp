// The interactive report window over the eight sample logfiles the program
// starts with, in a main window of 1280x720 and of 1600x1000: right after the
// start, after switching pages (Voice, then Vitals, then every other page)
// and statistics tabs, and after File > New Interactive Report, every
// statistic button and every Display Options control is at least as high as
// its text, shows its whole caption, and lies in the window or in a scroll
// area that reaches it; the chart keeps half the window's height.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/report_model.h"
#include "core/report_road.h"
#include "ireport/window/frm_ireport.h"
#include "platform/controls_buttons.h"
#include "platform/controls_list.h"
#include "settings/settings_globals.h"
#include "shell/forms/main_window.h"
#include "shell/forms/report_windows.h"
#include "shell/road/report_driver.h"
#include "support/import_fixture.h"
#include "support/qt_app.h"

namespace {

using platform::controls::RibbonButton;

// The logfiles tools/start opens: together they fill every kind of page.
const char* const kStartSamples[] = {"wan-8port-t1-frame-relay.dat", "lan-ip-protocols.dat",
                                     "lan-ethernet-nodes.dat",       "frame-relay-dlci-cir.dat",
                                     "atm-oc3-bert.dat",             "frame-relay-lmi.dat",
                                     "atm-cell-loss-delay.dat",      "analog_psqm_echo.log"};

// The Display Options row: Time Alignment, the two chart lists and the report buttons.
const char* const kDisplayOptions[] = {"BtnTimeAlign",      "comboChartStyles", "ComboChartSort", "btnPReportManager",
                                       "btnAReport",        "btnPReportAdd",    "btnPReportClear"};

QStringList Samples(bool voiceFirst) {
  QStringList paths;
  for (const char* name : kStartSamples) paths << QString(LUMIVAR_BIN_DIR) + "/samples/" + name;
  if (voiceFirst) paths.move(paths.size() - 1, 0);
  return paths;
}

// Why `control` cannot be read or reached in `window`; empty when it can.
std::string Unreadable(const QWidget& control, const QWidget& window) {
  const QString name = control.objectName();
  const int line = QFontMetrics(control.font()).height();
  if (control.height() < line) {
    return name.toStdString() + " is " + std::to_string(control.height()) + " px high, its text " +
           std::to_string(line);
  }
  if (const auto* button = dynamic_cast<const RibbonButton*>(&control)) {
    // The caption is drawn 4 px in from each side.
    if (QFontMetrics(button->font()).horizontalAdvance(button->caption()) > button->width() - 8) {
      return name.toStdString() + " cuts its caption \"" + button->caption().toStdString() + "\"";
    }
  }
  const QScrollArea* scroll = nullptr;
  for (QWidget* up = control.parentWidget(); up && up != &window && !scroll; up = up->parentWidget()) {
    scroll = qobject_cast<const QScrollArea*>(up);
  }
  if (!scroll) {
    const QRect inWindow(control.mapTo(&window, QPoint(0, 0)), control.size());
    if (!window.rect().contains(inWindow) || control.visibleRegion().boundingRect() != control.rect()) {
      return name.toStdString() + " lies outside the window";
    }
    return {};
  }
  // In a scroll area: inside what it holds, the view large enough to show
  // it whole, and the scroll bars reaching every part of what it holds.
  const QWidget& inside = *scroll->widget();
  const QRect there(control.mapTo(&inside, QPoint(0, 0)), control.size());
  const QWidget& view = *scroll->viewport();
  if (!inside.rect().contains(there)) return name.toStdString() + " lies outside its scroll area's contents";
  if (view.height() < control.height() || view.width() < control.width()) {
    return name.toStdString() + " is larger than its scroll area's view";
  }
  if (scroll->verticalScrollBar()->maximum() < inside.height() - view.height() ||
      scroll->horizontalScrollBar()->maximum() < inside.width() - view.width()) {
    return name.toStdString() + " is out of its scroll area's reach";
  }
  const QRect viewInWindow(view.mapTo(&window, QPoint(0, 0)), view.size());
  if (!view.isVisible() || !window.rect().contains(viewInWindow)) {
    return name.toStdString() + "'s scroll area lies outside the window";
  }
  return {};
}

class ReportWindowLayoutTest : public testing_support::ImportFixture, public testing::WithParamInterface<QSize> {
 protected:
  ReportWindowLayoutTest() {
    testing_support::App();
    // The limits of a fresh installation, without the pre-filter's question.
    for (std::int32_t* limit : kLimits) *limit = 1024;
    gMaxPrompt = 0;
  }
  ~ReportWindowLayoutTest() override {
    gReport = {};
    gAutoReportMode = 0;
    for (std::int32_t* limit : kLimits) *limit = 0;
  }

  static constexpr std::int32_t* kLimits[] = {&gMaxChannels, &gMaxNodes, &gMaxProtocols, &gMaxVoiceStreams,
                                             &gMaxConnections};

  // The panels fitted to the page shown: the top panel scrolls only when
  // the chart has no room to spare for what it hides.
  static void ExpectFitted(ireport::FrmIReport& report, const std::string& where) {
    const auto& charts = report.SSActiveTabsChart(gSelPage);
    const int chartArea =
        charts.parentWidget()->height() - charts.contentsMargins().top() - charts.contentsMargins().bottom();
    const QWidget* timeAlign = report.findChild<const QWidget*>(QStringLiteral("BtnTimeAlign"));
    ASSERT_NE(timeAlign, nullptr);
    const QScrollArea* top = nullptr;
    for (QWidget* up = timeAlign->parentWidget(); up && !top; up = up->parentWidget()) {
      top = qobject_cast<const QScrollArea*>(up);
    }
    ASSERT_NE(top, nullptr);
    const int hidden = top->widget()->height() - top->viewport()->height();
    if (hidden > 0) {
      EXPECT_LT(chartArea - report.height() / 2, hidden) << where << ": room left idle";
    }
  }

  // Every statistics tab of the page shown, each button and the Display
  // Options, as the person sees them once the window has settled.
  void ExpectReadable(const shell::MainWindow& main, const std::string& when) {
    auto* report = dynamic_cast<ireport::FrmIReport*>(main.ReportWindow());
    ASSERT_NE(report, nullptr) << when;
    const std::string page = when + ", page " + gMeasPages.at(static_cast<std::size_t>(gSelPage - 1)).Name.toStdString();
    for (int group = 1; group <= report->SSActiveTabsStats().count(); ++group) {
      // The first tab as the page shows it; the others as the person looks at them.
      if (group > 1) report->ShowStatTab(group);
      QApplication::processEvents();
      const std::string where = page + ", tab " + std::to_string(group);
      int shown = 0;
      for (int s = 1; s <= report->StatButtonCount(); ++s) {
        const RibbonButton& button = report->BtnStat(s);
        if (!button.isVisibleTo(report)) continue;
        ++shown;
        EXPECT_EQ(Unreadable(button, main), "") << where;
      }
      EXPECT_GT(shown, 0) << where;
      for (const char* name : kDisplayOptions) {
        const auto* control = report->findChild<const QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(Unreadable(*control, main), "") << where;
      }
      // The chart area: the page's panel less the chart tabs' row (the
      // chart tab control itself shows only once the page has a chart).
      const auto& charts = report->SSActiveTabsChart(gSelPage);
      const int chartArea = charts.parentWidget()->height() - charts.contentsMargins().top() -
                            charts.contentsMargins().bottom();
      EXPECT_GE(chartArea, report->height() / 2) << where;
      if (group == 1) ExpectFitted(*report, where);
    }
  }

  // Voice, then Vitals, then every other page in order.
  void VisitEveryPage(const shell::MainWindow& main, const std::string& when) {
    auto* report = dynamic_cast<ireport::FrmIReport*>(main.ReportWindow());
    ASSERT_NE(report, nullptr);
    std::vector<int> order;
    for (const int category : {core::kCategoryVoice, core::kCategoryVitals}) {
      for (std::size_t p = 0; p < gMeasPages.size(); ++p) {
        if (gMeasPages[p].Category == category) order.push_back(static_cast<int>(p) + 1);
      }
    }
    for (int p = 1; p <= static_cast<int>(gMeasPages.size()); ++p) {
      if (std::find(order.begin(), order.end(), p) == order.end()) order.push_back(p);
    }
    for (const int p : order) {
      report->ShowPage(p);
      // As fitted by the switch itself, and once the window has settled.
      ExpectFitted(*report, when + ", switching to " + std::to_string(p));
      QApplication::processEvents();
      ExpectReadable(main, when + ", switched");
    }
  }
};

TEST_P(ReportWindowLayoutTest, EveryButtonReadableAfterStartPageSwitchAndNewReport) {
  shell::MainWindow main;
  shell::ProgramReportWindows windows(main);
  main.SetReportStarter([&] { shell::MainReport(windows); });
  main.resize(GetParam());
  main.show();
  const std::string size = std::to_string(GetParam().width()) + "x" + std::to_string(GetParam().height());

  // The start: the eight samples named on the command line.
  windows.ChooseNext(Samples(false));
  gAutoReportMode = 0;
  shell::MainReport(windows);
  ASSERT_EQ(gCancelled, 0);
  ASSERT_EQ(gLogFiles.size(), 8u) << Messages().join("\n").toStdString();
  QApplication::processEvents();
  ASSERT_EQ(gMeasPages.front().Category, core::kCategoryVitals);
  ExpectReadable(main, size + " after start");
  VisitEveryPage(main, size + " after start");

  // File > New Interactive Report, the voice log first this time.
  windows.ChooseNext(Samples(true));
  main.Item("MnuRunFileIReport")->trigger();
  ASSERT_EQ(gCancelled, 0);
  QApplication::processEvents();
  ASSERT_EQ(gMeasPages.front().Category, core::kCategoryVoice);
  ExpectReadable(main, size + " after New Interactive Report");
  VisitEveryPage(main, size + " after New Interactive Report");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReportWindowLayoutTest, testing::Values(QSize(1280, 720), QSize(1600, 1000)),
                         [](const testing::TestParamInfo<QSize>& size) {
                           return "Window" + std::to_string(size.param.width()) + "x" +
                                  std::to_string(size.param.height());
                         });

}  // namespace
