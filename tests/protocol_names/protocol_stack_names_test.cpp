// Protocol-stack names: the built-in forms of every type code, MPLS label
// stacks, and the overrides read from PROTOCOL.INI (where the file is found,
// its sections and key syntax, malformed lines, and when it is read again).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/machine_locale.h"
#include "protocol_names/protocol_ini.h"
#include "protocol_names/protocol_stack_names.h"
#include "settings/settings_globals.h"
#include "support/temp_dir.h"

namespace {

using namespace protocol_names;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

// Fixture with one temporary folder for the per-user PROTOCOL.INI and another as the program
// folder; the parsed file is forgotten at both ends so no test sees another's.
class ProtocolStackNames : public ::testing::Test {
 protected:
  ProtocolStackNames() {
    // Sets gLCID to 1033, the same value the tests below pass to ScopedMachineLocale for the
    // western code page.
    gLCID = 1033;
    // The program folder is where PROTOCOL.INI is looked for when the per-user folder has none.
    gProgramDir = program_.path().string();
    ForgetProtocolIni();
  }
  ~ProtocolStackNames() override {
    // Cleared because program_ is deleted with the fixture, and no later test may look for the
    // file there.
    gProgramDir.clear();
    ForgetProtocolIni();
  }

  // Writes the per-user (or the program folder's) PROTOCOL.INI; the next
  // lookup reads it.
  void WriteIni(const std::string& text, bool perUser = true) {
    WriteFile((perUser ? user_ : program_) / "PROTOCOL.INI", text);
    // Without forgetting, the next lookup would return names from the earlier parse, because the
    // file is read only once until forgotten.
    ForgetProtocolIni();
  }

  static QString Name(std::int16_t type, std::int16_t key, const LabelStack& stack = {}) {
    return LookupProtocolName(type, key, stack);
  }

  TempDir user_;
  TempDir program_;
  ScopedEnv dataDir_{"LUMIVAR_DATA_DIR", user_.path().string()};
};

struct NameCase {
  std::int16_t type;
  std::int16_t key;
  const char* name;
};

// The PROTOCOL.INI that ships in the program folder, read through the
// lookup: the built-in tables' names under every section it writes, none for
// a key the tables leave unnamed or name by a placeholder.
TEST_F(ProtocolStackNames, TheShippedFileNamesWhatTheTablesName) {
  // The shipped file from the build's bin folder is copied into the program folder, the place the
  // lookup falls back to.
  WriteIni(testing_support::ReadFile(std::filesystem::path(LUMIVAR_BIN_DIR) / "PROTOCOL.INI"), false);
  const NameCase cases[] = {
      {16, 6, "TCP"},
      {16, 17, "UDP"},
      {16, 50, "ESP"},
      {16, 0, "HOPOPT"},
      {16, 61, "IP Type 61"},  // "any"
      {16, 255, "IP Type 255"},  // "Reserved"
      {16, 132, "IP Type 132"},  // not in the table
      {4, 0xAA, "SNAP"},
      {4, 0x04, "SNAXID"},
      {4, 0x0800, "Ethertype IP4"},
      {4, 0x0802, "NBS Internet "},
      {4, 0x3C0D, "3Comm"},
      {4, static_cast<std::int16_t>(0x86DD), "Ethertype IP6"},  // a negative key, written in hex
      {4, 0x0A, "SAP A"},
      {17, 80, "http"},
      {17, 512, "exec"},
      {17, 2001, "dc"},
      {17, static_cast<std::int16_t>(32768), "filenet-tms"},
      {17, 0, "TCP Port 0"},  // "Reserved"
      {17, 60, "TCP Port 60"},  // "Unassigned"
      {18, 512, "comsat/biff"},
      {18, 2001, "wizard"},
      {18, 80, "http"},
      {19, 443, "https"},
      {19, 512, "exec"},
      {19, 20, "ftp-data 20,21"},
      {19, 137, "netbios-ns 137-139"},
      {19, 6000, "x11 600x"},
      {5, 10, "Vlan Id 10"},  // no table: no section
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Name(c.type, c.key), c.name) << c.type << " " << c.key;
  }
}

