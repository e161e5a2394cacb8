// lvreport's AutoReport mode on the bundled sample logfiles: the default
// definitions run through the program's road and windows into a PDF that
// qpdf accepts, with one outline entry per chapter; an unknown definition,
// a logfile that cannot be read, a file of definitions that cannot be used
// and a PDF name that is no regular file fail with a message. Both roads
// name the charts they leave out on stderr.
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include <filesystem>

#include "settings/profiles.h"
#include "support/output_targets.h"
#include "support/pdf_info.h"
#include "support/qt_printers.h"
#include "support/script_samples.h"
#include "support/temp_dir.h"
#include "support/needed_fonts.h"

namespace {

using testing_support::TempDir;

struct Result {
  int status = -1;
  QString out;
  QString err;
};

Result RunTool(const QString& program, const QStringList& args, const TempDir& data, const QString& preload = {}) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!preload.isEmpty()) env.insert("LD_PRELOAD", preload);
  env.insert("LUMIVAR_DATA_DIR", QString::fromStdString(data.path().string()));
  env.insert("LUMIVAR_REGISTRY_DIR", QString::fromStdString((data.path() / "registry").string()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // As on a machine without a session: no runtime folder of its own.
  env.remove("XDG_RUNTIME_DIR");
  p.setProcessEnvironment(env);
  p.start(program, args);
  EXPECT_TRUE(p.waitForFinished(120000));
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

QString Lvreport() { return QString(LUMIVAR_BIN_DIR) + "/lvreport"; }
QString Sample(const char* name) { return QString(LUMIVAR_BIN_DIR) + "/samples/" + name; }

// The locale the installer writes into the registry of the run's folder.
void SetRegistryLocale(const TempDir& data, int lcid) {
  const Result r = RunTool(QString(LUMIVAR_BIN_DIR) + "/lvreg",
                           {"set", "HKLM", "Software\\Velmora\\Lumivar", "LCID", "dword", QString::number(lcid)}, data);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
}

// The names of the fonts a PDF embeds, as pdffonts lists them.
QString PdfFonts(const QString& pdf, const TempDir& data) {
  const Result r = RunTool("pdffonts", {pdf}, data);
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  return r.out;
}

TEST(LvreportTest, ListsTheDefaultDefinitions) {
  TempDir data;
  const Result r = RunTool(Lvreport(), {"--list"}, data);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "Line Vitals\nVoice Quality\nNetwork Overview\n");
}

TEST(LvreportTest, DefaultDefinitionsMakeCheckedPdfsWithAChapterEach) {
  TempDir data;
  const struct {
    const char* definition;
    QStringList logfiles;
    QStringList chapters;
  } cases[] = {
      {"Line Vitals", {Sample("wan-t1-hdlc.dat"), Sample("wan-8port-t1-frame-relay.dat")}, {"Vitals", "Multiport Vitals"}},
      {"Voice Quality", {Sample("lan-rtcp-monitor.dat"), Sample("t1_pesq_trend.log")}, {"Voice"}},
  };
  for (const auto& c : cases) {
    const QString pdf = QString::fromStdString((data / "report.pdf").string());
    const Result r = RunTool(Lvreport(), QStringList{"--areport", c.definition, "--pdf", pdf} + c.logfiles, data);
    ASSERT_EQ(r.status, 0) << c.definition << r.err.toStdString();
    const QString sections = c.chapters.size() == 1 ? "1 section" : QString::number(c.chapters.size()) + " sections";
    EXPECT_TRUE(r.out.contains(QRegularExpression("^(1 chart|[1-9]\\d+ charts|[2-9] charts) in " + sections + ": ")))
        << r.out.toStdString();
    EXPECT_EQ(RunTool("qpdf", {"--check", pdf}, data).status, 0) << c.definition;
    // The outline: one top entry per chapter, in order, after the contents.
    const Result outline = RunTool("qpdf", {"--json", "--json-key=outlines", pdf}, data);
    ASSERT_EQ(outline.status, 0);
    qsizetype at = 0;
    for (const QString& chapter : c.chapters) {
      const qsizetype found = outline.out.indexOf("\"title\": \"" + chapter + "\"", at);
      EXPECT_GE(found, 0) << c.definition << " " << chapter.toStdString();
      at = std::max<qsizetype>(found, at);
    }
  }
}

TEST(LvreportTest, AnUnknownDefinitionOrAnUnreadableLogfileFails) {
  TempDir data;
  const QString pdf = QString::fromStdString((data / "report.pdf").string());
  Result r = RunTool(Lvreport(), {"--areport", "Nothing Like It", "--pdf", pdf, Sample("wan-t1-hdlc.dat")}, data);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("no AutoReport definition is named")) << r.err.toStdString();
  r = RunTool(Lvreport(), {"--areport", "Line Vitals", "--pdf", pdf, QString::fromStdString((data / "gone.dat").string())},
          data);
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(std::filesystem::exists(data / "report.pdf"));
}

// The PDF is in place, but the disk reported an error while its folder was
// flushed: said so, with an exit status of its own, in both modes.
TEST(LvreportTest, AFlushFailureAfterTheRenameHasAStatusOfItsOwn) {
  TempDir data;
  const QString pdf = QString::fromStdString((data / "report.pdf").string());
  const QStringList runs[] = {{"-o", pdf, Sample("wan-t1-hdlc.dat")},
                              {"--areport", "Line Vitals", "--pdf", pdf, Sample("wan-t1-hdlc.dat")}};
  for (const QStringList& args : runs) {
    SCOPED_TRACE(args.join(' ').toStdString());
    std::filesystem::remove(data / "report.pdf");
    const Result r = RunTool(Lvreport(), args, data, LUMIVAR_FAIL_FOLDER_FLUSH);
    EXPECT_EQ(r.status, 4) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(pdf + " was saved, but the disk reported an error while confirming it (Input/output error)"))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("could not be written")) << r.err.toStdString();
    EXPECT_EQ(RunTool("qpdf", {"--check", pdf}, data).status, 0);
  }
  const Result help = RunTool(Lvreport(), {"--help"}, data);
  EXPECT_TRUE(help.out.contains("4  ")) << help.out.toStdString();
}

