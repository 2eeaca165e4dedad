// Draws the list icons (six glyphs, light and dark, four sizes), the logo in five sizes
// and the window icon file with nine images of the logo, as PNG files.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The suffix names the icon variant, not the shade: INK_DARK is the pale grey drawn for the dark
// variant. The FAV pair colours only star_fill.
const QColor INK_LIGHT(0x42, 0x42, 0x42);
const QColor INK_DARK(0xe4, 0xe4, 0xe4);
const QColor FAV_LIGHT(0x9d, 0x5d, 0x00);
const QColor FAV_DARK(0xe8, 0xc5, 0x47);

// A polygon with rounded corners of radius r (in the units of the points).
QPainterPath rounded_polygon(const std::vector<QPointF>& pts, double r) {
  QPainterPath path;
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    // Adding n before subtracting keeps the unsigned index from wrapping at i = 0, where the
    // previous point is the last one.
    const QPointF prev = pts[(i + n - 1) % n], cur = pts[i], next = pts[(i + 1) % n];
    auto toward = [&](QPointF to) {
      const QPointF d = to - cur;
      const double len = std::hypot(d.x(), d.y());
      // The cut is limited to half the edge, so the cuts from both ends can meet but not cross.
      // The folder's slanted edge is about 2.12 long, so with r = 1.3 each end gives up 1.06.
      // Neighbouring points must differ, or this divides by zero.
      const double k = std::min(r, len / 2) / len;
      return cur + d * k;
    };
    const QPointF a = toward(prev), b = toward(next);
    if (i == 0) path.moveTo(a);
    else path.lineTo(a);
    // The corner itself is the control point, so the curve leaves and joins the edges along their
    // own directions.
    path.quadTo(cur, b);
  }
  path.closeSubpath();
  return path;
}

