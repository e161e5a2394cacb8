// Building the interactive report's model from the imported logfiles
// (gLogFiles): report interfaces, measurement pages with their merged
// statistic and stream groups, chart pages, and the sort mode of the charts.
#pragma once

#include <cstdint>
#include <vector>

#include "core/measurement_store.h"
#include "core/report_model.h"

namespace ireport {

// Asked during the build, when the logfile selection asked for it, to let
// the person rename the interfaces and their directions before the pages are
// merged. The program installs the interface names dialog; while nothing is
// installed the generated names stay.
class InterfaceNamer {
 public:
  virtual ~InterfaceNamer() = default;
  virtual void NameInterfaces(std::vector<core::ReportInterface>& interfaces) = 0;
};

// Installs a namer for the life of this object, then restores the previous one.
class ScopedInterfaceNamer {
 public:
  explicit ScopedInterfaceNamer(InterfaceNamer& namer);
  ~ScopedInterfaceNamer();
  ScopedInterfaceNamer(const ScopedInterfaceNamer&) = delete;
  ScopedInterfaceNamer& operator=(const ScopedInterfaceNamer&) = delete;

 private:
  InterfaceNamer* previous_;
};

// The model of the given logfiles as a context of its own; askNames shows
// the installed namer between the interfaces and the pages. Reads the
// measurements only.
core::ReportContext BuildReportContext(const std::vector<core::LogFileEntry>& logFiles, bool askNames,
                                       std::int16_t plotBy);

}  // namespace ireport

// Builds the model of gLogFiles (gIfUserLabels, gPlotBy) and, when it has at
// least one page, installs it in place of the previous one, clears the
// selection and sets gSelPage to 1; returns -1. Without a page the previous
// model stays as it is and the result is 0.
std::int16_t BuildIReportModel();
