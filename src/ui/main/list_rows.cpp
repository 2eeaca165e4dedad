#include "ui/main/list_rows.h"

#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "ui/main/connection_model.h"
#include "ui/main/profile_logins.h"
#include "ui/main/recent_logins.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>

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

// A row id from its pieces in one allocation: a rebuild makes one per row.
QString joined(std::initializer_list<QStringView> parts) {
  qsizetype n = 0;
  for (QStringView p : parts) n += p.size();
  QString out(n, Qt::Uninitialized);
  QChar* at = out.data();
  for (QStringView p : parts) {
    std::copy(p.begin(), p.end(), at);
    at += p.size();
  }
  return out;
}

// One stored value as the rows read it: text, or none (absent or of another kind).
struct StoredText {
  bool text = false;
  std::string bytes;

  static const Json* text_at(const Json& obj, std::string_view key) {
    const Json* v = rec::find(obj, key);
    return v && v->is_string() ? v : nullptr;
  }
  bool same(const Json* v) const { return v ? text && v->get_ref<const std::string&>() == bytes : !text; }
  void set(const Json* v) {
    text = v != nullptr;
    bytes = v ? v->get_ref<const std::string&>() : std::string();
  }
};

constexpr std::array<std::string_view, 4> kLoginKeys = {"id", "client", "user", "language"};

// What a row shows of one login.
struct LoginTexts {
  std::array<StoredText, kLoginKeys.size()> from;
  QString id;
  QString client;
  QString user;
  QString label;  // the profile row's text
};

// The rows of one placement of a connection: its row and, with two logins or more, a row
// per login, with the hashes of their ids.
struct Placement {
  RowTexts conn;
  struct Login {
    RowTexts texts;
    size_t hash = 0;
  };
  std::vector<Login> logins;
};

}  // namespace

const RowTexts& ListRow::t() const {
  static const RowTexts none;
  return texts ? *texts : none;
}

RowTexts& ListRow::edit() {
  // Every RowTexts is made as a changeable object; one no other row shares is changed in place.
  if (!texts || texts.use_count() > 1) texts = std::make_shared<RowTexts>(texts ? *texts : RowTexts{});
  return const_cast<RowTexts&>(*texts);
}

struct RowCache::Parts {
  // The rows' texts of one connection with a stored profile.
  struct Conn {
    bool made = false;
    StoredText default_login;  // read only with two logins or more
    std::vector<LoginTexts> logins;
    int def = -1;          // the default login
    QString client, user;  // the connection row's columns
    uint64_t made_as = 0;  // unique to each making of these texts; 0: no profile
  };
  // By position in the model; only connections with a profile have one.
  std::vector<std::unique_ptr<Conn>> conns;
  uint64_t makings = 0;

  // A placement's rows, kept for as long as what they were made of reads the same: the
  // entry's texts (compared by their shared data first), the row id and folder, the star
  // and colour mark, and the logins' texts by their making.
  struct Placed {
    std::shared_ptr<Placement> rows;
    uint64_t made_as = 0;
    RowKind kind = RowKind::Connection;
    bool custom = false;
    bool fav = false;
    int mark = -1;
  };
  // Most connections stand in one folder: that placement needs no list of its own.
  struct Placements {
    Placed first;
    std::vector<Placed> more;
  };
  std::vector<Placements> placed;  // by position in the model

  // The texts of the language the rows were made in.
  QString unnamed;
  QString default_mark;
};

RowCache::RowCache() : parts_(std::make_unique<Parts>()) {}
RowCache::~RowCache() = default;
RowCache::RowCache(RowCache&&) noexcept = default;
RowCache& RowCache::operator=(RowCache&&) noexcept = default;
void RowCache::clear() { parts_ = std::make_unique<Parts>(); }

