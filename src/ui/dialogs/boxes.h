#pragma once
// Message boxes: information, warning and error notes and the yes/no question, all titled
// with the program's name and owned by the window that asks. Everything goes through one
// replaceable object so that tests can script the answers.
#include <QString>

class QWidget;

namespace kelmarin {

enum class BoxKind { Info, Warning, Error };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A modal note titled T("app_title") with the one button T("btn_ok"); returns once closed.
  virtual void show(QWidget* parent, BoxKind kind, const QString& text) = 0;
  // A modal question titled T("app_title") with T("btn_yes") and T("btn_no"); true for
  // Yes, false for No, Escape or the close box.
  virtual bool ask_yes_no(QWidget* parent, const QString& text) = 0;
};

// The boxes in use: the system's message boxes unless a test has put others in place.
MessageBoxes& boxes();
// Puts `boxes` in place; nullptr restores the system's.
void set_boxes(MessageBoxes* boxes);

void show_info(QWidget* parent, const QString& text);
void show_warning(QWidget* parent, const QString& text);
void show_error(QWidget* parent, const QString& text);
bool ask_yes_no(QWidget* parent, const QString& text);

}  // namespace kelmarin
