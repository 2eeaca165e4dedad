// Embedded images: the tables, the pixmap cache and the size picked per display scale.
#include "ui/look/images.h"
#include "ui/look/theme.h"

#include <QBuffer>
#include <QLabel>
#include <QtEndian>
#include <QWidget>
#include <gtest/gtest.h>

namespace kelmarin {
namespace {

// Follows the embedded images from their base64 tables to the pixmaps that widgets show: which
// stored size suits a display scale, whether the entries decode to that size, and how photo()
// caches what it makes. References from photo() must stay valid for the whole run, so the cache
// tests compare addresses and not just contents. The appearance is shared by the whole process, so
// the tests that depend on it set it themselves first.
TEST(Images, NearestSizePerScale) {
  struct Case {
    double scale;
    int icon, logo64, logo48;
  };
  // The wanted size is the base times the scale, and the nearest stored size wins. A 48 logo at
  // 1.5 wants 72, which is nearer to 64 than to 96. An icon at 2.5 wants 40 but stops at 32, the
  // largest.
  const Case cases[] = {
      {1.0, 16, 64, 48},  {1.25, 20, 64, 64},
      {1.5, 24, 96, 64},  {1.75, 24, 96, 96},  // 28 and 112 are ties: the smaller size
      {2.0, 32, 128, 96}, {2.5, 32, 128, 128},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tree_icon_size(c.scale), c.icon) << c.scale;
    EXPECT_EQ(logo_size(64, c.scale), c.logo64) << c.scale;
    EXPECT_EQ(logo_size(48, c.scale), c.logo48) << c.scale;
  }
  // A rounding error above the middle takes the larger size.
  EXPECT_EQ(tree_icon_size(1.75 + 1e-12), 32);
  // Wants 8 px, below the smallest stored icon, so the smallest is used.
  EXPECT_EQ(tree_icon_size(0.5), 16);
}

TEST(Images, ScaleNeverBelowOne) {
  QWidget w;
  EXPECT_DOUBLE_EQ(ui_scale(&w), 1.0);
  EXPECT_DOUBLE_EQ(ui_scale(nullptr), 1.0);
}

TEST(Images, EveryTableEntryIsAPngOfItsSize) {
  EXPECT_EQ(TREE_ICONS_B64().size(), 48);
  for (auto it = TREE_ICONS_B64().begin(); it != TREE_ICONS_B64().end(); ++it) {
    // The size is the last part of the key: "folder_D_16" gives 16.
    const int size = it.key().section('_', -1).toInt();
    const QImage img = QImage::fromData(QByteArray::fromBase64(it.value().toLatin1()), "PNG");
    ASSERT_FALSE(img.isNull()) << it.key().toStdString();
    EXPECT_EQ(img.size(), QSize(size, size)) << it.key().toStdString();
    EXPECT_TRUE(img.hasAlphaChannel());
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0) << "transparent ground " << it.key().toStdString();
  }
  for (int size : LOGO_SIZES()) {
    const QImage img = QImage::fromData(QByteArray::fromBase64(logo_b64(size).toLatin1()), "PNG");
    EXPECT_EQ(img.size(), QSize(size, size));
  }
  // An unlisted size throws and is not rounded, so callers get a valid size from logo_size()
  // first.
  EXPECT_THROW(logo_b64(50), std::out_of_range);
}

