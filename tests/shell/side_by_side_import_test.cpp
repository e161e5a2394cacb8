// The report's import of several logfiles side by side, against the same
// report imported one logfile after the other on the calling thread: the
// entries, the messages, the status-bar paints, the afterEach calls and the
// pre-filter questions come out the same, in the same order, and every
// question is answered on the calling thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/logfile_container.h"
#include "core/status_bar.h"
#include "core/text_lookup.h"
#include "decoders/decoder_frame.h"
#include "decoders/traffic/prefilter.h"
#include "logwriter/atm_vitals.h"
#include "logwriter/example_logfiles.h"
#include "logwriter/lan_vitals.h"
#include "logwriter/rtp_stats.h"
#include "logwriter/wan_vitals.h"
#include "settings/settings_globals.h"
#include "support/import_fixture.h"
#include "support/scripted_chooser.h"

namespace {

namespace fs = std::filesystem;
namespace lw = logwriter;
using testing_support::ScriptedChooser;

// Base time in seconds for the RTP records; RtpVoice adds its shift and 10 s per record, so a
// negative shift puts a file's records before another file's records.
constexpr std::int32_t kStart = 1'700'000'000;

// Called with different sample counts (300, 200, 50, 20, 10), so the WAN files of one report
// differ in length.
std::vector<std::uint8_t> WanVitals(std::size_t samples) {
  return lw::BuildWanLogfile(lw::SteadyWanLogfile(samples)).Build();
}

// Forty samples 1000 ticks apart, both directions identical, every counter growing linearly with
// the index: sample 3 holds 3,000,000 total cells, 900,000 idle cells and filter counts 15 and 27.
std::vector<std::uint8_t> AtmVitals() {
  lw::AtmLogfile file;
  file.filters = {"VC 0.32", "VC 0.33"};
  file.samples.resize(40);
  for (std::size_t n = 0; n < file.samples.size(); ++n) {
    auto& s = file.samples[n];
    s.ticks = static_cast<std::int32_t>(n * 1000);
    for (auto& d : s.directions) {
      d.totalCells = n * 1'000'000;
      d.idleCells = n * 300'000;
      d.filters = {static_cast<std::uint32_t>(n * 5), static_cast<std::uint32_t>(n * 9)};
    }
  }
  return lw::BuildAtmLogfile(file).Build();
}

lw::RtpStream Stream(std::int32_t id, std::uint32_t received) {
  lw::RtpStream s;
  s.id = id;
  s.address = {192, 0, 2, static_cast<std::uint8_t>(id)};
  s.port = static_cast<std::uint16_t>(5000 + id);
  s.received = received;
  return s;
}

// Voice streams over `records` records 10 s apart from kStart + shift, a
// new stream in each record: more streams than a small limit allows.
std::vector<std::uint8_t> RtpVoice(std::int32_t records, std::int32_t shift) {
  lw::RtpLogfile file;
  for (std::int32_t r = 0; r < records; ++r) {
    lw::RtpRecord record;
    record.seconds = kStart + shift + 10 * r;
    // Record r carries streams 1..r+1, each receiving 100*(r+1)+id packets: the third record holds
    // streams 1, 2 and 3 with 301, 302 and 303.
    for (std::int32_t id = 1; id <= r + 1; ++id) record.streams.push_back(Stream(id, static_cast<std::uint32_t>(100 * (r + 1) + id)));
    file.records.push_back(record);
  }
  return lw::BuildRtpLogfile(file).Build();
}

// Throws logic_error when no logfile has the name, so a missing example fails while the cases are
// built instead of importing empty bytes.
std::vector<std::uint8_t> Named(const std::vector<lw::NamedLogfile>& files, const std::string& name) {
  for (const auto& f : files) {
    if (f.name == name) return f.bytes;
  }
  throw std::logic_error("no logfile " + name);
}

// The sample's characters are copied byte for byte, so the import sees the file as stored under
// the source tree.
std::vector<std::uint8_t> VoiceSample(const std::string& name) {
  const std::string text =
      testing_support::ReadFile(fs::path(LUMIVAR_SOURCE_DIR) / "tests/logwriter/voice_samples" / name);
  return {text.begin(), text.end()};
}

// Ends the process with a message when its scope is not left in time: an
// import that waits for an answer nobody gives fails instead of hanging.
class Watchdog {
 public:
  // The thread starts inside the initializer, and thread_ is declared after mutex_, left_ and
  // done_, so those members exist before the lambda touches them.
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock lock(mutex_);
          // The predicate is rechecked on every wakeup, so wait_for returns false only when the
          // limit passed with done_ still false.
          if (!left_.wait_for(lock, limit, [this] { return done_; })) {
            std::fputs("the import did not return: a worker waits for an answer\n", stderr);
            // Aborting ends the whole process, including a test thread blocked inside the import,
            // which a failed assertion could not unblock.
            std::abort();
          }
        }) {}
  // done_ is set under the lock before notifying, so the waiting thread either sees it in its
  // predicate or is woken after it; the join keeps the thread from outliving the mutex and
  // condition variable.
  ~Watchdog() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    left_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable left_;
  bool done_ = false;
  std::thread thread_;
};

