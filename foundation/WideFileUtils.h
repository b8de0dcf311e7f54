#pragma once
// The one layer through which the system creates, opens, finds, moves and deletes files and
// folders, splits and joins paths, reads its command line, opens documents with the desktop
// and reads file versions. Names are UTF-8; "/" separates folders and a "\" in a name read
// from outside is taken as "/".
//
// Sharing: POSIX has no share modes, so the program's writers mark files with open file
// description locks. WideFileCreate, and WideFileOpen with write access and a share mode that
// keeps others from writing, hold a write lock on the whole file; WideFileOpen with read access
// and such a share mode holds a read lock. A file is in use (WideFileInUse) while some open
// file description holds a write lock on it. The log library follows the same convention.
#include <time.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/DynLibs.h"
#include "rtl/SysUtils.h"
#include "rtl/Types.h"

// The platform offers the wide calls; the list views draw double-buffered. Both always hold.
inline constexpr bool IsWinNT = true;
inline constexpr bool IsWinXPOrLater = true;

inline constexpr int INVALID_HANDLE_VALUE = -1;
inline constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Attribute values.
enum : uint32_t {
    faReadOnly = 0x01,
    faHidden = 0x02,  // names beginning with "."
    faSysFile = 0x04, // devices, pipes and sockets
    faDirectory = 0x10,
    faArchive = 0x20, // every regular file
    faAnyFile = 0x3F,
};

// WideMoveFile flags.
enum : uint32_t {
    MOVEFILE_REPLACE_EXISTING = 1,
    MOVEFILE_COPY_ALLOWED = 2,
    MOVEFILE_DELAY_UNTIL_REBOOT = 4,
    MOVEFILE_WRITE_THROUGH = 8,
};

// ---- Files and folders -----------------------------------------------------------------------

// A file descriptor, or INVALID_HANDLE_VALUE (errno tells why; EBUSY when another holder's
// lock stands in the way).
int WideFileCreate(const std::string& Name);
int WideFileOpen(const std::string& Name, uint32_t Mode);
void WideFileClose(int Handle);
bool WideCreateDir(const std::string& Name);
bool WideRemoveDir(const std::string& Name);
bool WideDeleteFile(const std::string& Name);
// EInOutError "Unable to create directory" (code 3) for an empty name.
bool WideForceDirectories(const std::string& Dir);
// The full path: relative names are taken from the current folder, "." and ".." folded.
std::string WideExpandFileName(const std::string& Name);
uint32_t WideFileGetAttr(const std::string& Name);
bool WideFileExists(const std::string& Name);
bool WideDirectoryExists(const std::string& Name);
bool WideFileInUse(const std::string& Name);
// An empty NewName with MOVEFILE_DELAY_UNTIL_REBOOT asks for a deletion at the next restart,
// which this platform does not offer: False with ENOTSUP.
bool WideMoveFile(const std::string& OldName, const std::string& NewName, uint32_t Flags);
// Recursive deletes never follow a symbolic link: a link is removed, never what it points
// at, and a Dir that is itself a link is refused.
bool WideClearDirectory(const std::string& Dir, bool Recursive);
bool WideDeleteDirectory(const std::string& Dir, int Retries, bool Recursive);
// The pause between attempts of WideDeleteDirectory (500 ms); tests replace it. Returns the
// previous one.
using TRetryPauseProc = void (*)(uint32_t Ms);
TRetryPauseProc SetRetryPauseProc(TRetryPauseProc Proc);
// The temporary folder with a trailing "/": this user's own folder (mode 0700) inside $TMPDIR
// or /tmp, made when missing.
std::string WideGetTempPath();

// ---- Finding files ---------------------------------------------------------------------------

struct TWin32FindDataW {
    uint32_t dwFileAttributes = 0;
    struct timespec ftCreationTime {}; // the birth time where the file system keeps one
    struct timespec ftLastAccessTime {};
    struct timespec ftLastWriteTime {};
    int64_t nFileSize = 0;
    std::string cFileName;
};

struct TSearchRecW {
    int32_t Time = 0; // last write, local DOS date-time
    int64_t Size = 0;
    uint32_t Attr = 0;
    std::string Name;
    uint32_t ExcludeAttr = 0;
    void* FindHandle = nullptr; // nullptr when closed
    TWin32FindDataW FindData;
};

// Path is a folder and a pattern ("dir/*.xml"; "*" and "?" match without regard to case, and
// "*.*" matches every name). 0, or the errno of the failure (ENOENT when nothing matches).
int WideFindFirst(const std::string& Path, uint32_t Attr, TSearchRecW& F);
int WideFindNext(TSearchRecW& F);
void WideFindClose(TSearchRecW& F);

// ---- File times (local TDateTime values) -----------------------------------------------------

