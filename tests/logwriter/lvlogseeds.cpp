// Writes the example and broken logfiles into a folder, one file each:
//   build/buildtools/lvlogseeds <folder>   (tools/fuzz seeds the container fuzzer this way)
#include <filesystem>
#include <iostream>

#include "logwriter/example_logfiles.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lvlogseeds <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const auto& file : logwriter::ExampleLogfiles()) logwriter::WriteBytes(folder / (file.name + ".dat"), file.bytes);
  for (const auto& file : logwriter::BrokenLogfiles()) {
    logwriter::WriteBytes(folder / ("broken-" + file.name + ".dat"), file.bytes);
  }
  return 0;
}
