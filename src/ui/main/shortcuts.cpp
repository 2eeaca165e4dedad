/*
 * Draws the shortcuts of one connection as rows and carries out what their buttons and menu ask.
 * The links live in the store's profile and their passwords in the credential store under
 * `link_key(cid, id)`, so a save or a delete may have to touch both before `persist`. Nothing can
 * be drawn until build_links_tab has made `links_box`, and a changed link is shown by drawing all
 * the rows again. Row callbacks hold their own copy of the link, while the connection is looked up
 * through `current_id` when the action runs.
 */
#include "ui/main/shortcuts.h"

#include "app/texts.h"
#include "data/config_store.h"
#include "data/vault.h"
#include "platform/credentials.h"
#include "ui/dialogs/boxes.h"
#include "ui/links/link_dialog.h"
#include "ui/links/shortcut_rows.h"
#include "ui/look/buttons.h"
#include "ui/look/command_button.h"
#include "ui/look/labels.h"
#include "ui/look/typography.h"
#include "ui/main/connection_list.h"
#include "ui/main/grid_place.h"
#include "ui/main/login_records.h"
#include "ui/main/popup_host.h"
#include "ui/main/shell_parts.h"
#include "ui/main/window_services.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>

#include <exception>
#include <utility>

namespace kelmarin {

namespace {

// Runs `open` on a double-click of the watched label.
class DoubleClick : public QObject {
 public:
  // The watched label is also the parent, so the filter is deleted with its row and nobody has to
  // keep a pointer to it.
  DoubleClick(QWidget* w, std::function<void()> open) : QObject(w), open_(std::move(open)) {
    w->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) {
      open_();
      // True ends the double-click here; other events get false and reach the label as usual.
      return true;
    }
    return false;
  }

 private:
  std::function<void()> open_;
};

}  // namespace

Shortcuts::~Shortcuts() = default;

// None both when nothing is selected and when the list part has not been made, so callers need
// only one check.
std::optional<QString> Shortcuts::current_id() const {
  const ConnectionList* l = services_.parts().list.get();
  return l ? l->current_id() : std::nullopt;
}

// Runs again for a new page after a rebuild, so it only forgets the old rows and does not delete
// them. The spare height goes to grid row 1, which keeps the box in row 0 at the top. The tab
// starts with the empty note until render_links is called with a connection.
void Shortcuts::build_links_tab(QWidget* page, QWidget* strip) {
  page_ = page;
  link_rows_.clear();  // they went with the old page
  QGridLayout* g = make_grid(page);
  g->setColumnStretch(0, 1);
  links_box = new QWidget(page);
  QGridLayout* box = make_grid(links_box);
  box->setColumnStretch(0, 1);
  place(g, links_box, 0, 0, QStringLiteral("nsew"));
  g->setRowStretch(1, 1);

  btn_link_add = new CommandButton(strip, QStringLiteral("add"), T(QStringLiteral("btn_link_add")),
                                   {strip, [this] { add_link(); }});
  btn_link_add->setAccessibleName(T(QStringLiteral("btn_link_add")));
  if (auto* row = qobject_cast<QHBoxLayout*>(strip->layout())) row->insertWidget(0, btn_link_add);
  render_links(std::nullopt);
}

void Shortcuts::set_state(bool enabled) {
  if (btn_link_add) btn_link_add->configure({.state = enabled ? QStringLiteral("normal") : QStringLiteral("disabled")});
}