namespace {

using ConnTexts = RowCache::Parts::Conn;

class Builder {
 public:
  explicit Builder(const ListInputs& in) : in_(in), cache_(in.cache ? in.cache->parts() : own_cache_.parts()) {
    // The rows recorded open are few, the rows asked about many and their hashes known.
    open_.reserve(static_cast<size_t>(in.open_iids.size()));
    for (const QString& id : in.open_iids) open_.insert(id, 0);
    const QString unnamed = T(QStringLiteral("unnamed"));
    const QString mark = QStringLiteral("   ") + T(QStringLiteral("default_mark"));
    // Rows made in another language are made again. These texts are kept here, not made
    // per rebuild, so that their data stays the same and a kept row's text is told by it.
    if (cache_.unnamed != unnamed || cache_.default_mark != mark) {
      cache_.conns.clear();
      cache_.placed.clear();
      cache_.unnamed = unnamed;
      cache_.default_mark = mark;
    }
    unnamed_ = cache_.unnamed;
    default_mark_ = cache_.default_mark;
  }

  ListRows build() {
    const ConnectionModel& model = in_.model;
    out_.searching = !in_.tokens.isEmpty();
    out_.total = static_cast<int>(model.entries.size());

    // Matches, in model order.
    // Each connection's profile and match are looked up once; rows then go by position.
    matches_.resize(model.entries.size());
    profiles_.assign(model.entries.size(), nullptr);
    looks_.assign(model.entries.size(), Look{});
    cache_.conns.resize(model.entries.size());
    cache_.placed.resize(model.entries.size());
    // Far fewer connections have a profile than the model holds.
    for (auto it = in_.profile_index.all().cbegin(); it != in_.profile_index.all().cend(); ++it)
      if (const auto k = model.index.constFind(it.key()); k != model.index.cend())
        profiles_[static_cast<size_t>(*k)] = it.value();
    // The rows are counted on the way (each placement with its profile rows, the favourite
    // among them), so that the records are made where they stay.
    size_t expected = model.folder_order.size() + 16;
    for (size_t k = 0; k < model.entries.size(); ++k) {
      const ConnectionEntry& e = model.entries[k];
      const Json& logins = profile_logins(profiles_[k]);
      matches_[k] = match_connection(e, logins, in_.tokens);
      if (!matches_[k]) continue;
      ++out_.matching;
      if (matches_[k]->partial()) out_.partial.insert(e.id);
      const size_t n = logins.size();
      expected += (n >= 2 ? n + 1 : 1) * (static_cast<size_t>(e.folders.size()) + 1);
    }
    out_.rows.reserve(expected);
    out_.by_id.reserve(expected);
    out_.iid_map.reserve(expected);

    add_favourites();
    if (!out_.searching) add_recent();
    add_folders();

    if (out_.searching)
      out_.count_text = T(QStringLiteral("list_count_filtered"), {{QStringLiteral("m"), QString::number(out_.matching)},
                                                                  {QStringLiteral("n"), QString::number(out_.total)}});
    else out_.count_text = T(QStringLiteral("list_count"), {{QStringLiteral("n"), QString::number(out_.total)}});
    return std::move(out_);
  }

 private:
  size_t position(const QString& cid) const { return static_cast<size_t>(in_.model.index.value(cid)); }

  // A new row at the end, filled by the caller and then placed by commit().
  ListRow& fresh() { return out_.rows.emplace_back(); }

  // Places the row fresh() gave under `parent` (-1: the root). A row id met again keeps
  // its first row: the new one goes, -1 comes back and the caller skips what would hang
  // below it. `hash` is RowIdMap::hash_of the row's id.
  int commit(int parent) { return commit(parent, RowIdMap::hash_of(out_.rows.back().id())); }
  int commit(int parent, size_t hash) {
    const int at = static_cast<int>(out_.rows.size()) - 1;
    ListRow& row = out_.rows.back();
    if (out_.by_id.insert_new(row.id(), hash, at) >= 0) {
      out_.rows.pop_back();
      return -1;
    }
    row.parent = parent;
    std::vector<int>& siblings = parent < 0 ? out_.roots : out_.rows[static_cast<size_t>(parent)].children;
    row.row = static_cast<int>(siblings.size());
    siblings.push_back(at);
    if (out_.rows[static_cast<size_t>(at)].mapped()) out_.iid_map.push_back(at);
    return at;
  }

