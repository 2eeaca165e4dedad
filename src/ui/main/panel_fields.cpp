/*
 * Looks up interface texts by key and builds uniform line edits, whose accessible name is the
 * looked-up label text.
 */
#include "ui/main/panel_fields.h"

#include "app/texts.h"

#include <QLineEdit>

namespace kelmarin::panel_fields {

QString tr_key(const char* key) { return T(QString::fromLatin1(key)); }

QLineEdit* entry(QWidget* parent, const QString& label_key) {
  auto* e = new QLineEdit(parent);
  e->setFixedHeight(32);
  e->setAccessibleName(T(label_key));
  return e;
}

}  // namespace kelmarin::panel_fields