// A logfile whose name is not UTF-8 (Latin-1 "café", the "é" one byte
// 0xE9), named as a shell passes its bytes: it makes its report.
TEST(LvreportTest, ALogfileNamedInLatin1MakesItsReport) {
  TempDir data;
  std::filesystem::copy_file(Sample("wan-t1-hdlc.dat").toStdString(), data / "caf\xe9.dat");
  const QString pdf = QString::fromStdString((data / "report.pdf").string());
  // The shell makes the name's bytes: a QString argument would be encoded as UTF-8.
  const Result r = RunTool("/bin/sh",
                           {"-c", "exec \"$0\" -o \"$1\" \"$2/$(printf 'caf\\351.dat')\"", Lvreport(), pdf,
                            QString::fromStdString(data.path().string())},
                           data);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("can't be read")) << r.err.toStdString();
  EXPECT_TRUE(std::filesystem::exists(data / "report.pdf"));
}

// The PDF's name must be a regular file or a new name in an existing folder:
// a symbolic link (whose target is never written), named pipe, device,
// folder or missing folder is refused with the reason before any work, in
// both modes, and left as it was.
TEST(LvreportTest, APdfNameThatIsNoRegularFileIsRefusedAndLeftAsItWas) {
  TempDir data;
  TempDir targets;
  for (const auto& target : testing_support::MakeRefusedOutputTargets(targets.path())) {
    const QString name = QString::fromStdString(target.path.string());
    const std::string before = testing_support::DescribeOutputTarget(target);
    for (const QStringList& args : {QStringList{"-o", name, Sample("wan-t1-hdlc.dat")},
                                    QStringList{"--areport", "Line Vitals", "--pdf", name, Sample("wan-t1-hdlc.dat")}}) {
      const Result r = RunTool(Lvreport(), args, data);
      EXPECT_EQ(r.status, 1) << target.kind << " " << args.first().toStdString() << "\n" << r.out.toStdString();
      EXPECT_TRUE(r.err.contains(name + " cannot be written: ")) << r.err.toStdString();
      EXPECT_TRUE(r.err.contains(QString::fromStdString(target.reason))) << r.err.toStdString();
      EXPECT_EQ(testing_support::DescribeOutputTarget(target), before)
          << args.first().toStdString();
    }
  }
}

// A file of definitions that cannot be used: --list and --areport print the
// profile store's message naming it and fail, instead of listing nothing or
// saying that no definition has the name.
TEST(LvreportTest, AFileOfDefinitionsThatCannotBeUsedIsNamedAndFails) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* says;
  };
  std::vector<Case> cases = {
      {"a folder", [](const auto& file) { std::filesystem::create_directory(file); }, "could not be read"},
      {"a link to itself", [](const auto& file) { std::filesystem::create_symlink(file.filename(), file); },
       "AutoReports.lvf"},
      {"not a profile file", [](const auto& file) { testing_support::WriteFile(file, "Line Vitals\n"); },
       "is not a valid Lumivar Config file."},
  };
  if (::geteuid() != 0) {  // root reads any file
    cases.push_back({"unreadable",
                     [](const auto& file) {
                       testing_support::WriteFile(file, "KTW");
                       std::filesystem::permissions(file, std::filesystem::perms::none);
                     },
                     "could not be read"});
  }
  for (const Case& c : cases) {
    TempDir data;
    const std::filesystem::path file = data / "AutoReports.lvf";
    c.make(file);
    const QString path = QString::fromStdString(file.string());
    for (const QStringList& args :
         {QStringList{"--list"}, QStringList{"--areport", "Line Vitals", "--pdf",
                                             QString::fromStdString((data / "report.pdf").string()),
                                             Sample("wan-t1-hdlc.dat")}}) {
      const Result r = RunTool(Lvreport(), args, data);
      EXPECT_EQ(r.status, 1) << c.what << " " << args.first().toStdString();
      EXPECT_TRUE(("\n" + r.err).contains("\nlvreport: " + path)) << c.what << ": " << r.err.toStdString();
      EXPECT_TRUE(r.err.contains(c.says)) << c.what << ": " << r.err.toStdString();
      EXPECT_FALSE(r.err.contains("no AutoReport definition is named")) << r.err.toStdString();
      EXPECT_EQ(r.out, "") << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(data / "report.pdf")) << c.what;
  }
}

