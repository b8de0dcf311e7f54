#include "TestPause.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

void TestPausePoint(const char* Point) {
    static const char* const setting = std::getenv("VC_TEST_PAUSE");
    if (!setting) return;
    const size_t length = std::strlen(Point);
    if (std::strncmp(setting, Point, length) != 0 || setting[length] != ':') return;
    const int fd = open(setting + length + 1, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
    for (;;)
        pause();
}
