// How gtest shows AutoReport records in a failure: the fields a reader
// needs to see what differs, instead of a dump of the object's bytes.
#pragma once

#include <ostream>

#include "settings/areport_records.h"

namespace settings {

inline void PrintTo(const AReportChart& c, std::ostream* os) {
  *os << "{slot \"" << c.Name.toStdString() << "\" Defined " << c.Defined << " Include " << c.Include
      << " ChartsToAdd " << c.ChartsToAdd << " style " << c.ChartStyleID << " PlotStyle " << c.PlotStyle
      << " StatCount " << c.StatCount << "/" << c.StatIds.size() << " TopN " << c.TopNCount << " Sort " << c.Sort
      << "}";
}

inline void PrintTo(const AReportChapter& c, std::ostream* os) {
  *os << "{chapter \"" << c.Name.toStdString() << "\" MeasType " << c.MeasType << " Include " << c.Include
      << " stored slots:";
  for (std::size_t i = 0; i < c.Charts.size(); ++i) {
    if (c.Charts[i].Defined != 0) *os << " " << i;
  }
  *os << "}";
}

inline void PrintTo(const AReportDefinition& d, std::ostream* os) {
  *os << "{definition " << d.ID << " \"" << d.Name.toStdString() << "\" layout " << d.Layout.ID << " style "
      << d.ChartStyleID << " embedded " << d.ChartStyleCount << "/" << d.EmbeddedChartStyles.size()
      << " streams " << d.StreamsOption << " chapters " << d.ChapterCount << "/" << d.Chapters.size() << "}";
}

}  // namespace settings
