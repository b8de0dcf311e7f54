#include "shell/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "shell/UserFolders.h"

namespace shell {

namespace {
std::string SafeFileName(const std::string& name) {
    std::string out;
    for (char c : name)
        out.push_back(c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32 ? '_' : c);
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    return out.substr(0, 200);
}
} // namespace

TNamedMutex::TNamedMutex(const std::string& Name) {
    std::string dir = GetRuntimeFolder();
    if (dir.empty()) return;
    FFileName = dir + "/" + SafeFileName(Name) + ".lock";
    FFd = ::open(FFileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (FFd < 0) return;
    if (::flock(FFd, LOCK_EX | LOCK_NB) == 0)
        FOwned = true;
    else
        FAlreadyExists = true;
}

TNamedMutex::~TNamedMutex() {
    Release();
    if (FFd >= 0) ::close(FFd);
}

void TNamedMutex::Release() {
    if (FOwned && FFd >= 0) ::flock(FFd, LOCK_UN);
    FOwned = false;
}

} // namespace shell
