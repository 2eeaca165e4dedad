// The welcome on a real main window and a first-run data folder: what it shows, what each
// way out stores, and what the start-up does after it.
#include "shots.h"
#include "app/constants.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "platform/fake/fake_registry.h"
#include "platform/file_ops.h"
#include "test_support.h"
#include "ui/dialogs/legal_dialog.h"
#include "ui/first_run/welcome_dialog.h"
#include "ui/look/kit.h"
#include "ui/look/labels.h"
#include "ui/look/theme.h"
#include "shell_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QStyleOption>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmarin::test {
namespace {

// Counts the requests for the tour instead of opening it, so a test can tell whether the tour was
// asked for and at which moment.
class TourRecorder : public SecondaryWindows {
 public:
  using SecondaryWindows::SecondaryWindows;
  void start_tour() override { ++tours; }
  int tours = 0;
};

// Each test calls seed() first, because open_welcome() reads the data file at `path` when it
// builds the window. It then works the dialog, calls settle() so that a closed dialog is really
// deleted, and compares what the file holds.
struct WelcomeTest : ShellTest {
  void TearDown() override {
    // The dialog goes first: welcome() finds it through the window, so it cannot be looked up once
    // the window is gone. This also clears up after an ASSERT that left a test early.
    if (WelcomeDialog* w = welcome()) delete w;
    window.reset();
    settle();
    ShellTest::TearDown();
  }
  // A landscape of `n` services, and `own` own connections, named in the data file.
  void seed(int n, int own = 0, const Json& settings = Json::object()) {
    ConfigStore s(path, platform::real_file_ops());
    // These come before landscape_path is set below, so a landscape_path passed in `settings`
    // would be overwritten.
    for (const auto& [k, v] : settings.items()) s.set_setting(QString::fromStdString(k), v);
    if (n > 0) {
      QByteArray xml = "<Landscape><Services>";
      for (int i = 0; i < n; ++i)
        xml += QStringLiteral(
                   "<Service type=\"SAPGUI\" uuid=\"u%1\" name=\"System %1\" systemid=\"S%1\" "
                   "server=\"h%1:3200\"/>")
                   .arg(i)
                   .toUtf8();
      xml += "</Services></Landscape>";
      write_file(dir + "/SAPUILandscape.xml", xml);
      s.set_setting(QStringLiteral("landscape_path"), Json((dir + "/SAPUILandscape.xml").toStdString()));
    } else {
      // Names a file that seed() never writes, so the start-up finds no landscape and counts 0
      // services.
      s.set_setting(QStringLiteral("landscape_path"), Json((dir + "/none.xml").toStdString()));
    }
    // Only the last digit of the id varies, so the ids keep one length for up to ten connections.
    for (int i = 0; i < own; ++i)
      s.data()["connections"][QStringLiteral("c-00000000000%1").arg(i).toStdString()] = {
          {"name", "Own"}, {"folder", ""}, {"sid", "OWN"}, {"type", "AS"}, {"host", "o"}, {"instance", "00"}};
    s.save();
  }
  // Opens the window as the program does and runs both start-up steps.
  WelcomeDialog* open_welcome() {
    window = std::make_unique<BrenvikApp>(BrenvikApp::open_data(path, platform::real_file_ops(), false));
    // The recorder goes in before show(), so no tour request can reach the real windows. The
    // window's parts own it from the move on; `tours` only borrows it.
    auto t = std::make_unique<TourRecorder>(*window);
    tours = t.get();
    window->parts().windows = std::move(t);
    // Counts the quit instead of carrying it out, which would end the test process.
    window->set_quit_for_testing([this] { ++quits; });
    // Connected before the window is shown and the clock moves, so that no finished step is
    // missed.
    QObject::connect(window.get(), &BrenvikApp::startup_step_finished, [this](int step) { steps << step; });
    window->show();
    // Moves the test clock by 300 ms in two parts. Without a welcome in the way this is enough for
    // step 2 to be reported, as the test of a finished first run checks.
    advance_clock_for_testing(100);
    advance_clock_for_testing(200);
    settle();
    return welcome();
  }
  WelcomeDialog* welcome() const { return window ? window->parts().first_run->welcome() : nullptr; }
  // processEvents() alone does not carry out deleteLater() when no event loop is running, so those
  // deletions are sent by hand. The second pass takes the objects that were released while the
  // events ran.
  void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  Json settings_on_disk() const { return on_disk()["settings"]; }
  static QString intro(WelcomeDialog* w) { return w->findChild<Label*>(QStringLiteral("intro_1"))->text(); }
  // A dialog with a parent is still a top-level window, so the search covers the one opened over
  // the welcome. A viewer that is hidden or already closing does not count as open.
  LegalDialog* viewer() const {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<LegalDialog*>(w); d && d->isVisible() && !d->closing()) return d;
    return nullptr;
  }

