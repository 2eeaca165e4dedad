#pragma once
// The context menu of text fields (right click, Shift+F10 or the menu key) in the user's
// language: the toolkit's own menu speaks English only.
#include <QString>

class QMenu;

namespace kelmarin {

// Gives the standard entries of a text field's menu (undo, redo, cut, copy, paste, delete,
// select all) the texts of the current language, keeping their shortcuts.
void translate_edit_menu(QMenu* menu);

// From then on every text field of the program opens its menu so translated. Once per
// process; later calls do nothing.
void install_edit_menus();

}  // namespace kelmarin
