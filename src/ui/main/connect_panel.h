#pragma once
// What Connect needs of the details panel: the shown profile, a quiet save of its logon
// fields, the password field's text, the logon fields opened with a hint, the reachability
// row and the Connect button. The panel implements it; tests use a double.
#include "net/reach.h"

#include <QString>

#include <optional>

namespace kelmarin {

class ConnectPanel {
 public:
  enum class Field { User, Password };

  virtual ~ConnectPanel() = default;
  // Fills the panel for the connection and login (settling unsaved edits of the shown
  // login first).
  virtual void show_details(const std::optional<QString>& cid, const std::optional<QString>& lid) = 0;
  // Stores the logon fields into the current login without a message or a list rebuild.
  // False after the panel refused a field (it has shown why).
  virtual bool save_current_quiet() = 0;
  // The password field as it stands (the stored or the typed password), not trimmed.
  virtual QString password_text() const = 0;
  // Selects the Logon tab and opens its logon fields; with a message, shows it in the
  // danger colour under the fields; gives `focus` the focus, its text selected when
  // `select_all`.
  virtual void open_logon_fields(const QString& message, Field focus, bool select_all) = 0;
  // The reachability row of the shown connection: checking (none), reachable or not.
  virtual void show_reach(std::optional<bool> ok, const ReachTarget& target) = 0;
  virtual void set_connect_enabled(bool enabled) = 0;
};

}  // namespace kelmarin
