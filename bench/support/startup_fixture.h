#pragma once
// A large user for start-up and list benchmarks: a SAP Logon landscape of many services in
// nested folders (some in two folders, some in none) and a data file of many own
// connections with several logins each, favourites, colour marks and recent logins.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace kelmarin {
class BrenvikApp;
class ConnectionList;
class DetailsPanel;
}

namespace kelmarin::bench {

struct FixtureSize {
  int services = 10000;
  int customers = 50;           // top-level folders
  int groups_per_customer = 4;  // sub-folders of each
  int in_two_percent = 5;       // services listed in a second folder
  int in_none = 100;            // services listed in no folder
  int own = 2000;               // own connections
  int logins_per_own = 3;
  bool first_start = false;     // a new user: no welcome behind them, no terms accepted
};

// One list row of the fixture as a plain tree shows it: the folder path and the columns.
struct FixtureRow {
  QStringList folder;
  QString name, client, user;
};

// The landscape file (one file, UTF-8) and the data file.
void write_landscape(const QString& path, const FixtureSize& size = {});
void write_data_file(const QString& path, const FixtureSize& size = {});
// Both, where the program finds them: `data_dir`/kelmarin_data.json and
// `roaming_dir`/SAP/Common/SAPUILandscape.xml.
void write_fixture(const QString& data_dir, const QString& roaming_dir, const FixtureSize& size = {});

// The fixture in a temporary folder, removed with this object: `data` is the data folder
// (KELMARIN_DATA_DIR) and `roaming` the roaming application data folder (APPDATA).
struct FixtureDirs {
  explicit FixtureDirs(const FixtureSize& size = {});
  QTemporaryDir dir;
  QString data, roaming;
};

// The rows of the fixture (landscape services once per folder, own connections once per
// login), for a floor that shows the same amount of data without the program.
std::vector<FixtureRow> fixture_rows(const FixtureSize& size = {});

// Points this process at `fx`: the window opened next finds it as the user's data and
// landscape.
void use_fixture(const FixtureDirs& fx);
// The same for the fixture of the default size (made once, removed at exit).
void use_large_user();

// The window on the fixture's data file and landscape, found by path: the program's own
// lookup of its data folder is made once per process, so a second window in the same
// process would not find a second fixture through the environment.
std::unique_ptr<BrenvikApp> open_window_on(const FixtureDirs& fx);

// Shows the window at the benchmark size and returns once its first start-up step has run,
// so the list is filled.
void show_through_first_step(BrenvikApp& window);
// A new window on the data this process points at, shown through its first step.
std::unique_ptr<BrenvikApp> shown_window();

// The large user's window, shown through its first step, with its list and details panel.
struct LargeUserWindow {
  std::unique_ptr<BrenvikApp> window;
  ConnectionList* list = nullptr;
  DetailsPanel* panel = nullptr;
  LargeUserWindow();
};

}  // namespace kelmarin::bench
