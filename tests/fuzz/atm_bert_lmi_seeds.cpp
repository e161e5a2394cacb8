// Writes the seeds of the ATM vitals, BERT, LMI and cell loss / delay fuzzer
// into a folder: the writer's small logfiles of each of those blocks.
#include <filesystem>
#include <iostream>

#include "logwriter/atm_bert_lmi_examples.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lvatmseeds <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const auto& file : logwriter::AtmBertLmiExamples()) {
    logwriter::WriteBytes(folder / (file.name + ".dat"), file.bytes);
  }
  return 0;
}
