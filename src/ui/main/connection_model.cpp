/*
 * Merges the landscape and the own connections into one model, derives server specs and reads the
 * landscape, either on the spot or ahead of time on another thread. Building adds entries and
 * files them in folders first; folder labels and search texts come last because they need both.
 * Folders hold ids, and `index` maps an id to its position in `entries`, so an entry must keep its
 * position once added. LandscapeReadAhead hands its result over once and holds back what no longer
 * matches the file, the language or the own connections.
 */
#include "ui/main/connection_model.h"

#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "launch/sap_command.h"
#include "ui/main/row_id_map.h"
#include "ui/main/search_match.h"

#include <QFileInfo>

#include <exception>
#include <system_error>
#include <utility>

namespace kelmarin {

int ConnectionModel::landscape_count() const {
  int n = 0;
  for (const ConnectionEntry& e : entries) n += e.is_custom() ? 0 : 1;
  return n;
}

int ConnectionModel::own_count() const { return static_cast<int>(entries.size()) - landscape_count(); }

// Adds the missing parents first: A / B adds A, then A / B, which keeps parents before children in
// folder_order. Known prefixes are skipped, so no folder is added twice, and an empty path adds
// nothing.
void ConnectionModel::add_path(const FolderPath& path) {
  for (qsizetype k = 1; k <= path.size(); ++k) {
    const FolderPath prefix = path.first(k);
    if (folder_items.contains(prefix)) continue;
    folder_items.insert(prefix, FolderMembers{});
    folder_items_order.push_back(prefix);
    folder_order.push_back(prefix);
  }
}

// An entry with a known id replaces the old one in place, so the positions in `index` stay valid.
// Own connections are added after the landscape and therefore win when both have the same id.
void ConnectionModel::put_entry(ConnectionEntry entry) {
  if (const auto it = index.constFind(entry.id); it != index.constEnd()) {
    entries[static_cast<size_t>(*it)] = std::move(entry);
    return;
  }
  index.insert(entry.id, static_cast<qsizetype>(entries.size()));
  entries.push_back(std::move(entry));
}

void ConnectionModel::index_rows() {
  for (auto it = folder_items.begin(); it != folder_items.end(); ++it) {
    FolderMembers& m = it.value();
    // A folder whose ids are the same as at the last call keeps its lists, which makes a call on
    // every refresh cheap. The three lists run parallel to ids.
    if (m.rows_current()) continue;
    const QString key = folder_key(it.key());
    m.positions.clear();
    m.positions.reserve(static_cast<size_t>(m.ids.size()));
    m.row_ids.clear();
    m.row_ids.reserve(m.ids.size());
    m.row_hashes.clear();
    m.row_hashes.reserve(static_cast<size_t>(m.ids.size()));
    for (const QString& id : std::as_const(m.ids)) {
      m.positions.push_back(index.value(id));
      m.row_ids << connection_row_id(key, id);
      m.row_hashes.push_back(RowIdMap::hash_of(m.row_ids.back()));
    }
    // Remembers the ids, order included, that the lists were made for.
    m.rows_for = m.ids;
  }
}

QString connection_row_id(const QString& folder_key, const QString& cid) {
  QString id;
  // Folder key F and id X give "C|F|X"; the 3 is for the C and the two bars.
  id.reserve(folder_key.size() + cid.size() + 3);
  id.append(u"C|").append(folder_key).append(QLatin1Char('|')).append(cid);
  return id;
}

QString connection_search_text(const QString& name, const QString& sid, const QString& server,
                               const QStringList& folder_labels) {
  const QChar sp = QLatin1Char(' ');
  QString text;
  // The 3 is for the blanks after name, sid and server. Name Prod, sid P01, server h and folders A
  // and B give "Prod P01 h A B" before search_lower.
  qsizetype size = name.size() + sid.size() + server.size() + 3;
  for (const QString& l : folder_labels) size += l.size() + 1;
  text.reserve(size);
  text.append(name).append(sp).append(sid).append(sp).append(server).append(sp);
  for (qsizetype i = 0; i < folder_labels.size(); ++i) {
    if (i) text.append(sp);
    text.append(folder_labels[i]);
  }
  return search_lower(std::move(text));
}

ConnectionEntry own_connection_entry(const QString& id, const Json& record) {
  ConnectionEntry e;
  e.id = id;
  e.source = QStringLiteral("custom");
  e.name = rec::has(record, "name") ? rec::text(record, "name", QStringLiteral("?")) : QStringLiteral("?");
  e.sid = rec::text(record, "sid");
  const QString host = rec::text(record, "host");
  // A connection without a host shows its connection string as the server, and is found by it in a
  // search.
  e.server = !host.isEmpty() ? host : rec::text(record, "conn_string");
  QHash<QString, QString> texts;
  for (const QString& key : SPEC_KEYS)
    if (const Json* v = rec::find(record, to_std(key)); v && v->is_string()) texts.insert(key, rec::as_text(*v));
  e.guiparm = build_guiparm(spec_from_record(texts));
  return e;
}

// Landscape entries carry their spec. own_connection_entry leaves `spec` unset, so for own
// connections it is worked out from the record; without a record the fields are empty.
ServerSpec entry_spec_of_record(const ConnectionEntry& entry, const Json* own_record) {
  const bool custom = entry.source == QLatin1String("custom");
  QHash<QString, QString> record;
  if (custom && own_record)
    for (const QString& key : SPEC_KEYS)
      if (const Json* v = rec::find(*own_record, to_std(key)); v && v->is_string())
        record.insert(key, rec::as_text(*v));
  return conn_spec(custom, &entry.spec, record);
}

ServerSpec entry_spec(const ConnectionEntry& entry, const Json& connections) {
  // Landscape entries have no record to look up.
  const bool custom = entry.source == QLatin1String("custom");
  return entry_spec_of_record(entry, custom ? &rec::object(connections, to_std(entry.id)) : nullptr);
}

ConnectionModel build_connection_model(const LandscapeRead* landscape, const Json& connections) {
  ConnectionModel m;
  if (landscape) {
    m.entries.reserve(static_cast<size_t>(landscape->services.size()) +
                      (connections.is_object() ? connections.size() : 0));
    for (const LandscapeService& s : landscape->services) {
      ConnectionEntry e;
      e.id = s.id;
      e.name = s.name;
      e.sid = s.sid;
      e.server = s.server;
      e.source = QStringLiteral("xml");
      e.spec = s.spec;
      m.put_entry(std::move(e));
    }
    for (const FolderPath& path : landscape->folder_order) {
      m.folder_order.push_back(path);
      m.folder_items_order.push_back(path);
      FolderMembers& members = m.folder_items[path];
      // Ids without an entry are dropped, because index.value() gives 0 for an unknown id and the
      // folder would then show the first entry in its place.
      for (const QString& id : landscape->folder_items.value(path))
        if (m.contains(id)) members.add(id);
    }
  }

  if (connections.is_object()) {
    for (const auto& [key, record] : connections.items()) {
      if (!record.is_object()) continue;
      const QString id = to_qs(key);
      m.put_entry(own_connection_entry(id, record));
      const FolderPath path = split_folder(rec::text(record, "folder"));
      m.add_path(path);
      m.folder_items[path].add(id);
    }
  }

  // Other stays the last top-level folder, after the folders of own connections.
  const FolderPath& other = no_folder_path();
  // Just the display order changes; folder_items_order, which sets the order of an entry's labels
  // below, stays as it is. The loop must end after the move, since erase invalidates the iterator.
  for (auto it = m.folder_order.begin(); it != m.folder_order.end(); ++it) {
    if (*it == other) {
      m.folder_order.erase(it);
      m.folder_order.push_back(other);
      break;
    }
  }

  // Runs once all folders are filled, so that an entry in several folders collects each label
  // before its search text is made.
  for (const FolderPath& path : m.folder_items_order) {
    const QString label = folder_label(path);
    for (const QString& id : m.folder_items.value(path).ids)
      m.entries[static_cast<size_t>(m.index.value(id))].folders << label;
  }
  for (ConnectionEntry& e : m.entries) e.search_text = connection_search_text(e.name, e.sid, e.server, e.folders);
  return m;
}

LandscapeLoad load_landscape(const std::optional<QString>& path, const LandscapePathMap& map_path) {
  LandscapeLoad out;
  out.path = path;
  if (!path) {
    out.error = T(QStringLiteral("st_xml_missing"));
    return out;
  }
  // On failure `read` stays empty and `error` holds the status text. A parse error also fills
  // box_text, which makes the reload show a box; other exceptions are left to the status line.
  try {
    out.read = parse_landscape(*path, map_path);
  } catch (const LandscapeParseError& e) {
    const QString msg = QString::fromUtf8(e.what());
    out.error = T(QStringLiteral("st_xml_bad"), {{QStringLiteral("e"), msg}});
    out.box_text = T(QStringLiteral("err_xml_read"), {{QStringLiteral("p"), *path}, {QStringLiteral("e"), msg}});
  } catch (const std::exception& e) {
    out.error = T(QStringLiteral("st_xml_bad"), {{QStringLiteral("e"), QString::fromUtf8(e.what())}});
  }
  return out;
}

LandscapeReadAhead::LandscapeReadAhead(const std::optional<QString>& path, Json connections, const Start& start)
    : path_(path), connections_(std::move(connections)), lang_(LANG()) {
  // Taken before the read, so that a change made while it runs is seen too.
  if (path_) stamp_ = stamp_of(*path_);
  // The read uses path_ and connections_ through `this`, so the object must outlive it; the
  // destructor waits for that reason.
  std::function<Taken()> read = [this] {
    Taken t;
    t.load = load_landscape(path_);
    t.model = build_connection_model(t.load.read ? &*t.load.read : nullptr, connections_);
    // Done on the reading side, so the first refresh has to redo just the folders whose ids the
    // manual order moves.
    t.model->index_rows();
    return t;
  };
  try {
    done_ = start ? start(std::move(read)) : std::async(std::launch::async, std::move(read));
  } catch (const std::system_error&) {
    // No thread to be had: the window must still open; the first reload reads itself.
  }
}

LandscapeReadAhead::~LandscapeReadAhead() { wait(); }

void LandscapeReadAhead::wait() const {
  // The future is not valid when no read could be started or when take() has already fetched the
  // result.
  if (done_.valid()) done_.wait();
}

LandscapeReadAhead::Stamp LandscapeReadAhead::stamp_of(const QString& path) {
  // The reader opens landscape paths with "/" for "\\"; so does this look.
  QString local = path;
  local.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QFileInfo info(local);
  // A missing file gives the default stamp, so a file that appears or vanishes during the read
  // changes the stamp.
  if (!info.exists()) return {};
  return {true, info.size(), info.lastModified()};
}

std::optional<LandscapeReadAhead::Taken> LandscapeReadAhead::take(const std::optional<QString>& path,
                                                                  const Json& connections) {
  if (!done_.valid()) return std::nullopt;
  std::optional<Taken> t;
  try {
    // Blocks until the read has ended and leaves the future empty, so a second call returns none.
    t = done_.get();
  } catch (...) {
    // The caller's own read meets the same failure where it is reported.
    return std::nullopt;
  }
  if (path != path_ || (path_ && stamp_of(*path_) != stamp_)) return std::nullopt;
  // Just the model is dropped; the landscape read is kept, and the caller builds a new model from
  // it.
  if (LANG() != lang_ || connections != connections_) t->model.reset();
  return t;
}

ReloadStatus reload_status(const LandscapeLoad& load, const ConnectionModel& model) {
  ReloadStatus s;
  const QString own = QString::number(model.own_count());
  if (!load.read) {
    // The number of own connections is given here too, because they are listed even without a
    // landscape.
    s.text = T(QStringLiteral("st_custom_count"), {{QStringLiteral("m"), load.error}, {QStringLiteral("c"), own}});
    s.error = true;
    // A file that was found but could not be read has a path, so it does not count as missing.
    s.no_file = !load.path.has_value();
    return s;
  }
  s.text = T(QStringLiteral("st_loaded"),
             {{QStringLiteral("x"), QString::number(model.landscape_count())}, {QStringLiteral("c"), own}});
  const QStringList& warnings = load.read->warnings;
  if (!warnings.isEmpty())
    s.text += T(QStringLiteral("st_warn"),
                {{QStringLiteral("n"), QString::number(warnings.size())}, {QStringLiteral("w"), warnings.first()}});
  return s;
}

}  // namespace kelmarin