// Takes the last drawing out of the grid, then fills it again from the store. The exchange empties
// `link_rows_` first, so the list holds only the new widgets afterwards. Without a connection, a
// profile or links, a single caption is drawn and entered in the list too, so the next drawing
// removes it like a row.
void Shortcuts::render_links(const std::optional<QString>& cid) {
  if (!links_box) return;
  // A row's own popup may be what asked for this: its widgets go once that call is done.
  // Only the last drawing's rows: going through every child would take the rows still
  // waiting for deletion again, so a fast walk through the list would grow slower per step.
  for (const QPointer<QWidget>& old : std::exchange(link_rows_, {})) {
    // A row that was deleted in the meantime has turned its QPointer null.
    if (!old) continue;
    old->hide();
    // The old row lives on until its deferred deletion, so it has to leave the layout now or it
    // would share a cell with its successor.
    if (QLayout* l = links_box->layout()) l->removeWidget(old);
    old->deleteLater();
  }
  auto* grid = static_cast<QGridLayout*>(links_box->layout());
  Json links = Json::array();
  if (cid)
    if (const Json* p = services_.store().find_profile(*cid)) links = rec::list(*p, "links");

  if (links.empty()) {
    Label* empty = caption(links_box, T(QStringLiteral("links_empty")), {.wraplength = 300});
    place(grid, empty, 0, 0, QStringLiteral("ew"), {}, Pad(4, 0));
    empty->show();
    link_rows_ << empty;
    return;
  }
  // The rows stand above the strip's Add button, so Tab reaches them just before it. Qt chains
  // only after a widget that takes the focus; one found may be a row on its way out, which is
  // hidden and leaves the chain when it goes.
  QWidget* previous = btn_link_add ? btn_link_add->previousInFocusChain() : nullptr;
  // The chain is a ring, so the walk ends at the Add button at the latest. In that case there is
  // no widget to chain after, and the first row skips its link to `previous`.
  while (previous && previous != btn_link_add && !(previous->focusPolicy() & Qt::TabFocus))
    previous = previous->previousInFocusChain();
  int i = 0;
  for (const Json& ln : links) {
    // An entry that is not an object is drawn as an empty link instead of stopping the loop. The
    // copy is what the row's callbacks capture, so they do not depend on the store's Json staying
    // in place.
    const Json link = ln.is_object() ? ln : Json::object();
    auto* row = new QWidget(links_box);
    link_rows_ << row;
    QGridLayout* r = make_grid(row);
    r->setColumnStretch(1, 1);
    place(grid, row, i++, 0, QStringLiteral("ew"), {}, Pad(2, 2));

    const QString key = link_icon_key(rec::text(link, "type"));
    const Glyph gl = glyph(key);
    auto* icon = new Label(row, gl.character, gl.family ? glyph_font(gl, 16) : FONT(QStringLiteral("body")),
                           {.text_color = role("muted")});
    icon->set_icon(key);
    icon->setFixedWidth(20);
    place(r, icon, 0, 0, {}, Pad(0, 10), {}, 2);

    const QString name = link_row_name(link);
    auto* name_lbl = new Label(row, name, FONT(QStringLiteral("body")), {.justify = Qt::AlignLeft, .elide = true});
    place(r, name_lbl, 0, 1, QStringLiteral("ew"));
    new DoubleClick(name_lbl, [this, link] { open_link(link); });
    Label* addr = caption(row, short_address(rec::text(link, "url")), {.elide = true});
    place(r, addr, 1, 1, QStringLiteral("ew"));

    PushButton* open = icon_button(row, QStringLiteral("open"), {row, [this, link] { open_link(link); }},
                                   QStringLiteral("tip_link_open"), 30, 13);
    open->setAccessibleName(T(QStringLiteral("tip_link_open")) + QStringLiteral(": ") + name);
    place(r, open, 0, 2, {}, Pad(4, 0), {}, 2);
    // Made without a command because the command needs the button's own pointer, to place the menu
    // beside it; the next line supplies it.
    PushButton* more = icon_button(row, QStringLiteral("more"), {}, QStringLiteral("tip_link_more"), 30, 13);
    more->set_command({row, [this, link, more] { link_menu(link, more); }});
    more->setAccessibleName(T(QStringLiteral("tip_link_more")) + QStringLiteral(": ") + name);
    place(r, more, 0, 3, {}, {}, {}, 2);

    row->show();
    // Row by row, each row's open button before its more button.
    if (previous && previous != btn_link_add) QWidget::setTabOrder(previous, open);
    // Two rows give the order `previous`, open 1, more 1, open 2, more 2, and then the Add button.
    QWidget::setTabOrder(open, more);
    previous = more;
  }
}

// Builds the menu from what this link has: the copy entries appear only for a non-empty user and a
// stored password.
void Shortcuts::link_menu(const Json& link, QWidget* button) {
  const std::optional<QString> cid = current_id();
  const QString id = rec::text(link, "id");
  // True only with a connection, which is what allows `*cid` to be read for the password entry
  // below.
  const bool has_pw = cid && !cred_get(link_key(*cid, id)).isEmpty();
  std::vector<PopupEntry> items;
  auto item = [](const QString& key, std::function<void()> command) {
    PopupItem it;
    it.label = T(key);
    it.command = std::move(command);
    return it;
  };
  items.emplace_back(item(QStringLiteral("ctx_link_open"), [this, link] { open_link(link); }));
  const QString user = rec::text(link, "user");
  if (!user.isEmpty())
    items.emplace_back(item(QStringLiteral("ctx_link_copy_user"),
                            [this, user] { services_.copy(user, T(QStringLiteral("w_user"))); }));
  if (has_pw)
    items.emplace_back(item(QStringLiteral("ctx_link_copy_pw"), [this, account = link_key(*cid, id)] {
      // The password is read again at the click, so the open menu holds only the account name and
      // not the secret. The last argument marks the text as secret.
      services_.copy(cred_get(account), T(QStringLiteral("lbl_password")), true);
    }));
  items.emplace_back(std::nullopt);
  items.emplace_back(item(QStringLiteral("ctx_link_edit"), [this, link] { edit_link(link); }));
  items.emplace_back(item(QStringLiteral("ctx_link_delete"), [this, link] { delete_link(link); }));
  // For a button 30 pixels wide the x offset is 30 - 240 = -210, so the menu opens towards the
  // left, 4 pixels below the button.
  const QPoint at = button->mapToGlobal(QPoint(button->width() - 240, button->height() + 4));
  services_.popups().show_popup(items, at, QStringLiteral("link"));
}

