// Favourites and colour marks on the real window, list and panel: what the toggles store,
// which connection becomes current, the colour popup's checks and where marks are kept.
#include "details_fixture.h"

#include "app/constants.h"
#include "ui/dialogs/popup_menu.h"
#include "ui/look/buttons.h"
#include "ui/look/labels.h"
#include "ui/look/typography.h"
#include "ui/main/marks.h"
#include "ui/main/popup_host.h"
#include "ui/main/row_lookup.h"

using namespace kelmarin;
using namespace kelmarin::test;

namespace {

// These tests check what a toggle really stores, so star clicks must reach the window's Marks
// part; recording is switched off for that before a test opens the window.
struct MarksTest : DetailsTest {
  void SetUp() override {
    DetailsTest::SetUp();
    record_favourites = false;
  }
  Marks& marks() { return *window->parts().marks; }
  // Selects a connection by a real click, so the list's own selection handling runs and the panel
  // follows. Scrolling comes first because the click needs a rectangle inside the viewport. A
  // failed ASSERT here leaves only this helper, not the calling test.
  void pick(const QString& cid) {
    const int row = select_conn_row(real().rows(), cid, std::nullopt);
    ASSERT_GE(row, 0);
    const QModelIndex at = real().tree_model().index_of(row);
    tree()->scrollTo(at);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(at).center());
  }
  // The checked rows of the colour popup, by label.
  QStringList checked(const QString& kind, const QString& key) {
    QStringList out;
    // An entry may be empty, and one may carry no check state; both count as not checked.
    for (const PopupEntry& e : marks().color_items(kind, key))
      if (e && e->checked.value_or(false)) out << e->label;
    return out;
  }
  // A missing row gives the text "(no row)", which tells it apart from a row without tags.
  QStringList tags(const QString& row_id) {
    const ListRow* r = real().rows().find(row_id);
    return r ? r->tags() : QStringList{"(no row)"};
  }
};

// A second toggle stores false and keeps the key, while the V| row exists only as long as the
// favourite is on.
TEST_F(MarksTest, TwoTogglesStoreFalseAndAFirstToggleMakesAProfileOfThreeKeys) {
  open_details();
  marks().toggle_favorite("s1");
  EXPECT_TRUE(stored("s1")["favorite"].get<bool>());
  EXPECT_EQ(window->status_line().text(), "Added to favorites: Prod");
  EXPECT_TRUE(real().rows().find("V|s1"));
  marks().toggle_favorite("s1");
  ASSERT_TRUE(stored("s1").contains("favorite"));
  EXPECT_FALSE(stored("s1")["favorite"].get<bool>());
  EXPECT_EQ(window->status_line().text(), "Removed from favorites: Prod");
  EXPECT_FALSE(real().rows().find("V|s1"));

  marks().toggle_favorite("s3");
  // The whole object is compared, so an extra key would fail too. A colour mark on the same
  // connection, by contrast, also creates a login.
  EXPECT_EQ(on_disk()["profiles"]["s3"], Json::parse(R"({"name": "", "sid": "", "favorite": true})"));
  // An id the model lacks changes nothing.
  const Json before = window->store().profiles();
  // A known text in the status line shows afterwards that the unknown id wrote no message either.
  window->set_status("x");
  marks().toggle_favorite("gone");
  EXPECT_EQ(window->store().profiles(), before);
  EXPECT_EQ(window->status_line().text(), "x");
}

// current() reads as connection id, slash, login id. Toggling s2 while s1/l2 is shown must move
// the list and the panel together to s2/m1.
TEST_F(MarksTest, AConnectionNotShownBecomesCurrentAndThePanelFollows) {
  open_details();
  pick("s1");
  ASSERT_EQ(current(), "s1/l2");
  marks().toggle_favorite("s2");
  EXPECT_EQ(current(), "s2/m1");
  EXPECT_EQ(panel->lbl_name->text(), "Dev");
  EXPECT_TRUE(panel->fav_var());
  EXPECT_EQ(panel->fav_check->text(), glyph("star_fill").character);
}

TEST_F(MarksTest, ThePanelStarTogglesTheShownConnectionAndDoesNothingWithoutOne) {
  open_details();
  const Json before = window->store().profiles();
  marks().on_fav_button();  // nothing shown
  EXPECT_EQ(window->store().profiles(), before);
  EXPECT_FALSE(panel->fav_check->isEnabled());

  pick("s2");
  // Makes s2 a favourite, which creates the V|s2 row that the click in the list below needs.
  QTest::mouseClick(panel->fav_check, Qt::LeftButton);
  EXPECT_TRUE(stored("s2")["favorite"].get<bool>());
  EXPECT_TRUE(panel->fav_var());
  EXPECT_EQ(current(), "s2/m1");
  // The list's star column toggles through the same road.
  click("V|s2", 1 + ColFav);
  EXPECT_FALSE(stored("s2")["favorite"].get<bool>());
  EXPECT_FALSE(panel->fav_var());
  EXPECT_EQ(panel->fav_check->text(), glyph("star").character);
}

TEST_F(MarksTest, AFailedSaveKeepsItsMessageInPlaceOfTheFavouriteText) {
  open_details();
  // Set after opening, so the save made by the toggle is the one that fails. Its error must not be
  // overwritten by "Added to favorites: Prod".
  ops.fail(platform::fake::FaultyFileOps::Op::Write);
  marks().toggle_favorite("s1");
  EXPECT_TRUE(stored("s1")["favorite"].get<bool>());  // kept in memory for the next save
  EXPECT_TRUE(window->status_line().text().startsWith("Could not save kelmarin_data.json"));
  EXPECT_TRUE(window->status_line().error());
}

