// Project helpers: DVD folders, media and subtitle files, drives.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/QzBurner.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "rtl/StringList.h"
#include "rtl/NaturalOrder.h"
#include "rtl/SysUtils.h"
#include "shell/DeviceNotices.h"
#include "shell/Drives.h"
#include "vcl/Forms.h"
#include "workspace/services/PrjUtils.h"

namespace {

// Calls Visit(name, attributes) for every entry of Folder matching Pattern.
template <class F>
// Visits the entries in the order a file manager shows them (natural name order), not in
// directory order, so a folder's files become tasks in the order the user sees them.
void WalkFolder(const std::string& Folder, const std::string& Pattern, uint32_t Attr, F&& Visit) {
    TSearchRecW rec;
    if (WideFindFirst(WideIncludeTrailingBackslash(Folder) + Pattern, Attr, rec) != 0) return;
    std::vector<TSearchRecW> entries;
    do {
        entries.push_back(rec);
        entries.back().FindHandle = nullptr;
    } while (WideFindNext(rec) == 0);
    WideFindClose(rec);
    std::stable_sort(entries.begin(), entries.end(), [](const TSearchRecW& a, const TSearchRecW& b) {
        return CompareNatural(a.Name, b.Name) < 0;
    });
    for (const TSearchRecW& entry : entries)
        if (!Visit(entry)) break;
}

bool IsFile(const TSearchRecW& rec) {
    return (rec.Attr & faDirectory) == 0;
}

// The device the burner library takes for a drive: the optical drive's device, or the text
// itself (a device address or the "stdio:" stand-in).
std::string BurnerDevice(const std::string& Drive) {
    std::string device = shell::OpticalDeviceOf(Drive);
    return device.empty() ? Drive : device;
}

bool QueryDevice(const std::string& Drive, TQzBurnDeviceInfo& Info) {
    std::memset(&Info, 0, sizeof Info);
    if (Drive.empty() || !engine::QzBurnLoadLibrary()) return false;
    return engine::QzBurnGetDeviceInformation(BurnerDevice(Drive).c_str(), Info) == 0;
}

std::string Field(const char* Text, size_t Size) {
    size_t n = 0;
    while (n < Size && Text[n])
        ++n;
    return std::string(Text, n);
}

std::string Decorated(const std::string& Root, TWithLabel Label, TWithDescription Description) {
    std::string entry = Root;
    if (Label == TWithLabel::Yes) entry += " " + GetVolumeLabel(Root);
    if (Description == TWithDescription::Yes) entry += " " + GetDriveDescription(Root);
    return entry;
}

} // namespace

// ---- files and folders -----------------------------------------------------------------------

void GetDVDFolderIFOFiles(const std::string& Folder, TStrings* List) {
    if (!List) return;
    std::string f = WideIncludeTrailingBackslash(WideNormalizePath(Folder));
    if (f.find("VIDEO_TS/") == std::string::npos && WideDirectoryExists(f + "VIDEO_TS/")) f += "VIDEO_TS/";
    if (WideDirectoryExists(f) && !WideFileExists(f + "VTS_01_0.IFO")) return;
    if (Application) Application->ProcessMessages();
    WalkFolder(f, "VTS*.IFO", faAnyFile, [&](const TSearchRecW& rec) {
        List->Add(f + rec.Name);
        return true;
    });
}

void ListMediaFiles(const std::string& Folder, TStrings* List) {
    if (!List) return;
    const std::string filter = LowerCase(GetLangString("VF_AllFilter"));
    const std::string dir = WideIncludeTrailingBackslash(WideNormalizePath(Folder));
    WalkFolder(dir, "*.*", faAnyFile & ~faDirectory, [&](const TSearchRecW& rec) {
        std::string ext = LowerCase(WideExtractFileExt(rec.Name));
        if (IsFile(rec) && ext.size() > 1 && filter.find(ext + ";") != std::string::npos)
            List->Add(dir + rec.Name);
        return true;
    });
}

