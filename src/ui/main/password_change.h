#pragma once
// The assistant for changing a logon profile's SAP password: a generated password shown
// in clear, another one on request, a secret copy, typing into SAP GUI's change window after
// a three-second countdown, and storing it once SAP has taken it. It floats above SAP GUI
// while SAP's windows stay clickable.
#include "data/records.h"
#include "launch/keystroke_typing.h"
#include "ui/dialogs/dialog.h"
#include "ui/look/kit.h"

#include <QString>

#include <functional>

class QLineEdit;

namespace kelmarin {

class Label;
class WindowServices;

// Stores a changed SAP password of a logon profile: in the credential store when there is
// one (a refusal is shown and the password kept for this run only), in memory for the
// run in any case; clears the initial and failure marks, saves, shows the panel again when
// it shows the profile, and reports it in the status line. Nothing for a profile gone.
void apply_new_password(WindowServices& services, const QString& cid, const QString& lid, const QString& pw);

// The password length of the setting: its whole number limited to 8..40; missing, empty
// or 0 give 15, and so does a value that is no whole number.
int assistant_length(const Json& setting);

class PasswordChangeDialog : public Dialog {
  Q_OBJECT
 public:
  PasswordChangeDialog(WindowServices& services, const QString& cid, const QString& lid, bool initial = false);

  void regenerate();
  void copy();
  void start_typing();
  void _countdown(int n);
  void save();

  // The typing and the check of the window in front; tests put doubles in place.
  std::function<TypeResult(const QString& pw)> type_password;

  int length = 15;
  QLineEdit* entry = nullptr;
  PushButton* btn_type = nullptr;
  Label* msg = nullptr;

 private:
  WindowServices& services_;
  QString cid_;
  QString lid_;
  Pending countdown_;
};

// Opens the assistant over the main window without waiting for it.
void open_password_change(WindowServices& services, const QString& cid, const QString& lid, bool initial);

}  // namespace kelmarin
