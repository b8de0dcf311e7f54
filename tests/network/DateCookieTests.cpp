#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

#include "../platform/rtl/TestZone.h"
#include "network/Cookies.h"
#include "network/HttpDate.h"
#include "rtl/DateUtils.h"

namespace {

TDateTime At(int Y, int M, int D, int h, int m, int s) {
    return EncodeDate(uint16_t(Y), uint16_t(M), uint16_t(D)) +
           EncodeTime(uint16_t(h), uint16_t(m), uint16_t(s), 0);
}

constexpr double kSecond = 1.0 / 86400;

} // namespace

TEST(HttpDate, ReadsTheThreeFormsAndVariants) {
    TZoneGuard zone("UTC0");
    const TDateTime expected = At(1994, 11, 6, 8, 49, 37);
    for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994", "Sun,06 Nov 1994 08:49:37 GMT"}) {
        SCOPED_TRACE(text);
        EXPECT_NEAR(GMTToLocalDateTime(text), expected, kSecond / 10);
    }
    std::string s = "06 Nov 1994 08:49:37 PM";
    EXPECT_NEAR(ParseHttpDate(s), At(1994, 11, 6, 20, 49, 37), kSecond / 10);
    s = "06 Nov 1994 12:00:00 AM";
    EXPECT_NEAR(ParseHttpDate(s), At(1994, 11, 6, 0, 0, 0), kSecond / 10);
    s = "06 Nov 79 10:00:00";
    EXPECT_NEAR(ParseHttpDate(s), At(2079, 11, 6, 10, 0, 0), kSecond / 10);
    s = "06 Nov 80 10:00:00";
    EXPECT_NEAR(ParseHttpDate(s), At(1980, 11, 6, 10, 0, 0), kSecond / 10);
    s = "";
    EXPECT_EQ(ParseHttpDate(s), 0);
    s = "06 Foo 1994 10:00:00 GMT";
    EXPECT_EQ(ParseHttpDate(s), 0);
    s = "31 Feb 1994 10:00:00 GMT";
    EXPECT_EQ(ParseHttpDate(s), 0);
}

