#include "ui/main/list_rows.h"

#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "ui/main/connection_model.h"
#include "ui/main/profile_logins.h"
#include "ui/main/recent_logins.h"

#include <algorithm>

namespace kelmarin {

QString colour_tag(const Json* mark) {
  if (!mark || !mark->is_string()) return {};
  const QString name = rec::as_text(*mark);
  return mark_swatch(name).isEmpty() ? QString() : QStringLiteral("col_") + name;
}

namespace {

const QString kStarOn = QString(QChar(0x2605));
const QString kStarOff = QString(QChar(0x2606));

class Builder {
 public:
  explicit Builder(const ListInputs& in) : in_(in) {
    unnamed_ = T(QStringLiteral("unnamed"));
    default_mark_ = QStringLiteral("   ") + T(QStringLiteral("default_mark"));
  }

  ListRows build() {
    const ConnectionModel& model = in_.model;
    out_.searching = !in_.tokens.isEmpty();
    out_.total = static_cast<int>(model.entries.size());

    // Matches, in model order.
    matches_.resize(model.entries.size());
    for (size_t k = 0; k < model.entries.size(); ++k) {
      const ConnectionEntry& e = model.entries[k];
      matches_[k] = match_connection(e, profile_logins(in_.profile_index.find(e.id)), in_.tokens);
      if (!matches_[k]) continue;
      ++out_.matching;
      if (matches_[k]->partial()) out_.partial.insert(e.id);
    }
    out_.rows.reserve(model.entries.size() * 2 + model.folder_order.size() + 16);

    add_favourites();
    if (!out_.searching) add_recent();
    add_folders();

    if (out_.searching)
      out_.count_text = T(QStringLiteral("list_count_filtered"),
                          {{QStringLiteral("m"), QString::number(out_.matching)},
                           {QStringLiteral("n"), QString::number(out_.total)}});
    else
      out_.count_text = T(QStringLiteral("list_count"), {{QStringLiteral("n"), QString::number(out_.total)}});
    return std::move(out_);
  }

 private:
  const std::optional<Match>& match_of(const QString& cid) const {
    return matches_[static_cast<size_t>(in_.model.index.value(cid))];
  }

  // Appends a row under `parent` (-1: the root). A row id met again keeps its first row:
  // -1 comes back and the caller skips the row and what would hang below it.
  int add(ListRow row, int parent) {
    if (out_.by_id.contains(row.id)) return -1;
    const int at = static_cast<int>(out_.rows.size());
    row.parent = parent;
    std::vector<int>& siblings = parent < 0 ? out_.roots : out_.rows[static_cast<size_t>(parent)].children;
    row.row = static_cast<int>(siblings.size());
    siblings.push_back(at);
    out_.by_id.insert(row.id, at);
    if (row.mapped()) out_.iid_map.push_back(at);
    out_.rows.push_back(std::move(row));
    return at;
  }

  int add_group(RowKind kind, const QString& id, const QString& text_key, const QString& icon) {
    ListRow g;
    g.id = id;
    g.kind = kind;
    g.text = T(text_key);
    g.icon = icon;
    g.tags = {QStringLiteral("group")};
    g.open = true;
    return add(std::move(g), -1);
  }

  void add_favourites() {
    std::vector<const ConnectionEntry*> favs;
    for (size_t k = 0; k < in_.model.entries.size(); ++k) {
      const ConnectionEntry& e = in_.model.entries[k];
      if (!matches_[k]) continue;
      const Json* p = in_.profile_index.find(e.id);
      if (p && rec::flag(*p, "favorite")) favs.push_back(&e);
    }
    if (favs.empty()) return;
    std::vector<std::pair<QString, const ConnectionEntry*>> keyed;
    keyed.reserve(favs.size());
    for (const ConnectionEntry* e : favs) keyed.emplace_back(e->name.toLower(), e);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int group = add_group(RowKind::FavGroup, QStringLiteral("G|FAV"), QStringLiteral("fav_group"),
                                QStringLiteral("star"));
    for (const auto& [name, e] : keyed)
      insert_conn(group, RowKind::Favorite, QStringLiteral("V|") + e->id, *e, *match_of(e->id), {});
  }

