#include "foundation/Log.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "foundation/ProgramPath.h"
#include "media/log/QZLog.h"
#include "rtl/SysUtils.h"

namespace {

struct TLogLibrary {
    TQZLogInit Init = nullptr;
    TQZLog Log = nullptr;
    TQZLogSetProgramFolder SetProgramFolder = nullptr;
};

std::mutex LibraryLock;
bool LibraryTried = false;
TLogLibrary Library;

// Loaded once, by absolute path from the program folder.
const TLogLibrary& LogLibrary() {
    std::lock_guard<std::mutex> guard(LibraryLock);
    if (!LibraryTried) {
        LibraryTried = true;
        std::string path = ProgramFolder() + "QZ_Log.so";
        if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            Library.Init = reinterpret_cast<TQZLogInit>(::dlsym(handle, "QZLogInit"));
            Library.Log = reinterpret_cast<TQZLog>(::dlsym(handle, "QZLog"));
            Library.SetProgramFolder =
                reinterpret_cast<TQZLogSetProgramFolder>(::dlsym(handle, "QZLogSetProgramFolder"));
        }
    }
    return Library;
}

// In use while some open of the file holds a write lock on it (the log library holds one).
bool FileHeldOpen(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    bool inUse = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return inUse;
}

} // namespace

std::string ChooseLogFileName(const std::string& fileName, const std::string& folder) {
    std::string name = fileName.empty() ? std::string("Log.txt") : fileName;
    size_t dot = name.rfind('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string(".txt") : name.substr(dot);
    for (int counter = 1; FileHeldOpen(folder + name); ++counter)
        name = Format("%s(%d)%s", {base, counter, ext});
    return name;
}

void LogInit(const std::string& fileName, int32_t setting1, int32_t setting2, int32_t setting3) {
    const TLogLibrary& lib = LogLibrary();
    if (!lib.Init) return;
    std::string folder = ProgramFolder();
    // The library writes where this front end looked for a free name.
    if (lib.SetProgramFolder) lib.SetProgramFolder(folder.c_str());
    std::string name = ChooseLogFileName(fileName, folder + "Log/");
    lib.Init(name.c_str(), setting1, setting2, setting3);
}

void WriteLog(const std::string& line) {
    const TLogLibrary& lib = LogLibrary();
    if (lib.Log) lib.Log(line.c_str());
}

void WriteLogA(const std::string& line) { WriteLog(line); }
