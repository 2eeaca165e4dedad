#pragma once
// Which entries the main menu and the context menu of a list row offer, in order, as text
// keys and actions; the menus part turns them into popup rows with their commands. A
// connection's menu is the same in every row that stands for it (connection, favourite,
// profile and Recent rows); folders have their own, "Other" a short one, groups none.
#include "ui/main/list_rows.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelmarin {

enum class MenuAction {
  Refresh,
  Help,
  Shortcuts,
  Tour,
  About,
  Exit,
  Connect,
  ToggleFavorite,
  AddLogin,
  ConnColor,
  CopySid,
  CopyName,
  Export,
  Edit,
  Delete,
  ToggleFolder,
  FolderColor,
  NewInFolder,
  ExportFolder,
  TeamFolder,
};

struct MenuEntry {
  QString key;  // the label's text key
  MenuAction action;
  QString accel;  // shown key, main menu only
  bool operator==(const MenuEntry&) const = default;
};
// nullopt is a separator.
using MenuLine = std::optional<MenuEntry>;

std::vector<MenuLine> main_menu_entries();

// What the row's menu needs to know of the connection behind it.
struct ContextFacts {
  bool favorite = false;  // its profile's favourite flag
  bool own = false;       // an own connection, not one of the landscape
};

// The entries of `row`'s menu; none when the row has no menu (groups).
std::optional<std::vector<MenuLine>> context_entries(const ListRow& row, const ContextFacts& facts);

}  // namespace kelmarin
