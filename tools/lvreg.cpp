// lvreg: reads and writes the registry hives from the command line, for
// set-up scripts and for looking at what the programs stored.
//
//   lvreg get  HKLM|HKCU <key> <value>
//   lvreg set  HKLM|HKCU <key> <value> sz|dword <data> [--if-missing]
//   lvreg path
//   lvreg --help
//
// A value that is missing makes "get" exit with 1. A hive that cannot be
// read, locked or written makes "get" and "set" say why on standard error
// and exit with 3; "set" then has written nothing. A "set" whose new hive is
// in place but whose folder could not be flushed says so and exits with 4,
// as does "set --if-missing" of a value already there when the hive could
// not be flushed.
// A key path or value name with a control character is a wrong command line
// (2). With --if-missing the look and the write are one step under the
// hive's lock, so a value that another writer sets in the meantime is never
// overwritten.
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/registry.h"

namespace {

using namespace platform::registry;

constexpr const char* kUsage =
    "usage: lvreg get HKLM|HKCU <key> <value>\n"
    "       lvreg set HKLM|HKCU <key> <value> sz|dword <data> [--if-missing]\n"
    "       lvreg path\n";

constexpr int kUsageError = 2;
constexpr int kHiveFailed = 3;
constexpr int kUnconfirmed = 4;

int Usage() {
  std::cerr << kUsage;
  return kUsageError;
}

int Help() {
  std::cout << kUsage
            << "Reads and writes the registry hives (lvreg path prints their folder).\n"
               "Exit status:\n"
               "  0  done\n"
               "  1  get: the value is missing\n"
               "  2  a wrong command line, a control character in a key path or value name among them\n"
               "  3  the hive cannot be read, locked or written; set has written nothing\n"
               "  4  set: written (or, with --if-missing, already there), but the disk reported an error\n"
               "     while confirming it; the value may not survive a power failure\n";
  return 0;
}

// The reason names the hive's lock file when that is at fault.
int HiveFailure(Hive hive, const char* what, const std::error_code& error) {
  std::cerr << "lvreg: " << HiveFile(hive).string() << ": " << what << ": "
            << platform::SaveFailureReason(HiveFile(hive), error) << "\n";
  return kHiveFailed;
}

bool ParseHive(std::string_view s, Hive& hive) {
  if (s == "HKLM" || s == "HKEY_LOCAL_MACHINE") {
    hive = Hive::LocalMachine;
    return true;
  }
  if (s == "HKCU" || s == "HKEY_CURRENT_USER") {
    hive = Hive::CurrentUser;
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "path") {
    std::cout << HiveDirectory().string() << "\n";
    return 0;
  }
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) return Help();
  if (argc < 5) return Usage();
  const std::string_view verb = argv[1];
  Hive hive{};
  if (!ParseHive(argv[2], hive)) return Usage();
  const std::string key = argv[3];
  const std::string name = argv[4];

  if (verb == "get" && argc == 5) {
    std::error_code error;
    auto value = QueryValue(hive, key, name, &error);
    if (error) return HiveFailure(hive, "cannot be read", error);
    if (!value) return 1;
    if (auto n = DwordOf(*value)) {
      std::cout << *n << "\n";
    } else {
      std::string text = value->data;
      if (!text.empty() && text.back() == '\0') text.pop_back();
      std::cout << text << "\n";
    }
    return 0;
  }
  if (verb == "set" && (argc == 7 || argc == 8)) {
    const std::string_view type = argv[5];
    const std::string data = argv[6];
    const bool ifMissing = argc == 8;
    if (ifMissing && std::string_view(argv[7]) != "--if-missing") return Usage();
    Value value;
    if (type == "sz") {
      value = StringValue(data);
    } else if (type == "dword") {
      char* end = nullptr;
      const unsigned long n = std::strtoul(data.c_str(), &end, 0);
      if (data.empty() || *end != '\0' || n > 0xffffffffUL) return Usage();
      value = DwordValue(static_cast<std::uint32_t>(n));
    } else {
      return Usage();
    }
    if (!WritableName(key) || !WritableName(name)) {
      std::cerr << "lvreg: a key path or value name may not hold a control character\n";
      return kUsageError;
    }
    std::error_code error;
    bool written = true;
    const std::int32_t status = ifMissing ? SetValueIfMissing(hive, key, name, value, &written, &error)
                                          : SetValue(hive, key, name, value, &error);
    if (status == kWrittenUnconfirmed) {
      std::cerr << "lvreg: " << HiveFile(hive).string() << (written ? ": written" : ": already set")
                << ", but the disk reported an error while confirming it: " << error.message() << "\n";
      return kUnconfirmed;
    }
    if (status != kSuccess) return HiveFailure(hive, "nothing was written", error);
    return 0;
  }
  return Usage();
}
