// Writes the seeds of the line status fuzzer into a folder: the writer's
// small line status logfiles of every layout and line family.
#include <filesystem>
#include <iostream>

#include "logwriter/line_status.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lvlineseeds <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const auto& file : logwriter::LineStatusExamples())
    logwriter::WriteBytes(folder / (file.name + ".dat"), file.bytes);
  return 0;
}
