// The password change assistant over the main window: its length, countdown, typing
// outcomes, copy and save, with scripted boxes, a fake credential store and the kit's
// manual clock.
#include "shell_fixture.h"

#include "app/text_util.h"
#include "data/vault.h"
#include "platform/fake/fake_credentials.h"
#include "ui/look/info_bar.h"
#include "ui/look/labels.h"
#include "ui/look/theme.h"
#include "ui/main/login_records.h"
#include "ui/main/password_change.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace kelmarin;

namespace {

const QString DEV = QStringLiteral("c-000000000001");

// Each test gets a fresh window over a seeded store, and a dialog whose typing is replaced by a
// recorder. Nothing is sent to another window, and time moves only when a test advances the clock.
struct AssistantTest : test::ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    // The login starts with initial_pw set and a last_fail_ts present, so the save tests can prove
    // that storing a new password clears the one and removes the other.
    Json data = {{"profiles",
                  {{to_std(DEV),
                    {{"name", "Dev"},
                     {"sid", "DEV"},
                     {"logins",
                      {{{"id", "l-a"},
                        {"client", "100"},
                        {"user", "DEVUSER"},
                        {"language", "EN"},
                        {"pw_mode", "auto"},
                        {"initial_pw", true},
                        {"last_fail_ts", "2024-03-01T10:00:00"}}}}}}}},
                 {"connections", {{to_std(DEV), {{"name", "Dev"}, {"sid", "DEV"}, {"type", "AS"}, {"host", "h"}}}}}};
    test::write_file(path, QByteArray::fromStdString(data.dump()));
    open();
    ShellParts& p = window->parts();
    p.list = std::make_unique<ConnectionList>(*window);
    start();
    p.list->reload_landscape();
    // Drops whatever boxes the setup may have recorded, so the tests can count calls from zero.
    boxes.calls.clear();
  }
  void TearDown() override {
    // The dialog was built on *window, so it goes before the base class tears the window down. If
    // the dialog is already gone, the QPointer is null and the delete does nothing.
    delete dialog.data();
    ShellTest::TearDown();
  }
  // Builds and opens a dialog for the seeded login. The member dialog tracks just the latest one,
  // so a test that makes several deletes or closes the earlier ones itself.
  PasswordChangeDialog& make(bool initial = false) {
    dialog = new PasswordChangeDialog(*window, DEV, "l-a", initial);
    // The lambda captures the fixture and reads next_result when typing happens, so a test can
    // change the outcome after the dialog exists.
    dialog->type_password = [this](const QString& pw) {
      typed << pw;
      return next_result;
    };
    dialog->open();
    return *dialog;
  }
  // Looks the login up again on every call, so it shows the store as it is after a save. The
  // result is dereferenced unchecked: the login must exist.
  Json login() { return *get_login(window->store(), DEV, "l-a"); }

  // As a member it is constructed before SetUp runs and destroyed after TearDown, so the fake
  // covers the window's whole life.
  platform::fake::ScopedFakeCredentials vault;
  // Turns null by itself when the dialog is deleted, which lets a test ask whether it is gone
  // without touching a dangling pointer.
  QPointer<PasswordChangeDialog> dialog;
  QStringList typed;
  TypeResult next_result{true, {}};
};

// A number and a numeric text count alike. Missing, empty, non-numeric and zero settings give 15,
// and 99 is cut to 40.
TEST_F(AssistantTest, LengthComesFromTheSetting) {
  const struct {
    std::optional<Json> setting;
    int length;
  } cases[] = {{Json(20), 20},  {Json("20"), 20}, {std::nullopt, 15}, {Json(""), 15},
               {Json("x"), 15}, {Json(0), 15},    {Json(99), 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting->dump() : "missing");
    // The setting has to be in place before make(), because the password is already generated when
    // the dialog is returned.
    if (c.setting) window->store().set_setting("pw_length", *c.setting);
    else window->store().remove_setting("pw_length");
    PasswordChangeDialog& d = make();
    EXPECT_EQ(d.length, c.length);
    EXPECT_EQ(d.entry->text().size(), c.length);
    const QList<Label*> labels = d.findChildren<Label*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](Label* l) {
      return l->text() ==
             QStringLiteral("%1 characters · upper and lower case, digits and special characters").arg(c.length);
    }));
    delete dialog.data();
  }
}

