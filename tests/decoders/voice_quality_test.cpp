// Voice-quality logs imported as the report imports them: the field reader
// and the text parsers, the importer's acceptance and refusals, and the
// Voice measurements built from the test blocks. The logs are written here,
// as text.
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <filesystem>
#include <locale>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/logfile_container.h"
#include "core/text_lookup.h"
#include "decoders/decoder_frame.h"
#include "decoders/traffic/voice_quality_reader.h"
#include "decoders/traffic/voice_quality_tests.h"
#include "support/import_fixture.h"

namespace {

namespace voice = decoders::voice;
using core::Measurement;

constexpr double kNoValue = -9999;
const std::string kSeparator(61, '-');
const std::string kAnalog = "Velmora Analog Sonex Log File (Version 4.4)";

// The date value of a civil date and time, counted independently of the
// importer: days since 30 December 1899 plus the fraction of the day.
double Date(int year, int month, int day, int hour = 0, int minute = 0, double second = 0) {
  return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(year, month, day))) +
         (hour * 3600 + minute * 60 + second) / 86400.0;
}

// Key lines "key,value" as the tester writes them.
using Keys = std::vector<std::pair<std::string, std::string>>;
std::string Lines(const Keys& keys) {
  std::string out;
  for (const auto& [key, value] : keys) out += key + "," + value + "\r\n";
  return out;
}

// A log: signature line, a header field, the marker, then the blocks.
std::string Log(const std::string& blocks, const std::string& signature = kAnalog) {
  return signature + "\r\nUnit Serial Number,SX4-01873\r\n*** Start of CSV Data ***\r\n" + blocks;
}

// One test block; date is written after the five-character prefix "Wed, ".
std::string Block(const std::string& name, const std::string& date, const std::string& keys = "") {
  return kSeparator + "\r\n" + name + "\r\nTest Start,\"Wed, " + date + "\"\r\n" + keys;
}

Keys PsqmKeys() {
  return {{"Average PSQM", "2.1"},       {"Outliers (%)", "4.5"},         {"Loss/Gain (dB)", "-2.5"},
          {"Correlation Timeout", "0"},  {"Max PSQM Thresh", "3.00"},     {"PSQM Std. Deviation", "0.4"},
          {"Estimated MOS Equiv.", "3.7"}, {"Estimated Delay (ms)", "142"}};
}
std::string Psqm(const std::string& date, const Keys& keys = PsqmKeys()) {
  return Block("Clarity (PSQM)", date, Lines(keys));
}
std::string Delay(const std::string& date, const std::string& average = "44") {
  return Block("Delay", date,
               Lines({{"Maximum Delay (ms)", "52"}, {"Std. Deviation (ms)", "2.5"}, {"Correlation Timeouts", "0"},
                      {"Average Delay (ms)", average}, {"Minimum Delay (ms)", "40"}}));
}
std::string EchoPsqm(const std::string& date) {
  return Block("Echo - PACE", date,
               Lines({{"Average PSQM", "1.1"}, {"Echo Free (%)", "92.5"}, {"Echo in Speech (ms)", "12"},
                      {"Correlation Timeout", "0"}, {"Max PSQM Thresh", "3.00"}, {"Outliers (%)", "1.5"},
                      {"Echo in Silence (ms)", "3"}, {"Echo Delay (ms)", "41"}}));
}
std::string PesqTrend(const std::string& date, const std::string& completed, const std::string& lists) {
  return Block("Clarity Trend (PESQ)", date,
               Lines({{"RepetitionMode", "1"}, {"Repetitions", completed}, {"Test Duration", "00:02:00"},
                      {"Average PESQ LQ", "3.8"}, {"Overall Avg. Symm. Dist.", "0.5"},
                      {"Overall Avg. Asymm. Dist.", "1.2"}, {"Correlation Timeouts", "0"},
                      {"PESQ LQ Threshold", "3.00"}, {"Tests Completed", completed}}) +
                   lists);
}

int OpenFileCount() {
  int open = 0;
  for (std::int16_t n = 1; n <= core::kMaxFileNumber; ++n) open += core::IsDataFileOpen(n) ? 1 : 0;
  return open;
}

class VoiceQualityTest : public testing_support::ImportFixture {
 protected:
  // Writes the log as the only chosen logfile and imports it.
  bool ImportLog(const std::string& text, const voice::TestDecoder& decode = voice::DecodeVoiceQualityTest) {
    AddLogfile(std::vector<std::uint8_t>(text.begin(), text.end()), "voice.log");
    gCurrentLogFile = 1;
    return ImportVoiceQualityLog(decode);
  }

  static const core::LogFileEntry& Entry() { return gLogFiles.at(0); }

  // The test types of the entry's measurements, in order.
  static std::vector<int> TestTypes() {
    std::vector<int> types;
    for (const Measurement& m : Entry().Measurements) types.push_back(m.Groups.at(0).GroupId);
    return types;
  }

  static const Measurement& OfType(int type) {
    for (const Measurement& m : Entry().Measurements) {
      if (m.Groups.at(0).GroupId == type) return m;
    }
    throw std::out_of_range("no measurement of test type " + std::to_string(type));
  }

  // Statistic stat of sample n (direction, row and group are always 1).
  static double Value(const Measurement& m, int stat, int n) { return m.Values(1, stat, 1, 1, n); }
  static std::vector<double> Series(const Measurement& m, int stat) {
    std::vector<double> out;
    for (int n = 1; n <= m.SampleCount; ++n) out.push_back(Value(m, stat, n));
    return out;
  }
  static std::vector<double> Times(const Measurement& m) {
    std::vector<double> out;
    for (int n = 1; n <= m.SampleCount; ++n) out.push_back(m.SampleTimes.at(static_cast<std::size_t>(n)).Interval);
    return out;
  }
  // Sample times to within a millisecond (offsets are added to dates in days).
  static void ExpectTimes(const Measurement& m, const std::vector<double>& expected) {
    const std::vector<double> times = Times(m);
    ASSERT_EQ(times.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(times[i], expected[i], 1e-8) << "sample " << i + 1;
    }
  }
};

// ---------------------------------------------------------------------------
// The field reader and the parsers

