#include "foundation/IniConfig.h"

#include <ctime>

#include "foundation/WideFileUtils.h"
#include "rtl/DateUtils.h"
#include "rtl/Profile.h"
#include "rtl/ScopeGuard.h"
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

double IniReadFloat(const std::string& file, const std::string& section, const std::string& ident,
                    double def) {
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

void IniWriteFloat(const std::string& file, const std::string& section, const std::string& ident,
                   double value) {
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
    ScopeGuard endUpdate([&] { list->EndUpdate(); });
    list->Clear();
    for (const auto& key : keys)
        list->Add(key);
}

void IniReadSectionA(const std::string& file, const std::string& section, TStrings* list) {
    IniReadSection(file, section, list);
}

void IniFlush(const std::string& file) {
    FlushPrivateProfile(file);
}

// ---- Floats ----------------------------------------------------------------------------------

std::string IniFloatToText(double value) {
    return FloatToStr(value);
}

bool IniTextToFloat(const std::string& text, double& value) {
    return TryStrToFloat(text, value);
}

// ---- Date-times ------------------------------------------------------------------------------

namespace {

// The user's locale: its date and time, or its date alone.
bool LocaleTextToDateTime(const std::string& t, TDateTime& value) {
    for (const char* format : {"%x %X", "%x"}) {
        struct tm tm {};
        const char* end = ::strptime(t.c_str(), format, &tm);
        if (!end || *end || tm.tm_year < -1899 || tm.tm_year > 8099) continue;
        TDateTime date = 0, time = 0;
        if (!TryEncodeDate(static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint16_t>(tm.tm_mon + 1),
                           static_cast<uint16_t>(tm.tm_mday), date) ||
            !TryEncodeTime(static_cast<uint16_t>(tm.tm_hour), static_cast<uint16_t>(tm.tm_min),
                           static_cast<uint16_t>(tm.tm_sec), 0, time))
            continue;
        value = date < 0 ? date - time : date + time;
        return true;
    }
    return false;
}

} // namespace

std::string IniDateTimeToText(TDateTime value) {
    return DateTimeToStr(value);
}

bool IniTextToDateTime(const std::string& text, TDateTime& value) {
    std::string t = Trim(text);
    return !t.empty() && (TryStrToDateTime(t, value) || LocaleTextToDateTime(t, value));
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

void TConfig::WriteString(const std::string& section, const std::string& ident,
                          const std::string& value) const {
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

std::string MainConfigFileName() {
    return GetAppDataFolder(TAppDataKind::Config) +
           WideChangeFileExt(WideExtractFileName(GetModuleFileNameStr(nullptr)), ".ini");
}

void InitMainConfig() {
    MainConfig.Init(MainConfigFileName(), "");
}

void FinalizeMainConfig() {
    MainConfig.Flush();
    MainConfig = TConfig();
}
