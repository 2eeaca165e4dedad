#pragma once
// The details panel beside the list: the chosen connection's title, favourite star, info
// lines, the Logon, VPN and Shortcuts tabs with their action strips, and Connect. It shows
// one connection and one of its logins at a time (show_details), edits and saves the logon
// profiles, and asks before unsaved edits would be lost.
#include "net/reach.h"
#include "ui/main/shell_part.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace kelmarin {

class CommandButton;
class Dropdown;
class Frame;
class Label;
class Pivot;
class PushButton;
class ReachRow;
class VpnTab;
struct ConnectionEntry;

class DetailsPanel : public ShellPart {
 public:
  explicit DetailsPanel(WindowServices& services);
  ~DetailsPanel() override;

  // Converts profiles kept in the older one-login layout; saves when anything changed.
  virtual void migrate_profiles();
  // Builds the panel's content into the window's right body cell (again after a rebuild
  // of the window), in its empty look.
  virtual void build(QWidget* panel_frame);
  // The window rebuilds: the old panel goes with the other widgets, unsaved edits with it.
  void before_rebuild() override;
  // Enables or disables the panel's controls (disabled until a connection is shown).
  virtual void set_panel_state(bool enabled);
  // Fills the panel for a connection and login of the list's model (settling unsaved edits
  // first); none, or an id the model lacks, shows the empty panel. Callers make the pair
  // current first. Showing the pair already shown keeps unsaved logon edits.
  virtual void show_details(const std::optional<QString>& cid, const std::optional<QString>& lid);
  // Shows the shown pair again with the logon form refilled from the stored data, unsaved
  // edits dropped (after the login's password was changed elsewhere).
  void refill_logon();

  // ---- Logon profile actions, on the current connection and login ----
  // Checks and stores the logon form. False when there is nothing to save or the form was
  // refused (a warning has been shown); true otherwise, also when the data file could not
  // be written. `quiet`: no list rebuild and no status message (Connect, the question).
  bool save_current(bool quiet = false);
  void add_login();
  void make_default_login();
  void delete_login();
  // The favourite toggle of the star column, the star button and the menus: the marks
  // part's (tests put a recorder in its place here).
  virtual void toggle_favorite(const QString& cid);
  // The star's state: what the panel shows, set from the stored flag by each fill; the
  // setter redraws the star and never toggles anything.
  bool fav_var() const { return fav_var_; }
  void set_fav_var(bool on);

  // ---- For Connect ----
  // The password field's text: the stored or the typed password of the shown login.
  QString password() const;
  // Opens or collapses the logon details section.
  void set_cred_open(bool opened);
  // Shows `text` (need_user, need_pw) in the danger-coloured line above the fields.
  void show_cred_message(const QString& text);
  void hide_cred_message();
  // Brings the Logon tab to the front.
  void select_logon_tab();

  // ---- Reachability row and VPN tab, for Connect and the VPN start ----
  ReachRow& reach() { return *reach_; }
  VpnTab& vpn() { return *vpn_; }
  // Draws the row for a result about the current connection (none: checking); the caller
  // has stored the result in the reach cache (ReachCache::put) first.
  void show_reach(std::optional<bool> ok, const ReachTarget& target);
  // Forgets the remembered result of a connection (none: the current one) and checks
  // again when it is shown.
  void recheck_reach(const std::optional<QString>& cid = std::nullopt);
  // Stores the VPN tab for the current connection; see VpnTab::save_vpn.
  bool save_vpn(bool quiet = false);
  // The VPN password field as typed.
  QString vpn_pw() const;
  // The Connect VPN button's action: the VPN start of the current connection, set by the
  // part that starts VPNs (nothing happens while none is set).
  std::function<void()> connect_vpn_current;

  // ---- State ----
  const std::optional<std::pair<QString, QString>>& shown() const { return shown_; }
  bool login_dirty() const { return dirty_login_; }
  bool vpn_dirty() const { return dirty_vpn_; }
  // Passwords typed or set in this run, by vault account; never written anywhere.
  QHash<QString, QString>& temp_pw() { return temp_pw_; }
  bool cred_open() const { return cred_open_; }
  const QMap<QString, QString>& login_choices() const { return login_choices_; }
  // Labels of the logon methods in the order auto, cmdline, manual.
  const QList<std::pair<QString, QString>>& mode_labels() const { return mode_labels_; }

