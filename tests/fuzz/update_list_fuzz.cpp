// Fuzzes the update-list parser: the first line of the input is the
// installed version, the rest the list. Any bytes must parse without a
// crash, the chosen update must come from a line for that version, and the
// file name a package would be saved under must stay inside its folder or
// be refused.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update_wizard/update_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\n');
  const std::string_view installed = end == std::string_view::npos ? input : input.substr(0, end);
  const std::string_view list = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);

  const auto update = skylatch::ChooseUpdate(list, installed);
  if (!update) return 0;
  if (!update->version.empty() && list.find(update->version) == std::string_view::npos) std::abort();
  const std::string file = skylatch::LocalFileNameOf(update->packageUrl);
  if (skylatch::IsPlainFileName(file) &&
      (file == "." || file == ".." || file.find('/') != std::string::npos || file.find('\\') != std::string::npos)) {
    std::abort();
  }
  return 0;
}
