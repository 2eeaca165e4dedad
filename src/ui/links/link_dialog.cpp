/*
 * Fills a form from a private copy of one shortcut record and hands the edited copy back on Save.
 * The selected type drives the form: each change of the radio buttons updates `v_type_value_` and
 * runs `_toggle`, which relabels the fields and hides those the type does not use. The password
 * travels apart from the record, read from the vault under a key made of connection and record id.
 * `read_error_` and `pw_touched_` carry the outcome of that read to `save`, which needs them to
 * tell an unreadable password from a cleared one.
 */
#include "ui/links/link_dialog.h"

#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "data/vault.h"
#include "net/links.h"
#include "ui/dialogs/boxes.h"
#include "ui/dialogs/pickers.h"
#include "ui/links/shortcut_rows.h"
#include "ui/look/labels.h"
#include "ui/look/typography.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace kelmarin {

namespace {

// No value, a value that is not an object and an empty object all count as a new shortcut.
bool empty_record(const std::optional<Json>& link) { return !link || !link->is_object() || link->empty(); }

// Decides both whether the user and password rows are shown and whether `save` keeps their
// contents.
bool has_credentials(const QString& type) { return type == QLatin1String("web") || type == QLatin1String("rdp"); }

// Each control sits in a holder that carries its margins: the holder goes too, so a hidden
// row takes no height.
void show_in_place(QWidget* w, bool on) {
  w->setVisible(on);
  if (QWidget* holder = w->parentWidget()) holder->setVisible(on);
}

}  // namespace

// Title and heading are worked out from the parameter, because the base class is constructed
// before `link_` exists.
LinkDialog::LinkDialog(QWidget* master, const QString& cid, const std::optional<Json>& link, SaveLink on_save)
    : Dialog(master, T(empty_record(link) ? QStringLiteral("dlg_link_new") : QStringLiteral("dlg_link_edit")),
             [&] {
               Options o;
               o.heading = T(empty_record(link) ? QStringLiteral("dlg_link_new") : QStringLiteral("dlg_link_edit"));
               return o;
             }()),
      cid_(cid),
      save_(std::move(on_save)) {
  const bool editing = !empty_record(link);
  link_ = editing ? *link : new_link(QStringLiteral("fiori"));
  const QString stored_type = rec::text(link_, "type");
  // A record without a type is treated as a web shortcut and is written back as one on Save.
  v_type_value_ = stored_type.isEmpty() ? QStringLiteral("web") : stored_type;
  body_grid->setColumnStretch(1, 1);
  int r = _row;

  auto* types = new QWidget(body);
  auto* tg = new QGridLayout(types);
  tg->setContentsMargins(0, 0, 0, 0);
  tg->setHorizontalSpacing(18);
  tg->setVerticalSpacing(6);
  v_type = new QButtonGroup(this);
  // The buttons fill a grid of two columns: index 3 lands in row 3 / 2 = 1, column 3 % 2 = 1.
  // `type_buttons` has four slots, so the type list must not grow beyond that without it.
  for (int i = 0; i < LINK_TYPES.size(); ++i) {
    const QString t = LINK_TYPES[i];
    auto* b = new QRadioButton(T(QStringLiteral("link_type_") + t), types);
    b->setFont(FONT(QStringLiteral("body")));
    // Checked before the signal is connected; otherwise the first selection would run `_toggle`
    // while the labels and fields are still null.
    b->setChecked(t == v_type_value_);
    v_type->addButton(b, i);
    tg->addWidget(b, i / 2, i % 2, Qt::AlignLeft);
    type_buttons[i] = b;
    connect(b, &QRadioButton::toggled, this, [this, t](bool on) {
      // A change of choice emits the signal twice, for the button switched off and for the one
      // switched on. Just the latter counts.
      if (!on) return;
      v_type_value_ = t;
      _toggle();
    });
  }
  // The label stands level with the first line of choices.
  Label* type_label = field_label(body, T(QStringLiteral("link_type")));
  // Half the height difference, rounded up, moves the label down: heights 24 and 17 give (24 - 17
  // + 1) / 2 = 4, so a top margin of 22. A label taller than the button keeps 18.
  const int type_top = 18 + std::max(0, (type_buttons[0]->sizeHint().height() - type_label->sizeHint().height() + 1) / 2);
  place(type_label, r, 0, QMargins(PAD, type_top, 16, 4), 1, Qt::AlignLeft | Qt::AlignTop);
  // An unknown type from an imported record is kept: no choice is checked then.
  types->setAccessibleName(T(QStringLiteral("link_type")));
  place(types, r++, 1, QMargins(0, 18, PAD, 4), 2, Qt::AlignLeft);

  // Labels start empty; `_toggle` supplies the texts, as the address label depends on the type.
  auto row_label = [&](Label*& l, int row) {
    l = field_label(body, QString());
    place(l, row, 0, QMargins(PAD, 5, 16, 5), 1, Qt::AlignLeft);
  };
  auto line = [&](QLineEdit*& e, int row, int span) {
    e = new QLineEdit(body);
    e->setFixedHeight(32);
    place(e, row, 1, QMargins(0, 5, span == 2 ? PAD : 0, 5), span);
  };
  row_label(l_name, r);
  line(e_name, r++, 2);
  row_label(l_url, r);
  // The row is not advanced here because the Browse button shares it.
  line(e_url, r, 1);
  e_url->setMinimumWidth(320);
  b_browse = button(body, T(QStringLiteral("btn_browse")), Command(this, [this] { browse(); }), ButtonKind::Standard);
  place(b_browse, r++, 2, QMargins(8, 5, PAD, 5));
  row_label(l_user, r);
  line(e_user, r++, 2);
  row_label(l_pw, r);
  line(e_pw, r++, 2);
  e_pw->setEchoMode(QLineEdit::Password);
  e_pw->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
  hint = caption(body, QString(), {.wraplength = 470});
  place(hint, r++, 0, QMargins(PAD, 8, PAD, 24), 3);

  _set_entry(e_name, rec::text(link_, "name"));
  _set_entry(e_url, rec::text(link_, "url"));
  _set_entry(e_user, rec::text(link_, "user"));
  // A new shortcut has no stored password to look up.
  if (editing) {
    const VaultRead read = cred_read(link_key(cid_, rec::text(link_, "id")));
    if (read.found()) _set_entry(e_pw, read.secret);
    if (read.failed()) {
      read_error_ = read.error;
      // The placeholder shows the error while leaving the field's text empty, which is what `save`
      // tests.
      e_pw->setPlaceholderText(T(QStringLiteral("st_vault_read_fail"), {{"e", read.error}}));
    }
  }
  // Connected after the stored password is filled in, so that filling cannot count as an edit.
  // Typing and deleting again does count.
  connect(e_pw, &QLineEdit::textEdited, this, [this] { pw_touched_ = true; });

  btn_save = add_button(
      T(QStringLiteral("btn_save")), [this] { save(); }, true);
  add_button(T(QStringLiteral("btn_cancel")), [this] { destroy_window(); });
  // Needs all labels, fields and the hint in place. The window is not visible yet, so no resizing
  // happens here.
  _toggle();
  e_name->setFocus(Qt::OtherFocusReason);
  after(this, 200, [this] { e_name->setFocus(Qt::OtherFocusReason); });
}