  // Dangles after window.reset(), so read it before that; open_welcome() points it to the new
  // recorder.
  TourRecorder* tours = nullptr;
  // Neither this nor `steps` is cleared by open_welcome(). A test that opens several windows has
  // to reset the count itself.
  int quits = 0;
  QList<int> steps;
};

TEST_F(WelcomeTest, FirstLineCountsLandscapeConnectionsAndTermsWaitForTheTick) {
  struct Case {
    int landscape, own;
    QString first_line;
  };
  // The second case has three connections in all but expects 1 in the text, and the third has two
  // own ones and still reports nothing found.
  const Case cases[] = {
      {37, 0, T("welcome_found", {{"n", "37"}})},
      {1, 2, T("welcome_found", {{"n", "1"}})},  // own ones do not count; no singular form
      {0, 2, T("welcome_notfound")},
  };
  for (const Case& c : cases) {
    // A new folder for each round, so that the settings and the landscape of the round before are
    // not read again.
    dir = temp_dir();
    path = dir + "/kelmarin_data.json";
    seed(c.landscape, c.own);
    WelcomeDialog* w = open_welcome();
    ASSERT_TRUE(w) << c.landscape;
    // Makes sure the landscape was really loaded before the text is judged; on failure the status
    // line may tell why it was not.
    EXPECT_EQ(window->parts().list->model().landscape_count(), c.landscape)
        << window->status_line().text().toStdString();
    EXPECT_TRUE(w->isModal());
    EXPECT_EQ(intro(w), c.first_line);
    ASSERT_TRUE(w->chk_eula && w->btn_exit);
    EXPECT_TRUE(w->footer_left->isAncestorOf(w->btn_exit));
    EXPECT_FALSE(w->btn_tour->isEnabled());
    EXPECT_FALSE(w->btn_start->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), w->chk_eula);
    // The style draws the focus cue only where the keyboard moved the focus.
    QStyleOption focus_look;
    // initFrom() takes the keyboard flag from the window's own attribute, so this shows that the
    // welcome set the focus as a keyboard move would.
    focus_look.initFrom(w->chk_eula);
    EXPECT_TRUE(focus_look.state & QStyle::State_HasFocus);
    EXPECT_TRUE(focus_look.state & QStyle::State_KeyboardFocusChange);
    EXPECT_TRUE(w->chk_eula->accessibleName().contains(T("link_eula")));
    // Ticking and unticking enables and disables both, each time.
    for (bool on : {true, false, true, false}) {
      w->chk_eula->setChecked(on);
      EXPECT_EQ(w->btn_tour->isEnabled(), on);
      EXPECT_EQ(w->btn_start->isEnabled(), on);
    }
    // Enter on the terms box presses no button.
    QTest::keyClick(w->chk_eula, Qt::Key_Return);
    // If Enter had closed the dialog, it would be deleted here and welcome() would no longer
    // return it.
    settle();
    EXPECT_EQ(welcome(), w);
    delete w;
    window.reset();
  }
}

