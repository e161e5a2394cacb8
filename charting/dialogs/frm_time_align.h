// frmTimeAlign: the time-alignment dialog. Each interface's recording is a
// bar on a time axis with two vertical lines marking the trim window; rows
// of buttons choose the interface shown, the primary, the alignment and the
// trim; fine-tune controls move the selected interface. A thin window over
// charting::TimeAlignment, which holds the state and the rules.
#pragma once

#include <QDialog>

#include <array>
#include <memory>
#include <vector>

#include "charting/time_align.h"
#include "platform/controls_buttons.h"
#include "platform/graph.h"

class QLabel;
class QLineEdit;

namespace platform::graph {
class GraphView;
}

namespace charting {

class FrmTimeAlign final : public QDialog {
 public:
  explicit FrmTimeAlign(QWidget* parent = nullptr);
  ~FrmTimeAlign() override;

  TimeAlignment& model() { return model_; }
  platform::graph::Pesgo& graph() { return graph_; }
  platform::graph::GraphView* graphView() const { return view_; }
  platform::controls::RibbonButton& BtnIf(std::size_t i) { return *btnIf_.at(i); }
  platform::controls::RibbonButton& BtnPrimary(std::size_t i) { return *btnPrimary_.at(i); }
  platform::controls::RibbonButton& BtnAlign(std::size_t i) { return *btnAlign_.at(i); }
  platform::controls::RibbonButton& BtnTrim(std::size_t i) { return *btnTrim_.at(i); }
  platform::controls::PushButton& cmdZoom(std::size_t i) { return *cmdZoom_.at(i - 1); }
  platform::controls::PushButton& cmdOK() { return *cmdOK_; }
  platform::controls::PushButton& cmdCancel() { return *cmdCancel_; }
  platform::controls::PushButton& cmdReset() { return *cmdReset_; }
  platform::controls::PushButton& cmdApply() { return *cmdApply_; }
  QLineEdit* dateFineTune() const { return dateFineTune_; }
  QLineEdit* timeFineTune() const { return timeFineTune_; }
  QLabel* lblZoomFile() const { return lblZoomFile_; }
  QLabel* lblTimezone() const { return lblTimezone_; }

  // OK commits (and Apply applies) what the fine-tune boxes show, typed
  // with or without Enter; a text that is no date or time, or a start no
  // shift reaches, is refused with a message that says why, and the dialog
  // stays open with the text in its box. Cancel and the close box set
  // gCancelled.
  void accept() override;
  void reject() override;

 private:
  void ShowState();       // buttons, labels and fine-tune controls from the model
  void ShowGraph();       // bars, range and lines from the model
  void ShowSelected();    // the labels of the selected interface
  // The two fine-tune boxes read together, the date before the time, by
  // every road that takes them (a box left, Enter, OK, Apply): the date and
  // time of day they give (a box left as it was shown keeps the start's own),
  // or the first box at fault and the message that says why.
  struct BoxReading {
    bool Typed = false;  // a box differs from what it was given
    double Date = 0;
    double TimeOfDay = 0;
    QLineEdit* Fault = nullptr;
    QString Message;
  };
  BoxReading ReadBoxes() const;
  // Moves the selected interface to what the boxes read; nothing moves
  // unless both read and the shift reaches. A refusal is said (say), the
  // box at fault taking the focus with its text selected, or passed over
  // without a word, the texts staying as typed. False when refused.
  bool TakeBoxes(bool say);
  // OK, Apply and Enter in a box: TakeBoxes, saying why a text is refused.
  bool TakeTypedFineTune();
  // A box left with a text of its own: TakeBoxes without a word.
  void TakeLeftBox(QLineEdit& box);

  TimeAlignment model_;
  platform::graph::Pesgo graph_;
  platform::graph::GraphView* view_ = nullptr;
  bool syncing_ = false;
  std::array<platform::controls::RibbonButton*, 9> btnIf_{};
  std::array<platform::controls::RibbonButton*, 9> btnPrimary_{};
  std::array<platform::controls::RibbonButton*, 3> btnAlign_{};
  std::array<platform::controls::RibbonButton*, 4> btnTrim_{};
  std::array<std::unique_ptr<platform::controls::RibbonGroup>, 4> groups_;
  std::array<QLabel*, 8> barIf_{};
  std::array<platform::controls::PushButton*, 3> cmdZoom_{};
  platform::controls::PushButton* cmdOK_ = nullptr;
  platform::controls::PushButton* cmdCancel_ = nullptr;
  platform::controls::PushButton* cmdReset_ = nullptr;
  platform::controls::PushButton* cmdApply_ = nullptr;
  QLabel* lblZoomStats_ = nullptr;
  QLabel* lblZoomFile_ = nullptr;
  QLabel* lblZoomDate_ = nullptr;
  QLabel* lblZoomTime_ = nullptr;
  QLabel* lblTimezone_ = nullptr;
  QLabel* lblFineTune_ = nullptr;
  QLineEdit* dateFineTune_ = nullptr;
  QLineEdit* timeFineTune_ = nullptr;
  // The texts the fine-tune boxes were given.
  QString shownDate_;
  QString shownTime_;
};

// The interface colours of the alignment graph, interface 1 to 8.
QColor InterfaceColour(std::int32_t i);

}  // namespace charting
