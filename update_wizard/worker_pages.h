// The two pages that run a worker thread: the system check and the
// installation. A worker never touches a widget: it asks the window thread
// to act through queued calls, and its message boxes are shown there too.
// Cancel with Yes tells the worker to stop and waits for it; an install
// command already started runs on as a process of its own.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

#include "platform/ui_seam.h"
#include "wizard.h"

class QCheckBox;
class QLabel;
class QProgressBar;

namespace skylatch {

class PageWorker {
 public:
  using Body = std::function<void(PageWorker&, std::stop_token)>;
  // Starts the thread at once. StopRequested leaving body ends it quietly;
  // any other exception runs onFailure on the thread (which should tell
  // the user and move the wizard on), so no failure ends the program.
  explicit PageWorker(Body body, Body onFailure = {});
  // Tells the worker to stop and waits for it.
  ~PageWorker();
  PageWorker(const PageWorker&) = delete;
  PageWorker& operator=(const PageWorker&) = delete;

  // Queues call for the window thread; calls not yet run when the worker
  // is destroyed are dropped.
  void Post(std::function<void()> call);
  // Shows a message box on the window thread and waits for the answer;
  // StopRequested when told to stop first.
  int Ask(QWidget* owner, platform::ui::MessageRequest request, std::stop_token stop);
  void Stop();

 private:
  QObject mailbox_;  // lives on the window thread; declared before the thread
  std::jthread thread_;
};

class CWizPageCheckSystem final : public WizPage {
 public:
  explicit CWizPageCheckSystem(CWizard& wizard);
  ~CWizPageCheckSystem() override;
  void OnSetActive() override;
  bool OnQueryCancel() override;
  void OnWizardNext() override;
  void StopWork() override { worker_.reset(); }

 private:
  void RunSystemCheck(PageWorker& worker, std::stop_token stop);
  void CheckBox(PageWorker& worker, int id);

  QCheckBox* box1004_;
  QCheckBox* box1006_;
  QCheckBox* box1005_;
  std::unique_ptr<PageWorker> worker_;
};

class CWizPageInstall final : public WizPage {
 public:
  explicit CWizPageInstall(CWizard& wizard);
  ~CWizPageInstall() override;
  void OnSetActive() override;
  bool OnQueryCancel() override;
  void StopWork() override { worker_.reset(); }

 private:
  void RunInstallation(PageWorker& worker, std::stop_token stop, int startPosition);

  QLabel* status_;
  QProgressBar* progress_;
  std::unique_ptr<PageWorker> worker_;
};

}  // namespace skylatch
