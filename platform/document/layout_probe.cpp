#include "layout_probe.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/document/render.h"
#include "platform/document/rich_text_box.h"
#include "platform/document/rich_text_wire.h"
#include "platform/document/text_extent.h"
#include "platform/document/text_limits.h"

namespace platform::doc {
namespace {

// The first bytes of a request and of an answer, each with its version.
constexpr std::string_view kRequestMagic = "LUMIVAR-LAYOUT-REQUEST 3\n";
constexpr std::string_view kAnswerMagic = "LUMIVAR-LAYOUT-ANSWER 3\n";
// The child ran out of memory (a std::bad_alloc, caught).
constexpr int kOutOfMemoryExit = 3;
// The child could not read its request.
constexpr int kBadRequestExit = 4;
// A request holds a file of at most 32 MB, or a paste (at most 32 MB of
// plain text, two bytes a character) and the box's content: far less.
constexpr std::size_t kMaxRequestBytes = std::size_t{256} << 20;
// An answer holds a text within the limits of a file's text: 300 000
// characters (600 KB), 30 000 runs whose font names have at most 128
// characters (about 9 MB) and the formats of 30 000 paragraphs (about
// 1 MB). Anything longer is not read: a well-formed answer of 62 MB held
// 31 million paragraphs' ends.
constexpr std::size_t kMaxAnswerBytes = std::size_t{16} << 20;

// What an answer's verdict is: taken, or refused for a limit of which kind.
enum class VerdictKind : std::uint8_t { Taken = 0, RichText = 1, Layout = 2 };

// The child's program on this thread (see ScopedLayoutProbe).
thread_local const LayoutProbeProgram* gInstalledProbe = nullptr;

// "0.3 s".
std::string Seconds(std::chrono::milliseconds time) {
  const auto tenths = time.count() / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

class ErrorCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "layout check"; }
  std::string message(int value) const override {
    switch (static_cast<LayoutProbeError>(value)) {
      case LayoutProbeError::TooSlow: return "reading and laying it out takes too long";
      case LayoutProbeError::TooMuchMemory: return "reading and laying it out takes too much memory";
      case LayoutProbeError::Failed: return "it could not be laid out";
      case LayoutProbeError::TooManyPrintedPages:
        return "it would print on more than " + std::to_string(kMaxPrintedPages) + " pages of the paper in use";
      case LayoutProbeError::TooSlowToEdit:
        return "showing and editing it would take more than " + Seconds(kKeyTime) + " a key";
      case LayoutProbeError::ContentTooSlow:
        return "the text already in the box takes more than " + Seconds(kKeyTime) + " a key to show and edit";
    }
    return "it could not be laid out";
  }
  // Each is a text too costly to take, as the other limits.
  std::error_condition default_error_condition(int) const noexcept override {
    return std::make_error_condition(std::errc::file_too_large);
  }
};

// A file descriptor, closed when the object goes.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A device that takes every byte and keeps none: the PDF the child draws
// costs what printing costs, but nothing is stored.
class Discard final : public QIODevice {
 public:
  Discard() { open(QIODevice::WriteOnly); }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char*, qint64 size) override { return size; }
};

void DrawIntoDiscardedPdf(const Document& document) {
  Discard sink;
  QPdfWriter writer(&sink);
  writer.setResolution(kTwipsPerInch);
  const QSizeF points(document.pageWidth() / static_cast<qreal>(kTwipsPerPoint),
                      document.pageHeight() / static_cast<qreal>(kTwipsPerPoint));
  writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                   QPageLayout::Portrait, QMarginsF()));
  RenderDocument(document, writer);
}

// Writes all of `bytes` at the descriptor's offset; false when it could not.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads the descriptor from its offset to its end, at most `limit` bytes;
// false when it is longer or unreadable.
bool ReadAll(int fd, std::string& bytes, std::size_t limit) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return true;
    if (n < 0) return false;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > limit) return false;
  }
}

// `inches` in pixels of the box, kept within `lowest` and 100 inches.
int Pixels(double inches, double lowest, int dpi) {
  const double kept = std::clamp(std::isfinite(inches) ? inches : 0.0, lowest, 100.0);
  return static_cast<int>(std::ceil(kept * dpi));
}

