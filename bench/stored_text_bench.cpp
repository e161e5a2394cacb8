// A huge paste into a text box that a profile file keeps, then OK, in the
// dialogs offscreen: the AutoReport dialog's Description and Report Name,
// the configuration dialog's layout title, and the title and headers of the
// report layout dialog, which keep a layout's texts for printing. The paste
// goes through the clipboard as Ctrl+A, Ctrl+V take it; the box refuses a
// paste too long whole, naming its length, or OK refuses what the box took
// with the field named (either message answered by a scripted seam), and
// the dialog is closed. And a key typed into a box that an input method's
// commit of the same text filled.
// Arguments: the megabytes pasted and the text's shape. Target: about a
// second at most, whatever is pasted, and well under a second a key.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <functional>

#include "autoreport/areport_state.h"
#include "autoreport/window/frm_areport.h"
#include "charting/areport_state.h"
#include "core/report_road.h"
#include "core/text_lookup.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preport_state.h"
#include "preport/window/frm_preport_layout.h"
#include "settings/config_ui/frm_global_config.h"
#include "settings/profiles.h"
#include "settings/settings_globals.h"

namespace {

QApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "stored_text_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Private hives and data folder; two layouts and two definitions on disk.
class Fixture {
 public:
  Fixture() {
    App();
    qputenv("LUMIVAR_REGISTRY_DIR", QDir(scratch_.path()).filePath("registry").toLocal8Bit());
    qputenv("LUMIVAR_DATA_DIR", QDir(scratch_.path()).filePath("data").toLocal8Bit());
    settings::ApplyFreshSettings();
    gLCID = 1033;
    BindStringLibraries();
    gProfiles = {};
    for (double id : {41000.0, 41001.0}) {
      settings::LayoutProfile layout = settings::MakeDefaultLayout(-1);
      layout.ID = id;
      layout.Name = QStringLiteral("layout %1").arg(id);
      gProfiles.LayoutProfiles.push_back(layout);
    }
    for (double id : {43000.0, 43001.0}) {
      settings::AReportDefinition definition;
      definition.ID = id;
      definition.Name = QStringLiteral("definition %1").arg(id);
      definition.Layout = gProfiles.LayoutProfiles[0];
      gProfiles.AReports.push_back(definition);
    }
    for (std::int16_t kind : {settings::kAutoReports, settings::kLayouts}) ::SaveProfiles(kind, false);
    gAReportEditMode = -1;
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;
  ~Fixture() {
    gProfiles = {};
    gAReportEditMode = 0;
    qunsetenv("LUMIVAR_REGISTRY_DIR");
    qunsetenv("LUMIVAR_DATA_DIR");
  }

  // `megabytes` of text in one of four shapes: lines of 80 characters, as a
  // log or a document copied whole gives (shape 0), one word (1), one letter
  // under combining accents (2), the costliest to lay out per character, of
  // which the boxes keep 30; or letters each under the 30 they keep (3).
  static QString Text(std::int64_t megabytes, std::int64_t shape) {
    const auto characters = static_cast<qsizetype>(megabytes * 1'000'000);
    if (shape == 1) return QString(characters, u'x');
    if (shape == 2) return u'a' + QString(characters - 1, QChar(0x0301));
    if (shape == 3) return (u'a' + QString(30, QChar(0x0301))).repeated(characters / 31);
    QString line(79, u'x');
    line += u'\n';
    return line.repeated(characters / line.size());
  }

 private:
  QTemporaryDir scratch_;
};

// One paste over `box`'s text through the clipboard (Ctrl+A, Ctrl+V), then
// OK: one message, the paste's refusal or OK's (or, where `refused` is
// false, none: the text taken), then Cancel where the dialog is still open.
void PasteThenOk(benchmark::State& state, QWidget& box, const std::function<void()>& ok,
                 const std::function<void()>& cancel, bool refused = true) {
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  seam.AnswerMessage(platform::ui::kOk);
  box.setFocus();
  QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
  ok();
  QCoreApplication::processEvents();
  if (seam.messageTexts().size() != (refused ? 1 : 0)) {
    state.SkipWithError(refused ? "OK was not refused with one message" : "OK was refused");
  }
  cancel();
}

void BM_PasteIntoLayoutTitle(benchmark::State& state) {
  Fixture fixture;
  QGuiApplication::clipboard()->setText(Fixture::Text(state.range(0), state.range(1)));
  for (auto _ : state) {
    settings::FrmGlobalConfig dialog({}, {});
    dialog.show();
    dialog.cmdProfile_Click(settings::kLayouts);
    QTreeWidget* list = dialog.PVListBoxProfiles[settings::kLayouts];
    list->setCurrentItem(list->topLevelItem(1));
    PasteThenOk(state, *dialog.txtLayoutTitle, [&] { dialog.accept(); }, [&] { dialog.reject(); });
  }
}
BENCHMARK(BM_PasteIntoLayoutTitle)->ArgsProduct({{5}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The box of the AutoReport dialog that BM_PasteIntoAReportBox's third
// argument names.
QWidget& AReportBox(autoreport::FrmAReport& dialog, std::int64_t box) {
  if (box == 0) return *dialog.txtAReportDescription();
  return *dialog.txtAReportName();
}

// Third argument: the box, 0 the Description, 1 the Report Name.
void BM_PasteIntoAReportBox(benchmark::State& state) {
  Fixture fixture;
  QGuiApplication::clipboard()->setText(Fixture::Text(state.range(0), state.range(1)));
  for (auto _ : state) {
    autoreport::FrmAReport dialog;
    dialog.show();
    PasteThenOk(state, AReportBox(dialog, state.range(2)), [&] { dialog.cmdOK().click(); },
                [&] { dialog.cmdCancel().click(); });
  }
}
BENCHMARK(BM_PasteIntoAReportBox)->ArgsProduct({{5}, {0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// One key typed, and taken back, at the end of `box` once an input
// method's commit of the text on the clipboard filled it (the box cuts a
// commit to the room left; a paste that long it refuses): the box laid out
// again, and what the handlers that run on every change do.
void KeysIntoFullBox(benchmark::State& state, QWidget& box) {
  box.setFocus();
  QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
  QInputMethodEvent commit;
  commit.setCommitString(QGuiApplication::clipboard()->text());
  QCoreApplication::sendEvent(&box, &commit);
  QTest::keyClick(&box, Qt::Key_Backspace);
  QCoreApplication::processEvents();
  for (auto _ : state) {
    QTest::keyClick(&box, Qt::Key_Y);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCoreApplication::processEvents();
  }
}

// A key into the AutoReport dialog's box (the Report Name is shown in the
// tree and on the tab too). The same arguments.
void BM_KeyIntoFullAReportBox(benchmark::State& state) {
  Fixture fixture;
  QGuiApplication::clipboard()->setText(Fixture::Text(state.range(0), state.range(1)));
  autoreport::FrmAReport dialog;
  dialog.show();
  KeysIntoFullBox(state, AReportBox(dialog, state.range(2)));
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  dialog.cmdCancel().click();
}
BENCHMARK(BM_KeyIntoFullAReportBox)->ArgsProduct({{5}, {0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The box of the report layout dialog that the third argument names: 0 the
// title, 1 to 3 the left, centre and right headers. The layout is printed,
// not stored: a text of accents (shape 2), of which the box keeps 30, is
// short enough and taken.
QWidget& ReportLayoutBox(preport::FrmPReportLayout& dialog, std::int64_t box) {
  if (box == 0) return *dialog.txtReportTitle();
  return *dialog.txtReportHeader(static_cast<std::size_t>(box - 1));
}

void BM_PasteIntoReportLayoutBox(benchmark::State& state) {
  Fixture fixture;
  gPReportLayout = settings::MakeDefaultLayout(-1);
  QGuiApplication::clipboard()->setText(Fixture::Text(state.range(0), state.range(1)));
  for (auto _ : state) {
    gCancelled = 0;
    preport::FrmPReportLayout dialog;
    dialog.show();
    PasteThenOk(
        state, ReportLayoutBox(dialog, state.range(2)), [&] { dialog.cmdOK().click(); },
        [&] {
          if (dialog.isVisible()) dialog.cmdCancel().click();
        },
        state.range(1) != 2);
  }
  gCancelled = 0;
}
BENCHMARK(BM_PasteIntoReportLayoutBox)->ArgsProduct({{5}, {0, 1, 2, 3}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KeyIntoFullReportLayoutBox(benchmark::State& state) {
  Fixture fixture;
  gPReportLayout = settings::MakeDefaultLayout(-1);
  QGuiApplication::clipboard()->setText(Fixture::Text(state.range(0), state.range(1)));
  gCancelled = 0;
  preport::FrmPReportLayout dialog;
  dialog.show();
  KeysIntoFullBox(state, ReportLayoutBox(dialog, state.range(2)));
  dialog.cmdCancel().click();
  gCancelled = 0;
}
BENCHMARK(BM_KeyIntoFullReportLayoutBox)->ArgsProduct({{5}, {0, 1, 2, 3}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
