#pragma once
// The one model of every connection the user can open: the SAP Logon landscape's services
// and the own connections of the data file, merged into connections by id, folders with
// their members and the order of the folders. Rebuilt whole on every reload; nothing of
// the landscape is kept between reloads.
#include "data/landscape.h"
#include "data/records.h"
#include "data/server_spec.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <future>
#include <optional>
#include <vector>

namespace kelmarin {

struct ConnectionEntry {
  QString id;
  QString name;
  QString sid;
  QString server;       // shown and searched only
  QString source;       // "xml" (landscape) or "custom" (own connection)
  ServerSpec spec;      // landscape connections only
  QString guiparm;      // own connections only: the connection string Connect passes
  QStringList folders;  // label of every folder that lists it, in folder order; never empty
  // Name, system id, server and folder labels joined by single spaces and lower-cased:
  // fixed for one load, so a keystroke does not rebuild it for every connection.
  QString search_text;

  bool is_custom() const { return source != QLatin1String("xml"); }
};

// A folder's members in display order, with a set beside them for "unless already there".
struct FolderMembers {
  QStringList ids;
  QSet<QString> set;
  // Each member's position in the model's entries and its list row id, made by
  // ConnectionModel::index_rows() for `ids` as they were then, so that a rebuild of the
  // list neither looks them up nor joins them again. Stale once `ids` changed, as it then
  // no longer shares its data with `rows_for`.
  std::vector<qsizetype> positions;
  QStringList row_ids;
  std::vector<size_t> row_hashes;  // RowIdMap::hash_of each row id
  QStringList rows_for;

  bool rows_current() const {
    return rows_for.isSharedWith(ids) && static_cast<qsizetype>(positions.size()) == ids.size();
  }

  bool add(const QString& id) {
    if (set.contains(id)) return false;
    set.insert(id);
    ids << id;
    return true;
  }
};

class ConnectionModel {
 public:
  std::vector<ConnectionEntry> entries;  // landscape connections in reading order, then own ones
  QHash<QString, qsizetype> index;       // id to its position in `entries`
  // Every folder path once, parents before children, NO_FOLDER the last top-level folder.
  std::vector<FolderPath> folder_order;
  QHash<FolderPath, FolderMembers> folder_items;
  // The order in which `folder_items` got its paths: labels follow it.
  std::vector<FolderPath> folder_items_order;

  const ConnectionEntry* find(const QString& id) const {
    const auto it = index.constFind(id);
    return it == index.constEnd() ? nullptr : &entries[static_cast<size_t>(*it)];
  }
  bool contains(const QString& id) const { return index.contains(id); }
  bool empty() const { return entries.empty(); }
  int landscape_count() const;
  int own_count() const;

  // Registers `path` and each of its ancestors not yet known, at the end of the folder order.
  void add_path(const FolderPath& path);
  // Puts `entry` under its id: appended when new, else in place of the one there.
  void put_entry(ConnectionEntry entry);
  // Brings the members' positions and row ids up to date where the members changed.
  void index_rows();
};

// The lower-cased text a search looks in: the parts joined by single spaces.
// The list row id of connection `cid` in the folder whose key is `folder_key`.
QString connection_row_id(const QString& folder_key, const QString& cid);

QString connection_search_text(const QString& name, const QString& sid, const QString& server,
                               const QStringList& folder_labels);

// The entry of one own connection record (an object) under `id`, its folders not yet set.
ConnectionEntry own_connection_entry(const QString& id, const Json& record);

// The server definition of a connection, fresh: an own connection's from its record in the
// data file's `connections` section, a landscape connection's from the landscape.
ServerSpec entry_spec(const ConnectionEntry& entry, const Json& connections);
// The same with an own connection's record looked up already (nullptr: none).
ServerSpec entry_spec_of_record(const ConnectionEntry& entry, const Json* own_record);

// Merges the landscape (none when it was not read) and the `connections` section of the data
// file. Records that are not objects are skipped; they stay in the file untouched.
ConnectionModel build_connection_model(const LandscapeRead* landscape, const Json& connections);

// What reading the landscape gave, before anything is merged.
struct LandscapeLoad {
  std::optional<QString> path;        // the file asked for; none when none was found
  std::optional<LandscapeRead> read;  // set when the file was read
  QString error;                      // status message when not read (st_xml_missing, st_xml_bad)
  QString box_text;                   // err_xml_read, for a file that is not well-formed XML
};
LandscapeLoad load_landscape(const std::optional<QString>& path, const LandscapePathMap& map_path = {});

// The landscape read ahead of the first reload, on a thread of its own while the window is
// built and the first start-up step waits, and merged with a copy of the own connections
// taken at the start. take() gives that read only for the same path and a main file
// unchanged since the read began, and the merged model only when the own connections and
// the UI language are still those of the start; otherwise the caller does that part again.
class LandscapeReadAhead {
 public:
  struct Taken {
    LandscapeLoad load;
    std::optional<ConnectionModel> model;  // rows indexed already
  };
  // Runs the read on a thread of its own (std::async by default; tests put another in).
  using Start = std::function<std::future<Taken>(std::function<Taken()>)>;

  // Where no thread can be started nothing is read ahead: take() then gives nothing and
  // the caller reads as it would without a read-ahead.
  LandscapeReadAhead(const std::optional<QString>& path, Json connections, const Start& start = {});
  ~LandscapeReadAhead();
  LandscapeReadAhead(const LandscapeReadAhead&) = delete;
  LandscapeReadAhead& operator=(const LandscapeReadAhead&) = delete;

  // Returns once the read has finished (at once when none was started).
  void wait() const;
  // Waits for the thread when it is still at work.
  std::optional<Taken> take(const std::optional<QString>& path, const Json& connections);

 private:
  struct Stamp {
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp stamp_of(const QString& path);

  std::optional<QString> path_;
  Stamp stamp_;
  Json connections_;  // read by the thread only until take()
  QString lang_;
  std::future<Taken> done_;
};

// The status line after a reload: st_loaded with the first warning, or st_custom_count
// with the error; `no_file` when no file was found (the first start then offers the settings).
struct ReloadStatus {
  QString text;
  bool error = false;
  bool no_file = false;
};
ReloadStatus reload_status(const LandscapeLoad& load, const ConnectionModel& model);

}  // namespace kelmarin
