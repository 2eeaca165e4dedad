#pragma once
// Which rows of the connection list are open, kept across the whole rebuilds of the list:
// captured from the rows and the view's expanded rows, and the expand-all and collapse-all
// commands worked out over the same two.
#include "ui/main/list_rows.h"

#include <QSet>
#include <QString>

namespace kelmarin {

// The rows of the list depth-first in display order, every row whether its parents are
// open or not.
std::vector<int> walk_rows(const ListRows& rows);

// The ids of the rows that are open (in `expanded`, by row id), have at least one child
// row and are no group row.
QSet<QString> capture_open_state(const ListRows& rows, const QSet<QString>& expanded);

// Opens every folder row (one without children too); groups and connections stay as they are.
void expand_all(const ListRows& rows, QSet<QString>& expanded);
// Closes every row with children except the groups.
void collapse_all(const ListRows& rows, QSet<QString>& expanded);

}  // namespace kelmarin
