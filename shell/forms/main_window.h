// frmMain: the main window. It holds the menus and the status bar (it is
// the sink StatusBar1 paints on), and runs the commands of its menus. What
// a command said in the bar (a print, a PDF, an export) stands until the
// person's next key or mouse button in any of the program's windows; the
// bar then hides and gives its row back to the report.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>

#include "core/status_bar.h"

class QAction;
class QStackedWidget;
class QLabel;
class QMenu;

namespace shell {

class MainWindow final : public QMainWindow, public core::StatusSink {
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // StatusBar1's panels, painted at once.
  void Paint(const core::StatusBarState& state) override;

  // Builds palette `index` and checks its menu item; the configuration
  // dialog calls it with the saved palette too.
  void MnuColorPaletteSelection_Click(int index);

  // What the File menu's two report items run (after setting gAutoReportMode).
  void SetReportStarter(std::function<void()> start) { startReport_ = std::move(start); }

  // What File > Configuration opens; the item is shown once this is set.
  void SetConfigOpener(std::function<void()> open);

  // Asked before the window closes (File > Exit, the close box): false
  // keeps the program open. None installed: it closes at once.
  void SetExitGuard(std::function<bool()> mayExit) { mayExit_ = std::move(mayExit); }

  QMenu* MnuChart() const { return mnuChart_; }

  // The client area: the background form, covered by the report window
  // while one is loaded.
  void SetBackground(QWidget* background);
  void ShowReportWindow(QWidget* report);  // takes ownership
  void CloseReportWindow();
  QWidget* ReportWindow() const;
  QAction* Item(const char* name) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void PrinterSetup();

  std::function<void()> startReport_;
  std::function<void()> openConfig_;
  std::function<bool()> mayExit_;
  QStackedWidget* client_ = nullptr;
  QPointer<QWidget> report_;
  QMenu* mnuChart_ = nullptr;
  std::array<QAction*, 2> palette_{};
  std::array<QLabel*, core::kStatusPanelCount> panels_{};
  core::ScopedStatusSink sinkInstalled_;
  // What a command said in the bar goes at the person's next command.
  core::UnsayAtNextInput unsayAtNextInput_;
};

}  // namespace shell
