// lvreport's PDFs under the registry's locale, by both of its roads (its own
// picks, and an AutoReport played on the real windows): under 1041 every
// text, the charts' too, is in the Japanese font and the pages are A4, under
// 1033 the text is in the Liberation fonts and the pages are Letter.
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

struct Result {
  int status = -1;
  QString out;
  QString err;
};

Result RunProgram(const QString& program, const QStringList& args, const TempDir& data) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LUMIVAR_DATA_DIR", QString::fromStdString(data.path().string()));
  env.insert("LUMIVAR_REGISTRY_DIR", QString::fromStdString((data.path() / "registry").string()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.start(program, args);
  EXPECT_TRUE(p.waitForFinished(120000));
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

QString Bin(const char* name) { return QString(LUMIVAR_BIN_DIR) + "/" + name; }
QString Sample(const char* name) { return QString(LUMIVAR_BIN_DIR) + "/samples/" + name; }

TEST(LvreportPrintLocaleTest, ChartsAndPagesFollowTheRegistrysLocale) {
  const struct {
    std::uint32_t lcid;
    const char* font;  // every font embedded is of this family
    const char* pageSize;
  } locales[] = {
      {1041, "NotoSansCJKjp", "595 x 842 pts (A4)"},
      {1033, "LiberationSans", "612 x 792 pts (letter)"},
  };
  const QStringList logfiles = {Sample("wan-t1-hdlc.dat"), Sample("lan-ip-protocols.dat")};
  for (const auto& locale : locales) {
    TempDir data;
    ASSERT_EQ(RunProgram(Bin("lvreg"),
                  {"set", "HKLM", "Software\\Velmora\\Lumivar", "LCID", "dword", QString::number(locale.lcid)}, data)
                  .status,
              0);
    const QString pdf = QString::fromStdString((data / "report.pdf").string());
    const std::pair<const char*, QStringList> roads[] = {
        {"picks", QStringList{"-o", pdf, "--stats", "3", "--charts", "trend,summary,pie"} + logfiles},
        {"AutoReport", QStringList{"--areport", "Network Overview", "--pdf", pdf} + logfiles},
    };
    for (const auto& [road, args] : roads) {
      const std::string label = std::to_string(locale.lcid) + " " + road;
      const Result made = RunProgram(Bin("lvreport"), args, data);
      ASSERT_EQ(made.status, 0) << label << made.err.toStdString();
      const QStringList fonts = RunProgram("pdffonts", {pdf}, data).out.split('\n', Qt::SkipEmptyParts).mid(2);
      ASSERT_FALSE(fonts.isEmpty()) << label;
      for (const QString& line : fonts) {
        EXPECT_TRUE(line.contains(QRegularExpression(QString("^[A-Z]{6}\\+%1(-\\w+)? ").arg(locale.font))))
            << label << ": " << line.toStdString();
      }
      EXPECT_TRUE(RunProgram("pdfinfo", {pdf}, data).out.contains(locale.pageSize)) << label;
    }
  }
}

}  // namespace
