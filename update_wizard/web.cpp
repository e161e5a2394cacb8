#include "web.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "system_support.h"

namespace skylatch {
namespace {

constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStalledSeconds = 60;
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

void GlobalInit() {
  static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)done;
}

// Everything the body callback needs; exceptions stay on our side of curl.
struct Transfer {
  CURL* curl = nullptr;
  ByteSink* sink = nullptr;        // null: discard (site test)
  std::size_t stopAfter = 0;       // >0: enough after this many bytes
  ProgressBar* bar = nullptr;
  int units = 0;
  std::stop_token stop;

  bool answered = false;           // the first body byte (or the end) was seen
  long status = 0;
  bool enough = false;
  std::unique_ptr<ReadCounter> counter;
  std::vector<char> buffer = std::vector<char>(kReadSize);
  std::size_t filled = 0;
  std::size_t total = 0;
  std::exception_ptr failure;

  // Looks at the final answer's status and length once.
  bool Answer() {
    if (answered) return true;
    answered = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400 && status <= 599) return false;
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    counter = std::make_unique<ReadCounter>(bar, units, length > 0 ? static_cast<long long>(length) : 0);
    return true;
  }

  void Read(std::size_t size) {
    if (sink && size > 0) sink->Write(buffer.data(), size);
    counter->Count();
  }
};

extern "C" std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* context) {
  auto& t = *static_cast<Transfer*>(context);
  const std::size_t bytes = size * count;
  try {
    if (!t.Answer()) return 0;  // an error status: nothing is written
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
    t.total += bytes;
    if (t.stopAfter > 0 && t.total >= t.stopAfter) {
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
  return static_cast<Transfer*>(context)->stop.stop_requested() ? 1 : 0;
}

Easy OpenRequest(const std::string& url, RequestKind kind, Transfer& transfer, HeaderList& headers) {
  GlobalInit();
  Easy easy(curl_easy_init());
  if (!easy) throw InternetException(0, "cannot start a connection");
  CURL* c = easy.get();
  transfer.curl = c;
  const std::string agent = ApplicationTitle();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* ca = std::getenv(kCaFileVariable); ca && *ca) curl_easy_setopt(c, CURLOPT_CAINFO, ca);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  if (kind == RequestKind::UpdateList) {
    // Always from the server, never from a cache on the way.
    curl_slist* list = curl_slist_append(nullptr, "Cache-Control: no-cache");
    if (list) list = curl_slist_append(list, "Pragma: no-cache");
    headers.reset(list);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  }
  return easy;
}

[[noreturn]] void ThrowStatus(long status) {
  if (status == 404) throw FileException(FileException::Cause::FileNotFound, "not found on the server");
  throw InternetException(status, "the server answered with status " + std::to_string(status));
}

}  // namespace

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
                 std::stop_token stop) {
  if (!IsHttps(url)) throw InternetException(0, "only https addresses are fetched");
  Transfer transfer;
  transfer.sink = &destination;
  transfer.bar = bar;
  transfer.units = units;
  transfer.stop = stop;
  HeaderList headers;
  const Easy easy = OpenRequest(url, kind, transfer, headers);
  const CURLcode rc = curl_easy_perform(easy.get());
  if (transfer.failure) std::rethrow_exception(transfer.failure);
  if (rc == CURLE_ABORTED_BY_CALLBACK) throw StopRequested();
  if (rc != CURLE_OK) {
    if (transfer.answered && transfer.status >= 400 && transfer.status <= 599) ThrowStatus(transfer.status);
    throw InternetException(0, curl_easy_strerror(rc));
  }
  if (!transfer.Answer()) ThrowStatus(transfer.status);
  transfer.Read(transfer.filled);  // the last, shorter read
}

bool IsSiteReachable(const std::string& url, std::stop_token stop) {
  if (!IsHttps(url)) return false;
  try {
    Transfer transfer;
    transfer.stopAfter = kSiteTestBytes;
    transfer.stop = stop;
    HeaderList headers;
    const Easy easy = OpenRequest(url, RequestKind::SiteTest, transfer, headers);
    const CURLcode rc = curl_easy_perform(easy.get());
    if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && transfer.enough)) return false;
    return transfer.Answer();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace skylatch
