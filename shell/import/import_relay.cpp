/*
 * Carries a worker thread's side effects to the importing thread. Post and Ask append to a
 * mutex-guarded deque and wake Replay, which runs the items in order until the queue is empty and
 * Finish has been called. A question's promise lives on the asking worker's stack; the pointer in
 * the queue stays valid because Ask blocks until Replay or Abandon sets it.
 */
#include "shell/import/import_relay.h"

#include <exception>
#include <utility>

namespace shell {

void ImportRelay::Post(std::function<void()> event) {
  {
    const std::lock_guard lock(mutex_);
    if (abandoned_) return;
    items_.push_back({std::move(event), nullptr});
  }
  changed_.notify_all();
}

void ImportRelay::Ask(const std::function<void()>& question) {
  std::promise<void> answer;
  std::future<void> answered = answer.get_future();
  {
    const std::lock_guard lock(mutex_);
    if (abandoned_) throw ImportAbandoned("the import was abandoned");
    items_.push_back({question, &answer});
  }
  changed_.notify_all();
  // Rethrows what the question threw, or the ImportAbandoned that Abandon set.
  answered.get();
}

void ImportRelay::Finish() {
  {
    const std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
}

void ImportRelay::Replay() {
  for (;;) {
    Item item;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !items_.empty() || finished_; });
      // Reached only once the worker has finished and the queue is drained, so every item posted
      // before Finish is replayed.
      if (items_.empty()) return;
      item = std::move(items_.front());
      items_.pop_front();
    }
    if (!item.answer) {
      item.run();
      continue;
    }
    try {
      item.run();
      item.answer->set_value();
    } catch (...) {
      item.answer->set_exception(std::current_exception());
    }
  }
}

void ImportRelay::Abandon() {
  const std::lock_guard lock(mutex_);
  abandoned_ = true;
  for (Item& item : items_) {
    if (item.answer) item.answer->set_exception(std::make_exception_ptr(ImportAbandoned("the import was abandoned")));
  }
  items_.clear();
}

void RelayedStatusSink::Paint(const core::StatusBarState& state) {
  relay_.Post([state] {
    StatusBar1().SetState(state);
    RefreshStatusBar1();
  });
}

int RelayedSeam::Message(QWidget* parent, const platform::ui::MessageRequest& request) {
  int answer = 0;
  // answer is captured by reference; Ask does not return before the lambda has run or the question
  // was abandoned.
  relay_.Ask([&] { answer = platform::ui::Current().Message(parent, request); });
  return answer;
}

std::optional<QStringList> RelayedSeam::ChooseFiles(QWidget* parent, const platform::ui::FileRequest& request) {
  std::optional<QStringList> chosen;
  relay_.Ask([&] { chosen = platform::ui::Current().ChooseFiles(parent, request); });
  return chosen;
}

int RelayedSeam::RunModal(QDialog& dialog) {
  int result = 0;
  relay_.Ask([&] { result = platform::ui::Current().RunModal(dialog); });
  return result;
}

void RelayedChooser::ChooseStartRecord(decoders::PrefilterState& state) {
  relay_.Ask([&state] {
    // The importing thread's record keeps the kept time across logfiles;
    // the question itself (texts, candidates) is the worker's.
    decoders::PrefilterState& asked = gPrefilter;
    asked.Text1 = state.Text1;
    asked.Text2 = state.Text2;
    asked.Text3 = state.Text3;
    asked.TimeCount = state.TimeCount;
    asked.Times = state.Times;
    asked.Applied = state.Applied;
    asked.StartRecord = state.StartRecord;
    decoders::CurrentStartRecordChooser().ChooseStartRecord(asked);
    state.Applied = asked.Applied;
    state.StartRecord = asked.StartRecord;
    state.KeepTime = asked.KeepTime;
    state.KeptTime = asked.KeptTime;
    // The decoder call that asked ends on the worker; here it ends now.
    asked.Applied = 0;
    asked.StartRecord = 1;
  });
}

}  // namespace shell
