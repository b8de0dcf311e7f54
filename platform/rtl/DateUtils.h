#pragma once
// TDateTime: days since 1899-12-30 in the whole part, the time of day in the fraction. A
// negative value keeps its time of day as a positive fraction after the sign (-1.25 is
// 1899-12-29 06:00), as the framework does.
#include <cstdint>
#include <string>
#include <string_view>

#include "Types.h"

inline constexpr double HoursPerDay = 24;
inline constexpr double MinsPerDay = 24 * 60;
inline constexpr double SecsPerDay = 24 * 60 * 60;
inline constexpr double MSecsPerDay = 24.0 * 60 * 60 * 1000;
inline constexpr double UnixDateDelta = 25569; // 1970-01-01

// The local date and time now; the date alone; the time alone.
TDateTime Now();
TDateTime Date();
TDateTime Time();
TDateTime NowUTC();

// EConvertError "Invalid argument to date encode" / "Invalid argument to time encode".
TDateTime EncodeDate(uint16_t Year, uint16_t Month, uint16_t Day);
TDateTime EncodeTime(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec);
bool TryEncodeDate(uint16_t Year, uint16_t Month, uint16_t Day, TDateTime& Result);
bool TryEncodeTime(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec, TDateTime& Result);
void DecodeDate(TDateTime DateTime, uint16_t& Year, uint16_t& Month, uint16_t& Day);
void DecodeTime(TDateTime DateTime, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime DateTime);
bool IsLeapYear(uint16_t Year);
uint16_t DaysInMonth(uint16_t Year, uint16_t Month);

// Seconds since 1970-01-01, both ways (the same zone on both sides).
int64_t DateTimeToUnix(TDateTime Value);
TDateTime UnixToDateTime(int64_t Value);

// Conversions between local time and UTC with the offset valid at that moment (summer time
// included). A local time that falls in a summer-time gap is taken as the standard time.
TDateTime LocalToUTC(TDateTime Local);
TDateTime UTCToLocal(TDateTime Utc);

TDateTime IncMilliSecond(TDateTime Value, int64_t NumberOf = 1);
TDateTime IncSecond(TDateTime Value, int64_t NumberOf = 1);
TDateTime IncMinute(TDateTime Value, int64_t NumberOf = 1);
TDateTime IncHour(TDateTime Value, int64_t NumberOf = 1);
TDateTime IncDay(TDateTime Value, int NumberOf = 1);

// The framework's date-time format: yyyy yy m mm mmm mmmm d dd ddd dddd h hh n nn s ss z zzz,
// "m"/"mm" right after an hour are minutes, am/pm a/p ampm switch to a 12-hour clock, "/" and
// ":" are written as they stand, text in double or single quotes is copied, c is the
// invariant date and time of DateTimeToStr. Names of months and days are English.
std::string FormatDateTime(std::string_view Format, TDateTime DateTime);

// An invariant text that reads back under any locale: "yyyy-mm-dd hh:nn:ss", with ".zzz"
// when there are milliseconds and without the time at midnight.
std::string DateTimeToStr(TDateTime DateTime);
std::string DateToStr(TDateTime DateTime);
std::string TimeToStr(TDateTime DateTime);
// Reads what DateTimeToStr writes ("-" or "/" between the date parts; the time may stop
// after the minutes). EConvertError "'%s' is not a valid date and time".
TDateTime StrToDateTime(std::string_view S);
bool TryStrToDateTime(std::string_view S, TDateTime& Value);

// DOS date-time (date in the high word, two-second steps in the low word), as search
// records carry it; -1 for a date outside 1980..2107.
int32_t DateTimeToFileDate(TDateTime DateTime);
TDateTime FileDateToDateTime(int32_t FileDate);

// Milliseconds of a monotonic clock (for intervals; the window core's GetTickCount is the
// 32-bit view of its own, injectable clock).
uint64_t MonotonicMilliseconds();
