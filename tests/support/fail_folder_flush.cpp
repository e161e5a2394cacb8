// Loaded with LD_PRELOAD into a tool under test: every flush of a folder
// fails with an I/O error, as on a disk that reports one after a file was
// renamed into place. Flushes of files run as usual.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

extern "C" int fsync(int fd) {
  struct stat st{};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EIO;
    return -1;
  }
  using Fsync = int (*)(int);
  static const Fsync real = [] {
    void* symbol = ::dlsym(RTLD_NEXT, "fsync");
    Fsync fn = nullptr;
    static_assert(sizeof fn == sizeof symbol);
    std::memcpy(&fn, &symbol, sizeof fn);
    return fn;
  }();
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd);
}