// A wrong command line exits 2, as the usage says, and names what is wrong:
// an unknown option, or the option whose value is wrong. A locale other than
// 1033 or 1041 is such a value.
TEST(LvreportTest, AWrongCommandLineExits2NamingTheOption) {
  TempDir data;
  const QString pdf = QString::fromStdString((data / "report.pdf").string());
  const QString logfile = Sample("wan-t1-hdlc.dat");
  const struct {
    QStringList args;
    const char* says;
  } cases[] = {
      {{"--bogus"}, "Unknown option \"bogus\""},
      {{"--bogus", "-o", pdf, logfile}, "Unknown option \"bogus\""},
      {{"-o", pdf, "--stats", "two", logfile}, "bad value \"two\" of --stats"},
      {{"-o", pdf, "--streams", "", logfile}, "bad value \"\" of --streams"},
      {{"-o", pdf, "--stats", "-1", logfile}, "bad value \"-1\" of --stats: a whole number, 0 or more"},
      {{"-o", pdf, "--streams", "-1", logfile}, "bad value \"-1\" of --streams: a whole number, 0 or more"},
      {{"-o", pdf, "--pages", "1,x", logfile}, "bad value \"1,x\" of --pages"},
      {{"-o", pdf, "--charts", "bars", logfile}, "bad value \"bars\" of --charts"},
      {{"-o", pdf, "--locale", "1042", logfile}, "bad value \"1042\" of --locale: 1033 or 1041"},
      {{"--locale", "ja", "--list"}, "bad value \"ja\" of --locale"},
      {{"-o", pdf, "--locale"}, "Missing value after '--locale'"},
      {{"-o", pdf, "--paper", "A99", logfile},
       "bad value \"A99\" of --paper: a paper such as A4, A5, A6, Letter, Legal, B5 or ISO B5"},
      {{"-o", pdf, "--orientation", "sideways", logfile},
       "bad value \"sideways\" of --orientation: portrait or landscape"},
      {{"-o", pdf}, "usage: lvreport"},
  };
  for (const auto& c : cases) {
    const Result r = RunTool(Lvreport(), c.args, data);
    EXPECT_EQ(r.status, 2) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.says)) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("usage: lvreport")) << r.err.toStdString();
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(data / "report.pdf"));

  // A value or name as long as a book, with a terminal's escape sequence, a
  // line break and a character that turns text around: shown cut, its length
  // said, every character that does not print escaped.
  const QString longValue = "A4\x1b[2J\n" + QString(QChar(0x202E)) + QString(100'000, u'x');
  const QString shown = "\"A4\\x1b[2J\\n\\u202e" + QString(32, u'x') + "\"... (100008 characters)";
  const struct {
    QStringList args;
    int status;
    QString says;
  } unruly[] = {
      {{"-o", pdf, "--paper", longValue, logfile}, 2, "lvreport: bad value " + shown + " of --paper: a paper such as "},
      {{"-o", pdf, "--" + QString(100'000, u'q'), logfile}, 2,
       "lvreport: Unknown option \"" + QString(40, u'q') + "\"... (100000 characters)\n"},
      {{"--areport", longValue, "--pdf", pdf, logfile}, 1, "lvreport: no AutoReport definition is named " + shown},
  };
  for (const auto& u : unruly) {
    const Result r = RunTool(Lvreport(), u.args, data);
    EXPECT_EQ(r.status, u.status);
    EXPECT_TRUE(r.err.startsWith(u.says)) << r.err.left(300).toStdString();
    EXPECT_LT(r.err.size(), 1'000);
    EXPECT_FALSE(r.err.contains(QChar(0x1b)));
  }
  // A byte that is no UTF-8 text is shown as the byte it is.
  const Result latin1 = RunTool(
      "sh", {"-c", "exec \"$0\" -o \"$1\" --paper \"$(printf 'A\\351')\" \"$2\"", Lvreport(), pdf, logfile}, data);
  EXPECT_EQ(latin1.status, 2);
  EXPECT_TRUE(latin1.err.startsWith("lvreport: bad value \"A\\xe9\" of --paper")) << latin1.err.toStdString();

  const Result help = RunTool(Lvreport(), {"--help"}, data);
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.contains("--locale")) << help.out.toStdString();
}

// --locale is the locale of the whole run, whatever the registry says: the
// report's fonts are the Japanese ones with 1041 on an English machine, and
// the Western ones with 1033 on a Japanese machine; without it the registry
// decides. The offscreen windows of an AutoReport run leave no platform
// noise on stderr.
TEST(LvreportTest, TheLocaleOptionSetsTheLocaleOfTheRun) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation, testing_support::NeededFont::NotoCjk}));
  TempDir data;
  const QString pdf = QString::fromStdString((data / "report.pdf").string());
  const QString logfile = Sample("wan-t1-hdlc.dat");
  const struct {
    int registry;
    QStringList locale;
    bool japanese;
  } cases[] = {
      {1033, {"--locale", "1041"}, true},
      {1041, {"--locale", "1033"}, false},
      {1041, {}, true},
      {1033, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.registry);
    SCOPED_TRACE(c.locale.join(' ').toStdString());
    SetRegistryLocale(data, c.registry);
    std::filesystem::remove(data / "report.pdf");
    const Result r = RunTool(Lvreport(), QStringList{"-o", pdf} + c.locale + QStringList{logfile}, data);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString fonts = PdfFonts(pdf, data);
    EXPECT_EQ(fonts.contains("NotoSansCJK"), c.japanese) << fonts.toStdString();
    EXPECT_EQ(fonts.contains("Liberation"), !c.japanese) << fonts.toStdString();
  }

  SetRegistryLocale(data, 1033);
  std::filesystem::remove(data / "report.pdf");
  const Result run = RunTool(Lvreport(), {"--locale", "1041", "--areport", "Line Vitals", "--pdf", pdf, logfile}, data);
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(PdfFonts(pdf, data).contains("NotoSansCJK"));
  EXPECT_FALSE(run.err.contains("This plugin does not support")) << run.err.toStdString();
}

