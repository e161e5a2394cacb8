// The sample logfiles that ship with the program, one writer per family;
// lvsamples runs them all at build time.
#pragma once

#include <cstdint>
#include <filesystem>

namespace logwriter {

// A small deterministic generator, so that every build writes the same files.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : state_(seed) {}
  double Next() {  // 0 <= x < 1
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }

 private:
  std::uint64_t state_;
};


void WriteWanSamples(const std::filesystem::path& folder);
void WriteLanSamples(const std::filesystem::path& folder);
void WriteRtpSamples(const std::filesystem::path& folder);
void WriteLineStatusSamples(const std::filesystem::path& folder);
void WriteAtmBertLmiSamples(const std::filesystem::path& folder);
void WriteChannelSamples(const std::filesystem::path& folder);
void WriteLanTrafficSamples(const std::filesystem::path& folder);
void WriteRtcpSamples(const std::filesystem::path& folder);
void WritePolicingSamples(const std::filesystem::path& folder);
void WriteNodeConnectionSamples(const std::filesystem::path& folder);
void WriteBenchmarkSamples(const std::filesystem::path& folder);
void WriteProtocolDistributionSamples(const std::filesystem::path& folder);

}  // namespace logwriter
