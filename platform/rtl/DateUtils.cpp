#include "DateUtils.h"

#include <time.h>

#include <cctype>
#include <cmath>

#include "SysUtils.h"

namespace {

constexpr int32_t DateDelta = 693594; // days from 0001-01-01 to 1899-12-30
constexpr int64_t MSecsPerDayInt = 86400000;

const uint16_t MonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
const char* const ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const LongMonthNames[12] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
const char* const ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const LongDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// Whole days since 0001-01-01 (day 1) and milliseconds of the day.
struct TTimeStamp {
    int64_t Date;
    int64_t Time;
};

TTimeStamp ToTimeStamp(TDateTime dt) {
    double whole = std::trunc(dt);
    int64_t ms = std::llround(std::fabs(dt - whole) * MSecsPerDay);
    int64_t days = static_cast<int64_t>(whole) + DateDelta;
    if (ms >= MSecsPerDayInt) {
        ms -= MSecsPerDayInt;
        ++days; // the time of day adds to the date part whatever the sign
    }
    return {days, ms};
}

// The moment as signed milliseconds from 1899-12-30 00:00, and back.
int64_t ToMs(TDateTime dt) {
    TTimeStamp ts = ToTimeStamp(dt);
    return (ts.Date - DateDelta) * MSecsPerDayInt + ts.Time;
}

TDateTime FromMs(int64_t total) {
    int64_t days = total / MSecsPerDayInt, ms = total % MSecsPerDayInt;
    if (ms < 0) {
        ms += MSecsPerDayInt;
        --days;
    }
    double frac = static_cast<double>(ms) / MSecsPerDay;
    return days < 0 ? static_cast<double>(days) - frac : static_cast<double>(days) + frac;
}

TDateTime FromTm(const struct tm& t, int ms) {
    TDateTime d = 0, tm = 0;
    if (!TryEncodeDate(static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint16_t>(t.tm_mon + 1),
                       static_cast<uint16_t>(t.tm_mday), d))
        return 0;
    TryEncodeTime(static_cast<uint16_t>(t.tm_hour), static_cast<uint16_t>(t.tm_min),
                  static_cast<uint16_t>(t.tm_sec > 59 ? 59 : t.tm_sec), static_cast<uint16_t>(ms), tm);
    return IncMilliSecond(d, std::llround(tm * MSecsPerDay));
}

struct tm ToTm(TDateTime dt, int& ms) {
    uint16_t y, m, d, h, n, s, z;
    DecodeDate(dt, y, m, d);
    DecodeTime(dt, h, n, s, z);
    struct tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = n;
    t.tm_sec = s;
    t.tm_isdst = -1;
    ms = z;
    return t;
}

void AppendNumber(std::string& out, int64_t v, int digits) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < digits) out.append(digits - s.size(), '0');
    out += s;
}

bool HasAmPm(std::string_view f) {
    char quote = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c == 'a' || c == 'A') {
            std::string_view rest = f.substr(i);
            if (StartsText("am/pm", rest) || StartsText("a/p", rest) || StartsText("ampm", rest)) return true;
        }
    }
    return false;
}