// A title of any script beside ideographs makes its report: the PDF carries
// the title as typed, its cover shows the ideographs, and stderr holds
// lvreport's own lines only (not the font engines' notes on each script
// they cannot shape).
TEST(LvreportTest, ATitleOfAnyScriptBesideIdeographsMakesItsReport) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk}));
  TempDir data;
  const QString pdf = QString::fromStdString((data / "report.pdf").string());
  for (const testing_support::ScriptSample& c : testing_support::kScriptSamples) {
    SCOPED_TRACE(c.script);
    const QString title = QString::fromUtf8(c.text) + QString::fromUtf8(" 東京");
    std::filesystem::remove(data / "report.pdf");
    const Result r =
        RunTool(Lvreport(), {"-o", pdf, "--pages", "1", "--stats", "1", "--title", title, Sample("wan-t1-hdlc.dat")}, data);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    for (const QString& line : r.err.split('\n', Qt::SkipEmptyParts)) {
      EXPECT_TRUE(line.startsWith("lvreport: ")) << line.toStdString();
    }
    EXPECT_EQ(RunTool("qpdf", {"--check", pdf}, data).status, 0);
    // The document information's title as written (qpdf: pdfinfo shows some
    // Indic letters of a correct title as letters of another script).
    const Result info = RunTool("qpdf", {"--json", "--json-key=qpdf", pdf}, data);
    EXPECT_TRUE(info.out.contains("\"/Title\": \"u:" + title + "\"")) << info.out.toStdString();
    const Result cover = RunTool("pdftotext", {"-f", "1", "-l", "1", pdf, "-"}, data);
    EXPECT_TRUE(cover.out.contains(QString::fromUtf8("東京"))) << cover.out.toStdString();
  }
}

// A title in each script copies back from the cover as typed: shaped
// scripts (whose reph, vowel signs before their consonants and conjuncts
// read back with letters lost), the scripts that copied back already, and
// letters drawn as boxes. Every word of the cover lies on the page.
TEST(LvreportTest, ATitleInEveryScriptCopiesBackAsTyped) {
  TempDir data;
  const QString pdf = QString::fromStdString((data / "report.pdf").string());
  const auto letters = [](QString text) { return text.remove(QRegularExpression("\\s")); };
  for (const testing_support::CopyBackSample& c : testing_support::kCopyBackSamples) {
    SCOPED_TRACE(c.script);
    const QString title = QString::fromUtf8(c.title);
    std::filesystem::remove(data / "report.pdf");
    const Result r =
        RunTool(Lvreport(), {"-o", pdf, "--pages", "1", "--stats", "1", "--title", title, Sample("wan-t1-hdlc.dat")}, data);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString cover = testing_support::PdfPageText(pdf, 1);
    EXPECT_TRUE(letters(cover).contains(letters(title))) << title.toStdString() << " read as\n" << cover.toStdString();
    const testing_support::PdfWords words = testing_support::PdfPageWords(pdf, 1);
    const QRectF page(QPointF(0, 0), words.page);
    for (const auto& [box, word] : words.words) EXPECT_TRUE(page.contains(box)) << word.toStdString();
  }
}

// A title that runs right to left, in Hebrew, Arabic, mixed with digits
// and Latin words, or in a script no installed font may hold, lies centred
// on the cover, inside the page. Hebrew and Arabic read back as typed (a
// reader orders a line of mixed directions by rules of its own, and letters
// no font holds may not read back at all).
TEST(LvreportTest, ARightToLeftTitleIsCentredOnTheCover) {
  TempDir data;
  const QString pdf = QString::fromStdString((data / "report.pdf").string());
  for (const testing_support::ScriptSample& c : testing_support::kRightToLeftSamples) {
    SCOPED_TRACE(c.script);
    const bool readsBack = &c == &testing_support::kRightToLeftSamples[0] || &c == &testing_support::kRightToLeftSamples[1];
    const QString title = QString::fromUtf8(c.text);
    std::filesystem::remove(data / "report.pdf");
    const Result r =
        RunTool(Lvreport(), {"-o", pdf, "--pages", "1", "--stats", "1", "--title", title, Sample("wan-t1-hdlc.dat")}, data);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const testing_support::PdfWords cover = testing_support::PdfPageWords(pdf, 1);
    ASSERT_EQ(cover.page, QSizeF(612, 792));
    const QRectF page(QPointF(0, 0), cover.page);
    QRectF large;  // the title, the only text of 24 points
    for (const auto& [box, word] : cover.words) {
      EXPECT_TRUE(page.contains(box)) << word.toStdString();
      if (box.height() > 20) large |= box;
    }
    ASSERT_FALSE(large.isNull());
    EXPECT_NEAR(large.center().x(), 306, 1);
    if (readsBack) {
      EXPECT_TRUE(testing_support::PdfPageText(pdf, 1).contains(title));
    }
  }
}

// Under the Japanese locale an own AutoReports.lvf whose first definition is
// named in code page 932 lists that name as written; the same file with
// --locale 1041 on an English machine too.
TEST(LvreportTest, DefinitionsNamedInCodePage932ListAsWritten) {
  TempDir data;
  std::string file = testing_support::ReadFile(QString(LUMIVAR_BIN_DIR "/AutoReportsDefault.lvf").toStdString());
  // The first record: its 8-byte ID, then its name, a 16-bit length and the bytes.
  constexpr std::size_t kName = 212 + 8;
  ASSERT_GT(file.size(), kName + 2);
  const std::size_t length = static_cast<unsigned char>(file[kName]) | static_cast<unsigned char>(file[kName + 1]) << 8;
  ASSERT_EQ(file.substr(kName + 2, length), "Line Vitals");
  const std::string japanese = "\x89\xF1\x90\xFC\x82\xCC\x8A\x54\x97\x76";  // 回線の概要
  file.replace(kName, 2 + length, std::string{static_cast<char>(japanese.size()), '\0'} + japanese);
  testing_support::WriteFile(data / "AutoReports.lvf", file);

  const QString expected = QString::fromUtf8("回線の概要\nVoice Quality\nNetwork Overview\n");
  SetRegistryLocale(data, 1041);
  Result r = RunTool(Lvreport(), {"--list"}, data);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, expected);
  EXPECT_FALSE(r.err.contains("lvreport:")) << r.err.toStdString();

  SetRegistryLocale(data, 1033);
  r = RunTool(Lvreport(), {"--list", "--locale", "1041"}, data);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, expected);
}

