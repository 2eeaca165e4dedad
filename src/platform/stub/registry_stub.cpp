// Other systems keep no registry.
#include "platform/registry.h"

namespace kelmarin::platform {

std::optional<QString> system_user_registry_text(const QString&, const QString&) { return std::nullopt; }

}  // namespace kelmarin::platform
