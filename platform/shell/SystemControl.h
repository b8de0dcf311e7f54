#pragma once
// The calls that reach outside the program: ending another process and powering the computer
// off. They go through one interface so that tests put a recorder in its place and never
// reach the system.
#include <sys/types.h>

#include <string>
#include <vector>

namespace shell {

class ISystemControl {
public:
    virtual ~ISystemControl() = default;
    // Ends the process at once; true when it was ended.
    virtual bool TerminateProcess(pid_t Pid) = 0;
    // Powers the computer off without asking the user; true when the request was accepted.
    virtual bool PowerOff() = 0;
};

// The interface in use: the system's own unless one was set. SetSystemControl(nullptr)
// restores the system's; the caller keeps ownership of what it sets.
ISystemControl& SystemControl();
void SetSystemControl(ISystemControl* Control);

// A process of this user, from the process table.
struct TProcessInfo {
    pid_t Pid = 0;
    std::string Exe;  // the executable's path; argv[0] when the link cannot be read
    std::string Name; // the kernel's short name
};

// The processes of the calling user (real user id), this process left out.
std::vector<TProcessInfo> ListUserProcesses();

// Runs a program by argument vector (no shell), waits for it and gives its exit status; -1
// when it could not be started or did not end normally.
int RunProgram(const std::vector<std::string>& Argv);

} // namespace shell
