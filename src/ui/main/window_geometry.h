#pragma once
// The window geometry as stored in the setting `geometry`: the text "WxH" or "WxH±X±Y" of
// the classic toolkits, W × H the client area, X and Y the outer frame's corner, all in
// device-independent pixels. "+X" counts from the left or top edge (also "+-8" for a frame
// just past it), "-X" from the right or bottom edge.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace kelmarin {

inline constexpr QSize MAIN_MIN_SIZE(1040, 730);
inline constexpr QSize MAIN_DEFAULT_SIZE(1260, 790);

struct TkGeometry {
  std::optional<QSize> size;
  bool has_position = false;
  int x = 0, y = 0;
  bool x_from_right = false, y_from_bottom = false;
};

// None for a text that is not a geometry (also a zero or absurd size).
std::optional<TkGeometry> parse_geometry(const QString& text);
// "WxH+X+Y"; a negative coordinate is written "+-N", as it is read back.
QString format_geometry(const QSize& client, const QPoint& frame_corner);

struct Placement {
  QSize client;
  std::optional<QPoint> frame_corner;  // none: the window manager places the window
};

// Where the window opens for a stored geometry (none: the default size). `frame` is what
// the window frame adds to the client size; `screens` the available areas of the present
// screens, the primary one first. A position from which the title bar would be on no
// present screen opens centred on the primary screen instead, shrunk to fit it (but never
// below `minimum`).
Placement place_window(const std::optional<TkGeometry>& g, const QSize& frame, const std::vector<QRect>& screens,
                       const QSize& minimum = MAIN_MIN_SIZE, const QSize& fallback = MAIN_DEFAULT_SIZE);

// Applies the stored text to a top-level window (the present screens and its frame).
void restore_geometry(QWidget* window, const QString& text);
// The geometry text of a top-level window; its normal geometry while it is maximised,
// minimised or full screen.
QString current_geometry(const QWidget* window);

}  // namespace kelmarin
