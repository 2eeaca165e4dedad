#pragma once
// Conversions between Qt text and the UTF-8 std::string that the JSON library speaks.
#include <QString>
#include <string>

namespace kelmarin {

inline QString to_qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string to_std(const QString& s) { return s.toStdString(); }

}  // namespace kelmarin
