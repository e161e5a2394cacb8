/*
 * Tests a registry stored as text files, one per hive, in the directory named by
 * LUMIVAR_REGISTRY_DIR. Values are written and read by hive, backslash-separated key path and
 * value name, and each keeps its type and raw bytes. Each test gets a fresh empty directory from
 * the fixture, so no hive file exists until a test writes one. The tests check round-trips,
 * case-insensitive names, in-place replacement, cleanup of temporary files, tolerance of damaged
 * lines and how a failed write is reported.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using namespace platform::registry;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr const char* kProduct = "Software\\Velmora\\Lumivar";
constexpr const char* kConfig = "Software\\Velmora\\Lumivar\\Config";

// Members are built in declaration order, so the directory exists before the variable points at
// it. They are destroyed in reverse, so the variable is restored before the directory goes.
class RegistryTest : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedEnv env{"LUMIVAR_REGISTRY_DIR", dir.path().string()};
};

// Reading a hive that was never written finds nothing, and the read does not create its file.
TEST_F(RegistryTest, MissingHiveIsAnEmptyRegistry) {
  EXPECT_FALSE(QueryValue(Hive::LocalMachine, kProduct, "LCID"));
  EXPECT_FALSE(KeyExists(Hive::CurrentUser, kConfig));
  EXPECT_FALSE(std::filesystem::exists(HiveFile(Hive::LocalMachine)));
}

TEST_F(RegistryTest, ValuesReadBackExactlyWithTheirType) {
  struct Case {
    const char* name;
    Value value;
  };
  // The cases cover escapes, bytes above 0x7F, embedded NULs, a two-byte dword, empty data and the
  // dword maximum. Both type and data must come back byte for byte.
  const Case cases[] = {
      {"DateCode", StringValue("2005-03-31")},
      {"Empty", StringValue("")},
      {"Quotes", StringValue("a \"quoted\" \\path\\ with\ttab\r\nand line")},
      {"HighBytes", StringValue("Gr\xfc\xdf" "e \x81\x40")},
      {"LCID", DwordValue(1041)},
      {"Big", DwordValue(0xffffffffu)},
      // A text stored without its terminating NUL stays that way.
      {"NoNul", Value{kTypeString, "2005-03-31"}},
      {"InnerNul", Value{kTypeString, std::string("ab\0cd\0", 6)}},
      {"Expand", Value{kTypeExpandString, std::string("%TEMP%\0", 7)}},
      {"Binary", Value{kTypeBinary, std::string("\x00\x01\xff", 3)}},
      {"ShortDword", Value{kTypeDword, std::string("\x01\x02", 2)}},
      {"NoData", Value{kTypeBinary, ""}},
  };
  // Every value is written before any is read, so each write must keep the values already written
  // under the key.
  for (const auto& c : cases) {
    ASSERT_EQ(SetValue(Hive::LocalMachine, kProduct, c.name, c.value), kSuccess) << c.name;
  }
  for (const auto& c : cases) {
    auto read = QueryValue(Hive::LocalMachine, kProduct, c.name);
    ASSERT_TRUE(read) << c.name;
    EXPECT_EQ(read->type, c.value.type) << c.name;
    EXPECT_EQ(read->data, c.value.data) << c.name;
  }
}

// The two hives share one directory but have different files, and neither sees the other's keys.
TEST_F(RegistryTest, HivesAreSeparateAndBothMoveWithTheVariable) {
  SetValue(Hive::LocalMachine, kProduct, "LCID", DwordValue(1033));
  SetValue(Hive::CurrentUser, kConfig, "MaxNodes", DwordValue(7));
  EXPECT_FALSE(QueryValue(Hive::CurrentUser, kProduct, "LCID"));
  EXPECT_FALSE(QueryValue(Hive::LocalMachine, kConfig, "MaxNodes"));
  EXPECT_EQ(HiveFile(Hive::LocalMachine).parent_path(), dir.path());
  EXPECT_EQ(HiveFile(Hive::CurrentUser).parent_path(), dir.path());
  EXPECT_NE(HiveFile(Hive::LocalMachine), HiveFile(Hive::CurrentUser));
}

TEST_F(RegistryTest, NamesIgnoreCaseAndWritesReplaceInPlace) {
  SetValue(Hive::CurrentUser, kConfig, "MaxNodes", DwordValue(7));
  // The same key and value spelled in another case is a replacement, not a second entry.
  SetValue(Hive::CurrentUser, "SOFTWARE\\velmora\\LUMIVAR\\config", "maxnodes", DwordValue(9));
  SetValue(Hive::CurrentUser, kConfig, "PlotBy", DwordValue(1));
  auto v = QueryValue(Hive::CurrentUser, kConfig, "MAXNODES");
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, DwordValue(9));
  // One value, not two.
  const std::string text = ReadFile(HiveFile(Hive::CurrentUser));
  // The lower-case spelling never reaches the file, so the stored name keeps the spelling of its
  // first write.
  EXPECT_EQ(text.find("maxnodes"), std::string::npos) << text;
  EXPECT_EQ(*QueryValue(Hive::CurrentUser, kConfig, "PlotBy"), DwordValue(1));
}

TEST_F(RegistryTest, CreateKeyMakesTheKeyAndItsParents) {
  EXPECT_EQ(CreateKey(Hive::CurrentUser, kConfig), kSuccess);
  EXPECT_TRUE(KeyExists(Hive::CurrentUser, kConfig));
  EXPECT_TRUE(KeyExists(Hive::CurrentUser, "Software\\Velmora"));
  EXPECT_FALSE(QueryValue(Hive::CurrentUser, kConfig, "PlotBy"));
}

TEST_F(RegistryTest, WritesLeaveNoTemporaryFilesBehind) {
  // Five rewrites of one value may leave only the hive file and its lock file in the directory.
  for (std::uint32_t i = 0; i < 5; ++i) SetValue(Hive::LocalMachine, kProduct, "N", DwordValue(i));
  int hiveFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const auto name = entry.path().filename().string();
    EXPECT_TRUE(name == "HKEY_LOCAL_MACHINE.reg" || name == "HKEY_LOCAL_MACHINE.reg.lock") << name;
    hiveFiles += name == "HKEY_LOCAL_MACHINE.reg";
  }
  EXPECT_EQ(hiveFiles, 1);
}

TEST_F(RegistryTest, DamagedLinesAreSkippedAndTheRestIsKept) {
  // The damaged lines are an unclosed quote, a non-hex digit, a nine-digit dword, a line that is
  // no entry and a header without its closing bracket. ProgramDir after that header still belongs
  // to kProduct and ends in CRLF.
  WriteFile(HiveFile(Hive::LocalMachine),
            "[Software\\Velmora\\Lumivar]\n"
            "\"Revision\"=sz:\"4.6.4\"\n"
            "\"Broken\"=sz:\"no closing quote\n"
            "\"BadHex\"=hex(3):0g\n"
            "\"BadDword\"=dword:123456789\n"
            "garbage line\n"
            "\"LCID\"=dword:00000411\n"
            "[unterminated\n"
            "\"ProgramDir\"=sz:\"/opt/lumivar\"\r\n");
  EXPECT_EQ(*QueryValue(Hive::LocalMachine, kProduct, "Revision"), StringValue("4.6.4"));
  // 0x411 is 1041.
  EXPECT_EQ(*QueryValue(Hive::LocalMachine, kProduct, "LCID"), DwordValue(1041));
  EXPECT_EQ(*QueryValue(Hive::LocalMachine, kProduct, "ProgramDir"), StringValue("/opt/lumivar"));
  EXPECT_FALSE(QueryValue(Hive::LocalMachine, kProduct, "Broken"));
  EXPECT_FALSE(QueryValue(Hive::LocalMachine, kProduct, "BadHex"));
  EXPECT_FALSE(QueryValue(Hive::LocalMachine, kProduct, "BadDword"));

  // A write keeps everything that could be read.
  SetValue(Hive::LocalMachine, kProduct, "ExeRevision", StringValue("4.6.4"));
  // Rewriting the hive after it was read must not drop the entries that parsed.
  EXPECT_EQ(*QueryValue(Hive::LocalMachine, kProduct, "LCID"), DwordValue(1041));
  EXPECT_EQ(*QueryValue(Hive::LocalMachine, kProduct, "ProgramDir"), StringValue("/opt/lumivar"));
}

TEST_F(RegistryTest, HiveFileIsReadableText) {
  SetValue(Hive::LocalMachine, kProduct, "Revision", StringValue("4.6.4"));
  SetValue(Hive::LocalMachine, kProduct, "LCID", DwordValue(1033));
  const std::string text = ReadFile(HiveFile(Hive::LocalMachine));
  EXPECT_NE(text.find("[Software\\Velmora\\Lumivar]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Revision\"=sz:\"4.6.4\""), std::string::npos) << text;
  // 1033 is written as eight hex digits, 00000409.
  EXPECT_NE(text.find("\"LCID\"=dword:00000409"), std::string::npos) << text;
}

TEST_F(RegistryTest, AWriteThatCannotBeDoneReportsFailure) {
  // The hive's name is taken by a folder, so the new hive cannot replace it.
  std::filesystem::create_directories(HiveFile(Hive::LocalMachine) / "occupied");
  // A directory sits at the hive's path, so replacing it with the new text fails and SetValue must
  // report kWriteFailed.
  EXPECT_EQ(SetValue(Hive::LocalMachine, kProduct, "Revision", StringValue("2")), kWriteFailed);
  // After the failure nothing was stored, and the directory is left untouched.
  EXPECT_FALSE(QueryValue(Hive::LocalMachine, kProduct, "Revision"));
  EXPECT_TRUE(std::filesystem::exists(HiveFile(Hive::LocalMachine) / "occupied"));
}

}  // namespace
