// The icons drawn as lines where no icon font is installed: the text faces of Linux and of
// a bare Wine carry few of the fallback characters, and a box where an icon should be is
// worse than a plain drawing. The drawings sit on a 16-unit grid, in the manner of the list
// icons' artwork, and scale with the box they are given.
#include "ui/look/typography.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <map>

namespace kelmarin {

namespace {
using Draw = std::function<void(QPainterPath& stroke, QPainterPath& fill)>;

// Starts a fresh subpath at the first point, so one path can take several separate strokes. The
// list must hold at least one point, because the first is read without a check.
void line(QPainterPath& p, std::initializer_list<QPointF> pts) {
  auto it = pts.begin();
  p.moveTo(*it);
  for (++it; it != pts.end(); ++it) p.lineTo(*it);
}

// Closing the subpath draws the last edge back to the first point and gives that corner a join
// like the others, where a repeated first point would leave two loose ends.
void closed(QPainterPath& p, std::initializer_list<QPointF> pts) {
  line(p, pts);
  p.closeSubpath();
}

// Ten corners, 36 degrees apart, alternate between the outer and the inner radius. The first angle
// is -90 degrees, which points up because y grows downwards: star(8, 8.6, 6.8, 2.9) starts at the
// tip (8, 1.8) and goes on to the inner corner near (9.7, 6.25).
QPainterPath star(double cx, double cy, double outer, double inner) {
  QPainterPath s;
  for (int i = 0; i < 10; ++i) {
    const double a = -M_PI / 2 + i * M_PI / 5;
    const double r = i % 2 ? inner : outer;
    const QPointF pt(cx + r * std::cos(a), cy + r * std::sin(a));
    if (i == 0) s.moveTo(pt);
    else s.lineTo(pt);
  }
  s.closeSubpath();
  return s;
}

// The two keys of the same icon-font character share one drawing.
void chevron_down(QPainterPath& s, QPainterPath&) { line(s, {{4, 6}, {8, 10}, {12, 6}}); }

// Built on the first call and kept for the whole run. A drawing only appends to the two paths it
// is handed, in grid units; colour, pen width and position are left to paint_glyph, so an entry
// needs no painter.
const std::map<QString, Draw>& drawings() {
  static const std::map<QString, Draw> table = {
      {"menu",
       [](auto& s, auto&) {
         for (double y : {4.0, 8.0, 12.0}) line(s, {{2, y}, {14, y}});
       }},
      {"refresh",
       [](auto& s, auto&) {
         // Angles run counter-clockwise from three o'clock. The arc starts at 60 degrees and
         // covers 300, so it ends at (13.5, 8) and leaves the upper right open for the arrowhead.
         // Without the move, arcTo would first draw a line from the path's current point, the
         // origin.
         s.arcMoveTo(2.5, 2.5, 11, 11, 60);
         s.arcTo(2.5, 2.5, 11, 11, 60, 300);
         line(s, {{13.2, 2.6}, {13.3, 6.0}, {9.9, 5.9}});
       }},
      {"expand", chevron_down},
      {"chev_down", chevron_down},
      {"collapse",
       [](auto& s, auto&) {
         line(s, {{4, 10}, {8, 6}, {12, 10}});
       }},
      {"chev_right",
       [](auto& s, auto&) {
         line(s, {{6, 3.5}, {10.5, 8}, {6, 12.5}});
       }},
      {"more",
       [](auto&, auto& f) {
         for (double x : {3.0, 8.0, 13.0}) f.addEllipse(QPointF(x, 8), 1.2, 1.2);
       }},
      {"eye",
       [](auto& s, auto&) {
         s.moveTo(1.5, 8);
         // A quadratic curve reaches only halfway to its control point here: with the ends at y 8
         // and the control at 0.5 the upper lid peaks at 4.25, and the lower one at 11.75.
         s.quadTo(8, 0.5, 14.5, 8);
         s.quadTo(8, 15.5, 1.5, 8);
         s.closeSubpath();
         s.addEllipse(QPointF(8, 8), 2.3, 2.3);
       }},
      {"copy",
       [](auto& s, auto&) {
         s.addRoundedRect(QRectF(2, 5, 8.5, 9.5), 1.5, 1.5);
         // The rear sheet is left open where the front one covers it, since strokes hide nothing
         // beneath them.
         line(s, {{5, 3.5}, {5.5, 2}, {14, 2}, {14, 10.5}, {12.5, 11}});
       }},
      {"globe",
       [](auto& s, auto&) {
         s.addEllipse(QPointF(8, 8), 6.5, 6.5);
         s.addEllipse(QPointF(8, 8), 2.8, 6.5);
         line(s, {{1.5, 8}, {14.5, 8}});
       }},
      {"close",
       [](auto& s, auto&) {
         line(s, {{3.5, 3.5}, {12.5, 12.5}});
         line(s, {{12.5, 3.5}, {3.5, 12.5}});
       }},
      {"add",
       [](auto& s, auto&) {
         line(s, {{8, 2.5}, {8, 13.5}});
         line(s, {{2.5, 8}, {13.5, 8}});
       }},
      {"import",
       [](auto& s, auto&) {
         line(s, {{8, 1.5}, {8, 10.5}});
         line(s, {{4, 6.5}, {8, 10.5}, {12, 6.5}});
         line(s, {{2.5, 14}, {13.5, 14}});
       }},
      {"export",
       [](auto& s, auto&) {
         line(s, {{8, 11}, {8, 2}});
         line(s, {{4, 6}, {8, 2}, {12, 6}});
         line(s, {{2.5, 14}, {13.5, 14}});
       }},
      {"people",
       [](auto& s, auto&) {
         s.addEllipse(QPointF(6, 5), 2.5, 2.5);
         s.moveTo(1.5, 14);
         // The shoulders rise to about y 9.9, three quarters of the way from 14 to the controls at
         // 8.5, which keeps them clear of the head ending at 7.5.
         s.cubicTo(1.5, 8.5, 10.5, 8.5, 10.5, 14);
         s.addEllipse(QPointF(11.5, 5.5), 2, 2);
         s.moveTo(11, 9.3);
         s.cubicTo(13, 9.2, 14.5, 10.8, 14.5, 13.5);
       }},
      {"settings",
       [](auto& s, auto&) {
         s.addEllipse(QPointF(8, 8), 2.2, 2.2);
         QPainterPath gear;
         // Sixteen sectors of 22.5 degrees make eight teeth: even ones lie at radius 6.6, odd ones
         // at 4.8. Each sector adds its two end points, and the line to the next sector's first
         // point forms the side of a tooth. The shift by half a sector centres the first tooth on
         // the x axis.
         for (int i = 0; i < 16; ++i) {
           const double a0 = i * M_PI / 8 - M_PI / 16, a1 = a0 + M_PI / 8;
           const double r = i % 2 ? 4.8 : 6.6;
           const QPointF p0(8 + r * std::cos(a0), 8 + r * std::sin(a0));
           const QPointF p1(8 + r * std::cos(a1), 8 + r * std::sin(a1));
           if (i == 0) gear.moveTo(p0);
           else gear.lineTo(p0);
           gear.lineTo(p1);
         }
         gear.closeSubpath();
         s.addPath(gear);
       }},
      {"info",
       [](auto& s, auto& f) {
         s.addEllipse(QPointF(8, 8), 6.5, 6.5);
         line(s, {{8, 7.2}, {8, 11.5}});
         f.addEllipse(QPointF(8, 4.9), 0.9, 0.9);
       }},
      {"edit",
       [](auto& s, auto&) {
         closed(s, {{11, 2.3}, {13.7, 5}, {5.5, 13.2}, {2.3, 13.7}, {2.8, 10.5}});
         line(s, {{9.3, 4}, {12, 6.7}});
       }},
      {"delete",
       [](auto& s, auto&) {
         line(s, {{2, 4}, {14, 4}});
         line(s, {{6, 4}, {6.3, 2}, {9.7, 2}, {10, 4}});
         line(s, {{3.8, 4}, {4.7, 14}, {11.3, 14}, {12.2, 4}});
         line(s, {{6.7, 6.8}, {6.9, 11.3}});
         line(s, {{9.3, 6.8}, {9.1, 11.3}});
       }},
      {"search",
       [](auto& s, auto&) {
         s.addEllipse(QPointF(6.5, 6.5), 4.6, 4.6);
         line(s, {{9.8, 9.8}, {14, 14}});
       }},
      {"star", [](auto& s, auto&) { s.addPath(star(8, 8.6, 6.8, 2.9)); }},
      {"star_fill",
       [](auto& s, auto& f) {
         // Outlined as well as filled, so that it comes out exactly as large as the hollow star.
         s.addPath(star(8, 8.6, 6.8, 2.9));
         f.addPath(star(8, 8.6, 6.8, 2.9));
       }},
      {"apps",
       [](auto& s, auto&) {
         for (double x : {2.0, 9.0})
           for (double y : {2.0, 9.0}) s.addRoundedRect(QRectF(x, y, 5, 5), 1, 1);
       }},
      {"remote",
       [](auto& s, auto&) {
         s.addRoundedRect(QRectF(1.5, 2.5, 13, 9), 1.5, 1.5);
         line(s, {{8, 11.5}, {8, 13.8}});
         line(s, {{5, 13.8}, {11, 13.8}});
       }},
      {"folder",
       [](auto& s, auto&) {
         closed(s, {{1.5, 3.5}, {6, 3.5}, {7.5, 5.5}, {14.5, 5.5}, {14.5, 13}, {1.5, 13}});
       }},
      {"open",
       [](auto& s, auto&) {
         line(s, {{12, 9.5}, {12, 13.5}, {2.5, 13.5}, {2.5, 4}, {6.5, 4}});
         line(s, {{7, 9}, {13.5, 2.5}});
         line(s, {{9, 2.5}, {13.5, 2.5}, {13.5, 7}});
       }},
      {"vpn",
       [](auto& s, auto&) {
         s.moveTo(8, 1.5);
         s.lineTo(13.5, 3.5);
         s.lineTo(13.5, 7.5);
         s.cubicTo(13.5, 11, 11, 13.3, 8, 14.5);
         s.cubicTo(5, 13.3, 2.5, 11, 2.5, 7.5);
         s.lineTo(2.5, 3.5);
         s.closeSubpath();
         line(s, {{5.5, 8}, {7.3, 9.8}, {10.7, 6.3}});
       }},
  };
  return table;
}
}  // namespace

// Tells only that the table has a drawing; paint_glyph still prefers the icon font when the glyph
// has a family.
bool has_glyph_drawing(const QString& key) { return drawings().count(key) > 0; }

// Tries the icon font first, then the line drawing, then the plain character. Each way out
// restores the painter, so the caller's pen, font and transform survive.
void paint_glyph(QPainter& p, const QRectF& box, const QString& key, const QColor& ink) {
  const Glyph g = glyph(key);
  p.save();
  if (g.family) {
    p.setPen(ink);
    // The lower bound keeps an empty or tiny box from asking for a font of size 0.
    p.setFont(glyph_font(g, std::max(1, qRound(std::min(box.width(), box.height())))));
    p.drawText(box, Qt::AlignCenter, g.character);
    p.restore();
    return;
  }
  const auto it = drawings().find(key);
  if (it == drawings().end()) {
    p.setPen(ink);
    p.setFont(glyph_font(g, std::max(1, qRound(box.height()))));
    p.drawText(box, Qt::AlignCenter, g.character);
    p.restore();
    return;
  }
  // Two paths, because lines need a pen without a brush and solid parts a brush without a pen.
  QPainterPath stroke, fill;
  it->second(stroke, fill);
  const double side = std::min(box.width(), box.height());
  const double k = side / 16.0;
  p.setRenderHint(QPainter::Antialiasing);
  // Move first, then scale: the offset is in the caller's units, and grid point (8, 8) lands on
  // the centre of the box. In a box that is not square the drawing keeps its proportions and is
  // centred.
  p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
  // The pen set after this is measured in grid units and grows with the drawing. For a side of 32,
  // k is 2 and 1.25 units give 2.5; for a side of 8, k is 0.5 and the width becomes 2 units, which
  // is 1 again.
  p.scale(k, k);
  // About one pixel and a quarter at 16 px, never thinner than a pixel.
  p.setPen(QPen(ink, std::max(1.25, 1.0 / k), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(stroke);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPath(fill);
  p.restore();
}

}  // namespace kelmarin