// The box's lines `inches` wide (never narrower than a text's length is
// measured in).
void SetBoxWidth(RichTextBox& box, double inches) {
  box.setLineWrapMode(QTextEdit::FixedPixelWidth);
  box.setLineWrapColumnOrWidth(Pixels(inches, static_cast<double>(kMeasureWidth) / kTwipsPerInch, box.logicalDpiX()));
}

// The room of the person's box, in the child's pixels: its lines' width
// without a scroll bar and with one, and its height.
struct BoxRoom {
  int width = 0;
  int withScrollBar = 0;
  int height = 0;
};

BoxRoom RoomOf(const LayoutRequest& request, const RichTextBox& box) {
  const double measured = static_cast<double>(kMeasureWidth) / kTwipsPerInch;
  BoxRoom room;
  room.width = Pixels(request.boxWidthInches, measured, box.logicalDpiX());
  const double bar = std::clamp(std::isfinite(request.scrollBarInches) ? request.scrollBarInches : 0.0, 0.0, 1.0);
  room.withScrollBar = Pixels(request.boxWidthInches - bar, measured, box.logicalDpiX());
  room.height = Pixels(request.boxHeightInches, 0.25, box.logicalDpiY());
  return room;
}

// The box as the person's shows its text: a viewport as large, lines as wide
// as the person's will be with a scroll bar (the width most texts take),
// shown with the focus and a caret that does not blink, so that every paint
// draws it (the caret is what costs most to draw in some texts). Made
// before the text comes in: showing lays the text out again.
void ShowAsThePersons(RichTextBox& box, const BoxRoom& room) {
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box.setLineWrapMode(QTextEdit::FixedPixelWidth);
  box.setLineWrapColumnOrWidth(room.withScrollBar);
  box.setMinimumSize(0, 0);
  box.resize(room.width + 2 * box.frameWidth(), room.height + 2 * box.frameWidth());
  box.show();
  QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(&box, &focus);
}

qreal LaidOutHeight(const RichTextBox& box) { return box.document()->documentLayout()->documentSize().height(); }

// The person's box shows its vertical scroll bar, and lays its lines out
// narrower, when the text laid out at the full width is taller than the
// box. Laid out with the scroll bar first, a text shorter than two boxes
// (which alone may be no taller than the box at the full width) is laid
// out at the full width as well to see.
void FitScrollBar(RichTextBox& box, const BoxRoom& room) {
  if (room.withScrollBar == room.width || LaidOutHeight(box) > 2 * room.height) return;
  box.setLineWrapColumnOrWidth(room.width);
  if (LaidOutHeight(box) > room.height) box.setLineWrapColumnOrWidth(room.withScrollBar);
}

// The height the box lays its content out in, whole, in pages of
// kMeasurePageHeight.
double BoxPages(const RichTextBox& box) {
  return LaidOutHeight(box) / box.logicalDpiY() * kTwipsPerInch / kMeasurePageHeight;
}

// The pages a text prints on `paper` as the printed report prints a
// preface: below the heading of a page, flowing over as many pages as it
// needs, drawn into a PDF thrown away unless they are too many.
int PrintedPages(const RichText& text, const QPageSize& paper) {
  Document document;
  const QSizeF size = paper.size(QPageSize::Inch) * kTwipsPerInch;
  document.SetPageSize(qRound(size.width()), qRound(size.height()));
  document.StartDoc();
  document.SetCurrentY(document.settings().marginTop + 720);
  document.PrintRichText(text);
  document.EndDoc();
  if (document.pageCount() <= kMaxPrintedPages) DrawIntoDiscardedPdf(document);
  return document.pageCount();
}

// What the box's content costs laid out whole, and printed on `paper`.
LayoutCost MeasureBox(const RichTextBox& box, const QPageSize& paper) {
  LayoutCost cost;
  cost.boxPages = BoxPages(box);
  if (cost.WithinLimits()) cost.printedPages = PrintedPages(box.Rich(), paper);
  return cost;
}

// The limit a cost goes past, as the box says it: pages, or the processor
// time of a key, `keySeconds`.
std::error_code ErrorOfCost(const LayoutCost& cost, double keySeconds) {
  if (cost.boxPages > kMaxTextPages) return RichTextError::TooLong;
  if (cost.printedPages > kMaxPrintedPages) return LayoutProbeError::TooManyPrintedPages;
  if (cost.KeySeconds() > keySeconds) return LayoutProbeError::TooSlowToEdit;
  return {};
}

// ---- what the keys cost once the text is in ----

