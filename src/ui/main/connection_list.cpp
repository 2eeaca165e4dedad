#include "ui/main/connection_list.h"

namespace kelmarin {

void ConnectionList::reload_landscape(bool) {}

}  // namespace kelmarin
