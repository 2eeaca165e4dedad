#pragma once
// Handing a file, folder, program or web address to the system to open with its default
// program.
#include <QString>

namespace kelmarin::platform {

// Opens a path with its default action (the associated program of a file, the file
// manager for a folder, the program itself). False when the system refused.
bool open_path(const QString& path);

// Opens a web address in the default browser. The caller decides which addresses may go.
bool open_address(const QString& url);

// The two calls above go to the system unless a test has put another shell in place, so
// that tests can see what would have been opened without opening it.
class Shell {
 public:
  virtual ~Shell() = default;
  virtual bool open_path(const QString& path) = 0;
  virtual bool open_address(const QString& url) = 0;
};
// Puts `shell` in place (nullptr restores the system's) and returns the one before.
Shell* replace_shell(Shell* shell);

// The system's own calls (win32/ or stub/).
bool system_open_path(const QString& path);
bool system_open_address(const QString& url);

}  // namespace kelmarin::platform
