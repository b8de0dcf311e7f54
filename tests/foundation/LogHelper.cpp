// A second copy of the program for the log tests: opens the log of the program folder given
// as argument 1, writes argument 2 as one line, says "ready" and holds the log until its
// input closes.
#include <cstdio>
#include <unistd.h>

#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    SetAppFolderOverride(argv[1]);
    LogInit(argc > 3 ? argv[3] : "", -1, 0, 0);
    WriteLog(argv[2]);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    return 0;
}
