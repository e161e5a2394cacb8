/*
 * Turns lvreport's arguments into a CommandLine, with every check done before any work. Options
 * declares each option and registers it with a QCommandLineParser. ReadCommandLine parses the
 * arguments, handles --help, then hands the parser to a Reader that fills in picks, locale, page,
 * layout and mode in that order. Every failure is reported through WrongCommandLine, which prints
 * the reason and the usage and returns false, so a reader can return its result directly. Shown
 * and Escaped quote and escape a user's value and cut it short inside these messages.
 */
#include "command_line.h"

#include <QCommandLineParser>

#include <iostream>
#include <unordered_set>

#include "document/program_printer.h"
#include "shell/road/file_importer.h"

namespace lvreport {
namespace {

constexpr const char* kUsage =
    "usage: lvreport -o report.pdf [options] <logfile> [... at most 8]\n"
    "       lvreport --areport NAME --pdf report.pdf <logfile> [... at most 8]\n"
    "       lvreport --list\n"
    "       lvreport --help\n";

// As many logfiles as a report has file slots.
constexpr auto kMostLogfiles = static_cast<qsizetype>(shell::kFileSlotCount);

// Says a wrong command line: what is wrong, then the usage. False, the
// reading's answer.
bool WrongCommandLine(const std::string& what) {
  // An empty reason prints only the usage; ReadMode passes one when logfiles, --pdf or -o are
  // missing.
  if (!what.empty()) std::cerr << "lvreport: " << what << "\n";
  std::cerr << kUsage;
  return false;
}

// One character as a message shows it: itself when it prints, else escaped.
// A byte that is no UTF-8 text came as a lone surrogate (U+DC80 + byte).
QString Escaped(char32_t c) {
  // Common control characters get their C escapes; every other character that does not print is
  // shown by its code.
  switch (c) {
    case U'\n': return QStringLiteral("\\n");
    case U'\r': return QStringLiteral("\\r");
    case U'\t': return QStringLiteral("\\t");
    default: break;
  }
  if (QChar::isPrint(c)) return QString::fromUcs4(&c, 1);
  // A lone surrogate U+DC80..U+DCFF stands for a raw byte: U+DC9B becomes 0x9B and is shown as
  // "\x9b".
  if (c >= 0xDC80 && c <= 0xDCFF) c -= 0xDC00;
  const auto code = static_cast<uint>(c);
  return c <= 0xFF ? QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'))
                   : QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
}

// The options the parser knows, each a member so that the reading below
// names them.
struct Options {
  // BadValue names an option by its last name, so a bad -o value is reported as --output.
  QCommandLineOption out{{QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("the PDF file"),
                         QStringLiteral("file")};
  QCommandLineOption pages{QStringLiteral("pages"), QStringLiteral("measurement pages to chart (1,3); all"),
                           QStringLiteral("list")};
  // The fourth argument is the default, so the value of --stats is "2" when it is not given and
  // still goes through ReadCount; --streams and --charts work the same way.
  QCommandLineOption stats{QStringLiteral("stats"), QStringLiteral("statistics picked per page (2)"), QStringLiteral("n"),
                           QStringLiteral("2")};
  QCommandLineOption streams{QStringLiteral("streams"), QStringLiteral("busiest streams picked (3)"),
                             QStringLiteral("n"), QStringLiteral("3")};
  QCommandLineOption types{QStringLiteral("charts"), QStringLiteral("chart types: trend,summary,pie (trend)"),
                           QStringLiteral("list"), QStringLiteral("trend")};
  QCommandLineOption together{QStringLiteral("together"), QStringLiteral("chart statistics together")};
  QCommandLineOption title{QStringLiteral("title"), QStringLiteral("the report's title"), QStringLiteral("text")};
  QCommandLineOption onePerPage{QStringLiteral("one-per-page"), QStringLiteral("one chart per page")};
  QCommandLineOption noContents{QStringLiteral("no-contents"), QStringLiteral("no table of contents")};
  QCommandLineOption noGlossary{QStringLiteral("no-glossary"), QStringLiteral("no glossary pages")};
  QCommandLineOption locale{QStringLiteral("locale"),
                            QStringLiteral("the locale of the run, 1033 or 1041: texts, fonts and the code page of "
                                           "the profile files (the registry's LCID)"),
                            QStringLiteral("id")};
  QCommandLineOption listPages{QStringLiteral("list-pages"), QStringLiteral("list the measurement pages and stop")};
  QCommandLineOption areport{QStringLiteral("areport"), QStringLiteral("run this AutoReport definition (with --pdf)"),
                             QStringLiteral("name")};
  QCommandLineOption pdf{QStringLiteral("pdf"), QStringLiteral("the PDF file of --areport"), QStringLiteral("file")};
  QCommandLineOption listAReports{QStringLiteral("list"), QStringLiteral("list the AutoReport definitions")};
  QCommandLineOption paper{QStringLiteral("paper"),
                           QStringLiteral("the paper of this run: A4, A5, A6, Letter, Legal, B5 (JIS B5), ISO B5, "
                                          "... by the name Printer Setup shows or its key (the one Printer Setup "
                                          "chose, else the locale's)"),
                           QStringLiteral("name")};
  QCommandLineOption orientation{QStringLiteral("orientation"),
                                 QStringLiteral("the orientation of this run: portrait or landscape (the one Printer "
                                                "Setup chose, else portrait)"),
                                 QStringLiteral("way")};

  // Every option must be registered before parse, or parse rejects it as unknown.
  void AddTo(QCommandLineParser& parser) const {
    parser.addOptions({out, pages, stats, streams, types, together, title, onePerPage, noContents, noGlossary, locale,
                       listPages, areport, pdf, listAReports, paper, orientation});
  }
};

// Reads the values of the options; a wrong one is said, and false returned.
class Reader {
 public:
  Reader(const QCommandLineParser& parser, const Options& options) : parser_(parser), o_(options) {}

