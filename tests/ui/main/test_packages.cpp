// Packages on the real window and list: the export of a folder with its passwords locked,
// the import of good and bad files with the passphrase prompt, what a failing save, a
// failure inside the import and a refusing vault show, and a package carried from one data
// folder into another with clicks and keys in the dialogs.
#include "shell_fixture.h"
#include "app/constants.h"
#include "app/text_util.h"
#include "data/vault.h"
#include "platform/fake/fake_credentials.h"
#include "transfer/package_lock.h"
#include "ui/look/command_button.h"
#include "ui/main/conn_paths.h"
#include "ui/main/connection_list.h"
#include "ui/main/packages.h"
#include "ui/main/team_packages.h"
#include "ui/main/ui_queue.h"
#include "ui/team/team_package_dialog.h"
#include "ui/transfer/export_dialog.h"
#include "ui/transfer/import_dialog.h"
#include "ui/transfer/passphrase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <deque>
#include <optional>

using namespace kelmarin;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using platform::fake::CredOp;

// Answers the passphrase prompt from a queue (none when empty) and notes the error line of
// each prompt.
class ScriptedPrompt final : public PassphrasePrompt {
 public:
  ScriptedPrompt() { set_passphrase_prompt(this); }
  ~ScriptedPrompt() override { set_passphrase_prompt(nullptr); }
  std::optional<QString> ask(QWidget*, const QString&, const QString& message, bool allow_skip,
                             const QString& error) override {
    EXPECT_EQ(message, T("imp_ask_pass"));
    EXPECT_TRUE(allow_skip);
    errors << error;
    if (throws) throw std::runtime_error("prompt broke");
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  std::deque<std::optional<QString>> answers;
  QStringList errors;
  bool throws = false;
};

// Data folder A: Customers / ACME {acme-prd (SNC), shared}, Customers / ACME / PRD {acme-qas,
// shared}; an own connection in Team; passwords in the vault and one typed only.
QString landscape_a(const QString& dir) {
  const QString xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Landscape><Workspaces><Workspace uuid="w" name="Customers"><Node uuid="n" name="ACME">
<Item uuid="i1" serviceid="acme-prd"/><Item uuid="i2" serviceid="shared"/>
<Node uuid="n2" name="PRD"><Item uuid="i3" serviceid="acme-qas"/><Item uuid="i4" serviceid="shared"/></Node>
</Node></Workspace></Workspaces><Services>
<Service type="SAPGUI" uuid="acme-prd" name="ACME PRD" systemid="PRD" server="h-prd:3200" sncname="p:CN=PRD" sncop="9"/>
<Service type="SAPGUI" uuid="acme-qas" name="ACME QAS" systemid="QAS" server="h-qas:3201"/>
<Service type="SAPGUI" uuid="shared" name="Shared" systemid="SHR" server="h-shr:3200"/>
</Services></Landscape>
)";
  test::write_file(dir + "/a.xml", xml.toUtf8());
  return dir + "/a.xml";
}

// Data folder B: the same systems under other uuids, PRD only as an own connection too.
QString landscape_b(const QString& dir) {
  const QString xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Landscape><Workspaces><Workspace uuid="w" name="Local"><Node uuid="n" name="SAP">
<Item uuid="i1" serviceid="b-prd"/><Item uuid="i2" serviceid="b-qas"/>
</Node></Workspace></Workspaces><Services>
<Service type="SAPGUI" uuid="b-prd" name="Prod here" systemid="prd" server="H-PRD:3200"/>
<Service type="SAPGUI" uuid="b-qas" name="QAS here" systemid="QAS" server="h-qas:3201"/>
</Services></Landscape>
)";
  test::write_file(dir + "/b.xml", xml.toUtf8());
  return dir + "/b.xml";
}

class RecordingStore;

