/*
 * Answers registry reads through a replaceable reader, or from the system when none is installed.
 */
#include "platform/registry.h"

namespace kelmarin::platform {

std::optional<QString> system_user_registry_text(const QString& subkey, const QString& value);  // win32/ or stub/

namespace {
UserRegistryReader& override_reader() {
  static UserRegistryReader reader;
  return reader;
}
}  // namespace

std::optional<QString> user_registry_text(const QString& subkey, const QString& value) {
  // A reader's nullopt is final: the system is not asked as well, so real values never mix with a
  // test's.
  if (override_reader()) return override_reader()(subkey, value);
  return system_user_registry_text(subkey, value);
}

void override_user_registry_text(UserRegistryReader reader) { override_reader() = std::move(reader); }

}  // namespace kelmarin::platform
