#include "ui/main/shell_part.h"

#include "ui/main/shell_parts.h"
#include "ui/main/window_services.h"

#include <algorithm>

namespace kelmarin {

ShellPart::ShellPart(WindowServices& services) : services_(services), roll_(services.parts().roll) {
  if (const std::shared_ptr<PartRoll> roll = roll_.lock()) roll->push_back(this);
}

ShellPart::~ShellPart() {
  // The roll may be gone already: a part kept outside the window can outlive it.
  if (const std::shared_ptr<PartRoll> roll = roll_.lock()) std::erase(*roll, this);
}

}  // namespace kelmarin
