// A private temporary folder for one test, removed with everything in it.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool hadValue_ = false;
  std::string oldValue_;
};

// The private folders of a test that loads and saves profiles: the per-user
// data folder and the registry hives (moved there by LUMIVAR_DATA_DIR and
// LUMIVAR_REGISTRY_DIR for the life of the object) and a program folder.
struct ProfileFolders {
  TempDir data;
  TempDir program;
  TempDir hives;
  ScopedEnv dataEnv{"LUMIVAR_DATA_DIR", data.path().string()};
  ScopedEnv hivesEnv{"LUMIVAR_REGISTRY_DIR", hives.path().string()};
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& contents);

}  // namespace testing_support
