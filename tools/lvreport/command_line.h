// lvreport's command line: what a run is asked to do, read and checked
// before any work. A wrong command line is said on stderr, naming the option
// and showing its value cut and escaped, with the usage
// (kExitWrongCommandLine).
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lvreport {

// What the picks road charts.
struct Picks {
  std::vector<std::int32_t> pages;  // empty: every page
  int stats = 2;                    // statistics picked per page
  int streams = 3;                  // streams picked on pages with streams
  std::vector<std::int16_t> chartTypes{0};
  bool together = false;
};

// The report's layout, as the command line changes the built-in one.
struct LayoutChoice {
  std::optional<QString> title;
  bool onePerPage = false;
  bool noContents = false;
  bool noGlossary = false;
};

struct CommandLine {
  enum class Mode {
    Report,       // -o: the picks road
    ListPages,    // --list-pages
    AReport,      // --areport NAME --pdf FILE
    ListAReports  // --list
  };
  Mode mode = Mode::Report;
  std::optional<QString> pdf;  // -o or --pdf, where the run writes one
  QString areport;  // the definition's name
  QStringList logfiles;
  Picks picks;
  LayoutChoice layout;
  std::optional<int> locale;  // 1033 or 1041
  // The page of this run, where it is not Printer Setup's.
  std::optional<QPageSize> paper;
  std::optional<QPageLayout::Orientation> orientation;
};

// The exit status of a run whose command line is wrong.
inline constexpr int kExitWrongCommandLine = 2;

// Reads `arguments` (argv[0] first). Nothing when the command line is wrong,
// which has been said; --help shows the help and ends the program with
// status 0.
std::optional<CommandLine> ReadCommandLine(const QStringList& arguments);

// A value from the command line as a message shows it: in double quotes, a
// character that does not print (a control character, a byte that is no
// UTF-8 text) escaped ("\n", "\x1b", "\u202e"), and a value longer than
// kShownLength characters cut, its length said: "\"A4A4...\"... (100000
// characters)".
inline constexpr qsizetype kShownLength = 40;
std::string Shown(const QString& value);

}  // namespace lvreport
