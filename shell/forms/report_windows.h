// The program's side of the report road: the real dialogs and windows that
// MainReport opens and closes.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "shell/road/report_driver.h"

class QWidget;

namespace shell {

class MainWindow;

// Whether the printed report collected in the open report (charts, images,
// notes, preface, summary) may go: at once when it holds nothing, else the
// person's Yes to `question` (No is the default button).
bool MayDropPrintedReport(MainWindow& main, const QString& question);

class ProgramReportWindows final : public ReportWindows {
 public:
  // Also asks before the main window closes while the printed report holds
  // something (File > Exit, the close box), for as long as it lives.
  explicit ProgramReportWindows(MainWindow& main);
  ~ProgramReportWindows() override;

  // The next road takes these logfiles (at most eight, in order, no
  // profiles, options off) instead of asking; the program passes its
  // command line.
  void ChooseNext(QStringList paths) { preset_ = std::move(paths); }

  bool MayReplaceReport() override;
  void ChooseLogfiles() override;
  void ChooseAutoReport() override;
  void SetBusy(bool busy) override;
  void UnloadReport() override;
  void LoadReport() override;
  void ShowChartMenu() override;

 private:
  MainWindow& main_;
  QStringList preset_;
  bool busy_ = false;
};

}  // namespace shell
