/*
 * Passes requests both ways: checks and the stop go to the update service, and what the service
 * asks of its host goes to the window's services.
 */
#include "ui/main/updates.h"

#include "ui/main/window_services.h"

namespace kelmarin {

// The base is built before `service_`, so `services_` is already set when the service receives
// this object as its host.
Updates::Updates(WindowServices& services, UpdateSeams seams)
    : ShellPart(services), service_(std::make_unique<UpdateService>(*this, std::move(seams))) {}

Updates::~Updates() = default;

void Updates::schedule_update_check(bool force) { service_->schedule_update_check(force); }
void Updates::stop_workers() { service_->stop(); }

QWidget* Updates::window() { return services_.main_window(); }
ConfigStore& Updates::store() { return services_.store(); }
void Updates::set_status(const QString& text, bool error) { services_.set_status(text, error); }
bool Updates::persist() { return services_.persist(); }
void Updates::post(std::function<void()> call) { services_.post(std::move(call)); }
void Updates::place_update_bar(QWidget* bar) { services_.place_update_bar(bar); }
void Updates::close_window() { services_.close_window(); }

}  // namespace kelmarin
