// The pre-filter: how a decoder whose entities (channels, nodes, protocols,
// voice streams, connections) exceed the user's limit lets the user choose
// the record from which entities are collected.
//
// Decoder and dialog exchange everything through the one record gPrefilter:
// the decoder fills the three info texts and one candidate time per record
// (or sample), asks the installed StartRecordChooser, and reads back
// StartRecord. The dialog's logic lives here without a window (the proposed
// candidate, the dates it shows, what OK writes), so that decoders depend on
// no widget: the program installs the dialog (prefilter_ui/), tools and
// tests take the proposal or answer from a script.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace decoders {

// One candidate start: a record's (or sample's) time.
struct PrefilterTime {
  std::int32_t Seconds = 0;   // seconds since 1970-01-01
  std::int32_t Fraction = 0;  // sub-second part, nanoseconds
  double Date = 0;            // the same time as a date value, in the logfile's zone and time shift
  bool operator==(const PrefilterTime&) const = default;
};

struct PrefilterState {
  QString Text1;  // the logfile's file name
  QString Text2;  // the measurement category's name
  QString Text3;  // the same text again
  // -1 once the user chose a start record for the measurement being decoded.
  std::int16_t Applied = 0;
  // -1: the date of the chosen candidate (KeptTime) is proposed again by
  // every later dialog of this program run, in any logfile. Written only by
  // the dialog's OK.
  std::int16_t KeepTime = 0;
  double KeptTime = 0;
  std::int32_t TimeCount = 0;
  // 1-based record (or sample) from which the decoder collects entities.
  std::int32_t StartRecord = 0;
  std::vector<PrefilterTime> Times;  // candidate i is element i - 1

  // Candidate i (1-based); std::out_of_range outside 1..Times.size().
  const PrefilterTime& Time(std::int32_t i) const;
};

// A candidate from a logged time: Date = ConvertLogTimeToDate(seconds,
// zoneHours, fraction, timeShift, 0).
PrefilterTime MakePrefilterTime(std::int32_t seconds, std::int32_t fraction, std::int32_t zoneHours,
                                std::int32_t timeShift);

// The candidates the dialog offers: TimeCount, as far as Times holds them.
std::int32_t CandidateCount(const PrefilterState& state);

// The candidate the dialog proposes when it opens: with KeepTime -1 the
// first candidate whose Date is at or after KeptTime, the last one when none
// is; with KeepTime 0 candidate 1. 1 when there are no candidates.
std::int32_t ProposedCandidate(const PrefilterState& state);
// Whether the dialog opens with its "keep this timestamp" box ticked.
inline bool ProposesKeptTime(const PrefilterState& state) { return state.KeepTime == -1; }

// What the dialog's OK writes: StartRecord = candidate (kept inside
// 1..TimeCount), Applied = -1; with keepTime KeepTime = -1 and KeptTime =
// that candidate's Date, else KeepTime = 0 (KeptTime keeps its value).
void CommitPrefilterChoice(PrefilterState& state, std::int32_t candidate, bool keepTime);

// A date value as the dialog shows it: the general date and time format of
// the user's regional settings.
QString PrefilterDateText(double date);
// The dialog's info text: UI text 2201, two line breaks, then Text1, " ... ",
// Text2, " ... ", Text3.
QString PrefilterInfoText(const PrefilterState& state);

// Asked by a decoder for the start record once gPrefilter holds the texts
// and the candidates. When it returns, state.StartRecord holds the choice
// and state.Applied is -1 (the frame makes sure of both).
class StartRecordChooser {
 public:
  virtual ~StartRecordChooser() = default;
  virtual void ChooseStartRecord(PrefilterState& state) = 0;
};

// Takes the dialog's proposal as if OK were pressed at once (the box as
// proposed). Used while nothing else is installed: tools, and library code
// without a window system, never block.
class ProposalChooser final : public StartRecordChooser {
 public:
  void ChooseStartRecord(PrefilterState& state) override;
};

// The chooser in force on this thread.
StartRecordChooser& CurrentStartRecordChooser();

// Installs a chooser on this thread for the life of this object, then
// restores the previous one.
class ScopedStartRecordChooser {
 public:
  explicit ScopedStartRecordChooser(StartRecordChooser& chooser);
  ~ScopedStartRecordChooser();
  ScopedStartRecordChooser(const ScopedStartRecordChooser&) = delete;
  ScopedStartRecordChooser& operator=(const ScopedStartRecordChooser&) = delete;

 private:
  StartRecordChooser* previous_;
};

}  // namespace decoders

// The pre-filter record of the thread. Applied and StartRecord belong to the
// decoder call in progress; KeepTime and KeptTime outlive measurements,
// logfiles and reports on the thread that runs the dialog (the program's
// window thread): a logfile imported on a thread of its own hands its
// question to the importing thread, whose record answers it.
extern thread_local decoders::PrefilterState gPrefilter;
