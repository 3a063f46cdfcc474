#pragma once
// Runs the control test dialog modally under the headless backend with one scripted step.

#include <gtest/gtest.h>

#include <functional>

#include "ControlsTestDialog.h"
#include "driver/UiDriver.h"

class ControlsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_resources.Registered()) << m_resources.Error().GetString();
    ui.Backend().Reset();
  }
  void TearDown() override { ui.Backend().Reset(); }

  // Opens dlg; body runs while it is the dialog on top; then the user presses OK.
  void RunOpen(CControlsTestDlg& dlg, const std::function<void()>& body) {
    ui.QueueStep([&](CDialog&) {
      body();
      ui.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK) << "the dialog did not end with OK";
  }

  CUiDriver ui;

 private:
  ControlsTestResources m_resources;
};
