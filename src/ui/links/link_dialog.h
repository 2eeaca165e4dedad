#pragma once
// The editor of one shortcut of a connection: its type, name, address and, for web and
// Remote Desktop shortcuts, a user and a password. It works on a copy of the record;
// nothing is stored before Save, which hands the copy and the password to the owner.
#include "data/records.h"
#include "ui/dialogs/dialog.h"

#include <QString>

#include <functional>
#include <optional>

class QButtonGroup;
class QLineEdit;
class QRadioButton;

namespace kelmarin {

class Label;

class LinkDialog : public Dialog {
  Q_OBJECT
 public:
  // What Save hands over: the connection id, the record and the password, which is
  // nullopt when the stored one could not be read and the field was left alone (the
  // stored one must stay then); empty deletes the stored one.
  using SaveLink = std::function<void(const QString& cid, const Json& link, const std::optional<QString>& password)>;

  // `link` none or empty: a new Fiori shortcut with a fresh id. `master` owns the window.
  LinkDialog(QWidget* master, const QString& cid, const std::optional<Json>& link, SaveLink on_save);

  void _toggle();
  void browse();
  void save();

  // The selected type; empty for a record whose type is none of the four.
  QString type() const { return v_type_value_; }
  const Json& link() const { return link_; }
  // The vault's error text when the stored password could not be read (empty: none).
  const QString& read_error() const { return read_error_; }

  QButtonGroup* v_type = nullptr;
  QRadioButton* type_buttons[4] = {};
  Label* l_name = nullptr;
  Label* l_url = nullptr;
  Label* l_user = nullptr;
  Label* l_pw = nullptr;
  QLineEdit* e_name = nullptr;
  QLineEdit* e_url = nullptr;
  QLineEdit* e_user = nullptr;
  QLineEdit* e_pw = nullptr;
  PushButton* b_browse = nullptr;
  Label* hint = nullptr;
  PushButton* btn_save = nullptr;

 private:
  QString cid_;
  Json link_;
  SaveLink save_;
  QString v_type_value_;
  QString read_error_;
  bool pw_touched_ = false;
};

}  // namespace kelmarin
