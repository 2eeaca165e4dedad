// The VPN assistant on the kit's manual clock, with a probe double whose results the test
// hands over, and a queue the test drains in place of the main window's.
#include "ui/vpn/vpn_helper.h"

#include "ui/dialogs/dialog_test.h"
#include "ui/look/labels.h"
#include "shots.h"
#include "test_support.h"
#include "ui/look/tooltip.h"

#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>

#include <deque>

using namespace kelmarin;

namespace {

const QString CID = QStringLiteral("c-000000000001");
const ReachTarget TARGET{QStringLiteral("10.0.0.5"), 3200};

struct VpnHelperTest : test::DialogTest {
  // The hooks capture the fixture and write what they are given as text into its lists, so a test
  // compares plain strings; a bool passed to arg() comes out as 0 or 1.
  VpnHelperHooks hooks() {
    VpnHelperHooks h;
    h.post = [this](std::function<void()> call) { queue.push_back(std::move(call)); };
    h.copy = [this](const QString& text, const QString& what, bool secret) {
      copies << QStringLiteral("%1|%2|%3").arg(text, what).arg(secret);
    };
    h.record_reachable = [this](const ReachTarget& t) { cached << QStringLiteral("%1:%2").arg(t.host).arg(t.port); };
    h.current_id = [this] { return current; };
    h.show_reach = [this](bool ok, const ReachTarget& t) {
      panel << QStringLiteral("%1 %2:%3").arg(ok).arg(t.host).arg(t.port);
    };
    // The probe gives no answer by itself: its callback waits in `pending` until answer() takes
    // it, so a test decides how long a probe lasts and can hand over a result after the assistant
    // was closed.
    h.probe = [this](const ReachTarget& t, std::function<void(bool)> done) {
      probes << QStringLiteral("%1:%2").arg(t.host).arg(t.port);
      pending.push_back(std::move(done));
    };
    return h;
  }
  // Builds and opens an assistant; `then` stays an empty function unless `with_then` is set. The
  // raw pointer dangles once the assistant has closed and flush_deletes() has run, so tests that
  // check for its end hold it in a QPointer.
  VpnHelper* make(const Json& vpn, const QString& password, std::optional<ReachTarget> target = std::nullopt,
                  bool with_then = false, const QString& note = QString()) {
    std::function<void()> then;
    if (with_then) then = [this] { ++continued; };
    auto* h = new VpnHelper(master, hooks(), CID, VpnDetails(vpn), password, target, then, note);
    h->open();
    return h;
  }
  // The probe ends with `ok`; its report goes through the queue as on the window.
  void answer(bool ok) {
    ASSERT_FALSE(pending.empty());
    // Removed from the deque before it is called, so the callback may start another probe without
    // disturbing the entry in use.
    auto done = std::move(pending.front());
    pending.pop_front();
    done(ok);
    while (!queue.empty()) {
      auto call = std::move(queue.front());
      queue.pop_front();
      call();
    }
  }
  static QString status_of(VpnHelper* h) { return h->status->text(); }
  static QStringList texts(VpnHelper* h, const QString& name) {
    QStringList out;
    for (Label* l : h->findChildren<Label*>(name)) out << l->text();
    return out;
  }

