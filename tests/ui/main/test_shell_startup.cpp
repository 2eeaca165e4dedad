// The main window's start-up steps and closing, driven by the manual clock.
#include "shell_fixture.h"

#include "app/texts.h"
#include "data/vault.h"
#include "ui/look/labels.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <thread>

namespace kelmarin::test {
namespace {

using Op = platform::fake::FaultyFileOps::Op;

// Steps the main window through start-up, saving and closing by moving the manual clock to just
// before and then onto each deadline. Step one comes 100 ms after open() and the update check 200
// ms later, calls posted to the queue run on a 150 ms tick, and the tour follows 400 ms after the
// welcome closes. The order of events is read from log, messages from boxes. A second ConfigStore
// on the same path plays another window of the program, and ops makes chosen file operations fail.
const char* GARBAGE = "{ this is not json";

TEST_F(ShellTest, StepOneWarnsAboutTheDataFileInOrderThenLoadsAndStepTwoFollows200msLater) {
  write_file(path, GARBAGE);
  ops.fail(Op::Write);  // the empty replacement cannot be written either
  open();
  // open() only schedules step one: at 99 ms there is neither a message nor a log entry, at 100 ms
  // both are there.
  advance_clock_for_testing(99);
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_TRUE(log.isEmpty());
  advance_clock_for_testing(1);
  ASSERT_EQ(boxes.kinds(), (QStringList{"warning", "warning"}));
  EXPECT_TRUE(boxes.calls[0].text.startsWith("Could not read kelmarin_data.json:"));
  EXPECT_TRUE(boxes.calls[0].text.contains(QDir::toNativeSeparators(path + ".bak")))
      << boxes.calls[0].text.toStdString();
  EXPECT_TRUE(boxes.calls[1].text.startsWith("Cannot write the profile file:"));
  EXPECT_TRUE(boxes.calls[1].text.contains(QDir::toNativeSeparators(path)));
  EXPECT_EQ(boxes.calls[0].parent, window.get());
  // Neither problem stops the start: after the two warnings the migration and the first load still
  // run, in that order.
  EXPECT_EQ(log, (QStringList{"migrate", "reload first"}));

  advance_clock_for_testing(199);
  EXPECT_EQ(log.size(), 2);
  advance_clock_for_testing(1);
  EXPECT_EQ(log, (QStringList{"migrate", "reload first", "update check"}));
}

TEST_F(ShellTest, AFailedBackupIsNamedAsSuch) {
  write_file(path, GARBAGE);
  ops.fail(Op::Copy);
  open();
  start();
  ASSERT_EQ(boxes.kinds(), QStringList{"warning"});
  // With no copy made there is no path to name, so the text says so instead. The empty replacement
  // could be written, hence one warning rather than two.
  EXPECT_TRUE(boxes.calls[0].text.contains("Old file backed up: " + T("no_backup")))
      << boxes.calls[0].text.toStdString();
}

TEST_F(ShellTest, MissingPartsAreReportedOneAtATimeBesideAnUnreadableLandscape) {
  const QString sapshcut = dir + "/sapshcut.exe";
  write_file(sapshcut, "MZ");
  struct Case {
    const char* name;
    bool sapshcut_set;
    std::optional<QString> load_problem;
    QString expected;
  };
  const QString load = "Could not read the landscape: access denied  •  2 Kelmarin connections";
  // Depends on the system the test runs on. Where a keyring exists, this is empty and the second
  // case expects no report at all.
  const QString keyring = HAS_KEYRING() ? QString() : T("st_missing_keyring");
  const Case cases[] = {
      {"no sapshcut.exe (and no vault): only that", false, std::nullopt, T("st_no_sapshcut")},
      {"sapshcut.exe found: the vault", true, std::nullopt, keyring},
      {"unreadable landscape stays in view", false, load, load + "  •  " + T("st_no_sapshcut")},
  };
  for (const Case& c : cases) {
    log.clear();
    // Without this, the path stored by the second case would still be set in the third.
    QFile::remove(path);
    if (c.sapshcut_set) {
      ConfigStore s(path);
      s.set_setting("sapshcut_path", sapshcut.toStdString());
      s.save();
    }
    open();
    // Set between open() and step one, because step one combines this status with the missing
    // parts.
    list->status = c.load_problem.value_or("12 SAP Logon + 2 Kelmarin connections loaded");
    list->status_error = c.load_problem.has_value();
    list->problem = c.load_problem;
    advance_clock_for_testing(100);
    // Nothing missing means the list's own status stays. In the third case the load problem comes
    // first and the missing sapshcut.exe is added after it, so neither hides the other.
    const QString expected = c.expected.isEmpty() ? *list->status : c.expected;
    EXPECT_EQ(window->status_line().text(), expected) << c.name;
    EXPECT_EQ(window->status_line().error(), !c.expected.isEmpty() || c.load_problem.has_value()) << c.name;
    window.reset();
  }
}

TEST_F(ShellTest, TheWelcomeComesFirstThenThePackageOfTheCommandLineThenTheUpdateCheck) {
  open("C:\\Users\\u\\team.kelmarin");
  first_run->needs = true;
  first_run->accepted = false;
  start();
  // mid(2) skips "migrate" and "reload first". While the welcome is open, the package path is kept
  // and neither the import nor the update check has begun.
  EXPECT_EQ(log.mid(2), QStringList{"welcome"});
  EXPECT_EQ(window->open_path(), "C:\\Users\\u\\team.kelmarin");
  first_run->close(true, true);
  EXPECT_EQ(log.mid(2), (QStringList{"welcome", "import C:\\Users\\u\\team.kelmarin", "update check"}));
  // The path is used up by the import, so it cannot be imported twice.
  EXPECT_FALSE(window->open_path().has_value());
  advance_clock_for_testing(399);
  EXPECT_FALSE(log.contains("tour"));
  advance_clock_for_testing(1);
  EXPECT_EQ(log.last(), "tour");
}

TEST_F(ShellTest, TermsRefusedCloseTheProgramWithoutImportOrUpdateCheck) {
  open("C:\\team.kelmarin");
  first_run->needs = true;
  start();
  first_run->close(false);
  EXPECT_TRUE(window->closed());
  EXPECT_FALSE(window->isVisible());
  // A package was given on the command line, yet no import shows up between the welcome and
  // quitting.
  EXPECT_EQ(log.mid(2), (QStringList{"welcome", "quit"}));
  EXPECT_TRUE(on_disk()["settings"].contains("geometry"));
}

// ---- Closing ----

TEST_F(ShellTest, ClosingDropsOpenFoldersKeepsTheGeometryAndOtherWindowsSaves) {
  {
    ConfigStore s(path);
    s.set_setting("open_folders", Json::array({"A"}));
    s.set_setting("theme", "light");
    s.save();
  }
  open();
  window->show();
  start();
  {
    // Another window of the program saves while this one runs.
    ConfigStore other(path);
    // The running window loaded the file before this save, so its memory is out of date. Closing
    // must add its geometry to the newer file rather than write its old copy over it.
    other.set_setting("ui_lang", "de");
    other.update_profile("cid-1", {{"favorite", true}});
    other.save();
  }
  window->on_close();
  window->on_close();  // runs once
  EXPECT_EQ(log.count("quit"), 1);
  // No warning, because the running window had no unsaved changes that could be lost.
  EXPECT_TRUE(boxes.calls.empty());
  const Json d = on_disk();
  EXPECT_FALSE(d["settings"].contains("open_folders"));
  EXPECT_EQ(d["settings"]["ui_lang"], "de");
  EXPECT_EQ(d["settings"]["theme"], "light");
  EXPECT_TRUE(d["profiles"].contains("cid-1"));
  EXPECT_EQ(QString::fromStdString(d["settings"]["geometry"].get<std::string>()), current_geometry(window.get()));
}

TEST_F(ShellTest, AFailingCloseStillClosesAndSaysWhatWasNotSaved) {
  open();
  start();
  // Set after start(), so that only the save at closing meets the fault.
  ops.fail(Op::Replace);
  window->on_close();
  EXPECT_TRUE(window->closed());
  EXPECT_EQ(log.last(), "quit");
  ASSERT_EQ(boxes.kinds(), QStringList{"warning"});
  EXPECT_TRUE(boxes.calls[0].text.startsWith("Could not save kelmarin_data.json: "))
      << boxes.calls[0].text.toStdString();
  // The file is still the one from before the close: readable, without the new geometry.
  EXPECT_FALSE(on_disk()["settings"].contains("geometry"));
}

TEST_F(ShellTest, ChangesLostToAnotherWindowAtCloseAreReportedOnlyAfterAFailedSave) {
  // In the first round density reaches the disk before the other window saves, so closing loses
  // nothing and stays silent. In the second it exists only in memory, the other window's file is
  // kept, and the user is told.
  for (const bool earlier_failure : {false, true}) {
    boxes.calls.clear();
    QFile::remove(path);
    open();
    start();
    window->store().set_setting("density", "compact");
    if (earlier_failure) {
      // Fails one write only, so the other window's save below succeeds.
      ops.fail(Op::Write, 1);
      EXPECT_FALSE(window->persist());
      EXPECT_TRUE(window->status_line().error());
    } else {
      EXPECT_TRUE(window->persist());
    }
    {
      ConfigStore other(path);
      other.set_setting("ui_lang", "tr");
      other.save();
    }
    window->on_close();
    if (earlier_failure) {
      ASSERT_EQ(boxes.kinds(), QStringList{"warning"}) << earlier_failure;
      EXPECT_EQ(boxes.calls[0].text, T("st_save_fail", {{"e", T("warn_json_changed")}}));
    } else {
      EXPECT_TRUE(boxes.calls.empty());
    }
    // The other window's value survives in both rounds.
    EXPECT_EQ(on_disk()["settings"]["ui_lang"], "tr");
    window.reset();
  }
}

TEST_F(ShellTest, CloseRequestOfTheWindowManagerAndFromTheQueue) {
  open();
  window->show();
  start();
  window->close();
  EXPECT_TRUE(window->closed());
  EXPECT_EQ(log.last(), "quit");

  open();
  start();
  // Drops the entries of the first window, so that the comparison below sees only this one.
  log.clear();
  // Here on_close() runs from inside the queue's own tick, so closing has to work while the queue
  // is being emptied.
  window->post([w = window.get()] { w->on_close(); });
  EXPECT_FALSE(window->closed());
  advance_clock_for_testing(150);
  EXPECT_TRUE(window->closed());
  EXPECT_EQ(log, QStringList{"quit"});
}

TEST_F(ShellTest, ClosingClearsAPendingSecretFromTheClipboard) {
  open();
  start();
  window->copy("s3cret", "Password", true);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "s3cret");
  // The clock is not moved after the copy: closing itself empties the clipboard, without waiting
  // for a timer.
  window->on_close();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
}

// ---- Services ----

TEST_F(ShellTest, StatusLineColoursFollowTheErrorFlag) {
  open();
  // The third message checks the way back: after an error the colour must return to muted.
  const std::pair<const char*, bool> messages[] = {{"Loaded.", false}, {"Could not save.", true}, {"Copied.", false}};
  for (const auto& [text, error] : messages) {
    window->set_status(text, error);
    EXPECT_EQ(window->status->text(), text);
    EXPECT_EQ(window->status->text_color(), error ? role("danger") : role("muted")) << text;
  }
}

TEST_F(ShellTest, ThePumpRunsWorkerCallsReportsAFailureAndGoesOn) {
  open();
  QStringList ran;
  // The worker holds the queue, not the window, so it touches no widget from its own thread.
  std::thread worker([q = window->queue(), &ran] {
    q->post([&ran] { ran << "one"; });
    q->post([] { throw std::runtime_error("no route to host"); });
    q->post([&ran] { ran << "two"; });
  });
  // Joined before the clock moves, so all three calls are waiting when the tick comes and ran is
  // used by one thread at a time.
  worker.join();
  advance_clock_for_testing(149);
  EXPECT_TRUE(ran.isEmpty());
  advance_clock_for_testing(1);
  // The exception between the two calls ends up in the status line and does not keep "two" from
  // running in the same tick.
  EXPECT_EQ(ran, (QStringList{"one", "two"}));
  EXPECT_EQ(window->status_line().text(), "Error: no route to host");
  EXPECT_TRUE(window->status_line().error());
  // Re-armed after the drain.
  window->post([&ran] { ran << "three"; });
  advance_clock_for_testing(150);
  EXPECT_EQ(ran.last(), "three");
}

TEST_F(ShellTest, SavingReportsFailuresAndReloadsAfterAnotherWindowsSave) {
  open();
  start();
  ops.fail(Op::CreateTemp, 1);
  EXPECT_FALSE(window->persist());
  EXPECT_TRUE(window->status_line().text().startsWith("Could not save kelmarin_data.json: "));
  EXPECT_TRUE(window->status_line().error());
  // The fault was set for one attempt; the next save works without a restart.
  EXPECT_TRUE(window->persist());

  {
    ConfigStore other(path);
    other.set_setting("ui_lang", "tr");
    other.save();
  }
  log.clear();
  // The reload would normally show this text. The report of the failed save must still stand
  // afterwards.
  list->status = "3 SAP Logon + 0 Kelmarin connections loaded";
  // Refused because the file has changed since this window last read it; saving would undo the
  // other window's change.
  EXPECT_FALSE(window->persist());
  const QString report = T("st_save_fail", {{"e", T("warn_json_changed")}});
  EXPECT_EQ(window->status_line().text(), report);
  EXPECT_TRUE(log.isEmpty());  // the reload waits for the next turn of the loop
  EXPECT_NE(window->store().setting_text("ui_lang"), "tr") << "memory stays as it was until then";
  advance_clock_for_testing(0);
  EXPECT_EQ(log, QStringList{"reload"});
  EXPECT_EQ(window->status_line().text(), report);
  EXPECT_EQ(window->store().setting_text("ui_lang"), "tr");
}

}  // namespace
}  // namespace kelmarin::test
