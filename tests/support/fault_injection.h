// Fault injection for the saves of the program's own files: a hook on the
// file-call seam (platform/file_calls.h) that counts every call of a save and
// fails it, or ends the process there as a crash or `kill -9` would, and
// sweeps that fault over every call of one save, one trial per call.
// A double-fault sweep fails two calls of one save: a first one, and then
// each later call of that faulted save in turn (the calls that put things
// back after the first fault among them).
//
// A sweep first runs the save once without faults to learn its calls, then
// for each call N: prepare() lays out the files as before the save, the save
// runs with call N faulted, and check() says what, if anything, was lost. A
// crash trial runs the save in a child process that ends at call N; the
// checks run in the parent on what the child left on disk. Every sweep is
// bounded by the number of calls of one save.
#pragma once

#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_calls.h"

namespace testing_support {

struct FileCallRecord {
  platform::files::Call call;
  std::string path;  // empty for calls on an open file
};

class FaultInjector final : public platform::files::Hook {
 public:
  enum class Action {
    Count,        // only count and record
    FailOnce,     // call N fails with the error; later calls run
    FailFromThen, // call N and every later call fail (a disk that filled up or died)
    Crash,        // the process ends at call N without running another line
    FailTwice,    // call N and call `second` fail; every other call runs
  };
  static constexpr int kCrashStatus = 86;

  explicit FaultInjector(Action action = Action::Count, std::size_t at = 0, int error = EIO, std::size_t second = 0)
      : action_(action), at_(at), second_(second), error_(error) {}

  int Before(platform::files::Call call, std::string_view path) override;

  std::size_t calls() const { return log_.size(); }
  bool fired() const { return fired_; }
  // FailTwice: both calls failed.
  bool firedTwice() const { return firedTwice_; }
  const std::vector<FileCallRecord>& log() const { return log_; }

 private:
  Action action_;
  std::size_t at_;
  std::size_t second_;
  int error_;
  bool fired_ = false;
  bool firedTwice_ = false;
  std::vector<FileCallRecord> log_;
};

// Fails the calls a test picks: `pick` returns the errno for a call, or 0.
class FailWhere final : public platform::files::Hook {
 public:
  explicit FailWhere(std::function<int(platform::files::Call, std::string_view)> pick) : pick_(std::move(pick)) {}
  int Before(platform::files::Call call, std::string_view path) override { return pick_(call, path); }

 private:
  std::function<int(platform::files::Call, std::string_view)> pick_;
};

// One faulted run of a save.
struct Trial {
  FaultInjector::Action action = FaultInjector::Action::Count;
  std::size_t at = 0;         // the faulted call, from 1
  FileCallRecord call;        // what that call was
  std::size_t secondAt = 0;   // a double fault: the second faulted call, from 1
  FileCallRecord secondCall;  // and what it was
  bool lastCall = false;      // it was the save's last call
  bool fired = false;         // the fault happened
  bool crashed = false;       // the process ended at it
  bool reportedSuccess = false;
  const std::vector<FileCallRecord>* calls = nullptr;  // every call of the save, without faults

  // True when the faulted call came after the last call of this kind on
  // this path (for instance after the rename that puts a file in place).
  bool After(platform::files::Call call, std::string_view path) const;
};

struct SweepFigures {
  std::string name;
  std::size_t callsPerSave = 0;
  std::size_t trials = 0;
  std::size_t faults = 0;
  std::size_t reportedFailures = 0;
  std::vector<std::string> lost;  // one line per trial that lost something

  std::string Summary() const;
};

struct Sweep {
  std::string name;
  std::function<void()> prepare;  // the files as before the save
  std::function<bool()> save;     // true when the save reports success
  // What the trial lost or got wrong; empty when nothing.
  std::function<std::string(const Trial&)> check;
};

// FailOnce or FailFromThen with `error` at every call of the save.
SweepFigures SweepFailures(const Sweep& sweep, FaultInjector::Action action, int error);
// A crash at every call of the save.
SweepFigures SweepCrashes(const Sweep& sweep);
// Two failures with `error`: the first at every call of the save that
// `first` picks, the second at every later call of the save so faulted.
SweepFigures SweepDoubleFailures(const Sweep& sweep, const std::function<bool(const FileCallRecord&)>& first,
                                 int error);
// All three print their figures on standard output.

// Named pipes where the programs expect their files, for the loads and saves
// that must never wait on one. Should the program open one for reading and
// wait there for a writer, the guard opens it for writing after `seconds`
// and closes it again, so that the test goes on and fails (blocked() names
// the pipe) instead of hanging. The pipes go with the guard.
class FifoGuard {
 public:
  explicit FifoGuard(std::vector<std::filesystem::path> fifos, int seconds = 2);
  ~FifoGuard();
  FifoGuard(const FifoGuard&) = delete;
  FifoGuard& operator=(const FifoGuard&) = delete;

  // The pipes some open waited on so far.
  std::vector<std::string> blocked();

 private:
  void Watch(int seconds);

  std::vector<std::filesystem::path> fifos_;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::vector<std::string> blocked_;
  std::thread watcher_;
};

}  // namespace testing_support