std::vector<voice::Field> ReadAll(const std::string& text) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  voice::FieldReader reader(bytes);
  std::vector<voice::Field> fields;
  while (!reader.AtEnd()) {
    fields.push_back(reader.Next());
    if (reader.position() > text.size()) ADD_FAILURE() << "position past the end";
  }
  return fields;
}

TEST(VoiceFieldReaderTest, SplitsFieldsAtCommasAndLineEnds) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, bool>> fields;  // text, quoted
  } const cases[] = {
      {"a,b\r\nc\nd\re", {{"a", false}, {"b", false}, {"c", false}, {"d", false}, {"e", false}}},
      {"a,\r\n,b", {{"a", false}, {"", false}, {"", false}, {"b", false}}},
      {"\n\r\n", {{"", false}, {"", false}}},
      {"  key \t,\t value  \r\n", {{"key", false}, {"value", false}}},
      {"\"Wed, 03/17/2004\",x", {{"Wed, 03/17/2004", true}, {"x", false}}},
      {"\"two\r\nlines\"\r\nnext", {{"two\r\nlines", true}, {"next", false}}},
      {"\"kept\" dropped,next", {{"kept", true}, {"next", false}}},
      {"\"\",\"\"", {{"", true}, {"", true}}},
      {"a,\"never closed, to the end", {{"a", false}, {"never closed, to the end", true}}},
      {"tail,", {{"tail", false}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, bool>> got;
    for (const voice::Field& f : ReadAll(c.text)) got.emplace_back(std::string(f.text), f.quoted);
    EXPECT_EQ(got, c.fields) << "text: " << c.text;
  }
}

TEST(VoiceFieldReaderTest, PositionsCanBeTakenAndGivenBack) {
  const std::string text = "one,two\r\nthree";
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  voice::FieldReader reader(bytes);
  EXPECT_EQ(reader.Next().text, "one");
  const std::size_t mark = reader.position();
  EXPECT_EQ(reader.Next().text, "two");
  EXPECT_EQ(reader.Next().text, "three");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.Next().text, "");  // past the end: empty fields
  reader.set_position(mark);
  EXPECT_EQ(reader.Next().text, "two");
  reader.set_position(text.size() + 100);
  EXPECT_TRUE(reader.AtEnd());
}

