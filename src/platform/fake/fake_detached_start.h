#pragma once
// A starter that records every start and succeeds, or fails with a given reason.
#include "platform/detached_start.h"
#include "platform/fake/start_recorder.h"

namespace kelmarin::platform::fake {

struct DetachedStart {
  QString program;
  QStringList args;      // start(): the arguments
  QString command_line;  // start_command(): the line
  QString folder;        // start_command(): the working folder
  bool whole_line = false;
};

class RecordingDetachedStarter final : public DetachedStarter, public StartRecorder<DetachedStart> {
 public:
  using Start = DetachedStart;

  bool start(const QString& program, const QStringList& args, QString* error) override {
    return succeeded(record({program, args, {}, {}, false}), error);
  }
  bool start_command(const QString& program, const QString& command_line, const QString& folder,
                     QString* error) override {
    return succeeded(record({program, {}, command_line, folder, true}), error);
  }

 private:
  static bool succeeded(const std::optional<QString>& failure, QString* error) {
    if (failure && error) *error = *failure;
    return !failure;
  }
};

}  // namespace kelmarin::platform::fake