TEST_F(WelcomeTest, LeavingWhileTermsArePendingStoresNothingAndClosesTheProgram) {
  for (const char* way : {"escape", "exit", "close box"}) {
    dir = temp_dir();
    path = dir + "/kelmarin_data.json";
    seed(3);
    // The count runs on over the rounds, and each way out has to quit exactly once.
    quits = 0;
    WelcomeDialog* w = open_welcome();
    ASSERT_TRUE(w);
    w->chk_telemetry->setChecked(true);  // ignored: nothing is stored
    if (QByteArray(way) == "escape") QTest::keyClick(w, Qt::Key_Escape);
    else if (QByteArray(way) == "exit") w->btn_exit->click();
    else w->close();
    settle();
    EXPECT_EQ(welcome(), nullptr) << way;
    EXPECT_EQ(quits, 1) << way;
    EXPECT_TRUE(window->closed());
    const Json s = settings_on_disk();
    // The keys must be missing altogether, not stored as false, so the refusal leaves no trace of
    // a choice in the settings.
    for (const char* key : {"welcome_done", "eula_accepted", "telemetry"}) EXPECT_FALSE(s.contains(key)) << way << key;
    EXPECT_FALSE(steps.contains(2)) << "no import or update check after a refusal";
    window.reset();
  }
}

TEST_F(WelcomeTest, AcceptedThroughTheInstallerShowsNoTermsAndTheCloseBoxStoresOnlyDone) {
  platform::fake::FakeUserRegistry registry;
  // Set before the window opens, since the welcome decides while it is built whether to create the
  // terms box and the exit button. Without terms both pointers are null.
  registry.set(EULA_REGISTRY_KEY, EULA_REGISTRY_VALUE, QStringLiteral("1"));
  seed(2, 0, {{"telemetry", true}});
  WelcomeDialog* w = open_welcome();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->chk_eula, nullptr);
  EXPECT_EQ(w->btn_exit, nullptr);
  EXPECT_TRUE(w->btn_tour->isEnabled());
  EXPECT_TRUE(w->btn_start->isEnabled());
  EXPECT_FALSE(w->chk_telemetry->isChecked());
  EXPECT_EQ(QApplication::focusWidget(), w->btn_tour);
  w->chk_telemetry->setChecked(false);
  w->close();
  settle();
  EXPECT_EQ(welcome(), nullptr);
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(steps.contains(2));
  const Json s = settings_on_disk();
  EXPECT_EQ(s.value("welcome_done", Json()), Json(true));
  // The box is clear while the stored value is true. Had closing saved the box, the file would now
  // say false.
  EXPECT_EQ(s.value("telemetry", Json()), Json(true)) << "the close box leaves the statistics choice alone";
  // An acceptance found in the registry is not copied into the data file.
  EXPECT_FALSE(s.contains("eula_accepted"));
}

TEST_F(WelcomeTest, StartingStoresTheChoicesAndTheTourFollows400MsLater) {
  struct Case {
    bool tour;
    bool statistics;
  };
  // Two rounds cover both buttons and both answers. In the first the stored yes must turn into
  // false, which shows that an unticked box is written too.
  for (const Case& c : {Case{false, false}, Case{true, true}}) {
    dir = temp_dir();
    path = dir + "/kelmarin_data.json";
    seed(5, 0, {{"telemetry", true}});  // an earlier yes starts unticked all the same
    WelcomeDialog* w = open_welcome();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->chk_telemetry->isChecked());
    w->chk_eula->setChecked(true);
    w->chk_telemetry->setChecked(c.statistics);
    (c.tour ? w->btn_tour : w->btn_start)->click();
    settle();
    EXPECT_EQ(welcome(), nullptr);
    EXPECT_EQ(quits, 0);
    const Json s = settings_on_disk();
    // The accepted version is stored as text, not a plain true.
    EXPECT_EQ(s.value("eula_accepted", Json()), Json(EULA_VERSION.toStdString()));
    EXPECT_EQ(s.value("telemetry", Json()), Json(c.statistics));
    EXPECT_EQ(s.value("welcome_done", Json()), Json(true));
    // Nothing has moved the test clock since the click, so 399 ms is the last moment before the
    // tour is due and one more reaches 400.
    advance_clock_for_testing(399);
    EXPECT_EQ(tours->tours, 0);
    advance_clock_for_testing(1);
    EXPECT_EQ(tours->tours, c.tour ? 1 : 0);
    window.reset();
  }
}

