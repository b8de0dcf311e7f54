#include "network/UpdateSchedule.h"

#include <cmath>

#include "foundation/IniConfig.h"
#include "foundation/WideFileUtils.h"
#include "rtl/MathUtils.h"
#include "rtl/SysUtils.h"

std::string GetLiveUpdateIniPath() {
    return GetAppFileName("LiveUpdate.ini");
}

void EnsureUpdateConfig() {
    if (MainConfig.FileName.empty()) MainConfig.Init(GetLiveUpdateIniPath(), "");
}

int32_t GetUpdatePeriod() {
    EnsureUpdateConfig();
    return MainConfig.ReadInteger("System", "UpdatePeriod", 0);
}

void SetUpdatePeriod(int32_t Days) {
    EnsureUpdateConfig();
    MainConfig.WriteInteger("System", "UpdatePeriod", Days);
}

bool ScheduledCheckDue(int32_t PeriodDays, TDateTime LastCheck, TDateTime Today) {
    if (PeriodDays <= 0) return false;
    return Round(std::floor(Today) - LastCheck) >= PeriodDays;
}

namespace {

std::string NextPart(const std::string& V, size_t& Pos) {
    size_t end = V.find('.', Pos);
    std::string part = V.substr(Pos, end == std::string::npos ? std::string::npos : end - Pos);
    Pos = end == std::string::npos ? V.size() : end + 1;
    return part;
}

bool AllDigits(const std::string& S) {
    if (S.empty()) return false;
    for (char c : S)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

int CompareVersions(const std::string& A, const std::string& B) {
    std::string a = Trim(A), b = Trim(B);
    size_t pa = 0, pb = 0;
    while (pa < a.size() || pb < b.size()) {
        std::string x = pa < a.size() ? NextPart(a, pa) : "0";
        std::string y = pb < b.size() ? NextPart(b, pb) : "0";
        if (AllDigits(x) && AllDigits(y)) {
            // Leading zeros do not count; the longer number is the larger.
            x.erase(0, std::min(x.find_first_not_of('0'), x.size() - 1));
            y.erase(0, std::min(y.find_first_not_of('0'), y.size() - 1));
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        }
        if (int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
    }
    return 0;
}

bool IsHttpsUrl(const std::string& Url) {
    return StartsText("https://", Url) && Url.size() > 8;
}