// This process's processor time, in seconds: what a text costs, however
// busy the machine is.
double ProcessorSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

template <typename Act>
double Spent(const Act& act) {
  const double before = ProcessorSeconds();
  act();
  return ProcessorSeconds() - before;
}

// A paragraph of the box: where it is, the place of the caret that costs
// most in it, and what a paint of it costs.
struct Paragraph {
  qreal top = 0;
  qreal bottom = 0;
  int position = 0;
  int length = 0;
  int caret = 0;
  qreal caretY = 0;
  double seconds = 0;
};

// Where the caret costs most in a paragraph: in the middle of its longest
// cluster (a letter with its marks, a stack of letters), among whose
// characters its place is sought at every paint and key (a typed letter
// in a stack of 30 000 Tibetan letters cost 0.3 s, between words after it
// 0.05 s); in the paragraph's middle where no cluster is longer than a
// letter and a mark or two. Never between the halves of a surrogate pair.
int CostliestCaret(const QTextBlock& block) {
  const QString text = block.text();
  QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
  qsizetype from = 0;
  qsizetype longestFrom = 0;
  qsizetype longest = 0;
  for (qsizetype to = clusters.toNextBoundary(); to != -1; to = clusters.toNextBoundary()) {
    if (to - from > longest) {
      longest = to - from;
      longestFrom = from;
    }
    from = to;
  }
  qsizetype at = longest > 3 ? longestFrom + longest / 2 : text.size() / 2;
  if (at > 0 && at < text.size() && text[at].isLowSurrogate()) --at;
  return block.position() + static_cast<int>(at);
}

// The paragraphs of the box, each painted once as a screen shows it (onto
// `canvas`, the size of the box) with the caret at its costliest place:
// what each costs a repaint. A paragraph's text is shaped again for every
// paint (the box keeps no shapes), and the caret's place for every paint
// that draws it.
std::vector<Paragraph> PaintEachParagraph(const RichTextBox& box, QImage& canvas) {
  std::vector<Paragraph> paragraphs;
  QAbstractTextDocumentLayout* layout = box.document()->documentLayout();
  QPainter painter(&canvas);
  for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
    const QRectF where = layout->blockBoundingRect(block);
    Paragraph p{where.top(), where.bottom(), block.position(), block.length(), CostliestCaret(block), where.top(), 0};
    if (const QTextLayout* lines = block.layout()) {
      const QTextLine line = lines->lineForTextPosition(p.caret - p.position);
      if (line.isValid()) p.caretY = lines->position().y() + line.y();
    }
    paragraphs.push_back(p);
  }
  // One paragraph is the costliest without a paint.
  if (paragraphs.size() < 2) return paragraphs;
  for (Paragraph& p : paragraphs) {
    const QRectF where(0, p.top, canvas.width(), p.bottom - p.top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = where;
    context.cursorPosition = p.caret;
    context.palette = box.palette();
    p.seconds = Spent([&] {
      painter.save();
      painter.translate(0, -where.top());
      layout->draw(&painter, context);
      painter.restore();
    });
  }
  return paragraphs;
}

const Paragraph& Costliest(const std::vector<Paragraph>& paragraphs) {
  return *std::max_element(paragraphs.begin(), paragraphs.end(),
                           [](const Paragraph& a, const Paragraph& b) { return a.seconds < b.seconds; });
}

// A screen of the box (from `top`, as high as the box) and the caret's
// place in it.
struct Screen {
  qreal top = 0;
  int caret = 0;
};