TEST_F(WelcomeTest, BothDocumentsOpenOverTheWelcomeAndLeaveItAsItWas) {
  seed(1);
  WelcomeDialog* w = open_welcome();
  ASSERT_TRUE(w);
  w->chk_telemetry->setChecked(true);
  for (const char* kind : {"eula", "privacy"}) {
    // The object name is "link_" followed by the text key, which itself starts with "link_":
    // "link_link_eula" for the licence.
    auto* link = w->findChild<PushButton*>(QStringLiteral("link_link_") + kind);
    ASSERT_TRUE(link) << kind;
    link->click();
    settle();
    LegalDialog* v = viewer();
    ASSERT_TRUE(v) << kind;
    EXPECT_EQ(v->parentWidget(), w);
    EXPECT_TRUE(v->isModal());
    EXPECT_EQ(v->windowTitle(), T(QStringLiteral("link_") + kind));
    EXPECT_TRUE(v->text->isReadOnly());
    // Read-only but not disabled, so the text can still be scrolled and selected.
    EXPECT_TRUE(v->text->isEnabled());
    EXPECT_NE(v->text->toPlainText(), T("legal_missing"));
    // Escape must end at the viewer. If it reached the welcome with the terms pending, it would
    // close the program.
    QTest::keyClick(v, Qt::Key_Escape);
    settle();
    EXPECT_EQ(viewer(), nullptr);
    ASSERT_EQ(welcome(), w);
    EXPECT_TRUE(w->isVisible() && w->isModal());
    EXPECT_TRUE(w->chk_telemetry->isChecked());
    EXPECT_FALSE(w->chk_eula->isChecked());
  }
}

TEST_F(WelcomeTest, NoWelcomeOnceDoneAndAccepted) {
  seed(1, 0, {{"welcome_done", true}, {"eula_accepted", "1"}});
  EXPECT_EQ(open_welcome(), nullptr);
  EXPECT_TRUE(steps.contains(2));
}

// Renders the welcome (terms pending and already accepted) and the licence viewer into
// build/<preset>/gallery/ for a person to look at.
TEST_F(WelcomeTest, Gallery) {
  const QString out = binary_dir() + "/gallery";
  QDir().mkpath(out);
  auto shot = [&](QWidget* w, const QString& name, double scale) {
    QCoreApplication::processEvents();
    // The scale goes into the name as a percentage, for example welcome_pending_en_dark_200.png
    // for 2.0.
    render_shot(w, scale).save(QStringLiteral("%1/%2_%3.png").arg(out, name).arg(int(scale * 100)));
  };
  for (const char* mode : {"dark", "light"})
    for (const char* lang : {"en", "tr", "de"})
      for (const bool accepted : {false, true}) {
        // Light is drawn in English only, which leaves eight windows: three languages in dark and
        // one in light, each pending and accepted.
        if (QByteArray(mode) == "light" && QByteArray(lang) != "en") continue;
        dir = temp_dir();
        path = dir + "/kelmarin_data.json";
        // Lives for one round only, so an acceptance set here does not carry over to the next
        // pending round.
        std::optional<platform::fake::FakeUserRegistry> registry;
        if (accepted) registry.emplace().set(EULA_REGISTRY_KEY, EULA_REGISTRY_VALUE, QStringLiteral("1"));
        seed(37, 0, {{"theme", mode}, {"ui_lang", lang}});
        WelcomeDialog* w = open_welcome();
        ASSERT_TRUE(w);
        QTest::qWait(20);
        const QString tag = QStringLiteral("welcome_%1_%2_%3").arg(accepted ? "accepted" : "pending", lang, mode);
        for (const double scale : {1.0, 2.0})
          if (scale == 1.0 || QByteArray(lang) == "en") shot(w, tag, scale);
        if (!accepted && QByteArray(lang) == "en") {
          w->findChild<PushButton*>(QStringLiteral("link_link_eula"))->click();
          settle();
          if (LegalDialog* v = viewer()) {
            QTest::qWait(20);
            shot(v, QStringLiteral("legal_eula_%1_%2").arg(lang, mode), 1.0);
            delete v;
          }
        }
        delete w;
        window.reset();
        settle();
      }
  // Theme and language are set for the whole process and outlast the window, so they are put back
  // for the tests that follow.
  set_appearance_mode("light");
  set_ui_language("en");
}

}  // namespace
}  // namespace kelmarin::test