  int add_group(RowKind kind, const QString& id, const QString& text_key, const QString& icon) {
    ListRow& g = fresh();
    g.kind = kind;
    g.open = true;
    RowTexts& t = g.edit();
    t.id = id;
    t.text = T(text_key);
    t.icon = icon;
    t.tags = {QStringLiteral("group")};
    return commit(-1);
  }

  void add_favourites() {
    std::vector<std::pair<QString, size_t>> keyed;
    for (size_t k = 0; k < in_.model.entries.size(); ++k)
      if (matches_[k] && profiles_[k] && look_of(k).fav)
        keyed.emplace_back(in_.model.entries[k].name.toLower(), k);
    if (keyed.empty()) return;
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int group =
        add_group(RowKind::FavGroup, QStringLiteral("G|FAV"), QStringLiteral("fav_group"), QStringLiteral("star"));
    for (const auto& [name, k] : keyed)
      insert_conn(group, RowKind::Favorite, joined({u"V|", in_.model.entries[k].id}), k, {}, std::nullopt);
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
      ListRow& row = fresh();
      row.kind = RowKind::Recent;
      RowTexts& t = row.edit();
      t.id = joined({u"R|", r.cid, u"|", lid});
      t.text = (e.name.isEmpty() ? unnamed_ : e.name) + QStringLiteral("  \u00B7  ") +
               (client.isEmpty() ? QStringLiteral("---") : client) + QStringLiteral(" / ") +
               (user.isEmpty() ? QStringLiteral("?") : user);
      t.icon = QStringLiteral("system");
      t.tags = tags(Recent, e.is_custom(), false, mark_index(p ? rec::find(*p, "color") : nullptr));
      t.values = {QString(), e.sid, client, user};
      t.cid = r.cid;
      t.lid = lid;
      commit(group);
    }
  }

  void add_folders() {
    // While searching only the folders on the way to a matching connection show.
    QSet<FolderPath> active;
    if (out_.searching) {
      for (auto it = in_.model.folder_items.cbegin(); it != in_.model.folder_items.cend(); ++it) {
        const FolderMembers& m = it.value();
        const bool any = m.rows_current()
                             ? std::any_of(m.positions.cbegin(), m.positions.cend(),
                                           [this](qsizetype k) { return matches_[static_cast<size_t>(k)].has_value(); })
                             : std::any_of(m.ids.cbegin(), m.ids.cend(),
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
      ListRow& f = fresh();
      f.kind = RowKind::Folder;
      RowTexts& t = f.edit();
      t.id = joined({u"F|", key});
      t.text = path == no_folder_path() ? other : path.last();
      t.icon = QStringLiteral("folder");
      t.tags = tags(Folder, false, false, colours ? mark_index(rec::find(*colours, to_std(key))) : -1);
      t.folder = path;
      f.open = out_.searching || in_.open_iids.contains(t.id);
      int parent = -1;
      // The parent's key is this key without its last name: keys join the names.
      if (path.size() > 1)
        parent = out_.by_id.value(joined({u"F|", QStringView(key).first(key.size() - path.last().size() - 1)}), -1);
      // A folder id met again (a name holding the separator) lends its row to the members.
      const QString fid = t.id;
      int row = commit(parent);
      if (row < 0) row = out_.by_id.value(fid);
      const auto members = in_.model.folder_items.constFind(path);
      if (members == in_.model.folder_items.cend()) continue;
      const bool indexed = members->rows_current();
      for (qsizetype j = 0; j < members->ids.size(); ++j) {
        const QString& cid = members->ids[j];
        const size_t k = indexed ? static_cast<size_t>(members->positions[static_cast<size_t>(j)]) : position(cid);
        if (!matches_[k]) continue;
        if (indexed)
          insert_conn(row, RowKind::Connection, members->row_ids[j], k, path,
                      members->row_hashes[static_cast<size_t>(j)]);
        else insert_conn(row, RowKind::Connection, connection_row_id(key, cid), k, path, std::nullopt);
      }
    }
  }

  // Clients, users and languages repeat across thousands of logins, and so do the texts
  // made of them: each is made once per rebuild and shared by its rows.
  QString shared(const Json& login, std::string_view key) {
    const Json* v = rec::find(login, key);
    if (!v || !v->is_string()) return {};
    const std::string& s = v->get_ref<const std::string&>();
    auto it = texts_.find(std::string_view(s));
    if (it == texts_.end())
      it = texts_.emplace(std::string_view(s), QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))).first;
    return it->second;
  }