// The screens worth repainting: the one whose paragraphs cost most
// together, with the caret at the costliest place it shows, and the one
// around the costliest place of the costliest paragraph.
std::vector<Screen> CostliestScreens(const RichTextBox& box, const std::vector<Paragraph>& paragraphs, int height) {
  std::vector<double> before(paragraphs.size() + 1, 0);  // the cost of the paragraphs before each
  for (std::size_t i = 0; i < paragraphs.size(); ++i) before[i + 1] = before[i] + paragraphs[i].seconds;
  // A screen from `top` shows the paragraphs that end below its top and
  // begin above its bottom; the costliest begins at a paragraph's top or
  // ends at one's bottom.
  const auto shown = [&](qreal top) {
    const auto first = std::partition_point(paragraphs.begin(), paragraphs.end(),
                                            [top](const Paragraph& p) { return p.bottom <= top; });
    const auto last = std::partition_point(first, paragraphs.end(),
                                           [&](const Paragraph& p) { return p.top < top + height; });
    return std::pair(first, last);
  };
  qreal together = 0;
  double most = -1;
  for (const Paragraph& p : paragraphs) {
    for (const qreal top : {p.top, p.bottom - height}) {
      const qreal kept = std::max<qreal>(top, 0);
      const auto [first, last] = shown(kept);
      const double cost = before[static_cast<std::size_t>(last - paragraphs.begin())] -
                          before[static_cast<std::size_t>(first - paragraphs.begin())];
      if (cost > most) {
        most = cost;
        together = kept;
      }
    }
  }
  // Its caret at the costliest place of the costliest paragraph it shows,
  // or in its middle where that place is out of it.
  Screen first{together, 0};
  const auto [from, to] = shown(together);
  const auto costliestShown = std::max_element(from, to, [](const Paragraph& a, const Paragraph& b) {
    return a.seconds < b.seconds;
  });
  if (costliestShown != to && costliestShown->caretY >= together && costliestShown->caretY < together + height) {
    first.caret = costliestShown->caret;
  } else {
    first.caret = std::max(box.document()->documentLayout()->hitTest(QPointF(1, together + height / 2.0), Qt::FuzzyHit), 0);
  }
  const Paragraph& costliest = Costliest(paragraphs);
  const Screen second{std::max<qreal>(costliest.caretY - height / 2.0, 0), costliest.caret};
  if (std::abs(second.top - first.top) < 1 && second.caret == first.caret) return {first};
  return {first, second};
}

// The box's caret at `position`, brought into view.
void PlaceCaret(RichTextBox& box, int position) {
  QTextCursor caret(box.document());
  caret.setPosition(std::clamp(position, 0, std::max(box.document()->characterCount() - 1, 0)));
  box.setTextCursor(caret);
}

// The box's caret at `position` and its view from `top`.
void ShowAt(RichTextBox& box, int position, qreal top) {
  PlaceCaret(box, position);
  box.verticalScrollBar()->setValue(static_cast<int>(top));
}

// What the keys cost in the box once its text is in, as the person's box
// pays it: a repaint of the costliest screens (the box `height` high), then
// at the costliest place of the costliest paragraph and of the longest, a
// cursor move (Right and Down) and a typed letter, each with the repaint of
// the box it brings. Stops at the first past `budget` seconds. The box's
// text is changed.
void MeasureKeys(RichTextBox& box, int height, double budget, LayoutCost& cost) {
  QImage canvas(box.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  const std::vector<Paragraph> paragraphs = PaintEachParagraph(box, canvas);
  if (paragraphs.empty()) return;
  const auto repaint = [&box, &canvas] { box.viewport()->render(&canvas); };
  // The first paint of the box costs what no repaint does (some 20 ms of
  // an ordinary preface's, against 4 ms for each after it).
  repaint();
  for (const Screen& screen : CostliestScreens(box, paragraphs, height)) {
    ShowAt(box, screen.caret, screen.top);
    cost.screenSeconds = std::max(cost.screenSeconds, Spent(repaint));
    if (cost.screenSeconds > budget) return;
  }
  const auto press = [&](Qt::Key key, const QString& text) {
    return Spent([&] {
      QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
      QApplication::sendEvent(&box, &event);
      repaint();
    });
  };
  // The places, taken before a letter is typed: the letter typed at the
  // first moves a place after it on by one.
  const Paragraph& costliest = Costliest(paragraphs);
  const Paragraph& longest = *std::max_element(paragraphs.begin(), paragraphs.end(),
                                               [](const Paragraph& a, const Paragraph& b) { return a.length < b.length; });
  std::vector<int> places{costliest.caret};
  if (&longest != &costliest) places.push_back(longest.caret);
  for (std::size_t i = 0; i < places.size(); ++i) {
    const int at = places[i] + (i > 0 && places[i] > places[0] ? 1 : 0);
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down}) {
      PlaceCaret(box, at);
      cost.cursorSeconds = std::max(cost.cursorSeconds, press(key, {}));
      if (cost.cursorSeconds > budget) return;
    }
    PlaceCaret(box, at);
    cost.typingSeconds = std::max(cost.typingSeconds, press(Qt::Key_A, QStringLiteral("a")));
    if (cost.typingSeconds > budget) return;
  }
}

