#include "workspace/batch/ConvertStart.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <set>

#include "engine/MediaLibs.h"
#include "engine/MediaTaskPro.h"
#include "foundation/WideFileUtils.h"
#include "rtl/OutputFiles.h"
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

std::string FirstFreeOutputName(const engine::TMediaTaskList* Roots, const engine::TMediaTask* Task,
                                const std::string& Base, const std::string& Ext,
                                const std::function<bool(const std::string& Name)>& Taken) {
    std::string name = Base + Ext;
    for (int n = 1; CountOutputNameUses(Roots, Task, name) > 0 || (Taken && Taken(name)); ++n)
        name = SafeFormat("%s(%d)", {Base, n}) + Ext;
    return name;
}

namespace {
bool WritesParts(engine::TMediaTask* Task) {
    // A merge's output is never split (it has no edits of its own).
    engine::TMediaTaskEditParams* edit = Task->GetEditParams();
    return edit && edit->SplitMode != engine::smNone;
}

// Every file the tasks of the list read, with their children's and clips' (at any level).
void CollectReadFiles(const engine::TMediaTaskList* List, std::vector<TFileId>& Ids, int Depth) {
    if (!List || Depth > 8) return;
    auto add = [&](const std::string& Path) {
        if (std::optional<TFileId> id = FileIdOf(Path)) Ids.push_back(*id);
    };
    for (engine::TMediaTask* t : *List) {
        if (t->Kind() != engine::tkMerge)
            if (engine::TMediaTaskMediaSource* s = t->GetSource()) add(s->FileName);
        if (engine::TMediaTaskEditParams* edit = t->GetEditParams()) {
            if (!edit->SubtitleFile.empty()) add(edit->SubtitleFile);
            if (!edit->WatermarkFile.empty()) add(edit->WatermarkFile);
        }
        CollectReadFiles(t->GetChildList(), Ids, Depth + 1);
    }
}

// The files a task writing Output would write: the output, and its existing parts when split.
std::vector<std::string> TargetsOf(const std::string& Output, bool Parts) {
    std::vector<std::string> targets;
    if (WideFileExists(Output)) targets.push_back(Output);
    if (Parts)
        for (std::string& p : ExistingPartFiles(Output))
            targets.push_back(std::move(p));
    return targets;
}

void RenameOverReadFiles(const engine::TMediaTaskList* Roots, const engine::TMediaTaskList* List,
                         const std::vector<TFileId>& Read, std::vector<engine::TMediaTask*>& Renamed,
                         int Depth) {
    if (!List || Depth > 8) return;
    auto isRead = [&](const std::string& Path) {
        const std::optional<TFileId> id = FileIdOf(Path);
        return id && std::find(Read.begin(), Read.end(), *id) != Read.end();
    };
    for (engine::TMediaTask* t : *List) {
        RenameOverReadFiles(Roots, t->GetChildList(), Read, Renamed, Depth + 1);
        if (t->Merged || t->OutputName.empty()) continue;
        const bool parts = WritesParts(t);
        const std::vector<std::string> targets = TargetsOf(t->GetOutputFileName(), parts);
        if (std::none_of(targets.begin(), targets.end(), isRead)) continue;
        const std::string folder = WideExtractFilePath(t->GetOutputFileName());
        const std::string leaf = WideExtractFileName(t->GetOutputFileName());
        const std::string ext = WideExtractFileExt(leaf);
        t->OutputName =
            FirstFreeOutputName(Roots, t, WideChangeFileExt(leaf, ""), ext, [&](const std::string& Name) {
                return !TargetsOf(folder + Name, parts).empty();
            });
        Renamed.push_back(t);
    }
}
} // namespace

std::vector<std::string> ExistingTargets(engine::TMediaTask* Task) {
    return Task ? TargetsOf(Task->GetOutputFileName(), WritesParts(Task)) : std::vector<std::string>();
}

std::vector<engine::TMediaTask*> RenameOutputsOverReadFiles(const engine::TMediaTaskList* Roots) {
    std::vector<TFileId> read;
    CollectReadFiles(Roots, read, 0);
    std::vector<engine::TMediaTask*> renamed;
    if (!read.empty()) RenameOverReadFiles(Roots, Roots, read, renamed, 0);
    return renamed;
}