TEST(Images, IconFileHoldsNinePngImages) {
  const QByteArray ico = QByteArray::fromBase64(ICON_ICO_B64().toLatin1());
  const QList<QImage> images = ico_images(ico);
  ASSERT_EQ(images.size(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(images[i].width(), ICON_FILE_SIZES()[static_cast<size_t>(i)]);
  // Each entry is stored as PNG with 32 bits per pixel.
  for (int i = 0; i < 9; ++i) {
    // The directory is a 6 byte header followed by 16 bytes per entry, so entry 2 starts at byte
    // 38. The offset read from an entry counts from the start of the file.
    const char* e = ico.constData() + 6 + 16 * i;
    EXPECT_EQ(static_cast<uchar>(e[6]), 32);
    const quint32 offset = qFromLittleEndian<quint32>(e + 12);
    EXPECT_EQ(ico.mid(offset, 4), QByteArray("\x89PNG"));
  }
  EXPECT_TRUE(ico_images("not an icon").isEmpty());
  // The header and nine entries take 6 + 9 * 16 = 150 bytes. Cutting at 200 keeps the directory
  // whole but loses image data, and the result must be empty, not a partial list.
  EXPECT_TRUE(ico_images(ico.left(200)).isEmpty());  // entries past the end
}

TEST(Images, PhotoIsMadeOnce) {
  const QPixmap& a = photo(LOGO_32_B64());
  const QPixmap& b = photo(LOGO_32_B64());
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.width(), 32);
  EXPECT_THROW(photo(QStringLiteral("bm90IGEgcG5n")), std::runtime_error);
  EXPECT_THROW(photo(QString()), std::runtime_error);
}

// Callers keep the returned reference while other images are made.
TEST(Images, PhotoStaysTheSameObjectWhileTheCacheGrows) {
  const QPixmap& first = photo(LOGO_96_B64());
  for (int i = 0; i < 300; ++i) {
    QImage img(1, 1, QImage::Format_ARGB32);
    // Each image needs its own colour, or equal data would hit the cache and it would not grow.
    // Red repeats after 256 images, so green carries on: number 299 is (43, 1, 7).
    img.fill(QColor(i % 256, i / 256, 7));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buffer, "PNG"));
    (void)photo(QString::fromLatin1(png.toBase64()));
  }
  // Asserts rather than expects, because reading first on the next line is valid only if the
  // object has not moved.
  ASSERT_EQ(&photo(LOGO_96_B64()), &first);
  EXPECT_EQ(first.width(), 96);
}

TEST(Images, ListIconFollowsTheAppearance) {
  QWidget w;
  set_appearance_mode("dark");
  EXPECT_EQ(tree_icon_key("folder", ui_scale(&w), is_dark()), "folder_D_16");
  const QPixmap dark = tree_icon(&w, "folder");
  set_appearance_mode("light");
  EXPECT_EQ(tree_icon_key("folder", 1.0, is_dark()), "folder_L_16");
  const QPixmap light = tree_icon(&w, "folder");
  EXPECT_EQ(light.width(), 16);
  // The cache key identifies the pixmap's contents, and copies share it. Different keys therefore
  // mean two images, and equal keys below mean one image used again.
  EXPECT_NE(light.cacheKey(), dark.cacheKey());
  EXPECT_EQ(tree_icon(&w, "folder").cacheKey(), light.cacheKey());  // reused, not remade
  EXPECT_THROW(tree_icon(&w, "nosuchicon"), std::out_of_range);
  EXPECT_EQ(logo_image(&w).width(), 64);
  EXPECT_EQ(logo_image(&w, 48).width(), 48);
}

TEST(Images, ImageLabelKeepsItsBackground) {
  QWidget parent;
  set_appearance_mode("dark");
  const QPixmap& logo = photo(LOGO_48_B64());
  QLabel* label = image_label(&parent, logo, BRAND("surface"));
  EXPECT_EQ(label->parent(), &parent);
  EXPECT_EQ(label->pixmap().cacheKey(), logo.cacheKey());
  EXPECT_EQ(label->palette().color(QPalette::Window), QColor("#2b2b2b"));
  set_appearance_mode("light");
  // The label resolves its colour once, when it is made. A later switch to light leaves the dark
  // value in place.
  EXPECT_EQ(label->palette().color(QPalette::Window), QColor("#2b2b2b"));
  EXPECT_EQ(image_label(&parent, LOGO_64_B64(), BRAND("surface"))->pixmap().width(), 64);
}

}  // namespace
}  // namespace kelmarin
