#include "web.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "system_support.h"

namespace skylatch {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long kConnectTimeoutSeconds = 30;
constexpr std::size_t kSiteTestBytes = 16;

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

bool IsHttps(const std::string& url) {
  static constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return false;
  }
  return true;
}

// libcurl once per process, on OpenSSL where it can be had: only there can
// a download see whether the server closed TLS cleanly.
bool GlobalInit() {
  static const bool openSsl = [] {
    const bool chosen = curl_global_sslset(CURLSSLBACKEND_OPENSSL, nullptr, nullptr) == CURLSSLSET_OK;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return chosen;
  }();
  return openSsl;
}

// Everything the callbacks need; exceptions stay on our side of curl.
struct Transfer {
  CURL* curl = nullptr;
  RequestKind kind = RequestKind::Package;
  DownloadLimits limits;
  ByteSink* sink = nullptr;        // null: discard (site test)
  std::size_t stopAfter = 0;       // >0: enough after this many bytes
  ProgressBar* bar = nullptr;
  int units = 0;
  std::stop_token stop;

  Clock::time_point started = Clock::now();
  Clock::time_point deadline = started + limits.TimeFor(kind);
  bool timedOut = false;
  bool tooSlow = false;
  // The stretch of time the least rate is being checked over.
  Clock::time_point windowStart = started;
  std::int64_t windowStartTotal = 0;
  bool closedCleanly = false;      // the server's TLS close arrived on the last connection
  bool answered = false;           // the first body byte (or the end) was seen
  long status = 0;
  curl_off_t length = -1;
  bool enough = false;
  std::unique_ptr<ReadCounter> counter;
  std::vector<char> buffer = std::vector<char>(kReadSize);
  std::size_t filled = 0;
  std::int64_t total = 0;
  std::exception_ptr failure;

  Transfer(RequestKind k, const DownloadLimits& l) : kind(k), limits(l) {}

  // Looks at the final answer's status and length once; false for an
  // error status. A list or package announced larger than its limit throws
  // before anything is written.
  bool Answer() {
    if (answered) return true;
    answered = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400 && status <= 599) return false;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) length = -1;
    const std::int64_t most = limits.MaxBytes(kind);
    if (most >= 0 && length > most) throw TooLarge();
    counter = std::make_unique<ReadCounter>(bar, units, length > 0 ? static_cast<long long>(length) : 0);
    return true;
  }

  // True once the deadline has passed or the body fell below the least rate.
  bool Expired() {
    const Clock::time_point now = Clock::now();
    if (now > deadline) timedOut = true;
    const auto stretch = std::chrono::duration_cast<std::chrono::milliseconds>(now - windowStart);
    if (limits.leastBytesPerSecond > 0 && stretch >= limits.rateWindow && stretch.count() > 0) {
      // In doubles: no rate or window can overflow it.
      const double wanted = static_cast<double>(limits.leastBytesPerSecond) * static_cast<double>(stretch.count()) / 1000.0;
      if (static_cast<double>(total - windowStartTotal) < wanted) tooSlow = true;
      windowStart = now;
      windowStartTotal = total;
    }
    return timedOut || tooSlow;
  }

  InternetException TooLarge() const {
    return InternetException(0, std::string(kind == RequestKind::UpdateList ? "the update list" : "the package") +
                                    " is larger than " + std::to_string(limits.MaxBytes(kind)) + " bytes");
  }
  InternetException TooSlow() const {
    return InternetException(0, "the download was slower than " + std::to_string(limits.leastBytesPerSecond) +
                                    " bytes per second");
  }

  void Read(std::size_t size) {
    if (sink && size > 0) sink->Write(buffer.data(), size);
    counter->Count();
  }

  // True when the body ended only because the connection did (HTTP/1 without
  // a length or chunks, for an answer that has a body) and TLS was not
  // closed cleanly: a cut that would pass for the end.
  bool MayBeCut() const {
    long version = 0;
    curl_easy_getinfo(curl, CURLINFO_HTTP_VERSION, &version);
    if (version >= CURL_HTTP_VERSION_2_0) return false;  // framed
    if (length >= 0 || status == 204 || status == 304 || (status >= 100 && status < 200)) return false;
    curl_header* encoding = nullptr;
    if (curl_easy_header(curl, "Transfer-Encoding", 0, CURLH_HEADER, -1, &encoding) == CURLHE_OK && encoding) {
      std::string value = encoding->value;
      std::transform(value.begin(), value.end(), value.begin(),
                     [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
      if (value.find("chunked") != std::string::npos) return false;  // curl checks the last chunk itself
    }
    return !closedCleanly;
  }
};

extern "C" std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* context) {
  auto& t = *static_cast<Transfer*>(context);
  const std::size_t bytes = size * count;
  try {
    if (!t.Answer()) return 0;  // an error status: nothing is written
    if (t.Expired()) return 0;
    // Past the size limit nothing more is written: the body is cut off there.
    if (const std::int64_t most = t.limits.MaxBytes(t.kind);
        most >= 0 && static_cast<std::uint64_t>(t.total) + bytes > static_cast<std::uint64_t>(most)) {
      throw t.TooLarge();
    }
    for (std::size_t done = 0; done < bytes;) {
      const std::size_t take = std::min(bytes - done, kReadSize - t.filled);
      std::copy_n(data + done, take, t.buffer.data() + t.filled);
      t.filled += take;
      done += take;
      if (t.filled == kReadSize) {
        t.Read(kReadSize);
        t.filled = 0;
      }
    }
    t.total += static_cast<std::int64_t>(bytes);
    if (t.stopAfter > 0 && t.total >= static_cast<std::int64_t>(t.stopAfter)) {
      t.enough = true;
      return 0;
    }
    return bytes;
  } catch (...) {
    t.failure = std::current_exception();
    return 0;
  }
}

