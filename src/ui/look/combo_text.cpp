/*
 * Matches a combo box's index to its text.
 */
#include "ui/look/combo_text.h"

#include <QComboBox>

namespace kelmarin {

void set_combo_text(QComboBox* box, const QString& value) {
  if (!box) return;
  box->setCurrentIndex(value.isEmpty() ? -1 : box->findText(value));
  // Comes last, since changing the index rewrites the text.
  box->setEditText(value);
}

}  // namespace kelmarin
