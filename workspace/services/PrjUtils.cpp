// Project helpers: start-up, product identity, folders, configuration values and texts.
#include "workspace/services/PrjUtils.h"

#include <unistd.h>

#include <cmath>
#include <thread>

#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "rtl/SysUtils.h"
#include "rtl/Processors.h"
#include "shell/Drives.h"
#include "shell/UserFolders.h"
#include "skin/SkinEngine.h"

const char* const DefaultProductFullName = "Video Converter";
const char* const DefaultProductShortName = "VideoConverter";

// ---- start-up --------------------------------------------------------------------------------

int32_t LoadLanguages() {
    return InitLanguages(GetAppFileNameW(Format("%s/*.dat", {"Languages"})));
}

bool ApplyConfigLanguage() {
    return SetLanguage(MainConfig.ReadString("System", "DefLanguage", ""));
}

bool LoadSkin(const std::string& SkinName) {
    std::string folder, skinFolder;
    GetAppSubFileNameW(MainConfig.ReadString("System", "SkinPath", "Skin"), SkinName, folder, skinFolder);
    LoadStartSkin(skinFolder); // "Controls", "Pictures" and "SkinForm", in this order
    return !SkinName.empty();
}

bool LoadConfigSkin() {
    return LoadSkin(MainConfig.ReadString("System", "DefSkin", "Default"));
}

// ---- product identity ------------------------------------------------------------------------

std::string GetProductID() {
    return MainConfig.ReadString("System", "ProductID", "");
}

std::string GetProductName(TProductName Which) {
    return Which == TProductName::Full ? MainConfig.ReadString("System", "FullName", DefaultProductFullName)
                                       : MainConfig.ReadString("System", "Name", DefaultProductShortName);
}

std::string GetFileVersionStr3(const std::string& FileName) {
    uint64_t v = WideGetFileVersion(FileName);
    if (v == 0) return "0.0.0";
    return Format("%d.%d.%d", {static_cast<int>(v >> 48), static_cast<int>((v >> 32) & 0xFFFF),
                               static_cast<int>((v >> 16) & 0xFFFF)});
}

std::string GetAppVersionStr() {
    return GetFileVersionStr3(WideParamStr(0));
}

std::string GetProductVersion() {
    std::string v = MainConfig.ReadString("System", "Version", "");
    return v.empty() ? GetAppVersionStr() : v;
}

// ---- folders ---------------------------------------------------------------------------------

std::string GetUserDataFolder(TCreate Create) {
    std::string docs =
        shell::GetUserFolder(shell::TUserFolder::Documents,
                             Create == TCreate::Yes ? shell::TCreateFolder::Yes : shell::TCreateFolder::No);
    if (docs.empty()) return WideExcludeTrailingBackslash(GetAppFileNameW(""));
    std::string folder = WideIncludeTrailingBackslash(docs) + GetProductName(TProductName::Full);
    if (Create == TCreate::Yes && !WideDirectoryExists(folder)) WideCreateDir(folder);
    return folder;
}

std::string GetUserDataPath(const std::string& Name) {
    return GetUserDataFolder(TCreate::Yes) + "/" + Name;
}

std::string GetDefaultOutputPath() {
    return GetUserDataFolder(TCreate::Yes) + "/Output";
}

std::string GetOutputPath() {
    std::string p = WideNormalizePath(MainConfig.ReadString("Output", "OutputPath", ""));
    return p.empty() ? GetDefaultOutputPath() : p;
}

std::string GetTempFolder() {
    std::string t = WideNormalizePath(MainConfig.ReadString("System", "TempFolder", ""));
    if (!t.empty() && (WideDirectoryExists(t) || WideCreateDir(t))) return t;
    return GetDefaultTempFolder();
}

std::string GetDefaultTempFolder() {
    return WideGetTempPath() + "PellmanTemp/";
}

void EnsureTrailingBackslash(std::string& Path) {
    std::string t = Trim(Path);
    if (t.empty() || (t.back() != '/' && t.back() != '\\')) Path += '/';
}

// ---- configuration values --------------------------------------------------------------------

std::string ReadRecentProfile() {
    return MainConfig.ReadString("Profile", "Recent", "");
}

void WriteRecentProfile(const std::string& Text) {
    MainConfig.WriteString("Profile", "Recent", Text);
}

