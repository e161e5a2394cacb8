// HTTPS downloads of update lists and packages, and the reachability test of
// the update site, on libcurl. Only https:// addresses are fetched, with the
// server's certificate verified; any other address fails like an
// unreachable server. $SKYLATCH_CA_FILE may name a PEM file of certificate
// authorities to trust (a test site, or a company's own authority).
//
// Bodies are handed on in reads of 16 384 bytes, the last read being
// shorter (possibly empty); a progress bar given to a download moves by
// one position every "step" reads, step = (length / 16384 + 1) / units + 1,
// so that the whole download moves it by fewer than units positions.
//
// A download ends in failure rather than be taken for whole when the body
// may have been cut short: a body that ends only where the connection ends
// (no length, not chunked) counts only when TLS was closed cleanly. Every
// request has a fixed deadline (whatever length the server announces) and a
// least average rate, and lists and packages have a size limit, so that no
// server keeps the wizard waiting or fills its memory or disk.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <string>

namespace skylatch {

inline constexpr const char* kCaFileVariable = "SKYLATCH_CA_FILE";
inline constexpr std::size_t kReadSize = 16384;

// A download failed (the connection, the server's answer, or the local file).
class DownloadException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The connection failed or the server answered with an error status.
class InternetException : public DownloadException {
 public:
  // status: the HTTP status, or 0 when no answer arrived.
  InternetException(long status, const std::string& what) : DownloadException(what), status_(status) {}
  long status() const { return status_; }

 private:
  long status_;
};

// The file was not found on the server (404), or the local file could not
// be created or written.
class FileException : public DownloadException {
 public:
  enum class Cause { Generic, FileNotFound };
  FileException(Cause cause, const std::string& what) : DownloadException(what), cause_(cause) {}
  Cause cause() const { return cause_; }

 private:
  Cause cause_;
};

// What a request is for: lists are always fetched from the server itself.
enum class RequestKind { UpdateList, Package, SiteTest };

// How long a request may take, how slowly its body may arrive and how large
// it may be. Each bound ends the request with InternetException. The wizard
// takes them from WizardTiming, so that tests can lower them.
struct DownloadLimits {
  // The whole time of each kind of request, from the start of the connection
  // to the end of the body, whatever length the server announces: the site
  // test (16 bytes), an update list (a few kilobytes), a package (hundreds of
  // megabytes, on a slow line too).
  std::chrono::milliseconds siteTestTime{std::chrono::minutes(2)};
  std::chrono::milliseconds listTime{std::chrono::minutes(5)};
  std::chrono::milliseconds packageTime{std::chrono::hours(4)};
  // The least average rate: every stretch of rateWindow from the start of a
  // request (the connection and the answer's head included) must bring at
  // least this many body bytes per second on average, so that a server
  // dripping its body, or stalling, fails long before the deadline. 0: none.
  std::int64_t leastBytesPerSecond = 1024;
  std::chrono::milliseconds rateWindow{std::chrono::minutes(1)};
  // The largest update list and the largest package: a larger announced
  // length is refused before anything is written, a body that grows past it
  // (no length announced) is cut off there.
  std::int64_t maxListBytes = std::int64_t{4} << 20;
  std::int64_t maxPackageBytes = std::int64_t{1} << 30;

  // The whole time a request of the kind may take.
  std::chrono::milliseconds TimeFor(RequestKind kind) const;
  // The most body bytes a request of the kind may bring; -1: no limit (the
  // site test stops by itself after 16 bytes).
  std::int64_t MaxBytes(RequestKind kind) const;
};

// Where a download goes; Write may throw FileException.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(const char* data, std::size_t size) = 0;
};

class StringSink final : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override { text.append(data, size); }
  std::string text;
};

// A progress bar as a download sees it.
class ProgressBar {
 public:
  virtual ~ProgressBar() = default;
  virtual int Position() const = 0;
  virtual void SetPosition(int position) = 0;
};

// The reads of one body: counts them and moves the bar.
class ReadCounter {
 public:
  ReadCounter(ProgressBar* bar, int units, long long contentLength);
  // One read of n bytes has been written.
  void Count();
  long long reads() const { return reads_; }
  long long step() const { return step_; }

 private:
  ProgressBar* bar_;
  long long step_ = 0;
  long long reads_ = 0;
  int position_ = 0;
};

// Writes the body of the answer into destination. A status from 400 to 599
// throws (404: FileException with FileNotFound; others: InternetException);
// a failed or cut connection, a missed deadline, a body slower than the
// least rate, a list or package over its size limit or a libcurl that lacks
// a needed option throws InternetException; StopRequested when stop was
// requested. After a failure destination may hold part of the body (never
// more than the size limit).
void DownloadUrl(const std::string& url, ByteSink& destination, RequestKind kind, ProgressBar* bar, int units,
                 std::stop_token stop = {}, const DownloadLimits& limits = {});

// True when the site answers with a status below 400 (redirections are
// followed) within the site test's time and the least rate; never throws.
bool IsSiteReachable(const std::string& url, std::stop_token stop = {}, const DownloadLimits& limits = {});

}  // namespace skylatch
