#pragma once
// A helper program run by argument vector (no shell), its messages read line by line while it
// runs, stopped on request; never left running when the object goes.
#include <sys/types.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace dvdbuild {

class TChildProcess {
public:
    TChildProcess() = default;
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;
    ~TChildProcess();

    // Standard input from inFile and output to outFile ("" for /dev/null); its messages (both
    // the error channel and, when outFile is "", the output) come to Run's line handler.
    // It runs in workFolder when one is given, so the names it is handed can be relative.
    // False with Error() set when the program cannot be started.
    bool Start(const std::vector<std::string>& argv, const std::string& inFile = {},
               const std::string& outFile = {}, const std::string& workFolder = {});
    // Reads messages until the program ends. onLine gets every line; keepGoing is asked
    // between reads and a false answer stops the program. True when it ended with status 0.
    bool Run(const std::function<void(const std::string&)>& onLine, const std::function<bool()>& keepGoing);
    void Kill();

    const std::string& Error() const { return FError; }
    // The last lines it wrote, for error messages.
    std::string Tail() const;

private:
    pid_t FPid = -1;
    int FOut = -1;
    std::string FError;
    std::deque<std::string> FTail;
};

} // namespace dvdbuild
