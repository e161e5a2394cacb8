// frmPreFilter, offscreen through the UI seam: what it shows when it loads,
// what the slider and OK write into the pre-filter state, that it cannot be
// cancelled, and the RTP decoder asking a person through it.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "decoders/traffic/prefilter.h"
#include "decoders/traffic/prefilter_ui/frm_prefilter.h"
#include "logwriter/rtp_stats.h"
#include "platform/ui_seam_scripted.h"
#include "settings/settings_globals.h"
#include "support/qt_app.h"
#include "support/import_fixture.h"
#include "support/temp_dir.h"

namespace {

using decoders::FrmPreFilter;
using decoders::PrefilterState;
using platform::ui::ScriptedSeam;

using testing_support::App;

// Finds a child by object name and throws when it is missing, so a renamed control fails the test
// with its name instead of dereferencing null.
template <typename T>
T& Control(QDialog& dialog, const char* name) {
  T* control = dialog.findChild<T*>(QString::fromLatin1(name));
  if (!control) throw std::logic_error(std::string("no control ") + name);
  return *control;
}

// Three candidate times 600 s apart, shown for a file with a 1-based start record of 1; the three
// texts end the information label, joined by " ... ".
PrefilterState ThreeCandidates() {
  PrefilterState state;
  state.Text1 = "office.dat";
  state.Text2 = "Voice";
  state.Text3 = "Voice";
  for (std::int32_t s : {1'700'000'000, 1'700'000'600, 1'700'001'200}) {
    state.Times.push_back(decoders::MakePrefilterTime(s, 0, 0, 0));
  }
  state.TimeCount = 3;
  state.StartRecord = 1;
  return state;
}

class PrefilterDialogTest : public ::testing::Test {
 protected:
  // registryDir_ is declared before registry_, so the directory exists before its path is read
  // here; the environment variable points the settings store at that temporary directory.
  PrefilterDialogTest() : registry_("LUMIVAR_REGISTRY_DIR", registryDir_.path().string()) {
    // Makes sure an application object exists before any widget is built, and binds the English
    // texts that the label checks compare against.
    App();
    testing_support::BindEnglishTexts();
  }

  ScriptedSeam seam;

 private:
  testing_support::TempDir registryDir_;
  testing_support::ScopedEnv registry_;
  // Declared after seam, so seam is built before this guard installs it and outlives its removal.
  platform::ui::ScopedSeam installed_{seam};
};

TEST_F(PrefilterDialogTest, LoadShowsTheCandidatesAndTheProposal) {
  struct Case {
    const char* title;
    std::int16_t keepTime;
    double keptTime;
    int proposed;
  } const cases[] = {
      {"nothing kept", 0, 0, 1},
      {"kept time between the first two", -1, ThreeCandidates().Times[0].Date + 1e-5, 2},
      {"kept time after the last", -1, ThreeCandidates().Times[2].Date + 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    PrefilterState state = ThreeCandidates();
    state.KeepTime = c.keepTime;
    state.KeptTime = c.keptTime;
    FrmPreFilter dialog(state);
    EXPECT_EQ(dialog.objectName(), "frmPreFilter");
    EXPECT_EQ(dialog.windowTitle(), "Lumivar");
    // The dialog has no close button.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(Control<QLabel>(dialog, "lblTitle").text(), "Prefilter Selection");
    EXPECT_EQ(Control<QLabel>(dialog, "lblTitle").font().pointSize(), 18);
    EXPECT_EQ(Control<QLabel>(dialog, "lblTimestampFirst").text(), "First Timestamp");
    EXPECT_EQ(Control<QLabel>(dialog, "lblTimestampLast").text(), "Last Timestamp");
    EXPECT_EQ(Control<QLabel>(dialog, "lblTimestampSel").text(), "Prefilter Timestamp");
    using decoders::PrefilterDateText;
    EXPECT_EQ(Control<QLabel>(dialog, "lblTimestampFirstValue").text(), PrefilterDateText(state.Times[0].Date));
    EXPECT_EQ(Control<QLabel>(dialog, "lblTimestampLastValue").text(), PrefilterDateText(state.Times[2].Date));
    EXPECT_EQ(Control<QLabel>(dialog, "lblInfo").text(),
              "There are more items in the measurement than your User Preferences allow. Please select the time "
              "Lumivar should use to begin filtering items.\n\noffice.dat ... Voice ... Voice");
    EXPECT_EQ(Control<QCheckBox>(dialog, "chkSaveTime").text(),
              "Use this timestamp for other measurements in this file");
    EXPECT_EQ(Control<QPushButton>(dialog, "cmdOK").text(), "OK");

    auto& slider = Control<QScrollBar>(dialog, "HScroll1");
    EXPECT_EQ(slider.minimum(), 1);
    EXPECT_EQ(slider.maximum(), 3);
    EXPECT_EQ(slider.value(), c.proposed);
    // The box starts ticked exactly when KeepTime is −1.
    EXPECT_EQ(Control<QCheckBox>(dialog, "chkSaveTime").isChecked(), c.keepTime == -1);
    EXPECT_EQ(Control<QLabel>(dialog, "lblTimestampSelValue").text(),
              decoders::PrefilterDateText(state.Times[static_cast<std::size_t>(c.proposed - 1)].Date));
  }
}

TEST_F(PrefilterDialogTest, TheSliderShowsItsTimeAndOnlyOkWrites) {
  struct Case {
    const char* title;
    int position;
    bool keep;
  } const cases[] = {{"box ticked", 3, true}, {"box clear", 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    PrefilterState state = ThreeCandidates();
    // 42 marks the kept time so the unticked case can show that OK leaves it untouched.
    state.KeptTime = 42;
    const PrefilterState before = state;
    decoders::PrefilterDialogChooser chooser;
    // The scripted seam runs this handler when the dialog is shown modally, and the handler's
    // return value becomes the dialog's result.
    seam.HandleModal([&](QDialog& d) {
      Control<QScrollBar>(d, "HScroll1").setValue(c.position);
      Control<QCheckBox>(d, "chkSaveTime").setChecked(c.keep);
      EXPECT_EQ(Control<QLabel>(d, "lblTimestampSelValue").text(),
                decoders::PrefilterDateText(state.Times[static_cast<std::size_t>(c.position - 1)].Date));
      // Nothing written before OK.
      EXPECT_EQ(state.StartRecord, before.StartRecord);
      EXPECT_EQ(state.Applied, 0);
      EXPECT_EQ(state.KeepTime, 0);
      // Escape and the window system's close do not end it.
      d.reject();
      d.close();
      EXPECT_EQ(state.Applied, 0);
      Control<QPushButton>(d, "cmdOK").click();
      return d.result();
    });
    chooser.ChooseStartRecord(state);
    // Zero pending steps means the handler was used, so the dialog was shown exactly once.
    EXPECT_EQ(seam.pendingSteps(), 0u);
    // OK writes the slider position as the start record and sets Applied to −1; the kept time
    // becomes the chosen candidate's time only when the box is ticked.
    EXPECT_EQ(state.StartRecord, c.position);
    EXPECT_EQ(state.Applied, -1);
    EXPECT_EQ(state.KeepTime, c.keep ? -1 : 0);
    EXPECT_EQ(state.KeptTime, c.keep ? state.Times[2].Date : 42);
  }
}

TEST_F(PrefilterDialogTest, TheDefaultPointerWhileItIsOpen) {
  // The test sets a wait cursor so it can check that the dialog shows the arrow and hands the wait
  // cursor back afterwards.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  PrefilterState state = ThreeCandidates();
  seam.HandleModal([&](QDialog& d) {
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    Control<QPushButton>(d, "cmdOK").click();
    return d.result();
  });
  decoders::PrefilterDialogChooser().ChooseStartRecord(state);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Pops the test's own override so later tests start without one.
  QGuiApplication::restoreOverrideCursor();
}

// The RTP decoder asking through the dialog, as the program runs it.
class PrefilterImportTest : public testing_support::ImportFixture {
 protected:
  PrefilterImportTest() {
    App();
    // A limit of 2 voice streams against two streams per record, with the prompt on.
    gMaxVoiceStreams = 2;
    gMaxPrompt = 0;
    gPrefilter = PrefilterState{};
  }
  ~PrefilterImportTest() override {
    gMaxVoiceStreams = savedLimit_;
    gMaxPrompt = savedPrompt_;
    gPrefilter = PrefilterState{};
  }

  std::vector<std::int32_t> ImportedStreamIds() {
    logwriter::RtpLogfile file;
    // Three records, one minute apart, each with two streams whose ids are 2n + 1 and 2n + 2: {1,
    // 2}, {3, 4} and {5, 6}.
    for (std::int32_t n = 0; n < 3; ++n) {
      logwriter::RtpRecord r;
      r.seconds = 1'700'000'000 + 60 * n;
      for (std::int32_t id = 1; id <= 2; ++id) {
        logwriter::RtpStream s;
        s.id = 2 * n + id;
        r.streams.push_back(s);
      }
      file.records.push_back(r);
    }
    gLogFiles.clear();
    AddLogfile(logwriter::BuildRtpLogfile(file));
    std::vector<std::int32_t> ids;
    // A failed import gives an empty list.
    if (!Import(1)) return ids;
    const auto& m = gLogFiles[0].Measurements.at(0);
    // Takes the first key of every row except the last.
    for (std::size_t r = 0; r + 1 < m.Streams.size(); ++r) ids.push_back(m.Streams[r].Keys[0]);
    return ids;
  }

  decoders::PrefilterDialogChooser chooser;
  // Declared after chooser, so the guard installs an object that already exists, for the whole
  // test.
  decoders::ScopedStartRecordChooser installedChooser{chooser};

 private:
  std::int32_t savedLimit_ = gMaxVoiceStreams;
  std::int32_t savedPrompt_ = gMaxPrompt;
};

TEST_F(PrefilterImportTest, APersonChoosesTheStartRecord) {
  ScriptedSeam script;
  platform::ui::ScopedSeam installed(script);
  script.HandleModal([](QDialog& d) {
    EXPECT_EQ(d.objectName(), "frmPreFilter");
    // Choosing the third record picks its streams, ids 5 and 6.
    Control<QScrollBar>(d, "HScroll1").setValue(3);
    Control<QPushButton>(d, "cmdOK").click();
    return d.result();
  });
  EXPECT_EQ(ImportedStreamIds(), (std::vector<std::int32_t>{5, 6}));
  EXPECT_EQ(script.pendingSteps(), 0u);
}

TEST_F(PrefilterImportTest, ToolsAcceptTheDialogAsLoaded) {
  // The fixture's default seam accepts every dialog as loaded: the proposal.
  gPrefilter.KeepTime = -1;
  // The kept time, 30 s after the first record, proposes record 2 at +60 s, whose streams are 3
  // and 4.
  gPrefilter.KeptTime = decoders::MakePrefilterTime(1'700'000'030, 0, 0, 0).Date;
  EXPECT_EQ(ImportedStreamIds(), (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(gPrefilter.KeepTime, -1);
  // Accepting with the box still ticked replaces the kept time with record 2's time.
  EXPECT_EQ(gPrefilter.KeptTime, decoders::MakePrefilterTime(1'700'000'060, 0, 0, 0).Date);
}

}  // namespace
