// Writes the seeds of the LAN benchmark fuzzer into a folder: the writer's
// small benchmark logfiles.
#include <filesystem>
#include <iostream>

#include "logwriter/lan_benchmark.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lvbenchmarkseeds <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const auto& file : logwriter::LanBenchmarkExamples()) {
    logwriter::WriteBytes(folder / (file.name + ".dat"), file.bytes);
  }
  return 0;
}
