// The interactive report window over the eight sample logfiles the program
// starts with (eight interfaces with two directions, pages of up to twenty
// statistics), in a maximised main window on laptop and desktop screens,
// under English and Japanese fonts: right after the start, after switching
// pages (Voice, then Vitals, then every other page) and statistics tabs,
// after a status text, after File > New Interactive Report and after a
// resize, every button and list of the top panel and of the statistics
// panel lies whole in its view, no scroll bar shows in either panel, and
// every control is at least as high as its text and shows its whole
// caption; the chart takes what is left. A border the person drags between
// the panels stays until the window is resized.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/report_model.h"
#include "core/report_road.h"
#include "ireport/window/frm_ireport.h"
#include "platform/controls_buttons.h"
#include "platform/controls_list.h"
#include "platform/registry.h"
#include "core/status_bar.h"
#include "settings/settings_globals.h"
#include "shell/forms/main_window.h"
#include "shell/forms/report_windows.h"
#include "shell/road/report_driver.h"
#include "support/import_fixture.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "../ireport/panels_in_view.h"
#include "support/needed_fonts.h"

namespace {

using platform::controls::RibbonButton;
using testing_support::ChartArea;
using testing_support::HiddenInPanels;
using testing_support::kSmallChart;

// What a window manager's title bar takes from a maximised window.
constexpr int kTitleBar = 30;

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

struct Screen {
  QSize size;
  std::uint32_t lcid;
};
void PrintTo(const Screen& screen, std::ostream* os) {
  *os << screen.size.width() << "x" << screen.size.height() << " under " << screen.lcid;
}

class ReportWindowLayoutTest : public testing_support::ImportFixture, public testing::WithParamInterface<Screen> {
 protected:
  ReportWindowLayoutTest() {
    testing_support::App();
    // The limits of a fresh installation, without the pre-filter's question.
    for (std::int32_t* limit : kLimits) *limit = 1024;
    gMaxPrompt = 0;
    namespace reg = platform::registry;
    EXPECT_EQ(reg::SetValue(reg::Hive::LocalMachine, "Software\\Velmora\\Lumivar", "LCID",
                            reg::DwordValue(GetParam().lcid)),
              reg::kSuccess);
  }
  ~ReportWindowLayoutTest() override {
    gReport = {};
    gAutoReportMode = 0;
    for (std::int32_t* limit : kLimits) *limit = 0;
    ClearStatusBar1(0);
  }

  static constexpr std::int32_t* kLimits[] = {&gMaxChannels, &gMaxNodes, &gMaxProtocols, &gMaxVoiceStreams,
                                             &gMaxConnections};
  testing_support::TempDir hives_;
  testing_support::ScopedEnv hivesEnv_{"LUMIVAR_REGISTRY_DIR", hives_.path().string()};

  // Every statistics tab of the page shown, each button and the Display
  // Options, as the person sees them once the window has settled: whole in
  // their panels, which show no scroll bar, the chart below them.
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
      EXPECT_EQ(HiddenInPanels(*report), "") << where;
      EXPECT_GE(ChartArea(*report), kSmallChart) << where;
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
      EXPECT_EQ(HiddenInPanels(*report), "") << when << ", switching to " << p;
      QApplication::processEvents();
      ExpectReadable(main, when + ", switched");
    }
  }
};

TEST_P(ReportWindowLayoutTest, BothPanelsWholeAfterStartPageSwitchStatusResizeAndNewReport) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  shell::MainWindow main;
  shell::ProgramReportWindows windows(main);
  main.SetReportStarter([&] { shell::MainReport(windows); });
  // Maximised under a window manager: the screen less the title bar.
  const QSize screen = GetParam().size;
  main.resize(screen - QSize(0, kTitleBar));
  main.show();
  const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + " under " +
                           std::to_string(GetParam().lcid);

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

  // A status text shows the status bar, which takes its height from the report.
  SayInStatusBar1(QStringLiteral("Chart added to the report"));
  QApplication::processEvents();
  ASSERT_TRUE(main.statusBar()->isVisible());
  ExpectReadable(main, size + " with a status text");

  // File > New Interactive Report, the voice log first this time.
  windows.ChooseNext(Samples(true));
  main.Item("MnuRunFileIReport")->trigger();
  ASSERT_EQ(gCancelled, 0);
  QApplication::processEvents();
  ASSERT_EQ(gMeasPages.front().Category, core::kCategoryVoice);
  ExpectReadable(main, size + " after New Interactive Report");
  VisitEveryPage(main, size + " after New Interactive Report");

  // Taller, then back.
  main.resize(screen + QSize(0, 200));
  QApplication::processEvents();
  ExpectReadable(main, size + " made taller");
  main.resize(screen - QSize(0, kTitleBar));
  QApplication::processEvents();
  ExpectReadable(main, size + " resized back");
}

