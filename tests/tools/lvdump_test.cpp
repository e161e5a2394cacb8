// lvdump as a person uses it: run on logfiles, its JSON read back.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include "logwriter/lan_vitals.h"
#include "logwriter/wan_vitals.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

namespace {

namespace lw = logwriter;
using testing_support::TempDir;

// Runs lvdump with the registry hives in `registry` and the per-user data
// folder in its "data" folder (empty unless a test puts files there).
QJsonObject RunLvdump(const QStringList& files, TempDir& registry, int wantStatus = 0) {
  // The child starts from the parent's environment with only the two folders overridden, so lvdump
  // reads the test's hives and never the user's own. Its data folder is registry/data, which
  // exists only once a test creates it.
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LUMIVAR_REGISTRY_DIR", QString::fromStdString(registry.path().string()));
  env.insert("LUMIVAR_DATA_DIR", QString::fromStdString((registry.path() / "data").string()));
  p.setProcessEnvironment(env);
  p.start(QString(LUMIVAR_BIN_DIR) + "/lvdump", files);
  // EXPECT rather than ASSERT: the ASSERT macros return from the function, which only a function
  // returning void can do.
  EXPECT_TRUE(p.waitForFinished(60000));
  // A wrong exit status prints lvdump's standard error to help explain the failure.
  EXPECT_EQ(p.exitCode(), wantStatus) << p.readAllStandardError().toStdString();
  // A run that is expected to fail yields an empty object, and its output is never parsed.
  if (wantStatus != 0) return {};
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  // If parsing fails, doc holds no object and this returns an empty one, so later size checks fail
  // instead of crashing.
  return doc.object();
}

TEST(LvdumpTest, PrintsEveryFileWithItsWholeCube) {
  TempDir dir;
  lw::WanLogfile file;
  file.filters = {"IP"};
  file.samples.resize(3);
  // Counters are cumulative: sample n holds n*3 frames and n*1000 bytes, so each 3000-tick
  // interval adds 3 frames and 1000 bytes.
  for (std::uint32_t n = 0; n < 3; ++n) {
    auto& s = file.samples[n];
    s.ticks = n * 3000;
    s.directions[0].counters = {n * 3, n * 1000, 0, 0, 0};  // 1000 bytes in 3 frames per interval
    s.directions[0].values[4] = 2048;
  }
  const auto good = dir / "link.dat";
  lw::BuildWanLogfile(file).Write(good);
  const auto broken = dir / "broken.dat";
  // Three bytes are too short to be a logfile. lvdump still exits 0 and reports that file as not
  // imported.
  lw::WriteBytes(broken, {1, 2, 3});

  TempDir registry;
  const QJsonObject root =
      RunLvdump({QString::fromStdString(good.string()), QString::fromStdString(broken.string())}, registry);
  const QJsonArray files = root["logfiles"].toArray();
  ASSERT_EQ(files.size(), 2);

  const QJsonObject link = files[0].toObject();
  EXPECT_TRUE(link["Imported"].toBool());
  EXPECT_TRUE(link["Messages"].toArray().isEmpty());
  EXPECT_EQ(link["DirectionCount"].toInt(), 2);
  // The 2048 written to values[4] reads back as 2 048 000, that is 1000 times the stored number.
  EXPECT_EQ(link["LineRate1"].toDouble(), 2'048'000);
  const QJsonObject m = link["Measurements"].toArray()[0].toObject();
  EXPECT_EQ(m["SampleCount"].toInt(), 3);
  EXPECT_EQ(m["Groups"].toArray().size(), 4);
  EXPECT_EQ(m["Groups"].toArray()[3].toObject()["Stats"].toArray()[0].toObject()["UserLabel"].toString(), "IP");
  EXPECT_EQ(m["SampleTimes"].toArray()[1].toArray()[2].toDouble(), 3.0);

  const QJsonObject values = m["Values"].toObject();
  const QJsonArray dims = values["dims"].toArray();
  ASSERT_EQ(dims.size(), 5);
  // The cube is ordered direction, statistic, row, group, sample, with the last index varying
  // fastest.
  const int D = dims[0].toInt(), S = dims[1].toInt(), R = dims[2].toInt(), G = dims[3].toInt(), N1 = dims[4].toInt();
  EXPECT_EQ((std::vector<int>{D, S, R, G, N1}), (std::vector<int>{2, 11, 1, 4, 4}));
  const QJsonArray data = values["data"].toArray();
  ASSERT_EQ(data.size(), D * S * R * G * N1);
  // The first four indices are 1-based and n is 0-based. For example, cell(1,1,1,2,2) gives
  // ((((0*11+0)*1+0)*4+1)*4)+2 = 6.
  auto cell = [&](int d, int s, int r, int g, int n) {
    return data[(((((d - 1) * S + (s - 1)) * R + (r - 1)) * G + (g - 1)) * N1) + n].toDouble();
  };
  EXPECT_EQ(cell(1, 1, 1, 2, 2), 1000);                // bytes of sample 2
  EXPECT_EQ(cell(1, 2, 1, 2, 2), 3);                   // frames
  EXPECT_EQ(cell(1, 8, 1, 1, 2), 1000.0 / 3);          // frame length reads back exactly
  // 8000 bits per interval yield 1000*8/3, so the 3000 ticks between samples count as three
  // seconds.
  EXPECT_EQ(cell(1, 3, 1, 1, 3), 1000.0 * 8 / 3);      // bit rate

  const QJsonObject bad = files[1].toObject();
  EXPECT_FALSE(bad["Imported"].toBool());
  ASSERT_EQ(bad["Messages"].toArray().size(), 1);
  // The one message of a failed file starts with that file's path.
  EXPECT_TRUE(bad["Messages"].toArray()[0].toString().startsWith(QString::fromStdString(broken.string())));
  EXPECT_TRUE(bad["Measurements"].toArray().isEmpty());
}

// A WAN vitals logfile of three samples with one logical filter.
std::filesystem::path WriteWanLink(TempDir& dir, const std::string& name, std::int16_t interfaceType) {
  lw::WanLogfile file;
  // The interface type chooses the link's display name. The model test below expects 3 to read as
  // T1 and 4 as E1.
  file.config.Basic->InterfaceType = interfaceType;
  file.filters = {"IP"};
  file.samples.resize(3);
  for (std::uint32_t n = 0; n < 3; ++n) file.samples[n].ticks = n * 3000;
  const auto path = dir / name;
  lw::BuildWanLogfile(file).Write(path);
  return path;
}

// QJsonObject::keys returns keys in sorted order, so each expected key list below is sorted before
// it is compared.
QStringList Keys(const QJsonValue& v) { return v.toObject().keys(); }

TEST(LvdumpModelTest, PrintsTheModelOfTheImportedFilesInTheSchemaKeys) {
  TempDir dir;
  const auto t1 = WriteWanLink(dir, "a.dat", 3);
  const auto broken = dir / "broken.dat";
  lw::WriteBytes(broken, {1, 2, 3});
  const auto e1 = WriteWanLink(dir, "b.dat", 4);
  TempDir registry;
  // The order is T1, broken, E1. The broken file in the middle checks that the imported files are
  // numbered without gaps.
  const QJsonObject root = RunLvdump({"--model", QString::fromStdString(t1.string()),
                                      QString::fromStdString(broken.string()), QString::fromStdString(e1.string())},
                                     registry);
  const QJsonArray files = root["logfiles"].toArray();
  ASSERT_EQ(files.size(), 3);
  // Every measurement has its rows: one, blank, for the WAN vitals.
  const QJsonArray streams = files[0].toObject()["Measurements"].toArray()[0].toObject()["Streams"].toArray();
  ASSERT_EQ(streams.size(), 1);
  EXPECT_EQ(streams[0].toObject()["Label"].toString(), "");

  const QJsonObject model = root["model"].toObject();
  QStringList modelKeys = {"gChartSortMode", "gReportInterfaces", "gMeasPages"};
  modelKeys.sort();
  EXPECT_EQ(model.keys(), modelKeys);
  EXPECT_EQ(model["gChartSortMode"].toInt(), 0);
  const QJsonArray interfaces = model["gReportInterfaces"].toArray();
  ASSERT_EQ(interfaces.size(), 2);
  QStringList interfaceKeys = {"File index", "Interface type", "Display name", "File name", "Direction count",
                               "Direction label 1", "Direction label 2", "Time offset", "Start date", "End date",
                               "Time shift"};
  interfaceKeys.sort();
  EXPECT_EQ(Keys(interfaces[0]), interfaceKeys);
  // The failed file is not counted: the E1 is the second imported logfile.
  EXPECT_EQ(interfaces[1].toObject()["File index"].toInt(), 2);
  EXPECT_EQ(interfaces[1].toObject()["Display name"].toString(), "E1");
  EXPECT_EQ(interfaces[1].toObject()["File name"].toString(), "b.dat");

  const QJsonArray pages = model["gMeasPages"].toArray();
  ASSERT_EQ(pages.size(), 1);
  const QJsonObject vitals = pages[0].toObject();
  QStringList pageKeys = {"Category", "Name", "Tree mode", "Chart kind", "Present", "Statistic groups",
                          "Stream groups"};
  pageKeys.sort();
  EXPECT_EQ(vitals.keys(), pageKeys);
  EXPECT_EQ(vitals["Name"].toString(), "Vitals");
  EXPECT_EQ(vitals["Present"].toArray(), (QJsonArray{-1, -1}));
  const QJsonArray groups = vitals["Statistic groups"].toArray();
  QStringList groupKeys = {"Group id", "Name", "Present", "Qualify flag", "Statistics"};
  groupKeys.sort();
  EXPECT_EQ(Keys(groups[0]), groupKeys);
  QStringList statKeys = {"Name", "Unit code", "Statistic id", "Glossary id"};
  statKeys.sort();
  EXPECT_EQ(Keys(groups[0].toObject()["Statistics"].toArray()[0]), statKeys);
  // The two files' filter groups stay apart, each named after its interface.
  QStringList filterNames;
  for (const QJsonValue& g : groups) {
    // Only groups with an id of 60 or more are collected here, in page order, so the T1's filter
    // group is expected before the E1's.
    if (g.toObject()["Group id"].toInt() >= 60) filterNames << g.toObject()["Name"].toString();
  }
  EXPECT_EQ(filterNames.size(), 2);
  EXPECT_TRUE(filterNames[0].endsWith(" : T1")) << filterNames[0].toStdString();
  EXPECT_TRUE(filterNames[1].endsWith(" : E1")) << filterNames[1].toStdString();
}

// This uses a shipped sample, because the WAN links written above have no stream groups to check.
TEST(LvdumpModelTest, StreamGroupsInTheSchemaKeys) {
  TempDir registry;
  const QString sample = QString(LUMIVAR_BIN_DIR) + "/samples/lan-rtp-voice.dat";
  const QJsonObject root = RunLvdump({"--model", sample}, registry);
  const QJsonArray groups = root["model"].toObject()["gMeasPages"].toArray()[0].toObject()["Stream groups"].toArray();
  ASSERT_FALSE(groups.isEmpty());
  QStringList groupKeys = {"Group id", "Name", "Present", "Creating interface", "Fixed-stream flag", "Streams",
                           "Throughput order"};
  groupKeys.sort();
  EXPECT_EQ(Keys(groups[0]), groupKeys);
  const QJsonObject group = groups[0].toObject();
  QStringList streamKeys = {"Display name", "Selected", "Keys", "Label"};
  streamKeys.sort();
  ASSERT_FALSE(group["Streams"].toArray().isEmpty());
  EXPECT_EQ(Keys(group["Streams"].toArray()[0]), streamKeys);
  EXPECT_EQ(group["Streams"].toArray()[0].toObject()["Keys"].toArray().size(), 7);
  // There is one throughput entry for each stream: each entry pairs a stream with the value it is
  // ranked by.
  EXPECT_EQ(group["Throughput order"].toArray().size(), group["Streams"].toArray().size());
  QStringList rankKeys = {"Value", "Stream"};
  rankKeys.sort();
  EXPECT_EQ(Keys(group["Throughput order"].toArray()[0]), rankKeys);
}

TEST(LvdumpModelTest, NullWhenEveryFileFailsAndNineFilesAreRefused) {
  TempDir dir;
  const auto broken = dir / "broken.dat";
  lw::WriteBytes(broken, {1, 2, 3});
  TempDir registry;
  const QJsonObject root = RunLvdump({"--model", QString::fromStdString(broken.string())}, registry);
  // When no file imports, the "model" key is still written, with a null value, not left out.
  ASSERT_TRUE(root.contains("model"));
  EXPECT_TRUE(root["model"].isNull());

  const auto link = WriteWanLink(dir, "a.dat", 3);
  QStringList nine = {"--model"};
  for (int i = 0; i < 9; ++i) nine << QString::fromStdString(link.string());
  // Nine logfiles are refused with exit status 2, so RunLvdump returns without parsing any output.
  RunLvdump(nine, registry, 2);
  nine.removeLast();
  // Eight copies of the same file are accepted, and each copy counts as an interface of its own.
  EXPECT_EQ(RunLvdump(nine, registry)["model"].toObject()["gReportInterfaces"].toArray().size(), 8);
}

// A logfile whose name is not UTF-8 (Latin-1 "café": the "é" is the one
// byte 0xE9), named on the command line as a shell passes its bytes: it opens.
TEST(LvdumpTest, ALogfileNamedInLatin1Opens) {
  TempDir dir;
  // On POSIX the name's bytes go to the file system unchanged, so the file on disk is named with
  // the single byte 0xE9.
  WriteWanLink(dir, "caf\xe9.dat", 3);
  TempDir registry;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LUMIVAR_REGISTRY_DIR", QString::fromStdString(registry.path().string()));
  p.setProcessEnvironment(env);
  // The shell makes the name's bytes: a QString argument would be encoded as UTF-8.
  p.start("/bin/sh", {"-c", "exec \"$0\" \"$1/$(printf 'caf\\351.dat')\"", QString(LUMIVAR_BIN_DIR) + "/lvdump",
                      QString::fromStdString(dir.path().string())});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QJsonArray files = QJsonDocument::fromJson(p.readAllStandardOutput()).object()["logfiles"].toArray();
  ASSERT_EQ(files.size(), 1);
  const QJsonObject file = files[0].toObject();
  // gtest builds the streamed message only when the expectation fails, and that happens only when
  // Messages has an entry to show.
  EXPECT_TRUE(file["Messages"].toArray().isEmpty()) << file["Messages"].toArray()[0].toString().toStdString();
  EXPECT_TRUE(file["Imported"].toBool());
  EXPECT_EQ(file["Measurements"].toArray().size(), 1);
}

TEST(LvdumpTest, ChannelSamplesDecodeToChannelsAndCir) {
  TempDir registry;
  const QString samples = QString(LUMIVAR_BIN_DIR) + "/samples/";
  const QJsonObject root = RunLvdump(
      {samples + "atm-e1-channels.dat", samples + "frame-relay-dlci-cir.dat", samples + "x25-lcn.dat"}, registry);
  const QJsonArray files = root["logfiles"].toArray();
  ASSERT_EQ(files.size(), 3);
  // Per file: (category, sub-kind) of each measurement.
  const std::vector<std::vector<std::pair<int, int>>> expected = {{{3, 3}}, {{3, 1}, {5, 0}}, {{3, 2}}};
  for (qsizetype f = 0; f < files.size(); ++f) {
    const QJsonObject file = files[f].toObject();
    SCOPED_TRACE(file["FileName"].toString().toStdString());
    EXPECT_TRUE(file["Imported"].toBool());
    const QJsonArray measurements = file["Measurements"].toArray();
    std::vector<std::pair<int, int>> kinds;
    for (const auto& m : measurements) {
      const QJsonObject o = m.toObject();
      kinds.emplace_back(o["Category"].toInt(), o["SubKind"].toInt());
      EXPECT_GE(o["StreamCount"].toInt(), 3);
      EXPECT_EQ(o["ValueSize"].toInt(), 4);
      // The immediately invoked lambda multiplies the dims together. Equal sizes show that the
      // flattened cube is complete.
      EXPECT_EQ(o["Values"].toObject()["data"].toArray().size(),
                [&] {
                  int cells = 1;
                  for (const auto& d : o["Values"].toObject()["dims"].toArray()) cells *= d.toInt();
                  return cells;
                }());
    }
    EXPECT_EQ(kinds, expected[static_cast<std::size_t>(f)]);
  }
}

TEST(LvdumpTest, ProtocolNodeAndTalkerSamplesDecodeToTheirRows) {
  TempDir registry;
  const QString samples = QString(LUMIVAR_BIN_DIR) + "/samples/";
  const QJsonObject root = RunLvdump({samples + "lan-ip-protocols.dat", samples + "lan-vlan-channels.dat",
                                      samples + "lan-ethernet-nodes.dat", samples + "wan-t1-top-talkers.dat"},
                                     registry);
  const QJsonArray files = root["logfiles"].toArray();
  ASSERT_EQ(files.size(), 4);
  struct Expected {
    int category, subKind, groups;
    const char* firstLabel;
  } const expected[] = {{1, 2, 3, "TCP"}, {3, 0, 2, "Vlan Id 10"}, {2, 0, 2, "Broadcast (Node-Hub)"},
                        {2, 0, 2, "10.20.1.10"}};
  for (qsizetype f = 0; f < files.size(); ++f) {
    const QJsonObject file = files[f].toObject();
    SCOPED_TRACE(file["FileName"].toString().toStdString());
    EXPECT_TRUE(file["Imported"].toBool());
    const QJsonArray measurements = file["Measurements"].toArray();
    ASSERT_EQ(measurements.size(), 1);
    const QJsonObject m = measurements[0].toObject();
    const Expected& e = expected[static_cast<std::size_t>(f)];
    EXPECT_EQ(m["Category"].toInt(), e.category);
    EXPECT_EQ(m["SubKind"].toInt(), e.subKind);
    EXPECT_EQ(m["GroupCount"].toInt(), e.groups);
    EXPECT_GE(m["StreamCount"].toInt(), 5);
    EXPECT_EQ(m["Streams"].toArray()[0].toObject()["Label"].toString(), e.firstLabel);
    EXPECT_EQ(m["ValueSize"].toInt(), 4);
    int cells = 1;
    for (const auto& d : m["Values"].toObject()["dims"].toArray()) cells *= d.toInt();
    EXPECT_EQ(m["Values"].toObject()["data"].toArray().size(), cells);
  }
}

TEST(LvdumpTest, RtcpAndPolicingSamplesDecodeToVoiceAndPolicing) {
  TempDir registry;
  const QString samples = QString(LUMIVAR_BIN_DIR) + "/samples/";
  const QJsonObject root = RunLvdump({samples + "lan-rtcp-monitor.dat", samples + "atm-e1-policing.dat"}, registry);
  const QJsonArray files = root["logfiles"].toArray();
  ASSERT_EQ(files.size(), 2);
  // Per file: (category, rows) of each measurement.
  const std::vector<std::vector<std::pair<int, int>>> expected = {{{7, 11}}, {{9, 1}, {9, 6}}};
  for (qsizetype f = 0; f < files.size(); ++f) {
    const QJsonObject file = files[f].toObject();
    SCOPED_TRACE(file["FileName"].toString().toStdString());
    EXPECT_TRUE(file["Imported"].toBool());
    std::vector<std::pair<int, int>> kinds;
    for (const auto& m : file["Measurements"].toArray()) {
      const QJsonObject o = m.toObject();
      kinds.emplace_back(o["Category"].toInt(), o["StreamCount"].toInt());
      EXPECT_EQ(o["ValueSize"].toInt(), 8);
      int cells = 1;
      for (const auto& d : o["Values"].toObject()["dims"].toArray()) cells *= d.toInt();
      EXPECT_EQ(o["Values"].toObject()["data"].toArray().size(), cells);
    }
    EXPECT_EQ(kinds, expected[static_cast<std::size_t>(f)]);
  }
  const QJsonObject voice = files[0].toObject()["Measurements"].toArray()[0].toObject();
  const QJsonArray rows = voice["Streams"].toArray();
  // The voice measurement's last row holds the whole interface's totals.
  EXPECT_EQ(rows.last().toObject()["Label"].toString(), "Total Interface");
  EXPECT_EQ(rows[6].toObject()["Label"].toString(), "2001:DB8:10::1::20012 <> 2001:DB8:20::2::30012");
}

// The names of the stream group of the first page, in stream order.
QStringList StreamNames(const QJsonObject& root) {
  const QJsonObject page = root["model"].toObject()["gMeasPages"].toArray()[0].toObject();
  QStringList names;
  for (const auto& s : page["Stream groups"].toArray()[0].toObject()["Streams"].toArray()) {
    names << s.toObject()["Display name"].toString();
  }
  return names;
}

// The PROTOCOL.INI that ships in the program folder names IP protocols out
// of the box; the user's own file in the data folder is read instead of it.
TEST(LvdumpModelTest, TheProtocolsPageNamesIpProtocolsAndTheUsersFileWins) {
  const QString sample = QString(LUMIVAR_BIN_DIR) + "/samples/lan-ip-protocols.dat";
  TempDir registry;
  QStringList names = StreamNames(RunLvdump({"--model", sample}, registry));
  ASSERT_GE(names.size(), 4);
  EXPECT_EQ(names.mid(0, 4), QStringList({"TCP", "UDP", "ICMP", "ESP"}));
  // Without a name in the tables, protocol 132 keeps the "IP Type" form.
  EXPECT_TRUE(names.contains("IP Type 132")) << "a protocol the tables do not name keeps its built-in form";

  // RunLvdump points LUMIVAR_DATA_DIR at registry/data, so the user's file must be written there.
  std::filesystem::create_directories(registry.path() / "data");
  lw::WriteBytes(registry.path() / "data" / "PROTOCOL.INI",
                 [] {
                   // The INI names only protocol 6. UDP then reads "IP Type 17", which shows that
                   // the user's file replaces the shipped one rather than adding to it.
                   const std::string ini = "[IPTypes]\r\n6 \"Transmission Control\"\r\n";
                   return std::vector<std::uint8_t>(ini.begin(), ini.end());
                 }());
  names = StreamNames(RunLvdump({"--model", sample}, registry));
  ASSERT_GE(names.size(), 2);
  EXPECT_EQ(names.mid(0, 2), QStringList({"Transmission Control", "IP Type 17"}));
}

// A multiport card ranks its ports by the bytes each carried: one busy port
// in position 5 comes first, the idle ports after the others.
TEST(LvdumpModelTest, MultiportPortsRankByTheirTraffic) {
  lw::LanLogfile file;
  file.technology = lw::kTechnology17;
  file.config.Basic->InterfaceType = 24;
  file.config.Basic->LinkProtocol = 400;
  file.config.Basic->LineRateEQ = 1'544'000;
  file.config.Basic->LineRateLN = 1'544'000;
  file.lineType = 24;
  for (std::uint64_t n = 0; n < 4; ++n) {
    std::vector<lw::ByteWriter> subs;
    for (std::uint16_t port = 1; port <= 8; ++port) {
      lw::LanBodyValues wan;
      wan.counters.assign(14, 0);
      // In record n, port 5 has counted n*90 000 and n*10 000 in its first two counters, port 2
      // has counted n*1000, and every other port has counted nothing.
      wan.counters[0] = n * (port == 5 ? 90'000 : port == 2 ? 1'000 : 0);
      wan.counters[1] = n * (port == 5 ? 10'000 : 0);
      subs.push_back(lw::LanPortSubRecord(static_cast<std::uint16_t>(33 + port),
                                          lw::LanBodyBytes(lw::LanBody::Wan, wan)));
    }
    lw::LanVitalsRecord record;
    // The records are a minute apart.
    record.seconds = 1'700'000'000 + static_cast<std::int32_t>(n) * 60;
    record.interface = lw::LanInterfaceValues{};
    record.subRecords = std::move(subs);
    file.records.push_back(std::move(record));
  }
  TempDir dir;
  const auto path = dir / "card.dat";
  lw::BuildLanLogfile(file).Write(path);
  TempDir registry;
  const QJsonObject root = RunLvdump({"--model", QString::fromStdString(path.string())}, registry);
  const QJsonArray pages = root["model"].toObject()["gMeasPages"].toArray();
  QJsonObject multiport;
  for (const auto& page : pages) {
    // Category 12 is taken as the multiport page. If several pages matched, the last one would
    // win.
    if (page.toObject()["Category"].toInt() == 12) multiport = page.toObject();
  }
  ASSERT_FALSE(multiport.isEmpty());
  const QJsonArray order = multiport["Stream groups"].toArray()[0].toObject()["Throughput order"].toArray();
  ASSERT_EQ(order.size(), 8);
  EXPECT_EQ(order[0].toObject()["Stream"].toInt(), 5);
  // The rank value is the last record's first two counters added together: 3*90 000 + 3*10 000 =
  // 300 000.
  EXPECT_EQ(order[0].toObject()["Value"].toDouble(), 3 * 100'000);
  EXPECT_EQ(order[1].toObject()["Stream"].toInt(), 2);
  EXPECT_EQ(order[1].toObject()["Value"].toDouble(), 3 * 1'000);
  // The six idle ports rank last with a value of 0.
  EXPECT_EQ(order[7].toObject()["Value"].toDouble(), 0);
}

TEST(LvdumpTest, ProtocolSampleDecodesToThreeLayers) {
  TempDir registry;
  const QString sample = QString(LUMIVAR_BIN_DIR) + "/samples/frame-relay-protocols.dat";
  const QJsonArray files = RunLvdump({sample}, registry)["logfiles"].toArray();
  ASSERT_EQ(files.size(), 1);
  const QJsonArray measurements = files[0].toObject()["Measurements"].toArray();
  ASSERT_EQ(measurements.size(), 3);
  for (int i = 0; i < 3; ++i) {
    const QJsonObject m = measurements[i].toObject();
    EXPECT_EQ(m["Category"].toInt(), 1);
    // The three measurements are in order, with sub-kinds 13, 14 and 15. The third one's rows are
    // read below.
    EXPECT_EQ(m["SubKind"].toInt(), 13 + i);
    EXPECT_GE(m["StreamCount"].toInt(), 3);
  }
  QStringList application;
  for (const auto& row : measurements[2].toObject()["Streams"].toArray()) {
    application << row.toObject()["Label"].toString();
  }
  EXPECT_TRUE(application.contains("https : 443 "));
  // Two distinct ports map to the same "x11 : 6000 " label, so that label appears twice.
  EXPECT_EQ(application.count("x11 : 6000 "), 2) << "two X11 ports, one name";
}

}  // namespace
