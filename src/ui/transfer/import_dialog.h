#pragma once
// The import window: the package's connections as a checkable list (those already known
// marked), the parent folder to file new ones under, and what happens to known systems.
#include "transfer/package_file.h"
#include "ui/dialogs/dialog.h"
#include "ui/transfer/import_merge.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QListView;
class QRadioButton;

namespace kelmarin {

// Whether a package locks passwords: a secrets value other than null and empty ones.
bool secrets_present(const nlohmann::ordered_json& secrets);
// The text of an entry's row: name, SID, folder ("-" for none), number of logins and, for
// a known system, "already exists".
QString import_row_text(const ExportEntry& entry, bool exists);
// The file name, the package's title and the password note, joined by "  ·  ".
QString import_subheading(const QString& file_name, const ExportDocument& doc, bool unlocked);

// One checkable row per entry, all ticked at first. Space and a click toggle a row; its
// accessible name is its text.
class ImportListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit ImportListModel(QStringList texts, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The ticked rows, ascending.
  std::vector<int> ticked() const;
  void set_ticked(int row, bool on);

 private:
  QStringList texts_;
  std::vector<char> ticked_;
};

// What the window hands the dialog: the known systems when it opened, its folder labels
// and the merge to run for Import.
struct ImportTarget {
  IdentityIndex known;
  QStringList folders;
  std::function<void(const ExportDocument& doc, const std::vector<int>& chosen, const QString& parent,
                     const QString& policy)>
      apply;
};

class ImportDialog : public Dialog {
  Q_OBJECT
 public:
  ImportDialog(QWidget* master, ExportDocument doc, const QString& file_name, bool unlocked, ImportTarget target);

  // The Import button: nothing ticked keeps the dialog open; otherwise it closes and the
  // merge runs with the ticked rows, the trimmed parent folder and the chosen policy.
  void do_import();
  QString policy() const;

  QListView* list = nullptr;
  ImportListModel* model = nullptr;
  QComboBox* parent_box = nullptr;
  QButtonGroup* policies = nullptr;

 private:
  ExportDocument doc_;
  ImportTarget target_;
};

}  // namespace kelmarin