TEST_F(AssistantTest, LayoutFocusAndTheInitialNotice) {
  PasswordChangeDialog& plain = make(false);
  EXPECT_TRUE(plain.findChildren<InfoBar*>().isEmpty());
  EXPECT_TRUE(plain.floating());
  EXPECT_EQ(plain.focusWidget(), plain.entry);
  EXPECT_EQ(plain.entry->accessibleName(), "New password");
  EXPECT_EQ(plain.entry->echoMode(), QLineEdit::Normal);
  delete dialog.data();
  PasswordChangeDialog& first = make(true);
  ASSERT_EQ(first.findChildren<InfoBar*>().size(), 1);
}

// The button stays disabled while the message counts 3, 2, 1 at 0, 1000 and 2000 ms. At 2999 ms
// nothing has been typed; the next millisecond types and enables the button again.
TEST_F(AssistantTest, CountdownTypesWhatTheFieldHoldsAtItsEnd) {
  PasswordChangeDialog& d = make();
  d.start_typing();
  EXPECT_FALSE(d.btn_type->isEnabled());
  QStringList steps{d.msg->text()};
  advance_clock_for_testing(1000);
  steps << d.msg->text();
  // Replaces the password one second in. The text is read only afterwards, so a countdown that had
  // kept the password from its start would fail the comparison below.
  d.regenerate();  // during the countdown
  const QString now = d.entry->text();
  advance_clock_for_testing(1000);
  steps << d.msg->text();
  EXPECT_EQ(steps, QStringList({"Click the SAP window within 3 s…", "Click the SAP window within 2 s…",
                                "Click the SAP window within 1 s…"}));
  EXPECT_EQ(d.msg->accessibleName(), "Click the SAP window within 1 s…");
  EXPECT_TRUE(typed.isEmpty());
  advance_clock_for_testing(999);
  EXPECT_TRUE(typed.isEmpty());
  advance_clock_for_testing(1);
  EXPECT_EQ(typed, QStringList({now}));
  EXPECT_TRUE(d.btn_type->isEnabled());
  EXPECT_EQ(d.msg->text(), T("pwc_typed"));
  EXPECT_EQ(d.msg->text_color(), role("text"));
}

TEST_F(AssistantTest, TypingOutcomesAndClosing) {
  const struct {
    TypeResult result;
    const char* key;
  } cases[] = {{{false, TYPE_NOT_SAP}, "pwc_not_sap"},
               {{false, TYPE_FOCUS_LOST}, "pwc_focus_lost"},
               {{false, TYPE_BLOCKED}, "pwc_type_blocked"}};
  PasswordChangeDialog& d = make();
  for (const auto& c : cases) {
    // Set before the countdown ends, as the recorder returns whatever is here at that moment. The
    // same dialog serves all three cases, so a failed attempt must leave it able to start again.
    next_result = c.result;
    d.start_typing();
    advance_clock_for_testing(3000);
    EXPECT_EQ(d.msg->text(), T(c.key));
    // Only what SAP fully got invites a save.
    EXPECT_EQ(d.msg->text_color(), role("danger"));
  }
  // The recorder also noted the three failed attempts, so it is emptied before checking that
  // closing types nothing.
  typed.clear();
  d.start_typing();
  advance_clock_for_testing(1000);
  // Closes with two of the three seconds left. The clock then runs well past the end, and a
  // countdown still alive would show up in typed.
  d.destroy_window();
  advance_clock_for_testing(3000);
  EXPECT_TRUE(typed.isEmpty());
  // An empty field starts nothing.
  PasswordChangeDialog& e = make();
  e.entry->clear();
  e.start_typing();
  // A countdown disables this button, so its being enabled shows that none began.
  EXPECT_TRUE(e.btn_type->isEnabled());
  e.copy();
  EXPECT_EQ(window->status_line().text(), "New password is empty.");
}

