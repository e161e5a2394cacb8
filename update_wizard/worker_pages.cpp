/*
 * Runs the work of the system-check and installation pages on background threads while the window
 * thread keeps drawing. PageWorker owns a stoppable thread that runs a body, followed by a failure
 * handler if the body throws anything but StopRequested. Post queues calls into mailbox_'s event
 * loop. Ask posts a message box and blocks until it is answered or a stop is requested. Each page
 * resets its old worker and starts a new one in OnSetActive, and stops it on a confirmed cancel or
 * in its destructor. A finished worker posts SetActivePage to move on.
 */
#include "worker_pages.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QVBoxLayout>

#include <condition_variable>
#include <mutex>
#include <optional>

#include "components.h"
#include "page_controls.h"
#include "system_support.h"

namespace skylatch {
namespace {

using platform::ui::kExclamation;
using platform::ui::kOkOnly;
using platform::ui::MessageRequest;

// Waits for delay unless told to stop first.
void Pause(std::chrono::milliseconds delay, std::stop_token stop) {
  // The predicate is always false, so only the timeout or a stop request ends the wait; a stop
  // then unwinds the body through StopRequested.
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  wake.wait_for(lock, stop, delay, [] { return false; });
  if (stop.stop_requested()) throw StopRequested();
}

// The page's progress bar as the downloads see it: the worker keeps the
// position, the window thread shows it.
class PostedProgress final : public ProgressBar {
 public:
  PostedProgress(PageWorker& worker, QProgressBar* bar, int position)
      : worker_(worker), bar_(bar), position_(position) {}
  // The position is kept on the worker's side, so the worker never reads the widget.
  int Position() const override { return position_; }
  void SetPosition(int position) override {
    position_ = position;
    // The posted call captures the bar and the value, not this, because this object lives on the
    // worker's stack and may be gone before the call runs.
    worker_.Post([bar = bar_, position] { bar->setValue(position); });
  }