// One message as the seam recorded it; the defaulted == lets EXPECT_EQ compare whole vectors of
// them.
struct Shown {
  QString text;
  int style = 0;
  QString title;
  bool operator==(const Shown&) const = default;
};

// One afterEach call; messagesSoFar is the seam's message count at that moment, which ties each
// message to the logfile whose callback first sees it.
struct AfterEach {
  QString fileName;
  bool imported = false;
  qsizetype messagesSoFar = 0;
  bool operator==(const AfterEach&) const = default;
};

// Everything a report's import shows and leaves.
struct Outcome {
  // The value ImportChosenLogfiles returned.
  bool any = false;
  std::vector<AfterEach> afterEach;
  std::vector<core::LogFileEntry> entries;
  std::vector<Shown> messages;
  std::vector<core::StatusBarState> paints;
  core::StatusBarState bar;
  // gCurrentLogFile as the import left it.
  std::int16_t currentLogFile = 0;
};

class SideBySideImportTest : public testing_support::ImportFixture {
 protected:
  // Restores the globals the tests change from the values the field initializers saved, and resets
  // the pre-filter, so one test's limits never reach the next.
  ~SideBySideImportTest() override {
    gMaxPrompt = savedPrompt_;
    gMaxVoiceStreams = savedVoiceStreams_;
    gPrefilter = decoders::PrefilterState{};
  }

  // A logfile of the report; without bytes the file does not exist.
  void Add(const std::string& name, const std::optional<std::vector<std::uint8_t>>& bytes) {
    const fs::path path = dir / name;
    // Without bytes nothing is written but the path is still listed, so the import meets a missing
    // file at that place in the report.
    if (bytes) testing_support::WriteFile(path, std::string(bytes->begin(), bytes->end()));
    paths_.push_back(QString::fromStdString(path.string()));
  }

  // Rebuilds gLogFiles from paths_ in order and clears messages, pre-filter state and status bar,
  // so every Run of one report starts alike; one worker gives the reference import, one logfile
  // after the other.
  Outcome Run(std::size_t workers) {
    gLogFiles.clear();
    for (const QString& path : paths_) gLogFiles.push_back(shell::MakeLogFileEntry(path));
    // Messages left from an earlier Run would shift every messagesSoFar count.
    seam.clear();
    gPrefilter = decoders::PrefilterState{};
    StatusBar1().SetState({});
    core::RecordingStatusSink sink;
    const core::ScopedStatusSink painted(sink);
    Outcome out;
    out.any = shell::ImportChosenLogfiles(
        [&](const core::LogFileEntry& entry, bool imported) {
          // The first call throws, so the import is left by an exception while other logfiles may
          // still be running.
          if (throwAfterFirst_) throw std::runtime_error("the caller leaves");
          out.afterEach.push_back({entry.FileName, imported, seam.messages().size()});
        },
        workers);
    out.entries = std::move(gLogFiles);
    // The moved-from vector is valid but unspecified; clearing it leaves gLogFiles empty for the
    // next Run.
    gLogFiles.clear();
    for (const auto& m : seam.messages()) out.messages.push_back({m.text, m.style, m.title});
    out.paints = sink.painted();
    out.bar = StatusBar1().state();
    out.currentLogFile = gCurrentLogFile;
    return out;
  }

