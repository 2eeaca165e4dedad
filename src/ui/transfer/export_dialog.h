#pragma once
// The export window: what a package carries (logins, VPN details, shortcuts, passwords
// locked with a passphrase), then the file to write.
#include "data/landscape.h"
#include "transfer/export_entry.h"
#include "ui/dialogs/dialog.h"
#include "ui/transfer/passphrase.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;

namespace kelmarin {

class Label;

struct ExportContent {
  bool logins = true;
  bool vpn = true;
  bool passwords = false;
  bool links = true;
};

// What the window hands the export: the connections' display names in export order, the
// base folder, how entries are made, and where success is reported.
struct ExportRequest {
  QStringList names;
  FolderPath base;
  std::function<std::vector<ExportEntry>(const ExportContent&)> build_entries;
  std::function<void(const QString& status)> report;
  // Passwords can be locked and read (cipher and credential store present).
  bool can_lock = true;
};

// The base folder as the dialog and the package title show it: empty for everything,
// "Other" for the unfiled folder, else the names joined by " / ".
QString export_base_label(const FolderPath& base);
// "Name" for one connection, "{n} connections  ·  {base}" (or "All connections") else.
QString export_subheading(const QStringList& names, const FolderPath& base);
// The proposed file name with its extension: the one connection's name, the base folder's
// own name, or the program's name for everything, made safe for a file name.
QString export_file_name(const QStringList& names, const FolderPath& base);
// The status after writing `count` entries, `snc` of them with SNC, to `file_name`.
QString exported_status(int count, const QString& file_name, int snc);

class ExportDialog : public Dialog {
  Q_OBJECT
 public:
  ExportDialog(QWidget* master, ExportRequest request);

  // Shows the passphrase fields and their hint while passwords are included.
  void _toggle_pw();
  // The Export button: checks the passphrase, builds the entries, asks for the file and
  // writes it. Any refusal or failure leaves the dialog open with every choice as it was.
  void do_export();

  QCheckBox* cb_logins = nullptr;
  QCheckBox* cb_vpn = nullptr;
  QCheckBox* cb_links = nullptr;
  QCheckBox* cb_pw = nullptr;
  Label* pw_hint = nullptr;
  PassphraseFields pw;

 private:
  ExportRequest request_;
};

}  // namespace kelmarin
