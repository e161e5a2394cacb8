// frmPreFilter, the modal "Prefilter Selection" dialog: shows the first and
// last candidate times of a measurement whose entities exceed the user's
// limit, lets the user pick the candidate from which entities are collected
// with a slider, and offers to keep that time for the next dialogs. It has
// only an OK button and cannot be closed otherwise.
//
// A thin window over the pre-filter state (decoders/traffic/prefilter.h):
// it reads the texts and candidates of the state it is given and, on OK,
// writes the choice into it with CommitPrefilterChoice.
#pragma once

#include <QDialog>

#include "decoders/traffic/prefilter.h"

class QCheckBox;
class QLabel;
class QScrollBar;

namespace decoders {

class FrmPreFilter final : public QDialog {
 public:
  // Loads the dialog over state: texts, first and last dates, the slider
  // over 1..TimeCount at the proposed candidate, the box as proposed; the
  // default mouse pointer while it is open.
  explicit FrmPreFilter(PrefilterState& state, QWidget* owner = nullptr);
  ~FrmPreFilter() override;
  FrmPreFilter(const FrmPreFilter&) = delete;
  FrmPreFilter& operator=(const FrmPreFilter&) = delete;

  // cmdOK: StartRecord = the slider's candidate, Applied = -1, KeepTime and
  // KeptTime from the box; then the dialog closes.
  void accept() override;
  // Escape and the window system's close do nothing: OK is the only way out.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowSelected(int candidate);

  PrefilterState& state_;
  QLabel* selectedValue_ = nullptr;
  QScrollBar* slider_ = nullptr;
  QCheckBox* keepTime_ = nullptr;
};

// The program's chooser: shows frmPreFilter modally through the UI seam.
class PrefilterDialogChooser final : public StartRecordChooser {
 public:
  explicit PrefilterDialogChooser(QWidget* owner = nullptr) : owner_(owner) {}
  void ChooseStartRecord(PrefilterState& state) override;

 private:
  QWidget* owner_;
};

}  // namespace decoders
