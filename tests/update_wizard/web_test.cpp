#include "update_wizard/web.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "https_server.h"
#include "update_wizard/system_support.h"
#include "wizard_test_support.h"

namespace {

using skylatch::DownloadUrl;
using skylatch::FileException;
using skylatch::InternetException;
using skylatch::IsSiteReachable;
using skylatch::RequestKind;
using skylatch::StringSink;
using testing_support::HttpReply;
using testing_support::HttpsServer;

class RecordingBar final : public skylatch::ProgressBar {
 public:
  explicit RecordingBar(int start) : position(start) {}
  int Position() const override { return position; }
  void SetPosition(int p) override {
    position = p;
    seen.push_back(p);
  }
  int position;
  std::vector<int> seen;
};

class WebTest : public ::testing::Test {
 protected:
  void SetUp() override { wizard_test::App(); }
  wizard_test::WizardEnvironment env;
  HttpsServer server{SKYLATCH_TEST_CA_DIR};
};

TEST_F(WebTest, SiteTestByStatus) {
  server.Set("/ok", {200, "hello", {}, true});
  const struct {
    int status;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool reachable;
  } cases[] = {
      {200, {}, true},
      {204, {}, true},
      {301, {}, true},  // a redirection without a target reaches the program
      {302, {{"Location", "/ok"}}, true},
      {401, {}, false},
      {403, {}, false},
      {404, {}, false},
      {500, {}, false},
  };
  for (const auto& c : cases) {
    const QString path = QStringLiteral("/status%1").arg(c.status);
    server.Set(path, {c.status, "some body text that is longer than sixteen bytes", c.headers, true});
    EXPECT_EQ(IsSiteReachable(server.Url(path.toStdString())), c.reachable) << c.status;
  }
  EXPECT_TRUE(server.requests().contains("/ok"));
}

TEST_F(WebTest, UnreachableSites) {
  server.Set("/", {200, "site", {}, true});
  EXPECT_TRUE(IsSiteReachable(server.Url("/")));
  EXPECT_FALSE(IsSiteReachable(""));
  EXPECT_FALSE(IsSiteReachable("https://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/"));
  // Plain HTTP is never used, whatever answers there.
  EXPECT_FALSE(IsSiteReachable("http://127.0.0.1:" + std::to_string(server.port()) + "/"));
  // A redirection may not leave HTTPS.
  server.Set("/away", {302, {}, {{"Location", "http://127.0.0.1:1/"}}, true});
  EXPECT_FALSE(IsSiteReachable(server.Url("/away")));
  {
    // A certificate the wizard cannot verify.
    testing_support::ScopedEnv noTestAuthority(skylatch::kCaFileVariable, "");
    EXPECT_FALSE(IsSiteReachable(server.Url("/")));
  }
}

TEST_F(WebTest, DownloadErrors) {
  StringSink sink;
  server.Set("/gone", {404, "missing", {}, true});
  server.Set("/broken", {500, "oops", {}, true});
  try {
    DownloadUrl(server.Url("/gone"), sink, RequestKind::Package, nullptr, 0);
    FAIL() << "404 must throw";
  } catch (const FileException& e) {
    EXPECT_EQ(e.cause(), FileException::Cause::FileNotFound);
  }
  try {
    DownloadUrl(server.Url("/broken"), sink, RequestKind::Package, nullptr, 0);
    FAIL() << "500 must throw";
  } catch (const InternetException& e) {
    EXPECT_EQ(e.status(), 500);
  }
  EXPECT_THROW(DownloadUrl("https://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/x", sink,
                           RequestKind::UpdateList, nullptr, 0),
               InternetException);
  EXPECT_THROW(DownloadUrl("http://127.0.0.1:" + std::to_string(server.port()) + "/gone", sink,
                           RequestKind::UpdateList, nullptr, 0),
               InternetException);
  EXPECT_TRUE(sink.text.empty());
}

TEST_F(WebTest, ProgressMovesEveryStepReads) {
  // 100 000 bytes are six full reads and a short one; with 3 units the step
  // is (6 + 1) / 3 + 1 = 3 reads, so the bar moves twice.
  QByteArray body(100000, 'x');
  for (int i = 0; i < body.size(); ++i) body[i] = char('a' + i % 26);
  server.Set("/big", {200, body, {}, true});
  StringSink sink;
  RecordingBar bar(10);
  DownloadUrl(server.Url("/big"), sink, RequestKind::Package, &bar, 3);
  EXPECT_EQ(sink.text, body.toStdString());
  EXPECT_EQ(bar.seen, (std::vector<int>{11, 12}));

  // Without a length the step is 1 / units + 1 = 1: one position per read.
  server.Set("/nolength", {200, body, {}, false});
  RecordingBar unbounded(0);
  StringSink again;
  DownloadUrl(server.Url("/nolength"), again, RequestKind::Package, &unbounded, 3);
  EXPECT_EQ(again.text.size(), std::size_t(body.size()));
  EXPECT_EQ(unbounded.position, 7);
}

TEST_F(WebTest, OnlyBodiesKnownToBeWholeAreTaken) {
  const QList<QPair<QByteArray, QByteArray>> chunked{{"Transfer-Encoding", "Chunked"}};
  const struct {
    const char* what;
    HttpReply reply;
    bool taken;
  } cases[] = {
      {"no length, TLS closed", {200, "hello", {}, false}, true},
      {"no length, cut", {200, "hello", {}, false, {}, 0, {}, true}, false},
      {"whole length, cut", {200, "hello", {}, true, {}, 0, {}, true}, true},
      {"last chunk, cut", {200, "5\r\nhello\r\n0\r\n\r\n", chunked, false, {}, 0, {}, true}, true},
      {"no last chunk, TLS closed", {200, "5\r\nhello\r\n", chunked, false}, false},
  };
  for (const auto& c : cases) {
    server.Set("/body", c.reply);
    StringSink sink;
    try {
      DownloadUrl(server.Url("/body"), sink, RequestKind::Package, nullptr, 0);
      EXPECT_TRUE(c.taken) << c.what;
      EXPECT_EQ(sink.text, "hello") << c.what;
    } catch (const InternetException&) {
      EXPECT_FALSE(c.taken) << c.what;
    }
  }
}

TEST_F(WebTest, EmptyDownloadIsOneRead) {
  server.Set("/empty", {200, {}, {}, true});
  StringSink sink;
  RecordingBar bar(0);
  DownloadUrl(server.Url("/empty"), sink, RequestKind::Package, &bar, 50);
  EXPECT_TRUE(sink.text.empty());
  EXPECT_EQ(bar.seen, (std::vector<int>{1}));
}

// Servers that would hold the wizard for days or fill the disk: each meets
// its bound, whatever length it announces, with the download error that
// names it, and nothing past the package limit is written. The other bounds
// are far off in each case, so that the case's own bound is the one met.
TEST_F(WebTest, HostileServersMeetTheirBound) {
  using namespace std::chrono_literals;
  constexpr std::int64_t kUnlimited = std::numeric_limits<std::int64_t>::max();
  constexpr qint64 kTerabyte = 1'000'000'000'000;
  const struct {
    const char* what;
    HttpReply reply;
    std::chrono::milliseconds packageTime;
    std::int64_t leastBytesPerSecond;
    std::int64_t maxPackageBytes;
    const char* error;
  } cases[] = {
      // 20 bytes a second for 30 s, announcing a terabyte (a month at 4 KiB/s).
      {"dripping, announcing a terabyte", {200, "x", {}, true, "ab", 300, 100ms, false, kTerabyte}, 10min, 1024,
       kUnlimited, "the download was slower than 1024 bytes per second"},
      // Stalling after a good start, for 30 s.
      {"stalling", {200, QByteArray(100000, '#'), {}, true, "#", 1, 30s}, 10min, 1024, kUnlimited,
       "the download was slower than 1024 bytes per second"},
      // 80 KiB a second, far above any least rate, for 25 s.
      {"steady past the deadline", {200, "x", {}, true, QByteArray(4096, '#'), 500, 50ms, false, kTerabyte}, 1500ms,
       0, kUnlimited, "the download took too long"},
      {"announcing more than a package may be", {200, QByteArray(1000, '#'), {}, true, "#", 300, 100ms, false, kTerabyte},
       10min, 0, 1 << 20, "the package is larger than 1048576 bytes"},
      // 16 KiB a millisecond without a length: 8 MB in all.
      {"growing past the limit without a length", {200, {}, {}, false, QByteArray(16384, '#'), 500, 1ms}, 10min, 0,
       1 << 20, "the package is larger than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    skylatch::DownloadLimits limits;
    limits.packageTime = c.packageTime;
    limits.leastBytesPerSecond = c.leastBytesPerSecond;
    limits.rateWindow = 1s;
    limits.maxPackageBytes = c.maxPackageBytes;
    server.Set("/pkg", c.reply);
    StringSink sink;
    try {
      DownloadUrl(server.Url("/pkg"), sink, RequestKind::Package, nullptr, 0, {}, limits);
      ADD_FAILURE() << c.what << ": taken whole";
    } catch (const InternetException& e) {
      EXPECT_EQ(std::string(e.what()), c.error) << c.what;
      EXPECT_EQ(e.status(), 0) << c.what;
    }
    EXPECT_LE(static_cast<std::int64_t>(sink.text.size()), c.maxPackageBytes) << c.what;
    if (c.reply.announcedLength > c.maxPackageBytes) {
      EXPECT_TRUE(sink.text.empty()) << c.what << ": written before the length was refused";
    }
  }
}

// The bounds leave a real package through: hundreds of megabytes over a
// slow line of 1 Mbit/s take about an hour.
TEST(DownloadLimitsTest, DefaultsLetARealPackageThrough) {
  const skylatch::DownloadLimits limits;
  constexpr std::int64_t kPackageBytes = 500'000'000;
  constexpr std::int64_t kSlowLine = 125'000;  // bytes per second
  EXPECT_LE(kPackageBytes, limits.MaxBytes(RequestKind::Package));
  EXPECT_GE(limits.TimeFor(RequestKind::Package), std::chrono::seconds(kPackageBytes / kSlowLine));
  EXPECT_LT(limits.leastBytesPerSecond, kSlowLine / 10);
  EXPECT_EQ(limits.MaxBytes(RequestKind::SiteTest), -1);
}

TEST(ReadCounterTest, StepArithmetic) {
  const struct {
    long long length;
    int units;
    long long reads;  // reads of the body
    int moves;
  } cases[] = {
      {0, 50, 1, 1},           // step 1 / 50 + 1 = 1
      {0, 1, 1, 0},            // step 1 / 1 + 1 = 2: one read does not move the bar
      {16384, 50, 2, 2},       // a full read and an empty one
      {1 << 20, 12, 65, 10},   // step 65 / 12 + 1 = 6
      {1 << 20, 100, 65, 65},  // step 1: fewer than units moves
  };
  for (const auto& c : cases) {
    RecordingBar bar(0);
    skylatch::ReadCounter counter(&bar, c.units, c.length);
    for (long long i = 0; i < c.reads; ++i) counter.Count();
    EXPECT_EQ(bar.position, c.moves) << c.length << " bytes, " << c.units << " units";
    EXPECT_LT(bar.position, c.units == 1 ? 1 : c.units);
  }
}

}  // namespace
