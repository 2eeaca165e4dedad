// The Connect command and the connect outcome in the main window, with a recording start,
// a scripted desktop on a virtual clock, scripted questions and a details panel double.
#include "shell_fixture.h"

#include "fake_vpn_programs.h"

#include "app/text_util.h"
#include "platform/fake/fake_desktop.h"
#include "platform/fake/fake_program_start.h"
#include "ui/main/connect_flow.h"
#include "ui/main/login_records.h"
#include "ui/main/status_line.h"
#include "ui/main/vpn_start.h"

#include <QHostAddress>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>

// Readable failures.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace kelmarin;
using O = std::optional<QString>;

namespace {

const QString SAPSHCUT = QStringLiteral("C:/SAP/sapshcut.exe");
const QString DEV = QStringLiteral("c-000000000001");
const QString QAS = QStringLiteral("c-000000000002");
const QString SNC = QStringLiteral("snc-1");

// The window's services, with every status text and save noted on the way.
class NotingServices final : public WindowServices {
 public:
  explicit NotingServices(BrenvikApp& w) : w_(w) {}
  QWidget* main_window() override { return &w_; }
  ConfigStore& store() override { return w_.store(); }
  ShellParts& parts() override { return w_.parts(); }
  PopupHost& popups() override { return w_.popups(); }
  void set_status(const QString& text, bool error) override {
    // The "! " in front makes an expected list show which texts were errors.
    statuses << (error ? "! " : "") + text;
    w_.set_status(text, error);
  }
  bool persist() override {
    // Counts attempts, including failed ones, and only those made through this object; a direct
    // window->persist() in a test is not counted.
    ++saves;
    return w_.persist();
  }
  void post(std::function<void()> call) override { w_.post(std::move(call)); }
  std::shared_ptr<UiQueue> queue() override { return w_.queue(); }
  void copy(const QString& text, const QString& what, bool secret) override { w_.copy(text, what, secret); }

  QStringList statuses;
  int saves = 0;

 private:
  BrenvikApp& w_;
};

class PanelDouble final : public ConnectPanel {
 public:
  void show_details(const O& cid, const O& lid) override {
    log << "show " + cid.value_or("-") + "/" + lid.value_or("-");
  }
  bool save_current_quiet() override {
    log << "save";
    // False plays a panel whose fields were refused.
    return save_ok;
  }
  QString password_text() const override { return password; }
  void open_logon_fields(const QString& message, Field focus, bool select_all) override {
    // An unselected field leaves the last place empty, so the line ends in a blank, as in "fields
    // Enter a user name to connect. user ". An empty message leaves two blanks, as in "fields  pw
    // selected".
    log << QStringLiteral("fields %1 %2 %3")
               .arg(message, focus == Field::User ? "user" : "pw", select_all ? "selected" : "");
  }
  void show_reach(std::optional<bool> ok, const ReachTarget& t) override {
    // A missing result is logged as 0, just like an unreachable server.
    log << QStringLiteral("reach %1 %2:%3").arg(ok.value_or(false)).arg(t.host).arg(t.port);
  }
  void set_connect_enabled(bool enabled) override { log << QStringLiteral("button %1").arg(enabled); }

