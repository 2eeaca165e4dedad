// The settings window on a real main window and a data file of its own: what Save stores,
// refuses and sets off afterwards.
#include "shell_fixture.h"

#include "app/texts.h"
#include "ui/look/dropdown.h"
#include "ui/look/labels.h"
#include "ui/look/theme.h"
#include "ui/main/connection_list.h"
#include "ui/main/settings_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace kelmarin::test {
namespace {

// Drives the settings window through its widgets and checks what reaches the store, the data file
// and the main window. Stored values have to be written with store_settings() before the main
// window first opens, because it works from its own copy in memory afterwards; show() then opens
// that window if there is none and puts a dialog on it. After Save or Cancel, settle() runs the
// deferred work, and the outcome is read from setting() for memory, on_disk() or read_file() for
// the file, boxes for messages and log for the work set off. SAP paths point into dir, so
// detection depends on the files a test creates there.
struct SettingsTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    exe1 = dir + "/x86/sapshcut.exe";
    exe2 = dir + "/pf/sapshcut.exe";
    xml = dir + "/SAP/Common/SAPUILandscape.xml";
    // Needs dir, so the base SetUp runs first. The override is not tied to this object: without
    // the reset in TearDown, later tests in the same process would still search these paths.
    set_sap_locations_for_testing(SapLocations{{exe1, exe2}, xml});
  }
  void TearDown() override {
    set_sap_locations_for_testing(std::nullopt);
    ShellTest::TearDown();
  }
  // Goes through a separate ConfigStore, so a main window that is already open does not see these
  // values.
  void store_settings(const Json& settings) {
    ConfigStore s(path);
    for (const auto& [k, v] : settings.items()) s.set_setting(QString::fromStdString(k), v);
    s.save();
  }
  SettingsDialog* show() {
    if (!window) {
      open();
      start();
    }
    // Start-up leaves entries of its own, such as "migrate" and "reload first"; clearing them here
    // lets tests compare the whole log with what the dialog caused.
    log.clear();
    auto* d = new SettingsDialog(*window);
    d->open();
    // The dialog is deleted once it has closed, so tests that close it hold it in a QPointer;
    // those that leave it open delete it themselves.
    return d;
  }
  // Lets a closed dialog go and the work queued behind it run.
  void settle() {
    advance_clock_for_testing(0);
    // Qt holds back deferred deletes when events are merely processed, so they are asked for by
    // type. Without this a closed dialog would still exist and the QPointer checks would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Reads the running window's memory, not the file. A key that was never stored comes back as a
  // null Json, which tests tell apart from a stored empty string.
  Json setting(const char* key) { return window->store().get_setting(QString::fromLatin1(key), Json()); }

  QString exe1, exe2, xml;
};

TEST(SettingsHelpers, PathsLoseOuterBlanksThenOuterQuotesAndLengthsFallBack) {
  // The outer blanks go first, then the quotes they surrounded; the blanks inside the quotes are
  // not trimmed afterwards, as they may belong to the name.
  EXPECT_EQ(clean_path("  \" C:\\a b\\x.exe \"  "), " C:\\a b\\x.exe ");
  EXPECT_EQ(clean_path("\"\""), "");
  EXPECT_EQ(pw_length_value("20"), 20);
  EXPECT_EQ(pw_length_value(""), PW_LENGTH_DEFAULT);
  EXPECT_EQ(pw_length_value("x"), PW_LENGTH_DEFAULT);
  const LabelTable t = {{"a", "Same"}, {"b", "Same"}};
  // Two keys share the label "Same": the first in the table wins. A label not in the table gives
  // the fallback, here "z".
  EXPECT_EQ(key_for_label(t, "Same", "z"), "a");
  EXPECT_EQ(key_for_label(t, "Other", "z"), "z");
}

