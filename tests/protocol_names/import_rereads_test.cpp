// The import drops the parsed PROTOCOL.INI before each logfile, so that a
// file edited between two imports is read again.
#include <gtest/gtest.h>

#include "protocol_names/protocol_ini.h"
#include "protocol_names/protocol_stack_names.h"
#include "settings/settings_globals.h"
#include "support/import_fixture.h"

namespace {

using namespace protocol_names;

class ProtocolIniImport : public testing_support::ImportFixture {
 protected:
  ProtocolIniImport() { ForgetProtocolIni(); }
  ~ProtocolIniImport() override { ForgetProtocolIni(); }

  testing_support::TempDir user_;
  testing_support::ScopedEnv dataDir_{"LUMIVAR_DATA_DIR", user_.path().string()};
};

TEST_F(ProtocolIniImport, AFileEditedBetweenTwoImportsIsReadAgain) {
  testing_support::WriteFile(user_ / "PROTOCOL.INI", "[IPTypes]\n6 \"first\"\n");
  EXPECT_EQ(LookupProtocolName(16, 6, {}), "first");
  testing_support::WriteFile(user_ / "PROTOCOL.INI", "[IPTypes]\n6 \"second\"\n");
  EXPECT_EQ(LookupProtocolName(16, 6, {}), "first");

  AddLogfile(std::vector<std::uint8_t>{1, 2, 3}, "broken.dat");  // refused, but the import has begun
  EXPECT_FALSE(Import(1));
  EXPECT_EQ(LookupProtocolName(16, 6, {}), "second");
}

}  // namespace