TEST(HttpDate, ZoneOffsetsMoveTheResult) {
    TZoneGuard zone("UTC0");
    TDateTime gmt = GMTToLocalDateTime("Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_NEAR(GMTToLocalDateTime("Sun, 06 Nov 1994 08:49:37 +0100"), gmt - 1.0 / 24, kSecond / 10);
    EXPECT_NEAR(GMTToLocalDateTime("Sun, 06 Nov 1994 08:49:37 -0500"), gmt + 5.0 / 24, kSecond / 10);
    EXPECT_NEAR(ParseTimeZoneOffset("+0130"), 90.0 / 1440, 1e-9);
    EXPECT_EQ(ParseTimeZoneOffset("GMT"), 0);
}

TEST(HttpDate, ConvertsWithTheOffsetOfTheDateNotOfNow) {
    // Central Europe: +1 in winter, +2 in summer, whatever the date of the test run.
    TZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_NEAR(GMTToLocalDateTime("Mon, 15 Jan 2024 10:00:00 GMT"), At(2024, 1, 15, 11, 0, 0), kSecond / 10);
    EXPECT_NEAR(GMTToLocalDateTime("Mon, 15 Jul 2024 10:00:00 GMT"), At(2024, 7, 15, 12, 0, 0), kSecond / 10);
    EXPECT_EQ(LocalDateTimeToHttpStr(At(2024, 1, 15, 10, 0, 0)), "Mon, 15 Jan 2024 09:00:00 GMT");
    EXPECT_EQ(LocalDateTimeToHttpStr(At(2024, 7, 15, 10, 0, 0)), "Mon, 15 Jul 2024 08:00:00 GMT");
    EXPECT_EQ(DateTimeGMTToHttpStr(At(1994, 11, 6, 8, 49, 37)), "Sun, 06 Nov 1994 08:49:37 GMT");
}

TEST(HttpText, FetchAndNames) {
    std::string s = "a;b;c";
    EXPECT_EQ(Fetch(s, ";"), "a");
    EXPECT_EQ(s, "b;c");
    s = "abc";
    EXPECT_EQ(Fetch(s, ";"), "abc");
    EXPECT_EQ(s, "");
    s = "xxSEPyy";
    EXPECT_EQ(Fetch(s, "sep", TFetchDelete::Delete, TFetchCase::Insensitive), "xx");
    EXPECT_EQ(s, "yy");
    EXPECT_EQ(StrToMonth("dec"), 12);
    EXPECT_EQ(StrToDay("Sat"), 7);
    EXPECT_EQ(StrToMonth("xyz"), 0);
    EXPECT_EQ(PosInStrArray("B", {"a", "b"}, TFetchCase::Insensitive), 1);
    EXPECT_EQ(PosInStrArray("B", {"a", "b"}, TFetchCase::Sensitive), -1);
}

class CookieTest : public ::testing::Test {
protected:
    void SetUp() override {
        M.Clock = [] { return 45000.0; };
    }
    TCookieManager M;
};

TEST_F(CookieTest, DomainAndPathMatching) {
    M.ParseSetCookie("www.example.org", "a=1; path=/");
    M.ParseSetCookie("www.example.org", "b=2; path=/docs");
    M.ParseSetCookie("www.example.org", "c=3; domain=.example.org; path=/");
    struct Case {
        const char* Host;
        const char* Path;
        const char* Expected;
    } cases[] = {
        {"www.example.org", "/x", "c=3; a=1"},
        {"www.example.org", "/docs/page", "b=2; c=3; a=1"},
        {"www.example.org", "/docsfoo", "c=3; a=1"},
        {"api.example.org", "/", "c=3"},
        {"WWW.Example.ORG:8080", "/", "c=3; a=1"},
        {"example.org", "/", "c=3"},
        {"badexample.org", "/", ""},
        {"www.example.org.evil", "/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Host) + c.Path);
        EXPECT_EQ(M.GetCookieHeader(c.Host, c.Path), c.Expected);
    }
}

TEST_F(CookieTest, RefusesForeignDomainsAndUnsafeValues) {
    M.ParseSetCookie("www.example.org", "a=1; domain=other.org; path=/");
    M.ParseSetCookie("www.example.org", "b=2; domain=org; path=/");
    M.ParseSetCookie("127.0.0.1", "c=3; domain=0.0.1; path=/");
    M.ParseSetCookie("www.example.org", std::string("d=x\ny; path=/"));
    EXPECT_EQ(M.CookieCount(), 0u);
    M.ParseSetCookie("www.example.org", "v=" + std::string(4097, 'x') + "; path=/");
    EXPECT_EQ(M.CookieCount(), 0u);
    M.ParseSetCookie("www.example.org", "v=" + std::string(4096, 'x') + "; path=/");
    EXPECT_EQ(M.CookieCount(), 1u);
}

TEST_F(CookieTest, SecureOnlyOverTlsExpiryAndDefaultPath) {
    M.ParseSetCookie("h.test", "s=1; Secure; path=/");
    EXPECT_EQ(M.GetCookieHeader("h.test", "/"), "");
    EXPECT_EQ(M.GetCookieHeader("h.test", "/", TCookieChannel::Secure), "s=1");
    M.ParseSetCookie("h.test", "old=1; path=/; expires=Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(M.CookieCount(), 2u);
    M.GetCookieHeader("h.test", "/");
    EXPECT_EQ(M.CookieCount(), 1u);
    // Without a path a cookie belongs to the folder of the request.
    M.ParseSetCookie("h.test", "p=1", "/app/login");
    EXPECT_EQ(M.GetCookieHeader("h.test", "/app/next"), "p=1");
    EXPECT_EQ(M.GetCookieHeader("h.test", "/other"), "");
    // An update replaces the value; values are sent as stored.
    M.ParseSetCookie("h.test", "p=a b%20c", "/app/login");
    EXPECT_EQ(M.GetCookieHeader("h.test", "/app/"), "p=a b%20c");
}

TEST_F(CookieTest, CountIsCappedPerDomain) {
    for (int i = 0; i < 60; ++i)
        M.ParseSetCookie("h.test", "n" + std::to_string(i) + "=1; path=/");
    EXPECT_EQ(M.CookieCount(), TCookieManager::MaxPerDomain);
}
