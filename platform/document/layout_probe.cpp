#include "layout_probe.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>
#include <QTextDocument>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "platform/document/render.h"
#include "platform/document/rich_text_box.h"
#include "platform/document/rtf.h"
#include "platform/document/text_extent.h"

namespace platform::doc {
namespace {

// The first line of a request: the magic word, the version, the box's width.
constexpr char kRequestMagic[] = "LUMIVAR-LAYOUT-REQUEST 1";
// The child's answer: the magic word, the printed pages, the box's pages.
constexpr char kAnswerMagic[] = "LUMIVAR-LAYOUT-ANSWER";
// The child ran out of memory (a std::bad_alloc, caught).
constexpr int kOutOfMemoryExit = 3;
// The child could not read its request.
constexpr int kBadRequestExit = 4;
// A request is the RTF of a text the file limits allow: far less than this.
constexpr qint64 kMaxRequestBytes = qint64{256} << 20;
// The most of an answer that is read: one short line.
constexpr qint64 kMaxAnswerBytes = 256;

// The child's program on this thread (see ScopedLayoutProbe).
thread_local const LayoutProbeProgram* gInstalledProbe = nullptr;

class ErrorCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "layout check"; }
  std::string message(int value) const override {
    switch (static_cast<LayoutProbeError>(value)) {
      case LayoutProbeError::TooSlow: return "laying it out takes too long";
      case LayoutProbeError::TooMuchMemory: return "laying it out takes too much memory";
      case LayoutProbeError::Failed: return "it could not be laid out";
    }
    return "it could not be laid out";
  }
  // Each is a text too costly to take, as the other limits.
  std::error_condition default_error_condition(int) const noexcept override {
    return std::make_error_condition(std::errc::file_too_large);
  }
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

// Writes the whole of `text` to the file descriptor.
void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Reads standard input up to `limit` bytes; false when it is longer or unreadable.
bool ReadAllInput(std::string& bytes, qint64 limit) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) return false;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (static_cast<qint64>(bytes.size()) > limit) return false;
  }
}

// The cost in a child's answer; nullopt unless it is exactly one answer line.
std::optional<LayoutCost> ParseAnswer(const QByteArray& answer) {
  if (!answer.endsWith('\n')) return std::nullopt;
  const QList<QByteArray> words = answer.trimmed().split(' ');
  if (words.size() != 3 || words[0] != kAnswerMagic) return std::nullopt;
  bool pagesOk = false;
  bool heightOk = false;
  LayoutCost cost;
  cost.printedPages = words[1].toInt(&pagesOk);
  cost.boxPages = words[2].toDouble(&heightOk);
  if (!pagesOk || !heightOk || cost.printedPages < 0 || !std::isfinite(cost.boxPages) || cost.boxPages < 0) {
    return std::nullopt;
  }
  return cost;
}

}  // namespace

const std::error_category& LayoutProbeErrorCategory() {
  static const ErrorCategory category;
  return category;
}

std::error_code make_error_code(LayoutProbeError e) { return {static_cast<int>(e), LayoutProbeErrorCategory()}; }

bool LayoutCost::WithinLimits() const { return printedPages <= kMaxTextPages && boxPages <= kMaxTextPages; }

LayoutCost MeasureLayout(const RichText& text, double boxWidthInches) {
  LayoutCost cost;
  {
    // The box as the person sees it, laid out whole.
    RichTextBox box;
    const double inches = std::max(std::isfinite(boxWidthInches) ? boxWidthInches : 0.0,
                                   static_cast<double>(kMeasureWidth) / kTwipsPerInch);
    box.setLineWrapMode(QTextEdit::FixedPixelWidth);
    box.setLineWrapColumnOrWidth(static_cast<int>(std::ceil(std::min(inches, 100.0) * box.logicalDpiX())));
    box.SetRich(text);
    const qreal pixels = box.document()->documentLayout()->documentSize().height();
    cost.boxPages = pixels / box.logicalDpiY() * kTwipsPerInch / kMeasurePageHeight;
  }
  if (!cost.WithinLimits()) return cost;
  // The text as the printed report prints a preface: below the heading of a
  // page, flowing over as many pages as it needs.
  Document document;
  document.StartDoc();
  document.SetCurrentY(document.settings().marginTop + 720);
  document.PrintRichText(text);
  document.EndDoc();
  cost.printedPages = document.pageCount();
  if (cost.WithinLimits()) DrawIntoDiscardedPdf(document);
  return cost;
}

ScopedLayoutProbe::ScopedLayoutProbe(LayoutProbeProgram program)
    : program_(std::move(program)), previous_(gInstalledProbe) {
  gInstalledProbe = &program_;
}

