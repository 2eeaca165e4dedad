// Renders a question with three answers and a menu with every kind of entry, light and
// dark, at 100 % and 200 %, into build/<preset>/gallery/ for a person to look at.
#include "dialog_test.h"
#include "shots.h"
#include "test_support.h"
#include "ui/dialogs/choice_dialog.h"
#include "ui/dialogs/popup_menu.h"

#include <QDir>
#include <QImage>
#include <QPainter>

namespace kelmarin {
namespace {

// The dialog's client area and the menu side by side on a neutral ground.
QImage sheet(QWidget* dialog, QWidget* menu, double scale, bool dark) {
  const int gap = 24;
  const QSize s(dialog->width() + menu->width() + 3 * gap, std::max(dialog->height(), menu->height()) + 2 * gap);
  QImage img(s * scale, QImage::Format_ARGB32);
  img.setDevicePixelRatio(scale);
  img.fill(dark ? QColor("#202020") : QColor("#e8e8e8"));
  QPainter p(&img);
  p.drawImage(QPoint(gap, gap), test::render_shot(dialog, scale));
  p.drawImage(QPoint(2 * gap + dialog->width(), gap), test::render_shot(menu, scale));
  return img;
}

struct GalleryTest : test::DialogTest {};

TEST_F(GalleryTest, QuestionAndMenuLightAndDark) {
  const QString dir = test::binary_dir() + "/gallery";
  QDir().mkpath(dir);
  for (bool dark : {false, true}) {
    set_appearance_mode(dark ? "dark" : "light");
    auto* d = new ChoiceDialog(
        master, "Server does not answer",
        "The server of PRD (Production) did not answer on port 3200. Connect the VPN first, "
        "or try to connect anyway?",
        {{"vpn", "Connect VPN", true}, {"anyway", "Connect anyway", true}, {"cancel", "Cancel", false}});
    d->open();
    advance(300);
    ASSERT_TRUE(wait_active(d));  // the focus ring of the first primary answer shows
    const std::vector<PopupEntry> items{
        PopupItem{.header = QString("Colour mark")},
        PopupItem{.label = "Red", .checked = true, .swatch = "#c42b1c"},
        PopupItem{.label = "No colour", .swatch = "transparent"},
        std::nullopt,
        PopupItem{.label = "Favourite", .checked = true},
        PopupItem{.label = "Show in Recent", .checked = false},
        PopupItem{.label = "Delete profile", .enabled = false},
        PopupItem{.label = "Reload connections", .accel = "F5"},
    };
    auto* m = new PopupMenu(master, items, master->mapToGlobal(QPoint(40, 40)));
    QTest::keyClick(m, Qt::Key_Down);
    advance(200);  // the marked row's fade
    for (double scale : {1.0, 2.0}) {
      const QString path = QString("%1/dialogs_%2_%3.png").arg(dir, dark ? "dark" : "light").arg(qRound(scale * 100));
      ASSERT_TRUE(sheet(d, m, scale, dark).save(path)) << path.toStdString();
    }
    m->close_menu();
    d->destroy_window();
    flush_deletes();
  }
  set_appearance_mode("light");
}

}  // namespace
}  // namespace kelmarin
