#pragma once
// The numbers and colours of the connection list's look: row height and indentation from
// the row font's line spacing and the density, the selection strip's box beside a row, and
// the plain colours resolved for the appearance in force when the list is styled.
#include <QColor>
#include <QRect>
#include <QString>

#include <array>
#include <optional>

namespace kelmarin {

// Line spacing used when the font cannot be measured.
inline constexpr int kFallbackLineSpacing = 18;

struct ListMetrics {
  int row_height = 0;
  int indent = 0;
};

// Only the density "compact" is compact; anything else (or none) is comfortable. A line
// spacing of zero or less counts as unmeasured.
ListMetrics list_metrics(int line_spacing, const QString& density);

// The selection strip's box (3 px wide, at x = 1, vertically centred) for a row whose box
// in the viewport is `row`; none when the row has no box (scrolled out, or in a closed folder).
std::optional<QRect> strip_box(const std::optional<QRect>& row);

inline constexpr int kStripWidth = 3;
inline constexpr int kDropLineHeight = 2;

// Colours of the list for one appearance; kept until the list is styled again.
struct ListColors {
  QColor background;  // surface
  QColor text;
  QColor secondary;             // muted: group and profile rows, headings
  QColor selection;             // select
  QColor hover;                 // subtle_hover: a heading under the mouse
  QColor accent;                // selection strip, drop line, focus outline
  std::array<QColor, 8> tints;  // row tints, in the order of the colour marks
};

// The colours for the effective appearance at the time of the call.
ListColors resolve_list_colors();
// The tint of a row tag "col_<mark>", or none for a tag that names no mark.
std::optional<QColor> tint_of_tag(const ListColors& colors, const QString& tag);

}  // namespace kelmarin
