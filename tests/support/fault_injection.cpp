/*
 * Sweeps faults over one save and tallies what each fault costs. Rehearse runs the save once with
 * a counting FaultInjector on the file-call seam to learn its calls. Each sweep then builds a
 * Trial per call, or per pair of calls, and reruns prepare and save with an injector that fails or
 * crashes at that call number. Judge adds each outcome to SweepFigures and records whatever check
 * reports as lost. Crash trials run in a forked child, so the parent inspects what was left on
 * disk. FifoGuard's watcher thread shares a mutex-guarded list with blocked().
 */
#include "fault_injection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <exception>
#include <sstream>

namespace testing_support {
namespace {

// Produces text such as "call 3 (name path)", adding the second call for double faults. The path
// is left out for calls on an open file.
std::string Describe(const Trial& trial) {
  std::ostringstream out;
  out << "call " << trial.at << " (" << platform::files::CallName(trial.call.call);
  if (!trial.call.path.empty()) out << " " << trial.call.path;
  out << ")";
  if (trial.secondAt != 0) {
    out << " and call " << trial.secondAt << " (" << platform::files::CallName(trial.secondCall.call);
    if (!trial.secondCall.path.empty()) out << " " << trial.secondCall.path;
    out << ")";
  }
  return out.str();
}

// The calls of one save without faults.
std::vector<FileCallRecord> Rehearse(const Sweep& sweep) {
  // prepare runs before the hook is installed, so only the save's own calls are logged and
  // numbered.
  sweep.prepare();
  FaultInjector counter;
  platform::files::ScopedHook hook(counter);
  sweep.save();
  return counter.log();
}

// A trial of call n of the save (from 1) faulted by `action`.
Trial MakeTrial(FaultInjector::Action action, std::size_t n, const std::vector<FileCallRecord>& calls) {
  // n counts from 1, so the call is calls[n - 1]. The trial keeps a pointer to the caller's
  // vector, which must outlive it.
  Trial trial;
  trial.action = action;
  trial.at = n;
  trial.call = calls[n - 1];
  trial.lastCall = n == calls.size();
  trial.calls = &calls;
  return trial;
}

// The files laid out, then the save run in this process with `injector`.
void RunSave(const Sweep& sweep, Trial& trial, FaultInjector& injector) {
  // The injector's count starts at the save's first call, which matches the numbering of the
  // rehearsal.
  sweep.prepare();
  platform::files::ScopedHook hook(injector);
  trial.reportedSuccess = sweep.save();
}

// A failure counts as reported only when the process did not crash. A fault that never fired is
// recorded as a loss and check is not run.
void Judge(const Sweep& sweep, const Trial& trial, SweepFigures& figures) {
  ++figures.trials;
  if (trial.fired) ++figures.faults;
  if (!trial.crashed && !trial.reportedSuccess) ++figures.reportedFailures;
  std::string lost = trial.fired ? sweep.check(trial) : "the fault never happened";
  if (!lost.empty()) figures.lost.push_back(Describe(trial) + ": " + lost);
}

}  // namespace

// The call is logged before the decision, so the first call is n == 1. Crash ends the process with
// _exit, without unwinding.
int FaultInjector::Before(platform::files::Call call, std::string_view path) {
  log_.push_back({call, std::string(path)});
  const std::size_t n = log_.size();
  switch (action_) {
    case Action::Count: return 0;
    case Action::FailOnce:
      if (n != at_) return 0;
      fired_ = true;
      return error_;
    case Action::FailFromThen:
      if (n < at_) return 0;
      fired_ = true;
      return error_;
    case Action::Crash:
      if (n == at_) ::_exit(kCrashStatus);
      return 0;
    case Action::FailTwice:
      if (n != at_ && n != second_) return 0;
      // firedTwice_ copies the earlier fired_ value, so it turns true only on the second faulted
      // call. For example, with at 3 and second 5, call 3 sets fired_ and call 5 sets firedTwice_.
      firedTwice_ = fired_;
      fired_ = true;
      return error_;
  }
  return 0;
}

// Scans backward to the last call of this kind, where an empty path matches any path. For example,
// if that call is at index 6 (call 7), at 8 gives true and at 7 gives false. No calls or no match
// gives false.
bool Trial::After(platform::files::Call kind, std::string_view path) const {
  if (!calls) return false;
  for (std::size_t i = calls->size(); i-- > 0;) {
    const auto& c = (*calls)[i];
    if (c.call == kind && (path.empty() || c.path == path)) return at > i + 1;
  }
  return false;
}

std::string SweepFigures::Summary() const {
  std::ostringstream out;
  out << "fault sweep " << name << ": " << callsPerSave << " file calls per save, " << trials << " trials, "
      << faults << " faults, " << reportedFailures << " reported failures, " << lost.size() << " lost";
  return out.str();
}

SweepFigures SweepFailures(const Sweep& sweep, FaultInjector::Action action, int error) {
  SweepFigures figures;
  figures.name = sweep.name;
  const std::vector<FileCallRecord> calls = Rehearse(sweep);
  figures.callsPerSave = calls.size();
  for (std::size_t n = 1; n <= calls.size(); ++n) {
    Trial trial = MakeTrial(action, n, calls);
    FaultInjector injector(action, n, error);
    RunSave(sweep, trial, injector);
    trial.fired = injector.fired();
    Judge(sweep, trial, figures);
  }
  std::printf("%s\n", figures.Summary().c_str());
  return figures;
}

SweepFigures SweepDoubleFailures(const Sweep& sweep, const std::function<bool(const FileCallRecord&)>& first,
                                 int error) {
  SweepFigures figures;
  figures.name = sweep.name;
  const std::vector<FileCallRecord> calls = Rehearse(sweep);
  figures.callsPerSave = calls.size();
  for (std::size_t n = 1; n <= calls.size(); ++n) {
    // Only calls picked by first become the first fault.
    if (!first(calls[n - 1])) continue;
    // The calls of the save with only the first fault: the second one
    // falls on each of those that follow it.
    Trial once = MakeTrial(FaultInjector::Action::FailOnce, n, calls);
    FaultInjector onceOnly(FaultInjector::Action::FailOnce, n, error);
    RunSave(sweep, once, onceOnly);
    // After the first fault, the save may take a different path, so second faults are numbered by
    // this faulted run's log rather than by calls.
    const std::vector<FileCallRecord> faulted = onceOnly.log();
    for (std::size_t m = n + 1; m <= faulted.size(); ++m) {
      Trial trial = MakeTrial(FaultInjector::Action::FailTwice, n, calls);
      trial.secondAt = m;
      trial.secondCall = faulted[m - 1];
      FaultInjector injector(FaultInjector::Action::FailTwice, n, error, m);
      RunSave(sweep, trial, injector);
      // A trial counts as fired only if both faults happened.
      trial.fired = injector.firedTwice();
      Judge(sweep, trial, figures);
    }
  }
  std::printf("%s\n", figures.Summary().c_str());
  return figures;
}

SweepFigures SweepCrashes(const Sweep& sweep) {
  SweepFigures figures;
  figures.name = sweep.name;
  const std::vector<FileCallRecord> calls = Rehearse(sweep);
  figures.callsPerSave = calls.size();
  for (std::size_t n = 1; n <= calls.size(); ++n) {
    sweep.prepare();
    Trial trial = MakeTrial(FaultInjector::Action::Crash, n, calls);
    // Flushing before fork keeps buffered output from being written by both processes.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      FaultInjector crash(FaultInjector::Action::Crash, n);
      platform::files::ScopedHook hook(crash);
      bool saved = false;
      try {
        saved = sweep.save();
      } catch (const std::exception&) {
      }
      ::_exit(saved ? 0 : 1);
    }
    int status = 0;
    // If fork fails, status stays 0, the trial does not count as crashed, and Judge records that
    // the fault never happened.
    if (child > 0) ::waitpid(child, &status, 0);
    trial.crashed = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == FaultInjector::kCrashStatus;
    trial.fired = trial.crashed;
    Judge(sweep, trial, figures);
  }
  std::printf("%s\n", figures.Summary().c_str());
  return figures;
}

