// lvdump: imports logfiles as the program does and prints what they decode
// to as one JSON document (format: README.md beside this file). Every modal
// prompt takes its default answer; message boxes are collected per file.
//
//   lvdump <logfile> [<logfile> ...]
#include <QCoreApplication>

#include <iostream>

#include "json_writer.h"
#include "platform/ui_seam.h"
#include "settings/registry_calls.h"
#include "core/data_files.h"
#include "shell/import/import_driver.h"
#include "core/measurement_store.h"

namespace {

using lvdump::JsonWriter;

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
  json.Field("GroupId", g.GroupId);
  json.Field("NameId", g.NameId);
  json.Field("StatCount", g.StatCount);
  json.Field("DirectionCount", g.DirectionCount);
  json.Key("Stats");
  json.BeginArray();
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
  for (std::size_t n = 1; n < m.SampleTimes.size(); ++n) {
    const core::SampleTime& t = m.SampleTimes[n];
    json.BeginArray();
    json.Value(t.Seconds);
    json.Value(t.Nanoseconds);
    json.Value(t.Interval);
    json.EndArray();
  }
  json.EndArray();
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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.isEmpty() || args.first().startsWith("-")) {
    std::cerr << "usage: lvdump <logfile> [<logfile> ...]\n";
    return 2;
  }
  platform::ui::DefaultSeam seam;
  platform::ui::ScopedSeam installed(seam);
  settings::LoadSettings();  // limits, locale and the string libraries, as the program has them

  gLogFiles.clear();
  for (const QString& path : args) gLogFiles.push_back(shell::MakeLogFileEntry(path));

  std::ios::sync_with_stdio(false);
  JsonWriter json(std::cout);
  json.BeginObject();
  json.Key("logfiles");
  json.BeginArray();
  shell::ImportChosenLogfiles([&](const core::LogFileEntry& entry, bool imported) {
    QStringList messages;
    for (const auto& m : seam.messages()) messages << m.text;
    seam.clear();
    WriteEntry(json, entry, imported, messages);
  });
  json.EndArray();
  json.EndObject();
  std::cout << "\n";
  core::CloseAllDataFiles();
  return 0;
}