void FormatInto(std::string& out, std::string_view f, TDateTime dt, int depth) {
    uint16_t year, month, day, hour, minute, sec, msec;
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, minute, sec, msec);
    const bool twelve = HasAmPm(f);
    char lastToken = ' ';
    size_t i = 0;
    auto count = [&](char upper) {
        size_t n = 0;
        while (i < f.size() && std::toupper(static_cast<unsigned char>(f[i])) == upper)
            ++n, ++i;
        return n;
    };
    while (i < f.size()) {
        char c = f[i];
        char token = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (token >= 'A' && token <= 'Z') {
            if (token == 'M' && lastToken == 'H') token = 'N';
            lastToken = token;
        }
        switch (token) {
        case 'Y': {
            size_t n = count('Y');
            if (n <= 2)
                AppendNumber(out, year % 100, 2);
            else
                AppendNumber(out, year, 4);
            break;
        }
        case 'M': {
            size_t n = count('M');
            if (n == 1)
                AppendNumber(out, month, 1);
            else if (n == 2)
                AppendNumber(out, month, 2);
            else if (n == 3)
                out += ShortMonthNames[month - 1];
            else
                out += LongMonthNames[month - 1];
            break;
        }
        case 'D': {
            size_t n = count('D');
            int dow = DayOfWeek(dt) - 1;
            if (n == 1)
                AppendNumber(out, day, 1);
            else if (n == 2)
                AppendNumber(out, day, 2);
            else if (n == 3)
                out += ShortDayNames[dow];
            else if (n == 4)
                out += LongDayNames[dow];
            else if (depth < 2)
                FormatInto(out, n == 5 ? "yyyy-mm-dd" : "dddd, mmmm d, yyyy", dt, depth + 1);
            break;
        }
        case 'H': {
            size_t n = count('H');
            int h = hour;
            if (twelve) {
                h %= 12;
                if (h == 0) h = 12;
            }
            AppendNumber(out, h, n >= 2 ? 2 : 1);
            break;
        }
        case 'N': {
            // Counts the letter actually written ("n" or "m" after an hour).
            size_t n = count(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
            AppendNumber(out, minute, n >= 2 ? 2 : 1);
            break;
        }
        case 'S': {
            size_t n = count('S');
            AppendNumber(out, sec, n >= 2 ? 2 : 1);
            break;
        }
        case 'Z': {
            size_t n = count('Z');
            AppendNumber(out, msec, n >= 2 ? 3 : 1);
            break;
        }
        case 'T': {
            size_t n = count('T');
            if (depth < 2) FormatInto(out, n == 1 ? "hh:nn" : "hh:nn:ss", dt, depth + 1);
            break;
        }
        case 'C':
            ++i;
            out += DateTimeToStr(dt);
            break;
        case 'A': {
            std::string_view rest = f.substr(i);
            bool pm = hour >= 12;
            if (StartsText("am/pm", rest)) {
                std::string_view w = pm ? rest.substr(3, 2) : rest.substr(0, 2);
                out += w;
                i += 5;
            } else if (StartsText("a/p", rest)) {
                out += pm ? rest[2] : rest[0];
                i += 3;
            } else if (StartsText("ampm", rest)) {
                out += pm ? "PM" : "AM";
                i += 4;
            } else {
                out += c;
                ++i;
            }
            break;
        }
        case '"':
        case '\'': {
            size_t close = f.find(c, i + 1);
            if (close == std::string_view::npos) close = f.size();
            out += f.substr(i + 1, close - i - 1);
            i = close < f.size() ? close + 1 : close;
            break;
        }
        default:
            out += c;
            ++i;
            break;
        }
    }
}

bool ReadInt(std::string_view s, size_t& i, int minDigits, int maxDigits, int& v) {
    size_t start = i;
    v = 0;
    while (i < s.size() && i - start < static_cast<size_t>(maxDigits) &&
           std::isdigit(static_cast<unsigned char>(s[i])))
        v = v * 10 + (s[i++] - '0');
    return static_cast<int>(i - start) >= minDigits;
}

bool ParseTime(std::string_view s, size_t& i, TDateTime& t) {
    int h, n, sec = 0, ms = 0;
    if (!ReadInt(s, i, 1, 2, h) || i >= s.size() || s[i] != ':') return false;
    ++i;
    if (!ReadInt(s, i, 1, 2, n)) return false;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!ReadInt(s, i, 1, 2, sec)) return false;
        if (i < s.size() && s[i] == '.') {
            ++i;
            size_t start = i;
            if (!ReadInt(s, i, 1, 3, ms)) return false;
            for (size_t k = i - start; k < 3; ++k)
                ms *= 10;
        }
    }
    return TryEncodeTime(static_cast<uint16_t>(h), static_cast<uint16_t>(n), static_cast<uint16_t>(sec),
                         static_cast<uint16_t>(ms), t);
}

} // namespace

// ---- Encoding --------------------------------------------------------------------------------