  // Readers run in order and the first failure stops the rest; ReadLayout cannot fail, and the
  // mode is decided last.
  bool Read(CommandLine& line) {
    if (!ReadPicks(line.picks) || !ReadLocale(line.locale) || !ReadPage(line)) return false;
    ReadLayout(line.layout);
    return ReadMode(line);
  }

 private:
  bool BadValue(const QCommandLineOption& option, const char* wanted) const {
    // For example: bad value "x" of --stats: a whole number, 0 or more.
    return WrongCommandLine("bad value " + Shown(parser_.value(option)) + " of --" +
                            option.names().constLast().toStdString() + ": " + wanted);
  }

  bool ReadCount(const QCommandLineOption& option, int& count) const {
    bool ok = false;
    // toInt fails on "" or "abc"; "-1" parses but is then refused as negative.
    count = parser_.value(option).toInt(&ok);
    if (ok && count >= 0) return true;
    return BadValue(option, "a whole number, 0 or more");
  }

  bool ReadPicks(Picks& picks) const {
    if (!ReadCount(o_.stats, picks.stats) || !ReadCount(o_.streams, picks.streams)) return false;
    // --pages is read only when given, so its list stays empty, which means every page.
    if (parser_.isSet(o_.pages) && !ReadPages(picks.pages)) {
      return BadValue(o_.pages, "page numbers separated by commas");
    }
    if (!ReadChartTypes(picks.chartTypes)) return BadValue(o_.types, "trend, summary or pie, separated by commas");
    picks.together = parser_.isSet(o_.together);
    return true;
  }

  // The numbers of a list, each once, in the order first named ("2,1,2" is 2, 1).
  bool ReadPages(std::vector<std::int32_t>& pages) const {
    bool ok = true;
    std::unordered_set<std::int32_t> named;
    // Empty parts are skipped ("1,,3" gives 1 and 3), and each part is trimmed. A single part that
    // is not a number rejects the whole list.
    for (const QString& part : parser_.value(o_.pages).split(u',', Qt::SkipEmptyParts)) {
      bool good = false;
      const int n = part.trimmed().toInt(&good);
      ok = ok && good;
      if (named.insert(n).second) pages.push_back(n);
    }
    return ok;
  }

  bool ReadChartTypes(std::vector<std::int16_t>& types) const {
    // The list is cleared so that Picks' default {0} does not stay in front; with no --charts the
    // default "trend" gives {0} again.
    types.clear();
    for (const QString& type : parser_.value(o_.types).split(u',', Qt::SkipEmptyParts)) {
      if (type == QStringLiteral("trend")) types.push_back(0);
      else if (type == QStringLiteral("summary")) types.push_back(1);
      else if (type == QStringLiteral("pie")) types.push_back(2);
      else return false;
    }
    // A list that names no type at all, such as ",", is refused; a repeated type is kept twice.
    return !types.empty();
  }

  bool ReadLocale(std::optional<int>& locale) const {
    if (!parser_.isSet(o_.locale)) return true;
    const QString id = parser_.value(o_.locale).trimmed();
    // The id is compared as text after trimming, so " 1041" passes but "01041" does not.
    if (id != QStringLiteral("1033") && id != QStringLiteral("1041")) return BadValue(o_.locale, "1033 or 1041");
    locale = id.toInt();
    return true;
  }