TEST(VoiceParsersTest, DatesInTheTestersFixedForms) {
  struct Case {
    const char* text;
    std::optional<double> date;
  } const cases[] = {
      {"03/17/2004 14:05:11", Date(2004, 3, 17, 14, 5, 11)},
      {"3/7/2004 2:05:11 PM", Date(2004, 3, 7, 14, 5, 11)},
      {"3/7/2004 2:05:11pm", Date(2004, 3, 7, 14, 5, 11)},
      {"12/31/1999 12:00:00 AM", Date(1999, 12, 31)},
      {"12/31/1999 12:30 PM", Date(1999, 12, 31, 12, 30)},
      {"03/17/04 14:05", Date(2004, 3, 17, 14, 5)},
      {"03/17/95 14:05", Date(1995, 3, 17, 14, 5)},
      {"02/29/2004", Date(2004, 2, 29)},
      {"2004-03-17 14:05:11", Date(2004, 3, 17, 14, 5, 11)},
      {"2004-03-17T14:05:11.5", Date(2004, 3, 17, 14, 5, 11.5)},
      {"  03/17/2004  14:05:11  ", Date(2004, 3, 17, 14, 5, 11)},
      {"17/03/2004 14:05:11", std::nullopt},  // day first: month 17
      {"02/29/2003", std::nullopt},
      {"03/17/2004 24:00:00", std::nullopt},
      {"03/17/2004 13:00 PM", std::nullopt},
      {"03/17/2004 14:5:11", std::nullopt},
      {"03/17/2004 14:05:60", std::nullopt},
      {"03.17.2004 14:05:11", std::nullopt},
      {"2004-3-17", std::nullopt},
      {"03/17/2004 14:05:11 GMT", std::nullopt},
      {"03/17/2004T14:05", std::nullopt},
      {"01/01/1899", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> got = voice::ParseLogDate(c.text);
    ASSERT_EQ(got.has_value(), c.date.has_value()) << c.text;
    if (got) {
      EXPECT_NEAR(*got, *c.date, 1e-9) << c.text;
    }
  }
}

TEST(VoiceParsersTest, NumbersAndTimesOfDay) {
  const std::pair<const char*, std::optional<double>> numbers[] = {
      {"3.1", 3.1},   {"-2.5", -2.5}, {"+4", 4},          {" 7 ", 7},         {".5", 0.5},
      {"5.", 5},      {"1.5E2", 150}, {"2e-1", 0.2},      {"", std::nullopt}, {"1,5", std::nullopt},
      {"abc", std::nullopt},          {"1.2.3", std::nullopt},                {"inf", std::nullopt},
      {"nan", std::nullopt},          {"1e999", std::nullopt},                {"0x10", std::nullopt},
      {"-", std::nullopt},            {"1e", std::nullopt},
  };
  for (const auto& [text, value] : numbers) {
    EXPECT_EQ(voice::ParseNumber(text), value) << text;
  }

  const std::pair<const char*, std::optional<double>> times[] = {
      {"00:03:00", 180},   {"1:02:03", 3723},   {"0:45", 2700},           {"25:00:00", 90000},
      {"2:00 PM", 50400},  {"12:00:00 AM", 0},  {"1:2:3", std::nullopt},  {"180", std::nullopt},
      {"", std::nullopt},  {"0:60", std::nullopt},
  };
  for (const auto& [text, value] : times) {
    EXPECT_EQ(voice::ParseTimeOfDay(text), value) << text;
  }
}

// ---------------------------------------------------------------------------
// The importer: signatures, refusals, the entry's header

TEST_F(VoiceQualityTest, RefusedLogsAreNamedClosedAndDropped) {
  const std::string twoBlocks = Psqm("03/17/2004 14:05:11") + Psqm("03/17/2004 14:09:11");
  struct Case {
    const char* what;
    std::optional<std::string> contents;  // nullopt: the file does not exist
    std::string message;                  // after the file name
  } const cases[] = {
      {"empty file", "", " does not contain any data."},
      {"only line breaks", "\r\n\r\n\n", " does not contain valid Sonex log data."},
      {"signature in the other case", Log(twoBlocks, "Velmora Analog sonex Log File (Version 4.4)"),
       " does not contain valid Sonex log data."},
      {"no 10-100 signature of version 4.4", Log(twoBlocks, "Velmora 10-100 Sonex Log File (Version 4.4)"),
       " does not contain valid Sonex log data."},
      {"signature not the first field", "Log," + Log(twoBlocks), " does not contain valid Sonex log data."},
      {"no data-section marker", kAnalog + "\r\nUnit Serial Number,SX4-01873\r\n" + twoBlocks,
       " does not contain Sonex log data in .csv format."},
      {"one result only", Log(Psqm("03/17/2004 14:05:11")),
       " does not contain any logged statistics that can be used with Lumivar. Please make sure you save "
       "statistics measurements with at least 2 samples when creating a log file."},
      {"no test block of any type", Log(Block("Loopback", "03/17/2004 14:05:11", "Result,Pass\r\n")),
       " does not contain any logged statistics that can be used with Lumivar. Please make sure you save "
       "statistics measurements with at least 2 samples when creating a log file."},
      {"missing file", std::nullopt, " can't be read and can't be included in this report."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gLogFiles.clear();
    seam.clear();
    if (c.contents) {
      AddLogfile(std::vector<std::uint8_t>(c.contents->begin(), c.contents->end()), "site 4.log");
    } else {
      std::filesystem::remove(dir / "site 4.log");
      gLogFiles.push_back(shell::MakeLogFileEntry(QString::fromStdString((dir / "site 4.log").string())));
    }
    EXPECT_FALSE(shell::ImportChosenLogfiles());
    EXPECT_TRUE(gLogFiles.empty());
    EXPECT_EQ(Messages(), QStringList{"site 4.log" + QString::fromStdString(c.message)});
    EXPECT_EQ(OpenFileCount(), 0);
  }
  ASSERT_FALSE(seam.messages().isEmpty());
  EXPECT_EQ(seam.messages().front().title, "Lumivar");
  EXPECT_EQ(seam.messages().front().style, platform::ui::kOkOnly | platform::ui::kExclamation);
}

// The highest memory the process has held so far (VmHWM), in bytes.
std::int64_t PeakResidentBytes() {
  const std::string status = testing_support::ReadFile("/proc/self/status");
  const auto at = status.find("VmHWM:");
  return at == std::string::npos ? 0 : std::stoll(status.substr(at + 6)) * 1024;
}

// A log past the 2 GB limit of binary logfiles gets their message (its name,
// then UI text 407) before a byte of it is mapped or read: a sparse 3 GB log is refused
// at once and costs no memory.
TEST_F(VoiceQualityTest, ALogPastTheLogfileLimitIsRefusedBeforeItIsRead) {
  const std::filesystem::path path = dir / "huge.log";
  testing_support::WriteFile(path, Log(Psqm("03/17/2004 14:05:11") + Psqm("03/17/2004 14:09:11")));
  std::filesystem::resize_file(path, std::uint64_t{3} << 30);
  gLogFiles.push_back(shell::MakeLogFileEntry(QString::fromStdString(path.string())));
  const std::int64_t peakBefore = PeakResidentBytes();
  EXPECT_FALSE(shell::ImportChosenLogfiles());
  EXPECT_LT(PeakResidentBytes() - peakBefore, std::int64_t{256} << 20);
  EXPECT_EQ(Messages(), QStringList{QStringLiteral("huge.log\n\n") + GetUIString(core::kReasonTooLarge)});
  ASSERT_EQ(seam.messages().size(), 1);
  EXPECT_EQ(seam.messages().front().style, platform::ui::kOkOnly | platform::ui::kExclamation);
  EXPECT_EQ(OpenFileCount(), 0);
}

// Another program cuts the log to nothing while its tests are decoded: the
// log gets the damaged-file message, nothing read from it is kept, and the
// process lives on.
TEST_F(VoiceQualityTest, ALogCutWhileItIsImportedIsDamaged) {
  const std::string text = Log(Psqm("03/17/2004 14:05:00") + Delay("03/17/2004 14:06:00") +
                               Psqm("03/17/2004 14:09:00") + Delay("03/17/2004 18:06:00") +
                               std::string(3 * 4096, ' '));
  const std::filesystem::path path = dir / "voice.log";
  const voice::TestDecoder cutAtType7 = [&](const voice::VoiceLog& v, std::int16_t type, voice::TestDates& dates) {
    if (type == 7) std::filesystem::resize_file(path, 0);
    return voice::DecodeVoiceQualityTest(v, type, dates);
  };
  EXPECT_FALSE(ImportLog(text, cutAtType7));
  EXPECT_EQ(Entry().MeasurementCount(), 0);
  EXPECT_EQ(Messages(), QStringList{"voice.log is damaged or incomplete and can't be included in this report."});
  EXPECT_EQ(OpenFileCount(), 0);
}

// A log whose tests cannot be had for want of memory says so, not that it
// holds no statistics.
TEST_F(VoiceQualityTest, ALogTooLargeForTheMemoryAvailableSaysSo) {
  const std::string text = Log(Psqm("03/17/2004 14:05:00") + Psqm("03/17/2004 14:09:00"));
  const voice::TestDecoder noMemory = [](const voice::VoiceLog&, std::int16_t, voice::TestDates&) {
    return decoders::RunDecoder([]() -> bool { throw std::bad_alloc(); });
  };
  EXPECT_FALSE(ImportLog(text, noMemory));
  EXPECT_EQ(Messages(),
            QStringList{"voice.log is too large for the memory available and can't be included in this report."});
  // The next log's import starts afresh.
  gLogFiles.clear();
  seam.clear();
  EXPECT_FALSE(ImportLog(Log(Psqm("03/17/2004 14:05:11"))));
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_TRUE(Messages()[0].contains("at least 2 samples")) << Messages()[0].toStdString();
}

TEST_F(VoiceQualityTest, EverySignatureGivesItsInterfaceType) {
  const std::pair<const char*, std::int16_t> signatures[] = {
      {"Velmora Analog MarnithSonex Log File (Version 2.00)", 41},
      {"Velmora Analog Sonex Log File (Version 4.11)", 41},
      {"Velmora Analog Sonex Log File (Version 4.2)", 41},
      {"Velmora Analog Sonex Log File (Version 4.3)", 41},
      {"Velmora Analog Sonex Log File (Version 4.4)", 41},
      {"Velmora T1 MarnithSonex Log File (Version 2.00)", 42},
      {"Velmora T1 Sonex Log File (Version 4.11)", 42},
      {"Velmora T1 Sonex Log File (Version 4.2)", 42},
      {"Velmora T1 Sonex Log File (Version 4.3)", 42},
      {"Velmora T1 Sonex Log File (Version 4.4)", 42},
      {"Velmora E1 MarnithSonex Log File (Version 2.00)", 43},
      {"Velmora E1 Sonex Log File (Version 4.11)", 43},
      {"Velmora E1 Sonex Log File (Version 4.2)", 43},
      {"Velmora E1 Sonex Log File (Version 4.3)", 43},
      {"Velmora E1 Sonex Log File (Version 4.4)", 43},
      {"Velmora 10-100 Sonex Log File (Version 4.2)", 44},
      {"Velmora 10/100 Sonex Log File (Version 4.2)", 44},
      {"Velmora 10-100 Sonex Log File (Version 4.3)", 44},
      {"Velmora 10/100 Sonex Log File (Version 4.3)", 44},
      {"Velmora 10/100 Sonex Log File (Version 4.4)", 44},
  };
  const std::map<std::int16_t, QString> rowLabels = {
      {41, "Sonex Analog"}, {42, "Sonex T1"}, {43, "Sonex E1"}, {44, "Sonex 10/100"}};
  const std::string blocks = Psqm("03/17/2004 14:05:11") + Psqm("03/17/2004 14:09:11");
  for (const auto& [signature, type] : signatures) {
    SCOPED_TRACE(signature);
    gLogFiles.clear();
    ASSERT_TRUE(ImportLog(Log(blocks, signature)));
    const core::LogFileEntry& e = Entry();
    EXPECT_EQ(e.InterfaceType, type);
    EXPECT_EQ(e.TimeMode, 2);
    EXPECT_EQ(e.TimeShift, 0);
    EXPECT_EQ(e.DirectionCount, 1);
    EXPECT_EQ(e.DirectionLabel1, 5000);
    ASSERT_EQ(e.MeasurementCount(), 1);
    EXPECT_EQ(e.Measurements[0].Streams.at(0).Label, rowLabels.at(type));
    EXPECT_EQ(OpenFileCount(), 0);  // closed after its import, too
  }
  // A signature line may go on after a comma, and a byte-order mark may stand before it.
  for (const std::string& text : {Log(blocks, kAnalog + ",extra,fields"), "\xEF\xBB\xBF" + Log(blocks)}) {
    gLogFiles.clear();
    EXPECT_TRUE(ImportLog(text));
  }
}

// ---------------------------------------------------------------------------
// Measurements

TEST_F(VoiceQualityTest, OneMeasurementPerTestTypeInTypeOrder) {
  // Blocks of types 7, 2 and 5, interleaved and out of type order, with an
  // unknown block between them.
  const std::string log = Log(Delay("03/17/2004 15:00:00") + Psqm("03/17/2004 14:05:00") +
                              EchoPsqm("03/17/2004 13:30:00") + Block("Loopback", "03/17/2004 14:10:00", "A,1\r\n") +
                              Psqm("03/17/2004 14:20:00") + EchoPsqm("03/17/2004 13:45:00") +
                              Delay("03/17/2004 16:30:00"));
  ASSERT_TRUE(ImportLog(log));
  EXPECT_EQ(TestTypes(), (std::vector<int>{2, 5, 7}));
  const core::LogFileEntry& e = Entry();
  EXPECT_NEAR(e.StartDate, Date(2004, 3, 17, 13, 30), 1e-9);  // first date of type 5
  EXPECT_NEAR(e.EndDate, Date(2004, 3, 17, 16, 30), 1e-9);    // last date of type 7

  const Measurement& delay = OfType(7);
  EXPECT_EQ(delay.SampleCount, 2);
  EXPECT_EQ(Times(delay), (std::vector<double>{Date(2004, 3, 17, 15), Date(2004, 3, 17, 16, 30)}));
  EXPECT_EQ(Series(delay, 1), (std::vector<double>{40, 40}));
  EXPECT_EQ(Series(delay, 2), (std::vector<double>{44, 44}));
  EXPECT_EQ(Series(delay, 3), (std::vector<double>{52, 52}));
  EXPECT_EQ(Series(delay, 4), (std::vector<double>{2.5, 2.5}));
  EXPECT_EQ(Series(delay, 5), (std::vector<double>{0, 0}));

  const Measurement& echo = OfType(5);
  EXPECT_EQ(Times(echo), (std::vector<double>{Date(2004, 3, 17, 13, 30), Date(2004, 3, 17, 13, 45)}));
  const std::vector<double> echoValues = {1.1, 3, 92.5, 12, 3, 1.5, 41, 0};
  for (int s = 1; s <= 8; ++s) {
    EXPECT_EQ(Value(echo, s, 2), echoValues[static_cast<std::size_t>(s - 1)]) << s;
  }
}

TEST_F(VoiceQualityTest, MeasurementShapeOfEachTestType) {
  const std::string pesq = Lines({{"PESQ LQ", "3.9"}});
  const std::string pams = Lines({{"Listening Quality Score", "3.9"}});
  const std::string echoPesq = Lines({{"PESQ LQ", "3.9"}});
  std::string blocks;
  for (const char* date : {"03/17/2004 14:00:00", "03/17/2004 15:00:00"}) {
    blocks += Psqm(date) + Block("Clarity File (PESQ)", date, pesq) + Block("Clarity (PAMS)", date, pams) +
              Block("Echo - PACE (PSQM)", date, "") + Block("Echo - PACE (PESQ)", date, echoPesq) + Delay(date);
  }
  ASSERT_TRUE(ImportLog(Log(blocks, "Velmora E1 Sonex Log File (Version 4.3)")));
  ASSERT_EQ(TestTypes(), (std::vector<int>{2, 3, 4, 5, 6, 7}));

  struct Expected {
    std::int32_t groupName;
    std::vector<std::int16_t> units;
  };
  const std::map<int, Expected> expected = {
      {2, {9127, {9, 9, 14, 15, 9, 9, 4, 13, 4}}}, {3, {9128, {9, 9, 4, 4, 4, 4}}},
      {4, {9129, {9, 9, 9, 9, 4, 4, 4, 4}}},       {5, {9130, {9, 9, 14, 13, 13, 14, 13, 4}}},
      {6, {9131, {9, 9, 14, 13, 13, 13, 4, 4, 4}}}, {7, {9132, {13, 13, 13, 13, 4}}},
  };
  for (const auto& [type, want] : expected) {
    SCOPED_TRACE(type);
    const Measurement& m = OfType(type);
    EXPECT_EQ(m.Category, 7);
    EXPECT_EQ(m.NameId, 5207);
    EXPECT_EQ(m.SubKind, 1);
    EXPECT_EQ(m.SampleCount, 2);
    EXPECT_EQ(m.StreamCount, 1);
    EXPECT_EQ(m.Streams.at(0).Label, "Sonex E1");
    EXPECT_EQ(m.ValueSize, 8);
    EXPECT_EQ(m.MaxDirectionCount, 1);
    ASSERT_EQ(m.GroupCount, 1);
    const core::MeasurementGroup& g = m.Groups[0];
    EXPECT_EQ(g.NameId, want.groupName);
    EXPECT_EQ(g.DirectionCount, 1);
    EXPECT_EQ(g.StatCount, static_cast<std::int16_t>(want.units.size()));
    EXPECT_EQ(m.MaxStatCount, g.StatCount);
    EXPECT_EQ(g.Units, want.units);
    std::vector<std::int32_t> names;
    for (int k = 1; k <= g.StatCount; ++k) names.push_back(24000 + 100 * type + k - 1);
    EXPECT_EQ(g.StatNameIds, names);
    EXPECT_EQ(g.GlossaryIds, names);
    // Statistic 1 of every type was written; the single-result blocks of
    // types 2 to 4 count one test each.
    EXPECT_EQ(Value(m, 1, 2), type == 7 ? 40 : type == 5 ? kNoValue : type == 2 ? 2.1 : 3.9);
  }
  EXPECT_EQ(Value(OfType(2), 9, 1), 1);
  EXPECT_EQ(Value(OfType(3), 6, 1), 1);
  EXPECT_EQ(Value(OfType(4), 8, 1), 1);
}

// Every test name's keys, in the order the tester writes them, each to its
// statistic; statistics a name has no key for stay without a value.
TEST_F(VoiceQualityTest, EveryTestNameReadsItsKeys) {
  using KeyStats = std::vector<std::pair<std::string, int>>;
  const KeyStats psqm = {{"Average PSQM", 1},        {"Outliers (%)", 3},        {"Loss/Gain (dB)", 4},
                         {"Correlation Timeout", 7}, {"Max PSQM Thresh", 2},     {"PSQM Std. Deviation", 5},
                         {"Estimated MOS Equiv.", 6}, {"Estimated Delay (ms)", 8}};
  KeyStats psqmFile = psqm;
  psqmFile.back() = {"Inter-file delay (ms)", 8};
  const KeyStats pesq = {{"PESQ LQ", 1}, {"PESQ LQ Threshold", 2}, {"Avg. Symm. Dist.", 3},
                         {"Avg. Asymm. Dist.", 4}, {"Correlation Timeout", 5}};
  const KeyStats pams = {{"Listening Quality Score", 1}, {"Listening Effort Score", 3}, {"Correlation Timeout", 7}};
  const KeyStats echoPsqm = {{"Average PSQM", 1},        {"Echo Free (%)", 3},   {"Echo in Speech (ms)", 4},
                             {"Correlation Timeout", 8}, {"Max PSQM Thresh", 2}, {"Outliers (%)", 6},
                             {"Echo in Silence (ms)", 5}, {"Echo Delay (ms)", 7}};
  struct Case {
    const char* name;
    int type;
    KeyStats keys;       // a Trend's lists (one value each) come last
    int testCountStat;  // set to 1 without a key
  } const cases[] = {
      {"Clarity (PSQM)", 2, psqm, 9},
      {"Clarity File (PSQM)", 2, psqmFile, 9},
      {"Clarity Trend (PSQM)", 2,
       {{"MaxThresh", 2}, {"Overall Avg PSQM", 1}, {"Avg Outliers (%)", 3}, {"Avg Loss/Gain (dB)", 4},
        {"Correlation Timeouts", 7}, {"Avg Delay (ms)", 8}, {"Est. Avg MOS Equiv.", 6}, {"Tests Completed", 9},
        {"Avg PSQM", 1}, {"% Outliers", 3}},
       0},
      {"Clarity (PESQ)", 3, pesq, 6},
      {"Clarity File (PESQ)", 3, pesq, 6},
      {"Clarity Trend (PESQ)", 3,
       {{"Average PESQ LQ", 1}, {"Overall Avg. Symm. Dist.", 3}, {"Overall Avg. Asymm. Dist.", 4},
        {"Correlation Timeouts", 5}, {"PESQ LQ Threshold", 2}, {"Tests Completed", 6}, {"PESQ LQ", 1}},
       0},
      {"Clarity (PAMS)", 4, pams, 8},
      {"Clarity File (PAMS)", 4, pams, 8},
      {"Clarity Trend (PAMS)", 4,
       {{"Average LES", 3}, {"LES Threshold", 4}, {"Tests Completed", 8}, {"Average LQS", 1}, {"LQS Threshold", 2},
        {"CorrelationTimeouts", 7}, {"Times LES Threshold Exceeded", 6}, {"Times LQS Threshold Exceeded", 5},
        {"LES", 3}, {"LQS", 1}},
       0},
      {"Echo - PACE", 5, echoPsqm, 0},
      {"Echo - PACE (PSQM)", 5, echoPsqm, 0},
      {"Echo - PACE (PESQ)", 6,
       {{"PESQ LQ", 1}, {"PESQ LQ Threshold", 2}, {"Echo Free (%)", 3}, {"Echo in Speech (ms)", 4},
        {"Correlation Timeout", 9}, {"Avg. Symm. Dist.", 7}, {"Avg. Asymm. Dist.", 8}, {"Echo in Silence (ms)", 5},
        {"Echo Delay (ms)", 6}},
       0},
      {"Delay", 7,
       {{"Maximum Delay (ms)", 3}, {"Std. Deviation (ms)", 4}, {"Correlation Timeouts", 5},
        {"Average Delay (ms)", 2}, {"Minimum Delay (ms)", 1}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keys keys;
    std::map<int, double> expected;  // a later key of the same statistic (a list) replaces the earlier
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      const double value = c.keys[i].first == "Tests Completed" ? 1 : 20.5 + static_cast<double>(i);
      keys.emplace_back(c.keys[i].first, QString::number(value).toStdString());
      expected[c.keys[i].second] = value;
    }
    if (c.testCountStat != 0) expected[c.testCountStat] = 1;
    gLogFiles.clear();
    ASSERT_TRUE(ImportLog(Log(Block(c.name, "03/17/2004 14:05:00", Lines(keys)) +
                              Block(c.name, "03/17/2004 14:09:00", Lines(keys)))));
    ASSERT_EQ(TestTypes(), std::vector<int>{c.type});
    const Measurement& m = OfType(c.type);
    for (int stat = 1; stat <= m.Groups[0].StatCount; ++stat) {
      EXPECT_EQ(Value(m, stat, 2), expected.contains(stat) ? expected.at(stat) : kNoValue) << "statistic " << stat;
    }
  }
}

TEST_F(VoiceQualityTest, MinimumNumberOfResults) {
  const std::string pesqTrendOfOne = PesqTrend("03/17/2004 16:00:00", "1", "PESQ LQ,3.6\r\n");
  struct Case {
    const char* what;
    std::string blocks;
    std::map<int, int> samples;  // test type -> sample count
  } const cases[] = {
      {"one PSQM result", Psqm("03/17/2004 14:05:00"), {}},
      {"two PSQM results", Psqm("03/17/2004 14:05:00") + Psqm("03/17/2004 14:09:00"), {{2, 2}}},
      {"last block a Trend of one test", Delay("03/17/2004 15:00:00") + Psqm("03/17/2004 15:30:00") + pesqTrendOfOne,
       {{2, 1}, {3, 1}, {7, 1}}},
      {"a Trend before the last block", pesqTrendOfOne + Delay("03/17/2004 15:00:00"), {}},
      {"last block of no test type", pesqTrendOfOne + Block("Loopback", "03/17/2004 17:00:00"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gLogFiles.clear();
    EXPECT_EQ(ImportLog(Log(c.blocks)), !c.samples.empty());
    std::map<int, int> got;
    for (const Measurement& m : Entry().Measurements) got[m.Groups.at(0).GroupId] = m.SampleCount;
    EXPECT_EQ(got, c.samples);
  }
  // Two single PSQM results count one test each.
  gLogFiles.clear();
  ASSERT_TRUE(ImportLog(Log(Psqm("03/17/2004 14:05:00") + Psqm("03/17/2004 14:09:00"))));
  EXPECT_EQ(Series(OfType(2), 9), (std::vector<double>{1, 1}));
}

TEST_F(VoiceQualityTest, ZeroEmptyYesNoAndTextValues) {
  // Statistic 1 "Average PSQM" (Z), 3 "Outliers (%)" (C), 7 "Correlation
  // Timeout" (no rule) and 6 "Estimated MOS Equiv." (Z) of a PSQM block.
  struct Case {
    const char* what;
    std::string average, outliers, timeout, mos;
    double stat1, stat3, stat7, stat6;
  } const cases[] = {
      {"zero average: C zeros are no value", "0", "0", "0", "0", kNoValue, kNoValue, 0, kNoValue},
      {"an average keeps C zeros", "3.1", "0", "0", "3.9", 3.1, 0, 0, 3.9},
      {"empty values", "", "", "", "", kNoValue, kNoValue, 0, kNoValue},
      {"empty values after an average", "2", "", "", "", 2, 0, 0, kNoValue},
      {"Yes and No", "Yes", "No", "Yes", "No", 1, 0, 1, 0},
      {"quoted texts", "\"2.5\"", "\"\"", "\"0\"", "\"\"", 2.5, 0, 0, 0},
      {"texts that are no number", "n/a", "abc", "--", "#", kNoValue, kNoValue, kNoValue, kNoValue},
      {"number forms", " +4.25 ", "1.5E1", "-0", "3.", 4.25, 15, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gLogFiles.clear();
    Keys keys = PsqmKeys();
    keys[0].second = c.average;
    keys[1].second = c.outliers;
    keys[3].second = c.timeout;
    keys[6].second = c.mos;
    ASSERT_TRUE(ImportLog(Log(Psqm("03/17/2004 14:05:00", keys) + Psqm("03/17/2004 14:09:00"))));
    const Measurement& m = OfType(2);
    EXPECT_EQ(Value(m, 1, 1), c.stat1);
    EXPECT_EQ(Value(m, 3, 1), c.stat3);
    EXPECT_EQ(Value(m, 7, 1), c.stat7);
    EXPECT_EQ(Value(m, 6, 1), c.stat6);
    // The other values of the block are read whatever these were.
    EXPECT_EQ(Value(m, 2, 1), 3);
    EXPECT_EQ(Value(m, 8, 1), 142);
  }
}

TEST_F(VoiceQualityTest, TrendBlockWithThreeResults) {
  const std::string trend = Block(
      "Clarity Trend (PSQM)", "03/17/2004 14:10:00",
      Lines({{"RepetitionMode", "1"}, {"Repetitions", "3"}, {"Test Duration", "00:03:00"}, {"MaxThresh", "3.00"},
             {"Overall Avg PSQM", "0"}, {"Avg Outliers (%)", "0"}, {"Avg Loss/Gain (dB)", "0"},
             {"Correlation Timeouts", "1"}, {"Avg Delay (ms)", "131"}, {"Est. Avg MOS Equiv.", "3.8"},
             {"Tests Completed", "3"}, {"Duration", "0,60,120"}, {"Avg PSQM", "2.0,0,2.2"},
             {"% Outliers", "4.0,,4.5"}}));
  // A single result before the Trend and one after it, with other types between.
  ASSERT_TRUE(ImportLog(Log(Psqm("03/17/2004 14:05:00") + Delay("03/17/2004 14:07:00") + trend +
                            EchoPsqm("03/17/2004 14:20:00") + Psqm("03/17/2004 14:30:00"))));
  const Measurement& m = OfType(2);
  ASSERT_EQ(m.SampleCount, 5);
  ExpectTimes(m, {Date(2004, 3, 17, 14, 5), Date(2004, 3, 17, 14, 10), Date(2004, 3, 17, 14, 11),
                 Date(2004, 3, 17, 14, 12), Date(2004, 3, 17, 14, 30)});

  // Lists at every result of the Trend (a 0 or empty list value is no value);
  // the list's last value replaces the summary at its last result.
  EXPECT_EQ(Series(m, 1), (std::vector<double>{2.1, 2.0, kNoValue, 2.2, 2.1}));
  EXPECT_EQ(Series(m, 3), (std::vector<double>{4.5, 4.0, kNoValue, 4.5, 4.5}));
  // Summary values at the last result only; the summary's zero average made
  // the C value "Avg Loss/Gain (dB)" 0 no value.
  EXPECT_EQ(Series(m, 2), (std::vector<double>{3, kNoValue, kNoValue, 3, 3}));
  EXPECT_EQ(Series(m, 4), (std::vector<double>{-2.5, kNoValue, kNoValue, kNoValue, -2.5}));
  EXPECT_EQ(Series(m, 7), (std::vector<double>{0, kNoValue, kNoValue, 1, 0}));
  EXPECT_EQ(Series(m, 8), (std::vector<double>{142, kNoValue, kNoValue, 131, 142}));
  EXPECT_EQ(Series(m, 6), (std::vector<double>{3.7, kNoValue, kNoValue, 3.8, 3.7}));
  EXPECT_EQ(Series(m, 9), (std::vector<double>{1, kNoValue, kNoValue, 3, 1}));

  // A Trend as the type's last block ends it at its date plus its test duration.
  gLogFiles.clear();
  ASSERT_TRUE(ImportLog(Log(Psqm("03/17/2004 14:05:00") + trend)));
  EXPECT_NEAR(Entry().EndDate, Date(2004, 3, 17, 14, 13), 1e-9);

  // Offsets that are missing or no number count as 0.
  const std::string undated = Block("Clarity Trend (PSQM)", "03/17/2004 14:10:00",
                                    Lines({{"Tests Completed", "3"}, {"Duration", "n/a,60"}, {"Avg PSQM", "2,2,2"}}));
  const std::string noDurations = Block("Clarity Trend (PSQM)", "03/17/2004 15:10:00",
                                        Lines({{"Tests Completed", "2"}, {"Avg PSQM", "2,2"}}));
  gLogFiles.clear();
  ASSERT_TRUE(ImportLog(Log(undated + noDurations)));
  ExpectTimes(OfType(2), {Date(2004, 3, 17, 14, 10), Date(2004, 3, 17, 14, 11), Date(2004, 3, 17, 14, 10),
                          Date(2004, 3, 17, 15, 10), Date(2004, 3, 17, 15, 10)});
}

TEST_F(VoiceQualityTest, TrendBlocksThatAddNoResults) {
  const auto trend = [](const std::string& date, const Keys& completed) {
    Keys keys = {{"Test Duration", "00:01:00"}, {"Overall Avg PSQM", "2.0"}};
    keys.insert(keys.end(), completed.begin(), completed.end());
    keys.push_back({"Duration", "0,30"});
    keys.push_back({"Avg PSQM", "2.0,2.1"});
    return Block("Clarity Trend (PSQM)", date, Lines(keys));
  };
  struct Case {
    const char* what;
    std::string block;
  } const cases[] = {
      {"zero tests completed", trend("03/17/2004 14:10:00", {{"Tests Completed", "0"}})},
      {"no Tests Completed", trend("03/17/2004 14:10:00", {})},
      {"a count that is no whole number", trend("03/17/2004 14:10:00", {{"Tests Completed", "1.5"}})},
      {"a date that cannot be read", trend("14:10 on the 17th", {{"Tests Completed", "2"}})},
      {"a date field without its prefix", kSeparator + "\r\nClarity (PSQM)\r\nTest Start,Wed\r\n" + Lines(PsqmKeys())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gLogFiles.clear();
    ASSERT_TRUE(ImportLog(Log(Psqm("03/17/2004 14:05:00") + c.block + Psqm("03/17/2004 14:30:00"))));
    const Measurement& m = OfType(2);
    ASSERT_EQ(m.SampleCount, 2);
    EXPECT_EQ(Times(m), (std::vector<double>{Date(2004, 3, 17, 14, 5), Date(2004, 3, 17, 14, 30)}));
    EXPECT_EQ(Series(m, 1), (std::vector<double>{2.1, 2.1}));
  }
}

TEST_F(VoiceQualityTest, MissingKeysAndKeysOutOfOrder) {
  Keys noOutliers = PsqmKeys();
  noOutliers.erase(noOutliers.begin() + 1);
  noOutliers.pop_back();  // and its last key written without a value
  const std::string middle =
      Block("Clarity (PSQM)", "03/17/2004 14:09:00", Lines(noOutliers) + "Estimated Delay (ms)\r\n");
  Keys thresholdFirst = PsqmKeys();  // "Max PSQM Thresh" before the keys looked up ahead of it
  std::rotate(thresholdFirst.begin(), thresholdFirst.begin() + 4, thresholdFirst.begin() + 5);
  Keys noDelay = PsqmKeys();
  noDelay.pop_back();
  ASSERT_TRUE(ImportLog(Log(Psqm("03/17/2004 14:05:00") + middle +
                            Psqm("03/17/2004 14:13:00", thresholdFirst) + Psqm("03/17/2004 14:17:00", noDelay))));
  const Measurement& m = OfType(2);
  ASSERT_EQ(m.SampleCount, 4);
  EXPECT_EQ(Series(m, 3), (std::vector<double>{4.5, kNoValue, 4.5, 4.5}));  // missing in a middle block
  EXPECT_EQ(Series(m, 4), (std::vector<double>{-2.5, -2.5, -2.5, -2.5}));  // found after the missing key
  EXPECT_EQ(Series(m, 2), (std::vector<double>{3, 3, kNoValue, 3}));      // stands before the key before it
  EXPECT_EQ(Series(m, 5), (std::vector<double>{0.4, 0.4, 0.4, 0.4}));
  EXPECT_EQ(Series(m, 8), (std::vector<double>{142, 0, 142, kNoValue}));  // empty; missing in the last block
}

TEST_F(VoiceQualityTest, AFailedTestTypeLeavesTheOthers) {
  const std::string text = Log(Psqm("03/17/2004 14:05:00") + Delay("03/17/2004 14:06:00") +
                               Psqm("03/17/2004 14:09:00") + Delay("03/17/2004 18:06:00"));
  // Type 2 fails after its measurement was appended and filled.
  const voice::TestDecoder failType2 = [](const voice::VoiceLog& v, std::int16_t type, voice::TestDates& dates) {
    const bool ok = voice::DecodeVoiceQualityTest(v, type, dates);
    return type == 2 ? false : ok;
  };
  ASSERT_TRUE(ImportLog(text, failType2));
  EXPECT_EQ(TestTypes(), (std::vector<int>{7}));
  EXPECT_NEAR(Entry().StartDate, Date(2004, 3, 17, 14, 6), 1e-9);  // the failed type widens nothing
  EXPECT_NEAR(Entry().EndDate, Date(2004, 3, 17, 18, 6), 1e-9);

  // Every type failing after appending leaves nothing and refuses the log.
  gLogFiles.clear();
  seam.clear();
  const voice::TestDecoder failAll = [](const voice::VoiceLog& v, std::int16_t type, voice::TestDates& dates) {
    voice::DecodeVoiceQualityTest(v, type, dates);
    return false;
  };
  EXPECT_FALSE(ImportLog(text, failAll));
  EXPECT_EQ(Entry().MeasurementCount(), 0);
  EXPECT_EQ(Messages().size(), 1);

  // More results than a measurement holds fail that type alone, before anything is appended.
  gLogFiles.clear();
  const std::string huge = PesqTrend("03/17/2004 14:00:00", "40000", "PESQ LQ,3.9\r\n");
  ASSERT_TRUE(ImportLog(Log(huge + Delay("03/17/2004 14:06:00") + Delay("03/17/2004 14:16:00"))));
  EXPECT_EQ(TestTypes(), (std::vector<int>{7}));
}

// A numeric facet that writes and reads a decimal comma, as a German locale does.
class DecimalComma : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST_F(VoiceQualityTest, SameMeasurementsUnderAGermanLocale) {
  const std::string log =
      Log(Psqm("03/17/2004 2:05:00 PM") + Delay("3/17/2004 14:06:30") + PesqTrend("03/17/2004 14:10:00", "2",
          "Duration,0,45\r\nPESQ LQ,3.75,4.125\r\n") + Psqm("2004-03-17 14:30:00") +
          Delay("3/17/2004 14:40:00", "45.5"));
  ASSERT_TRUE(ImportLog(log));
  const core::LogFileEntry inC = Entry();

  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
  const QLocale previousQt;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  gLogFiles.clear();
  const bool imported = ImportLog(log);
  std::locale::global(previous);
  QLocale::setDefault(previousQt);
  ASSERT_TRUE(imported);

  const core::LogFileEntry& inGerman = Entry();
  EXPECT_EQ(inGerman.StartDate, inC.StartDate);
  EXPECT_EQ(inGerman.EndDate, inC.EndDate);
  ASSERT_EQ(inGerman.MeasurementCount(), inC.MeasurementCount());
  EXPECT_EQ(TestTypes(), (std::vector<int>{2, 3, 7}));
  for (std::size_t i = 0; i < inC.Measurements.size(); ++i) {
    const Measurement& a = inC.Measurements[i];
    const Measurement& b = inGerman.Measurements[i];
    EXPECT_EQ(a.SampleTimes, b.SampleTimes);
    EXPECT_TRUE(std::equal(a.Values.data().begin(), a.Values.data().end(), b.Values.data().begin(),
                           b.Values.data().end()));
  }
  EXPECT_EQ(Series(OfType(3), 1), (std::vector<double>{3.75, 4.125}));
}

// The voice-quality logs that ship among the sample logfiles.
TEST_F(VoiceQualityTest, SampleLogsImport) {
  const std::map<std::string, std::vector<int>> samples = {
      {"analog_psqm_echo.log", {2, 5}},
      {"t1_pesq_trend.log", {3, 6}},
      {"e1_pams_delay.log", {4, 7}},
      {"ethernet_all_tests.log", {2, 3, 4, 5, 6, 7}},
  };
  const std::filesystem::path folder = std::filesystem::path(LUMIVAR_SOURCE_DIR) / "tests/logwriter/voice_samples";
  for (const auto& [name, types] : samples) {
    gLogFiles.push_back(shell::MakeLogFileEntry(QString::fromStdString((folder / name).string())));
  }
  ASSERT_TRUE(shell::ImportChosenLogfiles());
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join("\n").toStdString();
  ASSERT_EQ(gLogFiles.size(), samples.size());
  auto entry = gLogFiles.begin();
  for (const auto& [name, types] : samples) {
    SCOPED_TRACE(name);
    std::vector<int> got;
    for (const Measurement& m : entry->Measurements) {
      got.push_back(m.Groups.at(0).GroupId);
      for (const double t : Times(m)) {
        EXPECT_GE(t, entry->StartDate);
      }
    }
    EXPECT_EQ(got, types);
    EXPECT_LT(entry->StartDate, entry->EndDate);
    ++entry;
  }
}

}  // namespace
