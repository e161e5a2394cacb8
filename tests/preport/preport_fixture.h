// A printed report built from a fixture instead of charts: two sections of
// solid-colour pictures (standard and tall), an image, a note, a preface and
// a summary from a fake report manager, two interfaces, a trim window, and
// a layout with headers, date, page numbers, glossary and contents.
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "charting/areport_state.h"
#include "charting/time_align.h"
#include "core/measurement_store.h"
#include "core/report_model.h"
#include "core/report_road.h"
#include "core/text_lookup.h"
#include "document/rtf.h"
#include "preport/preport_state.h"
#include "preport/report_document.h"
#include "settings/locale_fonts.h"
#include "settings/profile_records.h"
#include "settings/report_logo.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace preport_fixture {

struct ToolResult {
  int exitCode = -1;
  QString out;
};

inline ToolResult RunTool(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  process.waitForFinished(60000);
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput())};
}

inline QString PageText(const QString& pdf, int page) {
  return RunTool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-layout", pdf, "-"}).out;
}

class FakeManager final : public preport::ReportManager {
 public:
  void AddPRElement(std::int32_t section, std::int32_t element) override { tiles.emplace_back(section, element); }
  QString GetUserImageFromFile() override { return image; }
  doc::RichText Note(std::int32_t tile) const override {
    if (const auto rich = richNotes.find(tile); rich != richNotes.end()) return rich->second;
    const auto it = notes.find(tile);
    return it == notes.end() ? doc::RichText{} : doc::PlainToRich(it->second);
  }
  doc::RichText PrefaceSummary(std::int16_t type) const override {
    const doc::RichText& rich = type == 1 ? richPreface : richSummary;
    if (!rich.paragraphs.empty()) return rich;
    return doc::PlainToRich(type == 1 ? preface : summary);
  }

  std::vector<std::pair<std::int32_t, std::int32_t>> tiles;
  QString image;
  std::map<std::int32_t, QString> notes;
  QString preface;
  QString summary;
  // Formatted texts, in place of the plain ones when set.
  std::map<std::int32_t, doc::RichText> richNotes;
  doc::RichText richPreface;
  doc::RichText richSummary;
};

inline void WriteSolidSvg(const std::filesystem::path& path, const char* colour, int width, int height) {
  QFile file(QString::fromStdString(path.string()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">"
                     "<rect width=\"%1\" height=\"%2\" fill=\"%3\"/></svg>")
                 .arg(width)
                 .arg(height)
                 .arg(colour)
                 .toUtf8());
}

class ReportFixture : public ::testing::Test {
 protected:
  ReportFixture() {
    testing_support::App();
    gLCID = 1033;
    BindStringLibraries();
    settings::InstallFontSubstitutions();
    preport::InstallReportManager(&manager);
    preport::ClearPReport();
    gAutoReportMode = 0;
    gRunAReport = {};
    gLogFiles.clear();
    gReport = {};
    gReportInterfaces.push_back(Interface("T1", "EQ", "LN", 2, "trace01.dat"));
    gReportInterfaces.push_back(Interface("Fast Ethernet", "Hub", "", 1, "lan.dat"));
    gMeasPages.resize(2);
    gMeasPages[0].Name = "Vitals";
    gMeasPages[1].Name = "Channels";
    gChartPages.resize(2);
    gTimeAlign.TrimStart = 46083.3333333333;  // 3/2/2026 8:00:00 AM
    gTimeAlign.TrimEnd = 46086.5;             // 3/5/2026 12:00:00 PM

    gPReportLayout = settings::MakeDefaultLayout(-1);
    gPReportLayout.Title = "Fixture Report";
    gPReportLayout.Headers = {"Left head", "Centre head", "Right head"};
    settings::SetBackgroundLogo("0");

    WriteSolidSvg(dir / "blue.svg", "#2050c0", 540, 261);
    WriteSolidSvg(dir / "tall.svg", "#c02020", 540, 522);
    WriteSolidSvg(dir / "green.svg", "#20a040", 540, 261);
  }
  ~ReportFixture() override {
    preport::InstallReportManager(nullptr);
    preport::ClearPReport();
  }

  static core::ReportInterface Interface(const char* name, const char* d1, const char* d2, std::int16_t directions,
                                         const char* file) {
    core::ReportInterface iface;
    iface.DisplayName = name;
    iface.DirectionLabel1 = d1;
    iface.DirectionLabel2 = d2;
    iface.DirectionCount = directions;
    iface.FileName = file;
    return iface;
  }

