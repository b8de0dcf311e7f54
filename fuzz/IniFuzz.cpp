// INI files through the private-profile calls.
#include "FuzzInput.h"
#include "rtl/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string path = FuzzInputFile(Data, Size, ".ini");
    for (const std::string& section : GetPrivateProfileSectionNames(4096, path)) {
        for (const std::string& key : GetPrivateProfileKeys(section, 4096, path))
            GetPrivateProfileString(section, key, "", 1024, path);
    }
    WritePrivateProfileString("Fuzz", "Key", "Value", path);
    FlushPrivateProfile(path);
    return 0;
}
