// frmBackground: fills the main window's client area when no report covers
// it: a background picture, the two start buttons, the configuration button
// and a line of help text.
#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

#include <array>
#include <functional>

#include "platform/controls_buttons.h"

class QLabel;

namespace shell {

// Where the background's controls go in a client area of `area` (pixels):
// the picture of aspect `pictureAspect` stretched to the full width or the
// full height, centred across; the buttons and the label centred across at
// fixed offsets from the middle.
struct BackgroundLayout {
  QRect picture;
  std::array<QRect, 3> buttons;  // btnStart(0), btnStart(1), btnGlobalConfig
  QRect label;
};
BackgroundLayout LayOutBackground(QSize area, double pictureAspect, QSize buttonSize, QSize labelSize);

// The background picture, 888 x 599 pixels.
QImage BackgroundPicture();

class FrmBackground final : public QWidget {
 public:
  // startReport runs a report with the given gAutoReportMode (-1 AutoReport,
  // 0 interactive); openConfig opens the configuration dialog (none: the
  // configuration button stays hidden).
  FrmBackground(std::function<void()> startReport, std::function<void()> openConfig, QWidget* parent = nullptr);

  platform::controls::RibbonButton& btnStart(std::size_t i) { return *start_.at(i); }
  platform::controls::RibbonButton& btnGlobalConfig() { return *config_; }
  QLabel* lblBackground() const { return label_; }
  QLabel* Image1() const { return image_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The buttons' captions turn bold while the pointer is over them.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::array<platform::controls::RibbonButton*, 2> start_{};
  platform::controls::RibbonButton* config_ = nullptr;
  QLabel* label_ = nullptr;
  QLabel* image_ = nullptr;
  QImage picture_;
};

}  // namespace shell
