#pragma once
// Pieces the details panel and its VPN tab build their forms from, alike in both.
#include <QString>

class QLineEdit;
class QWidget;

namespace kelmarin::panel_fields {

// The text of `key` in the user's language.
QString tr_key(const char* key);
// A line edit of the form, 32 px high, taking its accessible name from the label above it.
QLineEdit* entry(QWidget* parent, const QString& label_key);

}  // namespace kelmarin::panel_fields
