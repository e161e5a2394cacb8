// frmFileImporter: the modal logfile selection that opens every report.
// A thin window over shell::FileImporter.
#pragma once

#include <QDialog>

#include <array>

#include "shell/road/file_importer.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace shell {

// Owns its FileImporter by value, so the model's state lives and dies with the dialog.
class FrmFileImporter final : public QDialog {
 public:
  explicit FrmFileImporter(QWidget* parent = nullptr);

  FileImporter& model() { return model_; }
  // Each slot accessor uses at(), so an index at or past kFileSlotCount throws std::out_of_range
  // instead of reading past the arrays.
  QPushButton* cmdFile(std::size_t i) const { return cmdFile_.at(i); }
  QComboBox* comboLSProfile(std::size_t i) const { return comboLS_.at(i); }
  QComboBox* comboCProfile(std::size_t i) const { return comboC_.at(i); }
  QCheckBox* chkFileOverlay() const { return chkFileOverlay_; }
  QCheckBox* chkIfUserLabels() const { return chkIfUserLabels_; }
  QPushButton* cmdOK() const { return cmdOK_; }
  QPushButton* cmdCancel() const { return cmdCancel_; }
  QPushButton* cmdClear() const { return cmdClear_; }

  void reject() override;  // Cancel and the close box: gCancelled = -1

 private:
  // Repaints every slot row from the model; it is called after each change the dialog forwards.
  void ShowSlots();

  FileImporter model_;
  // Index i of each of these arrays belongs to slot i of the model.
  std::array<QPushButton*, kFileSlotCount> cmdFile_{};
  std::array<QComboBox*, kFileSlotCount> comboLS_{};
  std::array<QComboBox*, kFileSlotCount> comboC_{};
  QCheckBox* chkFileOverlay_ = nullptr;
  QCheckBox* chkIfUserLabels_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
  QPushButton* cmdClear_ = nullptr;
};

}  // namespace shell