  QStringList log;
  QString password = QStringLiteral("Geheim-42");
  bool save_ok = true;
};

class CountingList final : public ConnectionList {
 public:
  using ConnectionList::ConnectionList;
  void refresh_list() override {
    // Counted on the way into the real rebuild, so the rows and the model are those of the
    // program.
    ++rebuilds;
    ConnectionList::refresh_list();
  }
  int rebuilds = 0;
};

Json login(const char* id, const char* mode, const char* user = "DEVUSER") {
  return {{"id", id}, {"client", "100"}, {"user", user}, {"language", "EN"}, {"remember_pw", false}, {"pw_mode", mode}};
}

struct ConnectTest : test::ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    set_ui_language(QStringLiteral("en"));
    // DEV has one login per logon method, in the order auto, cmdline, manual, which the file
    // checks use as indices 0 to 2; its default is the second. QAS has a single login and VPN
    // details. SNC has a profile but no entry under connections.
    Json data = {
        {"settings",
         {{"sapshcut_path", to_std(SAPSHCUT)},
          {"sap_maximize", false},
          {"minimize_saplogon", false},
          {"reach_check", false}}},
        {"profiles",
         {{to_std(DEV),
           {{"name", "Dev"},
            {"sid", "DEV"},
            {"logins", {login("l-a", "auto"), login("l-c", "cmdline"), login("l-m", "manual")}},
            {"default_login", "l-c"}}},
          {to_std(QAS),
           {{"name", "Qas"},
            {"sid", "QAS"},
            {"logins", {login("l-q", "auto")}},
            {"vpn", {{"client", "FortiClient"}, {"url", "vpn.example.com"}}}}},
          {to_std(SNC), {{"logins", {login("l-s", "auto", "")}}}}}},
        {"connections",
         {{to_std(DEV), {{"name", "Dev"}, {"sid", "DEV"}, {"type", "AS"}, {"host", "10.0.0.5"}, {"instance", "00"}}},
          {to_std(QAS), {{"name", "Qas"}, {"sid", "QAS"}, {"type", "AS"}, {"host", "10.0.0.6"}, {"instance", "01"}}}}}};
    // Must come before open(), which reads the file.
    test::write_file(path, QByteArray::fromStdString(data.dump()));
    open();
    ShellParts& p = window->parts();
    auto l = std::make_unique<CountingList>(*window);
    // This is the member of ConnectTest, which hides ShellTest::list; the recorder behind the base
    // pointer is destroyed by the next line.
    list = l.get();
    p.list = std::move(l);
    start();
    // Fills the model from the file, so the two own connections can be found by id.
    list->reload_landscape();
    ConnectionEntry snc;
    snc.id = SNC;
    snc.name = "Secure";
    snc.sid = "SEC";
    snc.source = "xml";
    snc.spec.type = "AS";
    snc.spec.host = "10.0.0.7";
    snc.spec.instance = "00";
    snc.spec.snc = true;
    // SNC comes from neither a landscape nor the own connections, so it is put into the model by
    // hand once the load is done.
    list->model().put_entry(snc);

    // The flow gets this wrapper instead of the window, so that its status texts and saves are
    // noted.
    services = std::make_unique<NotingServices>(*window);
    flow = std::make_unique<ConnectFlow>(*services);
    flow->set_panel(&panel);
    // Only the path from the settings counts as installed, so a flow that looked elsewhere would
    // find nothing.
    flow->seams.file_exists = [this](const QString& p) { return sapgui_installed && p == SAPSHCUT; };
    flow->seams.starter = &starter;
    flow->seams.automation = {&desk, &clock, &names, dir + "/kelmarin_debug.log"};
    flow->seams.local_now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); };
    // Runs in a worker, so its entry in `probes` can be relied on only after settle() has waited
    // for it.
    flow->seams.probe = [this](const QString& host, int port) {
      probes << QStringLiteral("%1:%2").arg(host).arg(port);
      return reachable;
    };
    flow->seams.ask_choice = [this](const QString& heading, const QString& message, const std::vector<Choice>& cs) {
      // A question is kept as its heading and the keys of its buttons, with a star on the primary
      // one: "Server not reachable | anyway* cancel".
      QString q = heading + " |";
      for (const Choice& c : cs) q += " " + c.key + (c.primary ? "*" : "");
      questions << q;
      messages << message;
      // Answers are used up from the front; with none left the question counts as closed without a
      // choice.
      O a = answers.empty() ? O() : answers.front();
      if (!answers.empty()) answers.pop_front();
      return a;
    };
    flow->seams.start_vpn = [this](const QString& cid, std::function<void()> then, const ReachTarget&) {
      vpn_starts << cid;
      // Kept instead of run, so the launch waits until the test calls vpn_then().
      vpn_then = std::move(then);
    };
    flow->seams.open_pw_change = [this](const QString& cid, const QString& lid, bool initial) {
      assistants << QStringLiteral("%1/%2 %3").arg(cid, lid).arg(initial);
    };
    // Starts the cache's clock at `wall`, so a test can write an age of 29 s as wall - 29.
    reach_clock.advance(wall);
    flow->reach_cache().set_clock(&reach_clock);
    // Boxes shown during start-up do not belong to the test.
    boxes.calls.clear();
  }
  void TearDown() override {
    // The flow must end first: it uses the window through services, and panel, starter and desk
    // are declared after it, so they would otherwise be destroyed before it.
    flow.reset();
    ShellTest::TearDown();
  }

  // Lets the workers end and the window's queue run their reports.
  void settle() {
    // One round ends the running workers and then lets the queue deliver what they posted. Four
    // rounds move the clock by 600 ms, well below the 2500 ms after which the password assistant
    // opens.
    for (int i = 0; i < 4; ++i) {  // a probe's report starts the launch worker
      flow->wait_for_workers();
      advance_clock_for_testing(150);
    }
  }
  Json stored(const QString& cid, const QString& lid) {
    Json* l = get_login(window->store(), cid, lid);
    // A login that is gone gives a null value instead of a crash.
    return l ? *l : Json();
  }
  // Changes the record in memory only; a test that looks at the file has to persist it as well.
  // The login must exist.
  void mark_failed(const QString& cid, const QString& lid) {
    (*get_login(window->store(), cid, lid))["last_fail_ts"] = "2024-03-01T10:00:00";
  }
  QStringList started() const {
    QStringList s;
    for (const auto& st : starter.starts()) s << st.command_line;
    return s;
  }

  CountingList* list = nullptr;
  std::unique_ptr<NotingServices> services;
  std::unique_ptr<ConnectFlow> flow;
  PanelDouble panel;
  platform::fake::RecordingStarter starter;
  platform::fake::FakeClock clock;
  platform::fake::FakeClock reach_clock;  // the probe results' ages
  // Built from clock, so it must stay below it.
  platform::fake::FakeDesktop desk{clock};
  platform::ProcessNameCache names;
  bool sapgui_installed = true, reachable = true;
  double wall = 1'000'000;
  QStringList probes, questions, messages, vpn_starts, assistants;
  std::deque<O> answers;
  std::function<void()> vpn_then;
};

}  // namespace