  bool ReadPage(CommandLine& line) const {
    if (parser_.isSet(o_.paper)) {
      line.paper = doc::PaperNamed(parser_.value(o_.paper));
      // An unknown paper name leaves line.paper empty, which is how the failure is detected here.
      if (!line.paper) return BadValue(o_.paper, "a paper such as A4, A5, A6, Letter, Legal, B5 or ISO B5");
    }
    if (parser_.isSet(o_.orientation)) {
      // Trimmed and lower-cased first, so "Landscape " is accepted.
      const QString way = parser_.value(o_.orientation).trimmed().toLower();
      if (way == QStringLiteral("portrait")) line.orientation = QPageLayout::Portrait;
      else if (way == QStringLiteral("landscape")) line.orientation = QPageLayout::Landscape;
      else return BadValue(o_.orientation, "portrait or landscape");
    }
    return true;
  }

  void ReadLayout(LayoutChoice& layout) const {
    if (parser_.isSet(o_.title)) layout.title = parser_.value(o_.title);
    layout.onePerPage = parser_.isSet(o_.onePerPage);
    layout.noContents = parser_.isSet(o_.noContents);
    layout.noGlossary = parser_.isSet(o_.noGlossary);
  }

  // What the run does, and the files it needs for it.
  bool ReadMode(CommandLine& line) const {
    line.logfiles = parser_.positionalArguments();
    const bool listing = parser_.isSet(o_.listAReports);
    // --list needs no logfiles; every other mode needs 1 to kMostLogfiles of them.
    if (!listing && (line.logfiles.isEmpty() || line.logfiles.size() > kMostLogfiles)) return WrongCommandLine({});
    if (parser_.isSet(o_.areport)) {
      // --areport without --pdf is refused even when --list would win below.
      if (!parser_.isSet(o_.pdf)) return WrongCommandLine({});
      line.areport = parser_.value(o_.areport);
      line.pdf = parser_.value(o_.pdf);
    }
    // Precedence: --list, then --areport, then --list-pages, then -o; -o is required, and read,
    // only in the plain report mode.
    if (listing) {
      line.mode = CommandLine::Mode::ListAReports;
    } else if (parser_.isSet(o_.areport)) {
      line.mode = CommandLine::Mode::AReport;
    } else if (parser_.isSet(o_.listPages)) {
      line.mode = CommandLine::Mode::ListPages;
    } else {
      if (!parser_.isSet(o_.out)) return WrongCommandLine({});
      line.mode = CommandLine::Mode::Report;
      line.pdf = parser_.value(o_.out);
    }
    return true;
  }

  // Both are references, so a Reader must not outlive the parser or options; ReadCommandLine uses
  // it only as a temporary.
  const QCommandLineParser& parser_;
  const Options& o_;
};

// An unknown option is named as the person wrote it, shown as a value is.
std::string ParseError(const QCommandLineParser& parser) {
  const QStringList unknown = parser.unknownOptionNames();
  // Unknown names are shown through Shown, so control characters in them are escaped; any other
  // parse error, such as a missing value, uses Qt's own text.
  if (!unknown.isEmpty()) return "Unknown option " + Shown(unknown.front());
  return parser.errorText().toStdString();
}

}  // namespace

std::string Shown(const QString& value) {
  QString shown;
  qsizetype count = 0;
  // The loop counts code points and keeps counting past kShownLength, so the full length can be
  // reported even though only the first 40 characters are escaped into the output.
  for (qsizetype i = 0; i < value.size(); ++i, ++count) {
    char32_t c = value.at(i).unicode();
    // A valid surrogate pair is joined and counted as one character; a lone surrogate stays single
    // and reaches Escaped as itself.
    if (QChar::isHighSurrogate(c) && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(value.at(i), value.at(i + 1));
      ++i;
    }
    if (count < kShownLength) shown += Escaped(c);
  }
  std::string out = "\"" + shown.toStdString() + "\"";
  // A value of exactly 40 characters gets no suffix; one of 41 shows 40 and "... (41 characters)".
  if (count > kShownLength) out += "... (" + std::to_string(count) + " characters)";
  return out;
}

std::optional<CommandLine> ReadCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Logfiles to a printed report in PDF.\n"
      "Exit status:\n"
      "  0  the PDF was written (or the pages or definitions listed)\n"
      "  1  the report could not be made (one without any chart among them) or the PDF\n"
      "     could not be written\n"
      "  2  a wrong command line\n"
      "  4  the PDF was written, but the disk reported an error while confirming it;\n"
      "     it may not survive a power failure"));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("logfiles"), QStringLiteral("up to eight logfiles"));
  const Options options;
  options.AddTo(parser);
  // An unknown option, or one without its value, is a wrong command line.
  if (!parser.parse(arguments)) {
    WrongCommandLine(ParseError(parser));
    return std::nullopt;
  }
  // showHelp prints the help and ends the process with status 0, so the rest of this function is
  // never reached.
  if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
  CommandLine line;
  if (!Reader(parser, options).Read(line)) return std::nullopt;
  return line;
}

}  // namespace lvreport
