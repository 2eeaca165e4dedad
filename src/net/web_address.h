#pragma once
// Addresses opened for Fiori and web shortcuts.
#include <QString>
#include <stdexcept>

namespace kelmarin {

// Raised when an address cannot be split into its parts (a bracketed host that is not
// closed or not an IPv6 address).
struct AddressError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// The launchpad address with the login's client and logon language added to its query
// (unless it names them already); empty for a blank address.
QString fiori_url(const QString& url, const QString& client = QString(), const QString& language = QString());

// The typed address trimmed, with "https://" in front when it names no scheme.
QString web_url(const QString& url);

// True for the addresses handed to the web browser: "http://" and "https://" only, since
// the shell would run whatever program another scheme names.
bool is_browser_address(const QString& url);

}  // namespace kelmarin
