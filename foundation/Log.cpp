#include "foundation/Log.h"

#include <mutex>

#include "foundation/WideFileUtils.h"
#include "media/log/QZLog.h"
#include "rtl/DynLibs.h"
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
        if (HMODULE module = LoadLibrary(GetAppFileName("QZ_Log.so"))) {
            Library.Init = reinterpret_cast<TQZLogInit>(GetProcAddress(module, "QZLogInit"));
            Library.Log = reinterpret_cast<TQZLog>(GetProcAddress(module, "QZLog"));
            Library.SetProgramFolder =
                reinterpret_cast<TQZLogSetProgramFolder>(GetProcAddress(module, "QZLogSetProgramFolder"));
        }
    }
    return Library;
}

} // namespace

std::string ChooseLogFileName(const std::string& fileName, const std::string& folder) {
    std::string name = fileName.empty() ? std::string("Log.txt") : fileName;
    size_t dot = name.rfind('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string(".txt") : name.substr(dot);
    for (int counter = 1; WideFileInUse(folder + name); ++counter)
        name = Format("%s(%d)%s", {base, counter, ext});
    return name;
}

void LogInit(const std::string& fileName, int32_t setting1, int32_t setting2, int32_t setting3) {
    const TLogLibrary& lib = LogLibrary();
    if (!lib.Init) return;
    std::string folder = GetAppDataFolder(TAppDataKind::State);
    // The library writes where this front end looked for a free name.
    if (lib.SetProgramFolder) lib.SetProgramFolder(folder.c_str());
    std::string name = ChooseLogFileName(fileName, folder + "Log/");
    lib.Init(name.c_str(), setting1, setting2, setting3);
}

void WriteLog(const std::string& line) {
    const TLogLibrary& lib = LogLibrary();
    if (lib.Log) lib.Log(line.c_str());
}

void WriteLogA(const std::string& line) {
    WriteLog(line);
}