std::string FindMatchingFile(const std::string& Folder, const std::string& Reference,
                             const std::string& Ext) {
    const std::string dir = WideIncludeTrailingBackslash(WideNormalizePath(Folder));
    const std::string ref = WideUpperCase(ExtractFileTitle(Reference));
    std::string found;
    WalkFolder(dir, "*.*", faAnyFile & ~faDirectory, [&](const TSearchRecW& rec) {
        if (!IsFile(rec) || !WideSameText(WideExtractFileExt(rec.Name), Ext)) return true;
        if (!Reference.empty()) {
            std::string t = WideUpperCase(ExtractFileTitle(rec.Name));
            // "Film.eng.srt" belongs to "Film.avi": a language tag of four characters.
            bool match = t == ref || (t.size() >= 4 && t.substr(0, t.size() - 4) == ref);
            if (!match) return true;
        }
        found = dir + rec.Name;
        return false;
    });
    return found;
}

// Only a file named after the video belongs to it: another file's subtitles in the same folder
// never come with it.
std::string FindSubtitleFile(const std::string& VideoFileName) {
    static const char* const Exts[] = {".srt", ".ass", ".ssa"};
    const std::string folder = WideExtractFilePath(WideNormalizePath(VideoFileName));
    const std::string reference = WideExtractFileName(VideoFileName);
    if (reference.empty()) return {};
    for (const char* ext : Exts)
        if (std::string f = FindMatchingFile(folder, reference, ext); !f.empty()) return f;
    return {};
}

bool FileNameExistsInFolder(const std::string& Folder, const std::string& FileName) {
    std::string name = WideExtractFileName(WideNormalizePath(FileName));
    return !name.empty() && WideFileExists(WideIncludeTrailingBackslash(WideNormalizePath(Folder)) + name);
}

// ---- drives ----------------------------------------------------------------------------------

int32_t FillDriveList(TStrings* List, TWithLabel Label, TWithDescription Description) {
    if (!List) return 0;
    List->Clear();
    for (const shell::TDriveInfo& d : shell::ListDrives())
        List->Add(Decorated(d.Root, Label, Description));
    return List->Count();
}

// Optical drives come from the block devices, so that a drive without a disc is offered too.
int32_t FillOpticalDriveList(TStrings* List, TWithLabel Label, TWithDescription Description) {
    if (!List) return 0;
    List->Clear();
    for (const shell::TDriveInfo& d : shell::ListOpticalDrives())
        List->Add(Decorated(d.Root, Label, Description));
    return List->Count();
}

std::string GetVolumeLabel(const std::string& Drive) {
    return shell::VolumeLabelOf(Drive);
}

std::string GetDriveDescription(const std::string& Drive) {
    TQzBurnDeviceInfo info;
    if (!QueryDevice(Drive, info)) return {};
    return Field(info.Vendor, sizeof info.Vendor) + " " + Field(info.Product, sizeof info.Product) + " " +
           Field(info.Revision, sizeof info.Revision);
}

bool IsDiscWriter(const std::string& Drive) {
    TQzBurnDeviceInfo info;
    if (!QueryDevice(Drive, info)) return false;
    return info.WriteCDR || info.WriteCDRW || info.WriteDVDR || info.WriteDVDRAM || info.WriteDVDPlusR ||
           info.WriteDVDPlusRW || info.WriteBD;
}

bool IsOpticalDrivePath(const std::string& Path) {
    return !Path.empty() && shell::DriveTypeOf(WideNormalizePath(Path)) == shell::TDriveType::Optical;
}

int64_t GetDiskFreeMB(const std::string& Path) {
    std::string p = WideNormalizePath(Path);
    if (p.size() < 2 || p[0] != '/' || p[1] == '/') return -1;
    shell::TDiskSpace space;
    if (!shell::GetDiskSpace(shell::MountPointOf(p), space)) return 0;
    return static_cast<int64_t>(space.Available / 1048576u);
}

std::string DriveLetterFromVolumeBroadcast(const shell::DEV_BROADCAST_HDR* Header) {
    if (!Header || Header->dbch_devicetype != shell::DBT_DEVTYP_VOLUME) return {};
    const auto* volume = reinterpret_cast<const shell::DEV_BROADCAST_VOLUME*>(Header);
    if (volume->dbcv_size < sizeof(shell::DEV_BROADCAST_VOLUME)) return {};
    return Field(volume->dbcv_root, sizeof volume->dbcv_root);
}