struct PackagesTest : test::ShellTest {
  // The window on `path` with the real list and packages.
  void open_real() {
    open();
    real_list = use_real_list();
    auto p = std::make_unique<Packages>(*window);
    packages = p.get();
    window->parts().packages = std::move(p);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    start();
  }
  void write_data(const QString& landscape, const char* connections, const char* profiles) {
    ConfigStore s(path);
    s.set_setting("landscape_path", landscape.toStdString());
    s.connections() = Json::parse(connections);
    s.profiles() = Json::parse(profiles);
    s.save();
  }
  void write_a() {
    write_data(landscape_a(dir), R"({"c-team00000001": {"name": "Team box", "sid": "TMB", "folder": "Team",
        "type": "AS", "host": "h-team", "instance": "00"}})",
               R"({
      "acme-prd": {"default_login": "l-2", "logins": [
        {"id": "l-1", "client": "100", "user": "ANNA", "language": "DE", "pw_mode": "auto", "remember_pw": true},
        {"id": "l-2", "client": "200", "user": "BEN", "pw_mode": "cmdline", "remember_pw": false, "initial_pw": true},
        {"id": "l-3", "client": "", "user": ""}],
        "vpn": {"client": "forti", "url": "vpn.acme", "user": "anna", "group": "", "notes": ""},
        "links": [{"id": "k-1", "type": "web", "name": "Portal", "url": "https://portal", "user": "anna"},
                  {"id": "k-2", "type": "rdp", "name": "Jump", "url": "jump:3389", "user": "ACME\\anna"}]},
      "acme-qas": {"logins": [{"id": "l-9", "client": "300", "user": "QUINN", "remember_pw": true}],
        "vpn": {"client": "", "url": "", "user": "", "group": "", "notes": ""}}})");
    cred_set(pw_key("acme-prd", "l-1"), "anna-pw");
    cred_set(pw_key("acme-qas", "l-9"), "quinn-pw");
    cred_set(vpn_key("acme-prd"), "vpn-pw");
    cred_set(link_key("acme-prd", "k-1"), "web-pw");
    cred_set(link_key("acme-prd", "k-2"), "rdp-pw");
  }
  // The dialog of that kind that is open (closed ones wait for their deletion).
  template <class D>
  D* open_dialog() const {
    for (D* d : window->findChildren<D*>())
      if (!d->closing()) return d;
    return nullptr;
  }
  ExportDialog* export_dialog() const { return open_dialog<ExportDialog>(); }
  ImportDialog* import_dialog() const { return open_dialog<ImportDialog>(); }
  void click_command(const QString& key) {
    for (CommandButton* b : window->cmd_bar->findChildren<CommandButton*>())
      if (b->text() == T(key)) {
        QTest::mouseClick(b, Qt::LeftButton);
        return;
      }
    ADD_FAILURE() << "no command " << key.toStdString();
  }
  void select(const QString& row_id) {
    const QModelIndex at = real_list->tree_model().index_of(row_id);
    ASSERT_TRUE(at.isValid()) << row_id.toStdString();
    real_list->tree()->scrollTo(at);
    QTest::mouseClick(real_list->tree()->viewport(), Qt::LeftButton, {}, real_list->tree()->visualRect(at).center());
  }
  // Exports with the dialog: passwords on with `passphrase` (none: off), to `file`.
  void export_with(const std::optional<QString>& passphrase, const QString& file) {
    ExportDialog* d = export_dialog();
    ASSERT_TRUE(d);
    if (passphrase) {
      QTest::mouseClick(d->cb_pw, Qt::LeftButton, {}, QPoint(10, d->cb_pw->height() / 2));
      QTest::keyClicks(d->pw.first, *passphrase);
      QTest::keyClick(d->pw.first, Qt::Key_Tab);
      QTest::keyClicks(d->pw.second, *passphrase);
    }
    pickers.answers = {file};
    QTest::keyClick(d->pw.second->isVisible() ? static_cast<QWidget*>(d->pw.second) : d->cb_logins, Qt::Key_Return);
  }

  void carry_package(RecordingStore* real);

  platform::fake::ScopedFakeCredentials creds;
  test::ScriptedPickers pickers;
  ScriptedPrompt prompt;
  ConnectionList* real_list = nullptr;
  Packages* packages = nullptr;
};

