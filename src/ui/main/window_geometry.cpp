/*
 * Turns stored geometry text into a window position and back. On restore, the text is parsed, then
 * fitted to the present screens by arithmetic that touches no widget, and the result is applied
 * with resize and move. Saving reads the client size and the frame corner, the same pair that
 * restoring sets, so a window keeps its place from one run to the next.
 */
#include "ui/main/window_geometry.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace kelmarin {

namespace {
// Beyond any real desktop; larger numbers are typing errors, not geometries.
constexpr int LIMIT = 1 << 20;

bool to_int(const QString& s, int& out) {
  bool ok = false;
  // Parsing as 64 bits first lets the range check see values too big for int; the bound also keeps
  // the later edge sums from overflowing.
  const qlonglong v = s.toLongLong(&ok);
  if (!ok || v > LIMIT || v < -LIMIT) return false;
  out = static_cast<int>(v);
  return true;
}
}  // namespace

std::optional<TkGeometry> parse_geometry(const QString& text) {
  static const QRegularExpression re(QStringLiteral(R"(^=?(?:(\d+)x(\d+))?(?:([+-])(-?\d+)([+-])(-?\d+))?$)"));
  const QString t = text.trimmed();
  // Every part of the pattern is optional, so these two texts would otherwise match as a geometry
  // with nothing in it.
  if (t.isEmpty() || t == QLatin1String("=")) return std::nullopt;
  const QRegularExpressionMatch m = re.match(t);
  if (!m.hasMatch()) return std::nullopt;
  TkGeometry g;
  if (m.capturedLength(1) > 0) {
    int w = 0, h = 0;
    if (!to_int(m.captured(1), w) || !to_int(m.captured(2), h) || w <= 0 || h <= 0) return std::nullopt;
    g.size = QSize(w, h);
  }
  // The sign picks the edge and the number keeps its own sign: "800x600-10+-8" gives x = 10 from
  // the right and y = -8 from the top.
  if (m.capturedLength(3) > 0) {
    if (!to_int(m.captured(4), g.x) || !to_int(m.captured(6), g.y)) return std::nullopt;
    g.has_position = true;
    g.x_from_right = m.captured(3) == QLatin1String("-");
    g.y_from_bottom = m.captured(5) == QLatin1String("-");
  }
  return g;
}

QString format_geometry(const QSize& client, const QPoint& frame_corner) {
  return QStringLiteral("%1x%2+%3+%4")
      .arg(client.width())
      .arg(client.height())
      .arg(frame_corner.x())
      .arg(frame_corner.y());
}

Placement place_window(const std::optional<TkGeometry>& g, const QSize& frame, const std::vector<QRect>& screens,
                       const QSize& minimum, const QSize& fallback) {
  Placement p;
  p.client = (g && g->size) ? *g->size : fallback;
  p.client = p.client.expandedTo(minimum);
  if (!g || !g->has_position || screens.empty()) return p;

  QRect desktop;
  for (const QRect& s : screens) desktop = desktop.united(s);
  const QSize outer = p.client + frame;
  // QRect::right() is the last pixel inside, hence the + 1. On a desktop 1920 wide starting at 0,
  // "-10" with an outer width of 1276 gives 1920 - 1276 - 10 = 634.
  const int x = g->x_from_right ? desktop.right() + 1 - outer.width() - g->x : g->x;
  const int y = g->y_from_bottom ? desktop.bottom() + 1 - outer.height() - g->y : g->y;

  // The middle of the title bar must be on a screen, or the user could not move it back.
  const QPoint grip(x + outer.width() / 2, y + std::min(10, outer.height() / 2));
  for (const QRect& s : screens)
    if (s.contains(grip)) {
      p.frame_corner = QPoint(x, y);
      return p;
    }

  const QRect primary = screens.front();
  // The minimum is applied last and wins over a small screen; the max(0, ...) below then keeps the
  // top left corner visible.
  p.client = p.client.boundedTo(primary.size() - frame).expandedTo(minimum);
  const QSize shown = p.client + frame;
  p.frame_corner = QPoint(primary.x() + std::max(0, (primary.width() - shown.width()) / 2),
                          primary.y() + std::max(0, (primary.height() - shown.height()) / 2));
  return p;
}

namespace {
QSize frame_extra(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  // Without a native window the margins are unknown and count as zero.
  if (!handle) return {0, 0};
  const QMargins m = handle->frameMargins();
  return {m.left() + m.right(), m.top() + m.bottom()};
}
}  // namespace

void restore_geometry(QWidget* window, const QString& text) {
  std::vector<QRect> screens;
  // The primary screen goes first because place_window falls back to the front one.
  if (QScreen* primary = QGuiApplication::primaryScreen()) screens.push_back(primary->availableGeometry());
  for (QScreen* s : QGuiApplication::screens())
    if (s != QGuiApplication::primaryScreen()) screens.push_back(s->availableGeometry());
  const Placement p = place_window(parse_geometry(text), frame_extra(window), screens, window->minimumSize());
  window->resize(p.client);
  if (p.frame_corner) window->move(*p.frame_corner);
}

QString current_geometry(const QWidget* window) {
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
    const QRect normal = window->normalGeometry();
    if (normal.isValid()) {
      QPoint corner = normal.topLeft();
      if (const QWindow* handle = window->windowHandle()) {
        const QMargins m = handle->frameMargins();
        // normalGeometry() leaves out the frame, while pos() below includes it.
        corner -= QPoint(m.left(), m.top());
      }
      return format_geometry(normal.size(), corner);
    }
  }
  return format_geometry(window->size(), window->pos());
}

}  // namespace kelmarin
