/*
 * Reads the built-in images from the program's resources as base64 text, once per table, and
 * decodes them into pixmaps on demand. A request for an icon or logo goes from the widget's
 * display scale to the nearest stored size, from there to the text, and through photo() to a
 * cached pixmap. The caches are plain statics without a lock, and pixmaps belong to the GUI
 * thread, so the pixmap functions are to be called there.
 */
#include "ui/look/images.h"

#include "ui/look/theme.h"

#include <QBuffer>
#include <QFile>
#include <QHashFunctions>
#include <QLabel>
#include <QWidget>
#include <QtEndian>

#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace kelmarin {

const std::array<int, 4>& TREE_ICON_SIZES() {
  static const std::array<int, 4> sizes = {16, 20, 24, 32};
  return sizes;
}

const std::array<int, 5>& LOGO_SIZES() {
  static const std::array<int, 5> sizes = {32, 48, 64, 96, 128};
  return sizes;
}

const std::array<const char*, 6>& TREE_ICON_NAMES() {
  static const std::array<const char*, 6> names = {"folder", "star", "star_fill", "clock", "system", "person"};
  return names;
}

const std::array<int, 9>& ICON_FILE_SIZES() {
  static const std::array<int, 9> sizes = {16, 20, 24, 32, 40, 48, 64, 128, 256};
  return sizes;
}

namespace {
// A resource that cannot be opened gives an empty text and no error here; it shows only when
// photo() is asked to decode it and throws.
QString resource_b64(const QString& name) {
  QFile f(QStringLiteral(":/images/") + name);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(f.readAll().toBase64());
}
}  // namespace

const QMap<QString, QString>& TREE_ICONS_B64() {
  // The first call reads all 48 files: six names, two variants, four sizes. The key doubles as the
  // file name, so a new name in TREE_ICON_NAMES needs eight files named to match.
  static const QMap<QString, QString> table = [] {
    QMap<QString, QString> t;
    for (const char* name : TREE_ICON_NAMES())
      for (const char* variant : {"L", "D"})
        for (int size : TREE_ICON_SIZES()) {
          const QString key = QStringLiteral("%1_%2_%3").arg(QLatin1String(name), QLatin1String(variant)).arg(size);
          t.insert(key, resource_b64(key + QStringLiteral(".png")));
        }
    return t;
  }();
  return table;
}

const QString& logo_b64(int size) {
  static const QMap<int, QString> logos = [] {
    QMap<int, QString> m;
    for (int s : LOGO_SIZES()) m.insert(s, resource_b64(QStringLiteral("logo_%1.png").arg(s)));
    return m;
  }();
  const auto it = logos.constFind(size);
  if (it == logos.constEnd()) throw std::out_of_range("no logo of size " + std::to_string(size));
  return *it;
}

const QString& LOGO_32_B64() { return logo_b64(32); }
const QString& LOGO_48_B64() { return logo_b64(48); }
const QString& LOGO_64_B64() { return logo_b64(64); }
const QString& LOGO_96_B64() { return logo_b64(96); }
const QString& LOGO_128_B64() { return logo_b64(128); }

const QString& ICON_ICO_B64() {
  static const QString text = resource_b64(QStringLiteral("kelmarin.ico"));
  return text;
}

namespace {
struct QStringHash {
  size_t operator()(const QString& s) const noexcept { return qHash(s); }
};
}  // namespace

const QPixmap& photo(const QString& b64, qreal device_pixel_ratio) {
  // Node-based: the references handed out stay valid while the cache grows (QHash moves
  // its elements when it grows).
  static std::unordered_map<QString, QPixmap, QStringHash> cache;
  // Base64 text has no colon, so a key with a ratio in front, such as "1.5:" and the text, cannot
  // collide with a bare text used at ratio 1.
  const QString key = device_pixel_ratio == 1.0 ? b64 : QString::number(device_pixel_ratio) + QLatin1Char(':') + b64;
  const auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  QPixmap pm;
  const QByteArray png = QByteArray::fromBase64(b64.toLatin1());
  // Decoding skips characters that are not base64, so a bad text may still yield bytes; the PNG
  // loader is the real test. A failure throws before anything is cached.
  if (png.isEmpty() || !pm.loadFromData(png, "PNG")) throw std::runtime_error("not a base64 PNG image");
  // An image of 32 pixels at ratio 2 then takes up 16 units in a layout.
  pm.setDevicePixelRatio(device_pixel_ratio);
  return cache.emplace(key, pm).first->second;
}