void LinkDialog::_toggle() {
  const QString t = v_type_value_;
  l_name->set_text(T(QStringLiteral("lbl_link_name")));
  l_url->set_text(T(t == QLatin1String("rdp")    ? QStringLiteral("lbl_link_host")
                    : t == QLatin1String("file") ? QStringLiteral("lbl_link_path")
                                                 : QStringLiteral("lbl_link_url")));
  l_user->set_text(T(QStringLiteral("lbl_user")));
  l_pw->set_text(T(QStringLiteral("lbl_password")));
  e_name->setAccessibleName(l_name->text());
  e_url->setAccessibleName(l_url->text());
  e_user->setAccessibleName(l_user->text());
  e_pw->setAccessibleName(l_pw->text());
  const bool creds = has_credentials(t);
  for (QWidget* w : {static_cast<QWidget*>(l_user), static_cast<QWidget*>(e_user), static_cast<QWidget*>(l_pw),
                     static_cast<QWidget*>(e_pw)})
    show_in_place(w, creds);
  // Without Browse the address reaches as far right as the fields below it.
  const bool browse = t == QLatin1String("file");
  b_browse->setVisible(browse);
  if (QLayout* holder = b_browse->parentWidget()->layout()) holder->setContentsMargins(browse ? 8 : 0, 5, PAD, 5);
  hint->set_text(T(QStringLiteral("link_hint_") + t));
  if (isVisible()) {
    // The layout must take in the shown and hidden rows before the window adjusts, or it would be
    // sized for the previous type.
    if (layout()) layout()->activate();
    adjustSize();
  }
}

void LinkDialog::browse() {
  const std::optional<QString> chosen = open_file(this, T(QStringLiteral("lbl_link_path")),
                                                  {FileFilter{T(QStringLiteral("ft_all")), QStringLiteral("*.*")}});
  bring_front(this);
  // A cancelled picker gives no value and leaves the typed address alone.
  if (chosen) _set_entry(e_url, QDir::toNativeSeparators(QDir::cleanPath(*chosen)));
}

void LinkDialog::save() {
  const QString t = v_type_value_;
  const QString url = strip_ws(e_url->text());
  if (url.isEmpty()) {
    show_warning(this, T(QStringLiteral("err_link_url")));
    e_url->setFocus(Qt::OtherFocusReason);
    return;
  }
  QString name = strip_ws(e_name->text());
  // A blank name becomes the type's display text, so the record is not stored nameless.
  if (name.isEmpty()) name = T(QStringLiteral("link_type_") + t);
  const bool creds = has_credentials(t);
  link_["type"] = t.toStdString();
  link_["name"] = name.toStdString();
  link_["url"] = url.toStdString();
  link_["user"] = creds ? strip_ws(e_user->text()).toStdString() : std::string();
  // Starts as an empty password, not as none. A Fiori or file shortcut therefore asks the owner to
  // delete a stored password, for instance after a switch from Remote Desktop to file.
  std::optional<QString> pw = QString();
  if (creds) {
    // A password that could not be read was not shown: an untouched empty field keeps it.
    if (!read_error_.isEmpty() && !pw_touched_ && e_pw->text().isEmpty()) pw = std::nullopt;
    else pw = e_pw->text();
  }
  if (save_) save_(cid_, link_, pw);
  destroy_window();
}

}  // namespace kelmarin
