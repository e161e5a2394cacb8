/*
 * Holds the printed report's globals and the installed manager, and takes a report out of force
 * and puts it back. TakePReport renames the chart pictures aside, moves the sections and tile
 * vectors into a PReportContents, then clears the globals. PutPReportBack renames the pictures
 * back before restoring the globals. SetAsidePictures owns the renamed files: a move hands them
 * on, and destruction without PutBack unlinks them.
 */
#include "preport/preport_state.h"

#include <utility>

#include "core/text_lookup.h"
#include "platform/file_calls.h"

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
// Null until InstallReportManager is called; the pointer is not owned.
ReportManager* gManager = nullptr;
}

QString NoteName(const QString& caption) { return GetUIString(2762).arg(caption.simplified()); }

void InstallReportManager(ReportManager* manager) { gManager = manager; }
ReportManager* CurrentReportManager() { return gManager; }

doc::PictureFolder& ChartPictureFolder() {
  static doc::PictureFolder folder;
  return folder;
}

void ClearPReport() {
  gPReportSections.clear();
  gPReportElementCount = 0;
  gPReportTileSection.clear();
  gPReportTileElement.clear();
}

SetAsidePictures::SetAsidePictures(const std::vector<PReportSection>& sections) {
  doc::PictureFolder& folder = ChartPictureFolder();
  for (const PReportSection& section : sections) {
    for (const PReportElement& element : section.Elements) {
      if (element.Kind != ElementKind::Chart) continue;  // an image is the person's own file
      const std::string own = element.PictureFile.toStdString();
      const std::string kept = folder.SetAsideFile(element.PictureFile).toStdString();
      // A chart whose set-aside name is empty or whose rename fails is not recorded, so it keeps
      // its own name and neither PutBack nor Remove touches it.
      if (kept.empty() || platform::files::Rename(own.c_str(), kept.c_str()) != 0) continue;
      moved_.emplace_back(own, kept);
    }
  }
}

SetAsidePictures::~SetAsidePictures() { Remove(); }

// std::exchange leaves the source empty, so its destructor unlinks nothing.
SetAsidePictures::SetAsidePictures(SetAsidePictures&& other) noexcept : moved_(std::exchange(other.moved_, {})) {}

SetAsidePictures& SetAsidePictures::operator=(SetAsidePictures&& other) noexcept {
  if (this != &other) {
    Remove();
    moved_ = std::exchange(other.moved_, {});
  }
  return *this;
}

void SetAsidePictures::PutBack() {
  // Emptying moved_ first means the destructor later has nothing to unlink; a failed rename is not
  // reported.
  for (const auto& [own, kept] : std::exchange(moved_, {})) platform::files::Rename(kept.c_str(), own.c_str());
}

void SetAsidePictures::Remove() {
  for (const auto& [own, kept] : std::exchange(moved_, {})) platform::files::Unlink(kept.c_str());
}

PReportContents TakePReport() {
  PReportContents contents;
  // This must run before the sections are moved, because the constructor reads the file names from
  // gPReportSections.
  contents.pictures = SetAsidePictures(gPReportSections);
  contents.sections = std::move(gPReportSections);
  contents.elementCount = gPReportElementCount;
  contents.tileSection = std::move(gPReportTileSection);
  contents.tileElement = std::move(gPReportTileElement);
  contents.layout = gPReportLayout;
  contents.layoutSet = gPReportLayoutSet;
  // ClearPReport leaves gPReportLayout and gPReportLayoutSet untouched, so the copied layout stays
  // in force.
  ClearPReport();
  return contents;
}

void PutPReportBack(PReportContents contents) {
  contents.pictures.PutBack();
  gPReportSections = std::move(contents.sections);
  gPReportElementCount = contents.elementCount;
  gPReportTileSection = std::move(contents.tileSection);
  gPReportTileElement = std::move(contents.tileElement);
  gPReportLayout = std::move(contents.layout);
  gPReportLayoutSet = contents.layoutSet;
}

}  // namespace preport
