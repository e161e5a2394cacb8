// What a text from outside really costs, measured where it is made.
//
// A file's bytes, or the text a paste or drop brings, could freeze a box:
// Qt's HTML and Markdown readers take seconds or minutes over some shapes,
// and the estimate of text_extent.h sees only the shapes it models. So with
// a layout check installed, a box never reads outside bytes itself: it
// hands them as they came (a file's bytes and the code page for plain
// text; a paste's or drop's HTML, Markdown or plain text) to a disposable
// process, the program itself started again with kLayoutProbeArgument.
// (A plain-text file it counts first as it decodes it, keeping none of its
// text, and refuses one past a limit, of no text or not of one encoding
// without asking the child.)
// There the program's own readers make the box's content exactly as the box
// will hold it (a box of the same width, default format, content and
// cursor), count it against every limit, lay it out whole in the box and as
// the printed report prints it on the paper in force (drawn into a PDF that
// is thrown away), and answer with the text taken, every character and
// font name kept. The box puts exactly that text in, as the child did.
// The child's box is as wide as the person's will be once the text is in
// (with its scroll bar when the text is taller than the box), and as high,
// and the child measures what the person then pays with every key: a
// repaint of the text's costliest screen, and a cursor move and a typed
// letter in its costliest and in its longest paragraph.
//
// The child has a cap on its processor time, a deadline and a memory cap;
// past one, longer than kMaxTextPages pages in the box, more than
// kMaxPrintedPages pages printed, or past the processor time of a key
// (LayoutProbeProgram::keyTime), the text is refused. A child that
// crashes, hangs, is killed or answers anything unexpected refuses the text
// too, with the reason. While the box waits, the windows repaint (no input
// reaches them) under a busy cursor.
//
// The request and the answer pass through files that have no name
// (memfd_create): the child's standard input and output, never its command
// line, and nothing is left in any folder, however the program ends. A
// program that serves the mode calls ServeLayoutProbe (the child's side,
// layout_probe_child.h) from its main() before it shows anything, and
// installs where the child runs (ScopedLayoutProbe). Without one installed
// (tools, tests of other things) the box reads in its own process and the
// estimate alone decides.
#pragma once

#include <QPageSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "document/rich_text.h"