// The shipped definitions as the user's own file, one byte cut off its end:
// "Network Overview" is lost. --list and --areport use the two read and say
// once on stderr that the file ended before the definitions it announces.
TEST(LvreportTest, AFileOfDefinitionsCutShortIsSaidOnStderrAndTheDefinitionsReadAreUsed) {
  TempDir data;
  const std::string shipped = testing_support::ReadFile(std::string(LUMIVAR_BIN_DIR) + "/AutoReportsDefault.lvf");
  const std::filesystem::path file = data / "AutoReports.lvf";
  testing_support::WriteFile(file, shipped.substr(0, shipped.size() - 1));
  const QString said = "lvreport: " + QString::fromStdString(file.string()) +
                       " ends before the records it announces: 3 AutoReports profiles announced, 2 read.";
  const QString pdf = QString::fromStdString((data / "report.pdf").string());
  for (const QStringList& args :
       {QStringList{"--list"}, QStringList{"--areport", "Line Vitals", "--pdf", pdf, Sample("wan-t1-hdlc.dat")}}) {
    SCOPED_TRACE(args.first().toStdString());
    const Result r = RunTool(Lvreport(), args, data);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.count(said), 1) << r.err.toStdString();
    if (args.first() == "--list") {
      EXPECT_EQ(r.out, "Line Vitals\nVoice Quality\n");
    }
  }
  EXPECT_TRUE(std::filesystem::exists(data / "report.pdf"));
}

// lvreport's PDFs under the registry's locale, by both of its roads (its own
// picks, and an AutoReport played on the real windows): under 1041 every
// text, the charts' too, is in the Japanese font and the pages are A4, under
// 1033 the text is in the Liberation fonts and the pages are Letter.
TEST(LvreportTest, ChartsAndPagesFollowTheRegistrysLocale) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation, testing_support::NeededFont::NotoCjk}));
  const struct {
    std::uint32_t lcid;
    const char* font;  // every font embedded is of this family
    const char* pageSize;
  } locales[] = {
      {1041, "NotoSansCJKjp", "595.3 x 841.9 pts (A4)"},
      {1033, "LiberationSans", "612 x 792 pts (letter)"},
  };
  const QStringList logfiles = {Sample("wan-t1-hdlc.dat"), Sample("lan-ip-protocols.dat")};
  for (const auto& locale : locales) {
    TempDir data;
    SetRegistryLocale(data, static_cast<int>(locale.lcid));
    const QString pdf = QString::fromStdString((data / "report.pdf").string());
    const std::pair<const char*, QStringList> roads[] = {
        {"picks", QStringList{"-o", pdf, "--stats", "3", "--charts", "trend,summary,pie"} + logfiles},
        {"AutoReport", QStringList{"--areport", "Network Overview", "--pdf", pdf} + logfiles},
    };
    for (const auto& [road, args] : roads) {
      const std::string label = std::to_string(locale.lcid) + " " + road;
      const Result made = RunTool(Lvreport(), args, data);
      ASSERT_EQ(made.status, 0) << label << made.err.toStdString();
      const QStringList fonts = RunTool("pdffonts", {pdf}, data).out.split('\n', Qt::SkipEmptyParts).mid(2);
      ASSERT_FALSE(fonts.isEmpty()) << label;
      for (const QString& line : fonts) {
        EXPECT_TRUE(line.contains(QRegularExpression(QString("^[A-Z]{6}\\+%1(-\\w+)? ").arg(locale.font))))
            << label << ": " << line.toStdString();
      }
      EXPECT_TRUE(RunTool("pdfinfo", {pdf}, data).out.contains(locale.pageSize)) << label;
    }
  }
}