using TFileTime = struct timespec;
TDateTime FileTimeToLocalDateTime(const TFileTime& FileTime);
// Zero on failure.
TFileTime LocalDateTimeToFileTime(TDateTime DateTime);
bool GetFileTimes(const std::string& FileName, TDateTime& Created, TDateTime& Accessed, TDateTime& Modified);
// Each time is optional (nullptr leaves it). The creation time cannot be set here and is
// ignored.
bool SetFileTimesW(const std::string& FileName, const TDateTime* Created, const TDateTime* Accessed,
                   const TDateTime* Modified);

// ---- Paths (positions count from 1) ----------------------------------------------------------

int WideLastDelimiter(std::string_view Delimiters, std::string_view S);
bool WideIsPathDelimiter(std::string_view S, int Index);
std::string WideIncludeTrailingBackslash(std::string_view S);
std::string WideExcludeTrailingBackslash(std::string_view S);
std::string WideChangeFileExt(std::string_view FileName, std::string_view Extension);
// "//server/share" of a network name; for an absolute path the mount point that holds it;
// otherwise "".
std::string WideExtractFileDrive(std::string_view FileName);
std::string WideExtractFilePath(std::string_view FileName);
std::string WideExtractFileDir(std::string_view FileName);
std::string WideExtractFileName(std::string_view FileName);
std::string WideExtractFileExt(std::string_view FileName);
// Turns each "\" into "/".
std::string WideNormalizePath(std::string_view FileName);

// ---- Program folder --------------------------------------------------------------------------

// The program folder with a trailing "/" plus Name.
std::string GetAppFileNameW(const std::string& Name);
std::string GetAppFileName(const std::string& Name);
void GetAppSubFileNameW(const std::string& SubFolder, const std::string& Name, std::string& Folder,
                        std::string& Path);
void GetAppSubFileName(const std::string& SubFolder, const std::string& Name, std::string& Folder,
                       std::string& Path);
// Whether files can be made in the program folder (once installed it is read-only).
bool AppFolderWritable();
enum class TAppDataKind { Config, State };
// Where the program keeps what it writes, with a trailing "/": the program folder while it can
// be written, else "$XDG_CONFIG_HOME/<program>/" for the settings and "$XDG_STATE_HOME/<program>/"
// for the log (made when missing; ~/.config and ~/.local/state by default).
std::string GetAppDataFolder(TAppDataKind Kind);
// The file of a module: nullptr is the program itself.
std::string GetModuleFileNameStr(HMODULE Module);
std::string WideGetModuleFileName(HMODULE Module);
// Tests point the program folder elsewhere; "" goes back to the executable's folder.
void SetAppFolderOverride(const std::string& Folder);

// ---- Command line ----------------------------------------------------------------------------

// Stored once at start by main.
void SetCommandLine(int argc, const char* const* argv);
// A command line as one text, split by WideGetParamStr (the first token is the program).
void SetCommandLine(const std::string& CommandLine);
// Reads the token that starts at or after Pos (0-based) of S: blanks and empty quoted pairs
// before it are skipped, quotes group blanks and are dropped. Returns the index after it.
size_t WideGetParamStr(std::string_view S, size_t Pos, std::string& Token);
int WideParamCount();
std::string WideParamStr(int Index);
bool WideFindCmdLineSwitch(std::string_view Switch, std::string_view Chars, bool IgnoreCase,
                           std::string& Value);

// ---- Desktop and versions --------------------------------------------------------------------

// "open" (or no verb) starts a program with Parameters as its arguments (split as a command line
// is), or opens a document, folder or address with the desktop's opener (xdg-open), which takes
// no parameters; "explore" opens a folder. Both run by argument vector, in Directory when given.
// Returns above 32 on success; 2 for a missing file, 3 for a missing Directory, 31 for another
// verb or when nothing could start. ShowCmd has no meaning here.
intptr_t WideShellExecute(uintptr_t Window, const std::string& Operation, const std::string& FileName,
                          const std::string& Parameters, const std::string& Directory, int ShowCmd);
// Tests replace the opener program; "" restores xdg-open.
void SetShellOpenProgram(const std::string& Program);
// The program's own version (major << 48 | minor << 32 | release << 16 | build), stamped at
// build time from the project's version.
uint64_t ProgramFileVersion();
// ProgramFileVersion for the program's own file; 0 for every other file.
uint64_t WideGetFileVersion(const std::string& Name);

// ---- Small string functions ------------------------------------------------------------------

bool WideCharInSet(char32_t C, std::string_view Set);
const char* PWideCharOrNil(const std::string& S);
std::string WideFormatStr(std::string_view Fmt, const std::vector<TVarRec>& Args);
// Pos counts from 1 and moves past the delimiter that ended the token.
void ExtractToken(std::string_view S, int& Pos, std::string_view Delimiters, std::string& Token);
