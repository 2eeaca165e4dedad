#pragma once
// Connection packages: import of a package file and export of the selection. A stand-in
// until the transfer dialogs are built.
#include "ui/main/shell_part.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kelmarin {

class Packages : public ShellPart {
 public:
  using ShellPart::ShellPart;

  // Imports a package; without a path the user picks the file first.
  virtual void import_file(const std::optional<QString>& path = std::nullopt) {}
  // Exports the selected connection or folder, everything when nothing is selected.
  virtual void export_selection() {}
  // Exports the connections `ids` with folders relative to `base` (empty: the whole tree).
  virtual void export_conns(const QStringList& ids, const QStringList& base) {}
};

}  // namespace kelmarin
