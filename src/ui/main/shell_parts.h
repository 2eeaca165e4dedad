#pragma once
// The subsystems the main window owns, each handed the window's services. They are made
// with the window and live as long as it does; tests may put doubles in their place
// before the first start-up step runs. Each part enrols itself in `roll` when it is made
// and leaves it when destroyed, so the window reaches all of them without a list here.
#include "ui/main/connect_flow.h"
#include "ui/main/connection_list.h"
#include "ui/main/details_panel.h"
#include "ui/main/first_run.h"
#include "ui/main/list_drag.h"
#include "ui/main/main_menu.h"
#include "ui/main/marks.h"
#include "ui/main/own_connections.h"
#include "ui/main/packages.h"
#include "ui/main/quick_tour.h"
#include "ui/main/secondary_windows.h"
#include "ui/main/shortcuts.h"
#include "ui/main/team_packages.h"
#include "ui/main/updates.h"
#include "ui/main/vpn_start.h"

#include <memory>

namespace kelmarin {

struct ShellParts {
  // First, so it is the last to go: the parts below leave it as they are destroyed.
  std::shared_ptr<PartRoll> roll = std::make_shared<PartRoll>();
  // The enrolled parts at this moment, in the order they were made.
  PartRoll all() const { return *roll; }

  std::unique_ptr<ConnectionList> list;
  std::unique_ptr<DetailsPanel> details;
  std::unique_ptr<Marks> marks;
  std::unique_ptr<Shortcuts> shortcuts;
  std::unique_ptr<ConnectFlow> connect;
  std::unique_ptr<VpnStart> vpn;
  std::unique_ptr<OwnConnections> own_connections;
  std::unique_ptr<Packages> packages;
  std::unique_ptr<TeamPackages> team;
  std::unique_ptr<SecondaryWindows> windows;
  std::unique_ptr<MainMenu> menu;
  std::unique_ptr<ListDrag> drag;
  std::unique_ptr<FirstRun> first_run;
  std::unique_ptr<Updates> updates;
  std::unique_ptr<QuickTour> tour;
};

}  // namespace kelmarin
