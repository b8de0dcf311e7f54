#include "network/HttpDate.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

const char* const kDays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Cuts Input at p (npos: the whole text) and drops the delimiter when asked.
std::string FetchAt(std::string& Input, size_t p, size_t DelimiterSize, TFetchDelete Delete) {
    if (p == std::string::npos) {
        std::string all = Input;
        if (Delete == TFetchDelete::Delete) Input.clear();
        return all;
    }
    std::string head = Input.substr(0, p);
    if (Delete == TFetchDelete::Delete) Input.erase(0, p + DelimiterSize);
    return head;
}

// A whole decimal number, or Default.
int NumberOr(const std::string& s, int Default) {
    std::string t = Trim(s);
    if (t.empty() || t.size() > 9) return Default;
    int v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return Default;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

std::string Fetch(std::string& Input, const std::string& Delimiter, TFetchDelete Delete, TFetchCase Case) {
    if (Case == TFetchCase::Insensitive) return FetchCaseInsensitive(Input, Delimiter, Delete);
    return FetchAt(Input, Input.find(Delimiter), Delimiter.size(), Delete);
}

std::string FetchCaseInsensitive(std::string& Input, const std::string& Delimiter, TFetchDelete Delete) {
    return FetchAt(Input, UpperCase(Input).find(UpperCase(Delimiter)), Delimiter.size(), Delete);
}

int PosInStrArray(const std::string& Text, const std::vector<std::string>& Items, TFetchCase Case) {
    for (size_t i = 0; i < Items.size(); ++i)
        if (Case == TFetchCase::Sensitive ? Items[i] == Text : SameText(Items[i], Text))
            return static_cast<int>(i);
    return -1;
}

int StrToMonth(const std::string& Text) {
    std::string u = UpperCase(Text);
    for (int i = 0; i < 12; ++i)
        if (u == kMonths[i]) return i + 1;
    return 0;
}

int StrToDay(const std::string& Text) {
    std::string u = UpperCase(Text);
    for (int i = 0; i < 7; ++i)
        if (u == kDays[i]) return i + 1;
    return 0;
}

TDateTime ParseHttpDate(std::string& S) {
    S = Trim(S);
    if (S.empty()) return 0;
    if (S.size() >= 3 && StrToDay(S.substr(0, 3)) > 0) {
        if (S.size() > 4 && S[3] == ',' && S[4] != ' ') S.insert(4, " ");
        Fetch(S, " ");
        S = Trim(S);
    }
    size_t dash = S.find('-');
    size_t blank = S.find(' ');
    std::string delim = (dash != std::string::npos && dash > 0 && dash < blank) ? "-" : " ";
    auto take = [&S, &delim]() {
        std::string w = Fetch(S, delim);
        S = Trim(S);
        return w;
    };
    int day, month;
    std::string first = S;
    first = Fetch(first, delim, TFetchDelete::Keep);
    if (StrToMonth(first) > 0) {
        month = StrToMonth(take());
        day = NumberOr(take(), 1);
    } else {
        day = NumberOr(take(), 1);
        month = StrToMonth(take());
    }
    std::string word = Fetch(S, " ");
    int year = NumberOr(word, 1900);
    if (year == 1900) {
        year = NumberOr(S, 1900);
        S = word;
    }
    if (year < 80)
        year += 2000;
    else if (year < 100)
        year += 1900;
    bool am = false, pm = false;
    size_t p = S.find("AM");
    if (p != std::string::npos) {
        S = S.substr(0, p);
        am = true;
    }
    p = S.find("PM");
    if (p != std::string::npos) {
        S = S.substr(0, p);
        pm = true;
    }
    int hour = 0, minute = 0, second = 0;
    if (S.find(':') != std::string::npos) {
        S = Trim(S);
        std::string time = Fetch(S, " ");
        S = Trim(S);
        hour = NumberOr(Fetch(time, ":"), 0);
        minute = NumberOr(Fetch(time, ":"), 0);
        second = NumberOr(Fetch(time, " "), 0);
        if (am && hour == 12) hour = 0;
        if (pm && hour < 12) hour += 12;
    }
    S = Trim(S);
    TDateTime date, time;
    if (year > 9999 || !TryEncodeDate(uint16_t(year), uint16_t(month), uint16_t(day), date) ||
        !TryEncodeTime(uint16_t(hour), uint16_t(minute), uint16_t(second), 0, time))
        return 0;
    return date + time;
}

TDateTime ParseTimeZoneOffset(const std::string& S) {
    if (S.empty() || (S[0] != '+' && S[0] != '-')) return 0;
    int hours = NumberOr(S.substr(1, 2), 0);
    int minutes = S.size() > 3 ? NumberOr(S.substr(3, 2), 0) : 0;
    double v = (hours * 60 + minutes) / 1440.0;
    return S[0] == '-' ? -v : v;
}

TDateTime LocalTimeZoneOffset() {
    time_t t = time(nullptr);
    tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_gmtoff / 86400.0;
}

TDateTime LocalDateTimeToGMT(TDateTime Value) {
    return LocalToUTC(Value);
}

TDateTime GMTToLocalDateTime(const std::string& Text) {
    if (Text.empty()) return 0;
    std::string zone = Text;
    TDateTime d = ParseHttpDate(zone);
    if (d == 0) return 0;
    if (zone.size() >= 5) d -= ParseTimeZoneOffset(zone);
    return UTCToLocal(d);
}

std::string DateTimeGMTToHttpStr(TDateTime Value) {
    uint16_t y, m, d, h, n, sec, ms;
    DecodeDate(Value, y, m, d);
    DecodeTime(Value, h, n, sec, ms);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %.2d %s %.4d %.2d:%.2d:%.2d GMT", kDayNames[DayOfWeek(Value) - 1], d,
                  kMonthNames[m - 1], y, h, n, sec);
    return buf;
}

std::string LocalDateTimeToHttpStr(TDateTime Value) {
    return DateTimeGMTToHttpStr(LocalDateTimeToGMT(Value));
}