TEST_F(MarksTest, ThePopupChecksTheStoredMarkOnly) {
  open_details();
  // A folder key is the path's parts joined by FSEP, here folder N in workspace W.
  const QString folder = QString("W") + FSEP + "N";
  struct Case {
    const char* what;
    Json profile_color;  // null: no key
    QStringList checked;
  } cases[] = {
      {"unmarked", nullptr, {"No color"}},
      {"empty", "", {"No color"}},
      {"marked", "teal", {"Teal"}},
      {"unknown mark", "mauve", {}},
  };
  // Each value is tried in both places a mark can live: the profile's "color" key and the
  // folder_colors setting. An unknown value such as "mauve" checks no row, not even "No color".
  for (const Case& c : cases) {
    Json& p = window->store().update_profile("s2");
    // All cases share one profile, so the key left by the case before is removed first.
    p.erase("color");
    if (!c.profile_color.is_null()) p["color"] = c.profile_color;
    EXPECT_EQ(checked(Marks::CONN, "s2"), c.checked) << c.what;
    Json colours = Json::object();
    if (!c.profile_color.is_null()) colours[folder.toStdString()] = c.profile_color;
    window->store().set_setting("folder_colors", colours);
    EXPECT_EQ(checked(Marks::FOLD, folder), c.checked) << c.what;
  }
  const auto items = marks().color_items(Marks::CONN, "s2");
  // Nine rows are the one without a colour at index 0 and eight colours, from Red at 1 to Gray at
  // 8.
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(items[0]->swatch, "transparent");
  EXPECT_EQ(items[1]->label, "Red");
  EXPECT_EQ(items[1]->swatch, "#D13438");
  EXPECT_EQ(items[8]->label, "Gray");
}

TEST_F(MarksTest, ConnectionMarksGoToTheProfileFolderMarksToTheSettingByFolderKey) {
  open_details();
  marks().set_color(Marks::CONN, "s3", QString("red"));
  // A connection without a profile gets one with a first default login.
  const Json p = stored("s3");
  EXPECT_EQ(p["color"], "red");
  ASSERT_EQ(p["logins"].size(), 1u);
  EXPECT_EQ(p["default_login"], p["logins"][0]["id"]);
  EXPECT_EQ(on_disk()["profiles"]["s3"]["color"], "red");
  EXPECT_TRUE(tags(kRow + "s3").contains("col_red"));

  // An empty optional removes the key itself instead of storing an empty text.
  marks().set_color(Marks::CONN, "s3", std::nullopt);
  EXPECT_FALSE(stored("s3").contains("color"));
  EXPECT_FALSE(tags(kRow + "s3").contains("col_red"));

  // Two folders with the same last name but different parents. Marks are keyed by the full path,
  // so clearing B's must leave A's blue alone.
  const QString a = QString("A") + FSEP + "Sales", b = QString("B") + FSEP + "Sales";
  marks().set_color(Marks::FOLD, a, QString("blue"));
  marks().set_color(Marks::FOLD, NO_FOLDER, QString("gray"));
  marks().set_color(Marks::FOLD, b, QString("green"));
  marks().set_color(Marks::FOLD, b, std::nullopt);
  const Json colours = on_disk()["settings"]["folder_colors"];
  // Of the three folders marked, only two entries remain, because clearing a mark erases its
  // entry.
  EXPECT_EQ(colours, (Json{{a.toStdString(), "blue"}, {"::other::", "gray"}}));
  EXPECT_EQ(marks().color_of(Marks::FOLD, a), "blue");
  EXPECT_EQ(marks().color_of(Marks::FOLD, b), std::nullopt);
  // The landscape's own folder row shows its mark.
  marks().set_color(Marks::FOLD, QString("W") + FSEP + "N", QString("purple"));
  EXPECT_TRUE(tags(QString("F|W") + FSEP + "N").contains("col_purple"));
  // "No color" on an unmarked folder changes nothing, yet still saves.
  ops.fail(platform::fake::FaultyFileOps::Op::Write);
  marks().set_color(Marks::FOLD, "nothing", std::nullopt);
  EXPECT_TRUE(window->status_line().text().startsWith("Could not save kelmarin_data.json"));
}

TEST_F(MarksTest, ThePopupOpensTwentyMillisecondsLaterAndItsRowsStoreTheMark) {
  open_details();
  const QPoint at(300, 200);
  marks().open_color_menu(Marks::CONN, "s1", at);
  // Nothing may open before the delay is over. The test advances the clock itself, so 20 ms pass
  // without real waiting.
  EXPECT_EQ(window->popups().popup(), nullptr);
  advance_clock_for_testing(20);
  PopupMenu* menu = window->popups().popup();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->kind, "color");
  EXPECT_EQ(menu->pos(), at);
  QList<PopupRow*> rows = menu->findChildren<PopupRow*>();
  ASSERT_EQ(rows.size(), 9);
  QTest::mouseClick(rows[2], Qt::LeftButton);  // Orange
  // The chosen row takes effect only after a further delay, so the clock has to move again before
  // the stored mark and the closed popup are checked.
  advance_clock_for_testing(10);
  EXPECT_EQ(stored("s1")["color"], "orange");
  EXPECT_EQ(window->popups().popup(), nullptr);
}

}  // namespace
