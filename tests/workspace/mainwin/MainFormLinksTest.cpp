// The main window's links open web addresses with the desktop's opener, and only web addresses:
// a configured page that names anything else is not handed on.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "Scramble.h"
#include "rtl/SysUtils.h"
#include "tests/workspace/mainwin/MainFormTestEnv.h"

namespace {

class MainFormLinks : public MainFormTestEnv {
protected:
    void SetUp() override {
        StartUp(TTestDisplay::Headless);
        if (!Started) return;
        std::ofstream(Opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << Log << "'\n";
        std::filesystem::permissions(Opener, std::filesystem::perms::owner_all);
        SetShellOpenProgram(Opener);
    }
    void TearDown() override {
        SetShellOpenProgram("");
        MainFormTestEnv::TearDown();
    }
    void Configure(const std::string& Key, const std::string& Plain) {
        std::string hex, error;
        ASSERT_TRUE(ScrambleText(Plain, MainConfig.ReadString("System", "CodeKey2", ""), hex, error))
            << error;
        MainConfig.WriteString("HTTP", Key, hex);
    }
    // What the opener was given, once it has run (or nothing after a while).
    std::string Opened(bool Expect) {
        // The file appears before the opener has written its line: wait for the line's end.
        auto read = [&] {
            std::ifstream in(Log);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        std::string text = read();
        for (int i = 0; Expect && i < 500 && text.find('\n') == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            text = read();
        }
        return text.substr(0, text.find('\n'));
    }
    TTestFolder Dir{"main-form-links"};
    std::string Opener = Dir / "opener.sh", Log = Dir / "opened.txt";
};

TEST_F(MainFormLinks, SupportPageOpensItsConfiguredAddress) {
    Configure("SupportPage", "https://support.example.org/converter");
    TMainForm* f = Create();
    f->miSupportClick(f);
    EXPECT_EQ(Opened(true), "https://support.example.org/converter");
}

TEST_F(MainFormLinks, ConfiguredPagesThatAreNoWebAddressesAreNotOpened) {
    for (const char* page : {"/bin/sh", "file:///etc/passwd", "javascript:alert(1)", ""}) {
        SCOPED_TRACE(page);
        Configure("HomePage", page);
        TMainForm* f = Create();
        f->OpenProductPageWebUrl(f);
        Form.reset();
    }
    // The opener runs on its own: give a wrong call the time it would need to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(Log));
}

TEST_F(MainFormLinks, FixedPagesAreWebAddresses) {
    TMainForm* f = Create();
    f->lblChartClick(f);
    EXPECT_TRUE(StartsText("https://", Opened(true)));
}

TEST_F(MainFormLinks, F1OpensTheOnlineHelp) {
    TMainForm* f = Create();
    Word key = VK_F1;
    f->FormKeyDown(f, key, TShiftState());
    EXPECT_TRUE(StartsText("https://", Opened(true)));
}
// The device program starts with the interface's language as its "/L" switch.
TEST_F(MainFormLinks, DeviceProgramStartsInTheInterfacesLanguage) {
    const std::string program = Dir / "Sarnet.exe", args = Dir / "args.txt";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$*\" > '" << args << ".tmp'\nmv '" << args
                           << ".tmp' '" << args << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    TMainForm* f = Create();
    MainConfig.WriteString("System", "DefLanguage", "DEU");
    SetAppFolderOverride(Dir.Path());
    f->miIPodClick(f);
    SetAppFolderOverride("");
    for (int i = 0; i < 500 && !std::filesystem::exists(args); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(args);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "/LDEU");
}

} // namespace