  // The profile row's label, with the default's mark.
  QString label(const Json& login, const LoginTexts& l, bool is_default) {
    const QString language = shared(login, "language");
    const LabelKey key{l.client.constData(), l.user.constData(), language.constData(), is_default};
    auto it = labels_.find(key);
    if (it == labels_.end()) {
      QString text = login_label(l.client, l.user, language);
      if (is_default) text += default_mark_;
      it = labels_.emplace(key, std::move(text)).first;
    }
    return it->second;
  }

  // The client column of a connection with n more logins: "100 (+2)".
  QString client_with_more(const QString& client, qsizetype n) {
    const std::pair<const QChar*, qsizetype> key{client.constData(), n};
    auto it = more_.find(key);
    if (it == more_.end()) it = more_.emplace(key, client + QStringLiteral(" (+%1)").arg(n)).first;
    return it->second;
  }

  // The logins' texts of connection k, as cached when its profile still reads the same.
  // A connection in two folders, or a favourite, is placed more than once a rebuild; its
  // profile is compared with the cache only the first time.
  const ConnTexts& conn_texts(size_t k) {
    static const ConnTexts none;
    const Json* p = profiles_[k];
    if (!p) return none;
    std::unique_ptr<ConnTexts>& slot = cache_.conns[k];
    if (slot && looks_[k].texts_checked) return *slot;
    looks_[k].texts_checked = true;
    if (!slot) slot = std::make_unique<ConnTexts>();
    ConnTexts& t = *slot;
    const Json& logins = profile_logins(p);
    const Json* named = logins.size() >= 2 ? StoredText::text_at(*p, "default_login") : nullptr;
    if (!t.made || !reads_same(t, logins, named)) make_conn_texts(t, logins, named);
    return t;
  }

  static bool reads_same(const ConnTexts& t, const Json& logins, const Json* named) {
    if (t.logins.size() != logins.size() || !t.default_login.same(named)) return false;
    for (size_t i = 0; i < t.logins.size(); ++i)
      for (size_t f = 0; f < kLoginKeys.size(); ++f)
        if (!t.logins[i].from[f].same(StoredText::text_at(logins[i], kLoginKeys[f]))) return false;
    return true;
  }

  void make_conn_texts(ConnTexts& t, const Json& logins, const Json* named) {
    t = ConnTexts{};
    t.made = true;
    t.made_as = ++cache_.makings;
    t.default_login.set(named);
    const qsizetype n = static_cast<qsizetype>(logins.size());
    t.logins.reserve(logins.size());
    for (const Json& l : logins) {
      LoginTexts& x = t.logins.emplace_back();
      for (size_t f = 0; f < kLoginKeys.size(); ++f) x.from[f].set(StoredText::text_at(l, kLoginKeys[f]));
      x.id = rec::text(l, "id");
      x.client = shared(l, "client");
      x.user = shared(l, "user");
    }
    if (t.logins.empty()) return;
    // The stored default when a login has that id, else the first login.
    const QString wanted = named ? rec::as_text(*named) : QString();
    t.def = 0;
    if (!wanted.isEmpty())
      for (size_t i = 0; i < t.logins.size(); ++i)
        if (t.logins[i].id == wanted) {
          t.def = static_cast<int>(i);
          break;
        }
    const LoginTexts& def = t.logins[static_cast<size_t>(t.def)];
    t.client = n >= 2 ? client_with_more(def.client, n - 1) : def.client;
    t.user = def.user;
    if (n < 2) return;
    for (size_t i = 0; i < t.logins.size(); ++i)
      t.logins[i].label = label(logins[i], t.logins[i], static_cast<int>(i) == t.def);
  }

