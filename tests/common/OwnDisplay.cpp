// Linked into the programs whose cases map windows and read the screen back: each case runs on
// an X server of its own, so such cases can run side by side without covering each other's
// windows or moving each other's pointer. Listing the cases needs no server.
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/common/PrivateDisplay.h"

namespace {

bool ListingOnly() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string args(std::istreambuf_iterator<char>(in), {});
    return args.find("--gtest_list_tests") != std::string::npos;
}

struct TOwnDisplay {
    std::optional<TPrivateDisplay> Display;
    TOwnDisplay() {
        if (!ListingOnly()) Display.emplace(); // without Xvfb the case keeps the display it was given
    }
};

const TOwnDisplay OwnDisplay;

} // namespace
