// What a logfile imported on a thread of its own hands to the thread that
// runs the report's import: every status-bar paint, message box, file or
// modal dialog and pre-filter question, in the order the import made them.
// The importing thread replays one logfile's relay after the other in the
// report's order, so that a person (and a test) sees exactly what a
// sequential import shows, and every question is answered on the window
// thread: logfile 1's before logfile 2's.
//
// Paints are queued and the worker goes on; a question waits for its
// answer. The importing thread replays only the earliest logfile still
// running, which waits for nothing but those answers, so nothing deadlocks.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "core/status_bar.h"
#include "decoders/traffic/prefilter.h"
#include "platform/ui_seam.h"

namespace shell {

// A question the importing thread will not answer any more (it is leaving
// the import because of an error of its own).
class ImportAbandoned : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ImportRelay {
 public:
  // Worker side. Post queues an event; Ask queues a question and waits until
  // the importing thread ran it, rethrowing what it threw. Finish ends the
  // relay: the worker sends nothing more.
  void Post(std::function<void()> event);
  void Ask(const std::function<void()>& question);
  void Finish();

  // Importing thread side. Runs every event and question in order as they
  // come, until the worker finished. A question that throws hands its
  // exception to the worker; an event that throws ends the replay with it.
  void Replay();
  // Answers every waiting and later question with ImportAbandoned, drops
  // the queued events.
  void Abandon();

 private:
  struct Item {
    std::function<void()> run;
    std::promise<void>* answer = nullptr;  // set for a question: the worker waits on it
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> items_;
  bool finished_ = false;
  bool abandoned_ = false;
};

// The worker's status bar sink: each paint goes to the importing thread's
// bar, painted there.
class RelayedStatusSink final : public core::StatusSink {
 public:
  explicit RelayedStatusSink(ImportRelay& relay) : relay_(relay) {}
  void Paint(const core::StatusBarState& state) override;

 private:
  ImportRelay& relay_;
};

// The worker's seam: each call is asked of the importing thread's seam.
class RelayedSeam final : public platform::ui::Seam {
 public:
  explicit RelayedSeam(ImportRelay& relay) : relay_(relay) {}
  int Message(QWidget* parent, const platform::ui::MessageRequest& request) override;
  std::optional<QStringList> ChooseFiles(QWidget* parent, const platform::ui::FileRequest& request) override;
  int RunModal(QDialog& dialog) override;

 private:
  ImportRelay& relay_;
};

// The worker's pre-filter chooser: the question goes to the importing
// thread's chooser over that thread's pre-filter record, so the proposal
// (the kept time of earlier answers) runs on in the report's order.
class RelayedChooser final : public decoders::StartRecordChooser {
 public:
  explicit RelayedChooser(ImportRelay& relay) : relay_(relay) {}
  void ChooseStartRecord(decoders::PrefilterState& state) override;

 private:
  ImportRelay& relay_;
};

}  // namespace shell