  std::deque<std::function<void()>> queue;
  std::deque<std::function<void(bool)>> pending;
  QStringList probes, copies, cached, panel;
  std::optional<QString> current;
  int continued = 0;
};

TEST_F(VpnHelperTest, WithoutTargetNothingIsProbed) {
  for (bool with_then : {false, true}) {
    QPointer<VpnHelper> h = make({{"client", "FortiClient"}}, QString(), std::nullopt, with_then);
    EXPECT_EQ(status_of(h), QString());
    EXPECT_TRUE(h->testAttribute(Qt::WA_ShowWithoutActivating));  // the VPN client keeps the focus
    // With a target the first probe would start after 3 s, so 20 s without one shows that none is
    // scheduled.
    advance(20'000);
    EXPECT_TRUE(probes.isEmpty());
    // The open button exists just when there is a continuation to run; otherwise the pointer is
    // null.
    EXPECT_EQ(h->btn_open != nullptr, with_then);
    if (with_then) {
      EXPECT_EQ(h->btn_open->text(), QStringLiteral("Open SAP now"));
      h->btn_open->click();
      h->btn_open->click();  // a second press finds the assistant done
    } else {
      h->btn_close->click();
    }
    flush_deletes();
    EXPECT_TRUE(h.isNull());
    EXPECT_EQ(continued, with_then ? 1 : 0);
  }
}

TEST_F(VpnHelperTest, WaitsForTheServerThenStaysOpenWithoutContinuation) {
  // The panel is updated when the connection on show is the assistant's own; another id or no
  // selection leaves it alone, while the reachable server is recorded in all three cases.
  const struct {
    std::optional<QString> shown;
    bool panel_changes;
  } cases[] = {{CID, true}, {QStringLiteral("c-other"), false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    probes.clear();
    cached.clear();
    panel.clear();
    current = c.shown;
    QPointer<VpnHelper> h = make({{"client", "FortiClient"}}, QString(), TARGET);
    EXPECT_EQ(status_of(h), QStringLiteral("Waiting for the SAP server (10.0.0.5:3200)…"));
    // The first probe is due 3000 ms after opening, so 2999 ms must pass in silence and one more
    // starts it.
    advance(2999);
    EXPECT_TRUE(probes.isEmpty());
    advance(1);
    EXPECT_EQ(probes, QStringList{"10.0.0.5:3200"});

    // A slow negative result: the next probe is due 3 s after it was handled.
    advance(1800);
    // Sent at 3000 ms and answered at 4800 ms, the probe puts the next one at 7800 ms. Counted
    // from the sending it would come at 6000 ms, and the check at 7799 ms would find two.
    answer(false);
    advance(2999);
    EXPECT_EQ(probes.size(), 1);
    advance(1);
    EXPECT_EQ(probes.size(), 2);
    EXPECT_EQ(status_of(h), QStringLiteral("Waiting for the SAP server (10.0.0.5:3200)…"));
    EXPECT_TRUE(cached.isEmpty());

    answer(true);
    EXPECT_EQ(status_of(h), QStringLiteral("Server reachable. VPN is ready."));
    EXPECT_EQ(h->status->text_color(), role("text"));
    EXPECT_EQ(cached, QStringList{"10.0.0.5:3200"});
    EXPECT_EQ(panel, c.panel_changes ? QStringList{"1 10.0.0.5:3200"} : QStringList());
    // A positive answer ends the probing: ten more intervals bring no third probe.
    advance(30'000);
    EXPECT_EQ(probes.size(), 2);
    ASSERT_FALSE(h.isNull());
    EXPECT_TRUE(h->isVisible());
    h->destroy();
    flush_deletes();
  }
}

TEST_F(VpnHelperTest, ContinuesOnceAfterTheServerAnswers) {
  // Left alone, the assistant continues 800 ms after the answer (400 + 400). With a press at 400
  // ms it continues at once, and the moment at 800 ms must not raise the count to 2.
  for (bool press : {false, true}) {
    continued = 0;
    QPointer<VpnHelper> h = make({{"client", "Cisco"}}, QString(), TARGET, true);
    advance(3000);
    answer(true);
    EXPECT_EQ(status_of(h), QStringLiteral("Server reachable, opening SAP."));
    advance(400);
    EXPECT_EQ(continued, 0);
    if (press) h->btn_open->click();  // within the 800 ms
    EXPECT_EQ(continued, press ? 1 : 0);
    advance(400);
    EXPECT_EQ(continued, 1);
    advance(5000);
    flush_deletes();
    EXPECT_EQ(continued, 1);
    EXPECT_TRUE(h.isNull());
  }
}

TEST_F(VpnHelperTest, ClosedDuringAProbeDropsTheLateResult) {
  enum class How { Button, Escape, CloseBox };
  for (How how : {How::Button, How::Escape, How::CloseBox}) {
    pending.clear();
    // The assistant's connection is on show, so a late result that was not dropped would appear in
    // `panel` as well as in `cached`.
    current = CID;
    QPointer<VpnHelper> h = make({{"client", "Cisco"}}, QString(), TARGET, true);
    advance(3000);
    ASSERT_EQ(pending.size(), 1u);
    if (how == How::Button) {
      h->btn_close->click();
    } else if (how == How::Escape) {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(h, &esc);
    } else {
      h->close();
    }
    // answer() moves the callback out and drops it, so a copy is kept to deliver the same result a
    // second time, after the assistant has been deleted. That second call must not touch the dead
    // object.
    const auto late = pending.front();
    answer(true);  // the window is still there
    advance(5000);
    flush_deletes();
    pending.push_back(late);
    answer(true);  // the window is gone
    EXPECT_TRUE(h.isNull());
    EXPECT_TRUE(cached.isEmpty());
    EXPECT_TRUE(panel.isEmpty());
    EXPECT_EQ(continued, 0);
  }
}

TEST_F(VpnHelperTest, SubheadingFromClientAndAddress) {
  // Client and address are joined by a middle dot when both are given, and one alone stands
  // without it. The user name alone makes no subheading.
  const struct {
    Json vpn;
    const char* subheading;  // nullptr: none
  } cases[] = {
      {{{"client", "Cisco"}, {"url", "vpn.example.com"}}, "Cisco · vpn.example.com"},
      {{{"client", "Cisco"}}, "Cisco"},
      {{{"url", "vpn.example.com"}}, "vpn.example.com"},
      {{{"user", "alice"}}, nullptr},
  };
  for (const auto& c : cases) {
    VpnHelper* h = make(c.vpn, QString());
    EXPECT_EQ(h->windowTitle(), QStringLiteral("VPN connection"));
    EXPECT_EQ(texts(h, "heading"), QStringList{"VPN connection"});
    // texts() returns an empty list when no label has the name, so the last case proves the label
    // is absent; a blank label would give a list with one empty string.
    EXPECT_EQ(texts(h, "subheading"), c.subheading ? QStringList{c.subheading} : QStringList());
    h->destroy();
    flush_deletes();
  }
}

TEST_F(VpnHelperTest, NoteAboveInstructionsAndVpnNotesBelowTheRows) {
  VpnHelper* h = make({{"client", "Cisco"}, {"url", "vpn.example.com"}, {"group", "SAP"}, {"notes", "OTP by SMS"}},
                      QString(), std::nullopt, false, QStringLiteral("Cisco was not found."));
  Label* note = h->findChild<Label*>("note");
  Label* intro = h->findChild<Label*>("intro");
  Label* notes = h->findChild<Label*>("vpn_notes");
  ASSERT_TRUE(note && intro && notes);
  EXPECT_EQ(note->text(), QStringLiteral("Cisco was not found."));
  EXPECT_EQ(note->text_color(), role("danger"));
  EXPECT_EQ(notes->text_color(), role("muted"));
  const QStringList values = texts(h, "value");
  EXPECT_EQ(values, (QStringList{"vpn.example.com", "SAP"}));  // no user, no password
  // Positions are mapped into the assistant's own coordinates, since y() alone is relative to each
  // label's parent and could not be compared across parents.
  const auto y = [h](QWidget* w) { return w->mapTo(h, QPoint(0, 0)).y(); };
  const QList<Label*> rows = h->findChildren<Label*>("value");
  EXPECT_LT(y(note), y(intro));
  EXPECT_LT(y(intro), y(rows.front()));
  EXPECT_LT(y(rows.back()), y(notes));
  EXPECT_LT(y(notes), y(h->status));
  h->destroy();
  flush_deletes();

  // Without details only the fixed parts remain.
  h = make(Json::object(), QString());
  EXPECT_TRUE(h->findChildren<PushButton*>("copy").isEmpty());
  EXPECT_EQ(h->findChild<Label*>("note"), nullptr);
  EXPECT_EQ(h->findChild<Label*>("vpn_notes"), nullptr);
  h->destroy();
  flush_deletes();
}

TEST_F(VpnHelperTest, PasswordShowsAsEightBulletsAndCopiesAsSecret) {
  // Lengths of 1 and 29 characters must both show eight bullets, so the display does not give the
  // length away.
  for (const QString& pw : {QStringLiteral("x"), QStringLiteral("a much longer pass phrase 123")}) {
    copies.clear();
    VpnHelper* h = make({{"url", "vpn.example.com"}, {"group", "Staff"}, {"user", "alice"}}, pw, std::nullopt, false);
    const QList<PushButton*> buttons = h->findChildren<PushButton*>("copy");
    ASSERT_EQ(buttons.size(), 4);
    Label* secret = h->findChild<Label*>("value_secret");
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->text(), QStringLiteral("••••••••"));
    EXPECT_FALSE(secret->accessibleName().contains(pw));
    EXPECT_EQ(secret->accessibleName(), QStringLiteral("Password: hidden"));
    QStringList names;
    // The buttons are clicked in row order, so `names` and `copies` can be compared as whole
    // lists; the last digit of a copy is the secret flag, 1 for the password alone.
    for (PushButton* b : buttons) {
      names << b->accessibleName();
      b->click();
    }
    EXPECT_EQ(names, (QStringList{"Copy Server / URL", "Copy Group / realm", "Copy User name", "Copy Password"}));
    EXPECT_EQ(copies, (QStringList{"vpn.example.com|Server / URL|0", "Staff|Group / realm|0", "alice|User name|0",
                                   pw + "|Password|1"}));
    ASSERT_EQ(tooltips_of(buttons.back()).size(), 1);
    h->destroy();
    flush_deletes();
  }
}

}  // namespace

namespace {

// Renders the assistant with every part shown, light and dark, at 100 % and 200 %, into
// build/<preset>/gallery/ for a person to look at.
TEST_F(VpnHelperTest, Gallery) {
  const QString dir = test::binary_dir() + "/gallery";
  QDir().mkpath(dir);
  for (bool dark : {false, true}) {
    set_appearance_mode(dark ? "dark" : "light");
    VpnHelper* h = make({{"client", "Cisco Secure Client"},
                         {"url", "https://vpn.example.com"},
                         {"group", "SAP-Consultants"},
                         {"user", "alice.consultant"},
                         {"notes", "Approve the push message on your phone."}},
                        "secret", TARGET, true,
                        "Could not connect the VPN automatically (login failed). Continue in the client window.");
    // 300 ms is well short of the first probe at 3000 ms, so the picture shows the waiting status.
    advance(300);
    ASSERT_TRUE(test::save_shots(h, dir, QString("vpn_helper_%1").arg(dark ? "dark" : "light"))) << dir.toStdString();
    h->destroy();
    flush_deletes();
  }
  // The appearance mode outlives the assistant, so light is restored for the tests that run after
  // this one.
  set_appearance_mode("light");
}

}  // namespace
