#pragma once

#include <QString>

class QComboBox;

namespace kelmarin {

// Shows `value` in an editable combo box with the list entry of that text chosen (none when
// the list has no such entry): the box then picks nothing by itself when the focus leaves
// it, where a mere Tab through it would otherwise count as a choice from the list.
void set_combo_text(QComboBox* box, const QString& value);

}  // namespace kelmarin
