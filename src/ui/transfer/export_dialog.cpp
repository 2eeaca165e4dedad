/*
 * Lets the user choose what a package carries, then builds and writes it. The free functions
 * derive the subheading, file name, package title and status from the connection names and the
 * base folder. do_export() runs the steps in order: passphrase, entries through the request's
 * callback, target file, writing, report. Leaving at any step before the report keeps the dialog
 * open.
 */
#include "ui/transfer/export_dialog.h"

#include "app/exception_text.h"
#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "data/records.h"
#include "transfer/package_file.h"
#include "ui/dialogs/boxes.h"
#include "ui/dialogs/pickers.h"
#include "ui/look/labels.h"
#include "ui/look/tooltip.h"
#include "ui/look/typography.h"
#include "ui/look/wrap_check_box.h"
#include "ui/transfer/import_merge.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>

#include <exception>

namespace kelmarin {

namespace {

// Gives the last folder name, where export_base_label() gives the whole path: for A / B this is
// "B".
QString base_name(const FolderPath& base) {
  if (base == no_folder_path()) return T(QStringLiteral("folder_other"));
  return base.isEmpty() ? QString() : base.last();
}

}  // namespace

QString export_base_label(const FolderPath& base) {
  if (base.isEmpty()) return {};
  if (base == no_folder_path()) return T(QStringLiteral("folder_other"));
  return base.join(QStringLiteral(" / "));
}

QString export_subheading(const QStringList& names, const FolderPath& base) {
  if (names.size() == 1) return names.first();
  return T(QStringLiteral("export_n"),
           {{QStringLiteral("n"), QString::number(names.size())},
            {QStringLiteral("f"), base.isEmpty() ? T(QStringLiteral("all_conns")) : export_base_label(base)}});
}

// A single connection's name wins over the folder: one connection in A / B is named after itself,
// three are named "B", and three without a base folder get APP_NAME.
QString export_file_name(const QStringList& names, const FolderPath& base) {
  const QString name = names.size() == 1 ? names.first() : base.isEmpty() ? APP_NAME : base_name(base);
  return safe_filename(name) + KELMARIN_EXT;
}

QString exported_status(int count, const QString& file_name, int snc) {
  QString text =
      T(QStringLiteral("st_exported"), {{QStringLiteral("n"), QString::number(count)}, {QStringLiteral("p"), file_name}});
  // The note is appended to the same message, since a second status would replace the first.
  if (snc > 0) text += T(QStringLiteral("st_snc_note"), {{QStringLiteral("n"), QString::number(snc)}});
  return text;
}

// The subheading reads `request` while the base class is built, which comes before the move into
// request_.
ExportDialog::ExportDialog(QWidget* master, ExportRequest request)
    : Dialog(master, T(QStringLiteral("export_title")),
             {.size = QStringLiteral("540x480"),
              .heading = T(QStringLiteral("export_title")),
              .subheading = export_subheading(request.names, request.base)}),
      request_(std::move(request)) {
  setObjectName(QStringLiteral("export_dialog"));
  body_grid->setColumnStretch(0, 1);
  // Longer translations break between words instead of running past the fixed width.
  auto check = [&](const QString& key, bool on, const QMargins& pad) {
    auto* c = new WrapCheckBox(T(key), body);
    c->setObjectName(key);
    c->setFont(FONT(QStringLiteral("body")));
    c->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 20px; height: 20px; }"));
    c->setChecked(on);
    place(c, _row++, 0, pad);
    return c;
  };
  cb_logins = check(QStringLiteral("exp_logins"), true, QMargins(PAD, 18, PAD, 5));
  cb_vpn = check(QStringLiteral("exp_vpn"), true, QMargins(PAD, 5, PAD, 5));
  cb_links = check(QStringLiteral("exp_links"), true, QMargins(PAD, 5, PAD, 5));
  cb_pw = check(QStringLiteral("exp_pw"), false, QMargins(PAD, 5, PAD, 5));
  connect(cb_pw, &QCheckBox::toggled, this, [this] { _toggle_pw(); });

  pw_hint = caption(body, T(QStringLiteral("exp_pw_hint")), {.wraplength = 480});
  pw_hint->setObjectName(QStringLiteral("pw_hint"));
  place(pw_hint, _row++, 0, QMargins(PAD, 6, PAD, 0));
  pw = passphrase_fields(body, body_grid, _row++);

  // The box stays visible but disabled and unticked, with the reason as tooltip and accessible
  // description.
  if (!request_.can_lock) {
    cb_pw->setEnabled(false);
    tip(cb_pw, QStringLiteral("tip_no_crypto"));
    cb_pw->setAccessibleDescription(T(QStringLiteral("tip_no_crypto")));
  }
  // Sets the first state by hand: the box starts unticked, so no toggled signal has hidden the
  // hint and the fields.
  _toggle_pw();

  add_primary_and_cancel(QStringLiteral("btn_export"), [this] { do_export(); });
  cb_logins->setFocus(Qt::OtherFocusReason);
}

void ExportDialog::_toggle_pw() {
  const bool on = cb_pw->isChecked();
  // The caption sits in a holder of place(); hiding the holder frees its row.
  pw_hint->parentWidget()->setVisible(on);
  pw.frame->setVisible(on);
}

void ExportDialog::do_export() {
  std::optional<QString> passphrase;
  if (cb_pw->isChecked() && cb_pw->isEnabled()) {
    // No value means the check was not passed, and the dialog stays open.
    passphrase = check_passphrase(this, pw.first, pw.second);
    if (!passphrase) return;
  }
  try {
    // Passwords are requested from build_entries just when a passphrase has been accepted, so they
    // are not put into entries that would be written without one.
    const ExportContent what{cb_logins->isChecked(), cb_vpn->isChecked(), passphrase.has_value(),
                             cb_links->isChecked()};
    // Built before the file is asked for, so a failure here appears before the user has picked a
    // name.
    const std::vector<ExportEntry> entries = request_.build_entries(what);
    // mid(1) drops the dot, as the picker takes the default extension without it.
    const std::optional<QString> path =
        save_file(this, T(QStringLiteral("export_title")), export_file_name(request_.names, request_.base),
                  KELMARIN_EXT.mid(1),
                  {{APP_NAME, QStringLiteral("*") + KELMARIN_EXT}, {T(QStringLiteral("ft_all")), QStringLiteral("*.*")}});
    if (!path) return;
    write_export(*path, build_export(entries, export_base_label(request_.base), passphrase.value_or(QString())));
    int snc = 0;
    for (const ExportEntry& e : entries) snc += e.snc ? 1 : 0;
    if (request_.report)
      request_.report(exported_status(static_cast<int>(entries.size()), QFileInfo(*path).fileName(), snc));
  } catch (...) {
    // The callbacks may throw any type, and an exception must not escape into Qt's event handling.
    show_error(this, T(QStringLiteral("err_export"), {{QStringLiteral("e"), exception_text(std::current_exception())}}));
    return;
  }
  destroy_window();
}

}  // namespace kelmarin