 private:
  PageWorker& worker_;
  QProgressBar* bar_;
  int position_;
};

MessageRequest Warning(const QString& text, const QString& title) {
  return MessageRequest{text, kOkOnly | kExclamation, title};
}

MessageRequest DownloadError() {
  return Warning(QStringLiteral("There was a download error.\nThis update will not be installed."),
                 QStringLiteral("Download error"));
}

}  // namespace

PageWorker::PageWorker(Body body, Body onFailure)
    : thread_([this, body = std::move(body), onFailure = std::move(onFailure)](std::stop_token stop) {
        try {
          body(*this, stop);
          return;
        } catch (const StopRequested&) {
          return;  // the wizard is closing
        } catch (...) {
          // Anything else (memory, a fault below us) is told below.
        }
        try {
          // The handler may itself throw StopRequested from Ask if the wizard closes while its
          // message is open.
          if (onFailure) onFailure(*this, stop);
        } catch (...) {
          // Closing, or nothing more can be done: the thread ends quietly.
        }
      }) {}

// Destroying a worker blocks until its thread has ended.
PageWorker::~PageWorker() { Stop(); }

void PageWorker::Stop() {
  if (!thread_.joinable()) return;
  // request_stop wakes any Pause or Ask waiting on the token before join waits for the thread.
  thread_.request_stop();
  thread_.join();
}

void PageWorker::Post(std::function<void()> call) {
  QMetaObject::invokeMethod(&mailbox_, std::move(call), Qt::QueuedConnection);
}

int PageWorker::Ask(QWidget* owner, MessageRequest request, std::stop_token stop) {
  // The answer is shared so the posted call can still store a value after Ask has given up on a
  // stop.
  struct Answer {
    std::mutex mutex;
    std::condition_variable_any ready;
    std::optional<int> value;
  };
  auto answer = std::make_shared<Answer>();
  Post([answer, owner, request = std::move(request)] {
    const int value = platform::ui::Current().Message(owner, request);
    const std::scoped_lock lock(answer->mutex);
    answer->value = value;
    answer->ready.notify_all();
  });
  std::unique_lock lock(answer->mutex);
  // Returns false when a stop comes before the answer; the message box may still be open at that
  // moment.
  if (!answer->ready.wait(lock, stop, [&] { return answer->value.has_value(); })) throw StopRequested();
  return *answer->value;
}

// ---------------------------------------------------------------------------
// System check

CWizPageCheckSystem::CWizPageCheckSystem(CWizard& wizard)
    : WizPage(wizard, QStringLiteral("Velmora Skylatch - Page 2")) {
  setTitle(QStringLiteral("System components"));
  setSubTitle(QStringLiteral("Collecting your system information now"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Text(QStringLiteral("The Wizard is now checking for web server availability, gathering system "
                                        "information, and looking for software updates which you will use during "
                                        "the update process.\n\nThis can take a few minutes."),
                         this));
  auto* group = new QGroupBox(QStringLiteral("Status:"), this);
  group->setFlat(true);
  auto* groupLayout = new QVBoxLayout(group);
  auto makeBox = [&](int id, const QString& text) {
    auto* box = new QCheckBox(text, group);
    box->setObjectName(QString::number(id));
    // Only the worker changes a box: a click is undone at once.
    connect(box, &QCheckBox::clicked, box, [box](bool checked) { box->setChecked(!checked); });
    groupLayout->addWidget(box);
    return box;
  };
  box1004_ = makeBox(1004, QStringLiteral("Checking for web server availability"));
  box1006_ = makeBox(1006, QStringLiteral("Checking software versions"));
  box1005_ = makeBox(1005, QStringLiteral("Downloading software update information"));
  layout->addWidget(group);
  layout->addStretch(1);
}

// The worker uses this page's widgets, so it is joined before they are destroyed.
CWizPageCheckSystem::~CWizPageCheckSystem() { worker_.reset(); }

void CWizPageCheckSystem::OnSetActive() {
  box1004_->setChecked(false);
  box1006_->setChecked(false);
  // While the check runs, no button is enabled except Cancel.
  wizard_.SetWizardButtons(0);
  wizard_.EnableCancel(true);
  worker_.reset();  // a previous check has ended before the page could be shown again
  worker_ = std::make_unique<PageWorker>(
      [this](PageWorker& worker, std::stop_token stop) { RunSystemCheck(worker, stop); },
      [this](PageWorker& worker, std::stop_token stop) {
        worker.Ask(this, DownloadError(), stop);
        worker.Post([this] { wizard_.SetActivePage(kPageNoUpdates); });
      });
}

bool CWizPageCheckSystem::OnQueryCancel() {
  // The worker is stopped only after the user confirms; the reset waits for it to end.
  if (!ConfirmExit(this)) return false;
  worker_.reset();
  return true;
}

void CWizPageCheckSystem::OnWizardNext() {
  // If not connected, a Next from this page goes to the no-connection page instead of the update
  // selection.
  if (!wizard_.state().connected) ForceNext(kPageNoNet);
}

void CWizPageCheckSystem::CheckBox(PageWorker& worker, int id) {
  // Any id other than 1004 or 1006 selects box1005_.
  QCheckBox* box = id == 1004 ? box1004_ : id == 1006 ? box1006_ : box1005_;
  worker.Post([box] { box->setChecked(true); });
}

void CWizPageCheckSystem::RunSystemCheck(PageWorker& worker, std::stop_token stop) {
  WizardState& state = wizard_.state();
  state.ReadSiteUrl();
  const DownloadLimits& limits = wizard_.timing().downloads;
  // The result is stored in the shared state so OnWizardNext and the later pages can read it.
  state.connected = IsSiteReachable(state.siteUrl, stop, limits);
  CheckBox(worker, 1004);

  for (Component* component : {static_cast<Component*>(&state.installer), static_cast<Component*>(&state.quorbit),
                               static_cast<Component*>(&state.lumivar)}) {
    // The versions gathered here are what the no-connection page lists.
    component->GetVersion();
  }
  Pause(wizard_.timing().settleDelay, stop);
  CheckBox(worker, 1006);

  if (!state.connected) {
    // Without a connection no update is looked up, so the last box stays unchecked.
    worker.Post([this] { wizard_.SetActivePage(kPageNoNet); });
    return;
  }
  bool found = false;
  for (UpdatableComponent* component : state.updatable) {
    // Products that are not installed are skipped; a product without an update is skipped too,
    // while any other exception reaches the failure handler.
    if (!component->IsInstalled()) continue;
    try {
      component->CheckForUpdate(stop, limits);
      found = true;
    } catch (const NoUpdateAvailableException&) {
      // This product has no update; the others are still looked up.
    }
  }
  // A stop that ended the lookups without an exception is caught here, before the last box is
  // checked.
  if (stop.stop_requested()) throw StopRequested();
  CheckBox(worker, 1005);
  if (found) {
    // The index is read when the posted call runs on the window thread: from the system check (1),
    // this moves to the update selection (2).
    worker.Post([this] { wizard_.SetActivePage(wizard_.GetActiveIndex() + 1); });
  } else {
    worker.Post([this] { wizard_.SetActivePage(kPageNoUpdates); });
  }
}

// ---------------------------------------------------------------------------
// Installation

CWizPageInstall::CWizPageInstall(CWizard& wizard) : WizPage(wizard, QStringLiteral("Velmora Skylatch - Page 4")) {
  setTitle(QStringLiteral("Updating software"));
  setSubTitle(QStringLiteral("Downloading and installing updates for your system"));
  auto* layout = new QVBoxLayout(this);
  status_ = Text(QStringLiteral("Progress:"), this, 1016);
  layout->addWidget(status_);
  layout->addWidget(Text(QStringLiteral("Please be patient. This may take a while."), this));
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("1024"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  layout->addWidget(progress_);
  layout->addStretch(1);
}

CWizPageInstall::~CWizPageInstall() { worker_.reset(); }

void CWizPageInstall::OnSetActive() {
  wizard_.SetWizardButtons(0);
  worker_.reset();
  // The bar is not reset, so the worker starts from whatever value the bar already shows.
  const int start = progress_->value();
  worker_ = std::make_unique<PageWorker>(
      [this, start](PageWorker& worker, std::stop_token stop) { RunInstallation(worker, stop, start); },
      [this](PageWorker& worker, std::stop_token stop) {
        // On an unexpected failure, the handler warns about a download error and then moves to the
        // end page.
        worker.Ask(this, DownloadError(), stop);
        worker.Post([this] { wizard_.SetActivePage(kPageEnd); });
      });
}

bool CWizPageInstall::OnQueryCancel() {
  if (!ConfirmExit(this)) return false;
  worker_.reset();
  return true;
}

void CWizPageInstall::RunInstallation(PageWorker& worker, std::stop_token stop, int startPosition) {
  // A copy, so the list cannot change under the worker.
  const std::vector<UpdatableComponent*> selected = wizard_.state().selected;
  PostedProgress bar(worker, progress_, startPosition);
  auto status = [&](const QString& text) { worker.Post([label = status_, text] { label->setText(text); }); };
  auto installationError = [&] {
    worker.Ask(this,
               Warning(QStringLiteral("There was an installation error."), QStringLiteral("Installation error")),
               stop);
  };
  const int n = static_cast<int>(selected.size());
  // Each product takes two steps, one for download and one for install: for n = 3, unit = 100 / 6
  // = 16 and the bar ends at 96; for n = 0 the loop is skipped.
  const int unit = n > 0 ? 100 / (2 * n) : 0;

  for (int i = 0; i < n; ++i) {
    UpdatableComponent& component = *selected[static_cast<std::size_t>(i)];
    const QString name = Local(component.GetName());
    // The user is asked at most twice, and the installation goes ahead either way.
    if (component.IsRunning()) {
      worker.Ask(this,
                 Warning(QStringLiteral("Your %1 application is running. Please shut it down before clicking Ok.")
                             .arg(name),
                         QStringLiteral("Application running")),
                 stop);
      if (component.IsRunning()) {
        worker.Ask(this,
                   Warning(QStringLiteral("Your %1 application is still running. Make sure you don't have any "
                                          "instances of it running before clicking Ok.")
                               .arg(name),
                           QStringLiteral("Application running")),
                   stop);
      }
    }
    try {
      // A selected product without an update is reported as an installation error.
      if (!component.update()) throw NoUpdateAvailableException();
      status(QStringLiteral("Downloading %1.").arg(Local(component.update()->packageUrl)));
      component.DownloadPackage(&bar, unit, stop, wizard_.timing().downloads);
      // The bar moves to the midpoint of this product's span: for i = 1 and unit = 16, that is 48.
      bar.SetPosition((2 * i + 1) * unit);
      const QString file = Local(component.localFile());
      status(QStringLiteral("Installing %1 update.").arg(file));
      component.Install(stop);  // a failing exit code is the installer's own business
      status(QStringLiteral("Deleting locally stored update %1.").arg(file));
      DeleteFileOrThrow(component.PackagePath());
    } catch (const StopRequested&) {
      // A stop is not reported; it ends the body silently.
      throw;
    } catch (const W32Exception&) {
      installationError();
    } catch (const NoUpdateAvailableException&) {
      installationError();
    } catch (...) {
      // The download failed, or something no update should survive (memory).
      worker.Ask(this, DownloadError(), stop);
    }
    // The bar advances to the end of this product's span whatever the outcome: for i = 1 and unit
    // = 16, that is 64.
    bar.SetPosition(2 * (i + 1) * unit);
  }
  // From the installation page (3), this moves to the end page (4), after every product has been
  // tried.
  worker.Post([this] { wizard_.SetActivePage(wizard_.GetActiveIndex() + 1); });
}

}  // namespace skylatch
