// The import drops the parsed PROTOCOL.INI before each logfile, so that a
// file edited between two imports is read again; a file too large to be
// read is said once per report, however many logfiles look names up.
#include <gtest/gtest.h>

#include <filesystem>

#include "logwriter/node_connection.h"
#include "protocol_names/protocol_ini.h"
#include "protocol_names/protocol_stack_names.h"
#include "settings/settings_globals.h"
#include "support/import_fixture.h"

namespace {

using namespace protocol_names;

// Fixture that makes the temporary folder user_ the data directory and restores the two settings
// globals on teardown, so each test starts and ends with no parsed PROTOCOL.INI held.
class ProtocolIniImport : public testing_support::ImportFixture {
 protected:
  // Drops any PROTOCOL.INI parsed by an earlier test, so the first lookup here reads the file in
  // user_.
  ProtocolIniImport() { ForgetProtocolIni(); }
  ~ProtocolIniImport() override {
    ForgetProtocolIni();
    gMaxConnections = savedConnections_;
    gMaxPrompt = savedPrompt_;
  }

  testing_support::TempDir user_;
  // Declared after user_, so it is built from the folder's path once the folder exists; members
  // are initialized in declaration order.
  testing_support::ScopedEnv dataDir_{"LUMIVAR_DATA_DIR", user_.path().string()};
  // Captured before any test body changes the value, and written back by the destructor.
  std::int32_t savedConnections_ = gMaxConnections;
  std::int32_t savedPrompt_ = gMaxPrompt;
};

TEST_F(ProtocolIniImport, AFileEditedBetweenTwoImportsIsReadAgain) {
  testing_support::WriteFile(user_ / "PROTOCOL.INI", "[IPTypes]\n6 \"first\"\n");
  EXPECT_EQ(LookupProtocolName(16, 6, {}), "first");
  testing_support::WriteFile(user_ / "PROTOCOL.INI", "[IPTypes]\n6 \"second\"\n");
  // Still "first": while the parsed copy is held, an edit on disk is not seen.
  EXPECT_EQ(LookupProtocolName(16, 6, {}), "first");

  AddLogfile(std::vector<std::uint8_t>{1, 2, 3}, "broken.dat");  // refused, but the import has begun
  EXPECT_FALSE(Import(1));
  // Now "second", although the import failed: the parsed file is dropped before the logfile is
  // looked at, not after it is accepted.
  EXPECT_EQ(LookupProtocolName(16, 6, {}), "second");
}

// Connections of IP type 6 in two records: a logfile whose stream labels
// look up "[IPTypes]".
logwriter::NodeConnectionLogfile ConnectionsLogfile() {
  namespace lw = logwriter;
  lw::NodeConnectionLogfile file;
  for (std::int32_t n = 0; n < 2; ++n) {
    lw::LanComTable table;
    // Two records ten seconds apart, whose first counter grows from 1000 to 2000.
    table.seconds = 1'700'000'000 + 10 * n;
    lw::LanComConnection c;
    c.a = lw::IPv4(10, 0, 0, 1);
    c.b = lw::IPv4(10, 0, 0, 2);
    // Type 16 with key 6 is looked up under "[IPTypes]" key 6, so each stream label asks the
    // oversized file for a name.
    c.protocolType = 16;
    c.protocolKey = 6;
    c.counters = {lw::LanComCounters{1000u * static_cast<std::uint64_t>(n + 1), 10, 0, 0}, lw::LanComCounters{}};
    table.connections = {c};
    file.records.push_back({table.seconds, 0, {table}});
  }
  return file;
}

TEST_F(ProtocolIniImport, AFileTooLargeToBeReadIsSaidOncePerReport) {
  const std::filesystem::path ini = user_ / "PROTOCOL.INI";
  testing_support::WriteFile(ini, "[IPTypes]\n6 \"named\"\n");
  // resize_file pads with zero bytes up to one byte over kMaxFileSize, so the file is refused
  // although its text is a valid entry.
  std::filesystem::resize_file(ini, ProtocolIni::kMaxFileSize + 1);
  gMaxConnections = 1024;
  gMaxPrompt = 1;
  const QString said = QString::fromStdString(ini.string()) +
                       " is larger than 16 MB and is not read; the built-in protocol names are used.";
  // With three workers several logfiles may look names up at once, yet the message must still
  // appear only once.
  for (const std::size_t workers : {1u, 3u}) {
    SCOPED_TRACE(workers);
    // A second report with the same file must repeat the message, so it is said once per report,
    // not once per process.
    for (int report = 0; report < 2; ++report) {
      seam.clear();
      gLogFiles.clear();
      for (const char* name : {"first.dat", "second.dat", "third.dat"}) {
        AddLogfile(logwriter::BuildNodeConnectionLogfile(ConnectionsLogfile()), name);
      }
      ASSERT_TRUE(shell::ImportChosenLogfiles({}, workers)) << Messages().join("\n").toStdString();
      // Exactly one message for three logfiles of two records each.
      EXPECT_EQ(Messages(), QStringList{said});
      ASSERT_EQ(gLogFiles.size(), 3u);
      for (const auto& file : gLogFiles) {
        ASSERT_FALSE(file.Measurements.empty());
        // The label ends in the built-in "IP Type 6", not "named", since the oversized file is not
        // read.
        EXPECT_EQ(file.Measurements.back().Streams.at(0).Label, "10.0.0.1 <-> 10.0.0.2 : IP Type 6");
      }
    }
  }
}

}  // namespace
