#pragma once
// A text link of the forms: a borderless button in the accent text colour, as wide as
// its text, whose text follows the UI language at construction.
#include "ui/look/buttons.h"

namespace kelmarin {

// `key` is a UI text key, translated here.
PushButton* link_button(QWidget* parent, const QString& key, const Command& command);

}  // namespace kelmarin
