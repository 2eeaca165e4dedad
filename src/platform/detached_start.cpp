/*
 * Passes both kinds of detached start straight on to the process functions, whose result and error
 * text come back unchanged; callers reach it through one shared starter.
 */
#include "platform/detached_start.h"

#include "platform/process.h"

namespace kelmarin::platform {
namespace {

class SystemDetachedStarter final : public DetachedStarter {
 public:
  bool start(const QString& program, const QStringList& args, QString* error) override {
    return start_detached(program, args, error);
  }
  bool start_command(const QString& program, const QString& command_line, const QString& folder,
                     QString* error) override {
    return start_detached_command(program, command_line, folder, error);
  }
};

}  // namespace

DetachedStarter& system_detached_starter() {
  // Built on the first call; later calls return the same object.
  static SystemDetachedStarter starter;
  return starter;
}

}  // namespace kelmarin::platform
