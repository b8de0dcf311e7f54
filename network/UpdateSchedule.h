#pragma once
// When the scheduled update check runs, where its settings live, and how versions compare.
#include <cstdint>
#include <string>

#include "rtl/Types.h"

// The program folder + "LiveUpdate.ini".
std::string GetLiveUpdateIniPath();
// Makes "LiveUpdate.ini" the main configuration when the main configuration has no file.
void EnsureUpdateConfig();
// "System" "UpdatePeriod" in days; 0 means never.
int32_t GetUpdatePeriod();
void SetUpdatePeriod(int32_t Days);

// True when a scheduled check is due: a period above 0 and today's midnight minus the last
// check, rounded half to even, at least the period.
bool ScheduledCheckDue(int32_t PeriodDays, TDateTime LastCheck, TDateTime Today);

// Compares dotted versions part by part as numbers ("2.10" is above "2.9", "2.1" equals
// "2.1.0"); a part that is no number compares as text. Below 0, 0 or above 0.
int CompareVersions(const std::string& A, const std::string& B);

// Only https addresses are asked or downloaded from.
bool IsHttpsUrl(const std::string& Url);
