// The "Config / Profile Management" dialog: a thin window over
// settings::GlobalConfigModel. Home page, prefilter maxima, line-speed and
// channel profiles with their entries, report layouts with a logo preview,
// chart styles with three preview graphs; OK, Cancel (also the close box)
// and Defaults.
#pragma once

#include <QDialog>
#include <QImage>

#include <array>
#include <functional>
#include <memory>

#include "settings/global_config.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QWidget;

namespace platform::graph {
class Pesgo;
class Pego;
class Pepco;
}  // namespace platform::graph

namespace settings {

class FrmGlobalConfig : public QDialog {
 public:
  // applyPalette: the main window's palette menu (OK calls it with the
  // current chart style's palette). openAReports: the AutoReport editor in
  // edit mode; empty, a message says that none is available.
  FrmGlobalConfig(std::function<void(int)> applyPalette, std::function<void(QWidget*)> openAReports,
                  QWidget* parent = nullptr);
  ~FrmGlobalConfig() override;

  GlobalConfigModel& model() { return model_; }
  ProfileInputRunner& input() { return *input_; }
  // Replaces the editor of single records (tests script it).
  void SetInputRunner(ProfileInputRunner& runner) { runner_ = &runner; }

  // The ribbon buttons: 1 back, 2 AutoReports, 3 to 7 the pages.
  void cmdProfile_Click(int index);
  int PageShown() const;
  QString Title() const;

  // Import/Export: the profile import and export dialog, then the lists
  // refilled from memory.
  void cmdProfileIO_Click();

  void accept() override;  // OK
  void reject() override;  // Cancel and the close box

  // Controls tests and the people reach.
  std::array<QPushButton*, 8> cmdProfile{};
  std::array<QLineEdit*, 5> txtMax{};
  QComboBox* ComboMaxPrompt = nullptr;
  QComboBox* ComboPlotBy = nullptr;
  std::array<QTreeWidget*, 8> PVListBoxProfiles{};
  std::array<QTreeWidget*, 8> PVListBoxProfileDetail{};
  std::array<QPushButton*, 8> cmdProfilesAdd{}, cmdProfilesEdit{}, cmdProfilesDelete{};
  std::array<QPushButton*, 8> cmdProfileDetailAdd{}, cmdProfileDetailEdit{}, cmdProfileDetailDelete{};
  std::array<QPushButton*, 8> cmdSetAsDefault{};
  QPushButton* cmdDefaults = nullptr;
  QPushButton* cmdProfileIO = nullptr;
  QPlainTextEdit* txtLayoutTitle = nullptr;
  std::array<QLineEdit*, 3> txtLayoutHeader{};
  QCheckBox *chkLayoutPageNumbers = nullptr, *chkLayoutTimestamp = nullptr, *chkLayoutTOC = nullptr,
            *chkLayoutGlossary = nullptr;
  QLabel* imageLogoScaled = nullptr;
  QComboBox *comboPlotStyle = nullptr, *ComboFontSize = nullptr, *ComboLegendType = nullptr, *ComboPalette = nullptr;
  platform::graph::Pesgo& Pesgo1() { return *trend_; }
  platform::graph::Pego& Pego1() { return *summary_; }
  platform::graph::Pepco& Pepco1() { return *pie_; }

 private:
  QWidget* BuildHomePage();
  QWidget* BuildPrefilterPage();
  QWidget* BuildProfilePage(std::int16_t kind);
  QWidget* BuildLayoutEditor();
  QWidget* BuildChartStyleEditor();
  void RefreshProfileLists();
  void FillDetails(std::int16_t kind);
  void ProfileRowSelected(std::int16_t kind);
  void EnableButtons(std::int16_t kind);
  void LoadLayoutEditor();
  void StoreLayoutEditor();
  // The texts of every layout's page can be stored; else the layout is shown
  // and its field named (false).
  bool LayoutTextsStorable();
  void LoadChartStyleEditor();
  void StoreChartStyleEditor();
  void ApplyPreviewChartStyle();
  void FitLogoPreview();
  void EditLogo();
  void ClearLogo();
  void Defaults();

  GlobalConfigModel model_;
  std::unique_ptr<ProfileInputRunner> input_;
  ProfileInputRunner* runner_ = nullptr;
  std::function<void(int)> applyPalette_;
  std::function<void(QWidget*)> openAReports_;
  QLabel* lblTitle_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* layoutEditor_ = nullptr;
  QWidget* styleEditor_ = nullptr;
  QWidget* logoFrame_ = nullptr;
  QImage logoRaw_;  // the layout editor's own picture; the printed logo is not touched
  std::unique_ptr<platform::graph::Pesgo> trend_;
  std::unique_ptr<platform::graph::Pego> summary_;
  std::unique_ptr<platform::graph::Pepco> pie_;
  bool filling_ = false;
  bool loadingEditor_ = false;
  bool closed_ = false;
};

// Shows the dialog modally through the UI seam.
void ShowGlobalConfig(QWidget* parent, std::function<void(int)> applyPalette,
                      std::function<void(QWidget*)> openAReports);

}  // namespace settings
