// What a text really costs to lay out, measured before it enters a box.
//
// The estimate of text_extent.h is quick and sees a text's length from its
// fonts' tables, but only for the shapes it models: a text it misjudges can
// still freeze the box or print for minutes. So a text from a file, a paste
// or a drop that the estimate lets through is laid out once more in full, as
// a RichTextBox shows it (at the box's width) and as the document prints it
// (pages of PrintRichText, drawn into a PDF that is thrown away), in a
// disposable process: the program itself, started again with
// kLayoutProbeArgument. The child has a cap on its processor time, a
// deadline and a memory cap; past one, or longer than kMaxTextPages pages,
// the text is refused. A child
// that crashes, hangs, is killed or answers anything unexpected refuses the
// text too, with the reason.
//
// The child reads the text (as RTF, behind a one-line header) from its
// standard input, a private file the parent writes, and answers one line on
// its standard output. A program that serves the mode calls
// ServeLayoutProbe from its main() before it shows anything, and installs
// where the child runs (ScopedLayoutProbe). Without one installed (tools,
// tests of other things) no check runs: the estimate alone decides.
#pragma once

#include <QString>
#include <QStringList>

class QTextEdit;

#include <chrono>
#include <cstddef>
#include <functional>
#include <system_error>

#include "platform/document/rich_text.h"

namespace platform::doc {

// The argument that starts a program as the layout check.
inline constexpr char kLayoutProbeArgument[] = "--lumivar-layout-probe";

// Why the layout check refused a text (other than its length, which is
// RichTextError::TooLong).
enum class LayoutProbeError { TooSlow = 1, TooMuchMemory, Failed };
const std::error_category& LayoutProbeErrorCategory();
std::error_code make_error_code(LayoutProbeError e);

// Where and within what the child runs.
struct LayoutProbeProgram {
  QString executable;
  // The first is kLayoutProbeArgument; a test may add its own after it.
  QStringList arguments;
  // The processor time the child may take (RLIMIT_CPU): what laying the
  // text out costs, however busy the machine is. An ordinary text of a few
  // pages takes about a quarter of a second, the largest texts the
  // estimate lets through a second or two.
  std::chrono::seconds processorTime{5};
  // From its start to its answer, for a child that waits instead of working.
  std::chrono::milliseconds deadline{15000};
  // The child's address space (setrlimit): the program itself takes less
  // than 200 MB of it, the largest texts the estimate lets through a few
  // hundred more.
  std::size_t memoryBytes = std::size_t{1} << 30;
};

// What a text costs to lay out: its pages as printed, and the height the
// box lays it out in, in pages of kMeasurePageHeight.
struct LayoutCost {
  int printedPages = 0;
  double boxPages = 0;
  bool WithinLimits() const;
};

// Lays the text out in this process, in a RichTextBox `boxWidthInches`
// wide (never narrower than kMeasureWidth) and in a Document as the
// printed report prints a preface; draws the printed pages into a PDF that
// is thrown away, unless they are already too many. Needs a QApplication.
LayoutCost MeasureLayout(const RichText& text, double boxWidthInches);

// Installs the child's program on this thread for the life of this object,
// then restores the previous one.
class ScopedLayoutProbe {
 public:
  explicit ScopedLayoutProbe(LayoutProbeProgram program);
  ~ScopedLayoutProbe();
  ScopedLayoutProbe(const ScopedLayoutProbe&) = delete;
  ScopedLayoutProbe& operator=(const ScopedLayoutProbe&) = delete;

 private:
  LayoutProbeProgram program_;
  const LayoutProbeProgram* previous_;
};

// Lays the text out in a child (see above): none when it keeps within every
// limit, or when no child program is installed; RichTextError::TooLong when
// it is longer than kMaxTextPages pages; a LayoutProbeError otherwise.
std::error_code ProbeLayout(const RichText& text, double boxWidthInches);
// ... at the width of the box's lines.
std::error_code ProbeLayout(const RichText& text, const QTextEdit& box);

// True when the program was started as the layout check.
bool IsLayoutProbe(int argc, char** argv);

// The child's main(): makes the application object (offscreen), runs
// `setUp` (the program's font substitutions), reads the request from
// standard input and answers on standard output. Its exit code is 0 when
// it answered.
int ServeLayoutProbe(int argc, char** argv, const std::function<void()>& setUp = {});

}  // namespace platform::doc

template <>
struct std::is_error_code_enum<platform::doc::LayoutProbeError> : std::true_type {};
