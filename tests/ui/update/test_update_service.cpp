/*
 * Takes the updater from the decision whether a check is due to the started installer, against
 * scripted server replies, a recording host and a starter that only notes what it is given. A test
 * sets the manifest with offer() and calls schedule_update_check(), where true stands for the
 * user's own request. A newer version brings up a bar, whose button downloads the package,
 * compares its SHA-256 and starts it. Checks and downloads finish later, so the tests wait with
 * wait_for() and mostly drain the host before asserting that something did not happen.
 */
#include "ui/update/update_service.h"

#include "ui/dialogs/boxes.h"
#include "ui/look/labels.h"
#include "ui/look/theme.h"
#include "ui/update/update_host.h"
#include "update/update_errors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace kelmarin::test {
namespace {

// Setting that holds the time of the last successful check. Tests clear it to make the next
// automatic check due again.
const QString LAST = QStringLiteral("update_last_check");

TEST(UpdateDue, OncePerDayAndNeverBlockedByAFutureTime) {
  const QDateTime now(QDate(2026, 12, 26), QTime(20, 0, 0));
  const std::pair<const char*, bool> cases[] = {
      {"", true},
      {"2026-12-25T20:01:00", false},  // 23:59 ago
      {"2026-12-25T20:00:00", true},   // 24:00 ago
      {"2026-12-20T08:00:00", true},
      {"soon", true},
      {"2026-12-26T21:00:00", true},  // ahead of the clock
      {"2027-06-01T00:00:00", true},
  };
  // A check is due from exactly 24 hours on. A time ahead of the clock and a text that is no time
  // also count as due; otherwise a clock once set wrongly could block checks for months.
  for (const auto& [last, due] : cases)
    EXPECT_EQ(UpdateService::check_due(QString::fromLatin1(last), now), due) << last;
}

TEST_F(UpdateServiceTest, AnAutomaticCheckRunsOnlyWhenDue) {
  offer(R"({"version": "0.0.1"})");
  struct Case {
    Json last;
    bool checks;
  };
  const Case cases[] = {
      {"2026-12-25T20:01:00", false},
      {"2026-12-25T20:00:00", true},
      {"a word", true},
      {"2026-12-27T09:00:00", true},
  };
  // A running total, because the server keeps counting over all cases: it stands at 0, 1, 2 and 3
  // after the four rounds.
  int expected = 0;
  for (const Case& c : cases) {
    // Set in each round, since a successful check overwrites it with the current time and the next
    // case would then not be due.
    host.store().set_setting(LAST, c.last);
    service.schedule_update_check();
    ASSERT_TRUE(wait_for([&] { return !service.busy(); }));
    host.drain();
    expected += c.checks ? 1 : 0;
    EXPECT_EQ(requests_to("/download/latest.json"), expected) << c.last.dump();
  }
  // The success stored the clock's time, and an automatic check shows nothing.
  EXPECT_EQ(host.store().setting_text(LAST), QStringLiteral("2026-12-26T20:00:00"));
  EXPECT_TRUE(host.statuses.isEmpty()) << host.statuses.join("|").toStdString();

  // The empty time makes a check due, so the switched-off setting alone is what holds the
  // automatic one back.
  host.store().set_setting(LAST, "");
  host.store().set_setting(QStringLiteral("update_check"), false);
  service.schedule_update_check();
  EXPECT_FALSE(service.busy());
  // The user's own check still runs.
  service.schedule_update_check(true);
  ASSERT_TRUE(wait_for([&] { return host.last_status().startsWith(QLatin1String("Kelmarin is up to date")); }));
  EXPECT_EQ(host.statuses,
            (QStringList{"Checking for updates…", "Kelmarin is up to date (version " + APP_VERSION + ")."}));
  EXPECT_EQ(requests_to("/download/latest.json"), expected + 1);
}

TEST_F(UpdateServiceTest, AnEqualVersionIsReportedOnlyWhenAskedAndAFailureStoresNothing) {
  offer(R"({"version": ")" + APP_VERSION.toUtf8() + R"("})");
  service.schedule_update_check();
  // A quiet check leaves no status to wait for, so the stored time serves as the sign that it
  // succeeded.
  ASSERT_TRUE(wait_for([&] { return !host.store().setting_text(LAST).isEmpty(); }));
  EXPECT_TRUE(host.statuses.isEmpty());
  EXPECT_TRUE(host.bars().isEmpty());

  host.store().set_setting(LAST, "");
  server.route("/download/latest.json", HttpReply::error(500, "Internal Server Error"));
  service.schedule_update_check(true);
  ASSERT_TRUE(wait_for([&] { return host.last_status().startsWith(QLatin1String("! ")); }));
  EXPECT_EQ(host.last_status(), QStringLiteral("! Could not check for updates: HTTP Error 500: Internal Server Error"));
  // The time stays empty after a failure, so the next automatic check is due at once. The silent
  // failure tested next depends on that.
  EXPECT_EQ(host.store().setting_text(LAST), QString());
  // Automatic failures are silent.
  host.statuses.clear();
  service.schedule_update_check();
  ASSERT_TRUE(wait_for([&] { return !service.busy(); }));
  host.drain();
  EXPECT_TRUE(host.statuses.isEmpty());

  // A base of blanks is no server.
  host.store().set_setting(QStringLiteral("update_url"), "   ");
  const int before = server.request_count();
  service.schedule_update_check(true);
  // Asserted without waiting: with no server set, the answer is given inside the call and no
  // background work begins.
  EXPECT_FALSE(service.busy());
  EXPECT_EQ(host.statuses.back(), QStringLiteral("No update server has been configured yet."));
  EXPECT_EQ(server.request_count(), before);
}

TEST_F(UpdateServiceTest, ThePingGoesFirstAndOnlyWithConsent) {
  offer(R"({"version": "0.0.1"})");
  server.route("/download/ping", HttpReply::error(403, "Forbidden"));
  service.schedule_update_check(true);
  // A check by the user leaves two statuses, the start and the result, so the count tells when it
  // has ended.
  ASSERT_TRUE(wait_for([&] { return host.statuses.size() == 2; }));
  EXPECT_EQ(requests_to("/download/ping"), 0);
  // The identifier is not even created before consent is given.
  EXPECT_EQ(host.store().setting_text(QStringLiteral("install_id")), QString());

  host.store().set_setting(QStringLiteral("telemetry"), true);
  for (int i = 0; i < 2; ++i) {
    service.schedule_update_check(true);
    // Statuses add up over the test: two from the first check, then 4 and 6 after the two rounds.
    ASSERT_TRUE(wait_for([&] { return host.statuses.size() == 4 + 2 * i; }));
  }
  const QString id = host.store().setting_text(QStringLiteral("install_id"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch()) << id.toStdString();
  // A second store reads the same file, which proves that the identifier was saved to disk and not
  // just held in memory.
  ConfigStore on_disk(host.store().path());
  EXPECT_EQ(on_disk.setting_text(QStringLiteral("install_id")), id);
  const auto r = server.requests();
  // One request from the check without consent and two from each of the later ones, ping before
  // manifest: 1 + 2 * 2 = 5.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[1].path, "/download/ping");
  EXPECT_EQ(r[2].path, "/download/latest.json");
  EXPECT_EQ(r[3].path, "/download/ping");
  EXPECT_TRUE(r[1].body.contains("\"id\": \"" + id.toUtf8() + '"'));
  EXPECT_TRUE(r[3].body.contains("\"id\": \"" + id.toUtf8() + '"'));
  // The refused ping did not stop the check.
  EXPECT_TRUE(host.last_status().startsWith(QLatin1String("Kelmarin is up to date")));
}

TEST_F(UpdateServiceTest, TheBarShowsTheNoteOfTheLanguage) {
  struct Case {
    const char* lang;
    QByteArray notes;
    QString note;  // after the separator; empty: none
  };
  const Case cases[] = {
      {"de", R"({"de": "Neu", "en": "New"})", "Neu"},
      {"tr", R"({"de": "Neu", "en": "New", "tr": ""})", "New"},
      {"en", R"({"de": "Neu"})", ""},
      {"en", "", ""},
      {"de", R"("Faster start")", "Faster start"},
  };
  for (const Case& c : cases) {
    set_ui_language(QString::fromLatin1(c.lang));
    // The digest "00" fits no package, which does not matter here because the button is never
    // pressed.
    offer(newer("/p.exe", "00", c.notes));
    service.schedule_update_check(true);
    ASSERT_TRUE(wait_for([&] { return !service.busy() && host.statuses.size() >= 2; }));
    host.drain();
    // Still one bar after each of the five rounds, so a new offer takes the place of the idle bar
    // instead of adding to it.
    ASSERT_EQ(host.bars().size(), 1) << c.lang;
    const QString offer_text = T(QStringLiteral("upd_available"), {{QStringLiteral("v"), QStringLiteral("99.0")}});
    // An empty text for the language falls back to English, a missing one with no English text
    // gives no note, and a plain string is used as it is.
    EXPECT_EQ(host.bars()[0]->label->text(), c.note.isEmpty() ? offer_text : offer_text + "  ·  " + c.note)
        << c.lang << " " << c.notes.toStdString();
    EXPECT_EQ(host.last_status(), QString());  // cleared for the offer
    host.statuses.clear();
  }
}

TEST_F(UpdateServiceTest, ATamperedPackageIsNeitherWrittenNorStarted) {
  const QByteArray package = "MZ installer";
  server.route("/p.exe", HttpReply::ok(package));
  QString bad = sha256_hex(package);
  // Changes one hex digit and always to a different one: an a becomes b, anything else becomes a.
  // The length and the alphabet stay valid, so only the comparison can fail.
  bad[5] = bad[5] == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
  // The second case has no digest at all, and it must be refused with the same message as a wrong
  // one.
  for (const QString& digest : {bad, QString()}) {
    offer(newer("/p.exe", digest));
    service.schedule_update_check(true);
    // In the second round the spent button of the first is still there, so a button alone proves
    // nothing; the check must have ended too.
    ASSERT_TRUE(wait_for([&] { return service.update_button() != nullptr && !service.busy(); }));
    host.drain();
    service.update_button()->click();
    // Both buttons are locked within the click itself, before the download can finish, so a second
    // press cannot start another one.
    EXPECT_FALSE(service.update_button()->isEnabled());
    EXPECT_FALSE(service.update_bar()->close_button->isEnabled());
    EXPECT_EQ(host.last_status(), QStringLiteral("Downloading Kelmarin 99.0…"));
    const QString hash = T(QStringLiteral("err_update_hash"));
    ASSERT_TRUE(wait_for([&] { return host.last_status() == "! " + hash; }));
    ASSERT_FALSE(boxes.calls.empty());
    EXPECT_EQ(boxes.calls.back().kind, QStringLiteral("error"));
    EXPECT_EQ(boxes.calls.back().text, hash);
    // The spent bar stays; only a new check offers again.
    EXPECT_EQ(host.bars().size(), 1);
    EXPECT_FALSE(service.update_button()->isEnabled());
  }
  EXPECT_TRUE(starter.starts().empty());
  EXPECT_EQ(host.closes, 0);
  // The download folders may remain, but nothing may be left in them.
  for (const QString& f : temp.update_folders()) EXPECT_TRUE(QDir(f).isEmpty());
}

TEST_F(UpdateServiceTest, AGoodPackageIsStartedAndTheWindowCloses) {
  const QByteArray package = "MZ installer";
  server.route("/dl/Setup.exe", HttpReply::ok(package));
  // The address carries a query, which must not become part of the name of the saved file that is
  // checked below.
  offer(newer("/dl/Setup.exe?build=7", sha256_hex(package)));
  service.schedule_update_check();
  ASSERT_TRUE(wait_for([&] { return service.update_button() != nullptr; }));
  service.update_button()->click();
  ASSERT_TRUE(wait_for([&] { return host.closes == 1; }));
  ASSERT_EQ(starter.starts().size(), 1u);
  const auto s = starter.starts()[0];
  EXPECT_TRUE(s.program.endsWith(QStringLiteral("Setup.exe")));
  EXPECT_TRUE(QFileInfo(s.program).fileName().startsWith(QLatin1String("Setup")));
  EXPECT_EQ(s.args, (QStringList{"/SILENT", "/SP-", "/NOCANCEL"}));
  // Reads the file at the path handed to the starter, so what is started is byte for byte what was
  // served and hashed.
  EXPECT_EQ(read_file(s.program), package);
  EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(UpdateServiceTest, FailuresOfTheDownloadOrStartNameTheirCause) {
  plain.route("/p.exe", HttpReply::ok("MZ"));
  server.route("/setup.msi", HttpReply::ok("MSI"));
  struct Case {
    QByteArray manifest;
    QString message;
  };
  const Case cases[] = {
      {newer("/setup.msi", sha256_hex("MSI")), "Could not check for updates: unknown package"},
      {R"({"version": "99.0", "url": ")" + plain.url("/p.exe").toUtf8() + R"(", "sha256": ")" +
           sha256_hex("MZ").toUtf8() + R"("})",
       "Could not check for updates: https required"},
      {newer("/missing.exe", sha256_hex("MZ")), "Could not check for updates: HTTP Error 404: Not Found"},
  };
  for (const Case& c : cases) {
    offer(c.manifest);
    service.schedule_update_check(true);
    // The button must also be enabled, because the one left from the case before is spent and a
    // click on it would do nothing.
    ASSERT_TRUE(
        wait_for([&] { return service.update_button() && service.update_button()->isEnabled() && !service.busy(); }));
    service.update_button()->click();
    ASSERT_TRUE(wait_for([&] { return host.last_status().startsWith(QLatin1String("! ")); }));
    EXPECT_EQ(host.last_status(), "! " + c.message);
    EXPECT_EQ(boxes.calls.back().text, c.message);
    host.statuses.clear();
  }
  // The address without https is refused before a connection is made, so that server sees no
  // request at all.
  EXPECT_EQ(plain.request_count(), 0);
  EXPECT_TRUE(starter.starts().empty());
  EXPECT_EQ(host.closes, 0);
}

