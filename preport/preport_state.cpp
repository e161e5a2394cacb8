#include "preport/preport_state.h"

#include <utility>

#include "core/text_lookup.h"

std::vector<preport::PReportSection> gPReportSections;
std::int32_t gPReportElementCount = 0;
std::vector<std::int32_t> gPReportTileSection;
std::vector<std::int32_t> gPReportTileElement;
settings::LayoutProfile gPReportLayout;  // set by the report manager, the layout dialog or a run
std::int16_t gPReportLayoutSet = 0;
std::int16_t gPReportAddWhat = 0;
std::int16_t gPReportAddAllMeas = 0;
std::int32_t gPReportFrontPages = 0;

namespace preport {

namespace {
ReportManager* gManager = nullptr;
}

QString NoteName(const QString& caption) { return GetUIString(2762).arg(caption.simplified()); }

void InstallReportManager(ReportManager* manager) { gManager = manager; }
ReportManager* CurrentReportManager() { return gManager; }

platform::doc::PictureFolder& ChartPictureFolder() {
  static platform::doc::PictureFolder folder;
  return folder;
}

void ClearPReport() {
  gPReportSections.clear();
  gPReportElementCount = 0;
  gPReportTileSection.clear();
  gPReportTileElement.clear();
}

PReportContents TakePReport() {
  PReportContents contents{std::move(gPReportSections), gPReportElementCount, std::move(gPReportTileSection),
                           std::move(gPReportTileElement), gPReportLayout, gPReportLayoutSet};
  ClearPReport();
  return contents;
}

void PutPReportBack(PReportContents contents) {
  gPReportSections = std::move(contents.sections);
  gPReportElementCount = contents.elementCount;
  gPReportTileSection = std::move(contents.tileSection);
  gPReportTileElement = std::move(contents.tileElement);
  gPReportLayout = std::move(contents.layout);
  gPReportLayoutSet = contents.layoutSet;
}

}  // namespace preport
