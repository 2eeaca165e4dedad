#pragma once
// The connection list: the model merged from the landscape and the own connections, and
// the tree that shows it. A stand-in until the list is built: it holds no connections.
#include "ui/main/shell_part.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelmarin {

class ConnectionList : public ShellPart {
 public:
  using ShellPart::ShellPart;

  // Reads the landscape and the own connections again and rebuilds the list; `first_run`
  // is set only by the first start-up step.
  virtual void reload_landscape(bool first_run = false);
  // The status text of the last reload when it met a problem that no box has shown (a
  // landscape that exists but could not be read); none otherwise. The start-up keeps it in
  // view beside its own report of a missing SAP GUI or credential store.
  virtual std::optional<QString> unboxed_load_problem() const { return std::nullopt; }
  // Folder paths in display order, parents before children.
  virtual std::vector<QStringList> folder_order() const { return {}; }
  // The label of the folder selected in the list ("A / B"), or none.
  virtual std::optional<QString> selected_folder_label() const { return std::nullopt; }

  // The search box's bindings: its text was edited; Return; Escape (clears the search);
  // Down (moves the focus into the list).
  virtual void search_edited(const QString& text) {}
  virtual void connect_from_search() {}
  virtual void clear_search() {}
  virtual void search_to_tree() {}
};

}  // namespace kelmarin