TEST_F(PackagesTest, ExportOfAFolderWithLockedPasswords) {
  write_a();
  open_real();
  window->parts().details->temp_pw().insert(pw_key("acme-prd", "l-2"), "ben-typed");
  select("F|Customers\x1F" "ACME");
  click_command("cmd_export");
  ASSERT_TRUE(export_dialog());
  EXPECT_EQ(export_dialog()->windowTitle(), "Export");
  const QString file = dir + "/out.kelmarin";
  export_with(QStringLiteral("lock it!"), file);
  EXPECT_EQ(pickers.calls.back().suggested_name, "ACME.kelmarin");
  EXPECT_EQ(window->status_line().text(),
            "3 connections exported: out.kelmarin  •  1 connections use SNC; SNC settings are not exported.");

  const QByteArray bytes = test::read_file(file);
  EXPECT_FALSE(bytes.contains("\"password\""));
  EXPECT_FALSE(bytes.contains("anna-pw"));
  ExportDocument doc = parse_export(bytes);
  EXPECT_EQ(doc.title, "Customers / ACME");
  ASSERT_EQ(doc.connections.size(), 3u);
  QStringList folders;
  for (const ExportEntry& e : doc.connections) folders << e.name + "=" + e.folder;
  EXPECT_EQ(folders, QStringList({"ACME PRD=ACME", "Shared=ACME", "ACME QAS=ACME / PRD"}));
  merge_secrets(doc, unlock_secrets(doc.secrets, "lock it!"));
  const ExportEntry& prd = doc.connections[0];
  ASSERT_EQ(prd.logins.size(), 2u);  // the blank login stays home
  EXPECT_EQ(prd.logins[0].password, "anna-pw");
  EXPECT_EQ(prd.logins[1].password, "ben-typed");
  EXPECT_TRUE(prd.logins[1].is_default && prd.logins[1].initial);
  EXPECT_EQ(prd.vpn.password, "vpn-pw");
  EXPECT_EQ(prd.links[1].password, "rdp-pw");

  // Without a passphrase the package holds no locked block at all.
  select("F|Customers\x1F" "ACME");
  click_command("cmd_export");
  export_with(std::nullopt, dir + "/plain.kelmarin");
  EXPECT_TRUE(parse_export(test::read_file(dir + "/plain.kelmarin")).secrets.is_null());
}

TEST_F(PackagesTest, BadFilesEndInTheReadErrorBox) {
  write_a();
  open_real();
  const QString ok_head = R"({"format": "kelmarin", "version": 1, "connections": )";
  const std::pair<const char*, QByteArray> files[] = {
      {"not JSON", "hello"},
      {"wrong format", R"({"format": "other", "connections": []})"},
      {"truncated", (ok_head + R"([{"name": "x", "sid": )").toUtf8()},
      {"too deep", QByteArray(500, '[') + QByteArray(500, ']')},
      {"connections no list", R"({"format": "kelmarin", "connections": {}})"},
      {"missing file", {}},
  };
  for (const auto& [what, bytes] : files) {
    SCOPED_TRACE(what);
    boxes.calls.clear();
    const QString file = dir + "/bad-" + QString::fromLatin1(what).replace(' ', '_') + ".kelmarin";
    if (!bytes.isEmpty()) test::write_file(file, bytes);
    packages->import_file(file);
    ASSERT_EQ(boxes.kinds(), QStringList{"error"});
    EXPECT_TRUE(boxes.calls[0].text.startsWith(T("err_import_read", {{"e", ""}}))) << boxes.calls[0].text.toStdString();
    EXPECT_FALSE(import_dialog());
  }
  // Wrong types at each level read as empty and still open the dialog.
  test::write_file(dir + "/types.kelmarin", (ok_head + R"([{"name": 5, "sid": [], "spec": "x", "logins": {},
      "vpn": [], "links": [7]}, {"name": "ok", "logins": [1, {"user": {}}]}], "title": {}, "secrets": null})")
                                                .toUtf8());
  boxes.calls.clear();
  packages->import_file(dir + "/types.kelmarin");
  EXPECT_TRUE(boxes.calls.empty());
  ASSERT_TRUE(import_dialog());
  EXPECT_EQ(import_dialog()->model->rowCount(), 2);
  EXPECT_EQ(import_dialog()->model->index(1).data().toString(), "ok   ·   " "  ·  -  ·  2 profiles");
  import_dialog()->close();
}

