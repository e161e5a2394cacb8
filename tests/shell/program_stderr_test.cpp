// The program's stderr: Qt's notes that tell the person nothing (the
// offscreen platform's on each window that asks to be raised or sized, the
// font engines' on each script they cannot shape, a missing runtime folder)
// stay out of it, and the report opens as ever.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "platform/qt_noise.h"
#include "support/temp_dir.h"

namespace {

TEST(ProgramStderrTest, QtsNotesStayOutOfStderr) {
  testing_support::TempDir dir;
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("LUMIVAR_DATA_DIR", QString::fromStdString((dir.path() / "data").string()));
  env.insert("LUMIVAR_REGISTRY_DIR", QString::fromStdString((dir.path() / "registry").string()));
  env.insert("LUMIVAR_SMOKE_QUIT_MS", "3000");
  env.remove("XDG_RUNTIME_DIR");  // as on a machine without a session
  program.setProcessEnvironment(env);
  program.start(LUMIVAR_BIN_DIR "/lumivar", {LUMIVAR_BIN_DIR "/samples/wan-t1-hdlc.dat"});
  ASSERT_TRUE(program.waitForFinished(120000));
  const QString out = QString::fromUtf8(program.readAllStandardOutput());
  const QString err = QString::fromUtf8(program.readAllStandardError());
  EXPECT_EQ(program.exitCode(), 0) << err.toStdString();
  EXPECT_TRUE(out.contains("lumivar: report of 1 logfiles")) << out.toStdString();
  for (const QString& line : err.split('\n', Qt::SkipEmptyParts)) {
    EXPECT_FALSE(platform::IsQtNoise(QtWarningMsg, line)) << line.toStdString();
  }
}

}  // namespace