// ---- the request and the answer ----

// A request's number of inches, finite.
double Inches(double inches, double otherwise) { return std::isfinite(inches) ? inches : otherwise; }

std::string EncodeRequest(const LayoutRequest& request, const QPageSize& paper, std::chrono::milliseconds keyTime) {
  wire::Writer out;
  const QSizeF size = paper.size(QPageSize::Inch) * kTwipsPerInch;
  out.U8(request.mime ? static_cast<std::uint8_t>(request.mime->kind) : 0);
  out.F64(Inches(request.boxWidthInches, 7));
  out.F64(Inches(request.scrollBarInches, 0));
  out.F64(Inches(request.boxHeightInches, 2));
  out.I32(static_cast<std::int32_t>(std::clamp<std::chrono::milliseconds::rep>(keyTime.count(), 0, 1'000'000)));
  out.I32(qRound(size.width()));
  out.I32(qRound(size.height()));
  out.Format(request.defaultFormat);
  if (request.mime) {
    out.Str(request.mime->text);
    out.Text(request.content);
    out.I32(request.anchor);
    out.I32(request.position);
    out.I32(request.moveFrom ? request.moveFrom->first : -1);
    out.I32(request.moveFrom ? request.moveFrom->second : -1);
  } else {
    out.I32(request.plainCodePage);
    out.Bytes(request.fileBytes);
  }
  return std::string(kRequestMagic) + out.Take();
}

struct DecodedRequest {
  LayoutRequest request;
  QPageSize paper;
  double keySeconds = 0;
};

// The largest page a request may name: 100 inches a side.
constexpr std::int32_t kMaxPaperTwips = 100 * kTwipsPerInch;

std::optional<DecodedRequest> DecodeRequest(std::string_view bytes) {
  if (!bytes.starts_with(kRequestMagic)) return std::nullopt;
  wire::Reader in(bytes.substr(kRequestMagic.size()));
  DecodedRequest decoded;
  LayoutRequest& r = decoded.request;
  std::uint8_t kind = 0;
  std::int32_t keyTime = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  if (!in.U8(kind) || !in.F64(r.boxWidthInches) || !in.F64(r.scrollBarInches) || !in.F64(r.boxHeightInches) ||
      !in.I32(keyTime) || !in.I32(width) || !in.I32(height) || !in.Format(r.defaultFormat)) {
    return std::nullopt;
  }
  if (kind > static_cast<std::uint8_t>(MimeText::Kind::Rich) || keyTime < 0 || width < kTwipsPerInch ||
      height < kTwipsPerInch || width > kMaxPaperTwips || height > kMaxPaperTwips) {
    return std::nullopt;
  }
  decoded.keySeconds = keyTime / 1000.0;
  decoded.paper = QPageSize(QSizeF(width, height) / kTwipsPerInch, QPageSize::Inch, QString(), QPageSize::ExactMatch);
  if (kind != 0) {
    MimeText mime;
    mime.kind = static_cast<MimeText::Kind>(kind);
    std::int32_t from = -1;
    std::int32_t to = -1;
    if (!in.Str(mime.text) || !in.Text(r.content) || !in.I32(r.anchor) || !in.I32(r.position) || !in.I32(from) ||
        !in.I32(to)) {
      return std::nullopt;
    }
    r.mime = std::move(mime);
    if (from >= 0 && to >= from) r.moveFrom = std::pair(from, to);
  } else if (!in.I32(r.plainCodePage) || !in.Bytes(r.fileBytes)) {
    return std::nullopt;
  }
  if (!in.AtEnd()) return std::nullopt;
  return decoded;
}

std::string EncodeAnswer(const LayoutVerdict& verdict) {
  wire::Writer out;
  VerdictKind kind = VerdictKind::Taken;
  int value = 0;
  if (verdict.error) {
    const bool rich = verdict.error.category() == RichTextErrorCategory();
    const bool layout = verdict.error.category() == LayoutProbeErrorCategory();
    kind = rich ? VerdictKind::RichText : VerdictKind::Layout;
    value = rich || layout ? verdict.error.value() : static_cast<int>(LayoutProbeError::Failed);
  }
  const auto finite = [](double v) { return std::isfinite(v) ? v : 1e9; };
  out.U8(static_cast<std::uint8_t>(kind));
  out.I32(value);
  out.I32(verdict.cost.printedPages);
  out.F64(finite(verdict.cost.boxPages));
  out.F64(finite(verdict.cost.lineInches));
  out.F64(finite(verdict.cost.screenSeconds));
  out.F64(finite(verdict.cost.cursorSeconds));
  out.F64(finite(verdict.cost.typingSeconds));
  if (kind == VerdictKind::Taken) out.Text(verdict.taken);
  return std::string(kAnswerMagic) + out.Take();
}