extern "C" int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(context);
  return t.stop.stop_requested() || t.Expired() ? 1 : 0;
}

// Our slot in each TLS context: the transfer it serves.
int TransferSlot() {
  static const int slot = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return slot;
}

// Notes the server's TLS close; a new connection starts unclosed.
extern "C" void OnTlsEvent(const SSL* ssl, int where, int value) {
  auto* t = static_cast<Transfer*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), TransferSlot()));
  if (!t) return;
  if (where & SSL_CB_HANDSHAKE_START) t->closedCleanly = false;
  const bool readAlert = (where & SSL_CB_READ_ALERT) == SSL_CB_READ_ALERT;  // not one we send
  if (readAlert && (value & 0xff) == SSL_AD_CLOSE_NOTIFY) t->closedCleanly = true;
}

extern "C" CURLcode OnTlsContext(CURL*, void* context, void* transfer) {
  auto* ctx = static_cast<SSL_CTX*>(context);
  if (TransferSlot() < 0 || SSL_CTX_set_ex_data(ctx, TransferSlot(), transfer) != 1) return CURLE_SSL_CONNECT_ERROR;
  SSL_CTX_set_info_callback(ctx, &OnTlsEvent);
  return CURLE_OK;
}

// Sets one option. A libcurl that refuses one (too old, or built without
// it) fails the request: no protection may go missing unnoticed.
template <typename Value>
void SetOption(CURL* c, CURLoption option, Value value) {
  if (curl_easy_setopt(c, option, value) != CURLE_OK) {
    throw InternetException(0, "this libcurl lacks an option the download needs");
  }
}

