#pragma once
// Folders of this checkout and build tree, for tests and benchmarks (given to their programs
// by the build with -include). They live in one generated source of the tree instead of the
// compiler's command line, so a fresh clone at another path still finds its objects in ccache.
namespace vctest {
const char* SourceDir();  // the checkout
const char* BinaryDir();  // the build tree
const char* ProgramDir(); // the program's folder in the build tree
const char* ScreensDir(); // where screen tests leave their shots
} // namespace vctest

#define VC_SOURCE_DIR (::vctest::SourceDir())
#define VC_BINARY_DIR (::vctest::BinaryDir())
#define VC_PROGRAM_DIR (::vctest::ProgramDir())
#define VC_SCREENS_DIR (::vctest::ScreensDir())