  // ---- Handlers, reached through the controls (public for the tests' direct calls) ----
  void on_login_menu(const QString& label);
  void on_tab_change(const QString& name);
  void mark_dirty(const QString& which);
  // Counts the key releases in `widget` that edit (all but moving, confirming, cancelling
  // and lone modifiers) as edits of the form `which`.
  void watch_dirty(QWidget* widget, const QString& which);
  void clear_dirty(const QString& which = {});
  void update_strip();
  void confirm_unsaved(const QString& new_cid, const QString& new_lid);
  void toggle_cred() { set_cred_open(!cred_open_); }
  void autosave_mode();
  void open_profile_menu();
  // The profile menu's entries for the shown connection, in order (nullopt: separator).
  struct ProfileAction {
    QString key;
    bool enabled = true;
  };
  std::vector<std::optional<ProfileAction>> profile_actions() const;

  // ---- Widgets of one build (null before build) ----
  QPointer<QWidget> root;
  QPointer<Label> lbl_name;
  QPointer<PushButton> fav_check;
  QPointer<QWidget> info_area;
  QPointer<Label> lbl_info;
  QPointer<QWidget> reach_row;
  QPointer<Label> reach_dot;
  QPointer<Label> reach_lbl;
  QPointer<PushButton> btn_quick_vpn;
  QString quick_vpn_tip = QStringLiteral("tip_vpn_connect");
  QPointer<QWidget> actions;
  QMap<QString, QPointer<QWidget>> bars;  // "login", "vpn", "links"
  QPointer<Pivot> tabs;
  QString tab_login_name, tab_vpn_name, tab_links_name;
  QPointer<PushButton> btn_connect;
  QPointer<QWidget> custom_btns;
  QPointer<CommandButton> btn_edit_conn;
  QPointer<CommandButton> btn_del_conn;
  // Logon tab
  QPointer<Dropdown> login_menu;
  QPointer<PushButton> btn_more;
  QPointer<CommandButton> cred_toggle;
  QPointer<QWidget> cred;
  QPointer<Label> cred_msg;
  QPointer<QLineEdit> user_entry;
  QPointer<QLineEdit> client_entry;
  QPointer<QComboBox> lang_combo;
  QPointer<QLineEdit> pw_entry;
  QPointer<PushButton> btn_eye;
  QPointer<QCheckBox> remember_check;
  QPointer<QCheckBox> initial_check;
  QPointer<PushButton> btn_save;
  QPointer<Dropdown> mode_menu;

 private:
  void set_mode_labels();
  void build_header(QGridLayout* grid);
  void build_info(QGridLayout* grid);
  void build_actions(QGridLayout* grid);
  void build_login_tab(QWidget* page);
  void show_empty();
  void show_connection(const ConnectionEntry& entry, const QString& cid, const std::optional<QString>& lid,
                       bool keep_logon, bool keep_vpn);
  void fill_logon(const QString& cid, const std::optional<QString>& lid);
  void update_cred_summary();
  QString mode_key_of_label(const QString& label) const;
  const ConnectionEntry* entry_of(const QString& cid) const;
  std::optional<QString> current_id() const;
  std::optional<QString> current_lid() const;
  void set_current(const std::optional<QString>& cid, const std::optional<QString>& lid);
  void refresh_list();
  void show_details_now(const std::optional<QString>& cid, const std::optional<QString>& lid);

  std::unique_ptr<ReachRow> reach_;
  std::unique_ptr<VpnTab> vpn_;
  std::optional<std::pair<QString, QString>> shown_;
  bool dirty_login_ = false;
  bool dirty_vpn_ = false;
  bool cred_open_ = true;
  bool fav_var_ = false;
  QString current_bar_;
  QHash<QString, QString> temp_pw_;
  QMap<QString, QString> login_choices_;
  QList<std::pair<QString, QString>> mode_labels_;
  // The vault account whose read failed when the shown login was filled (empty: none).
  QString failed_read_;
  // While the unsaved-changes question is open, a nested call is held: the latest runs
  // once the question is answered.
  bool asking_ = false;
  std::optional<std::pair<std::optional<QString>, std::optional<QString>>> held_;
};

}  // namespace kelmarin