// Built-in forms: type 4 is "SAP" below 256 and otherwise "DLL Type" in four-digit hex (-2 gives
// FFFE); VpiVci types 4096 to 8191 print type minus 4096, then the key unsigned; DLCI prints the
// key signed; type 28 picks its name by key range (1024 to 1279 give RTP).
TEST_F(ProtocolStackNames, BuiltInNamesWithoutAFile) {
  const NameCase cases[] = {
      {16, 6, "IP Type 6"},
      {3, 5, "Other Protocols"},
      {4, 0, "SAP 0"},
      {4, 255, "SAP FF"},
      {4, 256, "DLL Type 100"},
      {4, -2, "DLL Type FFFE"},
      {5, 100, "Vlan Id 100"},
      {17, 80, "TCP Port 80"},
      {17, -25536, "TCP Port 40000"},  // ports are unsigned
      {18, 53, "UDP Port 53"},
      {19, 20, "TCP/UDP Port 20"},
      {20, 0x1A, "Cisco Port 1A"},
      {32, 0x451, "IPX Socket 451"},
      {33, 4, "IPX Type 4"},
      {48, 2, "ATalk1 Type 2"},
      {49, 3, "ATalk2 Type 3"},
      {64, 0x6003, "DEC Type 6003"},
      {80, 0, "OSI Type 0"},
      {96, -1, "VinesIP Type FFFF"},
      {97, 7, "VinesIPC Port 7"},
      {4099, 33, "VpiVci 3.33"},
      {4099, -1, "VpiVci 3.65535"},
      {4096, 5, "VpiVci 0.5"},
      {8191, 1, "VpiVci 4095.1"},
      {8192, 16, "DLCI 16"},
      {12287, -3, "DLCI -3"},
      {1, 0, "Not Parsable"},
      {6, 9, "Non-VLAN"},
      {8, 0, "MAC Frames"},
      {66, 0, "TP  (Phase V)"},
      {100, 0, "VSPP SMB"},
      {28, 0, "TCP Q931"},
      {28, 256, "TCP H245"},
      {28, 1536, "UDP MGCP"},
      {28, 1024, "UDP RTP"},
      {28, 1040, "UDP RTP"},
      {28, 1279, "UDP RTP"},
      {28, 1300, "XoIP Unkn"},
      {28, 1, "XoIP Unkn"},
  };
  for (const auto& c : cases) EXPECT_EQ(Name(c.type, c.key), c.name) << c.type << " " << c.key;
  // Lookups only read: neither folder gains a PROTOCOL.INI.
  EXPECT_TRUE(std::filesystem::is_empty(user_.path())) << "the file is never created";
  EXPECT_TRUE(std::filesystem::is_empty(program_.path()));
}

TEST_F(ProtocolStackNames, UnknownTypeCodes) {
  // Codes between the known ones give the error text too, such as 4095 just below the VpiVci range
  // and 12288 just past the DLCI range.
  for (const int type : {0, -1, -32768, 15, 31, 37, 47, 56, 63, 74, 79, 85, 95, 101, 4095, 12288, 32767})
    EXPECT_EQ(Name(static_cast<std::int16_t>(type), 1), "ERROR Unknown PSType") << type;
}

