#pragma once
// The settings window: the paths of SAP GUI's shortcut program and of the landscape, how
// connections open, the password length, the look, updates and privacy, and where the data
// lie. Nothing is stored until Save, which checks the paths, stores every value at once and,
// once the window is gone, rebuilds the main window (look changed) or reloads the list.
#include "ui/dialogs/dialog.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QLineEdit;

namespace kelmarin {

class BrenvikApp;
class Dropdown;

// Ordered table of setting key to the text shown for it; the order decides ties.
using LabelTable = std::vector<std::pair<QString, QString>>;

// A path as typed: outer blanks, then outer double quotes removed (blanks inside stay).
QString clean_path(const QString& text);
// The first key whose text is `shown`, else `fallback`.
QString key_for_label(const LabelTable& labels, const QString& shown, const QString& fallback);
// The password length to store for the drop-down's text: a whole number as written, else
// (empty, or a hand-edited value that is no number) the default length.
long long pw_length_value(const QString& text);

// Where SAP GUI's shortcut program and the landscape lie by default; tests put temporary
// files in their place.
struct SapLocations {
  QStringList sapshcut_candidates;
  QString default_landscape;
};
SapLocations sap_locations();
void set_sap_locations_for_testing(std::optional<SapLocations> locations);

class SettingsDialog : public Dialog {
  Q_OBJECT
 public:
  explicit SettingsDialog(BrenvikApp& app);

  void browse_exe();
  void browse_xml();
  void find_defaults();
  void save();
  static void open_folder();

  QLineEdit* exe_entry = nullptr;
  QLineEdit* xml_entry = nullptr;
  QCheckBox* chk_reach = nullptr;
  QCheckBox* chk_maximize = nullptr;
  QCheckBox* chk_minimize_logon = nullptr;
  QCheckBox* chk_update_check = nullptr;
  QCheckBox* chk_telemetry = nullptr;
  Dropdown* pwlen_menu = nullptr;
  Dropdown* theme_menu = nullptr;
  Dropdown* density_menu = nullptr;
  Dropdown* lang_menu = nullptr;
  PushButton* btn_check_now = nullptr;
  PushButton* btn_save = nullptr;
  PushButton* btn_cancel = nullptr;
  PushButton* btn_find_defaults = nullptr;

  LabelTable theme_labels, density_labels, lang_labels;

 private:
  BrenvikApp& app_;
};

}  // namespace kelmarin
