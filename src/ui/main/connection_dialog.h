#pragma once
// The editor of own connections: name, folder, system id, the server fields of the chosen
// type, SAProuter and an optional connection string, with the connection string they make
// shown while typing. Save names the first wrong field and keeps all input; a good save
// stores the record, gives a new connection its first logon profile, saves the data file
// and shows the connection selected in the list.
#include "ui/dialogs/dialog.h"
#include "ui/main/connection_form.h"

#include <QString>

#include <optional>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace kelmarin {

class BrenvikApp;
class Label;

class ConnectionDialog : public Dialog {
  Q_OBJECT
 public:
  // `cid` empty or none: a new connection, whose folder field starts with `default_folder`
  // when given.
  ConnectionDialog(BrenvikApp& app, const std::optional<QString>& cid = std::nullopt,
                   const std::optional<QString>& default_folder = std::nullopt);

  void save();
  bool _is_ms() const;
  void _toggle_type();
  void _update_preview();
  Json _collect() const;
  ConnectionFields fields() const;

  QLineEdit* e_name = nullptr;
  QComboBox* e_folder = nullptr;
  QLineEdit* e_sid = nullptr;
  QButtonGroup* v_type = nullptr;
  QRadioButton* r_as = nullptr;
  QRadioButton* r_ms = nullptr;
  QWidget* f_as = nullptr;
  QLineEdit* e_host = nullptr;
  QLineEdit* e_inst = nullptr;
  QWidget* f_ms = nullptr;
  QLineEdit* e_mhost = nullptr;
  QLineEdit* e_port = nullptr;
  QLineEdit* e_group = nullptr;
  QLineEdit* e_router = nullptr;
  QLineEdit* e_conn = nullptr;
  Label* preview = nullptr;
  PushButton* btn_save = nullptr;
  PushButton* btn_cancel = nullptr;

 private:
  BrenvikApp& app_;
  std::optional<QString> cid_;
};

}  // namespace kelmarin
