#pragma once
// Extra clipboard formats that ask the system to keep a copy out of the clipboard history,
// out of cloud clipboard sync and away from clipboard monitors: the marks a secret gets.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace kelmarin::platform {

// Pairs of (MIME type as the toolkit names a system format, its data); empty where the
// system has no such marks.
std::vector<std::pair<QString, QByteArray>> secret_clipboard_formats();

// The system name of each of those formats, for tests that look at the clipboard itself.
std::vector<QString> secret_clipboard_format_names();

}  // namespace kelmarin::platform
