/*
 * Lets the user create or edit one connection and writes it to the store. The constructor builds
 * the form from the stored record, with one field group for each server type in the same grid
 * cell. Preview and save both go through _collect(), which turns fields() into a record, so the
 * preview shows what saving would store. save() checks that record first, then writes connection
 * and profile, rebuilds the list and closes the window.
 */
#include "ui/main/connection_dialog.h"

#include "app/texts.h"
#include "data/config_store.h"
#include "ui/dialogs/boxes.h"
#include "ui/look/labels.h"
#include "ui/look/typography.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/program_paths.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <vector>

namespace kelmarin {

namespace {

// A missing key and a value that is not a string both give empty text; a port held as the number
// 3600, for example, would show an empty field.
QString text_of(const Json& record, const char* key) {
  const auto it = record.find(key);
  return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Width 0 leaves the width to the layout, so the field can grow with the dialog.
QLineEdit* entry(QWidget* parent, const QString& placeholder, const QString& name, int width = 0) {
  auto* e = new QLineEdit(parent);
  e->setFixedHeight(32);
  if (width) e->setFixedWidth(width);
  e->setPlaceholderText(placeholder);
  e->setAccessibleName(name);
  return e;
}

}  // namespace

ConnectionDialog::ConnectionDialog(BrenvikApp& app, const std::optional<QString>& cid,
                                   const std::optional<QString>& default_folder)
    : Dialog(
          &app, T(cid && !cid->isEmpty() ? "dlg_edit_conn" : "dlg_new_conn"),
          {.size = QStringLiteral("640x660"), .heading = T(cid && !cid->isEmpty() ? "dlg_edit_conn" : "dlg_new_conn")}),
      app_(app) {
  setObjectName(QStringLiteral("connection_dialog"));
  // An empty id counts as a new connection. cid_ stays unset then, and save() takes that as the
  // sign to make a new id.
  if (cid && !cid->isEmpty()) cid_ = cid;
  Json stored = Json::object();
  if (cid_) {
    const Json& conns = app.store().connections();
    // An id the store does not know leaves the form blank but is kept, so saving writes the record
    // under that same id.
    const auto it = conns.find(cid_->toStdString());
    if (it != conns.end() && it->is_object()) stored = *it;
  }
  // Only "MS" selects the message server group; a missing or different type is shown as an
  // application server.
  const bool stored_ms = text_of(stored, "type") == QLatin1String("MS");
  // Spare width goes to the fields only: long labels (German) would otherwise squeeze the
  // type choice until its texts are cut.
  body_grid->setColumnStretch(0, 0);
  body_grid->setColumnStretch(1, 1);

  int r = _row;
  // The server group's labels stand in a frame of their own; their width follows the body's
  // widest label so that every field of the dialog starts at one edge.
  int label_width = 150;
  // Returns the label's text so that the call can name the field for screen readers as well. It
  // takes the row before field() advances `r`, and it widens label_width: a text 170 wide gives
  // 186 with its right margin of 16.
  auto label = [&](const QString& key, int row, int top = 5) {
    Label* l = field_label(body, T(key));
    label_width = std::max(label_width, l->sizeHint().width() + 16);
    place(l, row, 0, QMargins(PAD, top, 16, 5), 1, Qt::AlignLeft | Qt::AlignVCenter);
    return T(key);
  };
  auto field = [&](QWidget* w, int row, int top = 5, int bottom = 5, Qt::Alignment align = {}) {
    place(w, row, 1, QMargins(0, top, PAD, bottom), 1, align);
  };

  e_name = entry(body, T("ph_conn_name"), label(QStringLiteral("lbl_conn_name"), r, 18));
  _set_entry(e_name, text_of(stored, "name"));
  field(e_name, r++, 18, 5);

  e_folder = new QComboBox(body);
  e_folder->setEditable(true);
  e_folder->setFixedHeight(32);
  // The field takes its column's width: measuring every folder name of a large list for a
  // size nobody uses would only slow the opening.
  e_folder->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  e_folder->setAccessibleName(label(QStringLiteral("lbl_folder"), r));
  QStringList folders = folder_names(app.parts().list->folder_order());
  if (folders.isEmpty()) folders << T("default_custom_folder");
  e_folder->addItems(folders);
  // The folder comes from the stored record, then from the caller's default, then from the
  // translated standard name; the first text that is not empty wins.
  QString folder = text_of(stored, "folder");
  if (folder.isEmpty() && default_folder) folder = *default_folder;
  if (folder.isEmpty()) folder = T("default_custom_folder");
  // Set after addItems(), because filling an empty combo box makes its first item current. The box
  // is editable, so the name need not be in the list.
  e_folder->setEditText(folder);
  field(e_folder, r++);
  field(caption(body, T("hint_folder")), r++, 0, 0, Qt::AlignLeft);

  e_sid = entry(body, T("ph_sid"), label(QStringLiteral("lbl_sid"), r), 120);
  _set_entry(e_sid, text_of(stored, "sid"));
  field(e_sid, r++, 5, 5, Qt::AlignLeft);

  auto* types = new QWidget(body);
  auto* tl = new QHBoxLayout(types);
  tl->setContentsMargins(0, 0, 0, 0);
  tl->setSpacing(20);
  v_type = new QButtonGroup(this);
  r_as = new QRadioButton(T("type_as"), types);
  r_ms = new QRadioButton(T("type_ms"), types);
  for (QRadioButton* b : {r_as, r_ms}) {
    b->setFont(FONT(QStringLiteral("body")));
    v_type->addButton(b);
    tl->addWidget(b);
  }
  (stored_ms ? r_ms : r_as)->setChecked(true);
  types->setAccessibleName(label(QStringLiteral("lbl_conn_type"), r));
  field(types, r++, 5, 5, Qt::AlignLeft);

  // Both groups share one cell; only the chosen type's shows.
  auto group = [&](QWidget*& frame) {
    // `r` is captured by reference and advanced only after both groups are built, which puts both
    // frames in the same row.
    frame = new QWidget(body);
    auto* g = new QGridLayout(frame);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(0);
    g->setColumnStretch(1, 1);
    body_grid->addWidget(frame, r, 0, 1, 2);
    frame->setContentsMargins(PAD, 0, PAD, 0);
    return g;
  };
  std::vector<Label*> group_labels;
  auto line = [&group_labels](QGridLayout* g, QWidget* frame, int row, const QString& key, QLineEdit*& e,
                              const QString& ph, int width, const QString& value) {
    Label* l = field_label(frame, T(key));
    // Collected because the final label width is known only after the router and connection string
    // labels have been made as well.
    group_labels.push_back(l);
    g->addWidget(l, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    e = entry(frame, ph, T(key), width);
    _set_entry(e, value);
    g->addWidget(e, row, 1, width ? Qt::AlignLeft : Qt::Alignment());
    g->setRowMinimumHeight(row, 42);
  };
  QGridLayout* as = group(f_as);
  // Both types store their server under "host", so only the group of the stored type is filled;
  // otherwise a message server would turn up as an application host.
  line(as, f_as, 0, QStringLiteral("lbl_host"), e_host, {}, 0, stored_ms ? QString() : text_of(stored, "host"));
  line(as, f_as, 1, QStringLiteral("lbl_inst"), e_inst, QStringLiteral("00"), 80,
       stored_ms ? QString() : text_of(stored, "instance"));
  QGridLayout* ms = group(f_ms);
  line(ms, f_ms, 0, QStringLiteral("lbl_msgsrv"), e_mhost, {}, 0, stored_ms ? text_of(stored, "host") : QString());
  line(ms, f_ms, 1, QStringLiteral("lbl_port"), e_port, QStringLiteral("3600"), 100,
       stored_ms ? text_of(stored, "port") : QString());
  line(ms, f_ms, 2, QStringLiteral("lbl_group"), e_group, QStringLiteral("PUBLIC"), 160,
       stored_ms ? text_of(stored, "group") : QString());
  ++r;

  e_router = entry(body, T("ph_router"), label(QStringLiteral("lbl_router"), r));
  _set_entry(e_router, text_of(stored, "router"));
  field(e_router, r++);
  e_conn = entry(body, T("ph_connstr"), label(QStringLiteral("lbl_connstr"), r));
  _set_entry(e_conn, text_of(stored, "conn_string"));
  field(e_conn, r++);
  for (Label* l : group_labels) label_width = std::max(label_width, l->sizeHint().width());
  for (Label* l : group_labels) l->setFixedWidth(label_width);
  // The groups span both columns with PAD as left margin and no spacing, so their fields start at
  // PAD + label_width. Giving column 0 the same minimum lines up the other fields with them.
  body_grid->setColumnMinimumWidth(0, PAD + label_width);

  preview = new Label(body, QString(), FONT(QStringLiteral("caption"), 0, true),
                      {.text_color = role("muted"), .justify = Qt::AlignLeft, .wraplength = 580});
  preview->setObjectName(QStringLiteral("preview"));
  place(preview, r++, 0, QMargins(PAD, 12, PAD, 4), 2, Qt::AlignLeft);
  place(caption(body, T("hint_after_save"), {.wraplength = 640 - 2 * PAD}), r++, 0, QMargins(PAD, 0, PAD, 0), 2,
        Qt::AlignLeft);

  btn_save = add_button(
      T("btn_save"), [this] { save(); }, true);
  btn_cancel = add_button(T("btn_cancel"), [this] { destroy_window(); });
  set_default_button(btn_save);

  // textEdited also follows a paste with the mouse, which no key announces.
  for (QLineEdit* e : {e_host, e_inst, e_mhost, e_port, e_group, e_router, e_conn})
    connect(e, &QLineEdit::textEdited, this, [this] { _update_preview(); });
  // Switching the type toggles two buttons, one off and one on; reacting only to the one switched
  // on updates the form once.
  connect(v_type, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
    if (on) _toggle_type();
  });
  // The type was checked before the signal was connected, and filling fields from code emits no
  // textEdited, so the first group choice and preview need this call.
  _toggle_type();
  after(this, 200, [this] { e_name->setFocus(Qt::OtherFocusReason); });
}

bool ConnectionDialog::_is_ms() const { return r_ms->isChecked(); }

void ConnectionDialog::_toggle_type() {
  // The hidden group keeps its texts, so switching the type back and forth loses no input.
  f_as->setVisible(!_is_ms());
  f_ms->setVisible(_is_ms());
  _update_preview();
}

void ConnectionDialog::_update_preview() { preview->set_text(connection_preview(_collect())); }

// Returns the texts as typed, those of the hidden group included; `ms` tells which group counts.
ConnectionFields ConnectionDialog::fields() const {
  return {.name = e_name->text(),
          .folder = e_folder->currentText(),
          .sid = e_sid->text(),
          .ms = _is_ms(),
          .host = e_host->text(),
          .instance = e_inst->text(),
          .mhost = e_mhost->text(),
          .port = e_port->text(),
          .group = e_group->text(),
          .router = e_router->text(),
          .conn_string = e_conn->text()};
}

Json ConnectionDialog::_collect() const { return connection_record(fields()); }

void ConnectionDialog::save() {
  const Json record = _collect();
  // Checked before anything is written: on an error the store is untouched and the dialog stays
  // open with its input.
  if (const auto error = connection_error(record)) {
    show_warning(this, T(*error));
    return;
  }
  const QString id = cid_.value_or(new_connection_id());
  ConfigStore& store = app_.store();
  store.connections()[id.toStdString()] = record;
  const Json profile = store.profile(id);
  const auto logins = profile.find("logins");
  Json fields = {{"name", record["name"]}, {"sid", record["sid"]}};
  // A profile without logins gets one new login, which also becomes the default by its id. Where
  // logins exist, `fields` carries only name and SID and leaves them out.
  if (logins == profile.end() || !logins->is_array() || logins->empty()) {
    const Json login = new_login();
    fields["logins"] = Json::array({login});
    fields["default_login"] = login["id"];
  }
  store.update_profile(id, fields);
  // The list is rebuilt while the file goes to disk. A failed save is reported once the
  // list is through, so the rebuild's status does not hide it; the list shows the change
  // all the same.
  ConnectionList& list = *app_.parts().list;
  (void)app_.persist_during([&] {
    list.set_current(id, std::nullopt);
    list.reload_landscape();
    // Selected after the reload, because a new connection has no row to select before it.
    list.select_conn(id);
  });
  destroy_window();
}

}  // namespace kelmarin
