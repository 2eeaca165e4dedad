/*
 * Checks when the licence terms count as accepted and when the welcome has to be shown. Both
 * answers combine a setting in a ConfigStore with a value in the user registry. The functions
 * under test receive only the store, so a FakeUserRegistry must be alive during the call to stand
 * in for the real registry. Each case starts with a new folder and a new fake, so nothing carries
 * over.
 */
#include "data/terms.h"

#include "app/constants.h"
#include "data/config_store.h"
#include "platform/fake/fake_registry.h"
#include "platform/file_ops.h"
#include "test_support.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace kelmarin;
using kelmarin::platform::fake::FakeUserRegistry;

namespace {

TEST(TermsTest, SettingOrRegistryMustBeTheVersionExactly) {
  const std::optional<QString> none;
  struct Setting {
    const char* name;
    // The number 1 is accepted like the text "1", but true is not, although it is often treated as
    // 1.
    std::optional<Json> value;  // nullopt: absent
    bool accepted;
  };
  const Setting settings[] = {{"text 1", Json("1"), true},
                              {"number 1", Json(1), true},
                              {"text 2", Json("2"), false},
                              {"true", Json(true), false},
                              {"absent", std::nullopt, false}};
  // As the registry read turns each value type into text: a string as it stands, a
  // DWORD or QWORD 1 as "1", a binary value as none.
  struct Registry {
    const char* name;
    // Compared without trimming or number parsing, so "1 " and "01" are both refused.
    std::optional<QString> text;
    bool accepted;
  };
  const Registry registry[] = {{"text 1", QStringLiteral("1"), true},
                               {"dword 1", QStringLiteral("1"), true},
                               {"trailing blank", QStringLiteral("1 "), false},
                               {"leading zero", QStringLiteral("01"), false},
                               {"text 2", QStringLiteral("2"), false},
                               {"binary", none, false},
                               {"no key", none, false}};
  // All 35 pairs are tried, because either source is enough: a wrong setting must not veto a good
  // registry value, nor the reverse.
  for (const Setting& s : settings)
    for (const Registry& r : registry) {
      const QString dir = test::temp_dir();
      ConfigStore store(QDir(dir).filePath(QStringLiteral("kelmarin_data.json")), platform::real_file_ops());
      // An absent case writes nothing, which differs from storing a null.
      if (s.value) store.set_setting(QStringLiteral("eula_accepted"), *s.value);
      FakeUserRegistry fake;
      if (r.text) fake.set(EULA_REGISTRY_KEY, EULA_REGISTRY_VALUE, *r.text);
      EXPECT_EQ(eula_accepted(store), s.accepted || r.accepted) << "setting " << s.name << ", registry " << r.name;
    }
}

TEST(TermsTest, WelcomeIsDueUntilDoneAndWhileTheTermsAreNotAccepted) {
  struct Case {
    std::optional<Json> done;
    bool setting_accepted;
    bool registry_accepted;
    bool due;
  };
  // Due unless welcome_done is true and at least one source holds the accepted version.
  const Case cases[] = {
      {std::nullopt, true, true, true},  // never completed: acceptance is not consulted
      {Json(false), true, false, true}, {Json(true), true, false, false},
      {Json(true), false, true, false},  // accepted through the installer only
      {Json(true), false, false, true},  // the installer's value went away: terms again
  };
  for (const Case& c : cases) {
    ConfigStore store(QDir(test::temp_dir()).filePath(QStringLiteral("kelmarin_data.json")), platform::real_file_ops());
    if (c.done) store.set_setting(QStringLiteral("welcome_done"), *c.done);
    // Uses the version constant, so these cases still hold when the terms get a new version.
    if (c.setting_accepted) store.set_setting(QStringLiteral("eula_accepted"), Json(EULA_VERSION.toStdString()));
    FakeUserRegistry fake;
    if (c.registry_accepted) fake.set(EULA_REGISTRY_KEY, EULA_REGISTRY_VALUE, EULA_VERSION);
    EXPECT_EQ(needs_welcome(store), c.due)
        << (c.done ? c.done->dump() : "absent") << " " << c.setting_accepted << " " << c.registry_accepted;
  }
}

}  // namespace
