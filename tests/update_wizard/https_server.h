// A small HTTPS server on 127.0.0.1 for the update wizard's tests and for
// trying the wizard by hand: canned answers by path, or the files of a
// folder. It runs on a thread of its own and records the paths asked for.
// A canned answer may also misbehave as a hostile or broken server does:
// drip its body slowly, announce or send far more than anyone wants, or end
// the connection without closing TLS.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace testing_support {

struct HttpReply {
  int status = 200;
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> headers;
  bool contentLength = true;  // false: the length header is left out
  // After body, tail is sent tailCount times, one every tailInterval (the
  // length header counts them all). The stream stops early when the client
  // goes away.
  QByteArray tail = {};
  int tailCount = 0;
  std::chrono::milliseconds tailInterval{0};
  // true: the connection ends without TLS's closing message, as when a
  // man in the middle cuts it; false: a clean close.
  bool cut = false;
  // >= 0: the length header says this, whatever is sent (a server promising
  // far more than it sends).
  qint64 announcedLength = -1;
};

class HttpsServer {
 public:
  // certFolder holds server.pem and server.key (tests/update_wizard/make-test-ca).
  // port 0: any free port.
  explicit HttpsServer(const std::filesystem::path& certFolder, quint16 port = 0);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // Canned answer for one path ("/list.txt"); thread-safe.
  void Set(const QString& path, HttpReply reply);
  // Paths without a canned answer are served from this folder (404 when missing).
  void ServeFolder(const std::filesystem::path& folder);

  quint16 port() const;
  // "https://127.0.0.1:<port><path>"
  std::string Url(std::string_view path) const;
  QStringList requests() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// A port on 127.0.0.1 where nobody listens.
quint16 ClosedPort();

}  // namespace testing_support
