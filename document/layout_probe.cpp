#include "layout_probe.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <fcntl.h>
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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/rich_text_wire.h"
#include "document/text_extent.h"
#include "document/text_limits.h"
#include "document/twip_layout.h"

namespace doc {
namespace {

// The first bytes of a request and of an answer, each with its version.
constexpr std::string_view kRequestMagic = "LUMIVAR-LAYOUT-REQUEST 5\n";
constexpr std::string_view kAnswerMagic = "LUMIVAR-LAYOUT-ANSWER 4\n";
// A request holds a file of at most 32 MB, or a paste (at most 32 MB of
// plain text, two bytes a character, or a box's own form as its bytes) and
// the box's content: far less.
constexpr std::size_t kMaxRequestBytes = std::size_t{256} << 20;
// An answer's head: its verdict and value, then the cost (the printed
// pages, and five measures).
constexpr std::size_t kAnswerHeadBytes = 1 + 4 + 4 + 5 * 8;
// The largest answer: the head and a text within the limits of a text, as
// large as the form makes one (about 5 MB: 6000 paragraphs of 64 tab stops,
// 10 000 runs in font names of 128 characters, 150 000 characters).
// Anything longer is not read: a well-formed answer of 62 MB held 31
// million paragraphs' ends.
constexpr std::size_t kMaxAnswerBytes = kAnswerMagic.size() + kAnswerHeadBytes + wire::kLargestTextBytes;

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
        return "it would print on more than " + CountText(kMaxPrintedPages) + " pages of the paper in use";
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
  // The request and the answer are files of a size known beforehand: read
  // into one buffer of that size, not copied again each time it grows
  // (a form of 32 MB cost the child 0.4 s more so).
  struct stat file{};
  if (::fstat(fd, &file) == 0 && file.st_size > 0) {
    bytes.reserve(std::min(static_cast<std::size_t>(file.st_size), limit) + 1);
  }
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

// ---- the request and the answer ----

// A request's number of inches, finite.
double Inches(double inches, double otherwise) { return std::isfinite(inches) ? inches : otherwise; }

std::string EncodeRequest(const LayoutRequest& request, const QPageSize& paper, std::chrono::milliseconds keyTime) {
  wire::Writer out;
  const QSizeF size = PaperTwips(paper);
  out.U8(request.mime ? static_cast<std::uint8_t>(request.mime->kind) : 0);
  out.F64(Inches(request.boxWidthInches, 7));
  out.F64(Inches(request.scrollBarInches, 0));
  out.F64(Inches(request.boxHeightInches, 2));
  out.I32(static_cast<std::int32_t>(std::clamp<std::chrono::milliseconds::rep>(keyTime.count(), 0, 1'000'000)));
  out.I32(qRound(size.width()));
  out.I32(qRound(size.height()));
  out.Format(request.defaultFormat);
  if (request.mime) {
    if (request.mime->kind == MimeText::Kind::Rich) {
      out.Bytes(request.mime->bytes);
    } else {
      out.Str(request.mime->text);
    }
    out.Text(request.content);
    const auto place = [&out](const TextPlace& at) {
      out.I32(at.paragraph);
      out.I32(at.offset);
    };
    place(request.anchor);
    place(request.position);
    out.U8(request.moveFrom ? 1 : 0);
    place(request.moveFrom ? request.moveFrom->first : TextPlace{});
    place(request.moveFrom ? request.moveFrom->second : TextPlace{});
  } else {
    out.I32(request.plainCodePage);
    out.Bytes(request.fileBytes);
  }
  return std::string(kRequestMagic) + out.Take();
}

// The largest page a request may name: 100 inches a side.
constexpr std::int32_t kMaxPaperTwips = 100 * kTwipsPerInch;

std::optional<layout_message::Request> DecodeRequest(std::string_view bytes) {
  if (!bytes.starts_with(kRequestMagic)) return std::nullopt;
  wire::Reader in(bytes.substr(kRequestMagic.size()));
  layout_message::Request decoded;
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
  decoded.paper =
      QPageSize(QSizeF(width, height) / kTwipsPerPoint, QPageSize::Point, QString(), QPageSize::ExactMatch);
  if (kind != 0) {
    MimeText mime;
    mime.kind = static_cast<MimeText::Kind>(kind);
    const auto place = [&in](TextPlace& at) { return in.I32(at.paragraph) && in.I32(at.offset); };
    std::uint8_t moves = 0;
    TextPlace from;
    TextPlace to;
    const bool read = mime.kind == MimeText::Kind::Rich ? in.Bytes(mime.bytes) : in.Str(mime.text);
    if (!read || !in.Text(r.content) || !place(r.anchor) || !place(r.position) || !in.U8(moves) || moves > 1 ||
        !place(from) || !place(to)) {
      return std::nullopt;
    }
    r.mime = std::move(mime);
    if (moves == 1) r.moveFrom = std::pair(from, to);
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
      if (value != 0 || !in.TextWithin(verdict.taken)) return std::nullopt;
      if (layout_message::ErrorOfCost(cost, keySeconds)) return std::nullopt;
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

// The processor time a running process has taken, in seconds, from its
// /proc/<pid>/stat; none where that cannot be read.
std::optional<double> ProcessorSecondsOf(qint64 pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char buffer[1024];
  const ssize_t size = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  if (size <= 0) return std::nullopt;
  const std::string_view stat(buffer, static_cast<std::size_t>(size));
  // After the program's name in parentheses (which may hold anything): the
  // state (field 3), then on to utime and stime (fields 14 and 15), in
  // clock ticks.
  const std::size_t close = stat.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::size_t at = close + 1;
  double ticks = 0;
  for (int field = 3; field <= 15; ++field) {
    while (at < stat.size() && stat[at] == ' ') ++at;
    const std::size_t end = std::min(stat.find(' ', at), stat.size());
    if (field >= 14) {
      const std::string value(stat.substr(at, end - at));
      char* parsed = nullptr;
      const unsigned long long n = std::strtoull(value.c_str(), &parsed, 10);
      if (value.empty() || parsed != value.c_str() + value.size()) return std::nullopt;
      ticks += static_cast<double>(n);
    }
    at = end;
  }
  const long perSecond = ::sysconf(_SC_CLK_TCK);
  return perSecond > 0 ? std::optional(ticks / static_cast<double>(perSecond)) : std::nullopt;
}

// How often the parent looks at a child's processor time, and how far past
// its cap it lets a child go (one that ignores the signals that stop it)
// before it kills it: the system's own limit on it, whole seconds past the
// cap, kept a child that spun through the signals for three seconds.
constexpr int kWatchMilliseconds = 50;
constexpr double kPastTheCap = 0.25;

// Runs the child until it ends or its deadline passes (then it is killed):
// false past the deadline. A child that goes on past `processorSeconds`
// (and the signals that should stop it there) is killed as the system
// would kill it, sooner.
bool RunChild(QProcess& child, const QDeadlineTimer& deadline, double processorSeconds) {
  if (!QCoreApplication::instance()) {
    // No event loop to wait in.
    return child.waitForFinished(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
  }
  const Waiting waiting;
  QEventLoop loop;
  QTimer late;
  late.setSingleShot(true);
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &child, [&child, processorSeconds] {
    const std::optional<double> spent = ProcessorSecondsOf(child.processId());
    if (spent && *spent > processorSeconds + kPastTheCap) child.kill();
  });
  watch.start(kWatchMilliseconds);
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

namespace layout_message {

std::error_code ErrorOfCost(const LayoutCost& cost, double keySeconds) {
  if (cost.boxPages > kMaxTextPages) return RichTextError::TooLong;
  if (cost.printedPages > kMaxPrintedPages) return LayoutProbeError::TooManyPrintedPages;
  if (cost.KeySeconds() > keySeconds) return LayoutProbeError::TooSlowToEdit;
  return {};
}

std::optional<Request> ReadRequest(int fd) {
  std::string bytes;
  if (!ReadAll(fd, bytes, kMaxRequestBytes)) return std::nullopt;
  return DecodeRequest(bytes);
}

bool WriteAnswer(int fd, const LayoutVerdict& verdict) { return WriteAll(fd, EncodeAnswer(verdict)); }

}  // namespace layout_message

const std::error_category& LayoutProbeErrorCategory() {
  static const ErrorCategory category;
  return category;
}

std::error_code make_error_code(LayoutProbeError e) { return {static_cast<int>(e), LayoutProbeErrorCategory()}; }

bool LayoutCost::WithinLimits() const { return printedPages <= kMaxPrintedPages && boxPages <= kMaxTextPages; }

double LayoutCost::KeySeconds() const { return std::max({screenSeconds, cursorSeconds, typingSeconds}); }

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
  // that execve keeps); should it go on, the parent kills it a quarter of
  // a second later (RunChild), and behind that RLIMIT_CPU stops it a second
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
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) ::_exit(layout_message::kBadRequestExit);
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
  if (!RunChild(child, deadline, static_cast<double>(cap) / 1000)) return {LayoutProbeError::TooSlow, {}, {}};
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
  if (child.exitCode() == layout_message::kOutOfMemoryExit) return {LayoutProbeError::TooMuchMemory, {}, {}};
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

}  // namespace doc
