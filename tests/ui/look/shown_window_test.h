#pragma once
// A fixture whose test body runs with a shown, exposed top-level window to put controls in.
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace kelmarin::test {

struct ShownWindowTest : ::testing::Test {
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->setGeometry(100, 100, 400, 300);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  std::unique_ptr<QWidget> window;
};

}  // namespace kelmarin::test
