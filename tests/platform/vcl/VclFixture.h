#pragma once
// The framework started headless for each test, with a manual clock.
#include <gtest/gtest.h>

#include "VclTestInput.h"
#include "vcl/Forms.h"

class VclTest : public ::testing::Test {
protected:
    void SetUp() override {
        VclTestInstallClock();
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        VclTestSetScreen();
    }
    void TearDown() override {
        AppShutdown();
        VclTestRemoveClock();
    }
};
