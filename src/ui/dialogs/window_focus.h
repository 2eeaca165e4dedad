#pragma once
// Bringing a window back to the user.
class QWidget;

namespace kelmarin {

// Shows the top-level window of `win` in its normal state (restoring it when minimised),
// raises it and gives it the keyboard focus. For use after a native picker has closed,
// which leaves the focus wherever the system put it. Does nothing for nullptr.
void refocus(QWidget* win);

}  // namespace kelmarin
