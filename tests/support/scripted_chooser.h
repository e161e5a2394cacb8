// A pre-filter chooser for tests: it answers the start-record question from
// a script instead of showing the dialog, and keeps a copy of every state it
// was shown and of the candidate the dialog would have proposed. Without a
// script it commits `choice` (with `keep`) as the dialog's OK would.
// Header-only: tests that use it link lumivar_decoders_traffic.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "decoders/traffic/prefilter.h"

namespace testing_support {

class ScriptedChooser final : public decoders::StartRecordChooser {
 public:
  using Answer = std::function<void(decoders::PrefilterState&)>;

  ScriptedChooser() = default;
  explicit ScriptedChooser(Answer answer) : answer_(std::move(answer)) {}

  void ChooseStartRecord(decoders::PrefilterState& state) override {
    seen.push_back(state);
    proposals.push_back(decoders::ProposedCandidate(state));
    if (answer_) {
      answer_(state);
    } else {
      decoders::CommitPrefilterChoice(state, choice, keep);
    }
  }

  std::int32_t choice = 1;
  bool keep = false;
  std::vector<decoders::PrefilterState> seen;
  std::vector<std::int32_t> proposals;

 private:
  Answer answer_;
};

// An answer that chooses candidate k, as the dialog's OK would.
inline ScriptedChooser::Answer Choose(std::int32_t k, bool keep = false) {
  return [=](decoders::PrefilterState& s) { decoders::CommitPrefilterChoice(s, k, keep); };
}

}  // namespace testing_support
