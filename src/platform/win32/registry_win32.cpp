/*
 * Reads one value below the current user's registry hive as text: it asks for the size, fetches
 * the data, then converts by type. Numbers become decimal text; a key that does not open, a failed
 * query or any other type gives nullopt.
 */
#include "platform/registry.h"

#include <windows.h>

#include <vector>

namespace kelmarin::platform {

std::optional<QString> system_user_registry_text(const QString& subkey, const QString& value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(subkey.utf16()), 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return std::nullopt;
  const auto* name = reinterpret_cast<const wchar_t*>(value.utf16());
  std::optional<QString> result;
  DWORD type = 0;
  DWORD size = 0;
  LONG rc = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
  std::vector<BYTE> data;
  // The value may grow between two queries: ask again with the size it reports.
  for (int attempt = 0; attempt < 4 && (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA); ++attempt) {
    // The two spare bytes keep the buffer non-empty even for a value of size 0.
    data.assign(size + sizeof(wchar_t), 0);
    DWORD got = DWORD(data.size());
    rc = RegQueryValueExW(key, name, nullptr, &type, data.data(), &got);
    size = got;
    if (rc != ERROR_MORE_DATA) break;
  }
  if (rc == ERROR_SUCCESS) {
    switch (type) {
      case REG_SZ:
      case REG_EXPAND_SZ: {
        // The length comes from the size, since registry strings may lack a terminator or carry
        // several: 10 bytes give 5 units, less the trailing nulls.
        qsizetype chars = qsizetype(size / sizeof(wchar_t));
        const auto* text = reinterpret_cast<const char16_t*>(data.data());
        while (chars > 0 && text[chars - 1] == 0) --chars;
        result = QString::fromUtf16(text, chars);
        break;
      }
      case REG_DWORD:
        if (size >= sizeof(DWORD)) {
          DWORD n = 0;
          memcpy(&n, data.data(), sizeof(n));
          result = QString::number(n);
        }
        break;
      case REG_QWORD:
        if (size >= sizeof(quint64)) {
          quint64 n = 0;
          memcpy(&n, data.data(), sizeof(n));
          result = QString::number(n);
        }
        break;
      default: break;
    }
  }
  RegCloseKey(key);
  return result;
}

}  // namespace kelmarin::platform
