#pragma once
// Text in the single-byte code pages of Windows and ISO that SAP Logon files declare.
#include <QByteArray>
#include <QString>

#include <optional>

namespace kelmarin {

// The bytes decoded from a code page named as in an XML declaration (any letter case):
// windows-1250 to windows-1258 (also "cp1252" ...), ISO-8859-1 and ISO-8859-15 with their
// usual aliases. Nullopt for a name that is none of these.
std::optional<QString> decode_code_page(const QString& encoding, const QByteArray& bytes);

}  // namespace kelmarin