double ui_scale(const QWidget* widget) {
  if (!widget) return 1.0;
  // Scaling can arrive by either factor: ratio 1.5 at 96 dpi and ratio 1 at 144 dpi both give 1.5.
  const double scale = widget->devicePixelRatioF() * widget->logicalDpiX() / 96.0;
  if (!std::isfinite(scale)) return 1.0;
  return std::max(scale, 1.0);
}

// Needs at least one entry, and the list must ascend for a tie to go to the smaller size. For 28
// among 16, 20, 24 and 32 the differences are 12, 8, 4 and 4, so 24 stays.
int nearest_size(double wanted, const int* sizes, size_t count) {
  int best = sizes[0];
  double best_diff = std::abs(wanted - sizes[0]);
  for (size_t i = 1; i < count; ++i) {
    const double diff = std::abs(wanted - sizes[i]);
    if (diff < best_diff) {  // strictly less: a tie keeps the earlier entry
      best = sizes[i];
      best_diff = diff;
    }
  }
  return best;
}

int tree_icon_size(double scale) {
  return nearest_size(16 * scale, TREE_ICON_SIZES().data(), TREE_ICON_SIZES().size());
}

int logo_size(int base, double scale) { return nearest_size(base * scale, LOGO_SIZES().data(), LOGO_SIZES().size()); }

QString tree_icon_key(const QString& name, double scale, bool dark) {
  return QStringLiteral("%1_%2_%3")
      .arg(name, dark ? QStringLiteral("D") : QStringLiteral("L"))
      .arg(tree_icon_size(scale));
}

namespace {
qreal pixel_ratio(const QWidget* widget) { return widget ? widget->devicePixelRatioF() : 1.0; }
}  // namespace

// The variant follows the appearance at the time of the call; after a switch between light and
// dark the caller has to ask again.
QPixmap tree_icon(const QWidget* widget, const QString& name) {
  const QString key = tree_icon_key(name, ui_scale(widget), is_dark());
  const auto it = TREE_ICONS_B64().constFind(key);
  if (it == TREE_ICONS_B64().constEnd()) throw std::out_of_range("unknown list icon: " + name.toStdString());
  // The size was picked by the full scale, but only the device pixel ratio is set on the pixmap:
  // at ratio 1 and 144 dpi the 24-pixel icon also measures 24 in the layout.
  return photo(*it, pixel_ratio(widget));
}

QPixmap logo_image(const QWidget* widget, int base) {
  return photo(logo_b64(logo_size(base, ui_scale(widget))), pixel_ratio(widget));
}

QLabel* image_label(QWidget* parent, const QPixmap& image, const ColorPair& bg_pair) {
  auto* label = new QLabel(parent);
  label->setPixmap(image);
  label->setFrameShape(QFrame::NoFrame);
  label->setContentsMargins(0, 0, 0, 0);
  label->setAutoFillBackground(true);
  QPalette p = label->palette();
  // The colour is resolved once, here and in the style sheet below, so the label does not follow a
  // later change of appearance.
  p.setColor(QPalette::Window, QColor(mode_color(bg_pair)));
  label->setPalette(p);
  label->setStyleSheet(QStringLiteral("background: %1; border: 0; padding: 0;").arg(mode_color(bg_pair)));
  return label;
}

QLabel* image_label(QWidget* parent, const QString& b64, const ColorPair& bg_pair) {
  return image_label(parent, photo(b64), bg_pair);
}

// The file starts with 6 bytes (zero, type 1, number of images), followed by 16 bytes per image
// with its length at 8 and its offset at 12. Only images stored as PNG are read, and one that
// fails empties the whole result.
QList<QImage> ico_images(const QByteArray& bytes) {
  const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
  const qsizetype n = bytes.size();
  if (n < 6 || qFromLittleEndian<quint16>(d) != 0 || qFromLittleEndian<quint16>(d + 2) != 1) return {};
  const int count = qFromLittleEndian<quint16>(d + 4);
  if (count == 0 || n < 6 + 16 * count) return {};
  QList<QImage> images;
  for (int i = 0; i < count; ++i) {
    const uchar* e = d + 6 + 16 * i;
    const quint32 size = qFromLittleEndian<quint32>(e + 8);
    const quint32 offset = qFromLittleEndian<quint32>(e + 12);
    // The offset is tested first so that the subtraction cannot wrap. With 1000 bytes, offset 900
    // and size 200, only 100 remain and the file is refused.
    if (offset > static_cast<quint64>(n) || size > static_cast<quint64>(n) - offset) return {};
    QImage img;
    if (!img.loadFromData(d + offset, static_cast<int>(size), "PNG")) return {};
    images.push_back(img);
  }
  return images;
}

}  // namespace kelmarin
