/*
 * Changes favourite flags and colour marks in the config store, then saves and refreshes the list
 * so the rows show the new state. A connection's marks live in its profile, while folder colours
 * share one setting keyed by folder. The colour popup is filled from the stored mark, and each of
 * its commands leads back to the method that stores a colour.
 */
#include "ui/main/marks.h"

#include "app/constants.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "ui/look/kit.h"
#include "ui/main/connection_list.h"
#include "ui/main/details_panel.h"
#include "ui/main/login_records.h"
#include "ui/main/popup_host.h"
#include "ui/main/shell_parts.h"
#include "ui/main/window_services.h"

#include <QCursor>

namespace kelmarin {

namespace {
constexpr int COLOR_MENU_DELAY_MS = 20;
}

void Marks::toggle_favorite(const QString& cid) {
  ConnectionList* list = services_.parts().list.get();
  // An id the model lacks ends here, before anything is stored.
  const ConnectionEntry* e = list ? list->model().find(cid) : nullptr;
  if (!e) return;
  // Copied because the status message needs it after the list has been refreshed; `e` is not used
  // past that point.
  const QString name = e->name;
  ConfigStore& store = services_.store();
  const Json* profile = store.find_profile(cid);
  // A missing profile or flag counts as off, so the first toggle switches it on.
  const bool on = !(profile && rec::flag(*profile, "favorite"));
  Json fields = Json::object();
  fields["name"] = name.toStdString();
  fields["sid"] = e->sid.toStdString();
  fields["favorite"] = on;
  store.update_profile(cid, fields);
  const bool saved = services_.persist();
  if (list->current_id() != cid) list->set_current(cid, default_lid(store, cid));
  list->refresh_list();
  // A failed save keeps its message in view: the change is in memory only.
  if (saved)
    services_.set_status(T(on ? QStringLiteral("st_fav_added") : QStringLiteral("st_fav_removed"), {{"n", name}}));
}

void Marks::on_fav_button() {
  ConnectionList* list = services_.parts().list.get();
  DetailsPanel* details = services_.parts().details.get();
  if (!list || !details || !list->current_id()) return;
  // Copied, since the toggle below may change the current connection while the id is still in use.
  const QString cid = *list->current_id();
  // The shown flag flips first and is then compared with the store. Stored on and shown on: it
  // flips to off, differs, and is toggled. Stored on but shown off: it flips to on, matches, and
  // nothing is written.
  details->set_fav_var(!details->fav_var());
  const Json* profile = services_.store().find_profile(cid);
  const bool stored = profile && rec::flag(*profile, "favorite");
  if (stored != details->fav_var()) details->toggle_favorite(cid);
}

std::optional<QString> Marks::color_of(const QString& kind, const QString& key) const {
  const ConfigStore& store = services_.store();
  const Json* mark = nullptr;
  // Declared out here because `mark` may point into it until the text is read at the end; inside
  // the branch it would be destroyed too early.
  Json colours;
  if (kind == CONN) {
    const Json* profiles = &store.profiles();
    if (profiles->is_object())
      if (const Json* p = rec::find(*profiles, key.toStdString()); p && p->is_object()) mark = rec::find(*p, "color");
  } else {
    colours = store.get_setting(QStringLiteral("folder_colors"), Json::object());
    if (colours.is_object()) mark = rec::find(colours, key.toStdString());
  }
  // A null value counts as no mark. An empty text is passed on as it is, so callers have to test
  // for it too.
  if (!mark || mark->is_null()) return std::nullopt;
  return rec::as_text(*mark);
}

std::vector<PopupEntry> Marks::color_items(const QString& kind, const QString& key) {
  const std::optional<QString> cur = color_of(kind, key);
  std::vector<PopupEntry> items;
  PopupItem none;
  none.label = T(QStringLiteral("color_none"));
  none.swatch = QStringLiteral("transparent");
  none.checked = !cur || cur->isEmpty();
  none.command = [this, kind, key] { set_color(kind, key, std::nullopt); };
  items.emplace_back(std::move(none));
  for (const MarkColor& m : mark_colors()) {
    PopupItem item;
    item.label = T(QStringLiteral("color_") + m.name);
    item.swatch = m.swatch;
    // False for each row when nothing is stored; a stored name that is not among the marks leaves
    // the whole menu unchecked.
    item.checked = cur == m.name;
    item.command = [this, kind, key, name = m.name] { set_color(kind, key, name); };
    items.emplace_back(std::move(item));
  }
  return items;
}

void Marks::open_color_menu(const QString& kind, const QString& key, std::optional<QPoint> at) {
  // The entries, and with them the check mark, are fixed now and not when the delay ends.
  const std::vector<PopupEntry> items = color_items(kind, key);
  // Where the pointer is when the command runs, not when the popup opens.
  const QPoint pos = at.value_or(QCursor::pos());
  WindowServices& services = services_;
  after(services.main_window(), COLOR_MENU_DELAY_MS,
        [&services, items, pos] { services.popups().show_popup(items, pos, QStringLiteral("color")); });
}

void Marks::set_color(const QString& kind, const QString& key, const std::optional<QString>& color) {
  ConfigStore& store = services_.store();
  const bool marked = color && !color->isEmpty();
  if (kind == CONN) {
    const ConnectionList* list = services_.parts().list.get();
    const ConnectionEntry* e = list ? list->model().find(key) : nullptr;
    // The profile comes back by reference, so the lines below change it in place. `e` may be null
    // when the list does not hold the connection.
    Json& profile = ensure_profile(store, key, e);
    if (marked) profile["color"] = color->toStdString();
    else profile.erase("color");
  } else {
    // Unlike the profile, this is a copy: the change takes effect only through set_setting below.
    Json colours = store.get_setting(QStringLiteral("folder_colors"), Json::object());
    // A setting of another type is replaced by an empty object, because a colour can be stored by
    // key only in an object.
    if (!colours.is_object()) colours = Json::object();
    if (marked) colours[key.toStdString()] = color->toStdString();
    else colours.erase(key.toStdString());
    store.set_setting(QStringLiteral("folder_colors"), std::move(colours));
  }
  services_.persist();
  if (ConnectionList* list = services_.parts().list.get()) list->refresh_list();
}

}  // namespace kelmarin
