#pragma once
// The information bar: a framed strip in the information colour with an info glyph, a text
// that wraps to the bar's width, room for action buttons, and a close button when the owner
// gives a close action; a press on it is told by closed(), to which that action is connected.
#include "ui/look/kit.h"

#include <QString>

#include <functional>

namespace kelmarin {

class Label;
class PushButton;

class InfoBar : public Frame {
  Q_OBJECT
 public:
  InfoBar(QWidget* parent, const Command& on_close = {}, const QString& close_tip = {});

  void set_text(const QString& text);

  Label* label;
  QWidget* actions;  // callers add their buttons here (it has a horizontal layout)
  Label* glyph_label;
  PushButton* close_button = nullptr;

  // The label's wrap length for a bar width: max(200, width - 260).
  static int wrap_for_width(int width);

 signals:
  void closed();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace kelmarin
