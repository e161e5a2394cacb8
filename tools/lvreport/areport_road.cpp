#include "areport_road.h"

#include <QDialog>

#include <algorithm>
#include <iostream>
#include <memory>

#include "autoreport/window/window_driver.h"
#include "command_line.h"
#include "left_out.h"
#include "run_page.h"
#include "charting/areport_state.h"
#include "core/report_road.h"
#include "ireport/window/frm_ireport.h"
#include "platform/ui_seam.h"
#include "preport/preport_state.h"
#include "preport/preview.h"
#include "settings/profiles.h"
#include "shell/import/import_driver.h"
#include "shell/road/report_driver.h"

namespace lvreport {
namespace {

constexpr std::int16_t kAReportKind = 2;

// Reads the definitions: the user's own file, else the default file. False,
// with the profile store's message printed, when the file could not be used.
// A file that ends before the definitions it announces is said so on
// stderr, and the definitions read before its end are used.
bool LoadDefinitions() {
  platform::ui::DefaultSeam seam;
  platform::ui::ScopedSeam installed(seam);
  std::int16_t kind = kAReportKind;
  const settings::ProfileLoadResult loaded = LoadProfiles(kind, false);
  for (const auto& message : seam.messages()) std::cerr << "lvreport: " << message.text.toStdString() << "\n";
  if (loaded.CutShort()) std::cerr << "lvreport: " << settings::CutShortText(loaded).toStdString() << "\n";
  return seam.messages().isEmpty();
}

// Answers as a person who wants the PDF would: the preview saves it under
// the name given, messages are printed and take their default, and any
// other file dialog is refused (an unattended run must not ask). A run
// that charts nothing opens no preview: it says so instead.
class PdfSeam final : public platform::ui::Seam {
 public:
  explicit PdfSeam(QString pdf) : pdf_(std::move(pdf)) {}

  int Message(QWidget*, const platform::ui::MessageRequest& request) override {
    std::cerr << "lvreport: " << request.text.toStdString() << "\n";
    return platform::ui::DefaultAnswer(request.style);
  }
  std::optional<QStringList> ChooseFiles(QWidget*, const platform::ui::FileRequest& request) override {
    if (request.mode == platform::ui::FileRequest::Mode::Save && savingPdf_) return QStringList{pdf_};
    std::cerr << "lvreport: the run asked for a file (\"" << request.caption.toStdString() << "\"); none given\n";
    return std::nullopt;
  }
  int RunModal(QDialog& dialog) override {
    if (auto* preview = qobject_cast<preport::FrmPReportPreview*>(&dialog)) {
      savingPdf_ = true;
      written_ = preview->cmdPDF_Click();
      unconfirmed_ = preview->pdfResult() == platform::WriteResult::Unconfirmed;
      savingPdf_ = false;
      return QDialog::Rejected;
    }
    dialog.accept();
    return dialog.result();
  }
  bool written() const { return written_; }
  // Written, but the disk reported an error while its folder was flushed.
  bool unconfirmed() const { return unconfirmed_; }

 private:
  QString pdf_;
  bool savingPdf_ = false;
  bool written_ = false;
  bool unconfirmed_ = false;
};

// The road's windows: the logfiles and the definition given, the interactive
// report window offscreen, the run started as soon as it is loaded.
class ToolWindows final : public shell::ReportWindows {
 public:
  ToolWindows(QStringList files, settings::AReportDefinition definition)
      : files_(std::move(files)), definition_(std::move(definition)) {}

  bool MayReplaceReport() override { return true; }  // the tool's one report replaces nothing
  void ChooseLogfiles() override {
    gLogFiles.clear();
    for (const QString& path : files_) gLogFiles.push_back(shell::MakeLogFileEntry(path));
  }
  void ChooseAutoReport() override {
    gRunAReport = definition_;
    gRunAReport.StreamsOption = 0;  // chosen for a new report: Top N per chapter
    gAutoReportMode = -1;
  }
  void SetBusy(bool) override {}
  void UnloadReport() override { window_.reset(); }
  void LoadReport() override {
    window_ = std::make_unique<ireport::FrmIReport>();
    window_->resize(1280, 860);
    ran_ = true;
    leftOut_ = autoreport::RunAReportOn(*window_);
    charts_ = gPReportElementCount;
    sections_ = gPReportSections.size();
  }
  void ShowChartMenu() override {}
  bool ran() const { return ran_; }
  std::int32_t charts() const { return charts_; }
  std::size_t sections() const { return sections_; }
  const std::vector<preport::LeftOutChart>& leftOut() const { return leftOut_; }

 private:
  QStringList files_;
  settings::AReportDefinition definition_;
  std::unique_ptr<ireport::FrmIReport> window_;
  bool ran_ = false;
  std::int32_t charts_ = 0;
  std::size_t sections_ = 0;
  std::vector<preport::LeftOutChart> leftOut_;
};

}  // namespace

int ListAReports() {
  if (!LoadDefinitions()) return 1;
  for (const settings::AReportDefinition& d : gProfiles.AReports) std::cout << d.Name.toStdString() << "\n";
  return 0;
}

int RunAReportToPdf(const QString& name, const QString& pdf, const QStringList& files) {
  if (!LoadDefinitions()) return 1;
  const auto found = std::find_if(gProfiles.AReports.begin(), gProfiles.AReports.end(),
                                  [&](const settings::AReportDefinition& d) { return d.Name == name; });
  if (found == gProfiles.AReports.end()) {
    std::cerr << "lvreport: no AutoReport definition is named " << Shown(name) << " (lvreport --list names them)\n";
    return 1;
  }
  // The definition's layout is in force for the run, as the run puts it: the
  // page is judged with it before any logfile is read.
  gPReportLayout = found->Layout;
  if (PageRefused()) return 1;
  PdfSeam seam(pdf);
  platform::ui::ScopedSeam installed(seam);
  ToolWindows windows(files, *found);
  gAutoReportMode = -1;
  shell::MainReport(windows);
  windows.UnloadReport();
  if (!windows.ran()) {
    std::cerr << "lvreport: the report could not be made from these logfiles\n";
    return 1;
  }
  SayLeftOut(windows.leftOut());
  if (windows.charts() == 0) {
    SayNoChart();
    return 1;
  }
  if (!seam.written()) {
    std::cerr << "lvreport: the PDF was not written\n";
    return 1;
  }
  std::cout << Counted(windows.charts(), "chart", "charts") << " in " << Counted(windows.sections(), "section", "sections")
            << ": " << pdf.toStdString() << "\n";
  return seam.unconfirmed() ? kExitUnconfirmed : 0;
}

}  // namespace lvreport
