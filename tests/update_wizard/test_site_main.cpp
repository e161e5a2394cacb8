// Serves a folder over HTTPS on 127.0.0.1 with the test certificate, for
// trying the update wizard by hand:
//   skylatch_test_site <certificate folder> <folder> [port]
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

#include "https_server.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: skylatch_test_site <certificate folder> <folder> [port]\n");
    return 2;
  }
  const auto port = static_cast<quint16>(argc > 3 ? std::atoi(argv[3]) : 0);
  testing_support::HttpsServer server(argv[1], port);
  server.ServeFolder(argv[2]);
  std::printf("%s\n", server.Url("/").c_str());
  std::fflush(stdout);
  return QCoreApplication::exec();
}