  void add_recent() {
    const auto recent = recent_logins(in_.profiles, [this](const QString& cid) { return in_.model.contains(cid); });
    if (recent.empty()) return;
    const int group = add_group(RowKind::RecentGroup, QStringLiteral("G|REC"), QStringLiteral("recent_group"),
                                QStringLiteral("clock"));
    for (const RecentLogin& r : recent) {
      const ConnectionEntry& e = *in_.model.find(r.cid);
      const Json* p = in_.profile_index.find(r.cid);
      const QString lid = rec::text(*r.login, "id");
      const QString client = rec::text(*r.login, "client");
      const QString user = rec::text(*r.login, "user");
      ListRow row;
      row.id = QStringLiteral("R|") + r.cid + QLatin1Char('|') + lid;
      row.kind = RowKind::Recent;
      row.text = (e.name.isEmpty() ? unnamed_ : e.name) + QStringLiteral("  \u00B7  ") +
                 (client.isEmpty() ? QStringLiteral("---") : client) + QStringLiteral(" / ") +
                 (user.isEmpty() ? QStringLiteral("?") : user);
      row.icon = QStringLiteral("system");
      row.tags = {QStringLiteral("recent")};
      if (e.is_custom()) row.tags << QStringLiteral("custom");
      if (const QString c = colour_tag(p ? rec::find(*p, "color") : nullptr); !c.isEmpty()) row.tags << c;
      row.values = {QString(), e.sid, client, user};
      row.cid = r.cid;
      row.lid = lid;
      add(std::move(row), group);
    }
  }

  void add_folders() {
    // While searching only the folders on the way to a matching connection show.
    QSet<FolderPath> active;
    if (out_.searching) {
      for (auto it = in_.model.folder_items.cbegin(); it != in_.model.folder_items.cend(); ++it) {
        const bool any = std::any_of(it.value().ids.cbegin(), it.value().ids.cend(),
                                     [this](const QString& cid) { return match_of(cid).has_value(); });
        if (!any) continue;
        for (qsizetype k = 1; k <= it.key().size(); ++k) active.insert(it.key().first(k));
      }
    }
    const Json* colours = in_.folder_colors.is_object() ? &in_.folder_colors : nullptr;
    const QString other = T(QStringLiteral("folder_other"));
    for (const FolderPath& path : in_.model.folder_order) {
      if (path.isEmpty() || (out_.searching && !active.contains(path))) continue;
      const QString key = folder_key(path);
      ListRow f;
      f.id = QStringLiteral("F|") + key;
      f.kind = RowKind::Folder;
      f.text = path == no_folder_path() ? other : path.last();
      f.icon = QStringLiteral("folder");
      f.tags = {QStringLiteral("folder")};
      if (colours)
        if (const QString c = colour_tag(rec::find(*colours, to_std(key))); !c.isEmpty()) f.tags << c;
      f.open = out_.searching || in_.open_iids.contains(f.id);
      f.folder = path;
      int parent = -1;
      if (path.size() > 1) parent = out_.by_id.value(QStringLiteral("F|") + folder_key(path.first(path.size() - 1)), -1);
      // A folder id met again (a name holding the separator) lends its row to the members.
      int row = add(std::move(f), parent);
      if (row < 0) row = out_.by_id.value(QStringLiteral("F|") + key);
      const auto members = in_.model.folder_items.constFind(path);
      if (members == in_.model.folder_items.cend()) continue;
      for (const QString& cid : members->ids) {
        const std::optional<Match>& m = match_of(cid);
        if (!m) continue;
        insert_conn(row, RowKind::Connection, QStringLiteral("C|") + key + QLatin1Char('|') + cid,
                    *in_.model.find(cid), *m, path);
      }
    }
  }

