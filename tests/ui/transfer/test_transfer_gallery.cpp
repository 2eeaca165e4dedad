// Renders the passphrase prompt, the export dialog with its passphrase fields and the
// import dialog, light and dark, at 100 % and 200 %, into build/<preset>/gallery/ for a
// person to look at.
#include "ui/dialogs/dialog_test.h"
#include "data/records.h"
#include "shots.h"
#include "test_support.h"
#include "ui/transfer/export_dialog.h"
#include "ui/transfer/import_dialog.h"
#include "ui/transfer/passphrase.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>

namespace kelmarin {
namespace {

void save(QWidget* w, const QString& name) { test::save_shots(w, test::binary_dir() + "/gallery", name); }

struct TransferGallery : test::DialogTest {};

TEST_F(TransferGallery, DialogsLightAndDark) {
  // Creates missing parent folders too and succeeds if the folder is already there, so repeated
  // runs need no cleaning up.
  QDir().mkpath(test::binary_dir() + "/gallery");
  for (bool dark : {false, true}) {
    set_appearance_mode(dark ? "dark" : "light");
    const QString mode = dark ? "dark" : "light";

    auto* p = new PassphraseDialog(master, T("import_title"), T("imp_ask_pass"), true);
    p->show_error(T("err_pass_wrong"));
    p->open();
    advance(300);
    QTest::keyClicks(p->entry, "secret");
    save(p, "transfer_passphrase_" + mode);
    p->destroy_window();

    ExportRequest r;
    r.names = {"ACME PRD", "ACME QAS", "Shared"};
    r.base = {"Customers", "ACME"};
    // Nothing is exported here, so an empty list is enough to fill the callback.
    r.build_entries = [](const ExportContent&) { return std::vector<ExportEntry>{}; };
    auto* e = new ExportDialog(master, std::move(r));
    e->open();
    e->cb_pw->setChecked(true);
    // Only the first field is filled, so the picture shows a typed passphrase beside an empty
    // repetition.
    QTest::keyClicks(e->pw.first, "secret1");
    advance(300);
    save(e, "transfer_export_" + mode);
    e->destroy_window();

    ExportDocument doc;
    doc.title = "Customers / ACME";
    doc.secrets = Json::object({{"v", 1}});
    for (int i = 0; i < 14; ++i) {
      ExportEntry x;
      x.name = QString("ACME system %1").arg(i);
      x.sid = QString("S%1").arg(i, 2, 10, QChar('0'));
      x.spec.host = "h";
      // The remainder varies the rows: 0 gives no folder and no logins, 1 gives a folder and one
      // login, 2 a folder and two. Row 5, for instance, is S05 with two logins.
      x.folder = i % 3 ? "ACME / PRD" : "";
      x.logins.resize(static_cast<size_t>(i % 3));
      doc.connections.push_back(x);
    }
    ImportTarget t;
    // Matches row 1 alone, so one row in the picture is marked as existing.
    t.known.add(spec_identity("S01", "h", ""), "s1");
    t.folders = {"Customers", "Customers / ACME"};
    auto* d = new ImportDialog(master, doc, "acme.kelmarin", true, std::move(t));
    d->open();
    // One row is cleared to show both states of the check box.
    d->model->set_ticked(2, false);
    advance(300);
    save(d, "transfer_import_" + mode);
    d->destroy_window();
    flush_deletes();
  }
  // The appearance outlives the test, so the loop's last mode, dark, is undone.
  set_appearance_mode("light");
}

}  // namespace
}  // namespace kelmarin
