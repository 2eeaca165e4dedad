/*
 * open_list writes a generated landscape and a data file, opens the window on them, replaces the
 * parts the menus and drag call into, and leaves the folders expanded. The replacements append one
 * line per call to a shared log, so a test can act through a menu and then compare text. Only the
 * favourite toggle also changes data, because the list has to show the result. The other helpers
 * turn row ids into indexes and viewport rectangles, and need open_list to have run.
 */
#pragma once
// A main window with the real list, menus and drag on a small landscape: workspaces A (x,
// y, z), B (x again, u), C (c1), D (d1, a favourite), a long workspace F of fillers, the
// unfiled o1 and o2, and the own connection "mine" in the folder "Mine". The parts the
// menus call into note their calls.
#include "shell_fixture.h"
#include "platform/fake/fake_clock.h"
#include "ui/main/connection_list.h"
#include "ui/main/connection_tree.h"
#include "ui/main/popup_host.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

namespace kelmarin::test {

inline QString opt_text(const std::optional<QString>& v) { return v ? *v : QStringLiteral("-"); }

class NotingConnect : public ConnectFlow {
 public:
  NotingConnect(WindowServices& s, QStringList& log) : ConnectFlow(s), log_(log) {}
  void connect(const std::optional<QString>& cid, const std::optional<QString>& lid) override {
    log_ << "connect " + opt_text(cid) + " " + opt_text(lid);
  }

 private:
  QStringList& log_;
};

// Pins and unpins as the favourites part does: the flag, a save and a rebuild.
class NotingDetails : public DetailsPanel {
 public:
  NotingDetails(WindowServices& s, QStringList& log) : DetailsPanel(s), log_(log) {}
  void toggle_favorite(const QString& cid) override {
    log_ << "favorite " + cid;
    Json& p = services_.store().update_profile(cid);
    // A missing or non-boolean flag counts as off, so the first toggle of x sets it to true, while
    // d1 starts as a favourite and goes to false.
    p["favorite"] = !(p.contains("favorite") && p["favorite"].is_boolean() && p["favorite"].get<bool>());
    services_.persist();
    // The rebuild comes after the flag is changed, so that the list reads the new value.
    services_.parts().list->refresh_list();
  }

 private:
  QStringList& log_;
};

class NotingMarks : public Marks {
 public:
  NotingMarks(WindowServices& s, QStringList& log) : Marks(s), log_(log) {}
  // The position is ignored; only the kind and key are logged.
  void open_color_menu(const QString& kind, const QString& key, std::optional<QPoint>) override {
    log_ << "colour " + kind + " " + key;
  }

 private:
  QStringList& log_;
};

class NotingOwn : public OwnConnections {
 public:
  NotingOwn(WindowServices& s, QStringList& log) : OwnConnections(s), log_(log) {}
  void new_in_folder(const QString& folder) override { log_ << "new in " + folder; }
  void edit_connection(const QString& cid) override { log_ << "edit " + cid; }
  void delete_connection() override {
    // The call carries no id, so the list's current connection is logged, or "-" when there is
    // none.
    log_ << "delete " + opt_text(services_.parts().list->current_id());
  }

 private:
  QStringList& log_;
};

class NotingPackages : public Packages {
 public:
  NotingPackages(WindowServices& s, QStringList& log) : Packages(s), log_(log) {}
  void export_conns(const QStringList& ids, const QStringList& base) override {
    // Ids are joined with commas and the base folders with slashes: x and y under A and B give
    // "export x,y base A/B".
    log_ << "export " + ids.join(',') + " base " + base.join('/');
  }

 private:
  QStringList& log_;
};

struct ListWindowTest : ShellTest {
  // Workspaces only refer to services by id; the definitions are gathered separately in
  // `services`. An id that is defined but placed in no workspace, such as o1, is therefore
  // unfiled.
  static QString landscape(const QString& dir, int fillers) {
    QString services;
    auto item = [&](const QString& id) { return QStringLiteral("<Item uuid=\"i-%1\" serviceid=\"%1\"/>").arg(id); };
    auto service = [&](const QString& id, const QString& sid) {
      services +=
          QStringLiteral("<Service type=\"SAPGUI\" uuid=\"%1\" name=\"%1 system\" systemid=\"%2\"/>").arg(id, sid);
    };
    auto workspace = [&](const QString& name, const QStringList& ids) {
      QString items;
      for (const QString& id : ids) items += item(id);
      return QStringLiteral("<Workspace uuid=\"w-%1\" name=\"%1\">%2</Workspace>").arg(name, items);
    };
    for (const char* id : {"x", "y", "z", "u", "c1", "d1", "o1", "o2"}) service(id, QString(id).toUpper());
    // A service with an empty system id, placed in A, covers rows that have none.
    service("nosid", "");
    QStringList filler_ids;
    for (int i = 0; i < fillers; ++i) {
      // Padding to three digits (f000, f001, f010) makes text order match number order for up to
      // 1000 fillers.
      filler_ids << QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0'));
      service(filler_ids.last(), "FIL");
    }
    // With no fillers, workspace F is still written, but without items.
    const QString xml = "<?xml version=\"1.0\"?><Landscape><Workspaces>" + workspace("A", {"x", "y", "z", "nosid"}) +
                        workspace("B", {"x", "u"}) + workspace("C", {"c1"}) + workspace("D", {"d1"}) +
                        workspace("F", filler_ids) + "</Workspaces><Services>" + services + "</Services></Landscape>";
    const QString path = dir + "/landscape.xml";
    write_file(path, xml.toUtf8());
    return path;
  }

