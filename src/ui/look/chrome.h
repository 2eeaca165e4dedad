#pragma once
// Window icon and themed title bars of the program's top-level windows.
#include <QString>

class QWidget;

namespace kelmarin {

// A palette colour "#rrggbb" as the system's 0x00BBGGRR colour value.
quint32 colorref(const QString& color);

// Lets the title bar of `win`'s top-level window follow the appearance in force: dark
// title bar on or off, caption, caption text and border in the palette. Does nothing
// where windows have no such attributes; never fails.
void apply_window_chrome(QWidget* win);

// Path of the icon file in `temp_folder`: "kelmarin_<version>_2.ico".
QString icon_file_path(const QString& temp_folder);
// Writes the icon file there unless a file of that name exists; returns its path, or
// empty when it cannot be written.
QString ensure_icon_file(const QString& temp_folder);

// Gives `win` the program's icon (where the title bar is themed, from the icon file in
// the temporary folder, written once) and colours its title bar 10 ms and 300 ms later;
// the pending steps do nothing once the window is closed or destroyed. Never fails.
void set_window_icon(QWidget* win, const QString& temp_folder = QString());

}  // namespace kelmarin
