// A fixture for importing logfiles the way the report does: the English
// texts bound, message boxes answered by their default and recorded, logfiles
// written into a private folder, and the measurement store and profiles
// emptied before and after. Header-only; link lumivar_import.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "logwriter/logfile_writer.h"
#include "platform/ui_seam.h"
#include "settings/profiles.h"
#include "core/data_files.h"
#include "shell/import/import_driver.h"
#include "core/measurement_store.h"
#include "support/open_logfile.h"
#include "support/qt_printers.h"

namespace testing_support {

class ImportFixture : public ::testing::Test {
 protected:
  ImportFixture() : installed_(seam) {
    BindEnglishTexts();
    Reset();
  }
  ~ImportFixture() override { Reset(); }

  // Writes a logfile and appends its entry to gLogFiles; returns its path.
  QString AddLogfile(const std::vector<std::uint8_t>& bytes, const std::string& name = "test.dat") {
    const auto path = dir / name;
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
    const QString qpath = QString::fromStdString(path.string());
    gLogFiles.push_back(shell::MakeLogFileEntry(qpath));
    return qpath;
  }
  QString AddLogfile(const logwriter::LogfileBuilder& builder, const std::string& name = "test.dat") {
    return AddLogfile(builder.Build(), name);
  }

  // Imports entry index (1-based) with ImportLogfile over the given table.
  bool Import(std::int16_t index, std::span<const decoders::DispatchRow> table = decoders::DispatchTable()) {
    gCurrentLogFile = index;
    return ImportLogfile(table);
  }

  QStringList Messages() const {
    QStringList out;
    for (const auto& m : seam.messages()) out << m.text;
    return out;
  }

  platform::ui::DefaultSeam seam;
  TempDir dir;

 private:
  static void Reset() {
    core::CloseAllDataFiles();
    gLogFiles.clear();
    gLogConfig = core::LogfileConfig{};
    gProfiles = settings::ProfileSet{};
    gCurrentLogFile = 0;
  }
  platform::ui::ScopedSeam installed_;
};

}  // namespace testing_support