// Both roads print on the page Printer Setup keeps (paper and orientation,
// as the user's hive holds them), every page of it; --paper and
// --orientation choose another for one run, and nothing of it is kept. A
// page the report cannot be laid out on is refused, naming the paper and
// why, and nothing is written.
TEST(LvreportTest, EveryPageIsOnThePrinterSetupsPageOrTheOneTheCommandLineNames) {
  TempDir data;
  SetRegistryLocale(data, 1033);
  const QString pdf = QString::fromStdString((data / "report.pdf").string());
  const QStringList logfiles = {Sample("wan-t1-hdlc.dat")};
  const QString config = "Software\\Velmora\\Lumivar\\Config";
  const auto store = [&](const char* paper, int orientation) {
    for (const QStringList& value : {QStringList{"Paper", "sz", paper},
                                     QStringList{"Orientation", "dword", QString::number(orientation)}}) {
      const Result r = RunTool(QString(LUMIVAR_BIN_DIR) + "/lvreg", QStringList{"set", "HKCU", config} + value, data);
      ASSERT_EQ(r.status, 0) << r.err.toStdString();
    }
  };
  const struct {
    const char* paper;  // stored by Printer Setup; nullptr: nothing stored
    int orientation;
    QStringList options;
    const char* pageSize;
  } cases[] = {
      {nullptr, 0, {}, "612 x 792 pts (letter)"},
      {"A4", 2, {}, "841.9 x 595.3 pts (A4)"},
      {"Letter", 2, {}, "792 x 612 pts (letter)"},
      {"A6", 1, {}, "297.65 x 419.55 pts"},
      {"A4", 2, {"--paper", "a6", "--orientation", "portrait"}, "297.65 x 419.55 pts"},
      {"A4", 2, {"--orientation", "Portrait"}, "595.3 x 841.9 pts (A4)"},
      {"A4", 2, {"--paper", "Letter"}, "792 x 612 pts (letter)"},
      {nullptr, 0, {"--paper", "legal"}, "612 x 1008 pts"},
      // One list of papers: B5 is JIS B5 as Printer Setup keeps it and as
      // --paper names it; the ISO size is "ISO B5".
      {"B5", 1, {}, "515.9 x 728.5 pts"},
      {nullptr, 0, {"--paper", "B5"}, "515.9 x 728.5 pts"},
      {nullptr, 0, {"--paper", "JIS B5"}, "515.9 x 728.5 pts"},
      {nullptr, 0, {"--paper", "ISO B5"}, "498.9 x 708.65 pts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paper ? c.paper : "nothing stored");
    SCOPED_TRACE(c.options.join(' ').toStdString());
    std::filesystem::remove(data / "registry" / "HKEY_CURRENT_USER.reg");
    if (c.paper) store(c.paper, c.orientation);
    const std::pair<const char*, QStringList> roads[] = {
        {"picks", QStringList{"-o", pdf} + c.options + logfiles},
        {"AutoReport", QStringList{"--areport", "Line Vitals", "--pdf", pdf} + c.options + logfiles},
    };
    for (const auto& [road, args] : roads) {
      SCOPED_TRACE(road);
      std::filesystem::remove(data / "report.pdf");
      const Result made = RunTool(Lvreport(), args, data);
      ASSERT_EQ(made.status, 0) << made.err.toStdString();
      const QStringList sizes = testing_support::PdfPageSizes(pdf);
      EXPECT_GE(sizes.size(), 3);
      EXPECT_EQ(sizes.filter(c.pageSize).size(), sizes.size()) << sizes.join(", ").toStdString();
    }
    const Result kept = RunTool(QString(LUMIVAR_BIN_DIR) + "/lvreg", {"get", "HKCU", config, "Paper"}, data);
    EXPECT_EQ(kept.out.trimmed(), c.paper ? c.paper : "");
  }

  const std::pair<const char*, QStringList> refused[] = {
      {"picks", QStringList{"-o", pdf, "--paper", "A9"} + logfiles},
      {"AutoReport", QStringList{"--areport", "Line Vitals", "--pdf", pdf, "--paper", "A9"} + logfiles},
  };
  std::filesystem::remove(data / "registry" / "HKEY_CURRENT_USER.reg");
  for (const auto& [road, args] : refused) {
    SCOPED_TRACE(road);
    std::filesystem::remove(data / "report.pdf");
    const Result r = RunTool(Lvreport(), args, data);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("lvreport: The report cannot be laid out on A9 portrait (1.46 x 2.05 in): a page 1.46 in "
                               "(37 mm) wide leaves no room"))
        << r.err.toStdString();
    EXPECT_FALSE(std::filesystem::exists(data / "report.pdf"));
  }
}

// A paper of the printer's own that Printer Setup keeps is judged as it is,
// never put in the place of another: one too low for two charts a page
// prints one a page, as with --one-per-page; one too low to print even one
// readable is refused, naming the paper and why, and nothing is written.
TEST(LvreportTest, APaperOfThePrintersOwnIsJudgedAsItIs) {
  TempDir data;
  SetRegistryLocale(data, 1033);
  const QString config = "Software\\Velmora\\Lumivar\\Config";
  const auto storeStrip = [&](int heightTwips) {
    // A strip of a printer's own, 8 inches long, across.
    for (const QStringList& value :
         {QStringList{"Paper", "sz", "Strip"}, QStringList{"PaperWidth", "dword", QString::number(heightTwips)},
          QStringList{"PaperHeight", "dword", "11520"}, QStringList{"Orientation", "dword", "2"}}) {
      const Result r = RunTool(QString(LUMIVAR_BIN_DIR) + "/lvreg", QStringList{"set", "HKCU", config} + value, data);
      ASSERT_EQ(r.status, 0) << r.err.toStdString();
    }
  };
  const QString pdf = QString::fromStdString((data / "report.pdf").string());
  const QStringList run = {"-o", pdf, Sample("wan-t1-hdlc.dat")};

  storeStrip(5040);  // 3.5 inches high
  const Result low = RunTool(Lvreport(), QStringList{"--one-per-page"} + run, data);
  EXPECT_EQ(low.status, 1);
  EXPECT_TRUE(low.err.startsWith("lvreport: The report cannot be laid out on Strip landscape (8.00 x 3.50 in): a "
                                 "page 3.50 in (89 mm) high prints its charts too small to read"))
      << low.err.toStdString();
  EXPECT_FALSE(std::filesystem::exists(data / "report.pdf"));

  storeStrip(7200);  // 5 inches high
  for (const QStringList& layout : {QStringList{}, QStringList{"--one-per-page"}}) {
    SCOPED_TRACE(layout.join(' ').toStdString());
    std::filesystem::remove(data / "report.pdf");
    const Result made = RunTool(Lvreport(), layout + run, data);
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    const QStringList sizes = testing_support::PdfPageSizes(pdf);
    EXPECT_GE(sizes.size(), 3);
    EXPECT_EQ(sizes.filter("576 x 360 pts").size(), sizes.size()) << sizes.join(", ").toStdString();
  }
}

