// Whether the two panels above the report window's chart show what they
// hold: every button and list of the top panel and of the statistics panel
// whole in its view, no scroll bar in either; and the chart's height.
#pragma once

#include <QScrollArea>
#include <QScrollBar>

#include <string>
#include <vector>

#include "ireport/window/frm_ireport.h"
#include "platform/controls_buttons.h"
#include "platform/controls_list.h"
#include "settings/settings_globals.h"

namespace testing_support {

// The least chart the panels leave room for before they scroll.
inline constexpr int kSmallChart = 200;

// Why a control of the top panel or of the statistics panel is not whole
// in its view, or a scroll bar shows in those panels; empty when neither.
inline std::string HiddenInPanels(ireport::FrmIReport& report) {
  using platform::controls::ListBox;
  using platform::controls::RibbonButton;
  const auto* top = report.findChild<const QWidget*>(QStringLiteral("TopPanel"));
  if (!top) return "no top panel";
  const QWidget* stats = report.SSActiveTabsStats().parentWidget();
  std::vector<const QWidget*> controls;
  QList<const QScrollArea*> scrolls = top->findChildren<const QScrollArea*>();
  scrolls << qobject_cast<const QScrollArea*>(stats->parentWidget()->parentWidget());
  for (const QWidget* panel : {top, stats}) {
    for (const QWidget* w : panel->findChildren<const QWidget*>()) {
      const bool control = dynamic_cast<const RibbonButton*>(w) || dynamic_cast<const ListBox*>(w);
      if (control && w->isVisibleTo(&report)) controls.push_back(w);
    }
  }
  for (const QScrollArea* scroll : scrolls) {
    if (!scroll) return "a panel that does not scroll";
    const std::string name = scroll->widget()->objectName().toStdString();
    if (scroll->verticalScrollBar()->isVisible()) return "a scroll bar down in " + name;
    if (scroll->horizontalScrollBar()->isVisible()) return "a scroll bar across in " + name;
  }
  for (const QWidget* control : controls) {
    const QWidget* view = nullptr;
    for (const QWidget* up = control->parentWidget(); up && !view; up = up->parentWidget()) {
      if (const auto* scroll = qobject_cast<const QScrollArea*>(up)) view = scroll->viewport();
    }
    if (!view) return control->objectName().toStdString() + " is in no panel";
    const QRect there(control->mapTo(view, QPoint(0, 0)), control->size());
    if (!view->rect().contains(there)) {
      const auto* button = dynamic_cast<const RibbonButton*>(control);
      const QString caption = button ? button->caption() : QString();
      return (control->objectName() + " \"" + caption + "\"").toStdString() + " is not whole in its view";
    }
  }
  return {};
}

// The height of the shown page's chart area: its panel less the chart tabs' row.
inline int ChartArea(ireport::FrmIReport& report) {
  const auto& charts = report.SSActiveTabsChart(gSelPage);
  return charts.parentWidget()->height() - charts.contentsMargins().top() - charts.contentsMargins().bottom();
}

}  // namespace testing_support
