#pragma once
// Starting a downloaded program and leaving it running: as an argument list, or as one
// command line handed over unchanged. One seam for both, so tests see every start.
#include <QString>
#include <QStringList>

namespace kelmarin::platform {

class DetachedStarter {
 public:
  virtual ~DetachedStarter() = default;
  // As start_detached (process.h).
  virtual bool start(const QString& program, const QStringList& args, QString* error) = 0;
  // As start_detached_command (process.h).
  virtual bool start_command(const QString& program, const QString& command_line, const QString& folder,
                             QString* error) = 0;
};

// The system's starts.
DetachedStarter& system_detached_starter();

}  // namespace kelmarin::platform
