#include "ui/main/quick_tour.h"

#include "data/config_store.h"
#include "ui/main/window_services.h"

namespace kelmarin {

void QuickTour::close() {
  if (!running_) return;
  running_ = false;
  services_.store().set_setting(QStringLiteral("tour_done"), true);
  (void)services_.persist();  // reports its own failure
}

}  // namespace kelmarin
