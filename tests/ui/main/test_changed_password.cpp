// A changed password stored from the assistant's save on the real window and panel: the
// store absent, the panel of another connection, unsaved edits of the shown login and a
// failed save of the data file.
#include "details_fixture.h"

#include "ui/main/login_records.h"
#include "ui/main/password_change.h"

using namespace kelmarin;
using namespace kelmarin::test;

namespace {

struct ChangedPassword : DetailsTest {
  void show(const QString& cid, const QString& lid) {
    // The selection in the list and the content of the panel are separate states, so both are set
    // to the same login.
    real().set_current(cid, lid);
    panel->show_details(cid, lid);
  }
  // Dereferences without a check, so the login must exist. The result is a copy of the record as
  // it is now and does not follow later changes.
  Json login(const QString& cid, const QString& lid) { return *get_login(window->store(), cid, lid); }
};

TEST_F(ChangedPassword, WithoutAStoreItIsKeptForTheRunWithoutAWarning) {
  // With no store to write to, remember_pw turns false and the password stays in temp_pw under
  // "s2|m1".
  vault->is_available = false;
  open_details();
  apply_new_password(*window, "s2", "m1", "Neu-1");
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_EQ(login("s2", "m1")["remember_pw"], false);
  EXPECT_FALSE(login("s2", "m1").contains("last_fail_ts"));
  EXPECT_EQ(panel->temp_pw().value("s2|m1"), "Neu-1");
  EXPECT_EQ(window->status_line().text(), "New password saved: 300 · CAROL · TR");
}

TEST_F(ChangedPassword, AnotherConnectionShownIsLeftAsItIs) {
  open_details();
  show("s1", "l2");
  // Typed behind MUELLER. The change for s2/m1 must leave both this text and the unsaved state of
  // the panel alone.
  type_into(panel->user_entry, "X");
  apply_new_password(*window, "s2", "m1", "Neu-2");
  EXPECT_EQ(panel->user_entry->text(), "MUELLERX");
  EXPECT_TRUE(panel->login_dirty());
  EXPECT_EQ(current(), "s1/l2");
  EXPECT_EQ(window->status_line().text(), "New password saved: 300 · CAROL · TR");
  EXPECT_EQ(vault->get("s2|m1@Kelmarin")->secret, "Neu-2");
}

TEST_F(ChangedPassword, TheShownLoginIsRefilledOverUnsavedEditsWithoutAQuestion) {
  open_details();
  show("s1", "l1");
  type_into(panel->user_entry, "X");
  type_into(panel->pw_entry, "old-typed");
  apply_new_password(*window, "s1", "l1", "Neu-3");
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_EQ(panel->user_entry->text(), "ALICE");
  EXPECT_EQ(panel->password(), "Neu-3");
  EXPECT_FALSE(panel->login_dirty());
}

TEST_F(ChangedPassword, AFailedSaveKeepsItsMessage) {
  open_details();
  // Armed after open_details(), so the write that fails is the one made for the new password.
  ops.fail(platform::fake::FaultyFileOps::Op::Write);
  apply_new_password(*window, "s2", "m1", "Neu-4");
  // The record in memory is changed although the file could not be written.
  EXPECT_EQ(login("s2", "m1")["remember_pw"], true);
  // The success text must not follow and cover the error.
  EXPECT_TRUE(window->status_line().text().startsWith("Could not save kelmarin_data.json"));
}

}  // namespace
