/*
 * Compares the version of the terms a user accepted with EULA_VERSION, first from the stored
 * setting and then from the registry; the welcome check builds on that answer.
 */
#include "data/terms.h"

#include "app/constants.h"
#include "data/config_store.h"
#include "platform/registry.h"

namespace kelmarin {

bool terms_version_accepted(const Json& setting, const std::optional<QString>& registry) {
  QString stored;
  // A boolean, null or fractional setting leaves `stored` empty.
  if (setting.is_string()) stored = rec::as_text(setting);
  else if (setting.is_number_integer() || setting.is_number_unsigned()) stored = QString::fromStdString(setting.dump());
  if (stored == EULA_VERSION) return true;
  return registry && *registry == EULA_VERSION;
}

bool eula_accepted(const ConfigStore& store) {
  const Json setting = store.get_setting(QStringLiteral("eula_accepted"), Json());
  if (terms_version_accepted(setting, std::nullopt)) return true;
  // Asked only when the setting does not match, so an outdated version stored there cannot hide a
  // matching registry value.
  return terms_version_accepted(Json(), platform::user_registry_text(EULA_REGISTRY_KEY, EULA_REGISTRY_VALUE));
}

bool needs_welcome(const ConfigStore& store) {
  if (!store.setting_flag(QStringLiteral("welcome_done"))) return true;
  return !eula_accepted(store);
}

}  // namespace kelmarin
