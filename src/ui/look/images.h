#pragma once
// The images the program carries inside itself: list icons in a light and a dark variant
// and four sizes, the logo in five sizes and the window icon file; made into pixmaps on
// first request and kept for the whole run.
#include "app/constants.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QString>

#include <array>

class QLabel;
class QWidget;

namespace kelmarin {

// List icon sizes in pixels: 16, 20, 24, 32.
const std::array<int, 4>& TREE_ICON_SIZES();
// Logo sizes in pixels: 32, 48, 64, 96, 128.
const std::array<int, 5>& LOGO_SIZES();
// List icon names: folder, star, star_fill, clock, system, person.
const std::array<const char*, 6>& TREE_ICON_NAMES();
// Sizes of the images in the window icon file, in their order.
const std::array<int, 9>& ICON_FILE_SIZES();

// Base64 PNG text per list icon key ("folder_D_20": name, L or D, size).
const QMap<QString, QString>& TREE_ICONS_B64();
const QString& LOGO_32_B64();
const QString& LOGO_48_B64();
const QString& LOGO_64_B64();
const QString& LOGO_96_B64();
const QString& LOGO_128_B64();
// Base64 PNG text of the logo of one of LOGO_SIZES; throws std::out_of_range otherwise.
const QString& logo_b64(int size);
// Base64 text of the window icon file.
const QString& ICON_ICO_B64();

// The pixmap of a base64 PNG text, the same object on every call for the same text and
// pixel ratio; throws std::runtime_error for a text that is no PNG image.
const QPixmap& photo(const QString& b64, qreal device_pixel_ratio = 1.0);

// The display scale of the widget's screen: at least 1.0, 1.0 at 96 dpi.
double ui_scale(const QWidget* widget);
// The entry of `sizes` nearest to `wanted`; the earlier (smaller) entry wins a tie.
int nearest_size(double wanted, const int* sizes, size_t count);
// List icon size and logo size picked for a display scale.
int tree_icon_size(double scale);
int logo_size(int base, double scale);
// Key of a list icon for a scale and appearance.
QString tree_icon_key(const QString& name, double scale, bool dark);

// The list icon in the size and variant in force for the widget's display; throws
// std::out_of_range for an unknown name.
QPixmap tree_icon(const QWidget* widget, const QString& name);
// The logo nearest to `base` pixels at the widget's display scale.
QPixmap logo_image(const QWidget* widget, int base = 64);
// A plain label showing the image on the pair's colour of the moment, not yet placed.
QLabel* image_label(QWidget* parent, const QString& b64, const ColorPair& bg_pair);
QLabel* image_label(QWidget* parent, const QPixmap& image, const ColorPair& bg_pair);

// The images of a Windows icon file in their order; empty when the bytes are no icon
// file or an image cannot be read.
QList<QImage> ico_images(const QByteArray& bytes);

}  // namespace kelmarin
