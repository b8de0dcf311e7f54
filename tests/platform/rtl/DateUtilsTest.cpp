#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "TestZone.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

TEST(DateUtilsTest, EncodeAndDecodeDates) {
    struct TCase {
        uint16_t Y, M, D;
        double Value;
    };
    const TCase cases[] = {
        {1899, 12, 30, 0},     {1900, 1, 1, 2},    {1970, 1, 1, 25569}, {2000, 2, 29, 36585},
        {2026, 12, 12, 46368}, {1899, 12, 29, -1}, {1, 1, 1, -693593},  {9999, 12, 31, 2958465},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(EncodeDate(c.Y, c.M, c.D), c.Value) << c.Y << "-" << c.M << "-" << c.D;
        uint16_t y, m, d;
        DecodeDate(c.Value, y, m, d);
        EXPECT_EQ(y, c.Y);
        EXPECT_EQ(m, c.M);
        EXPECT_EQ(d, c.D);
    }
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(1, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(1, 0, 0, 1000), EConvertError);
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 12)), 7); // a Saturday
}

TEST(DateUtilsTest, TimesIncludingNegativeDates) {
    uint16_t h, n, s, z;
    DecodeTime(EncodeTime(13, 45, 30, 250), h, n, s, z);
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + z, 13 * 10000000 + 45 * 100000 + 30 * 1000 + 250);
    // -1.25 is 1899-12-29 06:00: the fraction counts forward from the date.
    DecodeTime(-1.25, h, n, s, z);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(IncSecond(-1.25, 3600), -1.25 - 1.0 / 24);
    EXPECT_EQ(IncSecond(EncodeDate(2000, 1, 1), -1), EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 0));
    EXPECT_EQ(IncDay(EncodeDate(2000, 2, 28), 2), EncodeDate(2000, 3, 1));
    // Rounding to a whole day carries into the date.
    uint16_t y, m, d;
    DecodeDate(EncodeDate(2000, 1, 1) - 1e-10, y, m, d);
    DecodeTime(EncodeDate(2000, 1, 1) - 1e-10, h, n, s, z);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(h, 0);
}

TEST(DateUtilsTest, UnixSeconds) {
    EXPECT_EQ(DateTimeToUnix(EncodeDate(1970, 1, 1)), 0);
    EXPECT_EQ(DateTimeToUnix(EncodeDate(2001, 9, 9) + EncodeTime(1, 46, 40, 0)), 1000000000);
    EXPECT_EQ(UnixToDateTime(1000000000), EncodeDate(2001, 9, 9) + EncodeTime(1, 46, 40, 0));
    EXPECT_EQ(UnixToDateTime(-86400), EncodeDate(1969, 12, 31));
    EXPECT_EQ(DateTimeToUnix(UnixToDateTime(-1)), -1);
}

TEST(DateUtilsTest, LocalAndUtcUseTheOffsetOfThatDate) {
    TZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    TDateTime winter = EncodeDate(2024, 1, 15) + EncodeTime(12, 0, 0, 0);
    TDateTime summer = EncodeDate(2024, 7, 15) + EncodeTime(12, 0, 0, 0);
    EXPECT_NEAR(LocalToUTC(winter), winter - 1.0 / 24, 1e-9);
    EXPECT_NEAR(LocalToUTC(summer), summer - 2.0 / 24, 1e-9);
    EXPECT_NEAR(UTCToLocal(winter - 1.0 / 24), winter, 1e-9);
    EXPECT_NEAR(UTCToLocal(summer - 2.0 / 24), summer, 1e-9);
    TDateTime withMs = summer + EncodeTime(0, 0, 0, 123);
    EXPECT_NEAR(UTCToLocal(LocalToUTC(withMs)), withMs, 1e-9);
    // Now agrees with the C library's clock.
    EXPECT_NEAR(LocalToUTC(Now()), UnixToDateTime(std::time(nullptr)), 5.0 / 86400);
}

