#pragma once
// The VPN client programs installed on the computer: which family a client name belongs
// to, where its programs live, opening its window, and the unattended connect through
// its command-line program. Nothing is cached: every call looks at the environment and
// the disk again, so a client installed while the program runs is found.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kelmarin {

struct VpnKind {
  QString key;
  QStringList fragments;  // lower case, tried in this order
  bool auto_connect;      // the family's command-line program can connect unattended
};

// The families in match order.
const std::vector<VpnKind>& VPN_KINDS();

// Result of an unattended connect: on success the client's output tail, on failure the
// output tail when the client ran, else "no_cli", "unsupported", "timeout" or an error text.
struct VpnResult {
  bool ok = false;
  QString text;
};

// Kind key of a client name ("cisco", "checkpoint", "ivanti", "forti", "globalprotect"),
// or "" when it matches no family.
QString vpn_kind(const QString& client_name);
// True when the name's family can connect unattended and its command-line program exists.
bool vpn_supports_auto(const QString& client_name);

// The program-files folders from ProgramFiles(x86), ProgramFiles and ProgramW6432, in
// that order, without unset, empty or repeated values.
QStringList pf_roots();
// The relative path made of `parts`, under each program-files folder in order.
QStringList _pf_paths(const QStringList& parts);
// The first of `paths` that is an existing regular file.
std::optional<QString> _first_file(const QStringList& paths);
// Full path of a family's command-line program / window program, when installed.
std::optional<QString> _vpn_cli(const QString& kind);
std::optional<QString> _vpn_gui(const QString& kind);
// Host (with any port) of a VPN address: the network location of a URL, else the text.
QString _vpn_host(const QString& url);

// Starts the window program of the name's family; false when there is none or it failed.
bool vpn_open_gui(const QString& client_name);

// Connects unattended through the family's command-line program and judges its output.
// Blocks up to `timeout` seconds (a hung client is killed then): call it on a worker.
VpnResult vpn_connect_cli(const QString& client_name, const QString& url, const QString& user, const QString& password,
                          const QString& group = QString(), double timeout = 90);

// The last three lines of the combined output, trimmed and joined by blanks, with every
// occurrence of a non-empty password replaced by "*****".
QString vpn_output_tail(const QString& combined, const QString& password);

}  // namespace kelmarin
