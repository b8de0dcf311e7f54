#pragma once
// A temporary program folder for language and form file tests.
#include <filesystem>
#include <fstream>
#include <string>

#include "../../platform/rtl/TestFiles.h"
#include "foundation/WideFileUtils.h"

class TTempProgramFolder {
public:
    TTempProgramFolder() : FFolder("vclang") { SetAppFolderOverride(FFolder.Path()); }
    ~TTempProgramFolder() { SetAppFolderOverride(""); }
    const std::string& Dir() const { return FFolder.Path(); }
    std::string Path(const std::string& Rel) const { return FFolder / Rel; }
    void Write(const std::string& Rel, const std::string& Text) const {
        std::filesystem::create_directories(std::filesystem::path(Path(Rel)).parent_path());
        std::ofstream(Path(Rel), std::ios::binary) << Text;
    }

private:
    TTestFolder FFolder;
};

inline std::string LangFile(const std::string& Id, const std::string& Name, const std::string& Body,
                            const std::string& Extra = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LanguageResource Id=\"" + Id + "\" name=\"" + Name +
           "\"" + Extra + ">" + Body + "</LanguageResource>\n";
}