// A page the report cannot be laid out on is refused before any logfile is
// read or chart drawn, on either road: the refusal is all that is said, where
// charts that the run would leave out would otherwise be named first, and a
// logfile that cannot be read is not come to.
TEST(LvreportTest, APageIsRefusedBeforeAnyLogfileIsReadOrChartDrawn) {
  TempDir data;
  SetRegistryLocale(data, 1033);
  const QString pdf = QString::fromStdString((data / "report.pdf").string());
  const QString refusal =
      "lvreport: The report cannot be laid out on A9 portrait (1.46 x 2.05 in): a page 1.46 in (37 mm) wide leaves no "
      "room for the lines of its contents and the table of its cover; the report needs a page more than 3.04 in (77 "
      "mm) wide. Choose a larger paper in File > Printer Setup.\n";
  const QString ports = Sample("wan-8port-t1-frame-relay.dat");
  // The three peaks this logfile lacks would be named as left out.
  const Result made = RunTool(Lvreport(), {"-o", pdf, "--pages", "2", "--stats", "12", ports}, data);
  ASSERT_EQ(made.status, 0) << made.err.toStdString();
  ASSERT_TRUE(made.err.contains("lvreport: chart left out (no data): ")) << made.err.toStdString();
  std::filesystem::remove(data / "report.pdf");
  const struct {
    const char* what;
    QStringList args;
  } cases[] = {
      {"charts left out", {"-o", pdf, "--paper", "A9", "--pages", "2", "--stats", "12", ports}},
      {"a logfile that cannot be read", {"-o", pdf, "--paper", "A9", QString::fromStdString((data / "gone.dat").string())}},
      {"AutoReport", {"--areport", "Line Vitals", "--pdf", pdf, "--paper", "A9", ports}},
      {"AutoReport, a logfile that cannot be read",
       {"--areport", "Line Vitals", "--pdf", pdf, "--paper", "A9", QString::fromStdString((data / "gone.dat").string())}},
  };
  for (const auto& c : cases) {
    const Result r = RunTool(Lvreport(), c.args, data);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, refusal) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_FALSE(std::filesystem::exists(data / "report.pdf")) << c.what;
  }
}

// Every page --pages names is looked for once the logfiles are read, before
// any is charted: a page they lack is all that is said (status 2), where the
// pages named before it would otherwise be charted and the charts they leave
// out named first.
TEST(LvreportTest, APageTheLogfilesLackIsSaidBeforeAnyChartIsDrawn) {
  TempDir data;
  const QString pdf = QString::fromStdString((data / "report.pdf").string());
  const QString ports = Sample("wan-8port-t1-frame-relay.dat");
  const struct {
    const char* pages;
    const char* lacked;
  } cases[] = {{"2,999", "999"}, {"999,2", "999"}, {"2,0,999", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pages);
    const Result r = RunTool(Lvreport(), {"-o", pdf, "--pages", c.pages, "--stats", "12", ports}, data);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, QString("lvreport: no measurement page %1\n").arg(c.lacked));
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(data / "report.pdf"));
  }
}

// The lowest word box pdftotext finds on any page of the PDF, in points:
// the height of its smallest words.
double SmallestWordHeight(const QString& pdf) {
  const QString out = testing_support::ToolOutput("pdftotext", {"-bbox", pdf, "-"});
  const QRegularExpression word("<word xMin=\"[-\\d.]+\" yMin=\"([-\\d.]+)\" xMax=\"[-\\d.]+\" yMax=\"([-\\d.]+)\">");
  double smallest = 0;
  for (auto it = word.globalMatch(out); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const double height = m.captured(2).toDouble() - m.captured(1).toDouble();
    if (smallest == 0 || height < smallest) smallest = height;
  }
  return smallest;
}

// Charts print no smaller than two to a page of A6 upright, the smallest
// paper the report takes: Statement across, too low for two such, takes
// one a page, whose words are no smaller than A6's; A6 across, too low for
// even one, is refused, naming the paper and why, and nothing is written.
TEST(LvreportTest, ChartsPrintNoSmallerThanOnA6Upright) {
  TempDir data;
  SetRegistryLocale(data, 1033);
  const QString pdf = QString::fromStdString((data / "report.pdf").string());
  const QStringList logfiles = {Sample("wan-t1-hdlc.dat")};
  const auto smallestWords = [&](const QStringList& page) {
    std::filesystem::remove(data / "report.pdf");
    const Result made = RunTool(Lvreport(), QStringList{"-o", pdf, "--stats", "2"} + page + logfiles, data);
    EXPECT_EQ(made.status, 0) << made.err.toStdString();
    return SmallestWordHeight(pdf);
  };
  const double onA6 = smallestWords({"--paper", "A6"});
  ASSERT_GT(onA6, 0);
  EXPECT_GE(smallestWords({"--paper", "Statement", "--orientation", "landscape"}), onA6);

  std::filesystem::remove(data / "report.pdf");
  const Result refused =
      RunTool(Lvreport(), QStringList{"-o", pdf, "--paper", "A6", "--orientation", "landscape"} + logfiles, data);
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(refused.err.contains("lvreport: The report cannot be laid out on A6 landscape (5.83 x 4.13 in): a page "
                                   "4.13 in (105 mm) high prints its charts too small to read"))
      << refused.err.toStdString();
  EXPECT_FALSE(std::filesystem::exists(data / "report.pdf"));
}

// The cover of the eight sample logfiles in the Japanese locale keeps to
// one page of A5 across, every logfile's name whole on it; the contents
// begin on the next.
TEST(LvreportTest, TheJapaneseCoverOfEightLogfilesKeepsToOneA5PageAcross) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation, testing_support::NeededFont::NotoCjk}));
  TempDir data;
  SetRegistryLocale(data, 1041);
  const QString pdf = QString::fromStdString((data / "report.pdf").string());
  const QStringList names = {"wan-8port-t1-frame-relay.dat", "lan-ip-protocols.dat", "lan-ethernet-nodes.dat",
                             "frame-relay-dlci-cir.dat",     "atm-oc3-bert.dat",     "frame-relay-lmi.dat",
                             "atm-cell-loss-delay.dat",      "analog_psqm_echo.log"};
  QStringList args = {"-o", pdf, "--stats", "1", "--charts", "summary", "--paper", "A5", "--orientation", "landscape"};
  for (const QString& name : names) args << Sample(name.toLatin1().constData());
  const Result made = RunTool(Lvreport(), args, data);
  ASSERT_EQ(made.status, 0) << made.err.toStdString();
  QStringList cover;
  for (const auto& [box, word] : testing_support::PdfPageWords(pdf, 1).words) cover << word;
  for (const QString& name : names) EXPECT_TRUE(cover.contains(name)) << name.toStdString();
  EXPECT_TRUE(cover.contains("Custom"));
  EXPECT_TRUE(testing_support::PdfPageText(pdf, 2).startsWith("Table of Contents"));
}

