/*
 * Dialog that lines up the time ranges of the report's interfaces. Four rows of ribbon buttons
 * choose the selected interface, the primary one, the align mode and the trim mode. A ribbon graph
 * draws one bar per interface with two vertical lines that can be dragged, and two boxes fine-tune
 * the selected interface's start by a typed date and time. Every control writes into model_, and
 * ShowState, ShowSelected or ShowGraph then redraws from model_.Working(); syncing_ stops those
 * redraws from writing back. OK and Apply first take what the boxes show; OK commits, and Cancel
 * sets gCancelled to -1.
 */
#include "frm_time_align.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <utility>

#include "charting/chart_builders.h"
#include "core/report_model.h"
#include "core/report_road.h"
#include "core/text_lookup.h"
#include "platform/graph_view.h"
#include "platform/ui_seam.h"
#include "settings/locale_fonts.h"

namespace charting {
namespace {

namespace pg = platform::graph;
using platform::controls::PushButton;
using platform::controls::RibbonButton;

// The background of the interface row's heading and pressed buttons; kRowBack serves the other
// three rows, which have white text.
const QColor kInterfaceBack(204, 220, 236);
const QColor kRowBack(2, 98, 158);

// Interface k's colour is entry k - 1. The same colour is used for its graph bar and for its strip
// under the button row.
constexpr std::array<QRgb, 8> kInterfaceColours = {qRgb(0, 0, 255),   qRgb(255, 255, 0), qRgb(255, 0, 0),
                                                   qRgb(0, 255, 0),   qRgb(255, 128, 0), qRgb(255, 0, 255),
                                                   qRgb(192, 192, 255), qRgb(192, 255, 192)};

// Plain text shows a caption exactly as written, never as markup, and the palette fill only shows
// with autoFillBackground on.
QLabel* Heading(const QString& text, const QColor& back, const QColor& fore) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setAutoFillBackground(true);
  QPalette p = label->palette();
  p.setColor(QPalette::Window, back);
  p.setColor(QPalette::WindowText, fore);
  label->setPalette(p);
  label->setMargin(3);
  return label;
}

QLabel* Plain(const QString& text = {}) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A fine-tune box. Enter has the dialog read what the boxes show, and goes
// no further: it is not a click on the dialog's default button.
class FineTuneBox final : public QLineEdit {
 public:
  explicit FineTuneBox(std::function<void()> enter) : enter_(std::move(enter)) {}

 protected:
  // The base handler runs first, and accepting the event keeps it from the dialog. This call and
  // editingFinished both go through TakeBoxes, and once one of them takes the text, ShowState
  // rewrites the boxes, so the other finds nothing typed.
  void keyPressEvent(QKeyEvent* event) override {
    QLineEdit::keyPressEvent(event);
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return;
    event->accept();
    enter_();
  }

 private:
  std::function<void()> enter_;
};

}  // namespace

QColor InterfaceColour(std::int32_t i) {
  // Outside 1..8, for example 0 or 9, the colour is gray.
  return i >= 1 && i <= 8 ? QColor(kInterfaceColours[static_cast<std::size_t>(i - 1)]) : QColor(Qt::gray);
}

