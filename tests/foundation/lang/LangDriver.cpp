// Starts like the program does with respect to languages: the command line, the built-in
// forms, then InitLanguages, which may write a language or forms file and end.
#include <cstdio>

#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"

void RegisterLangTestForms();

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    RegisterLangTestForms();
    int32_t n = InitLanguages(GetAppFileNameW("Languages/*.dat"));
    std::printf("languages: %d\n", n);
    return 3;
}
