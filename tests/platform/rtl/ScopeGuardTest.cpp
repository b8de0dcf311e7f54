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

// An undo that raises: out of a normal exit it raises; during another error the first error wins.
TEST(ScopeGuard, UndoErrorsRaiseOnlyOnANormalExit) {
    auto failingUndo = [] { throw std::runtime_error("undo"); };
    EXPECT_THROW({ ScopeGuard guard(failingUndo); }, std::runtime_error);
    EXPECT_THROW(
        {
            ScopeGuard guard(failingUndo);
            throw std::logic_error("work");
        },
        std::logic_error);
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