  // `settings` go into the data file before the window opens.
  void open_list(int fillers = 0, const Json& settings = Json::object()) {
    {
      // The inner scope ends this store after its save, before the window opens the same file.
      ConfigStore s(path);
      s.set_setting("landscape_path", landscape(dir, fillers).toStdString());
      s.set_setting("hint_dismissed", true);
      // The caller's settings come after the two defaults, so they can override them.
      for (const auto& [k, v] : settings.items()) s.set_setting(QString::fromStdString(k), v);
      s.connections() = Json::parse(R"({"mine": {"name": "Mine one", "sid": "MIN", "folder": "Mine", "host": "h"}})");
      // The default login of z is b, the second one, so taking the first login would show up as a
      // wrong id in the log.
      s.profiles() = Json::parse(R"({"d1": {"favorite": true},
          "z": {"default_login": "b", "logins": [{"id": "a", "client": "100", "user": "U1"},
                                                 {"id": "b", "client": "200", "user": "U2",
                                                  "last_ts": "2026-12-01T10:00:00"}]}})");
      s.save();
    }
    open();
    ShellParts& p = window->parts();
    real = use_real_list();
    p.details = std::make_unique<NotingDetails>(*window, log);
    p.connect = std::make_unique<NotingConnect>(*window, log);
    p.own_connections = std::make_unique<NotingOwn>(*window, log);
    p.marks = std::make_unique<NotingMarks>(*window, log);
    p.packages = std::make_unique<NotingPackages>(*window, log);
    p.menu = std::make_unique<MainMenu>(*window);
    p.drag = std::make_unique<ListDrag>(*window);
    // The popups now read the fixture's clock, so tests decide when time passes for them.
    window->popups().set_clock(&clock);
    window->move(0, 0);
    window->resize(1000, 800);
    window->show();
    // This waits for the window to be active, not merely visible, since keyboard input goes to the
    // active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    start();
    real->apply_theme();
    ASSERT_TRUE(tree());
    // Folders and groups open, connections with their logins closed.
    for (const char* id : {"G|FAV", "G|REC", "F|A", "F|B", "F|C", "F|D", "F|F", "F|Mine", "F|::other::"})
      tree()->expand(at(id));
    // Layout work queued by expanding the rows runs here, so that box() sees their final places.
    QApplication::processEvents();
  }

  ConnectionTree* tree() const { return real->tree(); }
  QWidget* vp() const { return tree()->viewport(); }
  QModelIndex at(const QString& id) const { return real->tree_model().index_of(id); }
  // Gives the first selected row's id, or an empty string when nothing is selected.
  QString selected() const {
    const QModelIndexList sel = tree()->selectionModel()->selectedRows();
    return sel.isEmpty() ? QString() : sel.first().data(ConnectionTreeModel::RowIdRole).toString();
  }
  // A row without a box gives an empty rectangle with its top at 0, and in_row then points near
  // the top of the viewport. Check the box first if the row may be hidden. For a row whose top is
  // 40, in_row with dy = 3 gives the point 60, 43.
  QRect box(const QString& id) const { return tree()->row_box(at(id)).value_or(QRect()); }
  // A point in the row, `dy` px below its top, left in the tree column.
  QPoint in_row(const QString& id, int dy) const { return QPoint(60, box(id).top() + dy); }
  PopupMenu* popup() const { return window->popups().popup(); }

  platform::fake::FakeClock clock;
  // Set by open_list and not owned; tree(), at() and the helpers built on them dereference it
  // without a check.
  ConnectionList* real = nullptr;
};

}  // namespace kelmarin::test