Easy OpenRequest(const std::string& url, Transfer& transfer, HeaderList& headers) {
  const bool openSsl = GlobalInit();
  Easy easy(curl_easy_init());
  if (!easy) throw InternetException(0, "cannot start a connection");
  CURL* c = easy.get();
  transfer.curl = c;
  const std::string agent = ApplicationTitle();
  SetOption(c, CURLOPT_URL, url.c_str());
  SetOption(c, CURLOPT_USERAGENT, agent.c_str());
  SetOption(c, CURLOPT_PROTOCOLS_STR, "https");
  SetOption(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  SetOption(c, CURLOPT_FOLLOWLOCATION, 1L);
  SetOption(c, CURLOPT_MAXREDIRS, 10L);
  SetOption(c, CURLOPT_SSL_VERIFYPEER, 1L);
  SetOption(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* ca = std::getenv(kCaFileVariable); ca && *ca) SetOption(c, CURLOPT_CAINFO, ca);
  SetOption(c, CURLOPT_NOSIGNAL, 1L);
  SetOption(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  SetOption(c, CURLOPT_WRITEFUNCTION, &OnBody);
  SetOption(c, CURLOPT_WRITEDATA, &transfer);
  SetOption(c, CURLOPT_NOPROGRESS, 0L);
  SetOption(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  SetOption(c, CURLOPT_XFERINFODATA, &transfer);
  if (openSsl) {
    SetOption(c, CURLOPT_SSL_CTX_FUNCTION, &OnTlsContext);
    SetOption(c, CURLOPT_SSL_CTX_DATA, &transfer);
  }
  if (transfer.kind == RequestKind::UpdateList) {
    // Always from the server, never from a cache on the way.
    HeaderList list(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    curl_slist* more = list ? curl_slist_append(list.get(), "Pragma: no-cache") : nullptr;
    if (!more) throw InternetException(0, "cannot build the request");
    headers = std::move(list);
    SetOption(c, CURLOPT_HTTPHEADER, headers.get());
  }
  return easy;
}

[[noreturn]] void ThrowStatus(long status) {
  if (status == 404) throw FileException(FileException::Cause::FileNotFound, "not found on the server");
  throw InternetException(status, "the server answered with status " + std::to_string(status));
}

InternetException TookTooLong() { return InternetException(0, "the download took too long"); }

}  // namespace

std::chrono::milliseconds DownloadLimits::TimeFor(RequestKind kind) const {
  switch (kind) {
    case RequestKind::SiteTest: return siteTestTime;
    case RequestKind::UpdateList: return listTime;
    case RequestKind::Package: break;
  }
  return packageTime;
}

std::int64_t DownloadLimits::MaxBytes(RequestKind kind) const {
  switch (kind) {
    case RequestKind::SiteTest: return -1;
    case RequestKind::UpdateList: return maxListBytes;
    case RequestKind::Package: break;
  }
  return maxPackageBytes;
}

ReadCounter::ReadCounter(ProgressBar* bar, int units, long long contentLength) : bar_(units > 0 ? bar : nullptr) {
  if (bar_) {
    step_ = (contentLength / static_cast<long long>(kReadSize) + 1) / units + 1;
    position_ = bar_->Position();
  }
}

void ReadCounter::Count() {
  ++reads_;
  if (bar_ && reads_ % step_ == 0) bar_->SetPosition(++position_);
}

void DownloadUrl(const std::string& url, ByteSink& destination, RequestKind kind, ProgressBar* bar, int units,
                 std::stop_token stop, const DownloadLimits& limits) {
  if (!IsHttps(url)) throw InternetException(0, "only https addresses are fetched");
  Transfer transfer(kind, limits);
  transfer.sink = &destination;
  transfer.bar = bar;
  transfer.units = units;
  transfer.stop = stop;
  HeaderList headers;
  const Easy easy = OpenRequest(url, transfer, headers);
  const CURLcode rc = curl_easy_perform(easy.get());
  if (transfer.failure) std::rethrow_exception(transfer.failure);
  if (rc == CURLE_ABORTED_BY_CALLBACK && stop.stop_requested()) throw StopRequested();
  if (transfer.tooSlow) throw transfer.TooSlow();
  if (transfer.timedOut || rc == CURLE_OPERATION_TIMEDOUT) throw TookTooLong();
  if (rc != CURLE_OK) {
    if (transfer.answered && transfer.status >= 400 && transfer.status <= 599) ThrowStatus(transfer.status);
    throw InternetException(0, curl_easy_strerror(rc));
  }
  if (!transfer.Answer()) ThrowStatus(transfer.status);
  if (transfer.MayBeCut()) throw InternetException(0, "the connection ended without closing: the body may be cut");
  transfer.Read(transfer.filled);  // the last, shorter read
}

bool IsSiteReachable(const std::string& url, std::stop_token stop, const DownloadLimits& limits) {
  if (!IsHttps(url)) return false;
  try {
    Transfer transfer(RequestKind::SiteTest, limits);
    transfer.stopAfter = kSiteTestBytes;
    transfer.stop = stop;
    HeaderList headers;
    const Easy easy = OpenRequest(url, transfer, headers);
    const CURLcode rc = curl_easy_perform(easy.get());
    if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && transfer.enough)) return false;
    return transfer.Answer();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace skylatch
