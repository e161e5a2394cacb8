// The program's stderr: Qt's notes that tell the person nothing (the
// offscreen platform's on each window that asks to be raised or sized, the
// font engines' on each script they cannot shape, a missing runtime folder)
// stay out of it, and the report opens as ever.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

// The notes Qt writes in such a run, as it writes them: judged by a list of
// the test's own, not by the filter the program uses.
bool KnownQtNote(const QString& line) {
  static const QRegularExpression notes(
      QStringLiteral("^(This plugin does not support (raise|propagateSizeHints)\\(\\)"
                     "|\\s*OpenType support missing for .*"
                     "|QStandardPaths: XDG_RUNTIME_DIR not set.*)$"));
  return notes.match(line).hasMatch();
}

TEST(ProgramStderrTest, TheListKnowsQtsNotes) {
  for (const char* note : {"This plugin does not support raise()", "This plugin does not support propagateSizeHints()",
                           "OpenType support missing for \"Noto Sans\", script 11",
                           "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'"}) {
    EXPECT_TRUE(KnownQtNote(QString::fromLatin1(note))) << note;
  }
  EXPECT_FALSE(KnownQtNote("lumivar: the logfile could not be read"));
}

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
    EXPECT_FALSE(KnownQtNote(line)) << line.toStdString();
  }
}

}  // namespace
