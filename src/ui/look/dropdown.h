#pragma once
// The drop-down of the forms: a box with a thin outline and slightly rounded corners, the
// choice at the left in the body font, and a list of the choices in the same font. It shows
// any value it is given, tells by activated() only when the user picks an entry (the
// command given at construction is connected to it), and leaves the mouse wheel to what
// lies around it.
#include "ui/look/kit.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <QMenu>

namespace kelmarin {

// The inner box: current text, arrow and the list it opens.
class OptionMenu : public QWidget {
  Q_OBJECT
 public:
  using Command = TextCommand;
  OptionMenu(QWidget* parent, const QStringList& values, const Command& command = {});

  QString get() const { return current_; }
  void set(const QString& value);
  const QStringList& values() const { return values_; }
  void set_values(const QStringList& values);
  void set_command(const Command& command);
  void set_state(const QString& state);  // "disabled" or "normal"

  // Opens the list below the box; the list while it is open.
  void open_list();
  QMenu* list() const { return list_; }
  // What a pick of an entry in the list does.
  void pick(const QString& value);

  QSize sizeHint() const override;

 signals:
  void activated(const QString& value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QRect arrow_rect() const;

  QStringList values_;
  QString current_;
  QMetaObject::Connection command_;
  QPointer<QMenu> list_;
  bool hovered_ = false;
};

class Dropdown : public Frame {
  Q_OBJECT
 public:
  Dropdown(QWidget* parent, const QStringList& values, const OptionMenu::Command& command = {}, int width = 200,
           int height = 32);

  QString get() const { return menu->get(); }
  // Shows `value` as the choice (also one outside the list) without calling the command.
  void set(const QString& value) { menu->set(value); }

  struct Config {
    // These go to the inner box.
    std::optional<QStringList> values;
    std::optional<QString> state;
    std::optional<OptionMenu::Command> command;
    // The rest goes to the frame.
    Frame::Options frame;
  };
  void configure(const Config& config, bool require_redraw = false);

  OptionMenu* menu;

 signals:
  // The user picked `value` from the list.
  void activated(const QString& value);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};

}  // namespace kelmarin
