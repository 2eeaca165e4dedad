// Other systems split command lines before a program starts, and have no SAP GUI.
#include "platform/program_start.h"

namespace kelmarin::platform {
namespace {

class StandInStarter final : public ProgramStarter {
 public:
  std::optional<QString> start(const QString&, const QString&) override {
    return QStringLiteral("SAP GUI can only be started on Windows.");
  }
};

}  // namespace

ProgramStarter& system_starter() {
  static StandInStarter starter;
  return starter;
}

}  // namespace kelmarin::platform