TEST_F(SettingsTest, SaveStoresCleanedValuesOrRefusesTheFirstMissingPath) {
  struct Case {
    const char* name;
    Json stored;
    QStringList files;  // made before the window opens
    // Null means Save is clicked on the values as first shown.
    std::function<void(SettingsDialog&)> edit;
    QString shown_exe;  // what the path field shows at first ("*": not checked)
    QString warning;    // non-empty: Save is refused naming this
    // Only the keys listed here have their values compared; a refused case never gets to them.
    Json expect;        // settings after Save
    bool rebuild = false;
  };
  const QString spaced = dir + "/sap shcut.exe";
  // The first two cases show which path wins. With nothing stored and only exe2 on disk, the field
  // shows exe2 and Save stores it. With gone.exe stored, the field keeps showing gone.exe although
  // exe1 could be found, and Save refuses it. For pw_length, 16 stays and "20" turns into the
  // number 20, while an absent key, 0, "" and "x" all end as 15.
  const Case cases[] = {
      {"a found sapshcut is shown and pinned",
       Json::object(),
       {exe2},
       nullptr,
       exe2,
       {},
       {{"sapshcut_path", exe2.toStdString()}, {"landscape_path", ""}}},
      {"a missing stored path is shown and refused",
       {{"sapshcut_path", (dir + "/gone.exe").toStdString()}},
       {exe1},
       nullptr,
       dir + "/gone.exe",
       dir + "/gone.exe",
       {}},
      {"both wrong: only sapshcut is named",
       {{"sapshcut_path", (dir + "/gone.exe").toStdString()}, {"landscape_path", (dir + "/gone.xml").toStdString()}},
       {},
       nullptr,
       "*",
       dir + "/gone.exe",
       {}},
      {"quotes and blanks are cleaned",
       Json::object(),
       {spaced},
       [&](SettingsDialog& d) { d.exe_entry->setText("  \"" + spaced + "\" "); },
       "*",
       {},
       {{"sapshcut_path", spaced.toStdString()}}},
      {"blanks inside the quotes stay",
       Json::object(),
       {spaced},
       [&](SettingsDialog& d) { d.exe_entry->setText("\" " + spaced + "\""); },
       "*",
       " " + spaced,
       {}},
      {"a folder is refused", Json::object(), {}, [&](SettingsDialog& d) { d.xml_entry->setText(dir); }, "*", dir, {}},
      {"empty paths are stored empty",
       {{"sapshcut_path", "x"}, {"landscape_path", "y"}},
       {},
       [](SettingsDialog& d) {
         // Both stored paths name files that do not exist, yet Save goes through: an empty path is
         // not checked, and it replaces the old value instead of leaving it.
         d.exe_entry->clear();
         d.xml_entry->clear();
       },
       "x",
       {},
       {{"sapshcut_path", ""}, {"landscape_path", ""}}},
      {"a bad theme becomes dark and rebuilds", {{"theme", "neon"}}, {}, nullptr, "*", {}, {{"theme", "dark"}}, true},
      {"a check box alone reloads",
       Json::object(),
       {},
       [](SettingsDialog& d) { d.chk_reach->setChecked(false); },
       "*",
       {},
       {{"reach_check", false}, {"sap_maximize", true}, {"telemetry", false}, {"update_check", true}}},
      {"pw_length 16 stays", {{"pw_length", 16}}, {}, nullptr, "*", {}, {{"pw_length", 16}}},
      {"pw_length \"20\" becomes a number", {{"pw_length", "20"}}, {}, nullptr, "*", {}, {{"pw_length", 20}}},
      {"pw_length absent", Json::object(), {}, nullptr, "*", {}, {{"pw_length", 15}}},
      {"pw_length 0", {{"pw_length", 0}}, {}, nullptr, "*", {}, {{"pw_length", 15}}},
      {"pw_length empty", {{"pw_length", ""}}, {}, nullptr, "*", {}, {{"pw_length", 15}}},
      {"pw_length no number", {{"pw_length", "x"}}, {}, nullptr, "*", {}, {{"pw_length", 15}}},
      {"Deutsch rebuilds in German",
       Json::object(),
       {},
       [](SettingsDialog& d) { d.lang_menu->set("Deutsch"); },
       "*",
       {},
       {{"ui_lang", "de"}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old window goes before its file does, and show() then has to open a new one that loads
    // this case's settings. The folder is emptied too, or an exe2 left by the first case would be
    // detected in later ones.
    window.reset();
    QFile::remove(path);
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (const QString& f : c.files) {
      QDir().mkpath(QFileInfo(f).path());
      write_file(f, "MZ");
    }
    store_settings(c.stored);
    // The language is shared by the whole process and a Save can change it, so it is set anew
    // before the texts are built.
    set_ui_language("en");
    QPointer<SettingsDialog> d = show();
    // Created after show(), so that only signals from here on are counted.
    QSignalSpy rebuilt(window.get(), &BrenvikApp::ui_rebuilt);
    if (c.shown_exe != "*") {
      EXPECT_EQ(d->exe_entry->text(), c.shown_exe);
    }
    if (c.edit) c.edit(*d);
    // Taken after the edits and just before Save: a refusal must leave the file the same byte for
    // byte.
    const QByteArray before = read_file(path);
    boxes.calls.clear();
    d->btn_save->click();
    settle();
    if (!c.warning.isEmpty()) {
      // Exactly one warning, even where both paths are wrong; the text must name sapshcut's path,
      // as that one is checked first.
      ASSERT_EQ(boxes.kinds(), QStringList{"warning"});
      EXPECT_EQ(boxes.calls[0].text, T("warn_file_missing", {{"p", c.warning}}));
      EXPECT_EQ(boxes.calls[0].parent, d.data());
      ASSERT_TRUE(d);
      EXPECT_EQ(read_file(path), before);
      EXPECT_TRUE(log.isEmpty());
      // A refused Save leaves the dialog open, so it has to be removed before the next case.
      delete d;
      continue;
    }
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_FALSE(d);
    for (const auto& [k, v] : c.expect.items()) EXPECT_EQ(setting(k.c_str()), v) << k;
    // Save writes all of these keys, including those the user did not touch, so defaults become
    // stored values.
    for (const char* k : {"sapshcut_path", "landscape_path", "reach_check", "sap_maximize", "minimize_saplogon",
                          "pw_length", "theme", "density", "ui_lang", "update_check", "telemetry"})
      EXPECT_TRUE(on_disk()["settings"].contains(k)) << k;
    EXPECT_EQ(rebuilt.count(), c.rebuild ? 1 : 0);
    // One reload in either case: a rebuild must not add a second one.
    EXPECT_EQ(log, QStringList{"reload"});
    if (c.expect.contains("ui_lang")) {
      EXPECT_EQ(LANG(), "de");
    }
  }
}

TEST_F(SettingsTest, ShownValuesFollowTheStore) {
  store_settings({{"pw_length", 16},
                  {"theme", "light"},
                  {"density", "compact"},
                  {"ui_lang", "tr"},
                  {"telemetry", true},
                  {"sap_maximize", false}});
  SettingsDialog* d = show();
  EXPECT_EQ(d->pwlen_menu->get(), "16");
  EXPECT_EQ(d->theme_menu->get(), T("theme_light"));
  EXPECT_EQ(d->density_menu->get(), T("density_compact"));
  EXPECT_EQ(d->lang_menu->get(), "Türkçe");
  EXPECT_TRUE(d->chk_telemetry->isChecked());
  EXPECT_FALSE(d->chk_maximize->isChecked());
  // reach_check is not among the stored values, so this is its default.
  EXPECT_TRUE(d->chk_reach->isChecked());
  // The first language entry names the detected system language, which differs between machines;
  // the expected text is therefore worked out here.
  EXPECT_EQ(d->lang_labels.front().second, T("ui_lang_system", {{"l", ui_lang_name(detect_system_language())}}));
  delete d;
}

TEST_F(SettingsTest, RowLabelsSitLevelWithTheirFieldsText) {
  SettingsDialog* d = show();
  d->exe_entry->setText("C:\\SAP\\sapshcut.exe");
  // Positions are valid only after the layout has run.
  QCoreApplication::processEvents();
  const QList<Label*> labels = d->findChildren<Label*>();
  for (QLineEdit* field : {d->exe_entry, d->xml_entry}) {
    // The label is found by the field's accessible name, so the test also fails if the two texts
    // drift apart.
    const auto it = std::find_if(labels.begin(), labels.end(), [&](Label* l) { return l->text() == field->accessibleName(); });
    ASSERT_NE(it, labels.end()) << field->accessibleName().toStdString();
    // The cursor spans the field's line of text.
    const int label_mid = (*it)->mapTo(d, (*it)->text_block().center()).y();
    const int text_mid = field->mapTo(d, field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()).y();
    // Both midpoints are in the dialog's coordinates. The allowed difference is 0, so a single
    // pixel fails.
    EXPECT_LE(std::abs(label_mid - text_mid), 0) << field->accessibleName().toStdString();
  }
  delete d;
}

TEST_F(SettingsTest, DetectDefaultsFillsOrClearsTheFieldsAndStoresNothing) {
  store_settings({{"sapshcut_path", "old.exe"}, {"landscape_path", "old.xml"}});
  for (const bool found : {true, false}) {
    SCOPED_TRACE(found);
    // The second round must not find what the first one wrote. exe1 is never created, so a hit on
    // exe2 shows that the search goes on past a missing first candidate.
    QFile::remove(exe2);
    QFile::remove(xml);
    if (found) {
      QDir().mkpath(QFileInfo(exe2).path());
      write_file(exe2, "MZ");
      QDir().mkpath(QFileInfo(xml).path());
      write_file(xml, "<x/>");
    }
    QPointer<SettingsDialog> d = show();
    boxes.calls.clear();
    d->btn_find_defaults->click();
    EXPECT_EQ(d->exe_entry->text(), found ? exe2 : QString());
    EXPECT_EQ(d->xml_entry->text(), found ? xml : QString());
    // When nothing is found both fields are emptied, but just one message appears.
    EXPECT_EQ(boxes.kinds(), found ? QStringList{} : QStringList{"info"});
    if (!found) {
      EXPECT_EQ(boxes.calls[0].text, T("info_sapshcut_notfound"));
    }
    d->btn_cancel->click();
    settle();
    EXPECT_FALSE(d);
    // The detected values lived in the fields alone; after Cancel the store still holds the old
    // ones.
    EXPECT_EQ(setting("sapshcut_path"), "old.exe");
    EXPECT_EQ(setting("landscape_path"), "old.xml");
    EXPECT_TRUE(log.isEmpty());
  }
}

TEST_F(SettingsTest, BrowseOffersTheFiltersAndStoresTheNormalForm) {
  ScriptedPickers pickers;
  SettingsDialog* d = show();
  // Answers are used in order: a path with a doubled slash and a "..", which must come out as
  // dir/sapshcut.exe, then a cancelled picker.
  pickers.answers = {dir + "//a/../sapshcut.exe", std::nullopt};
  d->browse_exe();
  EXPECT_EQ(d->exe_entry->text(), QDir::toNativeSeparators(dir + "/sapshcut.exe"));
  d->browse_xml();  // cancelled: unchanged
  EXPECT_EQ(d->exe_entry->text(), QDir::toNativeSeparators(dir + "/sapshcut.exe"));
  ASSERT_EQ(pickers.calls.size(), 2u);
  EXPECT_EQ(pickers.calls[0].title, T("pick_sapshcut"));
  EXPECT_EQ(
      pickers.calls[0].filters,
      (std::vector<FileFilter>{{"sapshcut.exe", "sapshcut.exe"}, {T("ft_programs"), "*.exe"}, {T("ft_all"), "*.*"}}));
  EXPECT_EQ(pickers.calls[1].filters, (std::vector<FileFilter>{{"XML", "*.xml"}, {T("ft_all"), "*.*"}}));
  EXPECT_EQ(pickers.calls[1].suggested_name, QString());  // the default folder does not exist
  // Picking a file fills the field only; storing it is left to Save.
  EXPECT_EQ(setting("sapshcut_path"), Json());
  delete d;
}

TEST_F(SettingsTest, CheckNowForcesACheckAndKeepsTheDialog) {
  QPointer<SettingsDialog> d = show();
  d->chk_telemetry->setChecked(true);
  d->btn_check_now->click();
  settle();
  // There is no "reload" entry, as nothing was saved.
  EXPECT_EQ(log, QStringList{"update check now"});
  EXPECT_TRUE(d);
  EXPECT_EQ(setting("telemetry"), Json());  // the check reads the stored value
  delete d;
}

TEST_F(SettingsTest, AFailedSaveIsReportedAndTheWindowStillClosesAndRebuilds) {
  QPointer<SettingsDialog> d = show();
  QSignalSpy rebuilt(window.get(), &BrenvikApp::ui_rebuilt);
  d->theme_menu->set(T("theme_light"));
  // Set after show(), so that opening the window is not hit by the fault.
  ops.fail(platform::fake::FaultyFileOps::Op::Write);
  d->btn_save->click();
  settle();
  EXPECT_FALSE(d);
  EXPECT_TRUE(window->status_line().error());
  // This is the value in memory: the new theme holds for the running window although the file
  // could not be written.
  EXPECT_EQ(setting("theme"), "light");
  EXPECT_EQ(rebuilt.count(), 1);
}

TEST_F(SettingsTest, CancelEscapeAndTheCloseBoxStoreNothing) {
  const std::function<void(SettingsDialog&)> ways[] = {
      [](SettingsDialog& d) { d.btn_cancel->click(); },
      [](SettingsDialog& d) { QTest::keyClick(d.exe_entry, Qt::Key_Escape); },
      [](SettingsDialog& d) { d.close(); },
  };
  for (const auto& way : ways) {
    QPointer<SettingsDialog> d = show();
    const QByteArray before = read_file(path);
    // Two settings are changed first; otherwise a way out that wrongly saved could go unnoticed.
    d->chk_reach->setChecked(false);
    d->lang_menu->set("Deutsch");
    way(*d);
    settle();
    EXPECT_FALSE(d);
    EXPECT_EQ(setting("reach_check"), Json());
    EXPECT_EQ(read_file(path), before);
    EXPECT_TRUE(log.isEmpty());
  }
}

TEST_F(SettingsTest, GermanAndLightTakeEffectOnceTheWindowHasClosed) {
  open();
  // The real list replaces the fixture's one before start() loads it. The assignment destroys the
  // old list, so the fixture's pointer to it is cleared.
  window->parts().list = std::make_unique<ConnectionList>(*window);
  list = nullptr;
  window->show();
  start();
  set_appearance_mode("dark");
  QPointer<SettingsDialog> d = show();
  d->lang_menu->set("Deutsch");
  // T() still gives the English label here, which is what the menu was built with; choosing
  // "Deutsch" has not switched anything yet.
  d->theme_menu->set(T("theme_light"));
  d->btn_save->click();
  EXPECT_EQ(LANG(), "en");  // nothing changes while the dialog is still there
  settle();
  EXPECT_FALSE(d);
  EXPECT_EQ(LANG(), "de");
  EXPECT_FALSE(is_dark());
  // focusWidget() names the child that has or would get the focus, so the check holds even if the
  // window is not active.
  EXPECT_EQ(window->focusWidget(), window->search);
}

// On Windows (or Wine) only: the real default location, filled and emptied again.
TEST_F(SettingsTest, DetectDefaultsFindsSapshcutAtTheFirstRealCandidate) {
  // Lifts the fixture's override, so the search uses the real candidates.
  set_sap_locations_for_testing(std::nullopt);
  const QString first = QDir::fromNativeSeparators(SAPSHCUT_CANDIDATES.front());
  if (!QDir::isAbsolutePath(first)) GTEST_SKIP() << "no drive letters on this system";
  // The test writes this file and deletes it again, which would destroy a real installation.
  if (QFileInfo::exists(first)) GTEST_SKIP() << "a real SAP GUI is installed";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(first).path()));
  write_file(first, "MZ");
  SettingsDialog* d = show();
  d->btn_find_defaults->click();
  EXPECT_EQ(QDir::fromNativeSeparators(d->exe_entry->text()), first);
  EXPECT_TRUE(boxes.calls.empty());
  // Has to succeed: a file left behind would be taken for an installed SAP GUI and skip the next
  // run.
  ASSERT_TRUE(QFile::remove(first));
  d->btn_find_defaults->click();
  EXPECT_EQ(d->exe_entry->text(), QString());
  EXPECT_EQ(boxes.kinds(), QStringList{"info"});
  delete d;
}

TEST_F(SettingsTest, EnterSaves) {
  QPointer<SettingsDialog> d = show();
  d->exe_entry->clear();
  d->xml_entry->clear();
  QTest::keyClick(d->exe_entry, Qt::Key_Return);
  settle();
  EXPECT_FALSE(d);
  // An empty string, not null, proves that Enter saved; Cancel would have left the key unstored.
  EXPECT_EQ(setting("sapshcut_path"), "");
}

}  // namespace
}  // namespace kelmarin::test