bool GetUpdateFlag() {
    return MainConfig.ReadBool("System", "UpdateFlag", false);
}

int32_t GetProcessorCount() {
    return UsableProcessorCount();
}

int32_t GetCPUCores() {
    int32_t n = MainConfig.ReadInteger("System", "CPUCores", 0);
    if (n >= 1) return n;
    n = GetProcessorCount();
    MainConfig.WriteInteger("System", "CPUCores", n);
    return n;
}

std::string GetCodeKey() {
    return MainConfig.ReadStringA("System", "CodeKey2", "");
}

std::string ReadScrambledConfig(const std::string& Section, const std::string& Key) {
    std::string code = GetCodeKey();
    if (code.empty()) return {};
    return UnscrambleStr(MainConfig.ReadStringA(Section, Key, ""), code);
}

std::string ReadProfileFilter() {
    return ReadScrambledConfig("System", "SPF");
}

// ---- texts -----------------------------------------------------------------------------------

std::string SecondsToTimeStr(uint32_t Seconds) {
    return Format("%.2u:%.2u:%.2u", {Seconds / 3600, (Seconds % 3600) / 60, Seconds % 60});
}

std::string FrameRateToStr(double Rate) {
    int64_t hundredths = std::llround(Rate * 100.0);
    std::string text = IntToStr(hundredths / 100);
    int64_t frac = std::llabs(hundredths % 100);
    if (frac != 0) {
        if (hundredths < 0 && hundredths / 100 == 0) text = "-" + text;
        text += frac % 10 == 0 ? "." + IntToStr(frac / 10) : (frac < 10 ? ".0" : ".") + IntToStr(frac);
    }
    return text;
}

uint32_t TimeStrToSeconds(const std::string& Text) {
    size_t first = Text.find(':');
    if (first == std::string::npos) return static_cast<uint32_t>(StrToIntDef(Text, 0));
    int32_t h = StrToIntDef(Text.substr(0, first), 0), m = 0, s = 0;
    std::string rest = Text.substr(first + 1);
    size_t second = rest.find(':');
    if (second == std::string::npos) {
        s = StrToIntDef(rest, 0);
    } else {
        m = StrToIntDef(rest.substr(0, second), 0);
        s = StrToIntDef(rest.substr(second + 1), 0);
    }
    return static_cast<uint32_t>(h) * 3600u + static_cast<uint32_t>(m) * 60u + static_cast<uint32_t>(s);
}

std::string SpacesToZeros(const std::string& Text) {
    std::string out = Text;
    for (char& c : out)
        if (c == ' ') c = '0';
    return out;
}

std::string ExtractNumberText(const std::string& Text) {
    std::string t = Text;
    for (char& c : t)
        if (c == ',') c = '.';
    size_t blank = t.find(' ');
    if (blank != std::string::npos) return t.substr(0, blank);
    for (size_t i = 0; i < t.size(); ++i)
        if (!(t[i] >= '0' && t[i] <= '9') && t[i] != '.') return t.substr(0, i);
    return t;
}

bool IsBlankStr(const std::string& Text) {
    return Text.find_first_not_of(' ') == std::string::npos;
}

std::string ExtractFileTitle(const std::string& FileName) {
    return WideChangeFileExt(WideExtractFileName(FileName), "");
}

std::string RemoveInvalidFileNameChars(const std::string& Text) {
    std::string out;
    for (char c : Text)
        if (std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos) out.push_back(c);
    return out;
}

std::string GetSourceTitle(const std::string& Path) {
    std::string p = WideNormalizePath(Path), title;
    if (IsOpticalDrivePath(p)) {
        title = GetVolumeLabel(p.rfind("/dev/", 0) == 0 ? p : shell::MountPointOf(p));
    } else if (SameText(WideExtractFileExt(p), ".iso")) {
        std::string name = WideExtractFileName(p);
        title = name.substr(0, name.size() - 4);
    } else if (size_t at = UpperCase(p).find("VIDEO_TS"); at != std::string::npos) {
        // The name of the folder that holds "VIDEO_TS".
        if (at >= 2) {
            size_t q = p.rfind('/', at - 2);
            if (q != std::string::npos) title = p.substr(q + 1, at - 1 - (q + 1));
        }
    } else {
        title = WideExtractFileName(p);
    }
    return title.empty() ? title : RemoveInvalidFileNameChars(title);
}