// The largest value of RichTextError an answer may name; the message of an
// unknown one still says the text was refused.
constexpr std::int32_t kMaxRichTextError = 255;

// An answer's verdict; none when it is not a well-formed answer. A text
// taken is counted as it is read, and read no further than the paragraphs
// and characters a text may have: a child that took more, or says it took
// a text that costs more than a text may (`keySeconds` a key), is wrong.
std::optional<LayoutVerdict> DecodeAnswer(std::string_view bytes, double keySeconds) {
  if (!bytes.starts_with(kAnswerMagic)) return std::nullopt;
  wire::Reader in(bytes.substr(kAnswerMagic.size()));
  LayoutVerdict verdict;
  LayoutCost& cost = verdict.cost;
  std::uint8_t kind = 0;
  std::int32_t value = 0;
  if (!in.U8(kind) || !in.I32(value) || !in.I32(cost.printedPages) || !in.F64(cost.boxPages) ||
      !in.F64(cost.lineInches) || !in.F64(cost.screenSeconds) || !in.F64(cost.cursorSeconds) ||
      !in.F64(cost.typingSeconds)) {
    return std::nullopt;
  }
  if (cost.printedPages < 0 || cost.boxPages < 0 || cost.lineInches < 0 || cost.screenSeconds < 0 ||
      cost.cursorSeconds < 0 || cost.typingSeconds < 0) {
    return std::nullopt;
  }
  switch (static_cast<VerdictKind>(kind)) {
    case VerdictKind::Taken:
      if (value != 0 || !in.TextWithin(verdict.taken, kMaxFileParagraphs, kMaxFileCharacters)) return std::nullopt;
      if (ErrorOfCost(cost, keySeconds)) return std::nullopt;
      break;
    case VerdictKind::RichText:
      if (value < 1 || value > kMaxRichTextError) return std::nullopt;
      verdict.error = static_cast<RichTextError>(value);
      break;
    case VerdictKind::Layout:
      // The child knows nothing of the box's content alone (the box asks again).
      if (value < 1 || value > static_cast<int>(LayoutProbeError::TooSlowToEdit)) return std::nullopt;
      verdict.error = static_cast<LayoutProbeError>(value);
      break;
    default:
      return std::nullopt;
  }
  if (!in.AtEnd()) return std::nullopt;
  return verdict;
}

// The processor time of this process's children that it has waited for.
double ChildrenProcessorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// While the box waits for its child: a busy cursor, and the windows
// repaint, but no input reaches them and no window closes under the box.
class Waiting final : public QObject {
 public:
  Waiting() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      cursor_ = true;
    }
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
  }
  ~Waiting() override {
    if (cursor_) QGuiApplication::restoreOverrideCursor();
  }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    event->ignore();
    return true;
  }

 private:
  bool cursor_ = false;
};

// Runs the child until it ends or its deadline passes (then it is killed):
// false past the deadline.
bool RunChild(QProcess& child, const QDeadlineTimer& deadline) {
  if (!QCoreApplication::instance()) {
    // No event loop to wait in.
    return child.waitForFinished(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
  }
  const Waiting waiting;
  QEventLoop loop;
  QTimer late;
  late.setSingleShot(true);
  bool inTime = true;
  QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&late, &QTimer::timeout, &loop, [&loop, &inTime] {
    inTime = false;
    loop.quit();
  });
  late.start(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
  if (child.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!inTime && child.state() != QProcess::NotRunning) {
    child.kill();
    child.waitForFinished(-1);
    return false;
  }
  return true;
}

}  // namespace

const std::error_category& LayoutProbeErrorCategory() {
  static const ErrorCategory category;
  return category;
}

std::error_code make_error_code(LayoutProbeError e) { return {static_cast<int>(e), LayoutProbeErrorCategory()}; }

bool LayoutCost::WithinLimits() const { return printedPages <= kMaxPrintedPages && boxPages <= kMaxTextPages; }

