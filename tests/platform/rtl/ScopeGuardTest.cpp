#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ScopeGuard.h"

TEST(ScopeGuard, RunsOnNormalExitAndOnThrow) {
    int calls = 0;
    {
        ScopeGuard guard([&] { ++calls; });
    }
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(
        {
            ScopeGuard guard([&] { ++calls; });
            throw std::runtime_error("x");
        },
        std::runtime_error);
    EXPECT_EQ(calls, 2);
}

TEST(ScopeGuard, DisarmedGuardDoesNothing) {
    int calls = 0;
    {
        ScopeGuard guard([&] { ++calls; });
        guard.Disarm();
    }
    EXPECT_EQ(calls, 0);
}

TEST(TemporaryChange, RestoresOldValueOnExitAndOnThrow) {
    bool busy = false;
    std::string name = "old";
    {
        TemporaryChange change(busy, true);
        TemporaryChange rename(name, "new");
        EXPECT_TRUE(busy);
        EXPECT_EQ(name, "new");
        EXPECT_EQ(rename.OldValue(), "old");
    }
    EXPECT_FALSE(busy);
    EXPECT_EQ(name, "old");
    try {
        TemporaryChange change(busy, true);
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(busy);
}
