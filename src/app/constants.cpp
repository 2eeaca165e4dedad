/*
 * Holds the palette and the colour marks as tables built on first use, with lookups that scan them
 * by exact name. The references and pointers handed out lead into these tables, so they stay valid
 * until static objects are destroyed.
 */
#include "app/constants.h"

#include <stdexcept>
#include <string>

namespace kelmarin {

// The array size is part of the type: a new role needs 26 raised here and in the header, while a
// removed row would still compile and leave an entry with an empty role at the end.
const std::array<BrandRole, 26>& brand_roles() {
  static const std::array<BrandRole, 26> roles = {{
      {"accent", {"#0f6e60", "#5cc8b2"}},
      {"accent_hover", {"#0d6256", "#52b8a3"}},
      {"accent_pressed", {"#0b5249", "#48a592"}},
      {"accent_text", {"#ffffff", "#062a24"}},
      {"accent_fg", {"#0f6e60", "#7fd6c4"}},
      {"bg", {"#f3f3f3", "#202020"}},
      {"surface", {"#ffffff", "#2b2b2b"}},
      {"surface_alt", {"#f9f9f9", "#2f2f2f"}},
      {"control", {"#fbfbfb", "#373737"}},
      {"control_hover", {"#f3f3f3", "#3d3d3d"}},
      {"input", {"#ffffff", "#2d2d2d"}},
      {"subtle_hover", {"#ececec", "#383838"}},
      {"subtle_pressed", {"#e2e2e2", "#2f2f2f"}},
      {"control_pressed", {"#ededed", "#2f2f2f"}},
      {"success", {"#0f7b0f", "#6ccb5f"}},
      {"border", {"#e5e5e5", "#3a3a3a"}},
      {"control_border", {"#d1d1d1", "#4a4a4a"}},
      {"check_border", {"#8a8a8a", "#9e9e9e"}},
      {"select", {"#ebebeb", "#393939"}},
      {"text", {"#1b1b1b", "#ffffff"}},
      {"muted", {"#5f5f5f", "#b8b8b8"}},
      {"faint", {"#8a8a8a", "#8c8c8c"}},
      {"danger", {"#c42b1c", "#ff99a4"}},
      {"danger_hover", {"#a92617", "#ffb3bb"}},
      {"fav", {"#9d5d00", "#e8c547"}},
      {"info_bg", {"#f6f6f6", "#2f2f2f"}},
  }};
  return roles;
}

// Throws instead of returning a fallback colour, so a misspelt role shows up at its first use.
const ColorPair& BRAND(std::string_view role) {
  for (const auto& r : brand_roles())
    if (r.role == role) return r.colors;
  throw std::out_of_range("unknown palette role: " + std::string(role));
}

const std::array<MarkColor, 8>& mark_colors() {
  static const std::array<MarkColor, 8> marks = {{
      {"red", "#D13438", {"#fde7e9", "#3d2629"}},
      {"orange", "#CA5010", {"#fdebe0", "#3d2d22"}},
      {"yellow", "#C19C00", {"#fbf3d3", "#3a3420"}},
      {"green", "#498205", {"#e8f3dd", "#28351f"}},
      {"teal", "#038387", {"#dcf1f0", "#1e3534"}},
      {"blue", "#0078D4", {"#deecf9", "#1f2f40"}},
      {"purple", "#8764B8", {"#eee8f7", "#30293c"}},
      {"gray", "#69797E", {"#ebeef0", "#30343a"}},
  }};
  return marks;
}

// The name must match in lower case, as in the table: "red" gives "#D13438", "Red" an empty
// string.
QString mark_swatch(const QString& name) {
  for (const auto& m : mark_colors())
    if (m.name == name) return m.swatch;
  return {};
}

// The pointer refers to the table's own entry; callers must not delete it.
const ColorPair* row_tint(const QString& name) {
  for (const auto& m : mark_colors())
    if (m.name == name) return &m.row_tint;
  return nullptr;
}

}  // namespace kelmarin
