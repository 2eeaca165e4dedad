/*
 * Converts between bytes and Base64 text: encoding is left to Qt, while decoding is done by hand,
 * four characters at a time, so that each departure from the canonical form can be refused.
 */
#include "app/base64.h"

#include <array>
#include <cstdint>

namespace kelmarin {

namespace {

// Gives -1 for '=' too, which is how padding in the wrong place gets refused.
int b64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

QByteArray base64_encode(const QByteArray& bytes) { return bytes.toBase64(QByteArray::Base64Encoding); }

// After a false return, out may still hold the bytes of earlier groups.
bool base64_decode_strict(const std::string& text, QByteArray& out) {
  out.clear();
  if (text.size() % 4 != 0) return false;
  out.reserve(static_cast<qsizetype>(text.size() / 4 * 3));
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int pad = 0;
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    std::array<int, 4> v{};
    for (int k = 0; k < 4 - pad; ++k) {
      v[static_cast<std::size_t>(k)] = b64_value(text[i + static_cast<std::size_t>(k)]);
      if (v[static_cast<std::size_t>(k)] < 0) return false;
    }
    // "TWE=" has values 19, 22, 4 and pad 1: quad is 0x4D6100, giving bytes 4D 61, "Ma".
    const std::uint32_t quad = (static_cast<std::uint32_t>(v[0]) << 18) | (static_cast<std::uint32_t>(v[1]) << 12) |
                               (static_cast<std::uint32_t>(v[2]) << 6) | static_cast<std::uint32_t>(v[3]);
    // Bits below the last whole byte must be zero: one encoding per byte string.
    if ((pad == 1 && (quad & 0xFF) != 0) || (pad == 2 && (quad & 0xFFFF) != 0)) return false;
    out.append(static_cast<char>((quad >> 16) & 0xFF));
    if (pad < 2) out.append(static_cast<char>((quad >> 8) & 0xFF));
    if (pad < 1) out.append(static_cast<char>(quad & 0xFF));
  }
  return true;
}

}  // namespace kelmarin
