/*
 * Builds and runs the VPN form of the details panel: client, address, user, group, password and
 * notes, plus Save and Apply to folder in the action strip. build makes the widgets, fill and
 * clear load them with signals held back, and user edits mark the panel dirty under one shared
 * key. Saving splits the form in two: the details go into the connection's profile, the password
 * into the system's credential store. failed_read_ links filling with saving: it remembers the
 * connection whose password could not be read, so that an empty field is not taken as a wish to
 * delete it. Applying to a folder saves the shown connection first and then copies the result to
 * the others.
 */
#include "ui/main/vpn_tab.h"

#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "data/records.h"
#include "data/vault.h"
#include "net/links.h"
#include "net/web_address.h"
#include "platform/credentials.h"
#include "ui/dialogs/boxes.h"
#include "ui/look/buttons.h"
#include "ui/look/kit.h"
#include "ui/look/combo_text.h"
#include "ui/look/labels.h"
#include "ui/look/tooltip.h"
#include "ui/look/typography.h"
#include "ui/main/connection_list.h"
#include "ui/main/details_panel.h"
#include "ui/main/grid_place.h"
#include "ui/main/login_records.h"
#include "ui/main/panel_fields.h"
#include "ui/main/reach_row.h"
#include "ui/main/shell_parts.h"
#include "ui/main/window_services.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>

#include <algorithm>