bool IsLeapYear(uint16_t Year) {
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

uint16_t DaysInMonth(uint16_t Year, uint16_t Month) {
    if (Month < 1 || Month > 12) return 0;
    return MonthDays[IsLeapYear(Year) ? 1 : 0][Month - 1];
}

bool TryEncodeDate(uint16_t Year, uint16_t Month, uint16_t Day, TDateTime& Result) {
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month))
        return false;
    int64_t d = Day;
    for (int m = 1; m < Month; ++m)
        d += DaysInMonth(Year, static_cast<uint16_t>(m));
    int64_t y = Year - 1;
    Result = static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + d - DateDelta);
    return true;
}

bool TryEncodeTime(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec, TDateTime& Result) {
    if (Hour >= 24 || Min >= 60 || Sec >= 60 || MSec >= 1000) return false;
    Result = (Hour * 3600000.0 + Min * 60000.0 + Sec * 1000.0 + MSec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(uint16_t Year, uint16_t Month, uint16_t Day) {
    TDateTime r;
    if (!TryEncodeDate(Year, Month, Day, r)) throw EConvertError("Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec) {
    TDateTime r;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, r)) throw EConvertError("Invalid argument to time encode");
    return r;
}

void DecodeDate(TDateTime DateTime, uint16_t& Year, uint16_t& Month, uint16_t& Day) {
    int64_t t = ToTimeStamp(DateTime).Date;
    if (t <= 0) {
        Year = Month = Day = 0;
        return;
    }
    constexpr int64_t D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
    int64_t d = t - 1, y = 1;
    y += (d / D400) * 400;
    d %= D400;
    int64_t i = d / D100;
    d %= D100;
    if (i == 4) {
        --i;
        d += D100;
    }
    y += i * 100;
    y += (d / D4) * 4;
    d %= D4;
    i = d / D1;
    d %= D1;
    if (i == 4) {
        --i;
        d += D1;
    }
    y += i;
    Year = static_cast<uint16_t>(y);
    uint16_t m = 1;
    while (d >= DaysInMonth(Year, m))
        d -= DaysInMonth(Year, m++);
    Month = m;
    Day = static_cast<uint16_t>(d + 1);
}

void DecodeTime(TDateTime DateTime, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec) {
    int64_t ms = ToTimeStamp(DateTime).Time;
    Hour = static_cast<uint16_t>(ms / 3600000);
    Min = static_cast<uint16_t>(ms / 60000 % 60);
    Sec = static_cast<uint16_t>(ms / 1000 % 60);
    MSec = static_cast<uint16_t>(ms % 1000);
}

int DayOfWeek(TDateTime DateTime) {
    int64_t d = ToTimeStamp(DateTime).Date;
    return static_cast<int>(((d % 7) + 7) % 7) + 1;
}

// ---- Clocks and zones ------------------------------------------------------------------------

TDateTime Now() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm t;
    localtime_r(&ts.tv_sec, &t);
    return FromTm(t, static_cast<int>(ts.tv_nsec / 1000000));
}

TDateTime NowUTC() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm t;
    gmtime_r(&ts.tv_sec, &t);
    return FromTm(t, static_cast<int>(ts.tv_nsec / 1000000));
}

TDateTime Date() {
    return std::trunc(Now());
}

TDateTime Time() {
    TDateTime n = Now();
    return n - std::trunc(n);
}

int64_t DateTimeToUnix(TDateTime Value) {
    int64_t ms = ToMs(Value) - static_cast<int64_t>(UnixDateDelta) * MSecsPerDayInt;
    return static_cast<int64_t>(std::llround(static_cast<double>(ms) / 1000.0));
}

TDateTime UnixToDateTime(int64_t Value) {
    return FromMs((Value + static_cast<int64_t>(UnixDateDelta) * 86400) * 1000);
}

TDateTime LocalToUTC(TDateTime Local) {
    int ms;
    struct tm t = ToTm(Local, ms);
    time_t secs = mktime(&t);
    if (secs == static_cast<time_t>(-1) && t.tm_year < 0) return Local;
    return IncMilliSecond(UnixToDateTime(static_cast<int64_t>(secs)), ms);
}

TDateTime UTCToLocal(TDateTime Utc) {
    int ms;
    struct tm u = ToTm(Utc, ms);
    time_t secs = timegm(&u);
    struct tm t;
    if (!localtime_r(&secs, &t)) return Utc;
    return FromTm(t, ms);
}

