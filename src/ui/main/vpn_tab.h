#pragma once
// The details panel's VPN tab: the VPN client, address, user, group, password and notes of
// the shown connection, with buttons to open the address, copy the fields and show the
// password, and the actions behind its strip: saving the details, copying them to the
// other connections of the folder, and opening the address. The password lives in the
// vault only, never in the data file, a log, a tooltip or a status text.
#include <QPointer>
#include <QString>

#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace kelmarin {

class DetailsPanel;
class PushButton;
class WindowServices;
struct ConnectionEntry;

class VpnTab {
 public:
  // Height of the notes box for one line, per further line, and at most.
  static constexpr int NOTES_MIN_H = 34;
  static constexpr int NOTES_LINE_H = 20;
  static constexpr int NOTES_MAX_H = 100;

  VpnTab(WindowServices& services, DetailsPanel& panel);

  // Builds the tab into its page and its buttons into the VPN action strip.
  void build(QWidget* page, QWidget* strip);
  // The tab's widgets from top to bottom, for the keyboard.
  std::vector<QWidget*> tab_chain() const;
  // Fills the fields from the stored VPN details and the vault (no edit counted).
  void fill(const QString& cid);
  // Empties the fields (no connection shown).
  void clear();
  // Enables or disables the fields and the strip's buttons; the buttons beside the
  // fields stay usable.
  void set_state(bool enabled);
  // Shows or hides Save in the strip, left of Apply to folder.
  void show_save(bool shown);
  // Sizes the notes box to its number of lines.
  void fit_notes();

  // Stores the tab for the current connection: the record into the data file, the password
  // into the vault. True when the data file was written. `quiet` leaves out the saved
  // message, except when the password could not be stored.
  bool save_vpn(bool quiet = false);
  // After a question, saves the tab and copies the details and the password to the other
  // connections of the current connection's first folder.
  void apply_vpn_to_folder();
  // Opens the typed address in the browser (web addresses only).
  void open_vpn_url();

  // The password field as typed (for the VPN start).
  QString password() const;
  // The notes as stored: the box's text with its line breaks.
  QString notes_text() const;

  QPointer<QComboBox> vpn_client;
  QPointer<QLineEdit> vpn_url;
  QPointer<QLineEdit> vpn_user;
  QPointer<QLineEdit> vpn_group;
  QPointer<QLineEdit> vpn_pw;
  QPointer<QPlainTextEdit> vpn_notes;
  QPointer<PushButton> btn_vpn_save;
  QPointer<PushButton> btn_vpn_apply;
  // The buttons beside the fields.
  QPointer<PushButton> btn_url_open, btn_url_copy, btn_user_copy, btn_pw_eye, btn_pw_copy;

 private:
  struct Saved {
    bool saved = false;
    QString note;   // the password note of the status line, empty when it was stored
    QString error;  // the vault's error text when storing it failed
  };
  Saved store_vpn(bool quiet, bool report);
  const ConnectionEntry* current_entry() const;
  // True while the password field is empty because reading the stored password failed:
  // an empty field then means "unknown", and the stored password must stay.
  bool password_unknown(const QString& cid) const;

  WindowServices& services_;
  DetailsPanel& panel_;
  QString failed_read_;  // connection whose VPN password could not be read (empty: none)
};

}  // namespace kelmarin
