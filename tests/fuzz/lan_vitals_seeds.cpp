// Writes the seeds of the LAN vitals fuzzer into a folder: the writer's
// small vitals logfiles of every record format and port card.
#include <filesystem>
#include <iostream>

#include "logwriter/lan_vitals.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lvlanseeds <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const auto& file : logwriter::LanVitalsExamples())
    logwriter::WriteBytes(folder / (file.name + ".dat"), file.bytes);
  return 0;
}