ScopedLayoutProbe::~ScopedLayoutProbe() { gInstalledProbe = previous_; }

std::error_code ProbeLayout(const RichText& text, double boxWidthInches) {
  const LayoutProbeProgram* program = gInstalledProbe;
  if (!program) return {};
  // The request goes through a private file, the child's standard input:
  // never through its command line.
  QTemporaryFile request;
  QTemporaryFile answer;
  if (!request.open() || !answer.open()) return LayoutProbeError::Failed;
  const std::string header =
      std::string(kRequestMagic) + ' ' + QByteArray::number(boxWidthInches, 'f', 3).toStdString() + '\n';
  const std::string rtf = WriteRtf(text, 1252);
  if (request.write(header.data(), static_cast<qint64>(header.size())) != static_cast<qint64>(header.size()) ||
      request.write(rtf.data(), static_cast<qint64>(rtf.size())) != static_cast<qint64>(rtf.size()) ||
      !request.flush()) {
    return LayoutProbeError::Failed;
  }

  QProcess child;
  child.setProgram(program->executable);
  child.setArguments(program->arguments);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(environment);
  child.setStandardInputFile(request.fileName());
  child.setStandardOutputFile(answer.fileName());
  child.setStandardErrorFile(QProcess::nullDevice());
  const auto memory = static_cast<rlim_t>(program->memoryBytes);
  // Past its processor time the child is stopped (SIGXCPU), a second later
  // killed.
  const auto seconds = static_cast<rlim_t>(std::max<std::chrono::seconds::rep>(program->processorTime.count(), 1));
  child.setChildProcessModifier([memory, seconds] {
    // Between fork and exec: only calls safe there. The child dies with its parent.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const rlimit space{memory, memory};
    ::setrlimit(RLIMIT_AS, &space);
    const rlimit cpu{seconds, seconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
  });
  const QDeadlineTimer deadline(program->deadline);
  child.start(QIODevice::ReadOnly);
  if (!child.waitForStarted(static_cast<int>(deadline.remainingTime()))) return LayoutProbeError::Failed;
  if (!child.waitForFinished(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)))) {
    child.kill();
    child.waitForFinished(-1);
    return LayoutProbeError::TooSlow;
  }
  if (child.exitStatus() == QProcess::CrashExit) {
    // Stopped for its processor time: too slow; killed from outside (the
    // parent kills only past the deadline, above): the system ran short of
    // memory; any other signal a crash.
    switch (child.exitCode()) {
      case SIGXCPU: return LayoutProbeError::TooSlow;
      case SIGKILL: return LayoutProbeError::TooMuchMemory;
      default: return LayoutProbeError::Failed;
    }
  }
  if (child.exitCode() == kOutOfMemoryExit) return LayoutProbeError::TooMuchMemory;
  if (child.exitCode() != 0) return LayoutProbeError::Failed;
  QFile said(answer.fileName());
  if (!said.open(QIODevice::ReadOnly)) return LayoutProbeError::Failed;
  const std::optional<LayoutCost> cost = ParseAnswer(said.read(kMaxAnswerBytes));
  if (!cost || !said.atEnd()) return LayoutProbeError::Failed;
  if (!cost->WithinLimits()) return RichTextError::TooLong;
  return {};
}

std::error_code ProbeLayout(const RichText& text, const QTextEdit& box) {
  return ProbeLayout(text, box.viewport()->width() / static_cast<double>(std::max(box.logicalDpiX(), 1)));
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
    std::string bytes;
    if (!ReadAllInput(bytes, kMaxRequestBytes)) return kBadRequestExit;
    const std::size_t end = bytes.find('\n');
    const std::string_view magic(kRequestMagic);
    if (end == std::string::npos || end > 64 || bytes.compare(0, magic.size(), magic) != 0) return kBadRequestExit;
    bool ok = false;
    const double width = QByteArray::fromStdString(bytes.substr(magic.size(), end - magic.size())).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(width)) return kBadRequestExit;
    const RichText text = ReadRtf(std::string_view(bytes).substr(end + 1));
    bytes = {};

    QApplication app(argc, argv);
    if (setUp) setUp();
    const LayoutCost cost = MeasureLayout(text, width);
    char line[128];
    const int n = std::snprintf(line, sizeof line, "%s %d %.3f\n", kAnswerMagic, cost.printedPages, std::min(cost.boxPages, 1e9));
    WriteAll(1, std::string(line, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1))));
    return 0;
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryExit;
  }
}

}  // namespace platform::doc
