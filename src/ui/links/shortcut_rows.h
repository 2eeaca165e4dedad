#pragma once
// The shortcuts of a connection as the Shortcuts tab lists, stores and opens them: the
// row texts and icon, replacing or appending a record in the profile's list, removing
// one, and opening a shortcut by its type.
#include "data/records.h"

#include <QString>

#include <optional>

namespace kelmarin {

// The icon key of a type: apps, globe, remote, folder; globe for any other.
QString link_icon_key(const QString& type);
// An address of up to 42 code points in full, a longer one as its first 40 and "…".
QString short_address(const QString& url);
// The row's name line: the name, or the whole address when the name is empty.
QString link_row_name(const Json& link);

// Replaces the first entry of `links` with the link's id by `link`, else appends it.
// `links` becomes a list when it is none.
void put_link(Json& links, const Json& link);
// Removes every entry with the id.
void remove_link(Json& links, const QString& id);

// Adds `host` to the setting's list of Remote Desktop hosts unless it is there (exact
// text); `hosts` becomes a list when it is none. True when it was added.
bool add_rdp_host(Json& hosts, const QString& host);

struct LinkOpened {
  // The Remote Desktop host to remember (its credentials may have gone to Windows).
  std::optional<QString> rdp_host;
};
// Opens a shortcut of connection `cid`: a Fiori address with the shown login's client and
// language, a web address (http and https only), a Remote Desktop host with its stored
// password, or a file, folder, program or network path. Throws std::exception whose text
// names what failed: the path of a missing file, the type of an unknown kind (nothing is
// handed to the shell then), or the error of the shell or the Remote Desktop start.
LinkOpened open_shortcut(const Json& link, const QString& cid, const QString& client, const QString& language);

}  // namespace kelmarin
