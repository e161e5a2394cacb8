// frmPReportLayout: "Configure Report", the layout of the report being
// prepared, edited on a copy of the layout in force. OK makes the copy the
// layout in force and marks it as set explicitly; the profile store is never
// written.
//
// The copy is shown on a sketch of a printed page: the title in the middle,
// the three headers along the top, the date, page-number, glossary and
// contents boxes along the bottom, and the logo under the title. While the
// dialog is open the shared report logo follows the copy's logo; once it
// closes the shared logo is the one of the layout in force again (the new
// one after OK, the old one after Cancel or the close box).
#pragma once

#include <QDialog>
#include <QString>

#include <array>

#include "platform/controls_buttons.h"
#include "settings/profile_records.h"

class QFrame;
class QLabel;
class QPlainTextEdit;

namespace preport {

class FrmPReportLayout final : public QDialog {
 public:
  // The logo preview's height: 660 twips.
  static constexpr int kTwipsPerPixel = 15;
  static constexpr int kLogoPreviewHeightTwips = 660;

  explicit FrmPReportLayout(QWidget* parent = nullptr);

  // The working copy.
  const settings::LayoutProfile& editLayout() const { return mEditLayout; }

  QPlainTextEdit* txtReportTitle() const { return txtReportTitle_; }
  QPlainTextEdit* txtReportHeader(std::size_t i) const { return txtReportHeader_.at(i); }
  platform::controls::CheckBox& chkTimestamp() { return *chkTimestamp_; }
  platform::controls::CheckBox& chkPageNumbers() { return *chkPageNumbers_; }
  platform::controls::CheckBox& chkGlossary() { return *chkGlossary_; }
  platform::controls::CheckBox& chkTOC() { return *chkTOC_; }
  platform::controls::PushButton& cmdClearConfig() { return *cmdClearConfig_; }
  platform::controls::PushButton& cmdDefaults() { return *cmdDefaults_; }
  platform::controls::PushButton& cmdOK() { return *cmdOK_; }
  platform::controls::PushButton& cmdCancel() { return *cmdCancel_; }
  platform::controls::PushButton& cmdEditLogo() { return *cmdEditLogo_; }
  platform::controls::PushButton& cmdClearLogo() { return *cmdClearLogo_; }
  // The logo preview and the page panel it is centred in (SSPanel1(1)).
  QLabel* imageLogoScaled() const { return imageLogoScaled_; }
  QFrame* pagePanel() const { return pagePanel_; }

  // Shows the working copy: texts, check boxes, the shared logo and its preview.
  void RefreshLayoutDialog();
  // The preview takes the shared logo at the preview's height, as wide as
  // the logo's proportions give (at most the page panel's width), centred
  // in the page panel; hidden when there is no logo.
  void ScaleLogoPreview();

  // OK: the working copy becomes the layout in force, unless a text is
  // longer than a layout holds: then a message names the field, the focus
  // goes to its box, and the dialog stays open.
  void accept() override;
  // Cancel, Escape and the close box: gCancelled = -1.
  void reject() override;
  // Every close: commits the working copy when gCancelled is 0, puts the
  // logo in force back into the shared picture and the current folder back.
  void done(int result) override;

 private:
  void Commit() const;
  bool LayoutTextsFit();
  void EditLogo();
  void ClearConfiguration();
  void Defaults();

  settings::LayoutProfile mEditLayout;
  QString msStartDir;

  QPlainTextEdit* txtReportTitle_ = nullptr;
  std::array<QPlainTextEdit*, 3> txtReportHeader_{};
  platform::controls::CheckBox* chkTimestamp_ = nullptr;
  platform::controls::CheckBox* chkPageNumbers_ = nullptr;
  platform::controls::CheckBox* chkGlossary_ = nullptr;
  platform::controls::CheckBox* chkTOC_ = nullptr;
  platform::controls::PushButton* cmdClearConfig_ = nullptr;
  platform::controls::PushButton* cmdDefaults_ = nullptr;
  platform::controls::PushButton* cmdOK_ = nullptr;
  platform::controls::PushButton* cmdCancel_ = nullptr;
  platform::controls::PushButton* cmdEditLogo_ = nullptr;
  platform::controls::PushButton* cmdClearLogo_ = nullptr;
  QLabel* lblTitle_ = nullptr;
  QLabel* lblPage_ = nullptr;
  QLabel* imageLogoScaled_ = nullptr;
  QFrame* pagePanel_ = nullptr;
};

}  // namespace preport