  // Entries are compared one at a time so a failure names the entry by its 1-based place and file
  // name; paints and bar use == with EXPECT_TRUE, printing only the paint counts.
  static void ExpectSame(const Outcome& alone, const Outcome& side) {
    EXPECT_EQ(side.any, alone.any);
    EXPECT_EQ(side.afterEach, alone.afterEach);
    ASSERT_EQ(side.entries.size(), alone.entries.size());
    for (std::size_t i = 0; i < alone.entries.size(); ++i) {
      EXPECT_TRUE(side.entries[i] == alone.entries[i]) << "entry " << i + 1 << ": "
                                                      << alone.entries[i].FileName.toStdString();
    }
    EXPECT_EQ(side.messages, alone.messages);
    EXPECT_TRUE(side.paints == alone.paints) << side.paints.size() << " paints against " << alone.paints.size();
    EXPECT_TRUE(side.bar == alone.bar);
    EXPECT_EQ(side.currentLogFile, alone.currentLogFile);
  }

  // Read at fixture construction, before the test body changes the limits.
  std::int32_t savedPrompt_ = gMaxPrompt;
  std::int32_t savedVoiceStreams_ = gMaxVoiceStreams;
  // Set only by the test that leaves the import early.
  bool throwAfterFirst_ = false;
  // The report in order; Run reads it each time, and a test with several reports clears it between
  // them.
  std::vector<QString> paths_;
};

TEST_F(SideBySideImportTest, EveryReportComesOutAsFromTheImportOneAfterAnother) {
  const auto examples = lw::ExampleLogfiles();
  const auto broken = lw::BrokenLogfiles();
  gMaxPrompt = 1;  // more entities than allowed: the first ones, no question
  // RtpVoice(6, 0) reaches six streams in one record, more than the two allowed.
  gMaxVoiceStreams = 2;
  struct File {
    std::string name;
    std::optional<std::vector<std::uint8_t>> bytes;
  };
  struct Case {
    const char* title;
    std::vector<File> files;
  } const cases[] = {
      {"one of each kind",
       {{"wan.dat", WanVitals(300)},
        {"atm.dat", AtmVitals()},
        {"rtp.dat", RtpVoice(6, 0)},
        {"lan.dat", lw::LanVitalsExamples().front().bytes},
        {"example.dat", Named(examples, "wan")},
        {"pesq.log", VoiceSample("t1_pesq_trend.log")}}},
      {"failures among them move the later logfiles up",
       {{"cut.dat", Named(broken, "cut-in-names")},
        {"wan.dat", WanVitals(50)},
        {"missing.dat", std::nullopt},
        {"atm.dat", AtmVitals()},
        {"garbage.dat", std::vector<std::uint8_t>{1, 2, 3}},
        {"nothing to decode.dat", Named(examples, "lan")},
        {"wan again.dat", WanVitals(20)},
        {"missing.log", std::nullopt},
        {"echo.log", VoiceSample("analog_psqm_echo.log")}}},
      {"none can be used", {{"garbage.dat", std::vector<std::uint8_t>{1, 2, 3}}, {"missing.dat", std::nullopt}}},
  };
  // Each report is imported once with one worker as the reference, then with 2 and 8 workers, all
  // from the same added paths.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    for (const File& f : c.files) Add(f.name, f.bytes);
    const Outcome alone = Run(1);
    // afterEach comes once per logfile, including the missing and undecodable ones.
    EXPECT_EQ(alone.afterEach.size(), c.files.size());
    // Two workers are fewer than the files of every case; eight are more than the files of the
    // first and last case but one fewer than the second's nine.
    for (const std::size_t workers : {std::size_t{2}, std::size_t{8}}) {
      SCOPED_TRACE(testing::Message() << workers << " workers");
      ExpectSame(alone, Run(workers));
    }
    // Without clearing, the next case's report would also hold this case's logfiles.
    paths_.clear();
  }
}

