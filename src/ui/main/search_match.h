#pragma once
// Which connections, and which of their logon profiles, a search text selects.
#include "data/records.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelmarin {

struct ConnectionEntry;

// `text` lower-cased as QString::toLower does, with a quick path for plain ASCII text,
// which is what nearly every connection's name, system id and server are.
QString search_lower(QString text);

// The words of a search text: white space around it removed, lower-cased the same way
// in every locale, split at runs of white space. No words: no search.
QStringList search_tokens(const QString& text);

// A connection that matches: as a whole (every profile row shows), or through some of its
// logins only (never empty, always fewer than it has).
struct Match {
  bool all = true;
  QSet<QString> logins;

  static Match whole() { return {}; }
  bool partial() const { return !all; }
};

// The match of `entry`, whose logins are the list `logins` (stored order), for `tokens`;
// none when nothing matches. Every token must occur in one text: the connection's, or
// one login's (the connection's text followed by the login's client, user and language).
std::optional<Match> match_connection(const ConnectionEntry& entry, const Json& logins, const QStringList& tokens);

}  // namespace kelmarin