  QString File(const char* name) const { return QString::fromStdString((dir / name).string()); }

  // A chart element of the given picture, aspect and statistics.
  preport::PReportElement Chart(const char* picture, const QString& caption, std::vector<std::int32_t> stats,
                                std::vector<std::int32_t> glossary, float aspect = preport::kStandardAspect) {
    preport::PReportElement e;
    e.Kind = preport::ElementKind::Chart;
    e.PictureFile = File(picture);
    e.Caption = caption;
    e.StatNameIds = std::move(stats);
    e.GlossaryIds = std::move(glossary);
    e.Aspect = aspect;
    return e;
  }

  // Appends a section with the elements, numbering tiles as AddToPReport does.
  void Section(const QString& title, std::int32_t key, std::vector<preport::PReportElement> elements) {
    preport::PReportSection section;
    section.Key = key;
    section.Title = title;
    section.Number = static_cast<std::int32_t>(gPReportSections.size() + 1);
    for (auto& e : elements) {
      e.Tile = ++gPReportElementCount;
      e.Index = section.ElementCount() + 1;
      section.Elements.push_back(std::move(e));
    }
    gPReportSections.push_back(std::move(section));
  }

  // The full fixture: a preface, "Vitals" (a chart with a note, a tall
  // chart, an image, a chart of unexplained statistics), "Channels" (a
  // chart and an excluded one), a summary.
  void FullReport() {
    manager.preface = "Preface text of the fixture.";
    manager.summary = "Summary text of the fixture.";
    Section("Vitals", 1,
            {Chart("blue.svg", "Line Utilization", {9200, 9201}, {9200, 9201}),
             Chart("tall.svg", "Tall chart", {9200, 9206}, {9200, 9206}, 10440.0f / 10800.0f),
             [&] {
               preport::PReportElement image;
               image.Kind = preport::ElementKind::Image;
               image.PictureFile = File("green.svg");
               image.Caption = "Figure 2";
               return image;
             }(),
             Chart("blue.svg", "Unexplained", {preport::kNoId, 10204}, {preport::kNoId, 10204})});
    gPReportSections[0].Elements[0].HasNote = -1;
    manager.notes[1] = "Busy hour note.";
    Section("Channels | DLCI; 16", 2,
            {Chart("green.svg", "Channel chart", {9200}, {9200}), Chart("blue.svg", "Excluded", {9201}, {9201})});
    gPReportSections[1].Elements[1].Excluded = 1;
  }

  // The report of the sections in force, built as BuildPReport builds it,
  // with the cover data in force or the one given.
  static void BuildAll(preport::ReportDocument& built, const std::optional<preport::CoverData>& cover = std::nullopt) {
    ASSERT_TRUE(built.BeginPReport());
    built.AddPReportPreSum(1);
    for (std::size_t m = 1; m <= gPReportSections.size(); ++m) {
      const auto index = static_cast<std::int32_t>(m);
      built.AddPReportMeas(index);
      for (std::int32_t e = 1; e <= gPReportSections[m - 1].ElementCount(); ++e) built.AddPReportChart(index, e);
      built.AddPReportGlossary(index);
    }
    built.AddPReportPreSum(2);
    built.EndPReport(cover ? *cover : preport::CurrentCoverData());
  }

  // The text as the preface, the summary and the first chart's note, each
  // three paragraphs aligned left, centred and right, in Arial 12, and then
  // the paragraphs given.
  void AlignedBodies(const QString& text, const std::vector<doc::RichParagraph>& more = {}) {
    doc::RichText body;
    for (const doc::Align align :
         {doc::Align::Left, doc::Align::Center, doc::Align::Right}) {
      doc::RichParagraph paragraph;
      paragraph.align = align;
      paragraph.runs.push_back({text, doc::CharFormat{"Arial", 12}});
      body.paragraphs.push_back(paragraph);
    }
    body.paragraphs.insert(body.paragraphs.end(), more.begin(), more.end());
    manager.richPreface = body;
    manager.richSummary = body;
    manager.richNotes[1] = body;
  }

  FakeManager manager;
  testing_support::TempDir dir;
  // A registry of its own: the paper, dates and fonts follow its locale (none: English, Letter).
  testing_support::TempDir registryDir;
  testing_support::ScopedEnv registryEnv{"LUMIVAR_REGISTRY_DIR", registryDir.path().string()};
};

}  // namespace preport_fixture
