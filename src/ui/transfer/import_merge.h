#pragma once
// The merge of a package into the data file: each chosen entry becomes a new own connection
// or is added to the known connection of the same system, with its logins, VPN details,
// shortcuts and passwords. Works on the store in memory; the caller saves and reloads.
#include "data/server_spec.h"
#include "transfer/package_file.h"

#include <QHash>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace kelmarin {

class ConfigStore;

// Known connections by system identity; the first connection added for an identity keeps it.
class IdentityIndex {
 public:
  void add(const SystemIdentity& identity, const QString& cid);
  std::optional<QString> find(const SystemIdentity& identity) const;
  bool contains(const SystemIdentity& identity) const { return find(identity).has_value(); }
  qsizetype size() const { return by_key_.size(); }

 private:
  QHash<QString, QString> by_key_;
};

// The identity of a package entry: its system id and server.
SystemIdentity entry_identity(const ExportEntry& entry);

// What happens to an entry whose system is already known.
inline const QString POLICY_MERGE = QStringLiteral("merge");
inline const QString POLICY_COPY = QStringLiteral("copy");
inline const QString POLICY_SKIP = QStringLiteral("skip");

struct ImportResult {
  int created = 0;
  int updated = 0;
  int skipped = 0;
  // The first refusal of the credential store (empty: none refused).
  QString vault_error;
  // Login passwords the store refused, by vault account: kept for this run instead.
  QHash<QString, QString> kept_passwords;
  // The status text of a failed save of the merged data (empty: saved).
  QString save_error;
};

// Merges the entries at the positions `chosen` (ascending; others are ignored) of `doc`
// into `store`: with `policy` "skip" a known system is left alone, with "merge" it gets
// the entry's logins, VPN details and shortcuts, otherwise (and for an unknown system) a
// new own connection is filed under `parent` (already trimmed; empty for the top level)
// and the entry's folder. Passwords go to the credential store when `vault` is true.
// Connections it creates are not matched by later entries.
ImportResult merge_import(ConfigStore& store, const IdentityIndex& index, const ExportDocument& doc,
                          const std::vector<int>& chosen, const QString& parent, const QString& policy, bool vault);

}  // namespace kelmarin
