#include "foundation/IniConfig.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "foundation/ProgramPath.h"
#include "rtl/Profile.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

TConfig MainConfig;

namespace {

std::string ReadText(const std::string& file, const std::string& section, const std::string& ident,
                     const std::string& def, size_t bufferSize) {
    return GetPrivateProfileString(section, ident, def, bufferSize, file);
}

} // namespace

// ---- Reads -----------------------------------------------------------------------------------

int32_t IniReadInteger(const std::string& file, const std::string& section, const std::string& ident,
                       int32_t def) {
    std::string text = ReadText(file, section, ident, "", IniWideBufferSize);
    // "0x1F" becomes "$1F"; "0x" alone is too short for the prefix rule and fails below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text = "$" + text.substr(2);
    int32_t value = 0;
    return TryStrToInt(text, value) ? value : def;
}

bool IniReadBool(const std::string& file, const std::string& section, const std::string& ident, bool def) {
    return IniReadInteger(file, section, ident, def ? 1 : 0) != 0;
}

double IniReadFloat(const std::string& file, const std::string& section, const std::string& ident, double def) {
    std::string text = ReadText(file, section, ident, "", IniWideBufferSize);
    double value = 0;
    return !text.empty() && IniTextToFloat(text, value) ? value : def;
}

TDateTime IniReadDateTime(const std::string& file, const std::string& section, const std::string& ident,
                          TDateTime def) {
    std::string text = ReadText(file, section, ident, "", IniWideBufferSize);
    TDateTime value = 0;
    return !text.empty() && IniTextToDateTime(text, value) ? value : def;
}

std::string IniReadAnsiString(const std::string& file, const std::string& section, const std::string& ident,
                              const std::string& def) {
    return ReadText(file, section, ident, def, IniAnsiBufferSize);
}

std::string IniReadStringA(const std::string& file, const std::string& section, const std::string& ident,
                           const std::string& def) {
    return IniReadAnsiString(file, section, ident, def);
}

std::string IniReadString(const std::string& file, const std::string& section, const std::string& ident,
                          const std::string& def) {
    return ReadText(file, section, ident, def, IniWideBufferSize);
}

// ---- Writes ----------------------------------------------------------------------------------

void IniWriteString(const std::string& file, const std::string& section, const std::string& ident,
                    const std::string& value) {
    if (!WritePrivateProfileString(section, ident, value, file))
        throw Exception(Format(IniText::UnableToWrite, {file}));
}

void IniWriteAnsiString(const std::string& file, const std::string& section, const std::string& ident,
                        const std::string& value) {
    IniWriteString(file, section, ident, value);
}

void IniWriteStringA(const std::string& file, const std::string& section, const std::string& ident,
                     const std::string& value) {
    IniWriteString(file, section, ident, value);
}

void IniWriteBool(const std::string& file, const std::string& section, const std::string& ident, bool value) {
    IniWriteString(file, section, ident, value ? "1" : "0");
}

void IniWriteInteger(const std::string& file, const std::string& section, const std::string& ident,
                     int32_t value) {
    IniWriteString(file, section, ident, IntToStr(value));
}

void IniWriteFloat(const std::string& file, const std::string& section, const std::string& ident, double value) {
    IniWriteString(file, section, ident, IniFloatToText(value));
}

void IniWriteDateTime(const std::string& file, const std::string& section, const std::string& ident,
                      TDateTime value) {
    IniWriteString(file, section, ident, IniDateTimeToText(value));
}

// ---- Keys and files --------------------------------------------------------------------------

bool IniValueExists(const std::string& file, const std::string& section, const std::string& ident) {
    for (const auto& key : GetPrivateProfileKeys(section, IniSectionBufferSize, file))
        if (WideSameText(key, ident)) return true;
    return false;
}

void IniReadSection(const std::string& file, const std::string& section, TStrings* list) {
    if (!list) return;
    std::vector<std::string> keys = GetPrivateProfileKeys(section, IniSectionBufferSize, file);
    list->BeginUpdate();
    try {
        list->Clear();
        for (const auto& key : keys) list->Add(key);
    } catch (...) {
        list->EndUpdate();
        throw;
    }
    list->EndUpdate();
}

void IniReadSectionA(const std::string& file, const std::string& section, TStrings* list) {
    IniReadSection(file, section, list);
}

void IniFlush(const std::string& file) { FlushPrivateProfile(file); }

// ---- Floats ----------------------------------------------------------------------------------

std::string IniFloatToText(double value) { return FloatToStr(value); }

bool IniTextToFloat(const std::string& text, double& value) { return TryStrToFloat(text, value); }

// ---- Date-times ------------------------------------------------------------------------------
// "yyyy-mm-dd hh:nn:ss", the time left out at midnight, seconds as the framework's default
// format keeps them. Negative values count days before 1899-12-30 with the time added on.

namespace {
constexpr int64_t MsPerDay = 86400000;
const std::chrono::sys_days DayZero = std::chrono::sys_days(std::chrono::year(1899) / 12 / 30);
} // namespace

