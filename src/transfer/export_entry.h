#pragma once
// One connection of a package as the export, the team planning and the import hand it
// around. Passwords live here in memory only: the package writer locks them into the
// secrets block or leaves them out, and never writes them into an entry.
#include <QString>

#include <vector>

namespace kelmarin {

// The server definition carried in packages (the members of SPEC_KEYS).
struct ExportSpec {
  QString type;
  QString host;
  QString instance;
  QString port;
  QString group;
  QString router;
  QString conn_string;
  bool operator==(const ExportSpec&) const = default;
};

struct ExportLogin {
  QString client;
  QString user;
  QString language;
  QString pw_mode;
  bool is_default = false;  // the connection's default login ("default" in the file)
  bool initial = false;     // its password is an initial one
  QString password;
  bool operator==(const ExportLogin&) const = default;
};

struct ExportVpn {
  QString client;
  QString url;
  QString user;
  QString group;
  QString notes;
  QString password;
  // In a package document: the record is there as an object with its five members even
  // though they may all be empty (it held only a password). Producers of entries need
  // not set it.
  bool present = false;
  // True when any value, the password included, is non-empty.
  bool any_value() const {
    return !client.isEmpty() || !url.isEmpty() || !user.isEmpty() || !group.isEmpty() || !notes.isEmpty() ||
           !password.isEmpty();
  }
  bool operator==(const ExportVpn&) const = default;
};

struct ExportLink {
  QString type;
  QString name;
  QString url;
  QString user;
  QString password;
  bool operator==(const ExportLink&) const = default;
};

struct ExportEntry {
  QString name;
  QString sid;
  ExportSpec spec;
  QString folder;  // folder names joined by " / ", relative to the export's base
  std::vector<ExportLogin> logins;
  ExportVpn vpn;
  bool snc = false;  // the connection uses SNC; SNC settings never travel in a package
  std::vector<ExportLink> links;
  bool operator==(const ExportEntry&) const = default;
};

}  // namespace kelmarin
