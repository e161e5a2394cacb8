// Test helpers for code that reads the open logfile: a logfile written into
// a private folder and opened on gLogFileNumber for the life of the object,
// and the binding of the English texts (the refusal messages and the address
// separator come from the string library). Header-only: tests that use it
// link lumivar_shell.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/data_files.h"
#include "core/logfile_container.h"
#include "core/text_lookup.h"
#include "support/temp_dir.h"

namespace testing_support {

inline void BindEnglishTexts() {
  gLCID = 1033;
  BindStringLibraries();
}

class OpenLogfile {
 public:
  explicit OpenLogfile(const std::vector<std::uint8_t>& bytes, const std::string& name = "test.dat")
      : path_(dir_ / name) {
    WriteFile(path_, std::string(bytes.begin(), bytes.end()));
    gLogFileNumber = OpenDataFile(QString::fromStdString(path_.string()), core::kOpenBinaryRead);
  }
  ~OpenLogfile() {
    core::CloseAllDataFiles();
    gLogFileNumber = 0;
    gLogConfig = core::LogfileConfig{};
  }
  OpenLogfile(const OpenLogfile&) = delete;
  OpenLogfile& operator=(const OpenLogfile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  QString qpath() const { return QString::fromStdString(path_.string()); }

 private:
  TempDir dir_;
  std::filesystem::path path_;
};

}  // namespace testing_support
