#include "platform/clipboard_privacy.h"

namespace kelmarin::platform {

namespace {
QString mime_of(const QString& format) {
  return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(format);
}
QByteArray dword_zero() { return QByteArray(4, '\0'); }
}  // namespace

std::vector<QString> secret_clipboard_format_names() {
  return {QStringLiteral("ExcludeClipboardContentFromMonitorProcessing"), QStringLiteral("CanIncludeInClipboardHistory"),
          QStringLiteral("CanUploadToCloudClipboard")};
}

// The exclusion mark needs only to be present; the other two say "no" as a zero DWORD.
std::vector<std::pair<QString, QByteArray>> secret_clipboard_formats() {
  const std::vector<QString> names = secret_clipboard_format_names();
  return {{mime_of(names[0]), QByteArray(1, '\0')}, {mime_of(names[1]), dword_zero()}, {mime_of(names[2]), dword_zero()}};
}

}  // namespace kelmarin::platform
