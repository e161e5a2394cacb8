// lvdump: imports logfiles as the program does and prints what they decode
// to as one JSON document (format: README.md beside this file). Every modal
// prompt takes its default answer; message boxes are collected per file.
// With --model it also builds the interactive report's model as the report
// does, on the settings of a fresh registry, and prints it.
//
//   lvdump <logfile> [<logfile> ...]
//   lvdump --model <logfile> [... up to eight]
#include <QCoreApplication>

#include <iostream>

#include "json_writer.h"
#include "platform/file_names.h"
#include "platform/ui_seam.h"
#include "settings/registry_calls.h"
#include "core/data_files.h"
#include "shell/import/import_driver.h"
#include "core/measurement_store.h"
#include "core/report_model.h"
#include "core/report_road.h"
#include "ireport/model_build.h"
#include "settings/settings_globals.h"

namespace {

using lvdump::JsonWriter;

// "dims" is empty for a cube that holds no storage. Otherwise it lists five sizes, the last being
// samples() + 1, and "data" gives every element flattened as a double.
template <typename T>
void WriteCube(JsonWriter& json, const core::ValueCube<T>& cube) {
  json.Key("Values");
  json.BeginObject();
  json.Key("dims");
  json.BeginArray();
  if (cube.allocated()) {
    for (std::int64_t dim : {std::int64_t{cube.directions()}, std::int64_t{cube.stats()}, std::int64_t{cube.streams()},
                             std::int64_t{cube.groups()}, std::int64_t{cube.samples()} + 1}) {
      json.Value(dim);
    }
  }
  json.EndArray();
  json.Key("data");
  json.BeginArray();
  for (const T value : cube.data()) json.Value(static_cast<double>(value));
  json.EndArray();
  json.EndObject();
}

void WriteGroup(JsonWriter& json, const core::MeasurementGroup& g) {
  json.BeginObject();
  // Fields come in a fixed order, the order the JSON keys appear in the output.
  json.Field("GroupId", g.GroupId);
  json.Field("NameId", g.NameId);
  json.Field("StatCount", g.StatCount);
  json.Field("DirectionCount", g.DirectionCount);
  json.Key("Stats");
  json.BeginArray();
  // One entry for each of StatCount stats even when a per-stat vector is shorter; a missing unit,
  // id or glossary id is written as 0 and a missing label as an empty text.
  for (std::size_t s = 0; s < static_cast<std::size_t>(g.StatCount); ++s) {
    json.BeginObject();
    json.Field("Unit", s < g.Units.size() ? g.Units[s] : 0);
    json.Field("NameId", s < g.StatNameIds.size() ? g.StatNameIds[s] : 0);
    json.Field("GlossaryId", s < g.GlossaryIds.size() ? g.GlossaryIds[s] : 0);
    json.Field("UserLabel", s < g.UserLabels.size() ? g.UserLabels[s] : QString());
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

void WriteBenchmarkTest(JsonWriter& json, const core::BenchmarkTest& t) {
  json.BeginObject();
  json.Field("Title", t.Title);
  json.Field("Subtitle", t.Subtitle);
  json.Field("XAxisCode", t.XAxisCode);
  json.Field("YAxisCode", t.YAxisCode);
  json.Field("SeriesCount", t.SeriesCount);
  json.Field("PointCount", t.PointCount);
  json.Key("SeriesNames");
  json.BeginArray();
  for (const QString& name : t.SeriesNames) json.Value(name);
  json.EndArray();
  // The same writing loop serves both value arrays, each under its own key.
  for (const auto& [key, values] : {std::pair{"XValues", &t.XValues}, std::pair{"YValues", &t.YValues}}) {
    json.Key(key);
    json.BeginArray();
    for (double v : *values) json.Value(v);
    json.EndArray();
  }
  json.EndObject();
}

void WriteMeasurement(JsonWriter& json, const core::Measurement& m) {
  json.BeginObject();
  json.Field("Category", m.Category);
  json.Field("NameId", m.NameId);
  json.Field("SubKind", m.SubKind);
  json.Field("SampleCount", m.SampleCount);
  json.Field("StreamCount", m.StreamCount);
  json.Field("GroupCount", m.GroupCount);
  json.Field("MaxStatCount", m.MaxStatCount);
  json.Field("MaxDirectionCount", m.MaxDirectionCount);
  json.Field("ValueSize", m.ValueSize);
  json.Field("ChartKind", m.ChartKind);
  json.Key("Streams");
  json.BeginArray();
  for (const core::StreamEntry& s : m.Streams) {
    json.BeginObject();
    json.Field("Label", s.Label);
    json.Field("RowKind", s.RowKind);
    json.Key("Keys");
    json.BeginArray();
    for (std::int32_t key : s.Keys) json.Value(key);
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.Key("StreamTotals");
  json.BeginArray();
  for (double t : m.StreamTotals) json.Value(t);
  json.EndArray();
  json.Key("Groups");
  json.BeginArray();
  for (const core::MeasurementGroup& g : m.Groups) WriteGroup(json, g);
  json.EndArray();
  json.Key("SampleTimes");
  json.BeginArray();
  // Starts at 1, so SampleTimes[0] never appears; each time is written as a three-element array of
  // seconds, nanoseconds and interval.
  for (std::size_t n = 1; n < m.SampleTimes.size(); ++n) {
    const core::SampleTime& t = m.SampleTimes[n];
    json.BeginArray();
    json.Value(t.Seconds);
    json.Value(t.Nanoseconds);
    json.Value(t.Interval);
    json.EndArray();
  }
  json.EndArray();
  // A value size of 4 selects the single-precision cube; any other size writes the double cube.
  if (m.ValueSize == 4) {
    WriteCube(json, m.SingleValues);
  } else {
    WriteCube(json, m.Values);
  }
  json.Key("BenchmarkTests");
  json.BeginArray();
  for (const core::BenchmarkTest& t : m.BenchmarkTests) WriteBenchmarkTest(json, t);
  json.EndArray();
  json.EndObject();
}

// The messages collected while importing this file come before its decoded fields.
void WriteEntry(JsonWriter& json, const core::LogFileEntry& e, bool imported, const QStringList& messages) {
  json.BeginObject();
  json.Field("Path", e.Path);
  json.Field("Kind", e.Kind);
  json.Field("Imported", imported);
  json.Key("Messages");
  json.BeginArray();
  for (const QString& text : messages) json.Value(text);
  json.EndArray();
  json.Field("FileName", e.FileName);
  json.Field("UserRateApplied", e.UserRateApplied);
  json.Field("LineSpeedProfile", e.LineSpeedProfile);
  json.Field("ChannelProfile", e.ChannelProfile);
  json.Field("TimeMode", e.TimeMode);
  json.Field("StartDate", e.StartDate);
  json.Field("EndDate", e.EndDate);
  json.Field("FirstSecond", e.FirstSecond);
  json.Field("LastSecond", e.LastSecond);
  json.Field("StartTime", e.StartTime);
  json.Field("ZoneHours", e.ZoneHours);
  json.Field("TimeShift", e.TimeShift);
  json.Field("InterfaceType", e.InterfaceType);
  json.Field("DirectionCount", e.DirectionCount);
  json.Field("DirectionLabel1", e.DirectionLabel1);
  json.Field("DirectionLabel2", e.DirectionLabel2);
  json.Field("LineRate1", e.LineRate1);
  json.Field("LineRate2", e.LineRate2);
  json.Field("LinkProtocol", e.LinkProtocol);
  json.Field("MeasurementCount", e.MeasurementCount());
  json.Key("Measurements");
  json.BeginArray();
  for (const core::Measurement& m : e.Measurements) WriteMeasurement(json, m);
  json.EndArray();
  json.EndObject();
}

// Each flag is written as -1 for true and 0 for false; any element type that converts to bool
// works.
template <typename T>
void WriteFlags(JsonWriter& json, std::string_view name, const std::vector<T>& flags) {
  json.Key(name);
  json.BeginArray();
  for (const bool flag : flags) json.Value(flag ? -1 : 0);
  json.EndArray();
}

void WriteStatGroup(JsonWriter& json, const core::StatGroup& g) {
  json.BeginObject();
  json.Field("Group id", g.GroupId);
  json.Field("Name", g.Name);
  WriteFlags(json, "Present", g.Present);
  json.Field("Qualify flag", g.QualifyFlag ? -1 : 0);
  json.Key("Statistics");
  json.BeginArray();
  for (const core::StatItem& s : g.Statistics) {
    json.BeginObject();
    json.Field("Name", s.Name);
    json.Field("Unit code", s.UnitCode);
    json.Field("Statistic id", s.StatisticId);
    json.Field("Glossary id", s.GlossaryId);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

void WriteStreamGroup(JsonWriter& json, const core::StreamGroup& g) {
  json.BeginObject();
  json.Field("Group id", g.GroupId);
  json.Field("Name", g.Name);
  WriteFlags(json, "Present", g.Present);
  json.Field("Creating interface", g.CreatingInterface);
  json.Field("Fixed-stream flag", g.FixedStreamFlag ? -1 : 0);
  json.Key("Streams");
  json.BeginArray();
  for (const core::StreamItem& s : g.Streams) {
    json.BeginObject();
    json.Field("Display name", s.DisplayName);
    json.Field("Selected", s.Selected ? -1 : 0);
    json.Key("Keys");
    json.BeginArray();
    for (std::int32_t key : s.Keys) json.Value(key);
    json.EndArray();
    json.Field("Label", s.Label);
    json.EndObject();
  }
  json.EndArray();
  json.Key("Throughput order");
  json.BeginArray();
  for (const core::StreamRank& r : g.ThroughputOrder) {
    json.BeginObject();
    json.Field("Value", r.Value);
    json.Field("Stream", r.Stream);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

// The installed model, or null when the report would stop.
void WriteModel(JsonWriter& json, bool built) {
  json.Key("model");
  if (!built) {
    json.Null();
    return;
  }
  json.BeginObject();
  json.Field("gChartSortMode", gChartSortMode);
  json.Key("gReportInterfaces");
  json.BeginArray();
  for (const core::ReportInterface& i : gReportInterfaces) {
    json.BeginObject();
    json.Field("File index", i.FileIndex);
    json.Field("Interface type", i.InterfaceType);
    json.Field("Display name", i.DisplayName);
    json.Field("File name", i.FileName);
    json.Field("Direction count", i.DirectionCount);
    json.Field("Direction label 1", i.DirectionLabel1);
    json.Field("Direction label 2", i.DirectionLabel2);
    json.Field("Time offset", i.TimeOffset);
    json.Field("Start date", i.StartDate);
    json.Field("End date", i.EndDate);
    json.Field("Time shift", i.TimeShift);
    json.EndObject();
  }
  json.EndArray();
  json.Key("gMeasPages");
  json.BeginArray();
  for (const core::MeasPage& p : gMeasPages) {
    json.BeginObject();
    json.Field("Category", p.Category);
    json.Field("Name", p.Name);
    // The tree mode is written as its 16-bit integer value.
    json.Field("Tree mode", static_cast<std::int16_t>(p.Tree));
    json.Field("Chart kind", p.ChartKind);
    WriteFlags(json, "Present", p.Present);
    json.Key("Statistic groups");
    json.BeginArray();
    for (const core::StatGroup& g : p.StatGroups) WriteStatGroup(json, g);
    json.EndArray();
    json.Key("Stream groups");
    json.BeginArray();
    for (const core::StreamGroup& g : p.StreamGroups) WriteStreamGroup(json, g);
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

// Upper bound on logfiles for --model, checked in main.
constexpr qsizetype kMaxReportLogfiles = 8;  // as the logfile selection allows

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The logfiles' names with their bytes, whatever their encoding.
  QStringList args = platform::ArgumentsFromBytes(argc, argv).mid(1);
  const bool model = !args.isEmpty() && args.first() == "--model";
  if (model) args.removeFirst();
  // Exits with 2 when no logfile is given, when the first argument still starts with "-", or when
  // --model has more than eight files. For example, "lvdump --model" leaves no files, and "lvdump
  // a --model" takes "--model" as a second logfile.
  if (args.isEmpty() || args.first().startsWith("-") || (model && args.size() > kMaxReportLogfiles)) {
    std::cerr << "usage: lvdump <logfile> [<logfile> ...]\n"
                 "       lvdump --model <logfile> [... at most 8 logfiles]\n";
    return 2;
  }
  // The default seam answers each modal prompt with its default and keeps the message boxes, which
  // the import callback reads per file.
  platform::ui::DefaultSeam seam;
  platform::ui::ScopedSeam installed(seam);
  if (model) {
    settings::ApplyFreshSettings();  // the model must not depend on the person's settings
  } else {
    settings::LoadSettings();  // limits, locale and the string libraries, as the program has them
  }

  // One entry per path, in command-line order, for the import to work through.
  gLogFiles.clear();
  for (const QString& path : args) gLogFiles.push_back(shell::MakeLogFileEntry(path));

  std::ios::sync_with_stdio(false);
  JsonWriter json(std::cout);
  json.BeginObject();
  json.Key("logfiles");
  json.BeginArray();
  // Called once per logfile. Its messages are taken from the seam and then cleared, so each entry
  // lists only the boxes raised while that file was imported.
  shell::ImportChosenLogfiles([&](const core::LogFileEntry& entry, bool imported) {
    QStringList messages;
    for (const auto& m : seam.messages()) messages << m.text;
    seam.clear();
    WriteEntry(json, entry, imported, messages);
  });
  json.EndArray();
  if (model) {
    // Cleared before the build, so the model starts from this value.
    gIfUserLabels = 0;
    // A return of -1 counts as built; any other return writes the model as null.
    WriteModel(json, BuildIReportModel() == -1);
  }
  json.EndObject();
  std::cout << "\n";
  // Data files are closed only after the whole document has been written.
  core::CloseAllDataFiles();
  return 0;
}