TEST_F(UpdateServiceTest, OneBarAtATime) {
  // The reply stalls after its first 10 bytes, which keeps the download running for as long as the
  // test needs it.
  HttpReply hung = HttpReply::ok(QByteArray(4096, 'x'));
  hung.stall_after = 10;
  server.route("/hung.exe", hung);
  offer(newer("/hung.exe", sha256_hex("x")));
  service.schedule_update_check(true);
  service.schedule_update_check(true);
  ASSERT_TRUE(wait_for([&] { return !service.busy() && requests_to("/download/latest.json") == 2; }));
  host.drain();
  ASSERT_EQ(host.bars().size(), 1);
  InfoBar* first = service.update_bar();

  // While its download runs, a new offer leaves the bar alone.
  service.update_button()->click();
  ASSERT_TRUE(wait_for([&] { return requests_to("/hung.exe") == 1; }));
  service.show_update_bar(UpdateManifest::parse(newer("/other.exe", "00").toStdString()));
  EXPECT_EQ(host.bars().size(), 1);
  // Comparing the pointer as well as the count shows that the bar was left in place and not
  // swapped for an equal one.
  EXPECT_EQ(service.update_bar(), first);

  // Closing during the hung download returns at once.
  QElapsedTimer clock;
  clock.start();
  service.stop();
  // The server never completes its reply, so a stop() that waited for the download would exceed
  // this limit.
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_FALSE(service.busy());
  host.drain();
  EXPECT_TRUE(boxes.calls.empty());  // the cancelled download reports nothing
}

