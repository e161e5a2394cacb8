/*
 * Draws the start screen that sits behind any report: a generated picture, two start buttons, an
 * optional configuration button and a help label. LayOutBackground works only from sizes.
 * resizeEvent feeds it the widget's size, the picture's aspect and the label's size hint, then
 * moves each child to its rectangle. The start buttons set gAutoReportMode before calling the
 * start callback. Hover events, filtered on every button, switch its caption between bold and
 * normal.
 */
#include "frm_background.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <cmath>

#include "core/report_road.h"
#include "core/text_lookup.h"
#include "settings/locale_fonts.h"

namespace shell {
namespace {

// Sizes and offsets are kept in twips and turned into pixels at 15 per pixel, so each button is
// 457 by 41 pixels.
constexpr int kTwipsPerPixel = 15;
constexpr QSize kButtonSize(6855 / kTwipsPerPixel, 615 / kTwipsPerPixel);
// Offsets of the controls' tops from the middle of the area, in twips.
constexpr std::array<int, 3> kButtonOffsets = {-2250, -1500, -500};
// Integer division truncates toward zero, so the button offsets become -150, -100 and -33 pixels
// and the label offset becomes 83.
constexpr int kLabelOffset = 1250;

QFont CaptionFont(const QFont& base, int points, bool bold) {
  QFont font = base;
  font.setPointSize(points);
  font.setBold(bold);
  return font;
}

}  // namespace

// Worked example: for an area of 1000x600 and aspect 888/599, the full-width height of 675 exceeds
// 600. The picture is therefore 889 by 600 at x 55, and the buttons go at x 271 and y 129, 179 and
// 246.
BackgroundLayout LayOutBackground(QSize area, double aspect, QSize buttonSize, QSize labelSize) {
  BackgroundLayout layout;
  const int w = area.width();
  const int h = area.height();
  int pw = w;
  int ph = static_cast<int>(std::lround(w / aspect));
  // The picture is fitted to the height only when the full-width height overflows, so it is never
  // taller or wider than the area.
  if (ph > h) {
    ph = h;
    pw = static_cast<int>(std::lround(aspect * h));
  }
  layout.picture = QRect((w - pw) / 2, 0, pw, ph);
  for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
    layout.buttons[i] = QRect((w - buttonSize.width()) / 2,
                              (h - buttonSize.height()) / 2 + kButtonOffsets[i] / kTwipsPerPixel, buttonSize.width(),
                              buttonSize.height());
  }
  layout.label = QRect((w - labelSize.width()) / 2, (h - labelSize.height()) / 2 + kLabelOffset / kTwipsPerPixel,
                       labelSize.width(), labelSize.height());
  return layout;
}

// Draws at a fixed 888 by 599: a pale vertical gradient under three antialiased wavy lines, each a
// sum of two sines sampled every 8 pixels.
QImage BackgroundPicture() {
  QImage image(888, 599, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 599);
  sky.setColorAt(0, QColor(236, 243, 250));
  sky.setColorAt(1, QColor(255, 255, 255));
  p.fillRect(image.rect(), sky);
  // Faint traces of a trend chart across the lower part.
  const QColor traces[] = {QColor(204, 220, 236), QColor(176, 204, 228), QColor(220, 230, 240)};
  for (int t = 0; t < 3; ++t) {
    QPainterPath path;
    for (int x = 0; x <= 888; x += 8) {
      const double y = 470 - 40 * t - 45 * std::sin(x / (70.0 + 25 * t) + t) - 20 * std::sin(x / 23.0 + 2 * t);
      if (x == 0) {
        path.moveTo(x, y);
      } else {
        path.lineTo(x, y);
      }
    }
    p.setPen(QPen(traces[t], 3));
    p.drawPath(path);
  }
  return image;
}

FrmBackground::FrmBackground(std::function<void()> startReport, std::function<void()> openConfig, QWidget* parent)
    : QWidget(parent), picture_(BackgroundPicture()) {
  setObjectName("frmBackground");
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);

  image_ = new QLabel(this);
  image_->setObjectName("Image1");
  image_->setScaledContents(true);
  image_->setPixmap(QPixmap::fromImage(picture_));

  const QString pad(5, QLatin1Char(' '));
  const QString captions[] = {pad + QStringLiteral("AutoReports (Simple)"),
                              pad + QStringLiteral("Interactive Reports (Advanced)"), pad + GetUIString(1202)};
  std::array<platform::controls::RibbonButton*, 3> buttons{};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    buttons[i] = new platform::controls::RibbonButton(this);
    buttons[i]->setCaption(captions[i]);
    buttons[i]->setFont(CaptionFont(font(), 18, false));
    buttons[i]->resize(kButtonSize);
    // The caption turns bold while the pointer is over the button.
    buttons[i]->setAttribute(Qt::WA_Hover);
    buttons[i]->installEventFilter(this);
  }
  // The first two buttons become the start buttons and the third the configuration button,
  // matching the order of kButtonOffsets and BackgroundLayout::buttons.
  start_ = {buttons[0], buttons[1]};
  config_ = buttons[2];
  start_[0]->setObjectName("btnStart0");
  start_[1]->setObjectName("btnStart1");
  config_->setObjectName("btnGlobalConfig");
  for (std::size_t i = 0; i < start_.size(); ++i) {
    platform::controls::RibbonButton* button = start_[i];
    button->setClickHandler([button, i, startReport] {
      if (!button->isPressed()) return;  // the release below clicks too
      button->setValue(0);
      // Button 0 runs an AutoReport (-1) and button 1 an interactive report (0); the button's
      // value is reset before the report starts.
      gAutoReportMode = i == 0 ? -1 : 0;
      if (startReport) startReport();
    });
  }
  config_->setVisible(static_cast<bool>(openConfig));
  config_->setClickHandler([this, openConfig] {
    if (!config_->isPressed()) return;
    if (openConfig) openConfig();
    // Unlike the start buttons, this button is reset only after the configuration opener has
    // returned.
    config_->setValue(0);
  });

  label_ = new QLabel(GetUIString(1203), this);
  label_->setObjectName("lblBackground");
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignCenter);
  label_->setFont(CaptionFont(font(), 14, true));
  label_->setAttribute(Qt::WA_TranslucentBackground);
  label_->adjustSize();
  ApplyLocaleFonts(*this);
}

bool FrmBackground::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
    if (auto* button = qobject_cast<QWidget*>(watched)) {
      // Only the weight changes, at the current point size; the event still goes to the base
      // filter and is never consumed.
      button->setFont(CaptionFont(button->font(), button->font().pointSize(), event->type() == QEvent::HoverEnter));
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FrmBackground::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const BackgroundLayout layout =
      LayOutBackground(size(), static_cast<double>(picture_.width()) / picture_.height(), kButtonSize,
                       label_->sizeHint());
  image_->hide();
  image_->setGeometry(layout.picture);
  image_->show();
  // lower keeps the picture beneath the buttons and the label wherever they overlap.
  image_->lower();
  start_[0]->setGeometry(layout.buttons[0]);
  start_[1]->setGeometry(layout.buttons[1]);
  config_->setGeometry(layout.buttons[2]);
  label_->setGeometry(layout.label);
}

}  // namespace shell