struct LockedImport : PackagesTest {
  // A locked package of one new connection with a login password, read by window B.
  void SetUp() override {
    PackagesTest::SetUp();
    ExportEntry e;
    e.name = "New one";
    e.sid = "NEW";
    e.spec.host = "h-new";
    e.logins.push_back({"100", "nina", "EN", "auto", true, false, "nina-pw"});
    write_export(dir + "/locked.kelmarin", build_export({e}, "Team", "right phrase"));
    write_data(landscape_b(dir), "{}", "{}");
    open_real();
  }
  QString new_cid() const { return to_qs(window->store().connections().begin().key()); }
};

TEST_F(LockedImport, WrongPassphrasesThenTheRightOne) {
  prompt.answers = {"wrong 1", "wrong 2", "wrong 3", "right phrase"};
  packages->import_file(dir + "/locked.kelmarin");
  EXPECT_EQ(prompt.errors, QStringList({"", T("err_pass_wrong"), T("err_pass_wrong"), T("err_pass_wrong")}));
  ImportDialog* d = import_dialog();
  ASSERT_TRUE(d);
  QTest::mouseClick(d->findChild<PushButton*>("btn_import"), Qt::LeftButton);
  EXPECT_EQ(window->status_line().text(), "Imported: 1 new, 0 updated, 0 skipped.");
  const QString cid = new_cid();
  const Json& login = window->store().profiles()[to_std(cid)]["logins"][0];
  EXPECT_EQ(cred_get(pw_key(cid, to_qs(login["id"].get<std::string>()))), "nina-pw");
  EXPECT_EQ(login["remember_pw"], true);
  // The list shows the new connection under the package's parent-less default folder.
  EXPECT_TRUE(real_list->model().contains(cid));
}

TEST_F(LockedImport, SkipCancelAndAPromptThatFails) {
  prompt.answers = {""};  // continue without passwords
  packages->import_file(dir + "/locked.kelmarin");
  ASSERT_TRUE(import_dialog());
  QTest::keyClick(import_dialog()->list, Qt::Key_Return);
  const QString cid = new_cid();
  EXPECT_EQ(window->store().profiles()[to_std(cid)]["logins"][0]["remember_pw"], false);
  EXPECT_TRUE(creds->targets().isEmpty());

  const Json before = window->store().data();
  prompt.answers = {std::nullopt};  // cancelled: nothing at all
  packages->import_file(dir + "/locked.kelmarin");
  EXPECT_FALSE(import_dialog());
  EXPECT_EQ(window->store().data(), before);

  prompt.throws = true;  // a failure inside the import is a message, not the end
  boxes.calls.clear();
  packages->import_file(dir + "/locked.kelmarin");
  ASSERT_EQ(boxes.kinds(), QStringList{"error"});
  EXPECT_EQ(boxes.calls[0].text, T("err_import_read", {{"e", "prompt broke"}}));
}

