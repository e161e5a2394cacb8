#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>

#include "core/report_road.h"
#include "core/text_lookup.h"
#include "document/program_printer.h"
#include "ireport/window/frm_ireport.h"
#include "platform/ui_seam.h"
#include "platform/window_screen.h"
#include "preport/paper_check.h"
#include "preport/printer_dialog.h"
#include "preport/report_page.h"
#include "settings/locale_forms.h"
#include "settings/profiles_cs.h"
#include "shell/road/chart_commands.h"
#include "shell/road/main_commands.h"

namespace shell {
namespace {

QAction* AddItem(QMenu* menu, const char* name, const QString& text) {
  QAction* action = menu->addAction(text);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), sinkInstalled_(*this) {
  setObjectName("frmMain");
  setWindowTitle(GetUIString(101));
  // The window opens maximised; where nothing maximises it (no window
  // manager), it still opens inside the screen's free area.
  const QSize preferred(1280, 860);
  resize(screen() != nullptr ? preferred.boundedTo(screen()->availableGeometry().size()) : preferred);
  // That size leaves no room for a window manager's title bar: un-maximised,
  // the window comes back inside the screen's free area, status bar in sight.
  platform::RestoreInsideScreen(*this);
  client_ = new QStackedWidget;
  setCentralWidget(client_);

  auto* bar = new QStatusBar;
  bar->setObjectName("StatusBar1");
  for (std::size_t p = 0; p < panels_.size(); ++p) {
    panels_[p] = new QLabel;
    panels_[p]->setObjectName(QString::fromLatin1(core::kStatusPanelKeys[p]));
    panels_[p]->setTextFormat(Qt::PlainText);
    bar->addWidget(panels_[p], p == 2 || p == 4 || p == 6 ? 1 : 0);
  }
  setStatusBar(bar);
  ClearStatusBar1(0);
  gCancelled = 0;

  QMenu* file = menuBar()->addMenu(GetUIString(1900));
  file->setObjectName("MnuFile");
  connect(AddItem(file, "MnuRunFileAReport", QStringLiteral("New AutoReport")), &QAction::triggered, this, [this] {
    gAutoReportMode = -1;
    if (startReport_) startReport_();
  });
  connect(AddItem(file, "MnuRunFileIReport", QStringLiteral("New Interactive Report")), &QAction::triggered, this,
          [this] {
            gAutoReportMode = 0;
            if (startReport_) startReport_();
          });
  // Shown once the program installs the configuration dialog.
  QAction* config = AddItem(file, "MnuGlobalConfig", GetUIString(1917));
  config->setVisible(false);
  connect(config, &QAction::triggered, this, [this] {
    if (openConfig_) openConfig_();
    // The open report lists the chart styles as the dialog left them.
    if (auto* report = dynamic_cast<ireport::FrmIReport*>(report_.data())) report->RefreshChartStyles();
  });
  connect(AddItem(file, "MnuPrintSetup", GetUIString(1902)), &QAction::triggered, this, [this] { PrinterSetup(); });
  connect(AddItem(file, "MnuExit", GetUIString(1903)), &QAction::triggered, this, &QWidget::close);

  mnuChart_ = menuBar()->addMenu(GetUIString(1904));
  mnuChart_->setObjectName("MnuChart");
  connect(AddItem(mnuChart_, "MnuChartCopy", GetUIString(1905)), &QAction::triggered, this, [] { ChartCopy(); });
  connect(AddItem(mnuChart_, "MnuChartPrint", GetUIString(1908)), &QAction::triggered, this,
          [this] { ChartPrint(false, this); });
  connect(AddItem(mnuChart_, "MnuChartPrintCustom", GetUIString(1909)), &QAction::triggered, this,
          [this] { ChartPrint(true, this); });
  connect(AddItem(mnuChart_, "MnuChartExport", GetUIString(1906)), &QAction::triggered, this,
          [this] { ChartExport(this); });
  mnuChart_->addSeparator();
  connect(AddItem(mnuChart_, "MnuChartFullScreen", GetUIString(1907)), &QAction::triggered, this,
          [this] { ChartFullScreen(this); });
  mnuChart_->addSeparator();
  QMenu* palette = mnuChart_->addMenu(GetUIString(1913));
  palette->setObjectName("MnuColorPalette");
  for (int i = 0; i < 2; ++i) {
    palette_[static_cast<std::size_t>(i)] =
        AddItem(palette, i == 0 ? "MnuColorPaletteSelection0" : "MnuColorPaletteSelection1", GetUIString(1914 + i));
    palette_[static_cast<std::size_t>(i)]->setCheckable(true);
    connect(palette_[static_cast<std::size_t>(i)], &QAction::triggered, this,
            [this, i] { MnuColorPaletteSelection_Click(i); });
  }
  palette_[static_cast<std::size_t>(gCurrentChartStyle.PaletteIndex == 1 ? 1 : 0)]->setChecked(true);
  mnuChart_->menuAction()->setVisible(false);

  QMenu* help = menuBar()->addMenu(GetUIString(1910));
  help->setObjectName("MnuHelp");
  connect(AddItem(help, "MnuUpdate", QStringLiteral("Look for Software Updates")), &QAction::triggered, this,
          [] { OpenWebLink(WebLink::Update, OpenWithDesktop); });
  help->addSeparator();
  connect(AddItem(help, "MnuManual", GetUIString(1916)), &QAction::triggered, this,
          [] { OpenGettingStartedGuide(OpenWithDesktop); });
  help->addSeparator();
  connect(AddItem(help, "MnuVelmora", QStringLiteral("Visit Velmora on the Web")), &QAction::triggered, this,
          [] { OpenWebLink(WebLink::Velmora, OpenWithDesktop); });
  connect(AddItem(help, "MnuContact", QStringLiteral("Contact Velmora on the Web")), &QAction::triggered, this,
          [] { OpenWebLink(WebLink::Contact, OpenWithDesktop); });
  connect(AddItem(help, "MnuAbout", GetUIString(1912) + QStringLiteral(" Lumivar")), &QAction::triggered, this,
          [this] {
            platform::ui::MsgBox(AboutText(), platform::ui::kOkOnly | platform::ui::kInformation,
                                 QStringLiteral("Velmora Lumivar"), this);
          });
}

MainWindow::~MainWindow() = default;

void MainWindow::SetBackground(QWidget* background) {
  client_->insertWidget(0, background);
  client_->setCurrentIndex(0);
}

void MainWindow::ShowReportWindow(QWidget* report) {
  CloseReportWindow();
  report_ = report;
  client_->addWidget(report);
  client_->setCurrentWidget(report);
}

void MainWindow::CloseReportWindow() {
  if (report_) {
    client_->removeWidget(report_);
    delete report_;
  }
  if (client_->count() > 0) client_->setCurrentIndex(0);
}

QWidget* MainWindow::ReportWindow() const { return report_; }

QAction* MainWindow::Item(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

void MainWindow::Paint(const core::StatusBarState& state) {
  for (std::size_t p = 0; p < panels_.size(); ++p) panels_[p]->setText(state.texts[p]);
  statusBar()->setVisible(state.visible);
  statusBar()->repaint();
}

void MainWindow::SetConfigOpener(std::function<void()> open) {
  openConfig_ = std::move(open);
  if (QAction* item = Item("MnuGlobalConfig")) item->setVisible(static_cast<bool>(openConfig_));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (mayExit_ && !mayExit_()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void MainWindow::MnuColorPaletteSelection_Click(int index) {
  settings::BuildSeriesPalette(static_cast<std::int16_t>(index));
  for (std::size_t i = 0; i < palette_.size(); ++i) palette_[i]->setChecked(static_cast<int>(i) == index);
}

void MainWindow::PrinterSetup() {
  gCancelled = 0;
  // The dialog opens on what is in force for the report: the printer chosen
  // (else the system's default) and the report's page. OK makes its choice
  // the one every later print starts from, and keeps it for the next start.
  // Cancel changes nothing and is no error.
  QPrinter printer;
  doc::StartFromProgramPrinter(printer, settings::LocalePaper());
  const QPageLayout before = preport::ReportPage();
  printer.setPageSize(before.pageSize());
  printer.setPageOrientation(before.orientation());
  preport::PrinterDialog dialog(preport::PrinterDialog::Purpose::Setup, &printer, this);
  if (platform::ui::Current().RunModal(dialog) != QDialog::Accepted) return;
  const QString chosen = printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString();
  const QPageLayout page = doc::PageOf(printer.pageLayout().pageSize(), printer.pageLayout().orientation());
  doc::ChooseProgramPrinter(chosen, page);
  preport::SavePrinterSetup(this);
  if (doc::PageTwips(page) == doc::PageTwips(before)) return;
  // A chart prints on any page; the report may need a larger one, and the
  // person learns it now. Else the report's texts, let in on the page
  // before, may print on too many pages of a smaller one: each is kept,
  // and the person is told that the report refuses the page until it fits.
  if (!preport::SayPageOnlyForCharts(page, this)) preport::SayTextsTooLongFor(page, this);
}

}  // namespace shell
