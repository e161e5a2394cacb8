/*
 * Builds the wizard window from seven pages keyed by PageIndex and routes the wizard's page
 * changes into each page's OnSetActive, OnWizardNext and OnQueryCancel hooks. A page normally
 * moves to the next higher id. SetActivePage instead sets a one-shot target on the current page
 * and calls next(), so a worker can jump to any page. The moving_ flag keeps validatePage from
 * treating that jump as the user's Next. Closing asks the current page first, and destruction
 * stops every page's worker.
 */
#include "wizard.h"

#include <QAbstractButton>
#include <QMetaObject>

#include "platform/ui_seam.h"
#include "wizard_pages.h"
#include "worker_pages.h"

namespace skylatch {

WizPage::WizPage(CWizard& wizard, QString caption) : wizard_(wizard), caption_(std::move(caption)) {}

int WizPage::nextId() const {
  // -2 means no forced target; -1 cannot be used for that because it already means "no next page"
  // (the end of the wizard).
  if (forcedNext_ != -2) return forcedNext_;
  return QWizardPage::nextId();
}

bool WizPage::validatePage() {
  // A move made by SetActivePage is not the user's Next.
  if (!wizard_.moving()) OnWizardNext();
  // Never refuses the move: a page that must go elsewhere sets ForceNext inside OnWizardNext, as
  // the system check does when not connected.
  return true;
}

bool ConfirmExit(QWidget* owner) {
  using namespace platform::ui;
  // Only an explicit Yes counts as confirmation; any other answer keeps the wizard open.
  return MsgBox(QStringLiteral("Are you sure you want to exit?"), kYesNo | kQuestion,
                QStringLiteral("Exit confirmation"), owner) == kYes;
}

CWizard::CWizard(WizardState& state, const QPixmap& watermark, const QPixmap& header, WizardTiming timing,
                 QWidget* parent)
    : QWizard(parent), state_(state), timing_(timing), watermark_(watermark) {
  setWizardStyle(QWizard::ModernStyle);
  setTitleFormat(Qt::PlainText);
  setSubTitleFormat(Qt::PlainText);
  setPixmap(QWizard::LogoPixmap, header);
  setWindowTitle(QStringLiteral("Velmora Skylatch"));

  // The ids follow the header's PageIndex, so plain Next walks 0 to 4 in order, and pages 5 and 6
  // are reached only through SetActivePage.
  setPage(kPageWelcome, new CWizPageWelcome(*this));
  setPage(kPageCheckSystem, new CWizPageCheckSystem(*this));
  setPage(kPageCheckUpdates, new CWizPageCheckUpdates(*this));
  setPage(kPageInstall, new CWizPageInstall(*this));
  setPage(kPageEnd, new CWizPageEnd(*this));
  setPage(kPageNoNet, new CWizPageNoNet(*this));
  setPage(kPageNoUpdates, new CWizPageNoUpdates(*this));
  setStartId(kPageWelcome);

  // Also fires on Back, so OnSetActive runs on every showing; a negative id is skipped because it
  // names no page.
  connect(this, &QWizard::currentIdChanged, this, [this](int id) {
    if (id < 0) return;
    WizPage& page = Page(id);
    setWindowTitle(page.caption());
    page.OnSetActive();
  });
}

CWizard::~CWizard() {
  // The workers end before any page or the state goes.
  for (int i = 0; i < kPageCount; ++i) Page(i).StopWork();
}

// Every id from 0 to 6 holds a WizPage set in the constructor, which is what the static_cast
// relies on.
WizPage& CWizard::Page(int index) const { return static_cast<WizPage&>(*page(index)); }

void CWizard::SetActivePage(int index) {
  const int current = currentId();
  // This does nothing when no page is shown, the target is already shown, or another move is still
  // running (a target's OnSetActive calling back in).
  if (current < 0 || current == index || moving_) return;
  WizPage& from = Page(current);
  moving_ = true;
  // next() consults the current page's nextId, so forcing it sends this one move to index; -2 is
  // restored right after, so later Nexts follow the normal order.
  from.ForceNext(index);
  next();
  from.ForceNext(-2);
  moving_ = false;
}

void CWizard::SetWizardButtons(int buttons) {
  // Queued so the state is applied after the page switch that called OnSetActive has finished.
  QMetaObject::invokeMethod(this, [this, buttons] { ApplyButtons(buttons); }, Qt::QueuedConnection);
}

void CWizard::ApplyButtons(int buttons) {
  button(QWizard::BackButton)->setEnabled((buttons & kButtonBack) != 0);
  button(QWizard::NextButton)->setEnabled((buttons & kButtonNext) != 0);
  button(QWizard::FinishButton)->setEnabled((buttons & kButtonFinish) != 0);
}

void CWizard::EnableCancel(bool enabled) { button(QWizard::CancelButton)->setEnabled(enabled); }

void CWizard::reject() {
  // The current page may veto the close; with no page shown, the wizard closes directly.
  if (const int id = currentId(); id >= 0 && !Page(id).OnQueryCancel()) return;
  QWizard::reject();
}

}  // namespace skylatch
