#include "ui/main/list_rows.h"

#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "ui/main/connection_model.h"
#include "ui/main/profile_logins.h"
#include "ui/main/recent_logins.h"

#include <algorithm>

namespace kelmarin {

namespace {

// The position of a colour mark among the eight, or -1 for anything that is no mark name.
int mark_index(const Json* mark) {
  if (!mark || !mark->is_string()) return -1;
  const std::string& name = mark->get_ref<const std::string&>();
  const auto& marks = mark_colors();
  for (size_t i = 0; i < marks.size(); ++i)
    if (marks[i].name == QLatin1String(name.data(), static_cast<qsizetype>(name.size()))) return static_cast<int>(i);
  return -1;
}

}  // namespace

QString colour_tag(const Json* mark) {
  const int i = mark_index(mark);
  return i < 0 ? QString() : QStringLiteral("col_") + mark_colors()[static_cast<size_t>(i)].name;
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
    // Each connection's profile and match are looked up once; rows then go by position.
    matches_.resize(model.entries.size());
    profiles_.resize(model.entries.size());
    for (size_t k = 0; k < model.entries.size(); ++k) {
      const ConnectionEntry& e = model.entries[k];
      profiles_[k] = in_.profile_index.find(e.id);
      matches_[k] = match_connection(e, profile_logins(profiles_[k]), in_.tokens);
      if (!matches_[k]) continue;
      ++out_.matching;
      if (matches_[k]->partial()) out_.partial.insert(e.id);
    }
    const size_t expected = model.entries.size() * 2 + model.folder_order.size() + 16;
    out_.rows.reserve(expected);
    out_.by_id.reserve(static_cast<qsizetype>(expected));
    out_.iid_map.reserve(expected);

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
  size_t position(const QString& cid) const { return static_cast<size_t>(in_.model.index.value(cid)); }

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
    std::vector<std::pair<QString, size_t>> keyed;
    for (size_t k = 0; k < in_.model.entries.size(); ++k)
      if (matches_[k] && profiles_[k] && rec::flag(*profiles_[k], "favorite"))
        keyed.emplace_back(in_.model.entries[k].name.toLower(), k);
    if (keyed.empty()) return;
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int group = add_group(RowKind::FavGroup, QStringLiteral("G|FAV"), QStringLiteral("fav_group"),
                                QStringLiteral("star"));
    for (const auto& [name, k] : keyed)
      insert_conn(group, RowKind::Favorite, QStringLiteral("V|") + in_.model.entries[k].id, k, {});
  }

  void add_recent() {
    const auto recent = recent_logins(in_.profiles, [this](const QString& cid) { return in_.model.contains(cid); });
    if (recent.empty()) return;
    const int group = add_group(RowKind::RecentGroup, QStringLiteral("G|REC"), QStringLiteral("recent_group"),
                                QStringLiteral("clock"));
    for (const RecentLogin& r : recent) {
      const size_t k = position(r.cid);
      const ConnectionEntry& e = in_.model.entries[k];
      const Json* p = profiles_[k];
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
      row.tags = tags(Recent, e.is_custom(), false, mark_index(p ? rec::find(*p, "color") : nullptr));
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
                                     [this](const QString& cid) { return matches_[position(cid)].has_value(); });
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
      f.tags = tags(Folder, false, false, colours ? mark_index(rec::find(*colours, to_std(key))) : -1);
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
        const size_t k = position(cid);
        if (!matches_[k]) continue;
        insert_conn(row, RowKind::Connection, QStringLiteral("C|") + key + QLatin1Char('|') + cid, k, path);
      }
    }
  }

  void insert_conn(int parent, RowKind kind, const QString& iid, size_t k, const FolderPath& folder) {
    const ConnectionEntry& c = in_.model.entries[k];
    const Match& match = *matches_[k];
    const Json* p = profiles_[k];
    const bool fav = p && rec::flag(*p, "favorite");
    const Json& logins = profile_logins(p);
    const std::optional<QString> dl = default_lid(p);
    const Json* def = dl ? find_login(p, *dl) : nullptr;
    const qsizetype n = static_cast<qsizetype>(logins.size());
    const QString suffix = n >= 2 ? QStringLiteral(" (+%1)").arg(n - 1) : QString();
    const int mark = mark_index(p ? rec::find(*p, "color") : nullptr);

    ListRow row;
    row.id = iid;
    row.kind = kind;
    row.text = c.name.isEmpty() ? unnamed_ : c.name;
    row.icon = QStringLiteral("system");
    row.tags = tags(Conn, c.is_custom(), fav, mark);
    row.open = (out_.searching && match.partial()) || in_.open_iids.contains(iid);
    row.values[ColFav] = fav ? kStarOn : kStarOff;
    row.values[ColSid] = c.sid;
    if (def) {
      row.values[ColClient] = rec::text(*def, "client");
      row.values[ColUser] = rec::text(*def, "user");
    }
    if (!suffix.isEmpty()) row.values[ColClient] += suffix;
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
      pr.tags = tags(Login, false, false, mark);
      pr.values = {QString(), QString(), rec::text(l, "client"), rec::text(l, "user")};
      pr.cid = c.id;
      pr.lid = lid;
      pr.folder = folder;
      add(std::move(pr), at);
    }
  }

  // Rows share their tag lists: the few combinations are made once per rebuild.
  enum First { Conn, Recent, Login, Folder, FirstCount };
  const QStringList& tags(First first, bool custom, bool fav, int mark) {
    static const char* const names[] = {"conn", "recent", "login", "folder"};
    QStringList& slot = tag_cache_[((first * 2 + custom) * 2 + fav) * 9 + (mark + 1)];
    if (slot.isEmpty()) {
      slot << QString::fromLatin1(names[first]);
      if (custom) slot << QStringLiteral("custom");
      if (fav) slot << QStringLiteral("fav");
      if (mark >= 0) slot << QStringLiteral("col_") + mark_colors()[static_cast<size_t>(mark)].name;
    }
    return slot;
  }

  const ListInputs& in_;
  ListRows out_;
  std::array<QStringList, FirstCount * 2 * 2 * 9> tag_cache_;
  std::vector<std::optional<Match>> matches_;
  std::vector<const Json*> profiles_;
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