void Shortcuts::show_editor(const QString& cid, const std::optional<Json>& link) {
  if (open_editor) {
    open_editor(cid, link);
    return;
  }
  // The dialog hands the connection id back with the link, so the result is stored under the
  // connection it was opened for even if the selection has changed.
  auto* d = new LinkDialog(
      services_.main_window(), cid, link,
      [this](const QString& c, const Json& l, const std::optional<QString>& pw) { save_link(c, l, pw); });
  d->open();
}

void Shortcuts::add_link() {
  if (const std::optional<QString> cid = current_id()) show_editor(*cid, std::nullopt);
}

void Shortcuts::edit_link(const Json& link) {
  if (const std::optional<QString> cid = current_id()) show_editor(*cid, link);
}

// Puts the link into the profile, then updates the password, then persists. A credential store
// that refuses the password does not stop the link from being saved: the error text is kept in
// `note` and added to the final status, which is then shown as an error.
void Shortcuts::save_link(const QString& cid, const Json& link, const std::optional<QString>& password) {
  ConfigStore& store = services_.store();
  const ConnectionList* list = services_.parts().list.get();
  const ConnectionEntry* e = list ? list->model().find(cid) : nullptr;
  Json& profile = ensure_profile(store, cid, e);
  put_link(profile["links"], link);

  QString note;
  if (HAS_KEYRING() && password) {
    const QString account = link_key(cid, rec::text(link, "id"));
    if (password->isEmpty()) {
      cred_del(account);
    } else {
      try {
        cred_set(account, *password);
      } catch (const std::exception& err) {
        note = QString::fromUtf8(err.what());
      }
    }
  }
  const bool saved = services_.persist();
  // The store in memory has changed even if writing it failed, so the rows are redrawn before
  // `saved` is looked at. If another connection is shown by now, its rows stay.
  if (current_id() == cid) render_links(cid);
  if (!saved) return;
  QString text = T(QStringLiteral("st_link_saved"), {{"n", rec::text(link, "name")}});
  if (!note.isEmpty()) text += T(QStringLiteral("st_link_pw_fail"), {{"e", note}});
  services_.set_status(text, !note.isEmpty());
}

void Shortcuts::delete_link(const Json& link) {
  const std::optional<QString> cid = current_id();
  if (!cid) return;
  if (!ask_yes_no(services_.main_window(), T(QStringLiteral("ask_link_delete"), {{"n", rec::text(link, "name")}})))
    return;
  const QString id = rec::text(link, "id");
  // Without a profile or a links entry there is nothing to take out, but the password under this
  // id is still deleted below.
  if (Json* profile = services_.store().find_profile(*cid); profile && profile->contains("links"))
    remove_link((*profile)["links"], id);
  cred_del(link_key(*cid, id));
  services_.persist();
  render_links(*cid);
}

// Opens the link with the client and language of the selected login. Without a login these are
// read from an empty object, so the shortcut can still be opened.
void Shortcuts::open_link(const Json& link) {
  const QString cid = current_id().value_or(QString());
  ConfigStore& store = services_.store();
  const ConnectionList* list = services_.parts().list.get();
  const Json* login = get_login(store, cid, list ? list->current_lid() : std::nullopt);
  const Json& lg = login ? *login : rec::empty_object();
  try {
    const LinkOpened done = open_shortcut(link, cid, rec::text(lg, "client"), rec::text(lg, "language"));
    // Starts as true so that a link with no host to record, or one for which add_rdp_host returns
    // false, is reported as opened without a save.
    bool saved = true;
    if (done.rdp_host) {
      Json hosts = store.get_setting(QStringLiteral("rdp_hosts"), Json::array());
      if (add_rdp_host(hosts, *done.rdp_host)) {
        store.set_setting(QStringLiteral("rdp_hosts"), std::move(hosts));
        saved = services_.persist();
      }
    }
    // A host that could not be written down would escape the purge: that stays in view.
    if (saved) services_.set_status(T(QStringLiteral("st_link_opened"), {{"n", link_row_name(link)}}));
  } catch (const std::exception& err) {
    services_.set_status(T(QStringLiteral("err_link_open"), {{"e", QString::fromUtf8(err.what())}}), true);
  }
}

}  // namespace kelmarin
