// Writes the sample logfiles that ship with the program into a folder:
//   lvsamples <folder>
#include <filesystem>
#include <iostream>

#include "logwriter/samples.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lvsamples <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  logwriter::WriteWanSamples(folder);
  logwriter::WriteLanSamples(folder);
  logwriter::WriteRtpSamples(folder);
  logwriter::WriteLineStatusSamples(folder);
  logwriter::WriteAtmBertLmiSamples(folder);
  logwriter::WriteChannelSamples(folder);
  logwriter::WriteLanTrafficSamples(folder);
  logwriter::WriteRtcpSamples(folder);
  logwriter::WritePolicingSamples(folder);
  logwriter::WriteNodeConnectionSamples(folder);
  logwriter::WriteBenchmarkSamples(folder);
  logwriter::WriteProtocolDistributionSamples(folder);
  return 0;
}
