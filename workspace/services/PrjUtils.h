#pragma once
// Project helpers every window of the workspace and the DVD windows call: start-up, product
// identity, user folders, configuration values (some stored scrambled), time and number texts,
// DVD folders, media and subtitle files, drives, and a few system services. No state of their
// own: each works on its arguments, MainConfig and the system.
//
// Drives are mount points: a "drive" is the mount point (or, for an optical drive without a
// disc, its device), and a path's drive is the mount point that holds it.
#include <cstdint>
#include <string>
#include <vector>

#include "win/WinTypes.h"
#include "workspace/services/Unscramble.h"

class TStrings;
class TControl;
class TWinControl;
class TCustomCombo;
class TCustomForm;
enum class TFolderPurpose; // vcl/Dialogs.h
namespace shell {
struct DEV_BROADCAST_HDR;
}

// ---- start-up --------------------------------------------------------------------------------
int32_t LoadLanguages();
bool ApplyConfigLanguage();
bool LoadConfigSkin();
bool LoadSkin(const std::string& SkinName);

// ---- product identity ------------------------------------------------------------------------
extern const char* const DefaultProductFullName;
extern const char* const DefaultProductShortName;

enum class TProductName { Short, Full };
std::string GetProductID();
std::string GetProductName(TProductName Which);
// "%d.%d.%d" of the file's version; "0.0.0" without one.
std::string GetFileVersionStr3(const std::string& FileName);
std::string GetAppVersionStr();
std::string GetProductVersion();

// ---- folders (no trailing "/" unless said) ----------------------------------------------------
enum class TCreate { No, Yes };
// The documents folder + "/" + the product's full name (made, one level, with TCreate::Yes);
// the program folder when there is no documents folder.
std::string GetUserDataFolder(TCreate Create);
std::string GetUserDataPath(const std::string& Name);
std::string GetDefaultOutputPath();
std::string GetOutputPath();
// The configured temporary folder when it exists or can be made; else the default one.
std::string GetTempFolder();
// The system's temporary folder + "PellmanTemp/" (not made here).
std::string GetDefaultTempFolder();
// Appends "/" unless the path, trimmed of blanks, ends with one (or with "\").
void EnsureTrailingBackslash(std::string& Path);

// ---- configuration values --------------------------------------------------------------------
std::string ReadRecentProfile();
void WriteRecentProfile(const std::string& Text);
bool GetUpdateFlag();
int32_t GetProcessorCount();
// "System" "CPUCores" when 1 or more; else the processor count, written back.
int32_t GetCPUCores();
std::string GetCodeKey();
// Empty without a key; the value itself is not read then.
std::string ReadScrambledConfig(const std::string& Section, const std::string& Key);
std::string ReadProfileFilter();

// ---- texts -----------------------------------------------------------------------------------
std::string SecondsToTimeStr(uint32_t Seconds);
uint32_t TimeStrToSeconds(const std::string& Text);
// A frame rate as "0.##": at most two decimals, no trailing zeros (29.97, 25, 23.5).
std::string FrameRateToStr(double Rate);
std::string SpacesToZeros(const std::string& Text);
std::string ExtractNumberText(const std::string& Text);
bool IsBlankStr(const std::string& Text);
std::string ExtractFileTitle(const std::string& FileName);
std::string RemoveInvalidFileNameChars(const std::string& Text);
// The title of a disc drive, ISO image, DVD folder or IFO file.
std::string GetSourceTitle(const std::string& Path);

