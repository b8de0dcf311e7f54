#include <gtest/gtest.h>

#include <string>

#include "foundation/OleInit.h"
#include "win/WinApi.h"
#include "win/WinSystem.h"

class OleInitTest : public ::testing::Test {
protected:
    void SetUp() override {
        WinStartup(TWinBackendKind::Headless);
        InitializeOle();
    }
    void TearDown() override {
        FinalizeOle();
        WinShutdown();
    }
};

TEST_F(OleInitTest, TableHoldsTheStandardFormatsThenTheRegisteredOnes) {
    TStringList* t = ClipboardFormats();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->Count(), 22 + 32);
    struct TCase {
        int Index;
        const char* Name;
        UINT Id;
    };
    for (TCase c : {TCase{0, "Text", 1}, TCase{12, "UnicodeText", 13}, TCase{14, "HDrop", 15},
                    TCase{16, "Max", 17}, TCase{17, "OwnerDisplay", 128}, TCase{21, "DSPEnhMetafile", 142}}) {
        EXPECT_EQ(t->Get(c.Index), c.Name);
        EXPECT_EQ(ClipboardFormatOf(*t, c.Index), c.Id);
    }
    EXPECT_EQ(t->Get(22), "Screen Picture EMF");
    EXPECT_EQ(t->Get(t->Count() - 1), "HTML Format");
    EXPECT_EQ(ClipboardFormatOf(*t, t->IndexOf("Preferred DropEffect")), CFPreferredDropEffect);
    EXPECT_GE(CFHTML, 0xC000u);
    EXPECT_EQ(CFFileNameA, CFFileName);
    EXPECT_EQ(CFFileNameMapA, CFFileNameMap);
    EXPECT_NE(CFFileName, CFFileNameW);
    EXPECT_EQ(RegisterClipboardFormat("FileNameW"), CFFileNameW);
    EXPECT_EQ(RegisterWindowMessage("OLEUI_MSG_CHANGEICON"), OleUIMsgChangeIcon);
    EXPECT_GE(OleUIMsgHelp, 0xC000u);
}

TEST_F(OleInitTest, RegisteringANameTwiceKeepsOneEntryAndOneIdentifier) {
    int before = ClipboardFormats()->Count();
    UINT a = RegisterClipFormat("Video Task List");
    UINT b = RegisterClipFormat("Video Task List");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(ClipboardFormats()->Count(), before + 1);
}

TEST_F(OleInitTest, InitializationBalances) {
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE); // already done by the start-up
    OleUninitialize();
}

namespace {
HDROP gDrop = nullptr;
LRESULT DropProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DROPFILES) {
        gDrop = reinterpret_cast<HDROP>(wp);
        return 0;
    }
    return DefWindowProc(w, msg, wp, lp);
}
} // namespace

TEST_F(OleInitTest, DroppedFilesComeInOrderAtFullLengthAndTheDropIsReleased) {
    WNDCLASS wc;
    wc.lpfnWndProc = DropProc;
    wc.lpszClassName = "DropTarget";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(WS_EX_ACCEPTFILES, "DropTarget", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                            nullptr, nullptr, nullptr, nullptr);
    const std::string longName =
        "/media/" + std::string(600, 'n') + "/clip.mp4"; // longer than 520 characters
    gDrop = nullptr;
    WinInjectDrop(10, 10, {"/a/1.avi", longName, "/c/3.mkv"});
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&m);
    ASSERT_TRUE(gDrop);
    TStringList list;
    list.Add("already there");
    EXPECT_EQ(GetDroppedFiles(gDrop, &list), 3);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Get(1), "/a/1.avi");
    EXPECT_EQ(list.Get(2), longName);
    EXPECT_EQ(list.Get(3), "/c/3.mkv");
    EXPECT_EQ(DragQueryFile(gDrop, 0xFFFFFFFF, nullptr, 0), 0u); // released
    EXPECT_EQ(GetDroppedFiles(nullptr, &list), 0);
    EXPECT_EQ(list.Count(), 4);
    DestroyWindow(w);
}
