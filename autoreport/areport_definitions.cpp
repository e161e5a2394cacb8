#include "autoreport/areport_definitions.h"

namespace autoreport {

bool SlotDefined(const settings::AReportChart& chart) {
  return chart.Defined == -1 && chart.TopNCount >= 1 && chart.TopNCount <= 100 && chart.ChartsToAdd >= 0 &&
         chart.ChartsToAdd <= 6 && (chart.Sort == 0 || chart.Sort == 1) &&
         (chart.StreamSelect == 0 || chart.StreamSelect == 1) && chart.PlotStyle >= -1 && chart.PlotStyle <= 11;
}

}  // namespace autoreport