double LayoutCost::KeySeconds() const { return std::max({screenSeconds, cursorSeconds, typingSeconds}); }

LayoutCost MeasureLayout(const RichText& text, double boxWidthInches, const QPageSize& paper) {
  RichTextBox box;
  SetBoxWidth(box, boxWidthInches);
  box.SetRich(text);
  return MeasureBox(box, paper);
}

ScopedLayoutProbe::ScopedLayoutProbe(LayoutProbeProgram program)
    : program_(std::move(program)), previous_(gInstalledProbe) {
  gInstalledProbe = &program_;
}

ScopedLayoutProbe::~ScopedLayoutProbe() { gInstalledProbe = previous_; }

bool LayoutProbeInstalled() { return gInstalledProbe != nullptr; }

namespace {

LayoutVerdict AskChild(const LayoutProbeProgram* program, const LayoutRequest& request) {
  if (!program) return {LayoutProbeError::Failed, {}, {}};
  QPageSize paper = program->paper ? program->paper() : QPageSize(QPageSize::Letter);
  if (!paper.isValid()) paper = QPageSize(QPageSize::Letter);

  // The request and the answer are files without a name: nothing to leave
  // in a folder, whatever becomes of either process, and no folder that is
  // full or read-only can refuse them.
  const Fd requestFile(::memfd_create("lumivar-layout-request", MFD_CLOEXEC));
  const Fd answerFile(::memfd_create("lumivar-layout-answer", MFD_CLOEXEC));
  if (requestFile.get() < 0 || answerFile.get() < 0) return {LayoutProbeError::Failed, {}, {}};
  if (!WriteAll(requestFile.get(), EncodeRequest(request, paper, program->keyTime)) ||
      ::lseek(requestFile.get(), 0, SEEK_SET) != 0) {
    return {LayoutProbeError::Failed, {}, {}};
  }

  QProcess child;
  child.setProgram(program->executable);
  child.setArguments(program->arguments);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(environment);
  child.setStandardInputFile(QProcess::nullDevice());
  child.setStandardOutputFile(QProcess::nullDevice());
  child.setStandardErrorFile(QProcess::nullDevice());
  const auto memory = static_cast<rlim_t>(program->memoryBytes);
  // Past its processor time the child is stopped (SIGPROF, from a timer
  // that execve keeps); should it go on, RLIMIT_CPU stops it a second
  // later (SIGXCPU) and kills it a second after that.
  const std::chrono::milliseconds::rep cap = std::max<std::chrono::milliseconds::rep>(program->processorTime.count(), 1);
  const itimerval timer{{0, 0}, {static_cast<time_t>(cap / 1000), static_cast<suseconds_t>(cap % 1000 * 1000)}};
  const auto seconds = static_cast<rlim_t>((cap + 999) / 1000 + 1);
  const int in = requestFile.get();
  const int out = answerFile.get();
  child.setChildProcessModifier([memory, timer, seconds, in, out] {
    // Between fork and exec: only calls safe there. The child dies with
    // its parent; its standard input is the request, its output the answer.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) ::_exit(kBadRequestExit);
    const rlimit space{memory, memory};
    ::setrlimit(RLIMIT_AS, &space);
    ::setitimer(ITIMER_PROF, &timer, nullptr);
    const rlimit cpu{seconds, seconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
  });
  const QDeadlineTimer deadline(program->deadline);
  const double spentBefore = ChildrenProcessorSeconds();
  child.start(QIODevice::NotOpen);
  if (!child.waitForStarted(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)))) {
    return {LayoutProbeError::Failed, {}, {}};
  }
  if (!RunChild(child, deadline)) return {LayoutProbeError::TooSlow, {}, {}};
  if (child.exitStatus() == QProcess::CrashExit) {
    // Stopped for its processor time: too slow, whichever signal stopped
    // it (SIGPROF at the cap, SIGXCPU or SIGKILL later for a child that
    // went on). Killed from outside before (the parent kills only past
    // the deadline, above): the system ran short of memory. Any other
    // signal is a crash.
    const bool spent = ChildrenProcessorSeconds() - spentBefore >= static_cast<double>(cap) / 1000;
    switch (child.exitCode()) {
      case SIGPROF:
      case SIGXCPU: return {LayoutProbeError::TooSlow, {}, {}, true};
      case SIGKILL: return {spent ? LayoutProbeError::TooSlow : LayoutProbeError::TooMuchMemory, {}, {}, spent};
      default: return {LayoutProbeError::Failed, {}, {}};
    }
  }
  if (child.exitCode() == kOutOfMemoryExit) return {LayoutProbeError::TooMuchMemory, {}, {}};
  if (child.exitCode() != 0) return {LayoutProbeError::Failed, {}, {}};
  std::string said;
  if (::lseek(answerFile.get(), 0, SEEK_SET) != 0 || !ReadAll(answerFile.get(), said, kMaxAnswerBytes)) {
    return {LayoutProbeError::Failed, {}, {}};
  }
  std::optional<LayoutVerdict> verdict = DecodeAnswer(said, static_cast<double>(program->keyTime.count()) / 1000);
  if (!verdict) return {LayoutProbeError::Failed, {}, {}};
  return std::move(*verdict);
}

}  // namespace

