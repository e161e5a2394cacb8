#include "https_server.h"

#include <sys/socket.h>

#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <future>
#include <stdexcept>

namespace testing_support {
namespace {

// Codes outside this list get the generic phrase Status.
QByteArray ReasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

class HttpsServer::Impl final : public QThread {
 public:
  Impl(QSslConfiguration config, quint16 port) : config_(std::move(config)), wantedPort_(port) {}

  // The promise is fulfilled before the failure check, so the constructor never waits forever; 0
  // stands for a failed listen. The server and its sockets live on this thread and keep serving
  // until quit() ends exec().
  void run() override {
    QSslServer server;
    server.setSslConfiguration(config_);
    const bool ok = server.listen(QHostAddress::LocalHost, wantedPort_);
    ready_.set_value(ok ? server.serverPort() : quint16{0});
    if (!ok) return;
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this, &server] {
      while (QTcpSocket* socket = server.nextPendingConnection()) Serve(socket);
    });
    exec();
  }

  // Only the request line is read, and only once the blank line ending the headers has arrived.
  // The per-connection buffer is then cleared.
  void Serve(QTcpSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      buffer->append(socket->readAll());
      if (!buffer->contains("\r\n\r\n")) return;
      const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
      const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
      buffer->clear();
      const HttpReply reply = ReplyFor(path);
      QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + ReasonOf(reply.status) + "\r\n";
      const bool hasBody = reply.status != 204 && reply.status != 304;
      // Without an announced length, body "x" plus tail "ab" sent 300 times gives 1 + 2 * 300 =
      // 601.
      const qint64 length = reply.announcedLength >= 0 ? reply.announcedLength
                                                       : reply.body.size() + qint64(reply.tail.size()) * reply.tailCount;
      if (reply.contentLength && hasBody) head += "Content-Length: " + QByteArray::number(length) + "\r\n";
      for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
      head += "Connection: close\r\n\r\n";
      socket->write(head);
      if (hasBody) socket->write(reply.body);
      if (hasBody && reply.tailCount > 0) {
        SendTail(socket, reply);
      } else {
        End(socket, reply.cut);
      }
    });
  }

  // Sends the reply's tail one piece per interval, never letting more than
  // a few pieces wait in the socket, then ends the connection.
  static void SendTail(QTcpSocket* socket, const HttpReply& reply) {
    auto* timer = new QTimer(socket);
    // Shared so the non-mutable lambda can count pieces across ticks.
    auto sent = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, reply] {
      auto* ssl = static_cast<QSslSocket*>(socket);
      // A tick is skipped while more than 4 * max(tail size, 65536) bytes wait unsent, which is
      // 262144 bytes for a 4096-byte tail.
      if (ssl->encryptedBytesToWrite() + ssl->bytesToWrite() > 4 * qMax<qint64>(reply.tail.size(), 65536)) return;
      socket->write(reply.tail);
      if (++*sent < reply.tailCount) return;
      timer->stop();
      End(socket, reply.cut);
    });
    timer->start(reply.tailInterval);
  }

  // A clean end closes TLS first; a cut ends the TCP stream once everything
  // written has left, with no TLS closing message.
  static void End(QTcpSocket* socket, bool cut) {
    if (!cut) {
      socket->disconnectFromHost();
      return;
    }
    auto* ssl = static_cast<QSslSocket*>(socket);
    auto finish = [ssl] {
      // Both queues must be empty first, or the shutdown would end the stream before queued data
      // leaves. SHUT_WR closes only the sending side and sends no TLS closing message.
      if (ssl->encryptedBytesToWrite() > 0 || ssl->bytesToWrite() > 0) return false;
      ::shutdown(static_cast<int>(ssl->socketDescriptor()), SHUT_WR);
      return true;
    };
    if (finish()) return;
    // The helper object, owned by the socket, holds the connection; deleting it after the shutdown
    // stops any later calls.
    auto* once = new QObject(socket);
    QObject::connect(ssl, &QSslSocket::encryptedBytesWritten, once, [once, finish] {
      if (finish()) once->deleteLater();
    });
  }

  // Called on the server thread. Every path is recorded, even those answered 404, and canned
  // replies win over the folder.
  HttpReply ReplyFor(const QString& path) {
    QMutexLocker lock(&mutex_);
    requests_ << path;
    if (auto it = replies_.find(path); it != replies_.end()) return *it;
    if (!folder_.empty() && path.startsWith('/') && !path.contains(QStringLiteral("..")) && path.size() > 1) {
      // mid(1) drops the leading slash, since joining an absolute path would replace the folder.
      QFile file(QString::fromStdString((folder_ / path.mid(1).toStdString()).string()));
      if (file.open(QIODevice::ReadOnly)) return HttpReply{200, file.readAll(), {}, true};
    }
    return HttpReply{404, "not found", {}, true};
  }

  QSslConfiguration config_;
  quint16 wantedPort_;
  std::promise<quint16> ready_;
  quint16 port_ = 0;
  mutable QMutex mutex_;
  QHash<QString, HttpReply> replies_;
  std::filesystem::path folder_;
  QStringList requests_;
};

// Throws std::runtime_error if server.pem or server.key cannot be opened or the server cannot
// listen. The key must be an EC key in PEM form.
HttpsServer::HttpsServer(const std::filesystem::path& certFolder, quint16 port) {
  QFile certFile(QString::fromStdString((certFolder / "server.pem").string()));
  QFile keyFile(QString::fromStdString((certFolder / "server.key").string()));
  if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("test certificate missing in " + certFolder.string());
  }
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setLocalCertificate(QSslCertificate(certFile.readAll(), QSsl::Pem));
  config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem));
  config.setPeerVerifyMode(QSslSocket::VerifyNone);
  impl_ = std::make_unique<Impl>(config, port);
  auto ready = impl_->ready_.get_future();
  impl_->start();
  impl_->port_ = ready.get();
  if (impl_->port_ == 0) {
    impl_->wait();
    throw std::runtime_error("the test server cannot listen");
  }
}

// wait() must end before impl_ is destroyed, since the thread still uses its members.
HttpsServer::~HttpsServer() {
  impl_->quit();
  impl_->wait();
}

void HttpsServer::Set(const QString& path, HttpReply reply) {
  QMutexLocker lock(&impl_->mutex_);
  impl_->replies_.insert(path, std::move(reply));
}

void HttpsServer::ServeFolder(const std::filesystem::path& folder) {
  QMutexLocker lock(&impl_->mutex_);
  impl_->folder_ = folder;
}

quint16 HttpsServer::port() const { return impl_->port_; }

std::string HttpsServer::Url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(impl_->port_) + std::string(path);
}

QStringList HttpsServer::requests() const {
  QMutexLocker lock(&impl_->mutex_);
  return impl_->requests_;
}

// Binding port 0 lets the system pick a free port, and closing the probe leaves that port without
// a listener.
quint16 ClosedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace testing_support