TEST_F(AssistantTest, CopyIsASecretCopy) {
  PasswordChangeDialog& d = make();
  d.copy();
  EXPECT_EQ(window->status_line().text(), "New password copied to clipboard (will be cleared in 30 s).");
}

TEST_F(AssistantTest, NoKeepsItOpenYesStoresOnce) {
  PasswordChangeDialog& d = make();
  const QString pw = d.entry->text();
  // The scripted answer declines the question: the dialog must stay open and the vault untouched.
  boxes.answers = {false};
  d.save();
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, T("ask_pwc_save"));
  EXPECT_FALSE(d.closing());
  EXPECT_EQ(vault->count(platform::fake::CredOp::Write), 0);
  boxes.answers = {true};
  d.save();
  // Either state is accepted, since the dialog may be deleted at once or still be on its way out.
  EXPECT_TRUE(dialog.isNull() || dialog->closing());
  // The count runs over both save() calls, so exactly one write also proves that the declined one
  // wrote nothing.
  EXPECT_EQ(vault->count(platform::fake::CredOp::Write), 1);
  EXPECT_EQ(cred_get(pw_key(DEV, "l-a")), pw);
  EXPECT_EQ(login()["remember_pw"], true);
  EXPECT_EQ(login()["initial_pw"], false);
  EXPECT_FALSE(login().contains("last_fail_ts"));
  // Checks the file as well as the store, so a change kept only in memory would not pass.
  EXPECT_EQ(on_disk()["profiles"][to_std(DEV)]["logins"][0]["initial_pw"], false);
  EXPECT_EQ(window->parts().details->temp_pw().value(pw_key(DEV, "l-a")), pw);
  EXPECT_EQ(window->status_line().text(), "New password saved: 100 · DEVUSER · EN");
}

TEST_F(AssistantTest, ARefusingVaultKeepsThePasswordForThisRun) {
  // Makes every credential operation fail. The password is then held in temp_pw alone, and
  // remember_pw must be false because the vault has nothing to give back.
  vault->fails = [](platform::fake::CredOp, const QString&) { return true; };
  apply_new_password(*window, DEV, "l-a", "Neu-Pass-1");
  ASSERT_EQ(boxes.kinds(), QStringList({"warning"}));
  EXPECT_TRUE(boxes.calls[0].text.startsWith("Could not store the password in the Windows vault:\n"));
  EXPECT_EQ(login()["remember_pw"], false);
  EXPECT_EQ(login()["initial_pw"], false);
  EXPECT_EQ(window->parts().details->temp_pw().value(pw_key(DEV, "l-a")), "Neu-Pass-1");
  // A profile gone meanwhile: nothing stored.
  apply_new_password(*window, DEV, "l-gone", "x");
  EXPECT_FALSE(window->parts().details->temp_pw().contains(pw_key(DEV, "l-gone")));
}

TEST_F(AssistantTest, Screenshots) {
  const QString shots = test::binary_dir() + "/screenshots";
  QDir().mkpath(shots);
  // The scale becomes part of the file name, so runs at different scale factors do not overwrite
  // each other's pictures.
  const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR") : "1";
  for (const char* theme : {"light", "dark"}) {
    set_appearance_mode(theme);
    PasswordChangeDialog& d = make(true);
    advance_clock_for_testing(200);
    d.start_typing();
    // Runs the real event loop briefly so that pending layout and paint events are handled before
    // the grab.
    QTest::qWait(30);
    EXPECT_TRUE(d.grab().save(shots + QStringLiteral("/password_change_%1_x%2.png").arg(theme, scale)));
    delete dialog.data();
  }
  set_appearance_mode("dark");
}

}  // namespace
