/*
 * Reads a team workbook, previews what each consultant would receive and writes the packages on a
 * worker thread. preview() turns the workbook into rows and the rows into plans; create() runs it
 * again, checks the inputs and hands the jobs to start_writing(). The worker holds its own copies
 * and reports through the host's post(), so written(), failed() and finished() run on the UI
 * thread. set_busy() brackets the writing: it locks the controls at the start and joins the thread
 * at the end, before another can start.
 */
#include "ui/team/team_package_dialog.h"

#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "net/links.h"
#include "transfer/package_file.h"
#include "transfer/package_lock.h"
#include "transfer/team_workbook.h"
#include "ui/dialogs/boxes.h"
#include "ui/dialogs/pickers.h"
#include "ui/look/dropdown.h"
#include "ui/look/labels.h"
#include "ui/look/tooltip.h"
#include "ui/look/typography.h"
#include "ui/team/team_preview.h"
#include "ui/transfer/passphrase.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <filesystem>
#include <system_error>

namespace kelmarin {

namespace {

QLineEdit* entry(QWidget* parent, const QString& name) {
  auto* e = new QLineEdit(parent);
  e->setFixedHeight(32);
  e->setAccessibleName(name);
  return e;
}

// What the worker reports; the dialog may have gone when a report arrives.
struct Guard {
  // Becomes null when the dialog is destroyed. The worker hands on the shared Guard, and the
  // pointer is tested inside the posted call on the UI thread, so the dialog cannot vanish between
  // the test and its use.
  QPointer<TeamPackageDialog> dialog;
};

}  // namespace

// Fills nine grid rows from _row on: labels in column 0, fields in the stretching column 1,
// buttons in column 2. `host` is kept by reference and must outlive the dialog.
TeamPackageDialog::TeamPackageDialog(QWidget* master, TeamHost& host, const std::optional<QString>& default_folder)
    : Dialog(master, T(QStringLiteral("team_title")),
             {.size = QStringLiteral("720x760"),
              .resizable = true,
              .heading = T(QStringLiteral("team_title")),
              .subheading = T(QStringLiteral("team_intro"))}),
      host_(host) {
  setObjectName(QStringLiteral("team_package_dialog"));
  body_grid->setColumnStretch(0, 0);
  body_grid->setColumnStretch(1, 1);
  body_grid->setColumnStretch(2, 0);
  const int r = _row;
  // The label fills its row with the field's own margins, so both centre on one line.
  auto label = [&](const char* key, int row, int top, int bottom) {
    place(field_label(body, T(QString::fromLatin1(key))), row, 0, QMargins(PAD, top, 16, bottom), 1, Qt::AlignLeft);
  };

  label("team_step_folder", r, 18, 5);
  QStringList labels = host_.team_folder_labels();
  // The preselection at the end calls labels.first(), which needs a list that is not empty.
  if (labels.isEmpty()) labels << QStringLiteral("-");
  folder = new Dropdown(body, labels, {this, [this](const QString&) { preview(); }}, 300);
  // Wider with the window, never narrower than its 300 px.
  folder->setMinimumWidth(300);
  // A maximum width would win over the Expanding policy, so it is lifted.
  folder->setMaximumWidth(QWIDGETSIZE_MAX);
  folder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  folder->menu->setAccessibleName(T(QStringLiteral("team_step_folder")));
  place(folder, r, 1, QMargins(0, 18, PAD, 5), 2);

  label("team_step_excel", r + 1, 5, 5);
  xlsx = entry(body, T(QStringLiteral("team_step_excel")));
  place(xlsx, r + 1, 1, QMargins(0, 5, 0, 5));
  auto* excel_buttons = new QWidget(body);
  auto* eb = new QHBoxLayout(excel_buttons);
  eb->setContentsMargins(0, 0, 0, 0);
  eb->setSpacing(8);
  btn_browse_xlsx = button(excel_buttons, T(QStringLiteral("btn_browse")), {this, [this] { browse_xlsx(); }});
  btn_template =
      button(excel_buttons, T(QStringLiteral("btn_template")), {this, [this] { host_.save_team_template(this); }});
  tip(btn_template, QStringLiteral("tip_template"));
  eb->addWidget(btn_browse_xlsx);
  eb->addWidget(btn_template);
  place(excel_buttons, r + 1, 2, QMargins(8, 5, PAD, 5));

  label("team_step_out", r + 2, 5, 5);
  out = entry(body, T(QStringLiteral("team_step_out")));
  place(out, r + 2, 1, QMargins(0, 5, 0, 5));
  btn_browse_out = button(body, T(QStringLiteral("btn_browse")), {this, [this] { browse_out(); }});
  // Two buttons carry the same Browse caption; a screen reader tells this one apart by the field
  // name added here.
  btn_browse_out->setAccessibleName(T(QStringLiteral("btn_browse")) + QStringLiteral(": ") +
                                    T(QStringLiteral("team_step_out")));
  place(btn_browse_out, r + 2, 2, QMargins(8, 5, PAD, 5), 1, Qt::AlignLeft);

  place(section_label(body, T(QStringLiteral("team_preview"))), r + 3, 0, QMargins(PAD, 16, PAD, 6), 3);
  box = new QPlainTextEdit(body);
  box->setObjectName(QStringLiteral("team_preview"));
  box->setAccessibleName(T(QStringLiteral("team_preview")));
  box->setFont(FONT(QStringLiteral("caption"), 0, true));
  box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Lines wrap at the box's width, so there is never anything to scroll sideways.
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Breaks inside a word too long for the line, which would otherwise be cut off with the
  // horizontal scroll bar gone.
  box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  box->setReadOnly(true);
  // Read-only, but the text can still be selected and copied with the keyboard too.
  box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  place(box, r + 4, 0, QMargins(PAD, 0, PAD, 0), 3);
  // The preview row takes the spare height when the dialog is enlarged.
  body_grid->setRowStretch(r + 4, 1);
  _set_preview(T(QStringLiteral("team_preview_empty")));

  place(section_label(body, T(QStringLiteral("team_step_lock"))), r + 5, 0, QMargins(PAD, 16, PAD, 0), 3);
  Label* hint = caption(body, T(QStringLiteral("team_lock_hint")), {.wraplength = 660});
  place(hint, r + 6, 0, QMargins(PAD, 0, PAD, 0), 3);

  const PassphraseFields pw = passphrase_fields(body, body_grid, r + 7);
  pw1 = pw.first;
  pw2 = pw.second;

  // The space under the passphrase fields shows how far the writing is.
  progress = caption(body, QString());
  progress->setObjectName(QStringLiteral("team_progress"));
  // Keeps the row's height while the text is empty, so the layout does not jump when writing
  // starts or ends.
  progress->setMinimumHeight(24);
  place(progress, r + 8, 0, QMargins(PAD, 0, PAD, 0), 3);

  btn_create = add_button(T(QStringLiteral("btn_create_packages")), [this] { create(); }, true);
  btn_close = add_button(T(QStringLiteral("btn_close")), [this] { destroy_window(); });

  // The caller's folder comes first, then that of the connection on show. A label missing from the
  // list falls back to the first entry: with "A" and "A / B" listed, a wanted "C" selects "A".
  std::optional<QString> wanted;
  if (default_folder && !default_folder->isEmpty()) wanted = default_folder;
  else wanted = host_.current_folder_label();
  folder->set(wanted && labels.contains(*wanted) ? *wanted : labels.first());
  folder->menu->setFocus(Qt::OtherFocusReason);
}

// Destroying a std::thread that is still joinable ends the program, so the worker is joined here.
// It reads the flag between packages, so the wait lasts no longer than the package in hand.
// Reports still queued then find the Guard's pointer null.
TeamPackageDialog::~TeamPackageDialog() {
  *stop_ = true;
  if (worker_.joinable()) worker_.join();
}

void TeamPackageDialog::_set_preview(const QString& text) {
  box->setPlainText(text);
  box->moveCursor(QTextCursor::Start);
}

void TeamPackageDialog::browse_xlsx() {
  const auto path = open_file(this, T(QStringLiteral("team_step_excel")),
                              {{QStringLiteral("Excel"), QStringLiteral("*.xlsx")},
                               {T(QStringLiteral("ft_all")), QStringLiteral("*.*")}});
  if (!path) return;
  _set_entry(xlsx, *path);
  // Proposes a folder named APP_NAME beside the workbook, unless an output folder has been entered
  // already.
  if (out->text().isEmpty())
    _set_entry(out, QDir::toNativeSeparators(QDir(QFileInfo(*path).absolutePath()).filePath(APP_NAME)));
  preview();
}

void TeamPackageDialog::browse_out() {
  // The qualified name is needed because the member `folder`, the dropdown, hides the function of
  // that name.
  const auto path = kelmarin::folder(this, T(QStringLiteral("team_step_out")));
  if (path) _set_entry(out, *path);
}

// An empty path leaves rows, plans and text as they are. An exception from the reader becomes a
// one-line error list, so it takes the same path as errors found in the sheet.
void TeamPackageDialog::preview() {
  const QString path = xlsx->text().trimmed();
  if (path.isEmpty()) return;
  TeamSheet sheet;
  try {
    sheet = read_team_sheet(path);
  } catch (const std::exception& e) {
    sheet = {{}, {team_read_error_text(e)}};
  }
  rows = sheet.rows;
  if (!sheet.errors.isEmpty()) {
    // Without this, create() would go on with the plans of an earlier reading.
    plans.clear();
    _set_preview(sheet.errors.join(QLatin1Char('\n')));
    return;
  }
  plans = host_.plan_team(folder->get(), rows);
  _set_preview(team_preview_text(plans));
}

void TeamPackageDialog::create() {
  // Starting again would assign to worker_ while it is joinable, which ends the program.
  if (busy_) return;
  // Reads the workbook once more, so edits saved since the last preview, or a path typed by hand,
  // are in the plans that get written.
  preview();
  if (!plans_have_entries(plans)) {
    show_warning(this, T(QStringLiteral("team_err_nothing")));
    return;
  }
  QString passphrase;
  // A passphrase is required once the plans hold passwords and optional otherwise: typing one asks
  // for the lock anyway. If neither applies, `passphrase` stays empty.
  if (!pw1->text().isEmpty() || plans_hold_passwords(plans)) {
    if (!has_crypto()) {
      show_error(this, T(QStringLiteral("tip_no_crypto")));
      return;
    }
    const auto checked = check_passphrase(this, pw1, pw2);
    if (!checked) return;
    passphrase = *checked;
  }
  const QString out_dir = out->text().trimmed();
  if (out_dir.isEmpty()) {
    show_warning(this, T(QStringLiteral("team_err_out")));
    return;
  }
  start_writing(team_package_jobs(plans, folder->get(), out_dir), out_dir, passphrase);
}

void TeamPackageDialog::start_writing(std::vector<TeamPackageJob> jobs, const QString& out_dir,
                                      const QString& passphrase) {
  set_busy(true);
  written(0, static_cast<int>(jobs.size()));
  auto guard = std::make_shared<Guard>(Guard{this});
  TeamHost* host = &host_;
  // The dialog joins the worker before it goes, so the host outlives every report.
  worker_ = std::thread([jobs = std::move(jobs), out_dir, passphrase, guard, host, stop = stop_] {
    // Wraps a call on the dialog for the UI thread. Message texts are also translated inside that
    // call, not on the worker.
    auto report = [&](std::function<void(TeamPackageDialog&)> fn) {
      host->post([guard, fn = std::move(fn)] {
        if (guard->dialog) fn(*guard->dialog);
      });
    };
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(out_dir.toStdU16String()), ec);
    // This overload reports a failure in `ec` instead of throwing. A folder that already exists is
    // no error.
    if (ec) {
      const QString e = failure_at(QString::fromLocal8Bit(ec.message().c_str()), out_dir);
      report([e](TeamPackageDialog& d) { d.failed(T(QStringLiteral("err_export"), {{QStringLiteral("e"), e}})); });
      return;
    }
    const int total = static_cast<int>(jobs.size());
    for (int i = 0; i < total; ++i) {
      // Ends without a report, since the flag is set when the dialog is being destroyed.
      if (*stop) return;
      const TeamPackageJob& job = jobs[static_cast<size_t>(i)];
      try {
        write_export(job.path, build_export(job.entries, job.title, passphrase));
      } catch (const std::exception& x) {
        const QString e = QString::fromUtf8(x.what());
        // The first failure ends the run: with three jobs and an error in the second, the first
        // package stays on disk and the third is not begun.
        report([e, c = job.consultant](TeamPackageDialog& d) {
          d.failed(T(QStringLiteral("team_err_write"), {{QStringLiteral("c"), c}, {QStringLiteral("e"), e}}));
        });
        return;
      }
      report([i, total](TeamPackageDialog& d) { d.written(i + 1, total); });
    }
    report([total, out_dir](TeamPackageDialog& d) { d.finished(total, out_dir); });
  });
}