LayoutVerdict ProbeLayout(const LayoutRequest& request) {
  const LayoutProbeProgram* program = gInstalledProbe;
  LayoutVerdict verdict = AskChild(program, request);
  if (program && program->onVerdict) program->onVerdict(verdict);
  return verdict;
}

bool IsLayoutProbe(int argc, char** argv) {
  return argc >= 2 && argv[1] && std::string_view(argv[1]) == kLayoutProbeArgument;
}

int ServeLayoutProbe(int argc, char** argv, const std::function<void()>& setUp) {
  // An allocation that fails where no exception may pass (Qt's layout
  // inside a noexcept function) ends the child as out of memory too.
  std::set_terminate([] {
    if (const std::exception_ptr failure = std::current_exception()) {
      try {
        std::rethrow_exception(failure);
      } catch (const std::bad_alloc&) {
        std::_Exit(kOutOfMemoryExit);
      } catch (...) {
      }
    }
    std::abort();
  });
  try {
    std::optional<DecodedRequest> decoded;
    {
      std::string bytes;
      if (!ReadAll(0, bytes, kMaxRequestBytes)) return kBadRequestExit;
      decoded = DecodeRequest(bytes);
    }
    if (!decoded) return kBadRequestExit;
    const LayoutRequest& request = decoded->request;

    QApplication app(argc, argv);
    if (setUp) setUp();
    // The box as the person's box is: its room, default format, content
    // and cursor; the text comes in by the box's own road.
    RichTextBox box;
    box.SetDefaultFormat(request.defaultFormat);
    const BoxRoom room = RoomOf(request, box);
    ShowAsThePersons(box, room);
    LayoutVerdict verdict;
    if (request.mime) {
      box.SetRich(request.content);
      const int end = std::max(box.document()->characterCount() - 1, 0);
      QTextCursor cursor(box.document());
      cursor.setPosition(std::clamp(request.anchor, 0, end));
      cursor.setPosition(std::clamp(request.position, 0, end), QTextCursor::KeepAnchor);
      box.setTextCursor(cursor);
      std::optional<std::pair<int, int>> move;
      if (request.moveFrom) {
        const int from = std::clamp(request.moveFrom->first, 0, end);
        move = std::pair(from, std::clamp(request.moveFrom->second, from, end));
      }
      verdict.error = box.TakeMime(*request.mime, move, &verdict.taken);
    } else {
      verdict.error = box.TakeFileBytes(request.fileBytes, request.plainCodePage, &verdict.taken);
    }
    // Its length in the box, what its keys cost there (before it is
    // printed: a text too slow to edit is refused the sooner), then its
    // printed pages, each limit judged as soon as it is known.
    LayoutCost& cost = verdict.cost;
    const auto judge = [&verdict, &decoded] {
      verdict.error = ErrorOfCost(verdict.cost, decoded->keySeconds);
      return !verdict.error;
    };
    if (!verdict.error) {
      FitScrollBar(box, room);
      cost.boxPages = BoxPages(box);
      cost.lineInches = box.lineWrapColumnOrWidth() / static_cast<double>(box.logicalDpiX());
      const RichText content = box.Rich();  // as it was before a key is measured
      if (judge()) MeasureKeys(box, room.height, decoded->keySeconds, cost);
      if (judge()) cost.printedPages = PrintedPages(content, decoded->paper);
      judge();
    }
    if (verdict.error) verdict.taken = {};
    return WriteAll(1, EncodeAnswer(verdict)) ? 0 : 1;
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryExit;
  }
}

}  // namespace platform::doc
