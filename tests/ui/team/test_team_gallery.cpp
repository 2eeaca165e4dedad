// Renders the team package dialog with a preview, light and dark, at 100 % and 200 %, into
// build/<preset>/gallery/ for a person to look at.
#include "team_test.h"
#include "shots.h"
#include "test_support.h"
#include "ui/dialogs/dialog_test.h"
#include "ui/scripted_boxes.h"

#include <QDir>
#include <QImage>

namespace kelmarin {
namespace {

struct TeamGalleryTest : test::DialogTest {};

TEST_F(TeamGalleryTest, DialogWithAPreview) {
  const QString dir = test::binary_dir() + "/gallery";
  QDir().mkpath(dir);
  const QString xlsx = QDir(test::temp_dir()).filePath("team.xlsx");
  // XYZ is not among the folder's connections, so the preview shows a warning beside planned rows;
  // QAS lies in the subfolder ACME / QA.
  test::write_team_workbook(xlsx, {{"Consultant", "SID", "Client", "User", "Password", "VPN address"},
                                   {"Ayla Demir", "PRD", "100", "ayla", "Init-1", "vpn.acme.example"},
                                   {"Ayla Demir", "S4DEV"},
                                   {"Ayla Demir", "XYZ", "100", "ayla"},
                                   {"Cem Kaya", "PRD", "300", "cem"},
                                   {"Cem Kaya", "QAS", "300", "cem"}});
  test::FakeTeamHost host;
  test::ScriptedPickers pickers;
  for (bool dark : {false, true}) {
    set_appearance_mode(dark ? "dark" : "light");
    auto* d = new TeamPackageDialog(master, host, QStringLiteral("Customers / ACME"));
    d->open();
    advance(300);
    // Queued before browse_xlsx() asks for it: an empty queue answers as a cancelled picker, and
    // the shot would show no preview.
    pickers.answers.push_back(QDir::toNativeSeparators(xlsx));
    d->browse_xlsx();
    EXPECT_TRUE(test::save_shots(d, dir, QStringLiteral("team_dialog_%1").arg(dark ? "dark" : "light")));
    // Deleted in each pass, so the next dialog is built under the other mode.
    delete d;
  }
  // The mode outlives the dialogs and the loop ends in dark, so light is put back for the tests
  // that follow.
  set_appearance_mode("light");
}

}  // namespace
}  // namespace kelmarin