  // The star and colour mark of connection k, read once a rebuild.
  struct Look {
    bool known = false;
    bool texts_checked = false;  // its cached texts compared with the profile
    bool fav = false;
    int mark = -1;
    int placed = 0;  // placements made so far this rebuild
  };
  // `a` is a kept row's copy, so its data cannot be freed and reused while the two are
  // compared: the same data is the same text, and only other data needs comparing.
  static bool same(const QString& a, const QString& b) { return a.constData() == b.constData() || a == b; }
  static bool same(const FolderPath& a, const FolderPath& b) { return a.constData() == b.constData() || a == b; }

  // The rows of placing connection k as `iid` in `folder`: those kept when everything they
  // show still reads the same, else made anew.
  std::shared_ptr<Placement> placement(size_t k, RowKind kind, const QString& iid, const FolderPath& folder,
                                       const Look& look, const ConnTexts& t) {
    const ConnectionEntry& c = in_.model.entries[k];
    const QString& text = c.name.isEmpty() ? unnamed_ : c.name;
    const bool custom = c.is_custom();
    const auto fits = [&](const RowCache::Parts::Placed& p) {
      if (!p.rows || p.kind != kind || p.made_as != t.made_as || p.fav != look.fav || p.mark != look.mark ||
          p.custom != custom)
        return false;
      const RowTexts& r = p.rows->conn;
      return same(r.id, iid) && same(r.text, text) && same(r.values[ColSid], c.sid) && same(r.cid, c.id) &&
             same(r.folder, folder);
    };
    // A rebuild places a connection in the same order each time (favourite first, then
    // its folders): the first placement has a slot of its own, the others a short list.
    RowCache::Parts::Placements& all = cache_.placed[k];
    const bool first = looks_[k].placed++ == 0;
    if (first && fits(all.first)) return all.first.rows;
    if (!first)
      for (const RowCache::Parts::Placed& p : all.more)
        if (fits(p)) return p.rows;

    auto made = std::make_shared<Placement>();
    RowTexts& r = made->conn;
    r.id = iid;
    r.text = text;
    r.icon = QStringLiteral("system");
    r.tags = tags(Conn, custom, look.fav, look.mark);
    r.values[ColFav] = look.fav ? kStarOn : kStarOff;
    r.values[ColSid] = c.sid;
    r.values[ColClient] = t.client;
    r.values[ColUser] = t.user;
    r.cid = c.id;
    r.folder = folder;
    if (t.logins.size() >= 2) {
      made->logins.reserve(t.logins.size());
      const QStringList& tag_list = tags(Login, false, false, look.mark);
      for (const LoginTexts& l : t.logins) {
        Placement::Login& pl = made->logins.emplace_back();
        RowTexts& pr = pl.texts;
        pr.id = joined({iid, u"|L|", l.id});
        pl.hash = RowIdMap::hash_of(pr.id);
        pr.text = l.label;
        pr.icon = QStringLiteral("person");
        pr.tags = tag_list;
        pr.values[ColClient] = l.client;
        pr.values[ColUser] = l.user;
        pr.cid = c.id;
        pr.lid = l.id;
        pr.folder = folder;
      }
    }
    const RowCache::Parts::Placed placed{made, t.made_as, kind, custom, look.fav, look.mark};
    if (first) {
      all.first = placed;
    } else {
      // Placements of an earlier folder order or star may pile up: let go of them now and then.
      if (all.more.size() >= 8) all.more.clear();
      all.more.push_back(placed);
    }
    return made;
  }

