/*
 * Refuses each secret copy without touching the clipboard, and names no formats.
 */
#include "platform/clipboard_privacy.h"

namespace kelmarin::platform {

bool copy_secret_text(const QString&) { return false; }
std::vector<QString> secret_clipboard_format_names() { return {}; }

}  // namespace kelmarin::platform
