#include "workspace/batch/ConvertStart.h"

#include <fcntl.h>
#include <unistd.h>

#include <set>

#include "engine/MediaLibs.h"
#include "engine/MediaTaskPro.h"
#include "foundation/WideFileUtils.h"
#include "rtl/SysUtils.h"
#include "shell/Drives.h"
#include "shell/Mounts.h"

namespace {
TFreeSpaceQuery GFreeSpace = nullptr;

int64_t SystemFreeBytes(const std::string& Folder) {
    shell::TDiskSpace space;
    if (!shell::GetDiskSpace(shell::MountPointOf(Folder), space)) return 0;
    return static_cast<int64_t>(space.Available);
}

// A new file can be made in the folder: tried with a private name that is removed at once.
bool CanWriteIn(const std::string& Folder) {
    std::string probe = WideIncludeTrailingBackslash(Folder) + ".vc-write-test-" + std::to_string(::getpid());
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// The video FourCC is one of the MPEG-1/2 codes.
bool IsMpegVideoCode(const engine::TMediaTask* Task) {
    if (!Task || !Task->EncodeParams()) return false;
    const std::string v = engine::FourCCToStr(Task->EncodeParams()->GetParams()[0]);
    const std::string u = UpperCase(v);
    return u == "MP2V" || u == "MP1V" || v == "HMP2" || v == "mpg1" || v == "MP2A";
}

void CollectOutputs(const engine::TMediaTaskList* List, std::set<std::string>& Seen, std::string& Shared,
                    int Depth) {
    if (!List || Depth > 8) return;
    for (engine::TMediaTask* t : *List) {
        if (!Shared.empty()) return;
        if (!t->Merged && !t->OutputName.empty() && !Seen.insert(t->OutputName).second)
            Shared = t->OutputName;
        CollectOutputs(t->GetChildList(), Seen, Shared, Depth + 1);
    }
}
} // namespace

TFolderCheck CheckOutputFolderPath(const std::string& Folder, TCreateMissing Create, TWriteCheck Write) {
    const std::string f = Trim(Folder);
    if (f.empty() || f[0] != '/') return TFolderCheck::Invalid;
    if (!WideDirectoryExists(f)) {
        if (Create == TCreateMissing::No || !WideForceDirectories(f)) return TFolderCheck::CannotCreate;
    }
    return Write == TWriteCheck::No || CanWriteIn(f) ? TFolderCheck::Ok : TFolderCheck::ReadOnly;
}

int64_t OutputFreeBytes(const std::string& Folder) {
    return GFreeSpace ? GFreeSpace(Folder) : SystemFreeBytes(Folder);
}

void SetFreeSpaceQuery(TFreeSpaceQuery Query) {
    GFreeSpace = Query;
}

int64_t EstimateTaskSize(engine::TMediaTask* Task) {
    if (!Task) return 0;
    int64_t size = 0;
    if (!Task->Merged) {
        size = Task->EstimateOutputSize();
        if (IsMpegVideoCode(Task)) size *= 2;
    }
    if (engine::TMediaTaskList* children = Task->GetChildList())
        for (engine::TMediaTask* c : *children)
            size += EstimateTaskSize(c);
    return size;
}

int64_t EstimateOutputSize(const engine::TMediaTaskList* Roots) {
    int64_t size = 0;
    if (Roots)
        for (engine::TMediaTask* t : *Roots)
            size += EstimateTaskSize(t);
    return size;
}

bool HasUnknownSizeTask(const engine::TMediaTaskList* Roots) {
    if (!Roots) return false;
    for (engine::TMediaTask* t : *Roots) {
        engine::TMediaTaskMediaSource* s = t->Merged ? nullptr : t->GetSource();
        if (s && s->HasStreamFlag2()) return true;
    }
    return false;
}

std::string FindSharedOutputName(const engine::TMediaTaskList* Roots) {
    std::set<std::string> seen;
    std::string shared;
    CollectOutputs(Roots, seen, shared, 0);
    return shared;
}

namespace {
int CountUses(const engine::TMediaTaskList* List, const engine::TMediaTask* Task, const std::string& Name,
              int Depth) {
    if (!List || Depth > 8) return 0;
    int n = 0;
    for (engine::TMediaTask* t : *List) {
        if (t != Task && t->OutputName == Name) ++n;
        n += CountUses(t->GetChildList(), Task, Name, Depth + 1);
    }
    return n;
}
} // namespace

int CountOutputNameUses(const engine::TMediaTaskList* Roots, const engine::TMediaTask* Task,
                        const std::string& Name) {
    return CountUses(Roots, Task, Name, 0);
}