TEST_F(LockedImport, FailingSaveAndRefusingVaultAreShown) {
  prompt.answers = {"right phrase"};
  creds->fails = [](CredOp op, const QString&) { return op == CredOp::Write; };
  ops.fail(platform::fake::FaultyFileOps::Op::Replace);
  packages->import_file(dir + "/locked.kelmarin");
  ASSERT_TRUE(import_dialog());
  boxes.calls.clear();
  QTest::mouseClick(import_dialog()->findChild<PushButton*>("btn_import"), Qt::LeftButton);
  const QString status = window->status_line().text();
  EXPECT_TRUE(status.startsWith("Imported: 1 new, 0 updated, 0 skipped.  ")) << status.toStdString();
  EXPECT_GT(status.size(), QString("Imported: 1 new, 0 updated, 0 skipped.  ").size());
  EXPECT_TRUE(window->status_line().error());
  ASSERT_EQ(boxes.kinds(), QStringList{"warning"});
  EXPECT_TRUE(boxes.calls[0].text.startsWith(T("warn_vault", {{"e", ""}})));
  // The refused password stays for this run; the login is not marked as remembering one.
  const QString cid = new_cid();
  const Json& login = window->store().profiles()[to_std(cid)]["logins"][0];
  EXPECT_EQ(login["remember_pw"], false);
  EXPECT_EQ(window->parts().details->temp_pw().value(pw_key(cid, to_qs(login["id"].get<std::string>()))), "nina-pw");
}

// The system's Credential Manager, noting what is written so that each data folder B
// starts without the secrets of the one before and the run leaves nothing behind.
class RecordingStore final : public platform::CredentialStore {
 public:
  RecordingStore() : previous_(&platform::credential_store()) { platform::use_credential_store(this); }
  ~RecordingStore() override {
    remove_written();
    platform::use_credential_store(previous_);
  }
  bool available() const override { return system().available(); }
  std::optional<platform::GenericCredential> read(const QString& target) override { return system().read(target); }
  void write(const platform::GenericCredential& cred) override {
    system().write(cred);
    if (!written_.contains(cred.target)) written_ << cred.target;
  }
  bool remove(const QString& target) override { return system().remove(target); }
  void remove_written() {
    for (const QString& t : std::as_const(written_)) system().remove(t);
    written_.clear();
  }
  static platform::CredentialStore& system() { return platform::system_credential_store(); }

 private:
  platform::CredentialStore* previous_;
  QStringList written_;
};

// Every form of an account that the run may write, gone from the Credential Manager.
void forget_accounts(const QStringList& accounts) {
  for (const QString& a : accounts) cred_del(a);
}

// The secret the Credential Manager itself holds for an account of the program, read by
// the target it is stored under rather than through the vault.
std::optional<QString> credential_manager_secret(const QString& account) {
  const auto c = RecordingStore::system().read(account + QLatin1Char('@') + KEYRING_SERVICE);
  if (!c || c->user != account) return std::nullopt;
  return c->secret;
}