void TeamPackageDialog::written(int count, int total) {
  progress->set_text(T(QStringLiteral("team_progress"), {{QStringLiteral("i"), QString::number(count)},
                                                         {QStringLiteral("n"), QString::number(total)}}));
}

// Leaves the dialog open with its inputs, so the user can correct them and press Create again.
void TeamPackageDialog::failed(const QString& text) {
  set_busy(false);
  show_error(this, text);
}

// The answer decides whether the folder is opened; the dialog closes either way.
void TeamPackageDialog::finished(int count, const QString& out_dir) {
  set_busy(false);
  const QString n = QString::number(count);
  host_.set_status(T(QStringLiteral("st_team_done"), {{QStringLiteral("n"), n}, {QStringLiteral("p"), out_dir}}));
  if (ask_yes_no(this, T(QStringLiteral("team_done_ask"), {{QStringLiteral("n"), n}}))) open_path_external(out_dir);
  destroy_window();
}

void TeamPackageDialog::set_busy(bool busy) {
  busy_ = busy;
  // The wait is short, because failed() and finished() are called by the last report the worker
  // posts before it returns. After the join start_writing() may assign a new thread.
  if (!busy && worker_.joinable()) worker_.join();
  for (PushButton* b : {btn_create, btn_close, btn_browse_xlsx, btn_template, btn_browse_out}) b->setEnabled(!busy);
  folder->configure({.state = busy ? QStringLiteral("disabled") : QStringLiteral("normal")});
  if (busy) setCursor(Qt::BusyCursor);
  else unsetCursor();
  if (!busy) progress->set_text(QString());
}

void TeamPackageDialog::wait_for_worker() {
  if (worker_.joinable()) worker_.join();
}

// Escape and the close box are ignored during the writing, as btn_close is disabled: destroying
// the dialog then would block the UI thread in the destructor's join.
void TeamPackageDialog::on_escape() {
  if (!busy_) Dialog::on_escape();
}

void TeamPackageDialog::on_close_box() {
  if (!busy_) Dialog::on_close_box();
}

}  // namespace kelmarin
