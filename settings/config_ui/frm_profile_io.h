// The "Import/Export Profiles" dialog: a thin window over
// settings::ProfileIOModel. The type list, the rows of that type, export,
// import from a file, merge, replace, restore and Exit (the only way out).
#pragma once

#include <QDialog>

#include <array>
#include <vector>

#include "settings/profile_io.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace settings {

class FrmProfileIO : public QDialog {
 public:
  explicit FrmProfileIO(QWidget* parent = nullptr);

  ProfileIOModel& model() { return model_; }

  void cmdImportFile_Click();
  void cmdExportFile_Click();
  void cmdImport_Click(int index);  // 0 merge, 1 replace
  void cmdRestore_Click();

  void reject() override;  // Escape does nothing; Exit closes

  // Controls tests and the people reach.
  QLabel* lblTitle = nullptr;
  QComboBox* comboProfileType = nullptr;
  QListWidget* listProfiles = nullptr;
  QPushButton* cmdImportFile = nullptr;
  QPushButton* cmdExportFile = nullptr;
  std::array<QPushButton*, 2> cmdImport{};
  QPushButton* cmdRestore = nullptr;
  QPushButton* cmdCancel = nullptr;

 private:
  // Shows the model's type and rows, and merge and replace when an import file is shown.
  void ShowModel();
  void FillList();
  std::vector<int> SelectedRows() const;
  void Refuse(const char* text);

  ProfileIOModel model_;
  bool filling_ = false;
  bool exiting_ = false;
};

// Shows the dialog modally.
void ShowProfileIO(QWidget* parent);

}  // namespace settings
