#pragma once
// Per-user values that other programs (the installer) leave in the registry.
#include <QString>

#include <functional>
#include <optional>

namespace kelmarin::platform {

// The data of `value` under HKEY_CURRENT_USER\`subkey` as text: a string (also one with
// unexpanded variables) without its trailing NULs, a 32- or 64-bit number as its decimal
// digits. Any other type, a missing key or value, or refused access: nullopt. Off Windows
// always nullopt.
std::optional<QString> user_registry_text(const QString& subkey, const QString& value);

// Replaces the answer for the rest of the run (an empty function restores the system's);
// for tests, through fake::FakeUserRegistry.
using UserRegistryReader = std::function<std::optional<QString>(const QString& subkey, const QString& value)>;
void override_user_registry_text(UserRegistryReader reader);

}  // namespace kelmarin::platform