TEST_F(SideBySideImportTest, ABadLogfileGetsItsMessageWhileTheOthersImport) {
  Add("cut.dat", Named(lw::BrokenLogfiles(), "basic-config-cut"));
  Add("wan.dat", WanVitals(50));
  Add("missing.dat", std::nullopt);
  Add("atm.dat", AtmVitals());
  Add("garbage.dat", std::vector<std::uint8_t>{1, 2, 3});
  Add("wan again.dat", WanVitals(20));
  const Outcome out = Run(8);
  EXPECT_TRUE(out.any);
  std::vector<QString> names;
  for (const auto& e : out.entries) names.push_back(e.FileName);
  // Only the three usable logfiles remain, in report order; the cut, missing and garbage files
  // leave no entry.
  EXPECT_EQ(names, (std::vector<QString>{"wan.dat", "atm.dat", "wan again.dat"}));
  // One message per failed logfile, in report order although eight workers finish in any order.
  ASSERT_EQ(out.messages.size(), 3u);
  EXPECT_TRUE(out.messages[0].text.contains("cut.dat")) << out.messages[0].text.toStdString();
  // The cut file's message ends in the reason text looked up by its id.
  EXPECT_TRUE(out.messages[0].text.endsWith(GetUIString(core::kReasonMissingConfiguration)));
  EXPECT_TRUE(out.messages[1].text.contains("missing.dat")) << out.messages[1].text.toStdString();
  EXPECT_TRUE(out.messages[2].text.contains("garbage.dat")) << out.messages[2].text.toStdString();
  // Each logfile's filters are numbered by its place in the report, which
  // the failures before it moved up.
  std::vector<std::int16_t> filterGroups;
  for (const auto& e : out.entries) {
    for (const auto& m : e.Measurements) {
      for (const auto& g : m.Groups) {
        if (g.NameId == decoders::kFilterGroupName) filterGroups.push_back(g.GroupId);
      }
    }
  }
  // Compared as a list, so the order of entries, measurements and groups must match as well.
  EXPECT_EQ(filterGroups, (std::vector<std::int16_t>{61, 62, 63}));
  // The last paint names the last imported logfile even with eight workers.
  EXPECT_EQ(out.bar.text(core::StatusPanel::Text1), "Processing Log File - wan again.dat");
}

TEST_F(SideBySideImportTest, PreFilterQuestionsAreAskedOnTheCallingThreadInReportOrder) {
  // With no prompt allowance and two streams allowed, each of the four RTP files raises a question
  // below, and the WAN file none.
  gMaxPrompt = 0;
  gMaxVoiceStreams = 2;
  // Each answer keeps its record's time, which decides what the next
  // question proposes: asked in another order, the proposals would differ.
  Add("first.dat", RtpVoice(5, 0));
  Add("vitals.dat", WanVitals(200));
  Add("second.dat", RtpVoice(4, 100));
  Add("third.dat", RtpVoice(6, 15));
  Add("fourth.dat", RtpVoice(3, -20));

  struct Asked {
    std::vector<decoders::PrefilterState> seen;
    std::vector<std::int32_t> proposals;
    std::vector<std::thread::id> threads;
  };
  // Installs a scripted chooser for one Run, records the thread of every answer, and copies the
  // questions and proposals out before the chooser is destroyed.
  const auto ask = [&](std::size_t workers, Asked& asked) {
    // Each answer takes the record after the proposal and keeps its time.
    ScriptedChooser chooser([&](decoders::PrefilterState& s) {
      asked.threads.push_back(std::this_thread::get_id());
      decoders::CommitPrefilterChoice(s, decoders::ProposedCandidate(s) + 1, true);
    });
    const decoders::ScopedStartRecordChooser installed(chooser);
    Outcome out = Run(workers);
    asked.seen = chooser.seen;
    asked.proposals = chooser.proposals;
    return out;
  };
  Asked alone, side;
  const Outcome one = ask(1, alone);
  const Outcome many = ask(8, side);
  // Both runs give the same answers, so any difference comes from the order or the thread the
  // questions were asked on.
  ExpectSame(one, many);

  std::vector<QString> askedFor;
  for (const auto& s : side.seen) askedFor.push_back(s.Text1);
  EXPECT_EQ(askedFor, (std::vector<QString>{"first.dat", "second.dat", "third.dat", "fourth.dat"}));
  EXPECT_EQ(side.proposals, alone.proposals);
  // first: nothing kept; second: its first record lies after the first's
  // second; third: all its records lie before the second's second; fourth:
  // all before the third's last.
  EXPECT_EQ(side.proposals, (std::vector<std::int32_t>{1, 1, 6, 3}));
  ASSERT_EQ(side.seen.size(), alone.seen.size());
  for (std::size_t i = 0; i < side.seen.size(); ++i) {
    // Equal times and kept times for each question show every question saw the state the previous
    // answer left.
    EXPECT_EQ(side.seen[i].Times, alone.seen[i].Times);
    EXPECT_EQ(side.seen[i].KeptTime, alone.seen[i].KeptTime);
  }
  // Every answer ran on the test thread, though eight workers imported.
  for (const auto id : side.threads) EXPECT_EQ(id, std::this_thread::get_id());
  // During the import the answers kept times; afterwards the kept time reads -1.
  EXPECT_EQ(gPrefilter.KeepTime, -1);
}

