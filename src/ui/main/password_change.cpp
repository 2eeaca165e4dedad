/*
 * Runs the dialog that makes a new SAP password, types it after a countdown and stores it. The
 * entry field is the single source: regenerate() fills it, and copy(), typing and save() each read
 * its current text, so a password edited by hand counts too. Typing and saving are independent
 * steps, and only save() reaches apply_new_password(), which writes the credential store and the
 * run's passwords before it touches the profile's flags. Profiles are looked up by connection and
 * login id at each use, since no pointer to them outlives a call.
 */
#include "ui/main/password_change.h"

#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "data/vault.h"
#include "launch/password_gen.h"
#include "launch/window_watch.h"
#include "ui/dialogs/boxes.h"
#include "ui/look/info_bar.h"
#include "ui/look/labels.h"
#include "ui/look/tooltip.h"
#include "ui/look/typography.h"
#include "ui/main/connection_list.h"
#include "ui/main/details_panel.h"
#include "ui/main/login_records.h"
#include "ui/main/shell_parts.h"
#include "ui/main/window_services.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QAccessible>

#include <exception>

namespace kelmarin {

void apply_new_password(WindowServices& services, const QString& cid, const QString& lid, const QString& pw) {
  ConfigStore& store = services.store();
  // Checked before anything is written, so a profile deleted while the dialog was open leaves no
  // password behind under its key.
  if (!get_login(store, cid, lid)) return;
  bool stored = false;
  if (HAS_KEYRING()) {
    try {
      cred_set(pw_key(cid, lid), pw);
      stored = true;
    } catch (const std::exception& e) {
      show_warning(services.main_window(), T(QStringLiteral("warn_vault"), {{"e", QString::fromUtf8(e.what())}}));
    }
  }
  DetailsPanel* details = services.parts().details.get();
  if (details) details->temp_pw()[pw_key(cid, lid)] = pw;
  // Looked up again: the warning box let other work change the profiles meanwhile.
  Json* login = get_login(store, cid, lid);
  if (!login) return;
  (*login)["remember_pw"] = stored;
  (*login)["initial_pw"] = false;
  login->erase("last_fail_ts");
  const QString label = login_label(*login);
  const bool saved = services.persist();
  if (details && details->shown() == std::pair(cid, lid)) details->refill_logon();
  // A failed save keeps its message in view: the flags are in memory only.
  if (saved) services.set_status(T(QStringLiteral("pwc_saved"), {{"p", label}}));
}

// Integers and texts go through password_length(); floats, booleans, null, arrays and objects fall
// to the last return. A stored 12.0 is a float to the JSON library, so it gives PW_LENGTH_DEFAULT,
// not 12.
int assistant_length(const Json& v) {
  if (v.is_number_integer() || v.is_number_unsigned()) return password_length(v.get<long long>());
  if (v.is_string()) {
    try {
      return password_length(QString::fromStdString(v.get<std::string>()));
    } catch (const std::invalid_argument&) {
      return PW_LENGTH_DEFAULT;  // the settings dialog never writes such a value
    }
  }
  return PW_LENGTH_DEFAULT;
}

PasswordChangeDialog::PasswordChangeDialog(WindowServices& services, const QString& cid, const QString& lid,
                                           bool initial)
    : Dialog(services.main_window(), T(QStringLiteral("pwc_title")),
             [&] {
               // This lambda runs while the base class is being built, before services_, cid_ and
               // lid_ exist, so it must use the constructor's parameters. A missing connection or
               // login leaves its half of the subheading to an empty name or an empty object.
               const ConnectionEntry* c = services.parts().list->model().find(cid);
               const Json* login = get_login(services.store(), cid, lid);
               Options o;
               o.heading = T(QStringLiteral("pwc_title"));
               o.subheading =
                   (c ? c->name : QString()) + QStringLiteral("  ·  ") + login_label(login ? *login : Json::object());
               o.modal = false;
               return o;
             }()),
      services_(services),
      cid_(cid),
      lid_(lid) {
  type_password = [](const QString& pw) { return type_new_password(pw, [] { return foreground_is_sap(); }); };
  // Read once and before the rows are built: the rules caption and regenerate() use the same
  // number, and a setting changed later counts for the next dialog.
  length = assistant_length(services.store().get_setting(QStringLiteral("pw_length"), PW_LENGTH_DEFAULT));

  // Rows are counted, not fixed, because the initial notice takes one: with it, everything below
  // moves down by one.
  int row = _row;
  if (initial) {
    auto* bar = new InfoBar(body);
    bar->set_text(T(QStringLiteral("pwc_initial")));
    place(bar, row++, 0, QMargins(PAD, 14, PAD, 0));
  }
  place(field_label(body, T(QStringLiteral("lbl_new_pw"))), row++, 0, QMargins(PAD, 16, PAD, 4));

  auto* line = new QWidget(body);
  auto* h = new QHBoxLayout(line);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(6);
  entry = new QLineEdit(line);
  entry->setFixedHeight(34);
  entry->setFont(FONT(QStringLiteral("body"), 0, true));
  entry->setAccessibleName(T(QStringLiteral("lbl_new_pw")));
  h->addWidget(entry, 1);
  h->addWidget(icon_button(line, QStringLiteral("refresh"), Command([this] { regenerate(); }),
                           QStringLiteral("tip_regen"), 34, 14, ButtonKind::Standard));
  PushButton* copy_btn =
      icon_button(line, QStringLiteral("copy"), Command([this] { copy(); }), {}, 34, 14, ButtonKind::Standard);
  tip(copy_btn, QStringLiteral("tip_copy_secret"), {{"s", QString::number(CLIPBOARD_CLEAR_SEC)}});
  h->addWidget(copy_btn);
  place(line, row++, 0, QMargins(PAD, 0, PAD, 0));

  place(caption(body, T(QStringLiteral("pwc_rules"), {{"n", QString::number(length)}})), row++, 0,
        QMargins(PAD, 4, PAD, 0));
  place(caption(body, T(QStringLiteral("pwc_steps")), {.wraplength = 470}), row++, 0, QMargins(PAD, 16, PAD, 6));

  auto* type_row = new QWidget(body);
  auto* t = new QHBoxLayout(type_row);
  t->setContentsMargins(0, 0, 0, 0);
  t->setSpacing(12);
  btn_type = button(type_row, T(QStringLiteral("btn_pwc_type")), Command([this] { start_typing(); }),
                    ButtonKind::Standard, 160);
  t->addWidget(btn_type);
  msg = caption(type_row, QString(), {.wraplength = 290});
  msg->setAccessibleName(T(QStringLiteral("btn_pwc_type")));
  t->addWidget(msg, 1);
  place(type_row, row++, 0, QMargins(PAD, 0, PAD, 24));

  add_button(
      T(QStringLiteral("btn_pwc_save")), [this] { save(); }, true);
  add_button(T(QStringLiteral("btn_close")), [this] { destroy_window(); });

  regenerate();
  entry->setFocus();
}

void PasswordChangeDialog::regenerate() { _set_entry(entry, generate_password(length)); }

void PasswordChangeDialog::copy() { services_.copy(entry->text(), T(QStringLiteral("lbl_new_pw")), true); }

void PasswordChangeDialog::start_typing() {
  if (entry->text().isEmpty()) return;
  // Off until the countdown has typed, so a second click cannot start another countdown beside
  // this one.
  btn_type->setEnabled(false);
  _countdown(3);
}

// Calls itself once a second with n lowered: 3, 2 and 1 are shown, and the call with 0 types,
// three seconds after the click. That gap gives the user time to bring the SAP window to the
// front.
void PasswordChangeDialog::_countdown(int n) {
  if (closing()) return;  // closed meanwhile: nothing is typed
  if (n > 0) {
    msg->set_text_color(role("muted"));
    msg->set_text(T(QStringLiteral("pwc_count"), {{"n", QString::number(n)}}));
    // Screen readers hear each step, as the caption changes without the focus moving.
    QAccessibleEvent ev(msg, QAccessible::NameChanged);
    msg->setAccessibleName(msg->text());
    QAccessible::updateAccessibility(&ev);
    countdown_ = after(this, 1000, [this, n] { _countdown(n - 1); });
    return;
  }
  // The field is read only now, so a change made during the countdown is what gets typed.
  const TypeResult result = type_password(entry->text());
  btn_type->setEnabled(true);
  msg->set_text_color(result.ok ? role("text") : role("danger"));
  msg->set_text(T(type_result_text_key(result)));
  msg->setAccessibleName(msg->text());
  QAccessibleEvent ev(msg, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&ev);
}

// An answer of no leaves the dialog open with its password. The text is read after the question
// and before destroy_window(), which comes last because it ends the dialog.
void PasswordChangeDialog::save() {
  if (entry->text().isEmpty()) return;
  if (!ask_yes_no(this, T(QStringLiteral("ask_pwc_save")))) return;
  apply_new_password(services_, cid_, lid_, entry->text());
  destroy_window();
}

void open_password_change(WindowServices& services, const QString& cid, const QString& lid, bool initial) {
  auto* d = new PasswordChangeDialog(services, cid, lid, initial);
  d->open();
}

}  // namespace kelmarin
