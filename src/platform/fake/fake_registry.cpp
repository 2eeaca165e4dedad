/*
 * Answers per-user registry reads from a map, by installing a lambda as the process-wide reader.
 */
#include "platform/fake/fake_registry.h"

namespace kelmarin::platform::fake {

FakeUserRegistry::FakeUserRegistry() {
  override_user_registry_text([this](const QString& subkey, const QString& value) -> std::optional<QString> {
    // Key and value names are not case-sensitive in the registry.
    for (auto it = values_.cbegin(); it != values_.cend(); ++it)
      if (it.key().first.compare(subkey, Qt::CaseInsensitive) == 0 &&
          it.key().second.compare(value, Qt::CaseInsensitive) == 0)
        return it.value();
    return std::nullopt;
  });
}

// The empty function brings back the system's answer, not an earlier fake's, so two of these must
// not overlap.
FakeUserRegistry::~FakeUserRegistry() { override_user_registry_text({}); }

void FakeUserRegistry::set(const QString& subkey, const QString& value, const QString& text) {
  values_.insert({subkey, value}, text);
}

// Matches the names exactly, case included, unlike the lookup above.
void FakeUserRegistry::remove(const QString& subkey, const QString& value) { values_.remove({subkey, value}); }

}  // namespace kelmarin::platform::fake
