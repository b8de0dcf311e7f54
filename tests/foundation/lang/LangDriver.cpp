// Starts like the program does with respect to languages: the command line, the built-in
// forms, then InitLanguages, which may write a language or forms file and end.
#include <cstdio>

#include "foundation/BuiltInForms.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"

void RegisterLangTestForms();

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    RegisterLangTestForms();
    // Entries that are no forms: another signature, a name not starting with "T".
    static const uint8_t notForm[] = {'X', 'P', 'F', '0', 0};
    static const TBuiltInForm others[] = {{"TNOTAFORM", notForm, sizeof notForm}};
    RegisterBuiltInForms(others, 1);
    if (const TBuiltInForm* f = FindBuiltInForm("TLTFORM")) {
        static TBuiltInForm lower[] = {{"xlower", nullptr, 0}};
        lower[0].Data = f->Data;
        lower[0].Size = f->Size;
        RegisterBuiltInForms(lower, 1);
    }
    int32_t n = InitLanguages(GetAppFileNameW("Languages/*.dat"));
    std::printf("languages: %d\n", n);
    return 3;
}
