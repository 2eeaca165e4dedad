#pragma once
// The contents of the connection list card: a header with the count caption and the expand
// and collapse buttons, the hint bar (hidden until there is a hint), the list with its
// columns and its stock scroll bar beside it; and the list's look for the appearance in force.
#include "ui/look/kit.h"

#include <QString>

class QScrollBar;

namespace kelmarin {

class ConnectionTree;
class InfoBar;
class Label;

// The tree column's first width; it takes up every change of the list's width.
inline constexpr int kTreeColumnWidth = 430;
inline constexpr int kDataColumnMinWidth = 30;

struct ListCardParts {
  ConnectionTree* tree = nullptr;
  QScrollBar* scroll = nullptr;
  Label* lbl_count = nullptr;
  InfoBar* hint = nullptr;
};

struct ListCardCommands {
  Command expand_all;
  Command collapse_all;
  Command dismiss_hint;
};

// Fills the card frame, replacing what an earlier call put there, and returns its parts.
ListCardParts build_list_card(QWidget* frame, const ListCardCommands& commands);

// Styles the list for the effective appearance and the density setting: colours, fonts,
// row height, indent, heading, strip and drop line. Kept until the next call.
void style_list(ConnectionTree* tree, const QString& density);

}  // namespace kelmarin