// Type 13 and type 14 (under which the protocol statistics log MPLS stacks)
// both name label stacks.
TEST_F(ProtocolStackNames, MplsLabelStacks) {
  // Puts the label in bit 12 and up and the low 12 bits under it; the name shows only the label,
  // so entry(16, 0x1FF) still reads 16.
  const auto entry = [](std::uint32_t label, std::uint32_t low = 0) {
    return static_cast<std::int32_t>(label << 12 | low);
  };
  for (const std::int16_t type : {std::int16_t{13}, std::int16_t{14}}) {
    SCOPED_TRACE(type);
    // Keys -1 and 0 name "Unlabeled" and "Sliced" without reading the stack.
    EXPECT_EQ(Name(type, -1), "Unlabeled");
    EXPECT_EQ(Name(type, 0), "Sliced");
    // The stack is read up to its first zero entry, so entry(99) after the zero is not shown.
    EXPECT_EQ(Name(type, 5, {entry(16), entry(17), 0, entry(99)}), "MPLS Stack 16/17");
    EXPECT_EQ(Name(type, 5, {entry(16, 0x1FF), entry(1048575, 0xFFF)}), "MPLS Stack 16/1048575");
    EXPECT_EQ(Name(type, 5, {entry(1), entry(2), entry(3), entry(4), entry(5), entry(6), entry(7), entry(8)}),
              "MPLS Stack 1/2/3/4/5/6/7/8");
    // 0x80000000 shifted down by 12 gives 524288: the entry is read unsigned.
    EXPECT_EQ(Name(type, 5, {entry(16), static_cast<std::int32_t>(0x80000000u)}), "MPLS Stack 16/524288");
    // A zero first entry leaves an empty stack and an empty name.
    EXPECT_EQ(Name(type, 5, {0, entry(16)}), "");
  }
}

TEST_F(ProtocolStackNames, SectionBoundaries) {
  // The first line comes before any header and is read under no section, so it does not name IP
  // type 6.
  WriteIni(
      "6 \"before any header\"\n"
      "[IPTypes] \n"
      "; a comment\n"
      "\n"
      "17 \"User Datagram\"\n"
      "6 \"TCP\"\n"
      "6 \"TCP again\"\n"
      "[IPTypes]\n"
      "1 \"ICMP\"\n"
      "[Other]\n"
      "47 \"GRE\"\n"
      "[IPTypes]\n"
      "50 \"ESP\"\n");
  EXPECT_EQ(Name(16, 6), "TCP");  // the first entry wins
  EXPECT_EQ(Name(16, 17), "User Datagram");
  EXPECT_EQ(Name(16, 1), "ICMP");        // a repeated header line inside its section
  EXPECT_EQ(Name(16, 47), "IP Type 47"); // after the next header
  EXPECT_EQ(Name(16, 50), "IP Type 50"); // only the first section of a header is read
}

// Header lines match case-sensitively, with no leading blank, and may be followed only by blanks,
// not a tab or other text.
TEST_F(ProtocolStackNames, HeadersMatchExactly) {
  const struct {
    const char* header;
    bool found;
  } cases[] = {
      {"[IPTypes]", true}, {"[IPTypes]   ", true}, {" [IPTypes]", false},
      {"[iptypes]", false}, {"[IPTypes] x", false}, {"[IPTypes]\t", false},
  };
  for (const auto& c : cases) {
    WriteIni(std::string(c.header) + "\n6 \"TCP\"\n");
    EXPECT_EQ(Name(16, 6), c.found ? "TCP" : "IP Type 6") << '"' << c.header << '"';
  }
}

// CR LF and a lone CR both end a line, and blanks after the closing double quote are allowed.
TEST_F(ProtocolStackNames, LineEnds) {
  WriteIni("[IPTypes]\r\n6 \"TCP\"  \r\n17 \"UDP\"\r[Other]\n1 \"ICMP\"");
  EXPECT_EQ(Name(16, 6), "TCP");
  EXPECT_EQ(Name(16, 17), "UDP");
  EXPECT_EQ(Name(16, 1), "IP Type 1");
}

// The key text is not parsed as a number: only certain spellings match, so "06", "0X6", "0x0a" and
// some zero-padded hex forms name nothing.
TEST_F(ProtocolStackNames, KeySyntax) {
  const struct {
    std::int16_t key;
    const char* keyText;
    bool matches;
  } cases[] = {
      {6, "6", true},          {6, "06", false},         {6, "0x6", true},        {6, "0x06", true},
      {6, "0x006", true},      {6, "0x0006", true},      {6, "0x00006", false},   {6, "0x000006", false},
      {6, "0x0000006", true},  {6, "0x00000006", true},  {6, "0x000000006", false}, {6, "0X6", false},
      {10, "0x0A", true},      {10, "0x0a", false},      {10, "10", true},        {10, "0xA", true},
      {0x800, "0x800", true},  {0x800, "0x0800", true},  {0x800, "0x00000800", false},
      {0x800, "0x000000800", true}, {0x800, "2048", true}, {0, "0x0", true},   {0, "0", true},
  };
  for (const auto& c : cases) {
    WriteIni(std::string("[IPTypes]\n") + c.keyText + " \"Named\"\n");
    EXPECT_EQ(Name(16, c.key) == "Named", c.matches) << c.keyText << " for " << c.key;
  }
}

