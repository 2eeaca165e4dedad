// The system's secure random source on Linux and other POSIX systems.
#include "platform/secure_random.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/random.h>
#endif

namespace kelmarin::platform {

namespace {

bool from_urandom(unsigned char* out, std::size_t n) {
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, out + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  return got == n;
}

}  // namespace

void secure_random_bytes(unsigned char* out, std::size_t n) {
#if defined(__linux__)
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::getrandom(out + got, n - got, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      break;  // ENOSYS on old kernels: the device below is the same source
    }
    got += static_cast<std::size_t>(r);
  }
  if (got == n) return;
  if (from_urandom(out + got, n - got)) return;
#else
  if (from_urandom(out, n)) return;
#endif
  throw std::runtime_error("the system's secure random source is not available");
}

}  // namespace kelmarin::platform