// Whatever exists at each path is removed first, then a pipe is created there. The watcher starts
// only after fifos_ is filled.
FifoGuard::FifoGuard(std::vector<std::filesystem::path> fifos, int seconds) : fifos_(std::move(fifos)) {
  for (const auto& fifo : fifos_) {
    std::error_code ignored;
    std::filesystem::remove_all(fifo, ignored);
    ::mkfifo(fifo.c_str(), 0600);
  }
  watcher_ = std::thread([this, seconds] { Watch(seconds); });
}

// stopping_ is set under the lock so the watcher's wait predicate sees it. The watcher is joined
// before the pipes are removed, so it never opens a removed path.
FifoGuard::~FifoGuard() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  watcher_.join();
  for (const auto& fifo : fifos_) {
    std::error_code ignored;
    std::filesystem::remove(fifo, ignored);
  }
}

// Returns a copy taken under the lock because the watcher appends to the list.
std::vector<std::string> FifoGuard::blocked() {
  std::lock_guard lock(mutex_);
  return blocked_;
}

void FifoGuard::Watch(int seconds) {
  std::unique_lock lock(mutex_);
  // wait_for returns true only once stopping_ is set. Each timeout makes one pass over the pipes
  // while still holding the lock.
  while (!stop_.wait_for(lock, std::chrono::seconds(seconds), [this] { return stopping_; })) {
    for (const auto& fifo : fifos_) {
      // Opening for writing without waiting works only while a reader has
      // the pipe open: one that has waited all this time.
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      blocked_.push_back(fifo.string());
      ::close(fd);
    }
  }
}

}  // namespace testing_support
