#pragma once
// The menus of the main window: the main menu behind the command bar's "more" button and
// F10, and the context menu of a list row (right click, Shift+F10, the menu key). Both open
// through the window's popup host. An entry's command holds the ids it acts on by value:
// it runs after the menu has closed, maybe after the list was rebuilt.
#include "ui/dialogs/popup_menu.h"
#include "ui/main/shell_part.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelmarin {

struct ListEvent;

class MainMenu : public ShellPart {
 public:
  static constexpr int MENU_WIDTH = 240;

  using ShellPart::ShellPart;

  // Opens the main menu under the "more" button, or closes it when it is open.
  virtual void open_main_menu();

  // The context menu's entries for a row id; none when the row has none (groups, rows
  // the list does not show).
  std::optional<std::vector<PopupEntry>> context_items(const QString& iid);
  // Makes `cid` current with its default login before an action on the current
  // connection; nothing changes when it is current already.
  void select_for_action(const QString& cid);

  // The list's right press and context keys; true when the event is consumed.
  bool on_right_click(const ListEvent& e);
  bool on_context_key();
};

}  // namespace kelmarin
