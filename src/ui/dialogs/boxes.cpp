/*
 * Each free function passes its note or question to the MessageBoxes object held by current(), or
 * to a function-local SystemBoxes built on QMessageBox when that pointer is null. The lookup is
 * repeated per call, so a replacement takes effect from the next box on.
 */
#include "ui/dialogs/boxes.h"

#include "app/texts.h"

#include <QMessageBox>
#include <QPushButton>

namespace kelmarin {

namespace {

class SystemBoxes final : public MessageBoxes {
 public:
  void show(QWidget* parent, BoxKind kind, const QString& text) override {
    // NoButton leaves the box without standard buttons, so the one added below carries its text
    // from T().
    QMessageBox box(icon(kind), T("app_title"), text, QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(T("btn_ok"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
  }

  bool ask_yes_no(QWidget* parent, const QString& text) override {
    QMessageBox box(QMessageBox::Question, T("app_title"), text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(T("btn_yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(T("btn_no"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);  // Escape and the close box answer No
    box.exec();
    // Compared by pointer, because the return value of exec() is opaque for buttons added with a
    // text.
    return box.clickedButton() == yes;
  }

 private:
  static QMessageBox::Icon icon(BoxKind kind) {
    switch (kind) {
      case BoxKind::Info: return QMessageBox::Information;
      case BoxKind::Warning: return QMessageBox::Warning;
      case BoxKind::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
  }
};

// Returns the pointer by reference so that set_boxes() can assign through it. The object is not
// owned: it must outlive its use here.
MessageBoxes*& current() {
  static MessageBoxes* boxes = nullptr;
  return boxes;
}

}  // namespace

MessageBoxes& boxes() {
  static SystemBoxes system;
  return current() ? *current() : system;
}

void set_boxes(MessageBoxes* b) { current() = b; }

void show_info(QWidget* parent, const QString& text) { boxes().show(parent, BoxKind::Info, text); }
void show_warning(QWidget* parent, const QString& text) { boxes().show(parent, BoxKind::Warning, text); }
void show_error(QWidget* parent, const QString& text) { boxes().show(parent, BoxKind::Error, text); }
bool ask_yes_no(QWidget* parent, const QString& text) { return boxes().ask_yes_no(parent, text); }

}  // namespace kelmarin
