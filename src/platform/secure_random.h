#pragma once
// Random numbers from the operating system's cryptographically secure source, for secrets
// such as generated passwords. Never a seeded pseudo-random generator.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace kelmarin::platform {

// Fills `out` with `n` bytes from the system source (BCryptGenRandom with the system's
// preferred generator on Windows, getrandom(2) or /dev/urandom elsewhere). Throws
// std::runtime_error when the source cannot deliver: no weaker fallback is ever used.
void secure_random_bytes(unsigned char* out, std::size_t n);

// Uniform whole numbers drawn from a byte source, by rejection sampling (no modulo bias).
// Bytes are fetched in blocks; the block is wiped when the object goes.
class SecureRandom {
 public:
  using ByteSource = std::function<void(unsigned char*, std::size_t)>;

  // Draws from the system source.
  SecureRandom();
  // Draws from another byte source (tests).
  explicit SecureRandom(ByteSource source);
  ~SecureRandom();
  SecureRandom(const SecureRandom&) = delete;
  SecureRandom& operator=(const SecureRandom&) = delete;

  // A number in [0, bound), each value equally likely; bound must be at least 1.
  std::uint32_t uniform(std::uint32_t bound);
  // Four fresh bytes as a number.
  std::uint32_t next_u32();

 private:
  ByteSource source_;
  std::array<unsigned char, 256> block_{};
  std::size_t pos_;
};

}  // namespace kelmarin::platform
