#include "platform/secure_random.h"

#include <stdexcept>
#include <utility>

namespace kelmarin::platform {

SecureRandom::SecureRandom() : SecureRandom(ByteSource(&secure_random_bytes)) {}

SecureRandom::SecureRandom(ByteSource source) : source_(std::move(source)), pos_(block_.size()) {}

SecureRandom::~SecureRandom() {
  // The block held the material of a secret; volatile keeps the wipe from being dropped.
  volatile unsigned char* p = block_.data();
  for (std::size_t i = 0; i < block_.size(); ++i) p[i] = 0;
}

std::uint32_t SecureRandom::next_u32() {
  if (pos_ + 4 > block_.size()) {
    source_(block_.data(), block_.size());
    pos_ = 0;
  }
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    v = (v << 8) | block_[pos_];
    block_[pos_++] = 0;
  }
  return v;
}

std::uint32_t SecureRandom::uniform(std::uint32_t bound) {
  if (bound == 0) throw std::invalid_argument("uniform: empty range");
  // Accept only values below the largest multiple of bound that fits in 2^32, so that
  // every remainder is reached by the same number of raw values.
  const std::uint64_t span = std::uint64_t{1} << 32;
  const std::uint64_t limit = span - span % bound;
  for (;;) {
    const std::uint32_t v = next_u32();
    if (v < limit) return v % bound;
  }
}

}  // namespace kelmarin::platform
