#pragma once
// Keys the system acts on after the program has: a released F10 (also with Shift) puts the
// window into the keyboard loop of its window menu, which then takes the keys meant for the
// program's own menus, opened by that same key.

namespace kelmarin::platform {

// Keeps the release of F10 from the system's default handling, for the whole application;
// needs the application object. Once per process: later calls do nothing.
void keep_f10_from_window_menu();

}  // namespace kelmarin::platform