TEST_F(ConnectTest, ChecksBeforeAnythingStarts) {
  const struct {
    const char* name;
    O cid, lid;
    QString password;
    bool installed;
    QString expect_panel, expect_status, expect_box;
  } cases[] = {
      {"nothing selected", O(), O(), "x", true, "", "! Select a connection from the list first.", ""},
      {"user missing", QAS, O(), "x", true, "fields Enter a user name to connect. user ", "", ""},
      {"password missing", DEV, QString("l-a"), "", true, "need_pw", "", ""},
      {"password missing, command line", DEV, QString("l-c"), "", true, "need_pw", "", ""},
      {"no sapshcut.exe", DEV, QString("l-a"), "x", false, "", "", "ask sapshcut.exe not found.\nOpen Settings?"},
      {"quote on the command line", DEV, QString("l-c"), "a\"b", true, "", "", "warning"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two blanks for the user: a name made of blanks counts as missing.
    get_login(window->store(), QAS, "l-q")->operator[]("user") = "  ";
    panel.log.clear();
    panel.password = c.password;
    services->statuses.clear();
    boxes.calls.clear();
    sapgui_installed = c.installed;
    // Without this the first case, which passes no ids, could fall back on a selection left by the
    // case before.
    list->set_current(std::nullopt, std::nullopt);
    flow->connect(c.cid, c.lid);
    EXPECT_TRUE(starter.starts().empty());
    EXPECT_TRUE(probes.empty());
    const QString fields = panel.log.filter("fields").join("");
    // The message goes on after this sentence, so only its start and the end of the line are
    // compared; the blank at the end is the place of "selected".
    if (c.expect_panel == "need_pw")
      EXPECT_TRUE(fields.startsWith("fields Enter the password to connect.") && fields.endsWith(" pw "))
          << fields.toStdString();
    else EXPECT_EQ(fields, c.expect_panel);
    EXPECT_EQ(services->statuses.join(""), c.expect_status);
    QString box;
    // Only a question is compared with its text; for other boxes the kind is enough.
    for (const auto& b : boxes.calls) box += b.kind == "ask" ? "ask " + b.text : b.kind;
    EXPECT_EQ(box, c.expect_box);
  }
  // Yes to the question opens the settings.
  boxes.answers = {true};
  sapgui_installed = false;
  flow->connect(DEV, QString("l-a"));
  EXPECT_TRUE(log.contains("settings"));
}

TEST_F(ConnectTest, PicksTheDefaultLoginAndShowsItOnlyWhenItChanges) {
  reachable = true;
  // No login is named and none is selected, so default_login decides and l-c becomes the
  // selection.
  flow->connect(DEV);
  EXPECT_EQ(list->current_lid(), O("l-c"));
  flow->connect(DEV, QString("l-c"));
  // One entry for two connects: the second names the login that is already selected, so the panel
  // is not filled again.
  EXPECT_EQ(panel.log.filter("show"), QStringList({"show " + DEV + "/l-c"}));
  settle();
  EXPECT_EQ(starter.starts().size(), 2u);
}

TEST_F(ConnectTest, RefusedFieldsEndTheCommandQuietly) {
  // A refused save ends connect() before any status text, box or start; the panel is expected to
  // have told the user itself.
  panel.save_ok = false;
  flow->connect(DEV, QString("l-a"));
  EXPECT_TRUE(services->statuses.isEmpty());
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_TRUE(starter.starts().empty());
}

TEST_F(ConnectTest, SncAndBlankPasswords) {
  // SNC: no password needed, none used, no question even with a mark.
  mark_failed(SNC, "l-s");
  panel.password.clear();
  // The user name of this login is empty too, and that does not stop the start either.
  flow->connect(SNC);
  settle();
  ASSERT_EQ(starter.starts().size(), 1u);
  EXPECT_FALSE(started()[0].contains("-pw"));
  EXPECT_TRUE(questions.isEmpty());
  // A password of blanks is a password.
  panel.password = "   ";
  flow->connect(DEV, QString("l-c"));
  settle();
  ASSERT_EQ(starter.starts().size(), 2u);
  // The blanks must arrive untrimmed and in quotes, unlike a user name, where blanks count as
  // missing.
  EXPECT_TRUE(started()[1].contains("-pw=\"   \""));
}

TEST_F(ConnectTest, LockoutQuestion) {
  const struct {
    O answer;
    bool started, mark_kept;
    QString fields, status;
  } cases[] = {
      {QString("ok"), true, false, "", ""},
      {QString("update"), false, true, "fields  pw selected", "Enter your new password and click Save."},
      {QString("cancel"), false, true, "", ""},
      {O(), false, true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.value_or("closed").toStdString());
    mark_failed(DEV, "l-a");
    // The mark has to be in the file before the question, or the check of the file below could not
    // tell whether its removal was saved.
    window->persist();
    const size_t before = starter.starts().size();
    panel.log.clear();
    services->statuses.clear();
    answers = {c.answer};
    flow->connect(DEV, QString("l-a"));
    // The question comes within connect() itself, before any worker is waited for. takeLast() also
    // empties the list, which the last check of this test relies on.
    EXPECT_EQ(questions.takeLast(), "Your user could get locked | ok update* cancel");
    settle();
    EXPECT_EQ(starter.starts().size() - before, c.started ? 1u : 0u);
    EXPECT_EQ(stored(DEV, "l-a").contains("last_fail_ts"), c.mark_kept);
    // "Try anyway" has saved the removal before the start.
    EXPECT_EQ(test::ShellTest::on_disk()["profiles"][to_std(DEV)]["logins"][0].contains("last_fail_ts"), c.mark_kept);
    EXPECT_EQ(panel.log.filter("fields").join(""), c.fields);
    // An empty text means not compared, since a start that goes ahead reports texts of its own.
    if (!c.status.isEmpty()) {
      EXPECT_EQ(services->statuses.last(), c.status);
    }
  }
  // The manual method never asks.
  mark_failed(DEV, "l-m");
  flow->connect(DEV, QString("l-m"));
  EXPECT_TRUE(questions.isEmpty());
}

TEST_F(ConnectTest, ProbeAndItsCache) {
  window->store().set_setting("reach_check", true);
  // The port is 3200 plus the instance number, here 00.
  const ReachTarget dev{"10.0.0.5", 3200};
  const struct {
    const char* name;
    std::optional<std::pair<bool, double>> cached;  // result and age
    bool probed;
  } cases[] = {
      {"nothing cached", std::nullopt, true},
      {"positive, 29 s", std::pair{true, 29.0}, false},
      {"positive, 30 s", std::pair{true, 30.0}, true},
      {"negative, 1 s", std::pair{false, 1.0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    flow->reach_cache().clear();
    // Stored as a point in time: an age of 29 is wall - 29. Only a positive result younger than 30
    // s spares the probe; at exactly 30 s the server is asked again, and so it is after a negative
    // result just 1 s old.
    if (c.cached) flow->reach_cache().put_at(dev, c.cached->first, wall - c.cached->second);
    probes.clear();
    panel.log.clear();
    services->statuses.clear();
    flow->connect(DEV, QString("l-c"));
    if (c.probed) {
      // The probe's report is still waiting for the queue here, so the check is all that has been
      // shown and the button is off.
      EXPECT_EQ(services->statuses, QStringList({"Checking the server…"}));
      EXPECT_EQ(panel.log.filter("button"), QStringList({"button 0"}));
      settle();
      EXPECT_EQ(probes, QStringList({"10.0.0.5:3200"}));
      EXPECT_EQ(panel.log.filter("button"), QStringList({"button 0", "button 1"}));
      // The new result replaces the old one and carries the time of reach_clock, which stands
      // still at `wall`.
      EXPECT_EQ(flow->reach_cache().entry(dev), std::optional(std::pair{true, wall}));
    } else {
      settle();
      EXPECT_TRUE(probes.isEmpty());
      EXPECT_TRUE(panel.log.filter("button").isEmpty());
    }
    EXPECT_TRUE(services->statuses.join("\n").contains("Connecting: Dev (DEV)"));
  }
}

TEST_F(ConnectTest, NoProbeWithoutTheSettingOrATarget) {
  window->store().set_setting("reach_check", false);
  flow->connect(DEV, QString("l-c"));
  window->store().set_setting("reach_check", true);
  // Replaces the whole record, so host and instance are gone, and the connection string names no
  // hop that could be probed. The flow then starts at once although the setting is on.
  window->store().connections()[to_std(QAS)] = {{"name", "Qas"}, {"sid", "QAS"}, {"conn_string", "no-hop-here"}};
  *get_login(window->store(), QAS, "l-q") = login("l-q", "cmdline");
  // The model was built from the earlier record, so it has to be loaded again before the connect.
  list->reload_landscape();
  flow->connect(QAS);
  settle();
  EXPECT_TRUE(probes.isEmpty());
  EXPECT_TRUE(panel.log.filter("button").isEmpty());
  // Both connects reach SAP GUI: the missing check does not hold up the start.
  EXPECT_EQ(starter.starts().size(), 2u);
}

TEST_F(ConnectTest, ServerNotReachable) {
  window->store().set_setting("reach_check", true);
  reachable = false;
  // Without VPN details: two buttons, "Connect anyway" primary; it launches.
  answers = {QString("anyway")};
  flow->connect(DEV, QString("l-c"));
  settle();
  // The question comes out of the probe's report, so it is there only after settle(). Taking it
  // out leaves the list empty for the next one.
  EXPECT_EQ(questions.takeLast(), "Server not reachable | anyway* cancel");
  EXPECT_EQ(messages.last(),
            "Dev (10.0.0.5:3200) is not responding right now. This usually happens when the VPN is "
            "not connected.\n\nNo VPN details are saved for this system.");
  EXPECT_EQ(starter.starts().size(), 1u);
  // With them: three, "Connect VPN" primary; the launch waits for the VPN.
  *get_login(window->store(), QAS, "l-q") = login("l-q", "cmdline");
  answers = {QString("vpn")};
  flow->connect(QAS);
  settle();
  EXPECT_EQ(questions.takeLast(), "Server not reachable | vpn* anyway cancel");
  EXPECT_TRUE(messages.last().endsWith("VPN saved for this system: FortiClient · vpn.example.com"));
  EXPECT_EQ(vpn_starts, QStringList({QAS}));
  // Still the one start from before: the launch was handed to the VPN start as its continuation.
  EXPECT_EQ(starter.starts().size(), 1u);
  // Plays the VPN coming up. The scripted probe would still answer no, so the start that follows
  // shows that the continuation launches without asking again.
  vpn_then();
  settle();
  EXPECT_EQ(starter.starts().size(), 2u);
  EXPECT_TRUE(started()[1].contains("QAS"));
  // Cancel: the status line stays empty, the negative result is kept.
  services->statuses.clear();
  answers = {QString("cancel")};
  // The first connect left a negative result in the cache, yet the server is checked again.
  flow->connect(DEV, QString("l-c"));
  settle();
  // The empty second text takes "Checking the server…" away again.
  EXPECT_EQ(services->statuses, QStringList({"Checking the server…", ""}));
  EXPECT_EQ(flow->reach_cache().entry({"10.0.0.5", 3200})->first, false);
}

TEST_F(ConnectTest, AnotherSelectionDuringTheProbeLeavesTheRowAlone) {
  window->store().set_setting("reach_check", true);
  flow->connect(DEV, QString("l-c"));
  // The probe's report has not been delivered yet, so it meets a selection that is no longer DEV.
  list->set_current(QAS, QString("l-q"));
  settle();
  EXPECT_TRUE(panel.log.filter("reach").isEmpty());
  ASSERT_EQ(starter.starts().size(), 1u);
  // The launch keeps to the connection the command was given for, whatever is selected by now.
  EXPECT_TRUE(started()[0].contains("DEV"));
  // The shown connection gets its row.
  flow->reach_cache().clear();
  // The cache was emptied because the positive result just stored would have spared the probe, and
  // with it the report this checks.
  flow->connect(DEV, QString("l-c"));
  settle();
  EXPECT_EQ(panel.log.filter("reach"), QStringList({"reach 1 10.0.0.5:3200"}));
}

TEST_F(ConnectTest, AssistantOpensAfterTheDelayOnlyWhenAPasswordIsUsed) {
  // Both logins are marked, so the logon method alone decides: the manual one uses no password and
  // gets no assistant.
  for (const char* lid : {"l-a", "l-m"}) (*get_login(window->store(), DEV, lid))["initial_pw"] = true;
  flow->connect(DEV, QString("l-m"));
  flow->connect(DEV, QString("l-a"));
  // Not settle(), which would move the clock by 600 ms and spoil the exact times below.
  flow->wait_for_workers();
  // One millisecond short of the 2500 ms at which the assistant is due.
  advance_clock_for_testing(2499);
  EXPECT_TRUE(assistants.isEmpty());
  advance_clock_for_testing(1);
  EXPECT_EQ(assistants, QStringList({DEV + "/l-a 1"}));
}

TEST_F(ConnectTest, OutcomeOfALaunch) {
  // Automatic method, no logon window ever, a password used: every report in order.
  const int rebuilds = list->rebuilds;
  // The desktop has no windows at all, so the search for the logon window runs out on the virtual
  // clock and ends in the third report.
  flow->connect(DEV, QString("l-a"));
  settle();
  EXPECT_EQ(services->statuses,
            QStringList({"Connecting: Dev (DEV)  •  100 · DEVUSER · EN ...",
                         "Opened: Dev (DEV)  •  05.03.2024 14:07  •  waiting for logon window...",
                         "! Dev: automatic logon failed – logon window not found (details: "
                         "kelmarin_debug.log). Enter the password manually or choose 'Command line (-pw)' for "
                         "this profile."}));
  EXPECT_EQ(stored(DEV, "l-a")["last_connected"], "05.03.2024 14:07");
  // The same moment as last_connected, but with seconds and in a form that sorts by time; both
  // come from the fixed local_now.
  EXPECT_EQ(stored(DEV, "l-a")["last_ts"], "2024-03-05T14:07:09");
  EXPECT_EQ(on_disk()["profiles"][to_std(DEV)]["logins"][0]["last_ts"], "2024-03-05T14:07:09");
  EXPECT_EQ(list->rebuilds, rebuilds + 1);
  // The verdict: fail marks and saves, ok clears (saving only when a mark went), unknown leaves it.
  const ConnectionEntry c = *list->model().find(DEV);
  // Taken after the launch, whose stamp has been saved already, so only the verdicts below count.
  const int saves = services->saves;
  flow->logon_watch_result(c, "l-a", "ok");
  EXPECT_EQ(services->saves, saves);
  flow->logon_watch_result(c, "l-a", "fail");
  EXPECT_EQ(services->statuses.last(), "! Dev: the logon seems to have failed. The saved password may be outdated.");
  EXPECT_EQ(stored(DEV, "l-a")["last_fail_ts"], "2024-03-05T14:07:09");
  flow->logon_watch_result(c, "l-a", "unknown");
  EXPECT_TRUE(stored(DEV, "l-a").contains("last_fail_ts"));
  flow->logon_watch_result(c, "l-a", "ok");
  EXPECT_FALSE(stored(DEV, "l-a").contains("last_fail_ts"));
  // One save for the mark that was set and one for its removal; the first "ok" found no mark and
  // "unknown" changed nothing.
  EXPECT_EQ(services->saves, saves + 2);
  // A login deleted meanwhile: the start is shown, nothing stamped or saved.
  flow->launch_ok(c, "l-gone", false);
  EXPECT_EQ(services->statuses.last(), "Opened: Dev (DEV)  •  05.03.2024 14:07");
  EXPECT_EQ(services->saves, saves + 2);
  // With no record to mark, a failed logon must not cause a save either.
  flow->logon_watch_result(c, "l-gone", "fail");
  EXPECT_EQ(services->saves, saves + 2);
}

TEST_F(ConnectTest, AFailedStartShowsTheMaskedCommandAndStampsNothing) {
  starter.fail_with(QStringLiteral("The system cannot find the file specified."));
  const int rebuilds = list->rebuilds;
  flow->connect(DEV, QString("l-c"));
  settle();
  EXPECT_EQ(services->statuses.last(), "! Could not start the connection: The system cannot find the file specified.");
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].kind, "error");
  EXPECT_TRUE(
      boxes.calls[0].text.startsWith("Could not run sapshcut.exe:\nThe system cannot find the file specified."
                                     "\n\nCommand:\n\"C:/SAP/sapshcut.exe\""));
  // This login passes its password as an argument, so the command in the box would show it if it
  // were not masked.
  EXPECT_TRUE(boxes.calls[0].text.contains("-pw=\"*****\""));
  EXPECT_FALSE(boxes.calls[0].text.contains("Geheim-42"));
  EXPECT_FALSE(stored(DEV, "l-c").contains("last_ts"));
  // Nothing was stamped, so the rows have nothing new to show.
  EXPECT_EQ(list->rebuilds, rebuilds);
}

TEST_F(ConnectTest, NoRebuildWhileSearching) {
  window->search->setText("dev");
  // The list takes up the search text in a rebuild, so one is made here and the count is read only
  // afterwards.
  list->refresh_list();
  ASSERT_TRUE(list->was_searching());
  const int rebuilds = list->rebuilds;
  flow->connect(DEV, QString("l-m"));
  settle();
  EXPECT_EQ(list->rebuilds, rebuilds);
  // Index 2 is l-m. The stamp is written to the file even though the rows on screen are left
  // alone.
  EXPECT_EQ(on_disk()["profiles"][to_std(DEV)]["logins"][2]["last_connected"], "05.03.2024 14:07");
}

TEST_F(ConnectTest, ClosingWhileAWorkerFillsEndsItWithoutTouchingSap) {
  // A logon window that would come a second after the start; the window closes first.
  const platform::ProcessId pid = desk.add_process("C:\\SAP\\sapshcut.exe");
  const platform::WindowHandle logon = desk.add_window(
      {.pid = pid, .cls = "#32770", .text = "SAP GUI Logon - dev", .style = 0x94C800C4, .appear_at = 1});
  desk.add_window({.parent = logon, .cls = "Edit", .style = 0x50010080 | platform::STYLE_PASSWORD_EDIT});
  // Holds the start up for 100 ms of real time, so the worker is still busy when the flow is
  // destroyed.
  starter.on_start([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
  flow->connect(DEV, QString("l-a"));
  flow.reset();  // what the window's destruction does: stops and waits for its workers
  EXPECT_TRUE(desk.messages().empty());
  // The logon window would appear at 1 s of the virtual clock; staying below that shows the worker
  // gave up its wait instead of sitting it out.
  EXPECT_LT(clock.now(), 1);
  advance_clock_for_testing(150);  // the start report it posted finds no flow and does nothing
  // The launch is not stamped once the flow is gone, so nothing was saved.
  EXPECT_EQ(services->saves, 0);
}

// The whole road through the VPN: the server does not answer, the user picks "Connect VPN",
// the fake Cisco client really runs and "connects", and SAP GUI starts once the assistant
// sees the server answer; an assistant closed before that starts nothing.
struct VpnRoad : ConnectTest, test::FakeVpnPrograms {
  void SetUp() override {
    ConnectTest::SetUp();
    // A local port nothing listens on stands for the server behind the VPN.
    for (int nn = 0; nn < 100 && port == 0; ++nn) {
      QTcpServer probe;
      // The first port from 3200 to 3299 that can be opened is taken. The server object goes at
      // the end of each pass and frees the port, so nothing listens there when the test begins.
      if (probe.listen(QHostAddress::LocalHost, quint16(3200 + nn))) port = 3200 + nn;
    }
    ASSERT_NE(port, 0);
    window->store().connections()[to_std(QAS)]["host"] = "127.0.0.1";
    // The reverse of how the flow finds its port: 3207 becomes instance "07", filled up to two
    // digits.
    window->store().connections()[to_std(QAS)]["instance"] = to_std(QString::number(port - 3200).rightJustified(2, '0'));
    // Replaces the FortiClient details of ConnectTest, so that the VPN client to run is the one
    // faked below.
    window->store().profiles()[to_std(QAS)]["vpn"] = {{"client", "Cisco Secure Client"}, {"url", "vpn.example.com"},
                                                      {"user", "bob"}};
    *get_login(window->store(), QAS, "l-q") = login("l-q", "cmdline");
    window->store().set_setting("reach_check", true);
    list->reload_landscape();
    install(root2_, test::kCiscoCli);
    // The fake client prints this line when it runs, and the VPN start takes it for a successful
    // connection.
    control({{"stdout", "  >> state: Connected\n"}});

    vpn = std::make_unique<VpnStart>(*services);
    vpn->seams.stored_password = [](const QString&) { return QStringLiteral("bob-pw"); };
    // The real check in place of the scripted one, so the result depends on whether something
    // listens on the local port.
    flow->seams.probe = [](const QString& host, int p) { return check_reachable(host, p, 1.0); };
    flow->seams.start_vpn = [this](const QString& cid, std::function<void()> then, const ReachTarget& target) {
      vpn->start_vpn(cid, std::move(then), target);
    };
  }
  void TearDown() override {
    // Ended before the base class tears down the window, which it uses through services.
    vpn.reset();
    ConnectTest::TearDown();
  }
  // Connect up to the assistant that waits for the server.
  VpnHelper* connect_through_vpn() {
    answers = {QString("vpn")};
    flow->connect(QAS);
    settle();
    // VpnStart has workers of its own, which settle() does not wait for; the clock step after it
    // delivers their report.
    vpn->wait_for_workers();
    advance_clock_for_testing(150);
    EXPECT_EQ(services->statuses.filter("VPN").join(" / "), "Connecting VPN with Cisco Secure Client… / VPN connected.");
    EXPECT_EQ(recorded_args(), QStringList{"-s"});
    // User and password go in through standard input, while the command line, which other programs
    // can see, holds only "-s".
    EXPECT_EQ(record().value("stdin").toString(), "connect vpn.example.com\nbob\nbob-pw\ny\nexit\n");
    const QList<VpnHelper*> helpers = window->findChildren<VpnHelper*>();
    EXPECT_EQ(helpers.size(), 1);
    // Null when no assistant opened, so callers must assert before they use it.
    return helpers.isEmpty() ? nullptr : helpers.front();
  }
  // Lets the assistant's probes, its continuation and the launch run for `ms` of the clock.
  void run_for(int ms) {
    // Rounds up to whole steps: 4000 makes 27 steps and moves the clock by 4050 ms.
    for (int t = 0; t < ms; t += 150) {
      // Sockets and workers need real time and a running event loop, which the manual clock does
      // not give them.
      QTest::qWait(5);
      advance_clock_for_testing(150);
      flow->wait_for_workers();
    }
  }

  std::unique_ptr<VpnStart> vpn;
  int port = 0;
};

TEST_F(VpnRoad, SapStartsOnceTheServerAnswers) {
  VpnHelper* helper = connect_through_vpn();
  ASSERT_TRUE(helper);
  EXPECT_EQ(helper->target(), (ReachTarget{"127.0.0.1", port}));
  run_for(4000);  // a probe of the closed port
  EXPECT_TRUE(starter.starts().empty());

  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, quint16(port)));
  // Each pass is a single step of 150 ms. How many it takes depends on real sockets, so the loop
  // ends at the first start and gives up after 100.
  for (int i = 0; i < 100 && starter.starts().empty(); ++i) run_for(150);
  ASSERT_EQ(starter.starts().size(), 1u);
  EXPECT_TRUE(started()[0].contains("QAS"));
  // Time enough for further probes of the open port, none of which may launch SAP GUI a second
  // time.
  run_for(8000);
  EXPECT_EQ(starter.starts().size(), 1u);
  EXPECT_TRUE(window->findChildren<VpnHelper*>().isEmpty());
}

TEST_F(VpnRoad, ClosingTheAssistantFirstStartsNothing) {
  VpnHelper* helper = connect_through_vpn();
  ASSERT_TRUE(helper);
  helper->btn_close->click();
  QTcpServer server;
  // Opened only after the closing, so a probe that was still running would now succeed and give
  // itself away by a start.
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, quint16(port)));
  run_for(8000);
  EXPECT_TRUE(starter.starts().empty());
}