// The open dialog's filter when the language has none for video files.
inline constexpr const char* DefaultVideoFilter =
    "All supported Video formats|*.avi; *.mp4; *.mpg; *.mpeg; *.vob; *.3gp; *.wmv; *.asf; *.rm; *.rmvb; "
    "*.dat; "
    "*.mov; *.flv; *.mp3; *.wav; *.m4a; *.wma; *.m2ts; *.tp; *.trp; *.ts|High-definition files ( *.ts; "
    "*.m2ts; "
    "*.tp; *.trp)|*.ts;*.m2ts; *.tp; *.trp|AVI Video files (*.avi)|*.avi|MPEG4 files (*.mp4)|*.mp4|MPEG "
    "files "
    "(*.mpg; *.mpeg)|*.mpg; *.mpeg|3GP files (*.3gp)|*.3gp|Windows Media Video (*.wmv; *.asf)|*.wmv; "
    "*.asf|Real Media files (*.rm, *.rmvb)|*.rm; *.rmvb|Video CD files (*.dat)|*.dat|Quick Time files "
    "(*.mov)|*.mov|Flash Video files (*.flv)|*.flv|Music files (*.mp3; *.wav; *.m4a; *.wma)|*.mp3; *.wav; "
    "*.m4a; *.wma|All files (*.*)|*.*";

// ---- files and folders -----------------------------------------------------------------------
void GetDVDFolderIFOFiles(const std::string& Folder, TStrings* List);
// Files of the folder (not its sub-folders) whose extension the language's "VF_AllFilter"
// lists; a name without an extension is never taken.
void ListMediaFiles(const std::string& Folder, TStrings* List);
std::string FindSubtitleFile(const std::string& VideoFileName);
std::string FindMatchingFile(const std::string& Folder, const std::string& Reference, const std::string& Ext);
bool FileNameExistsInFolder(const std::string& Folder, const std::string& FileName);

// ---- drives ----------------------------------------------------------------------------------
enum class TWithLabel { No, Yes };
enum class TWithDescription { No, Yes };
int32_t FillDriveList(TStrings* List, TWithLabel Label, TWithDescription Description);
int32_t FillOpticalDriveList(TStrings* List, TWithLabel Label, TWithDescription Description);
std::string GetVolumeLabel(const std::string& Drive);
// Vendor, product and revision from the burner library; empty when it cannot tell.
std::string GetDriveDescription(const std::string& Drive);
// True when the burner library reports any write capability for the drive.
bool IsDiscWriter(const std::string& Drive);
bool IsOpticalDrivePath(const std::string& Path);
// Whole MiB free to the caller on the drive of an absolute path; -1 for a path without a drive
// (relative, network "//server/share"); 0 when the drive cannot be asked.
int64_t GetDiskFreeMB(const std::string& Path);
// The drive of a volume broadcast (its mount point); empty for other broadcasts.
std::string DriveLetterFromVolumeBroadcast(const shell::DEV_BROADCAST_HDR* Header);

// ---- system ----------------------------------------------------------------------------------
bool ShutdownComputer();
bool ShellOpen(const std::string& Target);
// The folder picker; Options as the callers pass them (1 new-folder button, 2 edit box, 8 new
// style, 32 checks a typed name). True with the chosen folder in Folder. Each purpose starts in
// the folder last chosen for it.
bool SelectDirectory(const std::string& Caption, const std::string& Root, std::string& Folder, int Options,
                     TWinControl* Owner);
bool SelectDirectory(const std::string& Caption, const std::string& Root, std::string& Folder, int Options,
                     TWinControl* Owner, TFolderPurpose Purpose);
// Ends this user's processes whose executable is Name ("Duziva.exe" also matches "Duziva"),
// by process id; true when the last one was ended.
bool KillProcessByName(const std::string& Name);
void DelayWithMessages(uint32_t Milliseconds);
// The system's message box with its MB_ flags, shown as the program's skinned box; the answer is
// IDOK, IDCANCEL, IDYES or IDNO, 0 when no box could be shown.
int ShowMessageBoxW(HWND Owner, const std::string& Text, const std::string& Caption, uint32_t Flags);
void EnableControlsExcept(TWinControl* Parent, bool Enabled, const std::vector<TControl*>& Except);
bool ControlInList(TControl* Control, const std::vector<TControl*>& List);
// Widens the combo box's drop-down list to its longest row (never narrower than the box); called
// as the list drops, when its rows are known.
void FitDropDownToRows(TCustomCombo* Box);
// A window of the program goes to the task bar through the main window it had disabled; where
// nothing could give the program back (no window manager), everything stays.
void MinimizeThroughMainForm(TCustomForm* Main);
