#pragma once
// Whether the licence terms of this version are accepted and the welcome is due. Both read
// the store and the registry anew on every call.
#include "data/records.h"

#include <QString>

#include <optional>

namespace kelmarin {

class ConfigStore;

// True when the stored setting or the installer's registry text is exactly EULA_VERSION.
// A stored number counts by its decimal digits.
bool terms_version_accepted(const Json& setting, const std::optional<QString>& registry);

// The setting `eula_accepted`, else the installer's per-user registry value.
bool eula_accepted(const ConfigStore& store);
// The welcome was never completed, or the terms are not accepted.
bool needs_welcome(const ConfigStore& store);

}  // namespace kelmarin
