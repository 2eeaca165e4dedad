#pragma once
// Connection packages on the main window: export of the list's selection (or of given
// connections) through the export dialog, and import of a package file: its passphrase,
// the import dialog and the merge into the data file.
#include "data/landscape.h"
#include "transfer/package_file.h"
#include "ui/main/shell_part.h"
#include "ui/transfer/export_dialog.h"
#include "ui/transfer/import_merge.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelmarin {

// A connection's server definition as packages carry it.
ExportSpec export_spec(const ServerSpec& s);

class Packages : public ShellPart {
 public:
  using ShellPart::ShellPart;

  // Imports a package; without a path the user picks the file first. Every failure of
  // reading, unlocking or showing it ends in a message, never beyond this call.
  virtual void import_file(const std::optional<QString>& path = std::nullopt);
  // Exports the selected connection or folder, everything when nothing is selected.
  virtual void export_selection();
  // Opens the export dialog for the connections `cids` with the base folder `base`;
  // nothing happens for an empty list.
  virtual void export_conns(const QStringList& cids, const FolderPath& base);

  // One entry per id of the list's model, in order, with what `what` asks for. Reads the
  // credential store and the passwords typed in this run; changes nothing.
  std::vector<ExportEntry> build_export_entries(const QStringList& cids, const FolderPath& base,
                                                const ExportContent& what) const;
  // The known connections by identity: landscape ones first, then own ones; the first of
  // several with one identity keeps it.
  IdentityIndex identity_index() const;
  // Merges the chosen entries, keeps refused login passwords for the run, saves and
  // reloads the list.
  ImportResult apply_import(const ExportDocument& doc, const std::vector<int>& chosen, const QString& parent,
                            const QString& policy = POLICY_MERGE);

 private:
  void open_import_dialog(ExportDocument doc, const QString& file_name, bool unlocked);
  void finish_import(const ExportDocument& doc, const std::vector<int>& chosen, const QString& parent,
                     const QString& policy);
};

}  // namespace kelmarin
