// XML form files read into a component.
#include "FuzzInput.h"
#include "foundation/XFormReader.h"
#include "rtl/Component.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string path = FuzzInputFile(Data, Size, ".xfm");
    TComponent root(nullptr);
    try {
        ReadXFormFile(path, &root);
    } catch (const Exception&) {
    }
    return 0;
}
