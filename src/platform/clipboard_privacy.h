#pragma once
// Copying a secret so that the system keeps it out of the clipboard history, out of cloud
// clipboard sync and away from clipboard monitors.
#include <QString>

#include <vector>

namespace kelmarin::platform {

// Puts `text` on the clipboard together with the system's marks for such content. False
// where the system has no such marks or the clipboard could not be opened; the caller then
// copies the text its usual way.
bool copy_secret_text(const QString& text);

// The system names of those marks, for tests that look at the clipboard itself.
std::vector<QString> secret_clipboard_format_names();

}  // namespace kelmarin::platform
