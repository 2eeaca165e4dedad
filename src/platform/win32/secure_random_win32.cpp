// The system's secure random source on Windows.
#include "platform/secure_random.h"

#include <windows.h>
#include <bcrypt.h>

#include <limits>
#include <stdexcept>

namespace kelmarin::platform {

void secure_random_bytes(unsigned char* out, std::size_t n) {
  while (n > 0) {
    // BCryptGenRandom takes a 32-bit length, so a larger request is filled in several chunks.
    const ULONG chunk =
        n > std::numeric_limits<ULONG>::max() ? std::numeric_limits<ULONG>::max() : static_cast<ULONG>(n);
    const NTSTATUS st = BCryptGenRandom(nullptr, out, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    // Failure codes are negative; after a throw, `out` may hold the chunks already filled.
    if (st < 0) throw std::runtime_error("the system's secure random source is not available");
    out += chunk;
    n -= chunk;
  }
}

}  // namespace kelmarin::platform
