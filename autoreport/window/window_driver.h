// The interactive report window as the AutoReport runner works it: each call
// operates the window's own control, so its handler runs as for a person.
#pragma once

#include "autoreport/ireport_driver.h"

namespace ireport {
class FrmIReport;
}

namespace autoreport {

class WindowDriver final : public IReportDriver {
 public:
  explicit WindowDriver(ireport::FrmIReport& window) : w_(window) {}

  void PressClearReport() override;
  void ShowPage(int page) override;
  void ShowFirstPage() override;
  void ShowStatTab(int group) override;
  void PressStat(int s, bool pressed) override;
  bool StreamTabEnabled(int group) const override;
  void ShowStreamTab(int group) override;
  void ClearTree() override;
  int TopN() const override;
  void SetTopN(int n) override;
  void StepTopN(int index) override;
  int SortMode() const override;
  void SetSortMode(int mode) override;
  void SetChartStyle(int item) override;
  std::vector<preport::LeftOutChart> PressAddToReport() override;
  void PressReportManager() override;
  void PressPrintPreview() override;
  bool SettleCollectedReport(bool made) override;

 private:
  ireport::FrmIReport& w_;
};

// Runs gRunAReport on the window; the charts it left out of the printed report.
std::vector<preport::LeftOutChart> RunAReportOn(ireport::FrmIReport& window);

}  // namespace autoreport
