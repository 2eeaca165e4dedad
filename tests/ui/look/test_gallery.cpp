// Renders the look's pieces (text roles, glyphs, list icons, logos) in light and dark at
// 100 % and 200 % into build/<preset>/gallery/ for a person to look at.
#include "test_support.h"
#include "ui/look/images.h"
#include "ui/look/theme.h"
#include "ui/look/typography.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace kelmarin {
namespace {

// Paints one sheet of 820 by 640 logical units with the logo, type roles, list icons, glyphs and
// colour swatches, and saves it as a PNG for each pair of appearance and scale. The dark flag is
// passed down to role() and to the icon keys, so both follow the argument. The layout is in
// logical units throughout, and the scale matters only for the image's pixel size and for choosing
// bitmaps. The checks cover only that the picture was saved and how wide it is.
QColor role(const char* name, bool dark) { return QColor(BRAND(name).pick(dark)); }

QImage render_gallery(bool dark, double scale) {
  const QSize logical(820, 640);
  QImage img((QSizeF(logical) * scale).toSize(), QImage::Format_ARGB32);
  // Has to come before the painter is opened. From then on coordinates are logical: at scale 2 the
  // image has 1640 by 1280 pixels but is still drawn as 820 by 640.
  img.setDevicePixelRatio(scale);
  img.fill(role("bg", dark));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  auto card = [&](QRectF r) {
    p.setPen(QPen(role("border", dark), 1));
    p.setBrush(role("surface", dark));
    // A pen one unit wide is centred on its path, so the path moves in by half a unit. For a card
    // at x = 24 the outline then covers exactly 24 to 25 and is not smeared over two pixels.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  };
  auto text = [&](QPointF at, const QString& s, const QFont& f, const char* colour) {
    p.setFont(f);
    p.setPen(role(colour, dark));
    p.drawText(at, s);
  };

  // Header: logo and name.
  const int logo48 = logo_size(48, scale);
  // The bitmap is chosen in device pixels and tagged with the scale. At scale 2 the 96 px logo is
  // taken and still fills 48 logical units.
  QPixmap head = photo(logo_b64(logo48), scale);
  p.drawPixmap(QPointF(24, 20), head);
  text({24 + 48 + 14, 48}, QStringLiteral("Kelmarin"), FONT("title"), "text");
  text({24 + 48 + 16, 68},
       QStringLiteral("%1 appearance · %2 % · logo %3 px, list icons %4 px")
           .arg(dark ? "Dark" : "Light")
           .arg(qRound(scale * 100))
           .arg(logo48)
           .arg(tree_icon_size(scale)),
       FONT("caption"), "muted");

  // Text roles.
  card({24, 92, 380, 236});
  double y = 124;
  for (const TypeRole& r : TYPE_RAMP()) {
    text({40, y}, QStringLiteral("%1 · %2 px").arg(QLatin1String(r.role)).arg(r.pixels), FONT("caption"), "faint");
    // Row height grows with the font: a 14 px role advances y by 14 + 6 + 12 = 32, a 20 px role by
    // 20 + 8 + 12 = 40.
    const double h = r.pixels >= 20 ? r.pixels + 8 : r.pixels + 6;
    text({172, y + (r.pixels > 14 ? 4 : 0)},
         r.pixels >= 20 ? QStringLiteral("Systems") : QStringLiteral("Connect to PRD 100"), FONT(r.role), "text");
    y += h + 12;
  }
  text({40, y + 2}, QStringLiteral("mono · 14 px"), FONT("caption"), "faint");
  text({172, y + 2}, QStringLiteral("/H/router/S/3299/H/host"), FONT("body", 0, true), "text");

  // List icons as the connection list shows them, and every size of each.
  card({420, 92, 376, 236});
  // Paired with TREE_ICON_NAMES() by index, so both lists must keep the same length and order.
  const char* labels[] = {"Projects", "Favorites", "Favorite (filled)", "Recent", "PRD · Production", "DEVELOPER"};
  y = 116;
  for (size_t i = 0; i < TREE_ICON_NAMES().size(); ++i) {
    const QString name = QLatin1String(TREE_ICON_NAMES()[i]);
    const QString key = tree_icon_key(name, scale, dark);
    p.drawPixmap(QPointF(436, y + 4), photo(TREE_ICONS_B64().value(key), scale));
    text({462, y + 17}, QString::fromUtf8(labels[i]), FONT("body"), "text");
    double x = 620;
    for (int s : TREE_ICON_SIZES()) {
      const QString k = QStringLiteral("%1_%2_%3").arg(name, dark ? "D" : "L").arg(s);
      // Drawn at ratio 1.0 to show each stored size at its own logical size, whatever the scale.
      // Subtracting half of s centres it on y + 12: in the first row 16 px spans 120 to 136 and 32
      // px spans 112 to 144.
      p.drawPixmap(QPointF(x, y + 12 - s / 2.0), photo(TREE_ICONS_B64().value(k), 1.0));
      x += s + 10;
    }
    y += 32;
  }

  // Glyphs: icon font where installed, otherwise the kit's own drawings.
  card({24, 342, 772, 170});
  double gx = 36, gy = 356;
  for (const IconGlyph& g : ICON_GLYPHS()) {
    paint_glyph(p, QRectF(gx + 32, gy + 4, 16, 16), QLatin1String(g.key), role("text", dark));
    p.setFont(FONT("caption", 11));
    p.setPen(role("faint", dark));
    p.drawText(QRectF(gx, gy + 24, 80, 14), Qt::AlignCenter, QLatin1String(g.key));
    gx += 82;
    // Nine cells fit in a row: the ninth starts at 36 + 8 * 82 = 692, and the next would start at
    // 774, past the limit.
    if (gx > 760) {
      gx = 36;
      gy += 50;
    }
  }

  // Logos in every size, on the surface colour.
  card({24, 526, 772, 96});
  double lx = 40;
  for (int base : {32, 48, 64}) {
    const QPixmap& l = photo(logo_b64(logo_size(base, scale)), scale);
    // 574 is the middle of the card (526 + 48), so logos of different heights share one centre
    // line with the swatches, which span 560 to 588.
    p.drawPixmap(QPointF(lx, 574 - base / 2.0), l);
    lx += base + 24;
  }
  text({lx + 8, 579}, QStringLiteral("Accent"), FONT("body_strong"), "accent_fg");
  // The text drawn just before left its pen set, and it would outline the swatches.
  p.setPen(Qt::NoPen);
  double sx = lx + 80;
  for (const char* r : {"accent", "accent_hover", "accent_pressed", "success", "danger", "fav", "control", "select"}) {
    p.setBrush(role(r, dark));
    p.drawRoundedRect(QRectF(sx, 560, 28, 28), 4, 4);
    sx += 36;
  }
  // Ends the painting while the image is still local, so no painter is active on it when it is
  // returned.
  p.end();
  return img;
}

TEST(Gallery, RendersLightAndDarkAtTwoScales) {
  const QString dir = test::binary_dir() + QStringLiteral("/gallery");
  QDir().mkpath(dir);
  for (bool dark : {false, true}) {
    set_appearance_mode(dark ? "dark" : "light");
    for (double scale : {1.0, 2.0}) {
      const QImage img = render_gallery(dark, scale);
      const QString path =
          QStringLiteral("%1/look_%2_%3.png").arg(dir, dark ? "dark" : "light").arg(qRound(scale * 100));
      ASSERT_TRUE(img.save(path)) << path.toStdString();
      EXPECT_EQ(img.width(), qRound(820 * scale));
    }
  }
}

}  // namespace
}  // namespace kelmarin