// One package from A into a fresh B per policy, with clicks and keys in both dialogs.
// `real`: both data folders keep their passwords in the system's Credential Manager.
void PackagesTest::carry_package(RecordingStore* real) {
  write_a();
  open_real();
  window->parts().details->temp_pw().insert(pw_key("acme-prd", "l-2"), "ben-typed");
  click_command("cmd_export");  // nothing selected: everything
  const QString file = dir + "/all.kelmarin";
  export_with(QStringLiteral("carry me"), file);
  ASSERT_TRUE(QFile::exists(file));
  window.reset();
  const QString path_a = path;

  struct Expect {
    const char* policy;
    int created, updated, skipped;
  };
  for (const Expect& want : {Expect{"merge", 1, 2, 0}, Expect{"copy", 3, 0, 0}, Expect{"skip", 1, 0, 2}}) {
    SCOPED_TRACE(want.policy);
    std::optional<platform::fake::ScopedFakeCredentials> vault_b;
    if (real) real->remove_written();
    else vault_b.emplace();
    path = dir + "/b-" + want.policy + ".json";
    write_data(landscape_b(dir), R"({"c-ownprd00001": {"name": "PRD mine", "sid": "PRD", "folder": "Mine",
        "type": "AS", "host": "h-prd", "instance": "00"}})",
               R"({"b-prd": {"favorite": true, "logins": [{"id": "l-b0", "client": "", "user": ""},
                   {"id": "l-b1", "client": "100", "user": "anna", "language": "EN"}],
                   "links": [{"id": "k-b1", "type": "web", "name": "", "url": "https://portal", "user": ""}]}})");
    open_real();
    prompt.answers = {"carry me"};
    pickers.answers = {file};
    QTest::keyClick(window.get(), Qt::Key_I, Qt::ControlModifier);
    ImportDialog* d = import_dialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->windowTitle() == "Import");
    // Rows: ACME PRD, Shared, ACME QAS, Team box (tree order of A). Untick Shared.
    ASSERT_EQ(d->model->rowCount(), 4);
    EXPECT_TRUE(d->model->index(0).data().toString().endsWith("already exists"));
    EXPECT_FALSE(d->model->index(1).data().toString().endsWith("already exists"));
    EXPECT_EQ(d->focusWidget(), d->list);
    QTest::keyClick(d->list, Qt::Key_Down);
    QTest::keyClick(d->list, Qt::Key_Space);
    QTest::mouseClick(d->parent_box->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(d->parent_box->lineEdit(), " From A ");
    QRadioButton* rb = d->findChild<QRadioButton*>(QString("policy_") + want.policy);
    QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(8, rb->height() / 2));
    QTest::mouseClick(d->findChild<PushButton*>("btn_import"), Qt::LeftButton);
    EXPECT_EQ(window->status_line().text(), T("st_imported", {{"c", QString::number(want.created)},
                                                              {"u", QString::number(want.updated)},
                                                              {"s", QString::number(want.skipped)}}));
    const Json disk = on_disk();
    const Json& profiles = disk["profiles"];
    const Json& conns = disk["connections"];
    QStringList folders;
    for (auto it = conns.begin(); it != conns.end(); ++it) folders << to_qs(it.value()["folder"].get<std::string>());
    if (QString(want.policy) == "merge") {
      // ACME PRD and ACME QAS merge into B's landscape connections; Team box is new.
      EXPECT_EQ(folders, QStringList({"Mine", "From A / Team"}));
      const Json& prd = profiles["b-prd"];
      EXPECT_EQ(prd["favorite"], true);
      ASSERT_EQ(prd["logins"].size(), 2u);  // the blank one went, anna matched, ben added
      EXPECT_EQ(prd["logins"][0]["id"], "l-b1");
      EXPECT_EQ(prd["logins"][0]["user"], "ANNA");
      EXPECT_EQ(prd["logins"][0]["language"], "DE");
      EXPECT_EQ(prd["logins"][1]["user"], "BEN");
      EXPECT_EQ(prd["default_login"], prd["logins"][1]["id"]);
      EXPECT_EQ(prd["logins"][1]["initial_pw"], true);
      EXPECT_EQ(cred_get(pw_key("b-prd", "l-b1")), "anna-pw");
      EXPECT_EQ(cred_get(pw_key("b-prd", to_qs(prd["logins"][1]["id"].get<std::string>()))), "ben-typed");
      EXPECT_EQ(prd["vpn"]["client"], "forti");
      EXPECT_EQ(cred_get(vpn_key("b-prd")), "vpn-pw");
      ASSERT_EQ(prd["links"].size(), 2u);
      EXPECT_EQ(prd["links"][0]["id"], "k-b1");  // matched by type and address
      EXPECT_EQ(prd["links"][0]["name"], "Portal");
      EXPECT_EQ(cred_get(link_key("b-prd", "k-b1")), "web-pw");
      if (real) {
        EXPECT_EQ(credential_manager_secret(pw_key("b-prd", "l-b1")), "anna-pw");
        EXPECT_EQ(credential_manager_secret(vpn_key("b-prd")), "vpn-pw");
        EXPECT_EQ(credential_manager_secret(link_key("b-prd", "k-b1")), "web-pw");
      }
      EXPECT_EQ(profiles["b-qas"]["logins"][0]["user"], "QUINN");
      EXPECT_FALSE(profiles["b-qas"].contains("vpn"));  // the empty VPN record changes nothing
      EXPECT_FALSE(profiles.contains("c-ownprd00001"));  // the landscape connection wins

      // A second merge adds nothing.
      prompt.answers = {"carry me"};
      pickers.answers = {file};
      packages->import_file();
      ASSERT_TRUE(import_dialog());
      import_dialog()->model->set_ticked(1, false);
      import_dialog()->model->set_ticked(3, false);
      QTest::keyClick(import_dialog()->list, Qt::Key_Return);
      EXPECT_EQ(on_disk()["profiles"]["b-prd"], prd);
      EXPECT_EQ(on_disk()["connections"].size(), 2u);
    } else if (QString(want.policy) == "copy") {
      EXPECT_EQ(folders, QStringList({"Mine", "From A / ACME", "From A / PRD", "From A / Team"}));
      EXPECT_EQ(profiles["b-prd"]["logins"].size(), 2u);  // untouched
      // The copy of ACME PRD carries A's passwords under its own new id.
      QString copy_id;
      for (auto it = conns.begin(); it != conns.end(); ++it)
        if (it.value()["name"] == "ACME PRD") copy_id = to_qs(it.key());
      ASSERT_FALSE(copy_id.isEmpty());
      const Json& anna = profiles[to_std(copy_id)]["logins"][0];
      ASSERT_EQ(anna["user"], "ANNA");
      const QString anna_key = pw_key(copy_id, to_qs(anna["id"].get<std::string>()));
      EXPECT_EQ(cred_get(anna_key), "anna-pw");
      EXPECT_EQ(cred_get(vpn_key(copy_id)), "vpn-pw");
      if (real) {
        EXPECT_EQ(credential_manager_secret(anna_key), "anna-pw");
      }
    } else {
      EXPECT_EQ(folders, QStringList({"Mine", "From A / Team"}));
      EXPECT_EQ(profiles["b-prd"]["logins"].size(), 2u);
    }
    window.reset();
  }
  (void)path_a;
}