QPainterPath star_path(QPointF c, double outer, double inner) {
  std::vector<QPointF> pts;
  for (int i = 0; i < 10; ++i) {
    // Steps of 36 degrees alternate between tips and notches. The start at -90 degrees is the top,
    // because y grows downwards.
    const double a = -M_PI / 2 + i * M_PI / 5;
    const double r = i % 2 == 0 ? outer : inner;
    pts.emplace_back(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
  }
  return rounded_polygon(pts, 0.6);
}

// One list icon, drawn on a 16-unit grid scaled to `size`.
QImage tree_icon(const QString& name, bool dark, int size) {
  QImage img(size, size, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it has to be cleared before anything is blended onto
  // it.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size / 16.0;
  p.scale(s, s);
  const QColor ink = dark ? INK_DARK : INK_LIGHT;
  // One device pixel at 16, a little more at the larger sizes (2 px at 32).
  QPen pen(ink, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // A name that matches no branch returns a fully transparent image without an error, so a new
  // glyph needs both a branch here and an entry in main's list.
  if (name == QLatin1String("folder")) {
    // Straight edges lie on half units: a stroke one unit wide centred on 1.5 covers exactly 1 to
    // 2, which is one whole pixel at size 16.
    p.drawPath(rounded_polygon({{1.5, 3.0}, {6.0, 3.0}, {7.5, 4.5}, {14.5, 4.5}, {14.5, 13.0}, {1.5, 13.0}}, 1.3));
    QPainterPath flap;
    flap.moveTo(1.5, 6.5);
    flap.lineTo(5.6, 6.5);
    flap.lineTo(7.3, 4.7);
    p.drawPath(flap);
  } else if (name == QLatin1String("star") || name == QLatin1String("star_fill")) {
    // The centre sits below the middle because a five-pointed star reaches less far down than up:
    // before rounding, the top tip is at 1.65 and the feet are near 14.13.
    const QPainterPath star = star_path({8.0, 8.55}, 6.9, 2.95);
    if (name == QLatin1String("star_fill")) {
      const QColor fav = dark ? FAV_DARK : FAV_LIGHT;
      // The filled star keeps a pen of the same width, so its outline has the same extent as the
      // hollow one.
      p.setPen(QPen(fav, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(fav);
    }
    p.drawPath(star);
  } else if (name == QLatin1String("clock")) {
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    QPainterPath hands;
    hands.moveTo(8, 4.5);
    hands.lineTo(8, 8);
    hands.lineTo(10.5, 9.5);
    p.drawPath(hands);
  } else if (name == QLatin1String("system")) {
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 9), 1.4, 1.4);
    p.drawLine(QPointF(8, 11.5), QPointF(8, 13.5));
    p.drawLine(QPointF(5, 13.5), QPointF(11, 13.5));
  } else if (name == QLatin1String("person")) {
    p.drawEllipse(QPointF(8, 5.0), 2.9, 2.9);
    QPainterPath body;
    body.moveTo(2.5, 14.5);
    // The two curves mirror each other about x = 8; the bottom stays open.
    body.cubicTo(2.5, 11.0, 5.0, 9.6, 8.0, 9.6);
    body.cubicTo(11.0, 9.6, 13.5, 11.0, 13.5, 14.5);
    p.drawPath(body);
  }
  p.end();
  return img;
}

// The logo: a teal tile with a white K whose arms end in two connection nodes.
QImage logo(int size) {
  QImage img(size, size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double n = size;
  // Small sizes get a simpler drawing with a narrower margin, thicker strokes and no nodes. The
  // margin is 0.5 pixels at 16 but 2 pixels at 32.
  const bool tiny = size <= 24;
  const double m = tiny ? n / 32.0 : n / 16.0;
  const QRectF tile(m, m, n - 2 * m, n - 2 * m);
  const double radius = tile.width() * 0.24;
  QLinearGradient fill(tile.topLeft(), tile.bottomRight());
  fill.setColorAt(0.0, QColor(0x1c, 0x9a, 0x84));
  fill.setColorAt(0.55, QColor(0x0f, 0x6e, 0x60));
  fill.setColorAt(1.0, QColor(0x0a, 0x4c, 0x43));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(tile, radius, radius);
  // A soft light from the top edge.
  QLinearGradient shine(tile.topLeft(), QPointF(tile.left(), tile.center().y()));
  // The light fades out at half height. A gradient continues with its last colour past its end, so
  // the lower half of the tile stays unchanged.
  shine.setColorAt(0.0, QColor(255, 255, 255, 46));
  shine.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setBrush(shine);
  p.drawRoundedRect(tile, radius, radius);

  // Positions are given as fractions of the tile, so the letter follows the margin and the size.
  auto at = [&](double x, double y) { return QPointF(tile.left() + x * tile.width(), tile.top() + y * tile.height()); };
  // At 16 the tile is 15 pixels wide and the stroke 2.25; the factor for larger sizes would give
  // only about 1.7.
  const double stroke = tile.width() * (tiny ? 0.15 : 0.115);
  const QColor white(0xff, 0xff, 0xff);
  const QColor mint(0x9f, 0xe6, 0xd6);
  p.setPen(QPen(white, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const double stem_x = tiny ? 0.32 : 0.31;
  p.drawLine(at(stem_x, 0.24), at(stem_x, 0.76));
  // The offset of 0.03 is less than half the stroke in both designs, so the arms overlap the stem
  // without a gap.
  const QPointF joint = at(stem_x + 0.03, 0.54);
  const QPointF upper = at(tiny ? 0.70 : 0.66, 0.26);
  const QPointF lower = at(tiny ? 0.70 : 0.68, 0.76);
  QPainterPath arms;
  arms.moveTo(upper);
  arms.lineTo(joint);
  arms.lineTo(lower);
  p.drawPath(arms);
  if (!tiny) {
    // The nodes: mint rings filled with the tile's colour, where the arms end.
    const double r = tile.width() * 0.095;
    p.setPen(QPen(mint, stroke * 0.78));
    // The opaque fill hides the round ends of the arms, so the nodes have to be drawn after them.
    p.setBrush(QColor(0x0f, 0x6e, 0x60));
    p.drawEllipse(upper, r, r);
    p.drawEllipse(lower, r, r);
  }
  p.end();
  return img;
}

QByteArray png_bytes(const QImage& img) {
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  if (!img.save(&buf, "PNG")) {
    // An empty image would be committed without a word: stop instead.
    std::fprintf(stderr, "cannot encode a %dx%d image as PNG\n", img.width(), img.height());
    std::exit(1);
  }
  return out;
}

// A Windows icon file whose images are stored as PNG.
QByteArray ico_file(const std::vector<int>& sizes) {
  // The images are encoded first because the directory at the front of the file needs their
  // lengths.
  std::vector<QByteArray> pngs;
  for (int s : sizes) pngs.push_back(png_bytes(logo(s)));
  // The header takes 6 bytes and each entry 16, so with nine images the first PNG starts at byte
  // 150.
  QByteArray out(6 + 16 * static_cast<int>(sizes.size()), '\0');
  // This pointer is valid only until out grows, so every header field is written before the images
  // are appended.
  auto* d = reinterpret_cast<uchar*>(out.data());
  qToLittleEndian<quint16>(0, d);
  qToLittleEndian<quint16>(1, d + 2);
  qToLittleEndian<quint16>(static_cast<quint16>(sizes.size()), d + 4);
  quint32 offset = static_cast<quint32>(out.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    uchar* e = d + 6 + 16 * i;
    // The size field is a single byte, and the format uses 0 to mean 256.
    e[0] = static_cast<uchar>(sizes[i] >= 256 ? 0 : sizes[i]);
    e[1] = e[0];
    e[2] = 0;
    e[3] = 0;
    qToLittleEndian<quint16>(1, e + 4);
    qToLittleEndian<quint16>(32, e + 6);
    qToLittleEndian<quint32>(static_cast<quint32>(pngs[i].size()), e + 8);
    qToLittleEndian<quint32>(offset, e + 12);
    // Offsets add up in the order of the entries, so the loop that appends the images must keep
    // that order.
    offset += static_cast<quint32>(pngs[i].size());
  }
  for (const QByteArray& png : pngs) out += png;
  return out;
}

bool write(const QDir& dir, const QString& name, const QByteArray& bytes) {
  QFile f(dir.filePath(name));
  // Truncating keeps the tail of an older, longer file from surviving, and a short write counts as
  // a failure.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The platform plugin is chosen when the application object is built, so this must come first.
  // Offscreen lets the tool run without a display; a value already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // QGuiApplication removes the options it recognises from argc, so the count is checked after it
  // is built.
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelmarin_imagegen OUTPUT_FOLDER\n");
    return 2;
  }
  QDir dir(QString::fromLocal8Bit(argv[1]));
  // The path "." creates the output folder itself along with its missing parents.
  if (!dir.mkpath(QStringLiteral("."))) return 1;
  // Results are combined with &=, which always evaluates its right side, so one failed write does
  // not stop the remaining files but still makes the exit code 1.
  bool ok = true;
  // Six names, two variants and four sizes give 48 files, with names such as folder_D_16.png.
  for (const char* name : {"folder", "star", "star_fill", "clock", "system", "person"})
    for (bool dark : {false, true})
      for (int size : {16, 20, 24, 32})
        ok &= write(dir, QStringLiteral("%1_%2_%3.png").arg(QLatin1String(name), dark ? "D" : "L").arg(size),
                    png_bytes(tree_icon(QLatin1String(name), dark, size)));
  for (int size : {32, 48, 64, 96, 128})
    ok &= write(dir, QStringLiteral("logo_%1.png").arg(size), png_bytes(logo(size)));
  ok &= write(dir, QStringLiteral("kelmarin.ico"), ico_file({16, 20, 24, 32, 40, 48, 64, 128, 256}));
  return ok ? 0 : 1;
}
