#pragma once
// The sapshcut.exe command line of one connect, with the display copy in which the
// password is masked.
#include <QString>

namespace kelmarin {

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