TEST_F(UpdateServiceTest, TheCloseButtonRemovesTheBar) {
  offer(newer("/p.exe", "00"));
  service.schedule_update_check(true);
  ASSERT_TRUE(wait_for([&] { return service.update_bar() != nullptr; }));
  service.update_bar()->close_button->click();
  // The bar may go only after the click has returned, so its removal is waited for. The service
  // must then have dropped its pointer as well.
  ASSERT_TRUE(wait_for([&] { return host.bars().isEmpty(); }));
  EXPECT_EQ(service.update_bar(), nullptr);
}

}  // namespace
}  // namespace kelmarin::test

namespace kelmarin::test {
namespace {

// The bar as users see it, idle and during a download, and the box that reports a
// package that failed its check, for a look at the pictures (build/.../screenshots).
TEST_F(UpdateServiceTest, ScreenshotsOfTheBar) {
  const QString dir = binary_dir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  auto shot = [&](QWidget* w, const QString& what, const char* theme, const char* lang) {
    const QPixmap picture = w->grab();
    // The scale is part of the file name, so runs on desktops with different scaling do not
    // overwrite each other's pictures.
    const QString scale = QString::number(picture.devicePixelRatio());  // as the desktop scales it
    EXPECT_TRUE(picture.save(dir + QStringLiteral("/update_%1_%2_%3_x%4.png").arg(what, theme, lang, scale)));
  };
  for (const char* theme : {"light", "dark"}) {
    set_appearance_mode(QString::fromLatin1(theme));
    apply_brand_theme();
    for (const char* lang : {"tr", "en", "de"}) {
      set_ui_language(QString::fromLatin1(lang));
      for (const bool note : {false, true}) {
        const QByteArray notes = note ? R"({"tr": "Daha hızlı açılış ve yeni paket biçimi.", "en": "Faster start and a new package format.", "de": "Schnellerer Start und ein neues Paketformat."})"
                                      : QByteArray();
        const UpdateManifest latest = UpdateManifest::parse(newer("/none.exe", "00", notes).toStdString());
        // The bar is shown directly from a parsed manifest, so no check has to run for each
        // combination of theme and language.
        service.show_update_bar(latest);
        host.window()->show();
        QCoreApplication::processEvents();
        shot(service.update_bar(), note ? "bar_note" : "bar_plain", theme, lang);
        if (!note) continue;
        // Pressed: both buttons disabled until the download (here a 404) has ended.
        service.start_update(latest);
        QCoreApplication::processEvents();
        shot(service.update_bar(), "bar_downloading", theme, lang);
        // The download has to end before the next round, since an offer made during a download
        // leaves the old bar in place and the next picture would show that one.
        ASSERT_TRUE(wait_for([&] { return !service.downloading(); }));
      }
      // The system's box, grabbed once it is up and then closed.
      set_boxes(nullptr);
      // Queued before show_error(), which blocks while the box is open. The captured references
      // stay valid because the box is closed in here, before that call returns.
      QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        shot(box, "box_hash", theme, lang);
        box->close();
      });
      show_error(host.window(), T(QStringLiteral("err_update_hash")));
      // Puts the scripted boxes back, so that errors in the next rounds are recorded again and do
      // not open a real box that waits for a click.
      set_boxes(&boxes);
    }
  }
  set_appearance_mode(QStringLiteral("dark"));
  set_ui_language(QStringLiteral("en"));
}

}  // namespace
}  // namespace kelmarin::test
