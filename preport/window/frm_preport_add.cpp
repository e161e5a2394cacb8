/*
 * Builds the Add to Report dialog and passes its answer through shared globals. It shows nine
 * option buttons in spaced clusters inside a framed box, an all-pages check box, an info note, and
 * OK and Cancel. The constructor captions every control, selects option 0, clears the box, trims
 * what is offered by the current measurement page's chart kind, and zeroes both results. accept
 * writes the chosen option index and the box to gPReportAddWhat and gPReportAddAllMeas and sets
 * gCancelled to 0. reject sets gCancelled to -1 and leaves the results as the constructor zeroed
 * them.
 */
#include "frm_preport_add.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "core/report_model.h"
#include "core/report_road.h"
#include "core/text_lookup.h"
#include "preport/preport_state.h"
#include "settings/locale_fonts.h"

namespace preport {
namespace {

using platform::controls::CheckBox;
using platform::controls::OptionButton;
using platform::controls::PushButton;

// The first option of each cluster: 0 | 1 2 3 | 4 5 6 | 7 | 8.
constexpr std::array<std::size_t, 4> kClusterStarts{1, 4, 7, 8};
// Options a benchmark page does not offer: it adds the chart each tab shows.
constexpr std::array<std::size_t, 6> kChartTypeOptions{1, 3, 4, 5, 6, 7};
constexpr int kClusterSpace = 8;

// The chart kind of the current measurement page; -1 when there is none.
std::int16_t CurrentChartKind() {
  // gSelPage is 1-based, so 0, a negative page or one past the end of gMeasPages yields -1, and
  // then no option is hidden.
  if (gSelPage < 1 || static_cast<std::size_t>(gSelPage) > gMeasPages.size()) return -1;
  return gMeasPages[static_cast<std::size_t>(gSelPage) - 1].ChartKind;
}

}  // namespace

FrmPReportAdd::FrmPReportAdd(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("frmPReportAdd");

  lblTitle_ = new QLabel;
  lblTitle_->setObjectName("lblTitle");
  lblTitle_->setTextFormat(Qt::PlainText);
  QFont titleFont = lblTitle_->font();
  titleFont.setBold(true);
  titleFont.setPointSize(18);
  lblTitle_->setFont(titleFont);

  // The options in a framed group, in clusters.
  lblAddCharts_ = new QFrame;
  lblAddCharts_->setObjectName("lblAddCharts");
  lblAddCharts_->setFrameShape(QFrame::Box);
  auto* group = new QVBoxLayout(lblAddCharts_);
  for (std::size_t i = 0; i < SSOption1_.size(); ++i) {
    // Option 0 gets no spacer, so it sits at the top edge of the frame; each cluster start gets
    // kClusterSpace pixels above it.
    if (std::find(kClusterStarts.begin(), kClusterStarts.end(), i) != kClusterStarts.end()) group->addSpacing(kClusterSpace);
    auto* option = new OptionButton;
    option->setObjectName(QStringLiteral("SSOption1_%1").arg(i));
    // The group records option i under index i, and that index is what selectedIndex hands to
    // accept.
    options_.add(*option, static_cast<int>(i));
    group->addWidget(option);
    SSOption1_[i] = option;
  }

  SSCheck1_ = new CheckBox;
  SSCheck1_->setObjectName("SSCheck1");

  lblInfo_ = new QLabel;
  lblInfo_->setObjectName("lblInfo");
  lblInfo_->setTextFormat(Qt::PlainText);
  lblInfo_->setWordWrap(true);
  lblInfo_->setFrameShape(QFrame::Box);
  lblInfo_->setMargin(4);
  lblInfo_->setAutoFillBackground(true);
  QPalette tip = lblInfo_->palette();
  tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
  tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
  lblInfo_->setPalette(tip);
  QFont infoFont(QStringLiteral("MS Sans Serif"));
  infoFont.setPointSizeF(9.75);
  lblInfo_->setFont(infoFont);

  cmdOK_ = new PushButton;
  cmdCancel_ = new PushButton;
  cmdOK_->setObjectName("cmdOK");
  cmdCancel_->setObjectName("cmdCancel");
  cmdOK_->setClickHandler([this] { accept(); });
  cmdCancel_->setClickHandler([this] { reject(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cmdCancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTitle_);
  layout->addWidget(lblAddCharts_);
  layout->addWidget(SSCheck1_);
  layout->addWidget(lblInfo_);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setTabOrder(cmdOK_, cmdCancel_);
  setTabOrder(cmdCancel_, SSOption1_[0]);
  cmdOK_->setFocus();

  // Loading.
  ApplyLocaleFonts(*this);
  setWindowTitle(GetUIString(101));
  lblTitle_->setText(GetUIString(2400));
  lblInfo_->setText(GetUIString(2401));
  cmdOK_->setCaption(GetUIString(300));
  cmdCancel_->setCaption(GetUIString(301));
  for (std::size_t i = 0; i < SSOption1_.size(); ++i) SSOption1_[i]->setCaption(GetUIString(2402 + static_cast<int>(i)));
  SSCheck1_->setCaption(GetUIString(2411));
  options_.setSelectedIndex(0);
  SSCheck1_->setValue(false);
  const std::int16_t kind = CurrentChartKind();
  // Kind 1 hides options 1, 3, 4, 5, 6 and 7 and the box, leaving 0, 2 and 8; kind 0 shows them
  // explicitly; any other kind, or -1, leaves every control as built.
  if (kind == 0 || kind == 1) {
    for (std::size_t i : kChartTypeOptions) SSOption1_[i]->setVisible(kind == 0);
    SSCheck1_->setVisible(kind == 0);
  }
  // These are zeroed here because reject never touches them, so a cancelled dialog leaves option 0
  // and no all-pages flag.
  gPReportAddWhat = 0;
  gPReportAddAllMeas = 0;
}

void FrmPReportAdd::accept() {
  const int chosen = options_.selectedIndex();
  // No selection gives -1, which is stored as option 0; the box is stored as -1 when ticked and 0
  // when clear.
  gPReportAddWhat = static_cast<std::int16_t>(chosen < 0 ? 0 : chosen);
  gPReportAddAllMeas = SSCheck1_->value() ? std::int16_t{-1} : std::int16_t{0};
  gCancelled = 0;
  QDialog::accept();
}

void FrmPReportAdd::reject() {
  gCancelled = -1;
  QDialog::reject();
}

}  // namespace preport
