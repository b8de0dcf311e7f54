// When a scheduled update check is due, how versions compare, which addresses are asked.
#include <gtest/gtest.h>

#include "network/UpdateSchedule.h"

TEST(UpdateSchedule, PeriodRoundsTheDaysSinceTheLastCheckHalfToEven) {
    const TDateTime today = 46000; // a midnight
    struct {
        int Period;
        double DaysAgo;
        bool Due;
    } cases[] = {
        {7, 6.5, false},                                                        // 6.5 rounds to 6
        {7, 7.0, true},   {7, 7.5, true},                                       // 7.5 rounds to 8
        {7, 5.5, false},                                                        // 5.5 rounds to 6
        {1, 0.5, false},                                                        // 0.5 rounds to 0
        {1, 1.5, true},   {30, 29.6, true}, {30, 29.4, false}, {0, 400, false}, // never
        {-1, 400, false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(ScheduledCheckDue(k.Period, today - k.DaysAgo, today), k.Due)
            << "period " << k.Period << ", " << k.DaysAgo << " days";
    // The time of day of "today" does not count: only its midnight.
    EXPECT_FALSE(ScheduledCheckDue(7, today - 6.5, today + 0.9));
}

TEST(UpdateSchedule, VersionsCompareAsNumbersPartByPart) {
    struct {
        const char* A;
        const char* B;
        int Order;
    } cases[] = {
        {"2.10", "2.9", 1},  {"2.9", "2.10", -1}, {"2.1", "2.1.0", 0},       {"2.1.1", "2.1", 1},
        {"10.0", "9.99", 1}, {"1.02", "1.2", 0},  {"3.0.0.1", "3.0.0.0", 1}, {"", "1.0", -1},
        {"2.0b", "2.0a", 1}, {" 1.5 ", "1.5", 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(CompareVersions(k.A, k.B), k.Order) << k.A << " vs " << k.B;
}

TEST(UpdateSchedule, OnlyHttpsAddressesAreAsked) {
    EXPECT_TRUE(IsHttpsUrl("https://updates.example.org/check"));
    EXPECT_TRUE(IsHttpsUrl("HTTPS://updates.example.org/"));
    for (const char* url : {"http://updates.example.org/", "ftp://x/", "https://", "", "file:///etc/passwd"})
        EXPECT_FALSE(IsHttpsUrl(url)) << url;
}
