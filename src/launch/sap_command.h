#pragma once
// The SAP GUI connection string of a server definition and the sapshcut.exe command line
// of one connect, with the display copy in which the password is masked.
#include "data/server_spec.h"

#include <QString>

namespace kelmarin {

// The connection string of a server definition: a set `conn_string` (trimmed) as it is,
// else the router prefix followed by "/M/host/S/port/G/group" for a message server
// (`type` "MS") or "/H/host/S/32nn" for an application server.
QString build_guiparm(const ServerSpec& spec);

// What the command line takes of the connection.
struct SapCommandTarget {
  QString sid;
  bool is_custom = false;  // an own connection: passes its connection string
  QString guiparm;         // own connections: their connection string
  QString name;            // landscape connections: the description of the SAP Logon entry
};

// What it takes of the logon profile.
struct SapCommandLogon {
  QString client;
  QString user;
  QString language;
  QString pw_mode;   // "auto", "cmdline" or "manual"
  QString password;  // the password field as it stands, not trimmed
};

struct SapCommand {
  QString cmd;    // the full command line; shown nowhere, written nowhere
  QString shown;  // the same with the password as *****
  // A UI text key when nothing may be started ("warn_pw_quote"); cmd and shown are empty.
  QString refused;
};

// The command line that starts `sapshcut` for this connection and logon profile.
// Values are quoted so that the Windows argument rules give each option back whole:
// double quotes are dropped from them, NUL characters too, and the backslashes before
// the closing quote are doubled. The password loses nothing but NUL characters (which no
// command line can carry): one holding a double quote is refused.
SapCommand sap_command(const QString& sapshcut, const SapCommandTarget& conn, const SapCommandLogon& logon);

// One option value in double quotes by the rules above.
QString quote_argument(const QString& value);

}  // namespace kelmarin
