// Language files: the header, strings and the nodes the translator looks up.
#include "FuzzInput.h"
#include "foundation/LangMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string path = FuzzInputFile(Data, Size, ".dat");
    try {
        TLanguageItem item(nullptr, path);
        if (item.Load()) {
            item.GetString("Caption", "");
            item.GetString("Form1.Button1.Caption", "x");
            item.SelectNode("//Form1");
        }
    } catch (const Exception&) {
    }
    return 0;
}