TEST_F(ProtocolStackNames, MalformedLinesAreSkipped) {
  WriteIni(
      "[IPTypes]\n"
      "6\n"                  // no blank
      "6 TCP\n"              // no double quotes
      "6 \"unterminated\n"   // one double quote
      " 6 \"indented\"\n"    // not an entry
      "6 \"TCP\"\n"
      "17 \"\"\n");
  // The well-formed entry for 6 still names it, because the malformed lines before it are skipped
  // instead of claiming the key.
  EXPECT_EQ(Name(16, 6), "TCP");
  EXPECT_EQ(Name(16, 17), "");  // an empty name is a name
}

// Keys are read as unsigned 16-bit values (40000 matches -25536, 0x9C41 matches -25535); all
// VpiVci types share [VpiVciIds] and all DLCI types share [DLCIIds]; [TCPSpecificPorts] does not
// name UDP ports.
TEST_F(ProtocolStackNames, EachKeyedTypeReadsItsSection) {
  WriteIni(
      "[Stacks]\n5 \"Mine\"\n"
      "[DLLTypes]\n0xFFFE \"Negative\"\n255 \"Global\"\n"
      "[VlanIds]\n100 \"Office\"\n"
      "[TCPSpecificPorts]\n40000 \"High\"\n80 \"Web\"\n"
      "[UDPSpecificPorts]\n0x9C41 \"High hex\"\n"
      "[CiscoFST8022]\n0x1A \"Cisco\"\n"
      "[VinesIPCTypes]\n7 \"Vines\"\n"
      "[VpiVciIds]\n33 \"Voice\"\n40000 \"Video\"\n"
      "[DLCIIds]\n16 \"Head office\"\n");
  const NameCase cases[] = {
      {3, 5, "Mine"},           {4, -2, "Negative"},      {4, 255, "Global"},    {5, 100, "Office"},
      {17, -25536, "High"},     {17, 80, "Web"},          {18, 80, "UDP Port 80"}, {18, -25535, "High hex"},
      {20, 0x1A, "Cisco"},      {97, 7, "Vines"},         {4099, 33, "Voice"},   {4100, 33, "Voice"},
      {4096, -25536, "Video"},  {8192, 16, "Head office"}, {8300, 16, "Head office"}, {16, 6, "IP Type 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(Name(c.type, c.key), c.name) << c.type << " " << c.key;
}

// A name read from [UDPTCPPorts] gets the ports that go with it: 20 gets ",21" and 137 gets
// "-139", 21 gets nothing, and for 6000 the last character becomes "x"; an empty name stays empty.
TEST_F(ProtocolStackNames, TcpUdpPortSuffixes) {
  const struct {
    std::int16_t key;
    const char* iniName;
    const char* name;
  } cases[] = {
      {20, "FTP", "FTP,21"},       {67, "bootps", "bootps,68"}, {102, "tsap", "tsap,146,147"},
      {111, "rpc", "rpc,2049"},    {137, "NetBIOS", "NetBIOS-139"}, {161, "snmp", "snmp,162"},
      {163, "cmip", "cmip,164"},   {21, "ftp", "ftp"},          {6000, "X11-6000", "X11-600x"},
      {6000, "", ""},
  };
  for (const auto& c : cases) {
    WriteIni("[UDPTCPPorts]\n" + std::to_string(c.key) + " \"" + c.iniName + "\"\n[TCPSpecificPorts]\n20 \"FTP\"\n");
    EXPECT_EQ(Name(19, c.key), c.name) << c.key;
  }
  EXPECT_EQ(Name(17, 20), "FTP");  // only [UDPTCPPorts] names get the suffix
  WriteIni("");
  EXPECT_EQ(Name(19, 20), "TCP/UDP Port 20");  // nor do built-in names
}

// The code page of the machine's locale, whatever language the texts are in.
TEST_F(ProtocolStackNames, NamesAreInTheLocaleCodePage) {
  // The file's bytes are decoded in the code page of the locale set here, so the same lookup reads
  // Latin and Shift-JIS text.
  const core::ScopedMachineLocale western(1033);
  WriteIni("[IPTypes]\n6 \"Caf\xE9\"\n");
  EXPECT_EQ(Name(16, 6), QString::fromUtf8("Caf\u00e9"));
  const core::ScopedMachineLocale machine(1041);
  WriteIni("[IPTypes]\n6 \"\x93\xfa\x96\x7b\"\n");  // Shift-JIS
  EXPECT_EQ(Name(16, 6), QString::fromUtf8("\u65e5\u672c"));
}

TEST_F(ProtocolStackNames, ThePerUserFileWinsOverTheProgramFolders) {
  WriteIni("[IPTypes]\n6 \"program\"\n17 \"program UDP\"\n", false);
  EXPECT_EQ(Name(16, 6), "program");
  // The per-user file replaces the program folder's; 17 is then unnamed.
  WriteIni("[IPTypes]\n6 \"user\"\n", true);
  EXPECT_EQ(Name(16, 6), "user");
  EXPECT_EQ(Name(16, 17), "IP Type 17");  // the files are not merged
}

TEST_F(ProtocolStackNames, AFolderInPlaceOfTheFileIsPassedOver) {
  // A folder called PROTOCOL.INI in the per-user place is skipped, and the program folder's file
  // is read instead.
  std::filesystem::create_directory(user_ / "PROTOCOL.INI");
  WriteIni("[IPTypes]\n6 \"program\"\n", false);
  EXPECT_EQ(Name(16, 6), "program");
}

// A name is cut to 255 characters, in either code page; one of 255 stays whole.
TEST_F(ProtocolStackNames, LongNamesAreCutTo255Characters) {
  const core::ScopedMachineLocale western(1033);
  // 1 << 20 is 1,048,576 bytes of 'n', cut to 255; a name of exactly 255 stays whole.
  WriteIni("[IPTypes]\n6 \"" + std::string(1 << 20, 'n') + "\"\n17 \"" + std::string(255, 'u') + "\"\n");
  EXPECT_EQ(Name(16, 6), QString(255, QLatin1Char('n')));
  EXPECT_EQ(Name(16, 17), QString(255, QLatin1Char('u')));

  const core::ScopedMachineLocale machine(1041);
  std::string japanese = "a";  // one byte, then characters of two bytes each
  for (int i = 0; i < 300; ++i) japanese += "\x82\xA0";
  WriteIni("[IPTypes]\n6 \"" + japanese + "\"\n");
  // The cut counts characters, not bytes: "a" plus 300 two-byte characters is 601 bytes, and 1 +
  // 254 characters are kept.
  EXPECT_EQ(Name(16, 6), "a" + QString(254, QChar(0x3042)));
}

TEST_F(ProtocolStackNames, TheFileIsReadOnceUntilForgotten) {
  WriteIni("[IPTypes]\n6 \"first\"\n");
  EXPECT_EQ(Name(16, 6), "first");
  WriteFile(user_ / "PROTOCOL.INI", "[IPTypes]\n6 \"second\"\n");
  EXPECT_EQ(Name(16, 6), "first");
  ForgetProtocolIni();
  // The edit shows only after the parsed copy is forgotten.
  EXPECT_EQ(Name(16, 6), "second");
  std::filesystem::remove(user_ / "PROTOCOL.INI");
  ForgetProtocolIni();
  // With the file gone and the copy forgotten, the built-in name comes back.
  EXPECT_EQ(Name(16, 6), "IP Type 6");
}

}  // namespace
