// Connect working through the real details panel: its password field, the hint in the
// logon fields with the focus, and the Connect button while the server is probed.
#include "details_fixture.h"

#include "platform/fake/fake_desktop.h"
#include "platform/fake/fake_program_start.h"
#include "ui/look/buttons.h"
#include "ui/look/labels.h"
#include "ui/main/connect_flow.h"
#include "ui/main/details_panel.h"

#include <QLineEdit>

using namespace kelmarin;

namespace {

// Runs a ConnectFlow against the details panel while the file check, program start, desktop, clock
// and probe are replaced through its seams. SetUp opens the panel, writes the settings, and then
// moves the flow into the window's parts. The window owns it from then on, and the raw pointer is
// valid only while those parts hold it. Tests call connect and read the outcome from the panel's
// widgets and from the starts that starter recorded.
struct ConnectPanelTest : test::DetailsTest {
  void SetUp() override {
    DetailsTest::SetUp();
    open_details();
    window->store().set_setting("sapshcut_path", "C:/SAP/sapshcut.exe");
    // Off by default, so a test that wants the probe has to switch it on before it calls connect.
    window->store().set_setting("reach_check", false);
    window->store().set_setting("sap_maximize", false);
    window->store().set_setting("minimize_saplogon", false);
    auto f = std::make_unique<ConnectFlow>(*window);
    flow = f.get();
    flow->seams.file_exists = [](const QString& p) { return p == "C:/SAP/sapshcut.exe"; };
    flow->seams.starter = &starter;
    flow->seams.automation = {&desk, &clock, &names, dir + "/kelmarin_debug.log"};
    flow->seams.probe = [](const QString&, int) { return true; };
    window->parts().connect = std::move(f);
  }
  void settle() {
    // Four rounds, 4 x 150 = 600 on the test clock, so that a step started by a timer or a
    // finished worker gets its turn in a later round.
    for (int i = 0; i < 4; ++i) {
      flow->wait_for_workers();
      advance_clock_for_testing(150);
    }
  }

  ConnectFlow* flow = nullptr;
  platform::fake::RecordingStarter starter;
  platform::fake::FakeClock clock;
  // Built from clock, so clock must stay declared above it: members are initialised in declaration
  // order.
  platform::fake::FakeDesktop desk{clock};
  platform::ProcessNameCache names;
};

TEST_F(ConnectPanelTest, AMissingPasswordOpensTheFieldsWithTheHint) {
  // Closed first, so the cred_open check below proves that connect opened the fields.
  panel->set_cred_open(false);
  flow->connect(QString("s2"), QString("m1"));
  EXPECT_TRUE(starter.starts().empty());
  EXPECT_TRUE(panel->cred_open());
  ASSERT_TRUE(panel->cred_msg);
  EXPECT_TRUE(panel->cred_msg->isVisible());
  EXPECT_TRUE(panel->cred_msg->text().startsWith("Enter the password to connect."));
  EXPECT_EQ(QApplication::focusWidget(), panel->pw_entry.data());
}

TEST_F(ConnectPanelTest, TheStoredPasswordIsUsedAndTheButtonWaitsForTheProbe) {
  window->store().set_setting("reach_check", true);
  flow->connect(QString("s1"), QString("l1"));
  // Must be checked before settle, which lets the probe finish and the button come back.
  EXPECT_FALSE(panel->btn_connect->isEnabled());
  settle();
  EXPECT_TRUE(panel->btn_connect->isEnabled());
  ASSERT_EQ(starter.starts().size(), 1u);
  EXPECT_FALSE(starter.starts()[0].command_line.contains("alice-pw"));  // the automatic method fills it
  EXPECT_EQ(window->store().profiles()["s1"]["logins"][0]["last_connected"].is_string(), true);
}

}  // namespace
