// lvreg: reads and writes the registry hives from the command line, for
// set-up scripts and for looking at what the programs stored.
//
//   lvreg get  HKLM|HKCU <key> <value>
//   lvreg set  HKLM|HKCU <key> <value> sz|dword <data> [--if-missing]
//   lvreg path
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace {

using namespace platform::registry;

int Usage() {
  std::cerr << "usage: lvreg get HKLM|HKCU <key> <value>\n"
               "       lvreg set HKLM|HKCU <key> <value> sz|dword <data> [--if-missing]\n"
               "       lvreg path\n";
  return 2;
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
  if (argc < 5) return Usage();
  const std::string_view verb = argv[1];
  Hive hive{};
  if (!ParseHive(argv[2], hive)) return Usage();
  const std::string key = argv[3];
  const std::string name = argv[4];

  if (verb == "get" && argc == 5) {
    auto value = QueryValue(hive, key, name);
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
    if (argc == 8) {
      if (std::string_view(argv[7]) != "--if-missing") return Usage();
      if (QueryValue(hive, key, name)) return 0;
    }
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
    return SetValue(hive, key, name, value) == kSuccess ? 0 : 1;
  }
  return Usage();
}
