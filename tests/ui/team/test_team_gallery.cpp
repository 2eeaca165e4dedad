// Renders the team package dialog with a preview, light and dark, at 100 % and 200 %, into
// build/<preset>/gallery/ for a person to look at.
#include "team_test.h"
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
    pickers.answers.push_back(QDir::toNativeSeparators(xlsx));
    d->browse_xlsx();
    for (double scale : {1.0, 2.0}) {
      QImage img(d->size() * scale, QImage::Format_ARGB32);
      img.setDevicePixelRatio(scale);
      img.fill(Qt::transparent);
      d->render(&img);
      EXPECT_TRUE(img.save(QStringLiteral("%1/team_dialog_%2_%3.png").arg(dir, dark ? "dark" : "light").arg(int(scale * 100))));
    }
    delete d;
  }
  set_appearance_mode("light");
}

}  // namespace
}  // namespace kelmarin
