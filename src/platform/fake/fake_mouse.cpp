/*
 * Installs the fake while it lives; nested fakes must end in reverse order.
 */
#include "platform/fake/fake_mouse.h"

namespace kelmarin::platform::fake {

FakeMouseButtons::FakeMouseButtons() : before_(replace_mouse_buttons(this)) {}
FakeMouseButtons::~FakeMouseButtons() { replace_mouse_buttons(before_); }

}  // namespace kelmarin::platform::fake