// Another program cuts a logfile to nothing while it is imported (here while
// its pre-filter question is open, before the decoder reads its records
// again): that logfile gets the damaged-file message and nothing read from it
// is kept, the others import beside it, and the process lives on.
TEST_F(SideBySideImportTest, ALogfileCutWhileItIsImportedIsDamagedAndTheOthersImport) {
  gMaxPrompt = 0;
  gMaxVoiceStreams = 2;
  // Sixty records, each with more streams than the two allowed, so the file triggers a question
  // and holds records still to be read once it is answered.
  const std::vector<std::uint8_t> cutBytes = RtpVoice(60, 0);
  Add("wan.dat", WanVitals(200));
  Add("cut.dat", cutBytes);
  Add("voice.dat", RtpVoice(4, 100));
  Add("pesq.log", VoiceSample("t1_pesq_trend.log"));
  // The damaged message is built from the full path, not the bare file name.
  const QString cutPath = QString::fromStdString((dir / "cut.dat").string());
  for (const std::size_t workers : {std::size_t{1}, std::size_t{8}}) {
    SCOPED_TRACE(testing::Message() << workers << " workers");
    // Rewritten on every pass because the previous pass's chooser truncated it.
    testing_support::WriteFile(dir / "cut.dat", std::string(cutBytes.begin(), cutBytes.end()));
    ScriptedChooser chooser([&](decoders::PrefilterState& s) {
      // Truncation happens while the question is open; the answer then keeps the proposal without
      // keeping its time.
      if (s.Text1 == "cut.dat") fs::resize_file(dir / "cut.dat", 0);
      decoders::CommitPrefilterChoice(s, decoders::ProposedCandidate(s), false);
    });
    const decoders::ScopedStartRecordChooser installed(chooser);
    const Outcome out = Run(workers);
    EXPECT_TRUE(out.any);
    std::vector<QString> names;
    for (const auto& e : out.entries) names.push_back(e.FileName);
    EXPECT_EQ(names, (std::vector<QString>{"wan.dat", "voice.dat", "pesq.log"}));
    // Each remaining logfile must carry measurements, so none was left empty by the failure beside
    // it.
    for (const auto& e : out.entries) EXPECT_GT(e.MeasurementCount(), 0) << e.FileName.toStdString();
    ASSERT_EQ(out.messages.size(), 1u);
    EXPECT_EQ(out.messages[0].text, core::DamagedLogfileMessage(cutPath));
    const std::vector<AfterEach> expected = {
        {"wan.dat", true, 0}, {"cut.dat", false, 1}, {"voice.dat", true, 1}, {"pesq.log", true, 1}};
    EXPECT_EQ(out.afterEach, expected);
  }
}

TEST_F(SideBySideImportTest, LeavingEarlyAbandonsTheQuestionsOfTheLogfilesStillRunning) {
  gMaxPrompt = 0;
  // With one stream allowed, every voice file exceeds the limit from its second record on.
  gMaxVoiceStreams = 1;
  Add("first.dat", WanVitals(10));
  for (int i = 0; i < 6; ++i) Add("voice " + std::to_string(i) + ".dat", RtpVoice(4, i));
  // Only records the questions asked; the test expects none.
  ScriptedChooser chooser;
  const decoders::ScopedStartRecordChooser installed(chooser);
  // first.dat is the WAN file, which raises no question, so the throwing afterEach comes before
  // any voice file's question reaches the calling thread.
  throwAfterFirst_ = true;
  // Declared after the chooser, so it is destroyed first; if leaving the import waits for an
  // answer nobody gives, it aborts the process after 60 s.
  const Watchdog watchdog(std::chrono::seconds(60));
  EXPECT_THROW(Run(8), std::runtime_error);
  EXPECT_TRUE(chooser.seen.empty()) << "no question is asked after the import was left";
}

}  // namespace
