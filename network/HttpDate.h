#pragma once
// Texts and dates of HTTP: cutting texts, reading the date forms servers send, writing
// RFC 1123 dates.
#include <string>
#include <vector>

#include "rtl/Types.h"

enum class TFetchDelete { Keep, Delete };
enum class TFetchCase { Insensitive, Sensitive };

std::string Fetch(std::string& Input, const std::string& Delimiter,
                  TFetchDelete Delete = TFetchDelete::Delete, TFetchCase Case = TFetchCase::Sensitive);
std::string FetchCaseInsensitive(std::string& Input, const std::string& Delimiter,
                                 TFetchDelete Delete = TFetchDelete::Delete);
int PosInStrArray(const std::string& Text, const std::vector<std::string>& Items, TFetchCase Case);
int StrToMonth(const std::string& Text);
int StrToDay(const std::string& Text);

// Reads a date in RFC 1123, RFC 850 or asctime form (12-hour times allowed); S keeps the zone.
// Returns 0 for a text that is no date.
TDateTime ParseHttpDate(std::string& S);
// "+hhmm" / "-hhmm" as a day fraction; 0 for anything else.
TDateTime ParseTimeZoneOffset(const std::string& S);
// Local minus UTC now.
TDateTime LocalTimeZoneOffset();
// Conversions with the offset in force at the converted moment.
TDateTime LocalDateTimeToGMT(TDateTime Value);
TDateTime GMTToLocalDateTime(const std::string& Text);
std::string DateTimeGMTToHttpStr(TDateTime Value);
std::string LocalDateTimeToHttpStr(TDateTime Value);
