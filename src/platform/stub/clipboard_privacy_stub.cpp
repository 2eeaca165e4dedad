#include "platform/clipboard_privacy.h"

namespace kelmarin::platform {

std::vector<QString> secret_clipboard_format_names() { return {}; }
std::vector<std::pair<QString, QByteArray>> secret_clipboard_formats() { return {}; }

}  // namespace kelmarin::platform