// The splitter that holds the panel named `panel`, and the panel's place in it.
std::pair<QSplitter*, int> SplitterOf(ireport::FrmIReport& report, const char* panel) {
  QWidget* child = report.findChild<QWidget*>(QString::fromLatin1(panel));
  for (QWidget* up = child ? child->parentWidget() : nullptr; up; child = up, up = up->parentWidget()) {
    if (auto* splitter = qobject_cast<QSplitter*>(up)) return {splitter, splitter->indexOf(child)};
  }
  return {nullptr, -1};
}

// The person drags the border under the top panel down, or the one under
// the statistics panel up: the chart gives or takes the room (never the
// chart bar between them, which keeps its one row), and the border stays
// through page and statistics tab switches and a status text; a resize of
// the window fits the panels anew.
TEST_P(ReportWindowLayoutTest, ADraggedBorderStaysUntilTheWindowIsResized) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  shell::MainWindow main;
  shell::ProgramReportWindows windows(main);
  main.resize(GetParam().size - QSize(0, kTitleBar));
  main.show();
  windows.ChooseNext(Samples(false));
  gAutoReportMode = 0;
  shell::MainReport(windows);
  ASSERT_EQ(gCancelled, 0);
  QApplication::processEvents();
  auto* report = dynamic_cast<ireport::FrmIReport*>(main.ReportWindow());
  ASSERT_NE(report, nullptr);
  const QWidget* chartBar = report->findChild<QWidget*>(QStringLiteral("btnChartType0"))->parentWidget();
  const struct {
    const char* what;
    const char* panel;
    int by;  // down, in pixels
  } borders[] = {
      {"the top panel's border dragged down", "TopPanel", 60},
      {"the statistics panel's border dragged up", "StatisticsPanel", -20},
  };
  for (const auto& border : borders) {
    SCOPED_TRACE(border.what);
    report->ShowPage(1);
    QApplication::processEvents();
    const auto [splitter, index] = SplitterOf(*report, border.panel);
    ASSERT_NE(splitter, nullptr);
    const QList<int> fitted = splitter->sizes();
    const int chart = ChartArea(*report);
    const int bar = chartBar->height();
    QSplitterHandle* handle = splitter->handle(index + 1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(0, border.by));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, border.by));
    QApplication::processEvents();
    const QList<int> dragged = splitter->sizes();
    ASSERT_EQ(dragged.value(index), fitted.value(index) + border.by);
    EXPECT_EQ(ChartArea(*report), chart - border.by);
    EXPECT_EQ(chartBar->height(), bar);
    report->ShowPage(2);
    report->ShowPage(1);
    ASSERT_GT(report->SSActiveTabsStats().count(), 1);
    report->ShowStatTab(2);
    QApplication::processEvents();
    EXPECT_EQ(splitter->sizes(), dragged);
    // A status text takes its row from the report, not the border.
    SayInStatusBar1(QStringLiteral("Chart added to the report"));
    QApplication::processEvents();
    ASSERT_TRUE(main.statusBar()->isVisible());
    EXPECT_EQ(splitter->sizes().value(index), dragged.value(index));
    main.resize(main.size() + QSize(0, 1));
    QApplication::processEvents();
    EXPECT_EQ(splitter->sizes().value(index), fitted.value(index));
    EXPECT_EQ(chartBar->height(), bar);
    EXPECT_EQ(HiddenInPanels(*report), "");
    ClearStatusBar1(0);
    QApplication::processEvents();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ReportWindowLayoutTest,
    testing::Values(Screen{{1280, 720}, 1033}, Screen{{1280, 800}, 1033}, Screen{{1366, 768}, 1033},
                    Screen{{1600, 1000}, 1033}, Screen{{1280, 720}, 1041}, Screen{{1280, 800}, 1041},
                    Screen{{1366, 768}, 1041}, Screen{{1600, 1000}, 1041}),
    [](const testing::TestParamInfo<Screen>& screen) {
      return "Screen" + std::to_string(screen.param.size.width()) + "x" + std::to_string(screen.param.size.height()) +
             "Locale" + std::to_string(screen.param.lcid);
    });

}  // namespace