// The shipped definitions as the user's own file, "Line Vitals" charting
// the peaks of the three busiest ports too, one statistic a chart: the
// 8-port sample logs no peaks for them. The chapter's name holds a
// terminal's escape sequence.
void WritePortPeaksDefinition(const TempDir& data) {
  const std::string shipped = testing_support::ReadFile(std::string(LUMIVAR_BIN_DIR) + "/AutoReportsDefault.lvf");
  settings::ProfileFileContents file;
  ASSERT_EQ(settings::ReadProfileFile(shipped, file), settings::ProfileReadResult::Ok);
  settings::AReportDefinition& lineVitals = file.Records.AReports.at(0);
  ASSERT_EQ(lineVitals.Name, "Line Vitals");
  settings::AReportChapter& ports = lineVitals.Chapters.at(1);
  ASSERT_EQ(ports.MeasType, 12);
  ports.Name = "Ports \x1b[2J";
  settings::AReportChart& slot = ports.Charts[0];
  slot.StatIds = {{9200, 0}, {9201, 0}, {9204, 0}, {9209, 0}};  // in the catalogue's order
  slot.StatCount = 4;
  slot.Sort = 1;
  slot.StreamSelect = 1;  // the Top N
  slot.TopNCount = 3;
  slot.ChartsToAdd = 0;  // trends
  testing_support::WriteFile(data / "AutoReports.lvf", settings::WriteProfileFile(file.Header, file.Kind, file.Records));
}

// Both roads name on stderr, one line each, every chart they leave out of
// the report and why, and the count on stdout is of the charts in it. A run
// that leaves nothing out says nothing of it. A report that would hold no
// chart at all is not written (status 1, said). A benchmark page adds its
// own charts whatever chart types are asked for.
TEST(LvreportTest, ChartsLeftOutAreNamedOnStderr) {
  TempDir data;
  WritePortPeaksDefinition(data);
  const QString pdf = QString::fromStdString((data / "report.pdf").string());
  const QString ports = Sample("wan-8port-t1-frame-relay.dat");
  const QStringList peaks = {"Peak Line Utilization", "Peak Bit Rate", "Peak Frame Rate"};
  QStringList picked;  // as lvreport's own road names them
  QStringList played;  // as the AutoReport's chapter and slot name them
  for (const QString& peak : peaks) {
    picked << "Multiport Vitals: " + peak;
    played << "Ports ?[2J: Utilization : " + peak + " (Top 1 - 3 Multiport Vitals)";  // the escape made harmless
  }
  const struct {
    const char* what;
    QStringList args;
    int status;
    const char* out;  // how stdout begins
    QStringList leftOut;  // "<section>: <caption>", each left out for the reason below
    const char* reason = "no data";
  } cases[] = {
      {"three peaks", {"-o", pdf, "--pages", "2", "--stats", "12", ports}, 0, "9 charts in 1 section, ", picked},
      {"nothing left out", {"-o", pdf, "--pages", "2", "--stats", "1", ports}, 0, "1 chart in 1 section, ", {}},
      {"a page named twice", {"-o", pdf, "--pages", "2,2", "--stats", "1", ports}, 0, "1 chart in 1 section, ", {}},
      // A bit error rate of 0 throughout: its series hold values, the pie no slice.
      {"a pie of zeros alone", {"-o", pdf, "--charts", "pie", "--stats", "1", Sample("atm-oc3-bert.dat")}, 1, "",
       {"BERT: Bit Error Rate Pie"}, "all values 0"},
      {"benchmark summaries", {"-o", pdf, "--charts", "summary", Sample("lan-benchmark.dat")}, 0,
       "2 charts in 1 section, ", {}},
      {"AutoReport", {"--areport", "Line Vitals", "--pdf", pdf, ports}, 0, "7 charts in 2 sections: ", played},
      {"AutoReport, nothing left out", {"--areport", "Network Overview", "--pdf", pdf, ports}, 0,
       "18 charts in 2 sections: ", {}},
      // No chapter of voice measurements finds one in a WAN logfile.
      {"AutoReport without a chart", {"--areport", "Voice Quality", "--pdf", pdf, Sample("wan-t1-hdlc.dat")}, 1, "",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(data / "report.pdf");
    const Result r = RunTool(Lvreport(), c.args, data);
    SCOPED_TRACE(("stdout: " + r.out + "stderr: " + r.err).toStdString());
    EXPECT_EQ(r.status, c.status);
    if (c.status == 0) {
      EXPECT_TRUE(r.out.startsWith(c.out));
    } else {
      EXPECT_EQ(r.out, "");
    }
    QStringList said;
    for (const QString& line : r.err.split('\n')) {
      if (line.contains("left out")) said << line;
    }
    QStringList expected;
    for (const QString& chart : c.leftOut) expected << QString("lvreport: chart left out (%1): ").arg(c.reason) + chart;
    EXPECT_EQ(said.join('\n'), expected.join('\n'));
    EXPECT_EQ(r.err.contains("no PDF was written"), c.status == 1);
    EXPECT_EQ(std::filesystem::exists(data / "report.pdf"), c.status == 0);
  }
}

}  // namespace
