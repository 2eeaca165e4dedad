#pragma once
// Starting SAP GUI's shortcut program: it reads its own command line as one text, so the
// line is handed over exactly as built, never split into arguments and joined again.
#include <QString>

#include <optional>

namespace kelmarin::platform {

class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Starts `program` with `command_line` unchanged as its command line (whose first token
  // names the program again), handing it none of this process's handles, detached from any
  // console and in a process group of its own. Neither waits for it nor keeps it. Nullopt
  // once started, else the system's reason, which never repeats the command line.
  virtual std::optional<QString> start(const QString& program, const QString& command_line) = 0;
};

// The system's start (a stand-in that refuses on systems without it).
ProgramStarter& system_starter();

}  // namespace kelmarin::platform
