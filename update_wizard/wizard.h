// The wizard window: seven pages in a fixed order, moved between by the
// buttons and by the workers of the system-check and installation pages.
//
//   0 welcome -> 1 system check -> 2 update selection -> 3 installation -> 4 end
//                1 system check -> 5 no connection (Back: 1) | 6 no updates
//
// Each page's OnSetActive runs every time the page is shown, whichever way
// it was reached. Button changes are posted, so they take effect after the
// page is shown, and stay as set until the page sets others.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWizard>
#include <QWizardPage>

#include <chrono>

#include "web.h"

namespace skylatch {

class WizardState;
class CWizard;

enum PageIndex : int {
  kPageWelcome = 0,
  kPageCheckSystem = 1,
  kPageCheckUpdates = 2,
  kPageInstall = 3,
  kPageEnd = 4,
  kPageNoNet = 5,
  kPageNoUpdates = 6,
};
inline constexpr int kPageCount = 7;

// Wizard buttons, combined with |.
enum WizardButton : int { kButtonBack = 1, kButtonNext = 2, kButtonFinish = 4 };

struct WizardTiming {
  // How long the system check lets its second status box be seen.
  std::chrono::milliseconds settleDelay{250};
  // Deadlines and sizes of the site test, the lists and the packages.
  DownloadLimits downloads{};
};

class WizPage : public QWizardPage {
 public:
  WizPage(CWizard& wizard, QString caption);
  const QString& caption() const { return caption_; }

  virtual void OnSetActive() {}
  // True when the wizard may close.
  virtual bool OnQueryCancel() { return true; }
  virtual void OnWizardNext() {}
  // Stops the page's worker, if one runs, and waits for it.
  virtual void StopWork() {}

  // The page after this one; SetActivePage names it for one move.
  int nextId() const override;
  bool validatePage() override;
  void ForceNext(int index) { forcedNext_ = index; }

 protected:
  CWizard& wizard_;

 private:
  QString caption_;
  int forcedNext_ = -2;
};

// "Are you sure you want to exit?", asked by the pages whose worker runs.
bool ConfirmExit(QWidget* owner);

class CWizard final : public QWizard {
 public:
  CWizard(WizardState& state, const QPixmap& watermark, const QPixmap& header, WizardTiming timing = {},
          QWidget* parent = nullptr);
  ~CWizard() override;

  WizardState& state() { return state_; }
  const WizardTiming& timing() const { return timing_; }
  WizPage& Page(int index) const;
  const QPixmap& watermark() const { return watermark_; }

  int GetActiveIndex() const { return currentId(); }
  // Moves to any page (forwards in the wizard's history).
  void SetActivePage(int index);
  bool moving() const { return moving_; }
  // Posted: takes effect after the events already queued.
  void SetWizardButtons(int buttons);
  void EnableCancel(bool enabled);

  void reject() override;

 private:
  void ApplyButtons(int buttons);

  WizardState& state_;
  WizardTiming timing_;
  QPixmap watermark_;
  bool moving_ = false;
};

}  // namespace skylatch