TEST_F(PackagesTest, PackageFromOneDataFolderIntoAnother) { carry_package(nullptr); }

// A consultant's package made with the team dialog over A's project folder arrives in a
// fresh data folder B through the import, with the team's shared passphrase: the logins
// marked initial, the VPN and Remote Desktop passwords in B's vault.
TEST_F(PackagesTest, TeamPackageImportsIntoAnotherDataFolder) {
  write_a();
  open_real();
  auto t = std::make_unique<TeamPackages>(*window);
  TeamPackages* team = t.get();
  window->parts().team = std::move(t);
  const QString xlsx = dir + "/team.xlsx";
  test::write_team_workbook(xlsx, {{"Consultant", "SID", "Client", "User", "Password", "VPN password", "RDP server",
                                    "RDP user", "RDP password"},
                                   {"Ayla", "PRD", "100", "ayla", "Init-1", "vpn-team", "jump.acme", "ACME\\ayla",
                                    "rdp-team"},
                                   {"Ayla", "QAS", "300", "ayla2"}});
  team->open_team_wizard(QStringLiteral("Customers / ACME"));
  auto* d = window->findChild<TeamPackageDialog*>();
  ASSERT_TRUE(d);
  pickers.answers = {QDir::toNativeSeparators(xlsx)};
  QTest::mouseClick(d->btn_browse_xlsx, Qt::LeftButton);
  QTest::mouseClick(d->pw1, Qt::LeftButton);
  QTest::keyClicks(d->pw1, "team-pass");
  QTest::keyClick(d->pw1, Qt::Key_Tab);
  QTest::keyClicks(d->pw2, "team-pass");
  boxes.answers = {false};  // leave the folder closed
  QTest::mouseClick(d->btn_create, Qt::LeftButton);
  d->wait_for_worker();
  drain(*window->queue(), [](const QString& e) { ADD_FAILURE() << e.toStdString(); });
  const QString file = dir + "/Kelmarin/Ayla.kelmarin";
  ASSERT_TRUE(QFile::exists(file));
  window.reset();

  platform::fake::ScopedFakeCredentials vault_b;
  path = dir + "/b.json";
  write_data(landscape_b(dir), "{}", "{}");
  open_real();
  prompt.answers = {"team-pass"};
  pickers.answers = {file};
  QTest::keyClick(window.get(), Qt::Key_I, Qt::ControlModifier);
  ImportDialog* imp = import_dialog();
  ASSERT_TRUE(imp);
  ASSERT_EQ(imp->model->rowCount(), 2);
  QTest::keyClick(imp->list, Qt::Key_Return);
  EXPECT_EQ(window->status_line().text(), T("st_imported", {{"c", "0"}, {"u", "2"}, {"s", "0"}}));

  const Json disk = on_disk();
  const Json& prd = disk["profiles"]["b-prd"];
  ASSERT_EQ(prd["logins"].size(), 1u);
  EXPECT_EQ(prd["logins"][0]["user"], "AYLA");
  EXPECT_EQ(prd["logins"][0]["initial_pw"], true);
  EXPECT_EQ(cred_get(pw_key("b-prd", to_qs(prd["logins"][0]["id"].get<std::string>()))), "Init-1");
  EXPECT_EQ(cred_get(vpn_key("b-prd")), "vpn-team");
  // A's own shortcuts of the connection come along without their passwords; the
  // workbook's Remote Desktop server with its own.
  QStringList links;
  QString rdp_id;
  for (const Json& l : prd["links"]) {
    links << to_qs(l["type"].get<std::string>()) + " " + to_qs(l["url"].get<std::string>());
    if (l["url"] == "jump.acme") rdp_id = to_qs(l["id"].get<std::string>());
  }
  EXPECT_EQ(links, QStringList({"web https://portal", "rdp jump:3389", "rdp jump.acme"}));
  EXPECT_EQ(cred_get(link_key("b-prd", rdp_id)), "rdp-team");
  for (const Json& l : prd["links"]) {
    if (l["url"] != "jump.acme") {
      EXPECT_EQ(cred_get(link_key("b-prd", to_qs(l["id"].get<std::string>()))), "");
    }
  }
  const Json& qas = disk["profiles"]["b-qas"];
  EXPECT_EQ(qas["logins"][0]["user"], "AYLA2");
  // No password came with it. A const lookup of a missing member is undefined: ask with value().
  EXPECT_FALSE(qas["logins"][0].value("initial_pw", false));
}

// The same run with the system's Credential Manager on both sides (Windows only).
TEST_F(PackagesTest, PackageFromOneDataFolderIntoAnotherWithTheCredentialManager) {
  if (!RecordingStore::system().available()) GTEST_SKIP() << "no Credential Manager on this system";
  RecordingStore real;
  // Secrets an interrupted earlier run may have left under the accounts this one checks.
  forget_accounts({pw_key("acme-prd", "l-1"), pw_key("acme-prd", "l-2"), pw_key("acme-qas", "l-9"),
                   vpn_key("acme-prd"), link_key("acme-prd", "k-1"), link_key("acme-prd", "k-2"),
                   pw_key("b-prd", "l-b1"), vpn_key("b-prd"), link_key("b-prd", "k-b1")});
  carry_package(&real);
}

}  // namespace
