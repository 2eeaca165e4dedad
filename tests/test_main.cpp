// Entry of every test executable: one QApplication for the whole run (offscreen on Linux,
// the real Windows platform under Wine), then GoogleTest.
#include "platform/system.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (!kelmarin::platform::is_windows() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
