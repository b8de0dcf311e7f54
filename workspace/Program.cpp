// Entry point of the program. Until the windows exist it checks the libraries and says so.
#include <cstdio>

#include "rtl/SysUtils.h"

int main(int argc, char** argv) {
    (void)argc;
    std::printf("%s\n", Format("%s: ready", {argv[0]}).c_str());
    return 0;
}