FrmTimeAlign::FrmTimeAlign(QWidget* parent) : QDialog(parent) {
  setObjectName("frmTimeAlign");
  setWindowTitle(GetUIString(1300));
  const std::int32_t n = model_.InterfaceCount();
  // With one interface, the all button, the align and trim rows, and Apply are hidden.
  const bool several = n > 1;

  auto* title = Plain(GetUIString(1300));
  title->setObjectName("lblTitle");
  QFont titleFont = title->font();
  titleFont.setPointSize(14);
  titleFont.setBold(true);
  title->setFont(titleFont);

  // The four rows of buttons.
  auto* rows = new QGridLayout;
  for (auto& group : groups_) group = std::make_unique<platform::controls::RibbonGroup>();
  // Puts a heading and count buttons on one grid row, all in groups_[group], each captioned by
  // caption(i).
  auto makeRow = [&](int row, QLabel* heading, auto& buttons, std::size_t count, auto caption, int group,
                     const QColor& back, const QColor& fore) {
    rows->addWidget(heading, row, 0);
    for (std::size_t i = 0; i < count; ++i) {
      auto* button = new RibbonButton;
      button->setCaption(caption(i));
      buttons[i] = button;
      groups_[static_cast<std::size_t>(group)]->add(*button);
      rows->addWidget(button, row, static_cast<int>(i) + 1);
      // A release only clears the colours. A press colours the button and, unless ShowState is
      // pressing buttons to match the model, sends index i to the model as the row's choice. Only
      // the interface row redraws at once, because the details and the graph follow the selected
      // interface.
      button->setClickHandler([this, button, i, back, fore, group] {
        if (!button->isPressed()) {
          button->setBackColor({});
          button->setTextColor({});
          return;
        }
        button->setBackColor(back);
        button->setTextColor(fore);
        if (syncing_) return;
        const auto index = static_cast<std::int16_t>(i);
        switch (group) {
          case 0: model_.SelectInterface(index); break;
          case 1: model_.SetPrimary(index); break;
          case 2: model_.SetAlignMode(static_cast<AlignMode>(index)); break;
          default: model_.SetTrimMode(static_cast<TrimMode>(index)); break;
        }
        if (group == 0) {
          ShowSelected();
          ShowGraph();
        }
      });
    }
  };
  const auto interfaceCaption = [](std::size_t i) {
    // Button 0 stands for all interfaces; button i names gReportInterfaces[i - 1], or is blank
    // past the end of that list.
    if (i == 0) return GetUIString(1305);
    return i <= gReportInterfaces.size() ? gReportInterfaces[i - 1].DisplayName : QString();
  };
  // Row 1 is left free for the colour strips under the interface buttons.
  makeRow(0, Heading(GetUIString(1307), kInterfaceBack, Qt::black), btnIf_, btnIf_.size(), interfaceCaption, 0,
          kInterfaceBack, Qt::black);
  makeRow(2, Heading(GetUIString(1308), kRowBack, Qt::white), btnPrimary_, btnPrimary_.size(), interfaceCaption, 1,
          kRowBack, Qt::white);
  auto* alignHeading = Heading(GetUIString(1310), kRowBack, Qt::white);
  makeRow(3, alignHeading, btnAlign_, btnAlign_.size(), [](std::size_t i) { return GetUIString(1311 + static_cast<int>(i)); },
          2, kRowBack, Qt::white);
  // Button i shows string trimTexts[i] and sets TrimMode i, so the captions do not follow the
  // string numbers in order.
  const int trimTexts[] = {1321, 1320, 1322, 1323};
  auto* trimHeading = Heading(GetUIString(1319), kRowBack, Qt::white);
  makeRow(4, trimHeading, btnTrim_, btnTrim_.size(), [&](std::size_t i) { return GetUIString(trimTexts[i]); }, 3,
          kRowBack, Qt::white);
  for (std::size_t i = 0; i < barIf_.size(); ++i) {
    barIf_[i] = new QLabel;
    barIf_[i]->setObjectName(QStringLiteral("BarIF%1").arg(i + 1));
    barIf_[i]->setFixedHeight(8);
    barIf_[i]->setAutoFillBackground(true);
    QPalette p = barIf_[i]->palette();
    p.setColor(QPalette::Window, InterfaceColour(static_cast<std::int32_t>(i + 1)));
    barIf_[i]->setPalette(p);
    // Column i + 2 puts interface i + 1's strip under its own button, because the all button takes
    // column 1.
    rows->addWidget(barIf_[i], 1, static_cast<int>(i) + 2);
  }
  for (std::size_t i = 0; i < btnIf_.size(); ++i) {
    btnIf_[i]->setObjectName(QStringLiteral("BtnIf%1").arg(i));
    btnPrimary_[i]->setObjectName(QStringLiteral("BtnPrimary%1").arg(i));
    // With n = 3, buttons 0 to 3 show and button 4 onward hide; button 0 also needs n > 1.
    const bool shown = i == 0 ? several : static_cast<std::int32_t>(i) <= n;
    btnIf_[i]->setVisible(shown);
    btnPrimary_[i]->setVisible(shown);
    // The file name appears only as a tooltip; the caption keeps the display name.
    if (i >= 1 && i <= gReportInterfaces.size()) btnIf_[i]->setToolTipText(gReportInterfaces[i - 1].FileName);
    if (i >= 1) barIf_[i - 1]->setVisible(static_cast<std::int32_t>(i) <= n);
  }
  for (QWidget* w : {static_cast<QWidget*>(alignHeading), static_cast<QWidget*>(trimHeading)}) w->setVisible(several);
  for (RibbonButton* b : btnAlign_) b->setVisible(several);
  for (RibbonButton* b : btnTrim_) b->setVisible(several);

  // The graph and the zoom buttons.
  view_ = new pg::GraphView(graph_);
  view_->setObjectName("graphTimeAlign");
  view_->setMinimumSize(640, 260);
  graph_.SetNoDataText(NoDataText());
  // One subset per interface, each with two points (its bar's start and end), all on a single
  // axis.
  graph_.SetSubsets(n);
  graph_.SetPoints(2);
  graph_.SetMultiAxesSubsets(0, n);
  graph_.SetWorkingAxis(0);
  graph_.SetPlottingMethod(pg::method::kRibbon);
  graph_.SetDateTimeMode(true);
  graph_.SetShowLegend(false);
  for (std::int32_t k = 1; k <= n; ++k) {
    graph_.SetSubsetLabel(k - 1, gReportInterfaces[static_cast<std::size_t>(k - 1)].DisplayName);
    graph_.SetSubsetColors(k - 1, InterfaceColour(k));
  }
  // A bar click is handed to the model, and the graph is then redrawn from it.
  connect(&graph_, &pg::Graph::subsetClicked, this, [this](int subset) {
    model_.ClickBar(subset);
    ShowGraph();
  });
  // A grabbed line follows the mouse only while the model says it is dragging; the mouse pixel is
  // turned into an X value first.
  connect(&graph_, &pg::Graph::lineGrabbed, this, [this](int line) { model_.GrabLine(line); });
  connect(&graph_, &pg::Graph::mouseMoved, this, [this] {
    if (!model_.Dragging()) return;
    model_.MoveMouse(graph_.PixelToX(graph_.LastMousePosition().x()));
    ShowGraph();
  });
  connect(&graph_, &pg::Graph::mouseReleased, this, [this] { model_.ReleaseMouse(); });
  auto* zoom = new QHBoxLayout;
  zoom->addWidget(Plain(GetUIString(201) + GetUIString(1302)));
  const int zoomTexts[] = {1303, 1304, 1306};
  for (std::size_t z = 0; z < cmdZoom_.size(); ++z) {
    cmdZoom_[z] = new PushButton(GetUIString(zoomTexts[z]));
    cmdZoom_[z]->setObjectName(QStringLiteral("cmdZoom%1").arg(z + 1));
    zoom->addWidget(cmdZoom_[z]);
  }
  cmdZoom_[0]->setClickHandler([this] { model_.ZoomIn(); ShowGraph(); });
  cmdZoom_[1]->setClickHandler([this] { model_.ZoomOut(); ShowGraph(); });
  cmdZoom_[2]->setClickHandler([this] { model_.ZoomTrim(); ShowGraph(); });
  zoom->addStretch();

  // The selected interface and its fine tuning.
  lblZoomStats_ = Plain();
  lblZoomFile_ = Plain();
  lblZoomFile_->setObjectName("lblZoomFile");
  lblZoomDate_ = Plain();
  lblZoomTime_ = Plain();
  lblTimezone_ = Plain();
  lblTimezone_->setObjectName("lblTimezone");
  lblFineTune_ = Plain(GetUIString(1309));
  // Plain boxes: what the person types stands as typed until OK, Apply or
  // Enter reads it (or the box is left), and is taken exactly or refused.
  const auto enter = [this] { TakeTypedFineTune(); };
  // Both boxes share the Enter action, which shows a message when a value is refused.
  dateFineTune_ = new FineTuneBox(enter);
  dateFineTune_->setObjectName("dateFineTune");
  dateFineTune_->setProperty("controlType", QStringLiteral("PVDate2"));
  timeFineTune_ = new FineTuneBox(enter);
  timeFineTune_->setObjectName("timeFineTune");
  timeFineTune_->setProperty("controlType", QStringLiteral("PVTime"));
  for (QLineEdit* box : {dateFineTune_, timeFineTune_}) {
    // Leaving a box takes it silently: a refusal is shown only on Enter, Apply or OK.
    connect(box, &QLineEdit::editingFinished, this, [this, box] { TakeLeftBox(*box); });
  }
  auto* details = new QGridLayout;
  details->addWidget(lblZoomStats_, 0, 0);
  details->addWidget(lblZoomFile_, 0, 1);
  details->addWidget(lblZoomDate_, 1, 0);
  details->addWidget(lblZoomTime_, 1, 1);
  details->addWidget(lblTimezone_, 1, 2);
  details->addWidget(lblFineTune_, 2, 0);
  details->addWidget(dateFineTune_, 2, 1);
  details->addWidget(timeFineTune_, 2, 2);

  cmdOK_ = new PushButton(GetUIString(300));
  cmdCancel_ = new PushButton(GetUIString(301));
  cmdReset_ = new PushButton(GetUIString(303));
  cmdApply_ = new PushButton(GetUIString(304));
  cmdOK_->setObjectName("cmdOK");
  cmdCancel_->setObjectName("cmdCancel");
  cmdReset_->setObjectName("cmdReset");
  cmdApply_->setObjectName("cmdApply");
  cmdApply_->setVisible(several);
  cmdOK_->setClickHandler([this] { accept(); });
  cmdCancel_->setClickHandler([this] { reject(); });
  // Reset goes back in the model, and then every control is redrawn from it.
  cmdReset_->setClickHandler([this] { model_.Reset(); ShowState(); });
  cmdApply_->setClickHandler([this] {
    // A refused box stops Apply; its message is shown and the box is selected.
    if (!TakeTypedFineTune()) return;
    model_.Apply();
    ShowState();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (PushButton* b : {cmdOK_, cmdCancel_, cmdReset_, cmdApply_}) buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addLayout(rows);
  layout->addWidget(view_, 1);
  layout->addLayout(zoom);
  layout->addLayout(details);
  layout->addLayout(buttons);
  // Once the buttons are in the dialog: OK, Cancel and Reset first in the
  // tab order, and OK has the focus when the dialog opens. OK is also the
  // button Enter clicks where the focus is on no push button (a row button
  // clicked), never whichever button Qt would pick then.
  setTabOrder(cmdOK_, cmdCancel_);
  setTabOrder(cmdCancel_, cmdReset_);
  cmdOK_->setDefault(true);
  cmdOK_->setFocus();
  ApplyLocaleFonts(*this);
  ShowState();
}

FrmTimeAlign::~FrmTimeAlign() = default;

void FrmTimeAlign::ShowState() {
  // syncing_ makes any row handler run by these presses stop after colouring its button, so
  // nothing is written back to the model.
  syncing_ = true;
  const TimeAlignSettings& w = model_.Working();
  const auto press = [](RibbonButton* button) {
    // Only unpressed buttons are pressed; a button that is already down is left as it is.
    if (!button->isPressed()) button->setValue(RibbonButton::kPressed);
  };
  // at() throws if a working value lies beyond its row's buttons.
  press(btnIf_.at(static_cast<std::size_t>(w.SelectedInterface)));
  press(btnPrimary_.at(static_cast<std::size_t>(w.PrimaryInterface)));
  press(btnAlign_.at(static_cast<std::size_t>(w.Align)));
  press(btnTrim_.at(static_cast<std::size_t>(w.Trim)));
  syncing_ = false;
  ShowSelected();
  ShowGraph();
}

void FrmTimeAlign::ShowSelected() {
  const std::int16_t p = model_.Working().SelectedInterface;
  lblZoomStats_->setText(btnIf_.at(static_cast<std::size_t>(p))->caption());
  // Index 0, or any index past the interfaces, means all: the full start is shown and fine tuning
  // is hidden.
  const bool all = p == 0 || p > model_.InterfaceCount();
  const double start = all ? model_.FullStart() : gReportInterfaces[static_cast<std::size_t>(p - 1)].StartDate;
  lblZoomFile_->setText(all ? GetUIString(1305) : gReportInterfaces[static_cast<std::size_t>(p - 1)].FileName);
  lblZoomFile_->setToolTip(lblZoomFile_->text());
  lblZoomDate_->setText(FineTuneDateText(start));
  lblZoomTime_->setText(FineTuneTimeText(start));
  lblTimezone_->setText(all ? QString()
                            : GetUIString(1301) + GetUIString(201) +
                                  QString::number(gReportInterfaces[static_cast<std::size_t>(p - 1)].TimeOffset / 3600.0));
  for (QWidget* w : {static_cast<QWidget*>(lblFineTune_), static_cast<QWidget*>(dateFineTune_),
                     static_cast<QWidget*>(timeFineTune_)}) {
    w->setVisible(!all);
  }
  if (!all) {
    const double base = model_.FineTuneBase();
    // The texts are remembered so that ReadBoxes can tell typed text from what was shown.
    shownDate_ = FineTuneDateText(base);
    shownTime_ = FineTuneTimeText(base);
    dateFineTune_->setText(shownDate_);
    timeFineTune_->setText(shownTime_);
  }
}

FrmTimeAlign::BoxReading FrmTimeAlign::ReadBoxes() const {
  // A box left as it was shown keeps the start's own date or time of day.
  const double base = model_.FineTuneBase();
  BoxReading read;
  // The base splits into a day and a fraction of a day: 45000.25 gives Date 45000 and TimeOfDay
  // 0.25.
  read.Date = std::floor(base);
  read.TimeOfDay = base - read.Date;
  const QString dateText = dateFineTune_->text();
  const QString timeText = timeFineTune_->text();
  read.Typed = dateText != shownDate_ || timeText != shownTime_;
  const std::int32_t lcid = GetLCID();
  // Only a changed box is parsed. The date is checked first, so a bad date hides any fault in the
  // time.
  if (dateText != shownDate_) {
    const FineTuneReading typed = ReadFineTuneDate(dateText, lcid);
    if (!typed.Read()) {
      read.Fault = dateFineTune_;
      read.Message = FineTuneDateRefusal(typed, shownDate_, lcid);
      return read;
    }
    read.Date = typed.Value;
  }
  if (timeText != shownTime_) {
    const FineTuneReading typed = ReadFineTuneTime(timeText);
    if (!typed.Read()) {
      read.Fault = timeFineTune_;
      read.Message = FineTuneTimeRefusal(typed, shownTime_);
      return read;
    }
    read.TimeOfDay = typed.Value;
  }
  return read;
}

bool FrmTimeAlign::TakeBoxes(bool say) {
  const std::int16_t p = model_.Working().SelectedInterface;
  if (p < 1 || p > model_.InterfaceCount()) return true;  // "All": no fine tuning shown
  BoxReading read = ReadBoxes();
  // With no fine tuning shown, or nothing typed, the model is left untouched and the take
  // succeeds.
  if (!read.Typed) return true;
  // If the model refuses a start that is too far away, the fault is put on the date box, with a
  // message naming both starts.
  if (!read.Fault && !model_.FineTuneTo(read.Date, read.TimeOfDay)) {
    read.Fault = dateFineTune_;
    read.Message = QStringLiteral("%1 %2 is too far from the start of %3 (%4 %5): an interface can be moved by at "
                                  "most 68 years.")
                       .arg(FineTuneDateText(read.Date), FineTuneTimeText(read.Date + read.TimeOfDay),
                            gReportInterfaces[static_cast<std::size_t>(p - 1)].DisplayName, lblZoomDate_->text(),
                            lblZoomTime_->text());
  }
  if (read.Fault) {
    // A silent take (a box that was left) reports failure without a message and without moving the
    // focus.
    if (!say) return false;
    platform::ui::MsgBox(read.Message, platform::ui::kOkOnly | platform::ui::kExclamation, {}, this);
    read.Fault->setFocus();
    read.Fault->selectAll();
    return false;
  }
  // Redrawing rewrites both boxes from the new base, so they no longer count as typed.
  ShowState();
  return true;
}

void FrmTimeAlign::TakeLeftBox(QLineEdit& box) {
  // A box left as it was shown is ignored, even if the other box was changed.
  if (box.text() == (&box == dateFineTune_ ? shownDate_ : shownTime_)) return;
  TakeBoxes(false);
}

bool FrmTimeAlign::TakeTypedFineTune() { return TakeBoxes(true); }

void FrmTimeAlign::ShowGraph() {
  const std::int32_t n = model_.InterfaceCount();
  for (std::int32_t k = 1; k <= n; ++k) {
    graph_.SetXData(k - 1, 0, model_.BarStart(k));
    graph_.SetXData(k - 1, 1, model_.BarEnd(k));
    // Interface k sits at height 9 - k, so interface 1 is at 8 and interface 8 at 1, inside the
    // fixed 0-to-9 scale.
    graph_.SetYData(k - 1, 0, 9 - k);
    graph_.SetYData(k - 1, 1, 9 - k);
  }
  graph_.SetWorkingAxis(0);
  graph_.SetManualScaleControlY(pg::kScaleBothFixed);
  graph_.SetManualMinY(0);
  graph_.SetManualMaxY(9);
  // The X range, the zoom state and the two vertical lines all come from the model.
  graph_.SetXRange(model_.RangeMin(), model_.RangeMax());
  graph_.SetZoomed(model_.Zoomed());
  graph_.SetVerticalLine(0, model_.Line(0));
  graph_.SetVerticalLine(1, model_.Line(1));
  graph_.RepaintNow();
}

void FrmTimeAlign::accept() {
  // What the fine-tune boxes show counts, whether or not the person left them.
  if (!TakeTypedFineTune()) return;
  model_.Commit();
  QDialog::accept();
}

void FrmTimeAlign::reject() {
  // Commit is not called here; callers tell a cancel by gCancelled being -1.
  gCancelled = -1;
  QDialog::reject();
}

}  // namespace charting
