// The five pages without a worker: welcome, update selection, end, no
// connection and no updates.
#pragma once

#include <QFont>

#include "wizard.h"

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace skylatch {

// A first or last page: the watermark, no header, a bold title (1021).
// The first offers Next; a last one Finish, with Cancel disabled.
class ExteriorPage : public WizPage {
 public:
  ExteriorPage(CWizard& wizard, QString caption, bool last, const QString& title, const QStringList& texts,
               const QString& bottomText);
  int nextId() const override { return last_ ? -1 : WizPage::nextId(); }
  void OnSetActive() override;

 private:
  bool last_;
  QFont titleFont_;
  QLabel* title_;
};

class CWizPageWelcome final : public ExteriorPage {
 public:
  explicit CWizPageWelcome(CWizard& wizard);
};

class CWizPageEnd final : public ExteriorPage {
 public:
  explicit CWizPageEnd(CWizard& wizard);
};

class CWizPageNoUpdates final : public ExteriorPage {
 public:
  explicit CWizPageNoUpdates(CWizard& wizard);
};

// Lists the products that have an update; the checked rows are installed.
class CWizPageCheckUpdates final : public WizPage {
 public:
  explicit CWizPageCheckUpdates(CWizard& wizard);
  void OnSetActive() override;
  void OnWizardNext() override;
  int checkedCount() const { return checkedCount_; }

 private:
  void OnItemChanged(QTreeWidgetItem* item, int column);
  void OnSelectionChanged();

  QTreeWidget* list_;
  QPlainTextEdit* description_;
  int checkedCount_ = 0;
  bool filling_ = false;
};

// The site could not be reached: lists the installed versions.
class CWizPageNoNet final : public WizPage {
 public:
  explicit CWizPageNoNet(CWizard& wizard);
  int nextId() const override { return -1; }
  void OnSetActive() override;

 private:
  QTreeWidget* list_;
};

}  // namespace skylatch
