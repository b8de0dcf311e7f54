#pragma once
// Helpers of the tool window tests: the headless display with the program's forms and language, a
// device manager that only records what the windows ask of it, and files made for one test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "controls/FSButton.h"
#include "controls/FSListBox.h"
#include "controls/FSTreeListView.h"
#include "rtl/Threads.h"
#include "shell/UsbDeviceMgr.h"
#include "tests/workspace/batch/BatchTestEnv.h"
#include "workspace/tools/ToolsForm.h"

namespace toolswin {

inline const char* const ToolTexts =
    "<Strings><Info_Title>Information</Info_Title>"
    "<INF_ErrorAdd>%d file(s) could not be added:</INF_ErrorAdd>"
    "<INF_ErrorAddFile>%d file(s) added, %d file(s) could not be added:</INF_ErrorAddFile>"
    "<INF_Select_File>%d file(s) added, %d file(s) failed:&#13;&#10;%s</INF_Select_File>"
    "<INF_Unknown>Unknown</INF_Unknown>"
    "<INF_NoDevice>No device was found.</INF_NoDevice>"
    "<INF_NoSpace>There is not enough disk space.</INF_NoSpace>"
    "<INF_SpaceLimit>The file is too large for the target.</INF_SpaceLimit>"
    "<INF_SelectVideoFile>Please select a video file.</INF_SelectVideoFile>"
    "<INF_CopyDone>Copying is complete.</INF_CopyDone>"
    "<INF_DelDevice>Remove Device</INF_DelDevice>"
    "<INF_NextCaption>Next</INF_NextCaption>"
    "<INF_CopyDeviceCaption>Copy to Device</INF_CopyDeviceCaption>"
    "</Strings>";

// What a window asked of the device manager, one line a call.
class TRecordingDeviceMgr final : public shell::IUsbDeviceMgr, public TInterfacedBase {
public:
    HRESULT QueryInterface(const TGUID& iid, void** obj) override {
        return Answer(iid, obj, {{&shell::IID_IUsbDeviceMgr, this}});
    }
    VC_IMPLEMENT_REFCOUNT
    HRESULT SetCopyCallback(shell::TUsbCopyCallback Callback, void* UserData) override {
        Calls.push_back(Callback ? "SetCopyCallback" : "SetCopyCallback(nil)");
        FCallback = Callback;
        FUser = UserData;
        return S_OK;
    }
    int32_t GetDeviceCount() override { return static_cast<int32_t>(Devices.size()); }
    HRESULT GetDeviceInfo(int32_t Index, shell::TUsbDeviceInfo* Info) override {
        auto fill = [](char16_t* Out, const std::string& Text) {
            for (char c : Text)
                *Out++ = static_cast<char16_t>(c);
            *Out = 0;
        };
        *Info = {};
        fill(Info->Drive, Devices[Index].Root);
        fill(Info->Name, Devices[Index].Name);
        fill(Info->Label, Devices[Index].Label);
        return S_OK;
    }
    HRESULT SetCopyJob(const char* Target, int32_t Count, const char* const* Files) override {
        Calls.push_back("SetCopyJob");
        JobTarget = Target;
        JobFiles.assign(Files, Files + Count);
        return S_OK;
    }
    HRESULT StartCopy() override {
        Calls.push_back("StartCopy");
        return S_OK;
    }
    HRESULT StopCopy() override {
        Calls.push_back("StopCopy");
        return S_OK;
    }
    // An event as the manager would deliver it on the interface thread.
    void Send(int32_t Code, int32_t Index, int32_t Position) {
        if (FCallback) FCallback(FUser, Code, Index, Position, 0);
    }
    // The same from the message loop later, as the manager's worker hands events over.
    void Queue(int32_t Code, int32_t Index, int32_t Position) {
        TComPtr<TRecordingDeviceMgr> keep(this);
        // Queued from another thread: on the interface thread Queue would run it at once.
        std::thread([keep, Code, Index, Position] {
            TThread::Queue(nullptr, [keep, Code, Index, Position] { keep->Send(Code, Index, Position); });
        }).join();
    }

    std::vector<shell::TUsbDevice> Devices;
    std::vector<std::string> Calls;
    std::string JobTarget;
    std::vector<std::string> JobFiles;

private:
    shell::TUsbCopyCallback FCallback = nullptr;
    void* FUser = nullptr;
};

// The rows as "index|source|length|size[|output]".
inline std::vector<std::string> Rows(TToolsForm* F) {
    std::vector<std::string> rows;
    for (TFSListItem* r : *F->lvFileList->Items()) {
        std::string s = r->Caption();
        for (int i = 0; i < r->SubItems()->Count(); ++i)
            s += "|" + r->SubItems()->Get(i);
        rows.push_back(s);
    }
    return rows;
}

class ToolsWindowTest : public batchwin::BatchWindowTest {
protected:
    void SetUp() override {
        batchwin::BatchWindowTest::SetUp();
        Env.Language(ToolTexts);
        InitLanguages(GetAppFileNameW("Languages/*.dat"));
        ASSERT_TRUE(SetLanguage("ENU"));
    }
    std::string Put(const std::string& Rel, const std::string& Content) {
        const std::string p = Out + "/" + Rel;
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << Content;
        return p;
    }
    std::string CopyOf(const std::string& From, const std::string& Rel) {
        const std::string p = Out + "/" + Rel;
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::filesystem::copy_file(From, p, std::filesystem::copy_options::overwrite_existing);
        return p;
    }
    // The file list of the message box answered by the answerer, at the moment it was open.
    void RecordBoxFiles(batchwin::TAnswerer& A) {
        A.Then(
            [] {
                return CurrentMsgBox() && CurrentMsgBox()->lbFileList &&
                       CurrentMsgBox()->lbFileList->Visible();
            },
            [this] {
                TStrings* items = CurrentMsgBox()->lbFileList->Items();
                for (int i = 0; i < items->Count(); ++i)
                    BoxFiles.push_back(items->Get(i));
            });
    }
    std::vector<std::string> BoxFiles;
};

} // namespace toolswin