namespace doc {

// The argument that starts a program as the layout check.
inline constexpr char kLayoutProbeArgument[] = "--lumivar-layout-probe";

// The most pages a text may print on the paper in force. A text within
// kMaxTextPages pages of the measure prints about as many on Letter or A4;
// on smaller paper it prints more, and is refused past this.
inline constexpr int kMaxPrintedPages = 1100;

// The most processor time a key may cost in a box once the text is in: a
// repaint, a cursor move, a typed letter. A backstop twice what the count
// lets a key cost (kMaxKeySeconds), for what no count knows.
inline constexpr std::chrono::milliseconds kKeyTime{300};

// Why the layout check refused a text (other than its length in the box,
// which is RichTextError::TooLong): too slow to read and lay out, a key
// past kKeyTime (TooSlowToEdit), or, for a paste or drop, the text already
// in the box too slow by itself, whatever comes in (ContentTooSlow).
enum class LayoutProbeError { TooSlow = 1, TooMuchMemory, Failed, TooManyPrintedPages, TooSlowToEdit, ContentTooSlow };
const std::error_category& LayoutProbeErrorCategory();
std::error_code make_error_code(LayoutProbeError e);

// What a paste or drop brings, as its data says it, nothing parsed: the
// kind a box takes it as (the first it prefers of those the data holds),
// and its text. Rich is what a box copies of its own text (RichTextBox's
// copy, exact): the bytes of its form (wire::WriteForm), in `bytes`.
struct MimeText {
  enum class Kind : std::uint8_t { Markdown = 1, QRichText, Html, Plain, Rich };
  Kind kind = Kind::Plain;
  QString text;
  std::string bytes = {};
};

struct LayoutVerdict;

// Where and within what the child runs.
struct LayoutProbeProgram {
  QString executable;
  // The first is kLayoutProbeArgument; a test may add its own after it.
  QStringList arguments;
  // The processor time the child may take (a profiling timer, with
  // RLIMIT_CPU behind it): what reading and laying the text out and
  // measuring its keys cost, however busy the machine is. A backstop for
  // what no count knows: a text within what a text may cost by the count
  // (kMaxTextSeconds, 1.8 s of a busy core) costs the child at most about
  // that and its start (0.2 s), two thirds of this on one core at a load
  // of thirty, less than half on two; an ordinary preface takes it about a
  // fifth of a second, what people bring at the capacity of a text (30 000
  // short lines, a log listing of 300 000 characters, a spreadsheet range of
  // 8000 cells) 0.2 to 1 s on two cores, up to 1.9 s on one core at a load
  // of thirty (bench/layout_probe_bench.cpp), so that what passes the time
  // is a text no count knows, and nothing within the counts is refused by
  // chance. (A script no face holds in four fonts, which searches every
  // face for each, 3.7 s on a machine of 436 faces, is refused by it.)
  std::chrono::milliseconds processorTime{3000};
  // The processor time a key may cost once the text is in (see kKeyTime).
  std::chrono::milliseconds keyTime = kKeyTime;
  // From its start to its answer, for a child that waits instead of working.
  std::chrono::milliseconds deadline{15000};
  // The child's address space (setrlimit): the program itself takes less
  // than 200 MB of it, the largest texts a few hundred more.
  std::size_t memoryBytes = std::size_t{1} << 30;
  // The paper the printed report prints on now (Printer Setup's, else the
  // locale's); Letter when not given.
  std::function<QPageSize()> paper = {};
  // Told of every verdict the child gives (tests, benchmarks).
  std::function<void(const LayoutVerdict&)> onVerdict = {};
};

// What a text costs to lay out: its pages as printed on the paper, and the
// height the box lays it out in, in pages of kMeasurePageHeight, at the
// width of its lines; and, in processor seconds, what the keys cost once it
// is in: a repaint of its costliest screen, a cursor move (the costlier of
// Right and Down) and a typed letter, each with the repaint it brings.
struct LayoutCost {
  int printedPages = 0;
  double boxPages = 0;
  double lineInches = 0;
  double screenSeconds = 0;
  double cursorSeconds = 0;
  double typingSeconds = 0;
  // Within kMaxTextPages and kMaxPrintedPages.
  bool WithinLimits() const;
  // The costliest key measured.
  double KeySeconds() const;
};

// What the box asks the child: the text that comes in and the box it comes
// into.
struct LayoutRequest {
  // A file's bytes (Get Text from File, which replaces the content) ...
  std::string fileBytes;
  int plainCodePage = 1252;
  // ... or what a paste or drop brings, inserted at the cursor.
  std::optional<MimeText> mime;
  // The box: the width and height of its lines' room without scroll bars,
  // what its vertical scroll bar takes of the width when the text is taller
  // than the box, the format typed text takes, its content exactly
  // (RichTextBox::Rich), its cursor, and for text moved within the box the
  // stretch taken away, as places in that text (PlaceOf): the child puts
  // the text into a box whole, which keeps no empty paragraph the person's
  // may hide beside a table, so a position would point elsewhere there.
  double boxWidthInches = 7;
  double scrollBarInches = 0;
  double boxHeightInches = 2;
  CharFormat defaultFormat;
  RichText content;
  TextPlace anchor;
  TextPlace position;
  std::optional<std::pair<TextPlace, TextPlace>> moveFrom;

  // A file's bytes for an empty box 7 inches wide (tests, benchmarks).
  static LayoutRequest OfFile(std::string bytes, int plainCodePage = 1252) {
    LayoutRequest request;
    request.fileBytes = std::move(bytes);
    request.plainCodePage = plainCodePage;
    return request;
  }
};

// The child's verdict: none and the text the box takes (the file's text, or
// the paste's paragraphs), or why it was refused.
struct LayoutVerdict {
  std::error_code error;
  RichText taken;
  LayoutCost cost;
  // Refused as too slow when the child had spent its processor time (not
  // for waiting past its deadline).
  bool spentItsTime = false;
};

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

// True when a child program is installed on this thread.
bool LayoutProbeInstalled();

// Reads and lays the text out in the child (see above). Without a child
// installed, an error (LayoutProbeError::Failed): the caller reads in its
// own process then.
LayoutVerdict ProbeLayout(const LayoutRequest& request);

// The check's messages, as its child (layout_probe_child.h) reads the
// request and writes the answer; the box's side of them is ProbeLayout.
namespace layout_message {

// The child's exit code when it ran out of memory (a std::bad_alloc,
// caught), and when it could not read its request.
inline constexpr int kOutOfMemoryExit = 3;
inline constexpr int kBadRequestExit = 4;

// A request as the child reads it: the text and the box it comes into, the
// paper in force, and the processor time a key may take.
struct Request {
  LayoutRequest request;
  QPageSize paper;
  double keySeconds = 0;
};

// The request on the descriptor (the child's standard input), read whole;
// none when it is not a well-formed request.
std::optional<Request> ReadRequest(int fd);
// Writes the answer on the descriptor (the child's standard output); false
// when it could not.
bool WriteAnswer(int fd, const LayoutVerdict& verdict);
// The limit a cost goes past, as the box says it: pages, or the processor
// time of a key, `keySeconds`.
std::error_code ErrorOfCost(const LayoutCost& cost, double keySeconds);

}  // namespace layout_message

}  // namespace doc

template <>
struct std::is_error_code_enum<doc::LayoutProbeError> : std::true_type {};
