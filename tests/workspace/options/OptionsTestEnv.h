#pragma once
// The options and update windows on the headless display: a program folder of their own with
// the shipped English texts and a second language made here, and message boxes answered as a
// test asks while it records what they said.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "controls/FSLabel.h"
#include "controls/QZMsgBox.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "rtl/Threads.h"
#include "tests/common/EventWait.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "tests/workspace/services/PrjTestEnv.h"
#include "vcl/Application.h"
#include "win/WinApi.h"
#include "workspace/start/ProgramStart.h"

inline std::string ReadText(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shipped English file with another identifier and some texts of its own.
inline std::string SecondLanguage(const std::string& Id, const std::string& OptionsCaption,
                                  const std::string& MainCaption) {
    std::string text = ReadText(std::string(VC_PROGRAM_DIR) + "/Languages/ENU.dat");
    auto replace = [&](const std::string& From, const std::string& To) {
        if (size_t at = text.find(From); at != std::string::npos) text.replace(at, From.size(), To);
    };
    replace("Id=\"ENU\" name=\"English\"", "Id=\"" + Id + "\" name=\"Testish\"");
    replace("<OptionsForm Caption=\"Options\">", "<OptionsForm Caption=\"" + OptionsCaption + "\">");
    replace("<INF_UpdateNever>Never</INF_UpdateNever>", "<INF_UpdateNever>Nie</INF_UpdateNever>");
    if (!MainCaption.empty()) {
        const size_t form = text.find("<MainForm ");
        const size_t caption = text.find("Caption=\"", form);
        const size_t end = text.find('"', caption + 9);
        if (form != std::string::npos && caption != std::string::npos)
            text.replace(caption + 9, end - caption - 9, MainCaption);
    }
    return text;
}

class OptionsTestEnv : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        VclTestSetScreen();
        InstallTranslationHooks();
        InstallFormLoaders();
        Env.Write(Env.Program("Languages/ENU.dat"),
                  ReadText(std::string(VC_PROGRAM_DIR) + "/Languages/ENU.dat"));
        Env.Write(Env.Program("Languages/TST.dat"), SecondLanguage("TST", "Einstellungen", ""));
        InitLanguages(Env.Program("Languages/*.dat"));
        ASSERT_TRUE(SetLanguage("ENU"));
        MainConfig.WriteBool("System", "UpdateFlag", true);
        Answers.clear();
        Boxes.clear();
        Self = this;
        // A box is answered as soon as it shows, with the next answer the test gave.
        FBoxTimer = SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR, DWORD) {
            TMsgBoxForm* box = CurrentMsgBox();
            if (!Self || !box || !box->Visible() || box->Tag() != 0) return;
            box->SetTag(1);
            Self->Boxes.push_back(box->Caption() + ": " + (box->lblInfo ? box->lblInfo->Caption() : ""));
            int answer = mrOk;
            if (!Self->Answers.empty()) {
                answer = Self->Answers.front();
                Self->Answers.erase(Self->Answers.begin());
            }
            box->SetModalResult(answer);
        });
    }
    void TearDown() override {
        KillTimer(nullptr, FBoxTimer);
        Self = nullptr;
        RemoveTranslationHooks();
        AppShutdown();
    }
    // Handles messages and calls from other threads until Done or the bound passes.
    bool PumpUntil(const std::function<bool()>& Done, int BoundMs = kEventWaitSeconds * 1000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(BoundMs);
        while (!Done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Application->ProcessMessages();
            CheckSynchronize(5);
        }
        return true;
    }

    TPrjEnv Env;
    std::vector<int> Answers;       // what the next boxes answer (OK when none is left)
    std::vector<std::string> Boxes; // "caption: text" of every box shown
    static inline OptionsTestEnv* Self = nullptr;

private:
    UINT_PTR FBoxTimer = 0;
};
