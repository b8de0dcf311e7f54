#pragma once
// A temporary program folder for language and form file tests.
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/WideFileUtils.h"

class TTempProgramFolder {
public:
    TTempProgramFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vclangXXXXXX").string();
        FDir = mkdtemp(tmpl.data());
        SetAppFolderOverride(FDir);
    }
    ~TTempProgramFolder() {
        SetAppFolderOverride("");
        std::error_code ec;
        std::filesystem::remove_all(FDir, ec);
    }
    const std::string& Dir() const { return FDir; }
    std::string Path(const std::string& Rel) const { return FDir + "/" + Rel; }
    void Write(const std::string& Rel, const std::string& Text) const {
        std::filesystem::create_directories(std::filesystem::path(Path(Rel)).parent_path());
        std::ofstream(Path(Rel), std::ios::binary) << Text;
    }

private:
    std::string FDir;
};

inline std::string LangFile(const std::string& Id, const std::string& Name, const std::string& Body,
                            const std::string& Extra = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LanguageResource Id=\"" + Id + "\" name=\"" + Name +
           "\"" + Extra + ">" + Body + "</LanguageResource>\n";
}
