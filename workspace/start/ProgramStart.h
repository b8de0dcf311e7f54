#pragma once
// The program's start and stop as one list of named steps: each step's start runs in order,
// then the body (the message loop), then the started steps' stops in reverse order. Every
// start and stop is recorded, so the order can be checked.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shell {
class TNamedMutex;
}

class TStartSequence {
public:
    using TAction = std::function<void()>;
    void Add(const std::string& Name, TAction Start, TAction Stop = nullptr);
    // Runs the starts, the body and the stops. A start that raises skips the later starts
    // and the body; the steps started so far are still stopped, and the exception goes on.
    void Run(const TAction& Body);
    // "start <name>", "run", "stop <name>" in the order they happened.
    const std::vector<std::string>& Trace() const { return FTrace; }
    void Note(const std::string& Entry) { FTrace.push_back(Entry); }

private:
    struct TStep {
        std::string Name;
        TAction Start, Stop;
    };
    std::vector<TStep> FSteps;
    std::vector<std::string> FTrace;
};

// What the program's start needs from the layers the workspace does not link, and from the
// test that stands in for them.
struct TProgramParts {
    TStartSequence::TAction OpenDisplay, CloseDisplay; // the framework on a display
    TStartSequence::TAction NetworkDone;               // the network layer's end
    TStartSequence::TAction CreateMainForm;            // the main window
    TStartSequence::TAction RunMessageLoop;            // until the main window closes
    uint32_t (*Now)() = nullptr;                       // milliseconds; the window clock by default
};

// How long the splash window is shown, with messages pumped, before the main window is made.
inline constexpr uint32_t SplashDelayMs = 100;

// The documented order: OLE, the configuration ("System" "MC" written), the log and its first
// line, the languages, the skin, the display, the translation hooks and built-in forms, the
// splash window, the named mutex, the main window. The body runs the loop and flushes the
// configuration; the stops follow in reverse.
void AddProgramSteps(TStartSequence& Sequence, const TProgramParts& Parts);
// The body: the message loop, then the configuration flushed.
void RunProgramBody(const TProgramParts& Parts);

// The product full name read at start (the log's first line and the mutex name).
const std::string& ProgramFullName();
// The mutex held while the program runs; nil outside.
shell::TNamedMutex* ProgramMutex();

// Sets the allocator up for a batch, first thing in main (unless the environment sets the same).
// Memory a task frees is kept for the next task (blocks up to 32 MB come from the arenas, and
// an arena gives back only what exceeds 256 MB free): memory handed back is faulted in again by
// the next task, page by page. A pooled thread's arena serves one kind of work (see
// PooledThread.h), so the next task of that kind fits into what the last one freed.
void TuneAllocator();
// Lets the run-time translation reach the open forms and their controls.
void InstallTranslationHooks();
void RemoveTranslationHooks();
// Registers every built-in form once; the language and forms file switches export them.
void RegisterProgramForms();
// Built-in forms, and form files beside the program that replace them.
void InstallFormLoaders();
