#pragma once
// A program folder, a configuration and a home of their own for one test.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../platform/rtl/TestFiles.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"

// Sets an environment variable for one scope (unset with nullptr) and puts the old value back.
class TEnvGuard {
public:
    TEnvGuard(const char* name, const char* value) : FName(name) {
        if (const char* old = std::getenv(name)) FOld = old, FHad = true;
        value ? (void)::setenv(name, value, 1) : (void)::unsetenv(name);
    }
    ~TEnvGuard() { FHad ? (void)::setenv(FName, FOld.c_str(), 1) : (void)::unsetenv(FName); }

private:
    const char* FName;
    std::string FOld;
    bool FHad = false;
};

class TPrjEnv {
public:
    TPrjEnv()
        : FProgram("vc-prog"), FHome("vc-home"), FHomeEnv("HOME", FHome.Path().c_str()),
          FConfigEnv("XDG_CONFIG_HOME", (FHome.Path() + "/.config").c_str()) {
        SetAppFolderOverride(FProgram.Path());
        MainConfig.Init(FProgram / "videoconverter.ini", "");
    }
    ~TPrjEnv() {
        FinalizeLanguages();
        MainConfig = TConfig();
        SetAppFolderOverride("");
    }
    std::string Program(const std::string& rel = "") const { return FProgram / rel; }
    std::string Home(const std::string& rel = "") const { return FHome / rel; }
    void Write(const std::string& path, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteWholeFile(path, text);
    }
    // An English language whose strings are Body ("<Strings>...</Strings>"), selected.
    void Language(const std::string& Body) const {
        Write(Program("Languages/ENU.dat"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LanguageResource Id=\"ENU\" name=\"English\">" +
                  Body + "</LanguageResource>\n");
    }

private:
    TTestFolder FProgram, FHome;
    TEnvGuard FHomeEnv, FConfigEnv;
};
