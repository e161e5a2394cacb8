// Serves a folder over HTTPS on 127.0.0.1 with the test certificate, for
// trying the update wizard by hand:
//   skylatch_test_site <certificate folder> <folder> [port] [--cut PATH]...
// --cut serves the folder's file PATH (e.g. /pkg.sh) without a length and
// ends the connection without closing TLS, as a man in the middle cutting
// it would.
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "https_server.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: skylatch_test_site <certificate folder> <folder> [port] [--cut PATH]...\n");
    return 2;
  }
  int next = 3;
  const auto port = static_cast<quint16>(argc > 3 && argv[3][0] != '-' ? std::atoi(argv[next++]) : 0);
  testing_support::HttpsServer server(argv[1], port);
  server.ServeFolder(argv[2]);
  for (; next + 1 < argc; next += 2) {
    const QString path = QString::fromLocal8Bit(argv[next + 1]);
    QFile file(QString::fromStdString((std::filesystem::path(argv[2]) / path.mid(1).toStdString()).string()));
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", argv[next + 1]);
      return 2;
    }
    if (std::strcmp(argv[next], "--cut") != 0) {
      std::fprintf(stderr, "unknown option %s\n", argv[next]);
      return 2;
    }
    server.Set(path, {200, file.readAll(), {}, false, {}, 0, {}, true});
  }
  std::printf("%s\n", server.Url("/").c_str());
  std::fflush(stdout);
  return QCoreApplication::exec();
}
