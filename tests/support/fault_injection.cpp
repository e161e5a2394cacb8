#include "fault_injection.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <sstream>

namespace testing_support {
namespace {

std::string Describe(const Trial& trial) {
  std::ostringstream out;
  out << "call " << trial.at << " (" << platform::files::CallName(trial.call.call);
  if (!trial.call.path.empty()) out << " " << trial.call.path;
  out << ")";
  return out.str();
}

// The calls of one save without faults.
std::vector<FileCallRecord> Rehearse(const Sweep& sweep) {
  sweep.prepare();
  FaultInjector counter;
  platform::files::ScopedHook hook(counter);
  sweep.save();
  return counter.log();
}

void Judge(const Sweep& sweep, const Trial& trial, SweepFigures& figures) {
  ++figures.trials;
  if (trial.fired) ++figures.faults;
  if (!trial.crashed && !trial.reportedSuccess) ++figures.reportedFailures;
  std::string lost = trial.fired ? sweep.check(trial) : "the fault never happened";
  if (!lost.empty()) figures.lost.push_back(Describe(trial) + ": " + lost);
}

}  // namespace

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
  }
  return 0;
}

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
    sweep.prepare();
    Trial trial;
    trial.action = action;
    trial.at = n;
    trial.call = calls[n - 1];
    trial.lastCall = n == calls.size();
    trial.calls = &calls;
    FaultInjector injector(action, n, error);
    {
      platform::files::ScopedHook hook(injector);
      trial.reportedSuccess = sweep.save();
    }
    trial.fired = injector.fired();
    Judge(sweep, trial, figures);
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
    Trial trial;
    trial.action = FaultInjector::Action::Crash;
    trial.at = n;
    trial.call = calls[n - 1];
    trial.lastCall = n == calls.size();
    trial.calls = &calls;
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
    if (child > 0) ::waitpid(child, &status, 0);
    trial.crashed = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == FaultInjector::kCrashStatus;
    trial.fired = trial.crashed;
    Judge(sweep, trial, figures);
  }
  std::printf("%s\n", figures.Summary().c_str());
  return figures;
}

}  // namespace testing_support