  // `hash`: RowIdMap::hash_of `iid` when known.
  void insert_conn(int parent, RowKind kind, const QString& iid, size_t k, const FolderPath& folder,
                   std::optional<size_t> hash) {
    const Match& match = *matches_[k];
    const Look& look = look_of(k);
    const ConnTexts& t = conn_texts(k);
    const std::shared_ptr<Placement> p = placement(k, kind, iid, folder, look, t);

    ListRow& row = fresh();
    row.kind = kind;
    row.texts = std::shared_ptr<const RowTexts>(p, &p->conn);
    row.open = (out_.searching && match.partial()) ||
               (hash ? open_.value(QStringView(iid), *hash) >= 0 : in_.open_iids.contains(iid));
    const int at = hash ? commit(parent, *hash) : commit(parent);
    if (at < 0 || p->logins.empty()) return;
    out_.rows[static_cast<size_t>(at)].children.reserve(p->logins.size());

    for (size_t i = 0; i < p->logins.size(); ++i) {
      const Placement::Login& l = p->logins[i];
      if (match.partial() && !match.logins.contains(*l.texts.lid)) continue;
      ListRow& pr = fresh();
      pr.kind = RowKind::Profile;
      pr.texts = std::shared_ptr<const RowTexts>(p, &l.texts);
      commit(at, l.hash);
    }
  }

  const Look& look_of(size_t k) {
    Look& l = looks_[k];
    if (l.known) return l;
    l.known = true;
    const Json* p = profiles_[k];
    l.fav = p && rec::flag(*p, "favorite");
    l.mark = mark_index(p ? rec::find(*p, "color") : nullptr);
    return l;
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
  RowCache own_cache_;
  RowCache::Parts& cache_;
  ListRows out_;
  RowIdMap open_;  // in_.open_iids
  std::array<QStringList, FirstCount * 2 * 2 * 9> tag_cache_;
  std::vector<std::optional<Match>> matches_;
  std::vector<const Json*> profiles_;
  std::vector<Look> looks_;
  // Keyed by the shared texts' data, which one content has once per rebuild.
  using LabelKey = std::tuple<const QChar*, const QChar*, const QChar*, bool>;
  std::unordered_map<std::string_view, QString> texts_;  // views into the stored records, unchanged while this runs
  std::map<LabelKey, QString> labels_;
  std::map<std::pair<const QChar*, qsizetype>, QString> more_;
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
    const int at = rows.by_id.value(*selected_before);
    if (at >= 0) {
      const ListRow& r = rows.rows[static_cast<size_t>(at)];
      if (r.mapped() && r.cid() == *cur && (!r.lid() || r.lid() == cur_lid)) target = at;
    }
  }
  if (target < 0 && cur) {
    for (int i : rows.iid_map) {
      const ListRow& r = rows.rows[static_cast<size_t>(i)];
      if (r.cid() == *cur && r.lid() == cur_lid) {
        target = i;
        break;
      }
    }
    if (target < 0)
      for (int i : rows.iid_map) {
        const ListRow& r = rows.rows[static_cast<size_t>(i)];
        if (r.cid() == *cur && !r.lid()) {
          target = i;
          break;
        }
      }
  }
  if (target < 0 && rows.searching) {
    for (int i : rows.iid_map) {
      const ListRow& r = rows.rows[static_cast<size_t>(i)];
      if (r.lid()) continue;
      target = i;
      if (rows.partial.contains(r.cid()) && !r.children.empty()) target = r.children.front();
      break;
    }
  }
  ListSelection sel;
  if (target < 0) return sel;
  const ListRow& r = rows.rows[static_cast<size_t>(target)];
  sel.row = target;
  sel.cid = r.cid();
  if (r.lid()) {
    sel.lid = r.lid();
  } else {
    const Json* p = profiles.find(r.cid());
    if (cur && r.cid() == *cur && cur_lid && find_login(p, *cur_lid)) sel.lid = cur_lid;
    else sel.lid = default_lid(p);
  }
  return sel;
}

}  // namespace kelmarin
