#pragma once
// Screenshots of widgets for the galleries, drawn without a screen.
#include <QImage>
#include <QString>

class QWidget;

namespace kelmarin::test {

// `w` drawn at `scale` on a transparent ground.
QImage render_shot(QWidget* w, double scale);
// `w` at 100 % and 200 % as `dir`/`name`_100.png and `name`_200.png; false when a file
// could not be written.
bool save_shots(QWidget* w, const QString& dir, const QString& name);

}  // namespace kelmarin::test
