// A chart left out of the printed report, readable in GoogleTest messages.
#pragma once

#include <ostream>

#include "preport/preport_main.h"

namespace preport {

inline void PrintTo(const LeftOutChart& chart, std::ostream* os) {
  *os << "{\"" << chart.Section.toStdString() << "\", \"" << chart.Caption.toStdString() << "\", "
      << LeftOutReasonText(chart.Reason).toStdString() << "}";
}

}  // namespace preport
