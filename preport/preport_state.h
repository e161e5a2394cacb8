// The printed report's contents: sections (one per measurement page, or per
// AutoReport chapter during a run), each holding the chart pictures and
// images added to it, and the globals that number them. Nothing of it is
// stored in a file; the report manager empties it (ClearPReport).
//
// The report manager window sits above this layer; the printed report
// reaches it through the ReportManager interface, which the manager
// installs (tests install a fake).
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/picture_folder.h"
#include "platform/graph.h"
#include "document/rich_text.h"
#include "settings/profile_records.h"

namespace preport {

inline constexpr std::int32_t kNoId = -9999;

// Export sizes of chart pictures, in twips.
inline constexpr int kExportWidth = 10800;
inline constexpr int kExportHeight = 5220;
inline constexpr int kExportHeightTall = 10440;
inline constexpr int kExportHeightMiddle = 7830;
// The aspect of a standard chart, and of every image.
inline constexpr float kStandardAspect = static_cast<float>(kExportHeight) / static_cast<float>(kExportWidth);

enum class ElementKind : std::int16_t { Chart = 0, Image = 1 };

struct PReportElement {
  std::int32_t Tile = 0;  // number of the element's tile in the report manager
  ElementKind Kind = ElementKind::Chart;
  std::int16_t Excluded = 0;  // 1: left out of the printed report
  std::int32_t Index = 0;     // 1-based index within its section
  QString PictureFile;
  QString Caption;
  std::int16_t HasNote = 0;  // -1: the note is not empty
  std::vector<std::int32_t> StatNameIds;  // per series; kNoId where none
  std::vector<std::int32_t> GlossaryIds;
  float Aspect = kStandardAspect;  // height / width
  // Chart: the graph as it was exported, and the export height in twips.
  // The pages draw it straight through the graph painter; the picture file
  // is for the report manager's thumbnail.
  platform::graph::GraphSnapshot Snapshot;
  int ExportHeight = kExportHeight;

  std::int32_t SubsetCount() const { return static_cast<std::int32_t>(StatNameIds.size()); }
};

// What a section is keyed by. Chapters of an AutoReport run and measurement
// pages are told apart, so a chart added by hand never lands in a chapter.
enum class SectionKeyKind : std::int16_t { MeasPage = 0, Chapter = 1 };

struct PReportSection {
  SectionKeyKind KeyKind = SectionKeyKind::MeasPage;
  std::int32_t Key = 0;  // the measurement page or the chapter
  std::int16_t Excluded = 0;
  std::int32_t Number = 0;  // own 1-based index
  QString Title;
  std::vector<PReportElement> Elements;

  std::int32_t ElementCount() const { return static_cast<std::int32_t>(Elements.size()); }
};

// The report manager as the printed report sees it.
class ReportManager {
 public:
  virtual ~ReportManager() = default;
  // A new element's tile (section and element index, 1-based).
  virtual void AddPRElement(std::int32_t section, std::int32_t element) = 0;
  // The image file the user chose for the report; "" when cancelled.
  virtual QString GetUserImageFromFile() = 0;
  // The note of a tile (empty when it has none).
  virtual doc::RichText Note(std::int32_t tile) const = 0;
  // 1 the preface, 2 the summary.
  virtual doc::RichText PrefaceSummary(std::int16_t type) const = 0;
};

// What the manager calls the note of an element, in its editing line and
// in messages: "Note on: <caption>".
QString NoteName(const QString& caption);

// The manager in force (nullptr: none; images cannot be chosen, notes,
// preface and summary are empty). Not owned.
void InstallReportManager(ReportManager* manager);
ReportManager* CurrentReportManager();

// The process's private folder of chart pictures ("<n>wmf.tmp"), removed
// with its files when the program ends.
doc::PictureFolder& ChartPictureFolder();

// Empties the report: no sections, no elements, no tiles.
void ClearPReport();

// The chart pictures of a report taken out, moved in the picture folder to
// names no report in force writes (PictureFolder::SetAsideFile): a report
// built meanwhile numbers its pictures from 1 again, and its picture n
// written, or removed when its write failed, would otherwise be the picture
// of the report taken out. PutBack returns them to their own names; when
// the object goes without that, they are removed with it.
class SetAsidePictures {
 public:
  SetAsidePictures() = default;
  explicit SetAsidePictures(const std::vector<PReportSection>& sections);
  ~SetAsidePictures();
  SetAsidePictures(SetAsidePictures&& other) noexcept;
  SetAsidePictures& operator=(SetAsidePictures&& other) noexcept;
  SetAsidePictures(const SetAsidePictures&) = delete;
  SetAsidePictures& operator=(const SetAsidePictures&) = delete;

  // Back under their own names, in place of any file there.
  void PutBack();

 private:
  void Remove();
  std::vector<std::pair<std::string, std::string>> moved_;  // own name, name kept under
};

// The printed report as it stands: its sections, elements and tiles, its
// chart pictures, and the layout in force. An AutoReport builds its report
// beside the one collected, which comes back whole when the run makes none.
struct PReportContents {
  std::vector<PReportSection> sections;
  std::int32_t elementCount = 0;
  std::vector<std::int32_t> tileSection;
  std::vector<std::int32_t> tileElement;
  settings::LayoutProfile layout;
  std::int16_t layoutSet = 0;
  SetAsidePictures pictures;
};
// Takes the report out, leaving it empty, its pictures set aside; the
// layout stays in force.
PReportContents TakePReport();
// Puts a report taken out back in force, pictures and all, in place of the
// one there.
void PutPReportBack(PReportContents contents);

}  // namespace preport

extern std::vector<preport::PReportSection> gPReportSections;  // element i - 1 is section i
extern std::int32_t gPReportElementCount;
extern std::vector<std::int32_t> gPReportTileSection;  // tile t at t - 1
extern std::vector<std::int32_t> gPReportTileElement;
extern settings::LayoutProfile gPReportLayout;
extern std::int16_t gPReportLayoutSet;
extern std::int16_t gPReportAddWhat;
extern std::int16_t gPReportAddAllMeas;
extern std::int32_t gPReportFrontPages;
