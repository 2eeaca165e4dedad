#pragma once
// Standard Base64 (RFC 4648 section 4) with padding.
#include <QByteArray>

#include <string>

namespace kelmarin {

QByteArray base64_encode(const QByteArray& bytes);

// Refuses anything but the one canonical encoding: other characters, line breaks,
// missing or misplaced padding, padding bits that are not zero. Returns false then.
bool base64_decode_strict(const std::string& text, QByteArray& out);

}  // namespace kelmarin