TDateTime IncMilliSecond(TDateTime Value, int64_t NumberOf) {
    return FromMs(ToMs(Value) + NumberOf);
}

TDateTime IncSecond(TDateTime Value, int64_t NumberOf) {
    return IncMilliSecond(Value, NumberOf * 1000);
}
TDateTime IncMinute(TDateTime Value, int64_t NumberOf) {
    return IncMilliSecond(Value, NumberOf * 60000);
}
TDateTime IncHour(TDateTime Value, int64_t NumberOf) {
    return IncMilliSecond(Value, NumberOf * 3600000);
}
TDateTime IncDay(TDateTime Value, int NumberOf) {
    return Value + NumberOf;
}

uint64_t MonotonicMilliseconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

// ---- Text ------------------------------------------------------------------------------------

std::string FormatDateTime(std::string_view Format, TDateTime DateTime) {
    std::string out;
    FormatInto(out, Format, DateTime, 0);
    return out;
}

std::string DateToStr(TDateTime DateTime) {
    return FormatDateTime("yyyy-mm-dd", DateTime);
}

std::string TimeToStr(TDateTime DateTime) {
    uint16_t h, n, s, z;
    DecodeTime(DateTime, h, n, s, z);
    return FormatDateTime(z ? "hh:nn:ss.zzz" : "hh:nn:ss", DateTime);
}

std::string DateTimeToStr(TDateTime DateTime) {
    if (ToTimeStamp(DateTime).Time == 0) return DateToStr(DateTime);
    return DateToStr(DateTime) + " " + TimeToStr(DateTime);
}

bool TryStrToDateTime(std::string_view S, TDateTime& Value) {
    std::string t = Trim(S);
    std::string_view s = t;
    size_t i = 0;
    TDateTime date = 0, time = 0;
    int y, m, d;
    size_t save = i;
    if (ReadInt(s, i, 1, 4, y) && i < s.size() && (s[i] == '-' || s[i] == '/')) {
        char sep = s[i++];
        if (!ReadInt(s, i, 1, 2, m) || i >= s.size() || s[i] != sep) return false;
        ++i;
        if (!ReadInt(s, i, 1, 2, d)) return false;
        if (!TryEncodeDate(static_cast<uint16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d),
                           date))
            return false;
        if (i < s.size()) {
            if (s[i] != ' ' && s[i] != 'T') return false;
            while (i < s.size() && (s[i] == ' ' || s[i] == 'T'))
                ++i;
            if (!ParseTime(s, i, time)) return false;
        }
    } else {
        i = save;
        if (!ParseTime(s, i, time)) return false;
    }
    if (i != s.size()) return false;
    Value = IncMilliSecond(date, std::llround(time * MSecsPerDay));
    return true;
}

TDateTime StrToDateTime(std::string_view S) {
    TDateTime v;
    if (!TryStrToDateTime(S, v)) throw EConvertError(Format("'%s' is not a valid date and time", {S}));
    return v;
}

int32_t DateTimeToFileDate(TDateTime DateTime) {
    uint16_t y, m, d, h, n, s, z;
    DecodeDate(DateTime, y, m, d);
    if (y < 1980 || y > 2107) return -1;
    DecodeTime(DateTime, h, n, s, z);
    uint32_t date = static_cast<uint32_t>((y - 1980) << 9 | m << 5 | d);
    uint32_t time = static_cast<uint32_t>(h << 11 | n << 5 | s >> 1);
    return static_cast<int32_t>(date << 16 | time);
}

TDateTime FileDateToDateTime(int32_t FileDate) {
    uint32_t v = static_cast<uint32_t>(FileDate);
    uint16_t date = static_cast<uint16_t>(v >> 16), time = static_cast<uint16_t>(v & 0xFFFF);
    TDateTime d = 0, t = 0;
    if (!TryEncodeDate(static_cast<uint16_t>((date >> 9) + 1980), (date >> 5) & 15, date & 31, d)) return 0;
    TryEncodeTime(time >> 11, (time >> 5) & 63, (time & 31) * 2, 0, t);
    return d + t; // from 1980 on: always positive
}
