/*
 * Turns line spacing, a row's box and the current appearance into row sizes, the strip's position
 * and list colours. It keeps no state between calls, so colours must be resolved again after an
 * appearance change.
 */
#include "ui/main/list_style.h"

#include "app/constants.h"
#include "ui/look/theme.h"

#include <algorithm>

namespace kelmarin {

ListMetrics list_metrics(int line_spacing, const QString& density) {
  const int line = line_spacing > 0 ? line_spacing : kFallbackLineSpacing;
  const bool compact = density == QLatin1String("compact");
  // Truncation toward zero, as an int cast of the product does.
  const int extra = static_cast<int>(line * (compact ? 0.45 : 0.85));
  // At spacing 18 a compact row is 18 + 8 = 26 high and a comfortable one 18 + 15 = 33; both
  // indent by 19.
  return {line + extra, static_cast<int>(line * 1.1)};
}

std::optional<QRect> strip_box(const std::optional<QRect>& row) {
  if (!row) return std::nullopt;
  const int h = std::max(12, static_cast<int>(row->height() * 0.5));
  const int gap = row->height() - h;
  // Rounds down also for a row lower than the strip.
  const int offset = gap >= 0 ? gap / 2 : -((-gap + 1) / 2);
  // A row 9 high gives h 12, gap -3 and offset -2, where plain division would give -1.
  return QRect(1, row->y() + offset, kStripWidth, h);
}

ListColors resolve_list_colors() {
  auto c = [](std::string_view role) { return QColor(mode_color(BRAND(role))); };
  ListColors out;
  out.background = c("surface");
  out.text = c("text");
  out.secondary = c("muted");
  out.selection = c("select");
  out.hover = c("subtle_hover");
  out.accent = c("accent");
  const auto& marks = mark_colors();
  // tint_of_tag looks tints up by the same index, so both must follow the order of mark_colors().
  for (size_t i = 0; i < marks.size(); ++i) out.tints[i] = QColor(mode_color(marks[i].row_tint));
  return out;
}

std::optional<QColor> tint_of_tag(const ListColors& colors, const QString& tag) {
  if (!tag.startsWith(QLatin1String("col_"))) return std::nullopt;
  const QStringView name = QStringView(tag).mid(4);
  const auto& marks = mark_colors();
  for (size_t i = 0; i < marks.size(); ++i)
    if (marks[i].name == name) return colors.tints[i];
  return std::nullopt;
}

}  // namespace kelmarin
