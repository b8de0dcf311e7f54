#pragma once
// What the main window checks before a conversion starts, apart from its controls: the output
// folder (an absolute path that exists or can be made, and can be written to), output names that
// two tasks share, the estimated size against the free space of the folder's drive. The free
// space can be answered by a test in place of the system.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class TMediaTask;
class TMediaTaskList;
} // namespace engine

enum class TFolderCheck { Ok, Invalid, CannotCreate, ReadOnly };
enum class TCreateMissing { No, Yes };
enum class TWriteCheck { No, Yes };

// The trimmed folder text judged: relative paths are invalid (a Unix folder has no drive); a
// missing folder is made with its parents when asked; a folder that cannot take a new file is
// read-only (tried only when asked).
TFolderCheck CheckOutputFolderPath(const std::string& Folder, TCreateMissing Create,
                                   TWriteCheck Write = TWriteCheck::Yes);

// Bytes free to this user on the drive that holds the folder; 0 when it cannot be asked.
int64_t OutputFreeBytes(const std::string& Folder);
using TFreeSpaceQuery = int64_t (*)(const std::string& Folder);
void SetFreeSpaceQuery(TFreeSpaceQuery Query); // nullptr: the system's

// A task's estimate (0 when excluded; doubled for MPEG-1/2 video, whose estimate runs low) plus
// its children's, recursively.
int64_t EstimateTaskSize(engine::TMediaTask* Task);
int64_t EstimateOutputSize(const engine::TMediaTaskList* Roots);
// A root task that takes part and whose source cannot tell its size.
bool HasUnknownSizeTask(const engine::TMediaTaskList* Roots);

// The first output name that two tasks taking part (at any level) would both write, compared
// without regard to case; empty when every output has its own name.
std::string FindSharedOutputName(const engine::TMediaTaskList* Roots);

// How many tasks other than Task (at any level, taking part or not) write the output Name,
// compared without regard to case.
int CountOutputNameUses(const engine::TMediaTaskList* Roots, const engine::TMediaTask* Task,
                        const std::string& Name);

// The first "<Base>(<n>)<Ext>" (Base<Ext> itself first) that no task other than Task writes and
// that Taken does not refuse.
std::string FirstFreeOutputName(const engine::TMediaTaskList* Roots, const engine::TMediaTask* Task,
                                const std::string& Base, const std::string& Ext,
                                const std::function<bool(const std::string& Name)>& Taken = {});

// The files that already exist where the task would write: its output file and, when the output
// is split, each of its part names that exists.
std::vector<std::string> ExistingTargets(engine::TMediaTask* Task);

// Every task taking part whose output (or one of its parts) is a file some task reads (a source,
// a subtitle or a watermark picture, reached by any path) gets the first free name instead: one
// that no other task writes and that names no existing file. Returns the tasks renamed.
std::vector<engine::TMediaTask*> RenameOutputsOverReadFiles(const engine::TMediaTaskList* Roots);
