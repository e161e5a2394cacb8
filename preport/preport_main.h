// Adding to the printed report and building it.
//
// AddToPReport files one element under the section of the current
// measurement page (or, during an AutoReport run, of the chapter being run):
// the chart the page shows, exported as an SVG picture into the private
// picture folder, or an image file the user chooses. BuildPReport turns the
// sections into one document in a fixed order and previews, prints or saves
// it as PDF.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "platform/atomic_file.h"

namespace preport {

enum class AddKind : std::int16_t { Chart = 0, Image = 1 };
enum class Output : std::int16_t { Preview = 0, Print = 1, Pdf = 2 };

// Why a chart was not added.
enum class LeftOutReason : std::int16_t {
  NoChart,   // the page shows no graph of its chart type (nothing was charted there)
  NoData,    // its series hold no value: it would say only "No data"
  AllZero,   // a pie whose values are all 0: no slice to draw
  NotSaved,  // its picture could not be written (a message says so too)
};

// A chart left out of the report, named as the report would have named it:
// the title of its section (measurement page, or chapter during an
// AutoReport run) and its caption.
struct LeftOutChart {
  QString Section;
  QString Caption;
  LeftOutReason Reason = LeftOutReason::NoData;

  bool operator==(const LeftOutChart&) const = default;
};

// Why, in a few words: "no data".
QString LeftOutReasonText(LeftOutReason reason);
// How many charts were left out: "1 chart", "3 charts".
QString LeftOutCount(const std::vector<LeftOutChart>& leftOut);
// Why they were left out: "no data", or "no data: 2, nothing to draw: 1"
// when the reasons differ.
QString LeftOutReasons(const std::vector<LeftOutChart>& leftOut);

// The export height (twips, width 10800) of a chart of `subsets` series on
// `axes` stacked axes (0 for a pie).
int ExportHeight(int subsets, int axes);

// Adds one element; false when nothing was added (graph not shown, chart
// without any value, image dialog cancelled, export failed; the last says
// so). A chart not added is described in `leftOut` when given (a cancelled
// image leaves it alone).
bool AddToPReport(AddKind kind, LeftOutChart* leftOut = nullptr);

// The index (1-based) of the section for the element being added; appends
// it when there is none.
std::int32_t FindOrAddPRSection();

// The program as the creator of the PDFs it writes: "Lumivar 4.6.4".
QString PdfCreator();

// Builds the document and shows, prints or saves it. For Pdf with a path,
// the file is written there without asking (tools); otherwise the save
// dialog asks. False when the document could not be made or the output
// failed or was cancelled. For Pdf, `pdf` (when given) tells what became of
// the file: a PDF in place whose folder could not be flushed is Unconfirmed
// (and the build true).
bool BuildPReport(Output output, const QString& pdfPath = {}, platform::WriteResult* pdf = nullptr);

}  // namespace preport