namespace kelmarin {

namespace {

// The key under which the panel tracks unsaved edits of this tab; marking, watching and clearing
// must all use the same one.
const QString VPN = QStringLiteral("vpn");

using panel_fields::entry;
using panel_fields::tr_key;

// Makes an icon-only button. Having no caption, it takes its tooltip text as accessible name, with
// the placeholders filled in when there are values.
PushButton* field_button(QWidget* parent, const char* icon, std::function<void()> command, const char* tip_key,
                         const TextValues& values = {}) {
  PushButton* b = icon_button(parent, QString::fromLatin1(icon), {parent, std::move(command)}, {}, 32, 14,
                              ButtonKind::Standard);
  tip(b, QString::fromLatin1(tip_key), values);
  b->setAccessibleName(values.empty() ? tr_key(tip_key) : T(QString::fromLatin1(tip_key), values));
  return b;
}

// A field with its buttons beside it, the field taking the spare width.
QWidget* field_row(QWidget* parent, QWidget* field, const std::vector<PushButton*>& buttons) {
  auto* row = new QWidget(parent);
  QGridLayout* g = make_grid(row);
  g->setColumnStretch(0, 1);
  // The field and its buttons arrive as children of the caller's widget and move to the row here,
  // so they live and go with it.
  field->setParent(row);
  place(g, field, 0, 0, QStringLiteral("ew"));
  int column = 1;
  for (PushButton* b : buttons) {
    b->setParent(row);
    place(g, b, 0, column++, {}, Pad(4, 0));
  }
  return row;
}

// Holds the field's signals back while the text is set, so loading a connection does not look like
// an edit to listeners.
void set_line(QLineEdit* e, const QString& text) {
  const QSignalBlocker block(e);
  e->setText(text);
}

}  // namespace

// The widgets come only with build; until then the methods that fill, read or store the form find
// null pointers and return early.
VpnTab::VpnTab(WindowServices& services, DetailsPanel& panel) : services_(services), panel_(panel) {}

// ---- Build ----

void VpnTab::build(QWidget* t, QWidget* strip) {
  // The new fields start empty and belong to no connection yet, so a failed read noted for the old
  // form must not carry over.
  failed_read_.clear();
  QGridLayout* g = make_grid(t);
  g->setColumnStretch(0, 1);
  int row = 0;
  // Hands out grid rows from top to bottom, so a field can be added in between without renumbering
  // the rest.
  const auto next = [&row] { return row++; };

  place(g, field_label(t, tr_key("lbl_vpn_client")), next(), 0, QStringLiteral("ew"));
  vpn_client = new QComboBox(t);
  vpn_client->setEditable(true);
  // A client typed by hand stays as the text of the box and is not added to its list.
  vpn_client->setInsertPolicy(QComboBox::NoInsert);
  vpn_client->addItems(VPN_CLIENTS_BASE);
  vpn_client->addItem(tr_key("vpn_other"));
  vpn_client->setFixedHeight(32);
  vpn_client->setAccessibleName(tr_key("lbl_vpn_client"));
  // Adding items to an empty combo box selects the first one; this brings the form back to no
  // client chosen.
  set_combo_text(vpn_client, QString());
  place(g, vpn_client, next(), 0, QStringLiteral("ew"), {}, Pad(4, 8));

  place(g, field_label(t, tr_key("lbl_vpn_url")), next(), 0, QStringLiteral("ew"));
  vpn_url = entry(t, QStringLiteral("lbl_vpn_url"));
  vpn_url->setPlaceholderText(tr_key("ph_vpn_url"));
  btn_url_open = field_button(t, "globe", [this] { open_vpn_url(); }, "tip_open_url");
  btn_url_copy = field_button(t, "copy", [this] { services_.copy(vpn_url->text(), tr_key("w_url")); }, "tip_copy");
  place(g, field_row(t, vpn_url, {btn_url_open, btn_url_copy}), next(), 0, QStringLiteral("ew"), {}, Pad(4, 8));

  // User and group share a row, three fifths to two.
  auto* ug = new QWidget(t);
  QGridLayout* u = make_grid(ug);
  u->setColumnStretch(0, 3);
  u->setColumnStretch(1, 2);
  place(u, field_label(ug, tr_key("lbl_user")), 0, 0, QStringLiteral("ew"));
  place(u, field_label(ug, tr_key("lbl_vpn_group")), 0, 1, QStringLiteral("ew"), Pad(8, 0));
  vpn_user = entry(ug, QStringLiteral("lbl_user"));
  vpn_user->setMinimumWidth(100);
  btn_user_copy =
      field_button(ug, "copy", [this] { services_.copy(vpn_user->text(), tr_key("w_user")); }, "tip_copy");
  place(u, field_row(ug, vpn_user, {btn_user_copy}), 1, 0, QStringLiteral("ew"), {}, Pad(4, 8));
  vpn_group = entry(ug, QStringLiteral("lbl_vpn_group"));
  vpn_group->setMinimumWidth(80);
  tip(vpn_group.data(), QStringLiteral("tip_vpn_group"));
  place(u, vpn_group, 1, 1, QStringLiteral("ew"), Pad(8, 0), Pad(4, 8));
  place(g, ug, next(), 0, QStringLiteral("ew"));

  place(g, field_label(t, tr_key("lbl_password")), next(), 0, QStringLiteral("ew"));
  vpn_pw = entry(t, QStringLiteral("lbl_password"));
  vpn_pw->setEchoMode(QLineEdit::Password);
  // The system's mask character differs between styles; the form shows bullets.
  vpn_pw->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
  btn_pw_eye = field_button(
      t, "eye",
      [this] {
        vpn_pw->setEchoMode(vpn_pw->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
      },
      "tip_show_pw");
  btn_pw_copy = field_button(
      t, "copy", [this] { services_.copy(vpn_pw->text(), tr_key("w_vpn_pw"), true); }, "tip_copy_secret",
      {{QStringLiteral("s"), QString::number(CLIPBOARD_CLEAR_SEC)}});
  place(g, field_row(t, vpn_pw, {btn_pw_eye, btn_pw_copy}), next(), 0, QStringLiteral("ew"), {}, Pad(4, 8));

  place(g, field_label(t, tr_key("lbl_vpn_notes")), next(), 0, QStringLiteral("ew"));
  vpn_notes = new QPlainTextEdit(t);
  vpn_notes->setFont(FONT());
  vpn_notes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  vpn_notes->setWordWrapMode(QTextOption::WordWrap);
  // Tab moves on to the next control, as in every other field of the panel.
  vpn_notes->setTabChangesFocus(true);
  vpn_notes->setAccessibleName(tr_key("lbl_vpn_notes"));
  vpn_notes->setFixedHeight(NOTES_MIN_H);
  place(g, vpn_notes, next(), 0, QStringLiteral("ew"), {}, Pad(4, 4));
  // row now stands one past the notes (nine rows, 0 to 8, are taken, so this is 9). That empty row
  // takes the spare height and keeps the fields together at the top.
  g->setRowStretch(row, 1);

  // Save stands left of Apply to folder, 8 px apart, while the form holds edits.
  auto* strip_row = static_cast<QHBoxLayout*>(strip->layout());
  btn_vpn_save = button(strip, tr_key("btn_vpn_save"), {strip, [this] { save_vpn(); }}, ButtonKind::Standard, 96, 32);
  button_fx(btn_vpn_save, ButtonKind::Standard);
  tip(btn_vpn_save.data(), QStringLiteral("tip_vpn_save"));
  btn_vpn_save->hide();
  strip_row->insertWidget(0, btn_vpn_save);
  // The gap has to stay at index 1, between Save at 0 and Apply at 2: show_save looks it up there
  // to widen or close it. It starts at zero width because Save starts hidden.
  strip_row->insertSpacing(1, 0);
  btn_vpn_apply = button(strip, tr_key("btn_vpn_apply"), {strip, [this] { apply_vpn_to_folder(); }},
                         ButtonKind::Standard, 120, 32);
  button_fx(btn_vpn_apply, ButtonKind::Standard);
  tip(btn_vpn_apply.data(), QStringLiteral("tip_vpn_apply"));
  strip_row->insertWidget(2, btn_vpn_apply);

  panel_.watch_dirty(vpn_client, VPN);
  for (QWidget* w : {static_cast<QWidget*>(vpn_url), static_cast<QWidget*>(vpn_group),
                     static_cast<QWidget*>(vpn_user), static_cast<QWidget*>(vpn_pw), static_cast<QWidget*>(vpn_notes)})
    panel_.watch_dirty(w, VPN);
  // Edits the keys do not show: a paste from the context menu, a pick from the list (also
  // of the entry already shown), a drop into the notes.
  for (QLineEdit* e : {vpn_url.data(), vpn_group.data(), vpn_user.data(), vpn_pw.data(), vpn_client->lineEdit()})
    QObject::connect(e, &QLineEdit::textEdited, e, [this] { panel_.mark_dirty(VPN); });
  QObject::connect(vpn_client, &QComboBox::activated, vpn_client, [this] { panel_.mark_dirty(VPN); });
  // Unlike textEdited, textChanged also fires when code sets the text. Hence fill and clear block
  // the notes' signals and call fit_notes themselves.
  QObject::connect(vpn_notes, &QPlainTextEdit::textChanged, vpn_notes, [this] {
    panel_.mark_dirty(VPN);
    fit_notes();
  });
}

// The controls in reading order, row by row and left to right, then the strip. A control added in
// build needs its place here too.
std::vector<QWidget*> VpnTab::tab_chain() const {
  return {vpn_client, vpn_url,   btn_url_open, btn_url_copy, vpn_user,      btn_user_copy, vpn_group,
          vpn_pw,     btn_pw_eye, btn_pw_copy,  vpn_notes,    btn_vpn_save, btn_vpn_apply};
}

void VpnTab::show_save(bool shown) {
  if (!btn_vpn_save) return;
  auto* strip_row = static_cast<QHBoxLayout*>(btn_vpn_save->parentWidget()->layout());
  if (shown) {
    btn_vpn_save->set_style({.fg_color = role("accent"),
                             .hover_color = role("accent_hover"),
                             .text_color = role("accent_text"),
                             .border_width = 0});
  }
  btn_vpn_save->setVisible(shown);
  // The gap between Save and Apply goes with Save.
  if (QLayoutItem* gap = strip_row->itemAt(1); gap && gap->spacerItem()) {
    gap->spacerItem()->changeSize(shown ? 8 : 0, 0);
    // A spacer resized inside a layout takes effect only once the layout is invalidated.
    strip_row->invalidate();
  }
}

// ---- Filling ----

void VpnTab::fill(const QString& cid) {
  if (!vpn_client) return;
  // A connection may have no stored profile yet; it is then shown with empty details.
  const Json* profile = services_.store().find_profile(cid);
  const VpnDetails vpn(profile ? rec::object(*profile, "vpn") : rec::empty_object());
  const QSignalBlocker b1(vpn_client), b2(vpn_notes);
  set_combo_text(vpn_client, vpn.client());
  set_line(vpn_url, vpn.url());
  set_line(vpn_user, vpn.user());
  set_line(vpn_group, vpn.group());

  // Forgotten before each read, so that the note speaks only of the connection now being loaded.
  failed_read_.clear();
  const VaultRead r = cred_read(vpn_key(cid));
  if (r.failed()) {
    failed_read_ = cid;
    services_.set_status(T(QStringLiteral("st_vault_read_fail"), {{QStringLiteral("e"), r.error}}), true);
  }
  set_line(vpn_pw, r.secret);
  // A password uncovered for the previous connection must not leave the next one readable.
  vpn_pw->setEchoMode(QLineEdit::Password);
  vpn_notes->setPlainText(vpn.notes());
  fit_notes();
}

void VpnTab::clear() {
  if (!vpn_client) return;
  const QSignalBlocker b1(vpn_client), b2(vpn_notes);
  for (QLineEdit* e : {vpn_url.data(), vpn_user.data(), vpn_pw.data(), vpn_group.data()}) set_line(e, QString());
  vpn_pw->setEchoMode(QLineEdit::Password);
  vpn_notes->clear();
  fit_notes();
  set_combo_text(vpn_client, QString());
  failed_read_.clear();
}

// Null widgets are skipped, so this may run before build.
void VpnTab::set_state(bool enabled) {
  for (QWidget* w : {static_cast<QWidget*>(vpn_client), static_cast<QWidget*>(vpn_url),
                     static_cast<QWidget*>(vpn_user), static_cast<QWidget*>(vpn_pw), static_cast<QWidget*>(vpn_notes),
                     static_cast<QWidget*>(btn_vpn_save), static_cast<QWidget*>(btn_vpn_apply),
                     static_cast<QWidget*>(vpn_group)})
    if (w) w->setEnabled(enabled);
}

void VpnTab::fit_notes() {
  if (!vpn_notes) return;
  // Lines end at line breaks only; a line wrapped on screen counts once.
  const int lines = std::max(1, vpn_notes->document()->blockCount());
  // One line gives NOTES_MIN_H, three lines give NOTES_MIN_H plus twice NOTES_LINE_H; the height
  // set below is capped at NOTES_MAX_H. An empty document counts as one line.
  const int wanted = NOTES_MIN_H + NOTES_LINE_H * (lines - 1);
  vpn_notes->setFixedHeight(std::min(NOTES_MAX_H, wanted));
  // The box grows with its lines; only past its largest height is there anything to scroll.
  vpn_notes->setVerticalScrollBarPolicy(wanted > NOTES_MAX_H ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

QString VpnTab::password() const { return vpn_pw ? vpn_pw->text() : QString(); }

QString VpnTab::notes_text() const {
  if (!vpn_notes) return {};
  // The raw text keeps no-break spaces; its block and line separators are line breaks.
  QString text = vpn_notes->document()->toRawText();
  // Two notes lines "a" and "b" come out of the document joined by a paragraph separator and leave
  // here as "a\nb".
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

// ---- Actions ----

const ConnectionEntry* VpnTab::current_entry() const {
  // Null when the list is not made yet or nothing is selected. The entry belongs to the list's
  // model, so callers copy what they need later.
  const ConnectionList* l = services_.parts().list.get();
  if (!l || !l->current_id() || l->current_id()->isEmpty()) return nullptr;
  return l->model().find(*l->current_id());
}

bool VpnTab::password_unknown(const QString& cid) const {
  // True only while the field is still empty. Once something is typed the password is known again
  // and is stored as usual.
  return !failed_read_.isEmpty() && failed_read_ == cid && password().isEmpty();
}

// True means the details were persisted, even if the password could not be stored; that is told in
// the status line.
bool VpnTab::save_vpn(bool quiet) { return store_vpn(quiet, true).saved; }

// Writes the form to the profile and the credential store, then persists. error holds the bare
// text of a refused password, for apply_vpn_to_folder to pass on; note holds the sentence added to
// the status message. With report off nothing is shown, and the caller has to tell the outcome.
VpnTab::Saved VpnTab::store_vpn(bool quiet, bool report) {
  Saved result;
  const ConnectionEntry* e = current_entry();
  if (!e || !vpn_client) return result;
  const QString cid = e->id;
  const QString name = e->name;

  // The record carries no password; that goes only to the credential store, under vpn_key(cid).
  Json record = Json::object();
  record["client"] = to_std(strip_ws(vpn_client->currentText()));
  record["url"] = to_std(strip_ws(vpn_url->text()));
  record["group"] = to_std(strip_ws(vpn_group->text()));
  record["user"] = to_std(strip_ws(vpn_user->text()));
  record["notes"] = to_std(strip_ws(notes_text()));
  ConfigStore& store = services_.store();
  ensure_profile(store, cid, e->name, e->sid);
  store.update_profile(cid, Json{{"vpn", std::move(record)}});

  // Taken exactly as typed, unlike the trimmed fields above, since blanks can be part of a
  // password.
  const QString pw = password();
  // An empty field deletes the stored password, unless reading it failed; then the stored one is
  // left alone.
  if (!password_unknown(cid)) {
    if (HAS_KEYRING()) {
      if (pw.isEmpty()) {
        cred_del(vpn_key(cid));
      } else {
        // A refused password does not stop the save: the details are still persisted and the
        // failure travels in the result.
        try {
          cred_set(vpn_key(cid), pw);
        } catch (const platform::CredentialError& err) {
          result.error = QString::fromUtf8(err.what());
          result.note = T(QStringLiteral("st_vpn_pw_fail"), {{QStringLiteral("e"), result.error}});
        }
      }
    } else if (!pw.isEmpty()) {
      result.note = tr_key("st_vpn_nokeyring");
    }
    // The failed read is forgotten only when the password step went through. If a typed password
    // is refused and the field is then emptied, the next save still leaves the stored one alone.
    if (result.note.isEmpty()) failed_read_.clear();
  }

  result.saved = services_.persist();
  // The dirty mark stays when persisting fails, so the form still counts as unsaved.
  if (!result.saved) return result;
  panel_.clear_dirty(VPN);
  panel_.reach().refresh_reach_row();
  // A password that could not be stored is told even by a quiet save: it lives nowhere
  // but in the field.
  if (report && (!quiet || !result.note.isEmpty()))
    services_.set_status(T(QStringLiteral("st_vpn_saved"), {{QStringLiteral("n"), name}}) + result.note,
                         !result.note.isEmpty());
  return result;
}

void VpnTab::apply_vpn_to_folder() {
  const ConnectionEntry* e = current_entry();
  if (!e || e->folders.isEmpty()) return;
  const QString cid = e->id;
  // Only the first folder counts: a connection in A and B is applied to the others in A.
  const QString folder = e->folders.front();
  // Holds copies rather than pointers into the list's model, so the question and the saving in
  // between cannot leave them dangling.
  std::vector<std::pair<QString, std::pair<QString, QString>>> targets;  // id, (name, sid)
  for (const ConnectionEntry& other : services_.parts().list->model().entries)
    if (other.id != cid && other.folders.contains(folder)) targets.push_back({other.id, {other.name, other.sid}});
  if (targets.empty()) {
    services_.set_status(T(QStringLiteral("st_vpn_no_others"), {{QStringLiteral("f"), folder}}), true);
    return;
  }
  // The question counts the other connections only, while the closing message adds the shown one:
  // with three others it asks about 3 and reports 4.
  if (!ask_yes_no(services_.main_window(),
                  T(QStringLiteral("ask_vpn_apply"), {{QStringLiteral("f"), folder},
                                                      {QStringLiteral("n"), QString::number(targets.size())}})))
    return;
  // Runs after the yes, so declining leaves the edits unsaved. It stays silent because the message
  // at the end covers this connection too.
  const Saved own = store_vpn(true, false);
  if (!own.saved) return;

  ConfigStore& store = services_.store();
  // Read back from the store, so the others get the trimmed values as saved. It is a copy, as the
  // loop below changes the store.
  const Json record = rec::object(store.profile(cid), "vpn");
  const QString pw = password();
  // A password that could not be read stays unknown: the targets keep theirs.
  const bool copy_pw = HAS_KEYRING() && !password_unknown(cid);
  QString first_error = own.error;
  // A refused password does not end the loop: every target still gets the details, and only the
  // first error is shown. An empty password deletes the targets' stored ones, just as it does for
  // the shown connection.
  for (const auto& [id, name_sid] : targets) {
    ensure_profile(store, id, name_sid.first, name_sid.second);
    store.update_profile(id, Json{{"vpn", record}});
    if (!copy_pw) continue;
    try {
      if (pw.isEmpty()) cred_del(vpn_key(id));
      else cred_set(vpn_key(id), pw);
    } catch (const platform::CredentialError& err) {
      if (first_error.isEmpty()) first_error = QString::fromUtf8(err.what());
    }
  }
  // One persist covers all targets.
  if (!services_.persist()) return;
  QString note;
  if (!first_error.isEmpty()) note = T(QStringLiteral("st_vpn_pw_fail"), {{QStringLiteral("e"), first_error}});
  else if (!HAS_KEYRING() && !pw.isEmpty()) note = tr_key("st_vpn_nokeyring");
  services_.set_status(T(QStringLiteral("st_vpn_applied"), {{QStringLiteral("n"), QString::number(targets.size() + 1)},
                                                            {QStringLiteral("f"), folder}}) +
                           note,
                       !note.isEmpty());
}

void VpnTab::open_vpn_url() {
  // Uses the text in the field as it stands, saved or not.
  const QString url = web_url(vpn_url ? vpn_url->text() : QString());
  if (url.isEmpty()) {
    services_.set_status(tr_key("st_vpn_url_empty"), true);
    return;
  }
  // Addresses come in packages from others: only web addresses go to the system.
  if (!is_browser_address(url)) {
    services_.set_status(tr_key("st_vpn_url_bad"), true);
    return;
  }
  // A failed launch arrives as an exception and ends in the status line, so it does not escape
  // into the button's click.
  try {
    open_web_address(url);
  } catch (const std::exception& err) {
    services_.set_status(T(QStringLiteral("st_error"), {{QStringLiteral("e"), QString::fromUtf8(err.what())}}), true);
  }
}

}  // namespace kelmarin
