/*
 * Holds the per-thread pre-filter record, the dialog's proposal and commit rules, and which
 * StartRecordChooser answers on each thread. Candidates are 1-based, and CandidateCount bounds
 * them by both TimeCount and Times. ProposedCandidate and ProposalChooser read the KeepTime and
 * KeptTime that an earlier CommitPrefilterChoice left behind. A thread with no
 * ScopedStartRecordChooser falls back to a shared ProposalChooser.
 */
#include "decoders/traffic/prefilter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/conversions.h"
#include "core/text_lookup.h"

thread_local decoders::PrefilterState gPrefilter;

namespace decoders {
namespace {

// Null while no ScopedStartRecordChooser is alive on this thread; CurrentStartRecordChooser then
// uses the fallback.
thread_local StartRecordChooser* gInstalledChooser = nullptr;

// A function-local static, so one ProposalChooser is built on first use and shared by every
// thread.
StartRecordChooser& FallbackChooser() {
  static ProposalChooser chooser;
  return chooser;
}

}  // namespace

const PrefilterTime& PrefilterState::Time(std::int32_t i) const {
  if (i < 1 || static_cast<std::size_t>(i) > Times.size()) {
    throw std::out_of_range("no pre-filter candidate " + std::to_string(i));
  }
  return Times[static_cast<std::size_t>(i - 1)];
}

PrefilterTime MakePrefilterTime(std::int32_t seconds, std::int32_t fraction, std::int32_t zoneHours,
                                std::int32_t timeShift) {
  return {seconds, fraction, ConvertLogTimeToDate(seconds, zoneHours, fraction, timeShift, 0)};
}

// The smaller of the two, with a negative TimeCount read as 0: TimeCount 5 with three Times gives
// 3.
std::int32_t CandidateCount(const PrefilterState& state) {
  return static_cast<std::int32_t>(
      std::min<std::size_t>(state.Times.size(), static_cast<std::size_t>(std::max(state.TimeCount, 0))));
}

std::int32_t ProposedCandidate(const PrefilterState& state) {
  const std::int32_t count = CandidateCount(state);
  // Without candidates, or without a kept time to seek, the proposal is 1.
  if (count < 1 || state.KeepTime != -1) return 1;
  for (std::int32_t i = 1; i <= count; ++i) {
    if (state.Time(i).Date >= state.KeptTime) return i;
  }
  return count;
}

void CommitPrefilterChoice(PrefilterState& state, std::int32_t candidate, bool keepTime) {
  const std::int32_t count = CandidateCount(state);
  // The upper bound is at least 1, so with no candidates StartRecord becomes 1; candidate 7 of 5
  // becomes 5.
  state.StartRecord = std::clamp(candidate, 1, std::max(count, 1));
  state.Applied = -1;
  // The count check keeps Time() from throwing when there is no candidate to keep.
  if (keepTime && count >= 1) {
    state.KeepTime = -1;
    state.KeptTime = state.Time(state.StartRecord).Date;
  } else {
    state.KeepTime = 0;
  }
}

QString PrefilterDateText(double date) { return core::GeneralDateText(date); }

QString PrefilterInfoText(const PrefilterState& state) {
  return GetUIString(2201) + QStringLiteral("\n\n") + state.Text1 + QStringLiteral(" ... ") + state.Text2 +
         QStringLiteral(" ... ") + state.Text3;
}

void ProposalChooser::ChooseStartRecord(PrefilterState& state) {
  CommitPrefilterChoice(state, ProposedCandidate(state), ProposesKeptTime(state));
}

StartRecordChooser& CurrentStartRecordChooser() { return gInstalledChooser ? *gInstalledChooser : FallbackChooser(); }

// The previous chooser is saved, so nested scopes restore in reverse order.
ScopedStartRecordChooser::ScopedStartRecordChooser(StartRecordChooser& chooser) : previous_(gInstalledChooser) {
  gInstalledChooser = &chooser;
}

ScopedStartRecordChooser::~ScopedStartRecordChooser() { gInstalledChooser = previous_; }

}  // namespace decoders
