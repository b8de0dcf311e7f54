#pragma once
// The main window on the headless display, with a folder of its own and every message box
// answered at once and remembered.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "DvdFixture.h"
#include "common/MediaFixtures.h"
#include "controls/FSCheckBox.h"
#include "controls/FSLabel.h"
#include "controls/FSListBox.h"
#include "controls/FSSkinImage.h"
#include "controls/FSTreeListView.h"
#include "controls/QZMsgBox.h"
#include "engine/MediaLibs.h"
#include "engine/MediaTaskPro.h"
#include "foundation/IniConfig.h"
#include "foundation/OleInit.h"
#include "skin/SkinEngine.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "tests/workspace/services/PrjTestEnv.h"
#include "vcl/Application.h"
#include "vcl/Menus.h"
#include "win/WinApi.h"
#include "win/WinSystem.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/start/AddProgress.h"
#include "workspace/start/ProgramStart.h"
#include "workspace/tasks/TaskListItem.h"

namespace tasktest {

// Message boxes the window shows: their texts, each answered at once.
inline std::vector<std::string> Boxes;
inline std::vector<std::vector<std::string>> BoxFiles;
// What the boxes answer.
inline int BoxAnswer = mrOk;

class MainFormTasksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        VclTestSetScreen();
        engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
        InitSkinEngine();
        SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
        InstallTranslationHooks();
        InstallFormLoaders();
        Env.Language("<Strings><Info_Title>Info</Info_Title><INF_ErrorAdd>%d file(s) failed</INF_ErrorAdd>"
                     "<INF_ErrorAddFile>%d added, %d failed</INF_ErrorAddFile>"
                     "<INF_DropFolderFile>Folders are not added</INF_DropFolderFile>"
                     "<INF_Select_File>%d added, %d failed: %s</INF_Select_File></Strings>");
        InitLanguages(GetAppFileNameW("Languages/*.dat"));
        SetLanguage("ENU");
        Boxes.clear();
        BoxFiles.clear();
        BoxAnswer = mrOk;
        // Every box closes itself as soon as it runs, keeping what it said.
        SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR, DWORD) {
            if (TMsgBoxForm* box = CurrentMsgBox(); box && box->Visible() && box->Tag() == 0) {
                box->SetTag(1);
                Boxes.push_back(box->lblInfo ? box->lblInfo->Caption() : std::string());
                std::vector<std::string> files;
                if (box->lbFileList && box->lbFileList->Visible())
                    for (int i = 0; i < box->lbFileList->Items()->Count(); ++i)
                        files.push_back(box->lbFileList->Items()->Get(i));
                BoxFiles.push_back(files);
                box->SetModalResult(BoxAnswer);
            }
        });
        Form = CreateForm<TMainForm>(Application);
        MainForm = Form;
        Form->Show();
        // The test's folder has no format catalogue: the window says so once as it opens.
        Boxes.clear();
        BoxFiles.clear();
        Clip = media::test::FixturePath(media::test::TFixture::Mp4);
        Sound = media::test::FixturePath(media::test::TFixture::Wav);
        ASSERT_FALSE(Clip.empty());
    }
    void TearDown() override {
        delete Form;
        FinalizeLanguages();
        RemoveTranslationHooks();
        FinalizeSkinEngine();
        engine::SetMediaLibraryFolder("");
        AppShutdown();
    }
    std::string Copy(const std::string& From, const std::string& Name) {
        std::string to = Dir / Name;
        std::filesystem::copy_file(From, to, std::filesystem::copy_options::overwrite_existing);
        return to;
    }
    std::string Text(const std::string& Name, const std::string& Body) {
        std::string to = Dir / Name;
        std::ofstream(to) << Body;
        return to;
    }
    void Add(const std::vector<std::string>& Names) {
        TStringList list;
        for (const std::string& n : Names)
            list.Add(n);
        Form->AddFileList(&list, 0, 0);
    }
    // Captions of the rows, all levels.
    std::vector<std::string> Captions() {
        std::vector<std::string> out;
        TFSTreeListItems* items = Form->lvFileList->Items();
        for (int i = 0; i < items->GetTotalCount(); ++i)
            out.push_back(items->GetTotalItem(i)->Caption());
        return out;
    }
    TFSTreeListTaskItem* Row(int Index) { return AsTaskRow(Form->lvFileList->Items()->GetTotalItem(Index)); }
    // The DVD fixture's IFO files handed to the title-set analysis; false without a fixture.
    bool StartFixtureAnalysis() {
        const dvdtest::TDvdFixture& dvd = dvdtest::DvdFixture();
        if (!dvd.Ok) return false;
        TStringList files;
        GetDVDFolderIFOFiles(dvd.VideoTs, &files);
        EXPECT_GT(files.Count(), 0);
        Form->StartTitleSetAnalysis(&files, 0);
        return true;
    }

    TPrjEnv Env;
    TTestFolder Dir{"vc-mainform-add"};
    TMainForm* Form = nullptr;
    std::string Clip, Sound;
};

} // namespace tasktest