TEST(DateUtilsTest, FormatDateTimeTokens) {
    TDateTime t = EncodeDate(2026, 3, 7) + EncodeTime(14, 5, 9, 42);
    struct TCase {
        const char* Format;
        const char* Expected;
    };
    const TCase cases[] = {
        {"hh:nn:ss", "14:05:09"},
        {"yyyy-mm-dd", "2026-03-07"},
        {"yy/m/d", "26/3/7"},
        {"h:n:s.zzz", "14:5:9.042"},
        {"hh:mm", "14:05"}, // m after an hour is the minute
        {"d mmm yyyy", "7 Mar 2026"},
        {"dddd, mmmm d", "Saturday, March 7"},
        {"ddd", "Sat"},
        {"h:nn am/pm", "2:05 pm"},
        {"hh AM/PM", "02 PM"},
        {"h a/p", "2 p"},
        {"h ampm", "2 PM"},
        {"'Day' d \"at\" hh", "Day 7 at 14"},
        {"ddddd", "2026-03-07"},
        {"tt", "14:05:09"},
        {"c", "2026-03-07 14:05:09.042"},
        {"", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatDateTime(c.Format, t), c.Expected) << c.Format;
    EXPECT_EQ(FormatDateTime("hh am/pm", EncodeTime(0, 30, 0, 0)), "12 am");
}

TEST(DateUtilsTest, InvariantTextReadsBackUnderAnyLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    // Whatever locale is installed, the text is the same.
    std::setlocale(LC_ALL, "");
    TDateTime values[] = {EncodeDate(2026, 12, 12), EncodeDate(2026, 12, 12) + EncodeTime(8, 9, 10, 0),
                          EncodeDate(1999, 1, 2) + EncodeTime(23, 59, 59, 999), EncodeDate(1800, 5, 6) + 0.5};
    EXPECT_EQ(DateTimeToStr(values[0]), "2026-12-12");
    EXPECT_EQ(DateTimeToStr(values[1]), "2026-12-12 08:09:10");
    EXPECT_EQ(DateTimeToStr(values[2]), "1999-01-02 23:59:59.999");
    for (TDateTime v : values)
        EXPECT_EQ(StrToDateTime(DateTimeToStr(v)), v) << DateTimeToStr(v);
    EXPECT_EQ(StrToDateTime("2026/1/5 7:08"), EncodeDate(2026, 1, 5) + EncodeTime(7, 8, 0, 0));
    EXPECT_EQ(StrToDateTime("10:30:00"), EncodeTime(10, 30, 0, 0));
    for (const char* bad :
         {"", "2026-13-01", "2026-02-30", "12/31/2026", "2026-01-01 25:00", "2026-01-01x", "abc"}) {
        TDateTime v;
        EXPECT_FALSE(TryStrToDateTime(bad, v)) << bad;
    }
    try {
        StrToDateTime("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid date and time");
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(DateUtilsTest, DosFileDates) {
    TDateTime t = EncodeDate(2024, 2, 29) + EncodeTime(13, 14, 16, 0);
    int32_t fd = DateTimeToFileDate(t);
    EXPECT_EQ(FileDateToDateTime(fd), t);
    EXPECT_EQ(DateTimeToFileDate(EncodeDate(1979, 12, 31)), -1);
    // Odd seconds fall to the even second below.
    EXPECT_EQ(FileDateToDateTime(DateTimeToFileDate(t + EncodeTime(0, 0, 1, 0))), t);
}

TEST(DateUtilsTest, MonotonicClockMovesForward) {
    uint64_t a = MonotonicMilliseconds();
    uint64_t b = MonotonicMilliseconds();
    EXPECT_GE(b, a);
}

TEST(DateUtilsTest, FuzzTextAndFormatsNeverCrash) {
    // Date texts come from settings files and formats from language files: mutate seeds with
    // a fixed-seed generator and expect a clean answer every time.
    const std::string seeds[] = {"2026-12-12 08:09:10.123", "1999/1/2 3:04",          "10:30:00",
                                 "yyyy-mm-dd hh:nn:ss",     "dddddd 'q' \"x\" am/pm", "c t tt zzz"};
    const std::string alphabet = "0123456789-/: .Tdmyhnsza'\"pcAMP\x7f\xff";
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    TDateTime sample = EncodeDate(2024, 5, 6) + EncodeTime(7, 8, 9, 10);
    for (int i = 0; i < 20000; ++i) {
        std::string s = seeds[next() % std::size(seeds)];
        for (int m = next() % 6; m >= 0; --m) {
            size_t pos = s.empty() ? 0 : next() % (s.size() + 1);
            switch (next() % 3) {
            case 0:
                s.insert(pos, 1, alphabet[next() % alphabet.size()]);
                break;
            case 1:
                if (pos < s.size()) s.erase(pos, 1);
                break;
            default:
                if (pos < s.size()) s[pos] = alphabet[next() % alphabet.size()];
            }
        }
        TDateTime v = 0;
        if (TryStrToDateTime(s, v)) {
            uint16_t y, mo, d;
            DecodeDate(v, y, mo, d);
            EXPECT_TRUE(mo >= 1 && mo <= 12 && d >= 1 && d <= 31) << s;
        }
        std::string out = FormatDateTime(s, sample);
        EXPECT_LT(out.size(), 64 * (s.size() + 1)) << s;
    }
}