  void insert_conn(int parent, RowKind kind, const QString& iid, const ConnectionEntry& c, const Match& match,
                   const FolderPath& folder) {
    const Json* p = in_.profile_index.find(c.id);
    const bool fav = p && rec::flag(*p, "favorite");
    const Json& logins = profile_logins(p);
    const std::optional<QString> dl = default_lid(p);
    const Json* def = dl ? find_login(p, *dl) : nullptr;
    const qsizetype n = static_cast<qsizetype>(logins.size());
    const QString suffix = n >= 2 ? QStringLiteral(" (+%1)").arg(n - 1) : QString();
    const QString colour = colour_tag(p ? rec::find(*p, "color") : nullptr);

    ListRow row;
    row.id = iid;
    row.kind = kind;
    row.text = c.name.isEmpty() ? unnamed_ : c.name;
    row.icon = QStringLiteral("system");
    row.tags = {QStringLiteral("conn")};
    if (c.is_custom()) row.tags << QStringLiteral("custom");
    if (fav) row.tags << QStringLiteral("fav");
    if (!colour.isEmpty()) row.tags << colour;
    row.open = (out_.searching && match.partial()) || in_.open_iids.contains(iid);
    row.values = {fav ? kStarOn : kStarOff, c.sid, (def ? rec::text(*def, "client") : QString()) + suffix,
                  def ? rec::text(*def, "user") : QString()};
    row.cid = c.id;
    row.folder = folder;
    const int at = add(std::move(row), parent);
    if (at < 0 || n < 2) return;

    for (const Json& l : logins) {
      const QString lid = rec::text(l, "id");
      if (match.partial() && !match.logins.contains(lid)) continue;
      ListRow pr;
      pr.id = iid + QStringLiteral("|L|") + lid;
      pr.kind = RowKind::Profile;
      pr.text = login_label(l);
      if (dl && lid == *dl) pr.text += default_mark_;
      pr.icon = QStringLiteral("person");
      pr.tags = {QStringLiteral("login")};
      if (!colour.isEmpty()) pr.tags << colour;
      pr.values = {QString(), QString(), rec::text(l, "client"), rec::text(l, "user")};
      pr.cid = c.id;
      pr.lid = lid;
      pr.folder = folder;
      add(std::move(pr), at);
    }
  }

  const ListInputs& in_;
  ListRows out_;
  std::vector<std::optional<Match>> matches_;
  QString unnamed_;
  QString default_mark_;
};

bool none_or_empty(const std::optional<QString>& s) { return !s || s->isEmpty(); }

}  // namespace

ListRows build_list_rows(const ListInputs& in) { return Builder(in).build(); }

ListSelection choose_selection(const ListRows& rows, const ProfileIndex& profiles,
                               const std::optional<QString>& selected_before, const std::optional<QString>& current_id,
                               const std::optional<QString>& current_lid) {
  const std::optional<QString> cur = none_or_empty(current_id) ? std::nullopt : current_id;
  const std::optional<QString> cur_lid = none_or_empty(current_lid) ? std::nullopt : current_lid;
  int target = -1;
  if (selected_before && cur) {
    const auto it = rows.by_id.constFind(*selected_before);
    if (it != rows.by_id.constEnd()) {
      const ListRow& r = rows.rows[static_cast<size_t>(*it)];
      if (r.mapped() && r.cid == *cur && (!r.lid || r.lid == cur_lid)) target = *it;
    }
  }
  if (target < 0 && cur) {
    for (int i : rows.iid_map) {
      const ListRow& r = rows.rows[static_cast<size_t>(i)];
      if (r.cid == *cur && r.lid == cur_lid) {
        target = i;
        break;
      }
    }
    if (target < 0)
      for (int i : rows.iid_map) {
        const ListRow& r = rows.rows[static_cast<size_t>(i)];
        if (r.cid == *cur && !r.lid) {
          target = i;
          break;
        }
      }
  }
  if (target < 0 && rows.searching) {
    for (int i : rows.iid_map) {
      const ListRow& r = rows.rows[static_cast<size_t>(i)];
      if (r.lid) continue;
      target = i;
      if (rows.partial.contains(r.cid) && !r.children.empty()) target = r.children.front();
      break;
    }
  }
  ListSelection sel;
  if (target < 0) return sel;
  const ListRow& r = rows.rows[static_cast<size_t>(target)];
  sel.row = target;
  sel.cid = r.cid;
  if (r.lid) {
    sel.lid = r.lid;
  } else {
    const Json* p = profiles.find(r.cid);
    if (cur && r.cid == *cur && cur_lid && find_login(p, *cur_lid))
      sel.lid = cur_lid;
    else
      sel.lid = default_lid(p);
  }
  return sel;
}

}  // namespace kelmarin