std::string IniDateTimeToText(TDateTime value) {
    if (!std::isfinite(value) || std::fabs(value) > 2958466.0) return FloatToStr(value);
    int64_t days = static_cast<int64_t>(std::trunc(value));
    int64_t ms = std::llround(std::fabs(value - static_cast<double>(days)) * MsPerDay);
    if (ms >= MsPerDay) {
        days += value < 0 ? -1 : 1;
        ms -= MsPerDay;
    }
    std::chrono::year_month_day ymd(DayZero + std::chrono::days(days));
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                          static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    int64_t secs = ms / 1000;
    if (secs != 0)
        std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), " %02d:%02d:%02d", static_cast<int>(secs / 3600),
                      static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
    return buf;
}

namespace {

TDateTime ComposeDateTime(int y, int mo, int d, int h, int mi, int s, bool& ok) {
    std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(mo)),
                                    std::chrono::day(static_cast<unsigned>(d))};
    ok = y >= 1 && y <= 9999 && ymd.ok() && h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s <= 59;
    if (!ok) return 0;
    double days = static_cast<double>((std::chrono::sys_days(ymd) - DayZero).count());
    double time = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
    return days < 0 ? days - time : days + time;
}

// The user's locale: its date and time, or its date alone.
bool LocaleTextToDateTime(const std::string& t, TDateTime& value) {
    for (const char* format : {"%x %X", "%x"}) {
        struct tm tm {};
        const char* end = ::strptime(t.c_str(), format, &tm);
        if (!end || *end) continue;
        bool ok = false;
        value = ComposeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ok);
        if (ok) return true;
    }
    return false;
}

} // namespace

bool IniTextToDateTime(const std::string& text, TDateTime& value) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, consumed = 0;
    std::string t = Trim(text);
    int fields = std::sscanf(t.c_str(), "%5d-%2d-%2d%n %2d:%2d%n:%2d%n", &y, &mo, &d, &consumed, &h, &mi, &consumed,
                             &s, &consumed);
    if (fields >= 3 && fields != 4 && static_cast<size_t>(consumed) == t.size()) {
        bool ok = false;
        TDateTime v = ComposeDateTime(y, mo, d, h, mi, s, ok);
        if (ok) value = v;
        return ok;
    }
    return !t.empty() && LocaleTextToDateTime(t, value);
}

// ---- The configuration record ----------------------------------------------------------------

void TConfig::Init(const std::string& fileName, const std::string& section) {
    FileName = fileName;
    Section = section;
}

void TConfig::Flush() const {
    if (!FileName.empty()) IniFlush(FileName);
}

bool TConfig::ReadBool(const std::string& section, const std::string& ident, bool def) const {
    return IniReadBool(FileName, section, ident, def);
}

int32_t TConfig::ReadInteger(const std::string& section, const std::string& ident, int32_t def) const {
    return IniReadInteger(FileName, section, ident, def);
}

TDateTime TConfig::ReadDateTime(const std::string& section, const std::string& ident, TDateTime def) const {
    return IniReadDateTime(FileName, section, ident, def);
}

std::string TConfig::ReadString(const std::string& section, const std::string& ident,
                                const std::string& def) const {
    return IniReadAnsiString(FileName, section, ident, def);
}

std::string TConfig::ReadStringA(const std::string& section, const std::string& ident,
                                 const std::string& def) const {
    return IniReadStringA(FileName, section, ident, def);
}

std::string TConfig::ReadWideString(const std::string& section, const std::string& ident,
                                    const std::string& def) const {
    return IniReadString(FileName, section, ident, def);
}

void TConfig::WriteBool(const std::string& section, const std::string& ident, bool value) const {
    IniWriteBool(FileName, section, ident, value);
}

void TConfig::WriteInteger(const std::string& section, const std::string& ident, int32_t value) const {
    IniWriteInteger(FileName, section, ident, value);
}

void TConfig::WriteDateTime(const std::string& section, const std::string& ident, TDateTime value) const {
    IniWriteDateTime(FileName, section, ident, value);
}

void TConfig::WriteString(const std::string& section, const std::string& ident, const std::string& value) const {
    IniWriteAnsiString(FileName, section, ident, value);
}

void TConfig::WriteWideString(const std::string& section, const std::string& ident,
                              const std::string& value) const {
    IniWriteString(FileName, section, ident, value);
}

bool TConfig::ValueExists(const std::string& section, const std::string& ident) const {
    return IniValueExists(FileName, section, ident);
}

double TConfig::ReadFloat(const std::string& ident, double def) const {
    return IniReadFloat(FileName, Section, ident, def);
}

int32_t TConfig::ReadSectionInteger(const std::string& ident, int32_t def) const {
    return IniReadInteger(FileName, Section, ident, def);
}

void TConfig::WriteFloat(const std::string& ident, double value) const {
    IniWriteFloat(FileName, Section, ident, value);
}

void TConfig::WriteSectionInteger(const std::string& ident, int32_t value) const {
    IniWriteInteger(FileName, Section, ident, value);
}

// ---- MainConfig ------------------------------------------------------------------------------

std::string MainConfigFileName() { return ProgramFileName() + ".ini"; }

void InitMainConfig() { MainConfig.Init(MainConfigFileName(), ""); }

void FinalizeMainConfig() {
    MainConfig.Flush();
    MainConfig = TConfig();
}
