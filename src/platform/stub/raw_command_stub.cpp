// Other systems split command lines before a program starts: a raw one cannot be passed.
#include "platform/raw_command.h"

namespace kelmarin::platform {

bool raw_command_supported() { return false; }

RawCommandResult run_raw_command(const QString&, const QString&, int) {
  RawCommandResult r;
  r.error = QStringLiteral("not supported");
  return r;
}

}  // namespace kelmarin::platform
