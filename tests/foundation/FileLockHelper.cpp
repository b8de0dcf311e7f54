// Holds a file open in a second process: "write" (write access, others may only read) or
// "read" (read access, others may read). Prints "ready" and waits until its input closes.
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "foundation/WideFileUtils.h"
#include "rtl/Streams.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    uint32_t mode = std::strcmp(argv[2], "write") == 0 ? (fmOpenWrite | fmShareDenyWrite)
                                                       : (fmOpenRead | fmShareDenyWrite);
    int fd = WideFileOpen(argv[1], mode);
    if (fd < 0) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    WideFileClose(fd);
    return 0;
}
