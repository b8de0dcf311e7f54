// The main window's task list on the headless display: files added by the window's own routine
// (good ones among bad ones, names of every kind, a dropped folder, files dropped while others are
// added), the message that lists the failures, and the commands on rows (remove, clear, move,
// select all, check all).
#include "MainFormTasksFixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

using namespace engine;
using namespace tasktest;
namespace fs = std::filesystem;

namespace {

TEST_F(MainFormTasksTest, GoodFilesBecomeRowsAndTheBadOnesAreListedOnce) {
    std::string gone = Copy(Clip, "gone.mp4");
    fs::remove(gone);
    Add({Copy(Clip, "first clip.mp4"), Text("empty.avi", ""), Copy(Clip, "Ünïcödé 'q' \"d\".mp4"),
         Text("notes.mp4", "not a video"), gone, Copy(Sound, "tone.wav"), Text("movie.swf", "x"),
         Text("photo.JPG", "x")});
    EXPECT_EQ(Captions(), (std::vector<std::string>{"first clip.mp4", "Ünïcödé 'q' \"d\".mp4", "tone.wav"}));
    EXPECT_EQ(Form->TaskMgr()->Tasks()->GetCount(), 3);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "3 added, 5 failed");
    const std::string unreadable = ": it cannot be read as video or audio";
    EXPECT_EQ(BoxFiles[0],
              (std::vector<std::string>{"empty.avi" + unreadable, "notes.mp4" + unreadable,
                                        "gone.mp4" + unreadable, "movie.swf: Flash files cannot be converted",
                                        "photo.JPG: it is a still picture, with no length to convert"}));
    // Rows: kind, task, check, icon and columns.
    TFSTreeListTaskItem* video = Row(0);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Kind, ittTask);
    EXPECT_EQ(video->Task, Form->TaskMgr()->Tasks()->GetItem(0));
    EXPECT_TRUE(video->Checked());
    EXPECT_EQ(video->ImageIndex(), tiVideo);
    EXPECT_EQ(Row(2)->ImageIndex(), tiAudio);
    EXPECT_EQ(video->SubItems()->Get(tcLength - 1), "00:00:02");
    EXPECT_EQ(video->SubItems()->Get(tcOutput - 1), "first clip");
    // The list shows; the first new row is the selected one.
    EXPECT_TRUE(Form->lvFileList->Visible());
    EXPECT_FALSE(Form->FimgGettingStart->Visible());
    EXPECT_TRUE(Form->CheckAllTaskBox->Visible());
    EXPECT_TRUE(video->Selected());
    EXPECT_EQ(AddProgressForm, nullptr) << "the progress window is gone";
    EXPECT_TRUE(IsWindowEnabled(Form->Handle()));
}

// A still picture of any format, read as a video without length, is refused with its reason; a
// video stream with no known length is not a picture and is added.
TEST_F(MainFormTasksTest, StillPicturesAreRefusedWithTheirReason) {
    auto still = [](const std::string& Name, const std::string& Filter) {
        return media::test::GeneratedFile(Name, {"-f", "lavfi", "-i", Filter, "-frames:v", "1"});
    };
    const std::string png = still("still-transparent.png", "color=c=red@0.0:size=64x48,format=rgba");
    const std::string jpeg = still("still.jpeg", "color=c=blue:size=64x48");
    const std::string tiff = still("still.tif", "color=c=green:size=64x48");
    const std::string raw = media::test::FixturePath(media::test::TFixture::RawH264);
    ASSERT_FALSE(png.empty() || jpeg.empty() || tiff.empty() || raw.empty());
    // A picture under a video's name is a picture all the same.
    Add({Copy(png, "logo.png"), Copy(jpeg, "shot.jpeg"), Copy(tiff, "scan.tif"), Copy(png, "renamed.avi"),
         Copy(raw, "bare.h264")});
    EXPECT_EQ(Captions(), std::vector<std::string>{"bare.h264"});
    ASSERT_EQ(BoxFiles.size(), 1u);
    const std::string still_ = ": it is a still picture, with no length to convert";
    EXPECT_EQ(BoxFiles[0], (std::vector<std::string>{"logo.png" + still_, "shot.jpeg" + still_,
                                                     "scan.tif" + still_, "renamed.avi" + still_}));
}

TEST_F(MainFormTasksTest, OnlyBadFilesLeaveTheListAsItWas) {
    Add({Text("empty.mp4", ""), Text("x.swf", "")});
    EXPECT_TRUE(Captions().empty());
    EXPECT_FALSE(Form->lvFileList->Visible());
    EXPECT_TRUE(Form->FimgGettingStart->Visible());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "2 file(s) failed");
}

// A DVD's menu file alone brings no title: it is named with its reason, alone in the DVD box or
// beside a broken file in the list of refusals.
TEST_F(MainFormTasksTest, ADVDMenuFileAloneIsNamedWithItsReason) {
    const dvdtest::TDvdFixture& dvd = dvdtest::DvdFixture();
    if (!dvd.Ok) GTEST_SKIP() << "no DVD fixture: " << dvd.Error;
    const std::string menu =
        "VIDEO_TS.IFO: the DVD's menu file holds no titles; add its VTS_..._0.IFO files or "
        "the disc image";
    Add({dvd.VideoTs + "/VIDEO_TS.IFO"});
    EXPECT_TRUE(Captions().empty());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "0 added, 1 failed: " + menu + "\r\n");
    Boxes.clear();
    BoxFiles.clear();
    Add({dvd.VideoTs + "/VIDEO_TS.IFO", Text("broken.mp4", "not a video")});
    EXPECT_TRUE(Captions().empty());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "2 file(s) failed");
    EXPECT_EQ(BoxFiles[0],
              (std::vector<std::string>{"broken.mp4: it cannot be read as video or audio", menu}));
}

TEST_F(MainFormTasksTest, ASecondAddOfTheSameFileGetsANumberedOutputName) {
    std::string clip = Copy(Clip, "same.mp4");
    Add({clip});
    Add({clip, clip});
    ASSERT_EQ(Captions().size(), 3u);
    EXPECT_EQ(Row(0)->Task->OutputName, "same.mp4");
    EXPECT_EQ(Row(1)->Task->OutputName, "same(1).mp4");
    EXPECT_EQ(Row(2)->Task->OutputName, "same(2).mp4");
    EXPECT_TRUE(Row(1)->Selected()) << "the first row of the second add";
    EXPECT_FALSE(Row(0)->Selected());
}

// Names that differ only in case are different files: neither is numbered, and an edited name
// keeps the case it was typed in.
TEST_F(MainFormTasksTest, OutputNamesThatDifferOnlyInCaseAreNotNumbered) {
    Add({Copy(Clip, "disc_Title_01_01.mp4"), Copy(Clip, "DISC_Title_01_01.mp4")});
    ASSERT_EQ(Captions().size(), 2u);
    EXPECT_EQ(Row(0)->Task->OutputName, "disc_Title_01_01.mp4");
    EXPECT_EQ(Row(1)->Task->OutputName, "DISC_Title_01_01.mp4");
    std::string typed = "Disc_Title_01_01";
    Form->lvFileListEdited(Form->lvFileList, Row(0), typed);
    EXPECT_EQ(Row(0)->Task->OutputName, "Disc_Title_01_01.mp4");
    typed = "DISC_Title_01_01";
    Form->lvFileListEdited(Form->lvFileList, Row(0), typed);
    EXPECT_EQ(Row(0)->Task->OutputName, "DISC_Title_01_01(1).mp4") << "the same name in the same case";
}

// A drop delivered as the window receives one.
void Drop(TMainForm* Form, const std::vector<std::string>& Names) {
    POINT p{100, 100};
    ClientToScreen(Form->Handle(), &p);
    WinInjectDrop(p.X, p.Y, Names);
}

TEST_F(MainFormTasksTest, ADroppedFolderIsRefusedAndTheFilesBesideItAdded) {
    fs::create_directories(Dir / "a folder");
    Drop(Form, {Dir / "a folder", Copy(Clip, "beside.mp4")});
    Application->ProcessMessages();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"beside.mp4"}));
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[0], "Folders are not added");
    EXPECT_EQ(Boxes[1], "1 added, 1 failed");
}

TEST_F(MainFormTasksTest, FilesDroppedWhileOthersAreAddedComeAfterThem) {
    std::vector<std::string> first;
    for (int i = 0; i < 6; ++i)
        first.push_back(Copy(Clip, "a" + std::to_string(i) + ".mp4"));
    std::string late = Copy(Clip, "late.mp4");
    // The drop arrives while the first list is being read.
    PostMessage(nullptr, WM_NULL, 0, 0);
    Drop(Form, {late});
    Add(first);
    Application->ProcessMessages();
    std::vector<std::string> captions = Captions();
    ASSERT_EQ(captions.size(), 7u);
    EXPECT_EQ(captions.back(), "late.mp4");
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(MainFormTasksTest, RemovingClearingMovingAndChecking) {
    Add({Copy(Clip, "a.mp4"), Copy(Clip, "b.mp4"), Copy(Clip, "c.mp4"), Copy(Clip, "d.mp4")});
    TFSTreeListView* list = Form->lvFileList;
    // Move: b up to the top, then down again.
    list->ClearSelection();
    list->SetItemIndex(1);
    Row(1)->SetSelected(true);
    Form->mniMoveUpClick(nullptr);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"b.mp4", "a.mp4", "c.mp4", "d.mp4"}));
    EXPECT_EQ(list->ItemIndex(), 0);
    Form->mniMoveDownClick(nullptr);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.mp4", "b.mp4", "c.mp4", "d.mp4"}));
    // Remove b and c: their tasks go with them; the next row takes the place.
    list->ClearSelection();
    Row(1)->SetSelected(true);
    Row(2)->SetSelected(true);
    Form->RemoveSelected(nullptr);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.mp4", "d.mp4"}));
    EXPECT_EQ(Form->TaskMgr()->Tasks()->GetCount(), 2);
    EXPECT_EQ(list->ItemIndex(), 1);
    // A row given goes with the selection.
    list->ClearSelection();
    Form->RemoveSelected(Row(0));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"d.mp4"}));
    Add({Copy(Clip, "e.mp4")});
    // Check boxes: unchecking one unchecks the check-all box; the box checks every row.
    Row(0)->SetChecked(false);
    Form->SyncCheckAllBox();
    EXPECT_FALSE(Form->CheckAllTaskBox->Checked());
    Form->CheckAllTaskBox->SetChecked(true);
    Form->CheckAllTaskBoxClick(nullptr);
    EXPECT_TRUE(Row(0)->Checked() && Row(1)->Checked());
    // Ctrl+A selects every row.
    Word key = 'A';
    Form->lvFileListKeyDown(list, key, TShiftState{ssCtrl});
    EXPECT_EQ(list->SelCount(), 2);
    // Clear: no row, no task, the start picture back.
    Form->btnClearClick(nullptr);
    EXPECT_TRUE(Captions().empty());
    EXPECT_EQ(Form->TaskMgr()->Tasks()->GetCount(), 0);
    EXPECT_FALSE(list->Visible());
    EXPECT_TRUE(Form->FimgGettingStart->Visible());
    EXPECT_FALSE(Form->CheckAllTaskBox->Visible());
}

TEST_F(MainFormTasksTest, DraggingSelectedRowsMovesThemAsOneBlock) {
    Add({Copy(Clip, "A.mp4"), Copy(Clip, "B.mp4"), Copy(Clip, "C.mp4"), Copy(Clip, "D.mp4"),
         Copy(Clip, "E.mp4")});
    TFSTreeListView* list = Form->lvFileList;
    auto dropOn = [&](std::vector<int> Selected, int Target) {
        list->ClearSelection();
        for (int i : Selected)
            Row(i)->SetSelected(true);
        Form->lvFileListClick(list);
        TRect r = Row(Target)->DisplayRect(LVIR_BOUNDS);
        Form->lvFileListDragDrop(list, list, r.Left + 40, (r.Top + r.Bottom) / 2);
    };
    dropOn({1, 2}, 4);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"A.mp4", "D.mp4", "E.mp4", "B.mp4", "C.mp4"}));
    EXPECT_TRUE(Row(3)->Selected() && Row(4)->Selected());
    EXPECT_FALSE(Row(0)->Selected() || Row(1)->Selected() || Row(2)->Selected());
    Form->btnClearClick(nullptr);
    Add({Copy(Clip, "A.mp4"), Copy(Clip, "B.mp4"), Copy(Clip, "C.mp4"), Copy(Clip, "D.mp4"),
         Copy(Clip, "E.mp4")});
    dropOn({2, 3}, 0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"C.mp4", "D.mp4", "A.mp4", "B.mp4", "E.mp4"}));
    EXPECT_TRUE(Row(0)->Selected() && Row(1)->Selected());
}

} // namespace

namespace {

// A DVD's IFO files become one group row holding a row per title; VIDEO_TS.IFO is passed over.
TEST_F(MainFormTasksTest, DVDFilesBecomeTitlesUnderOneGroupRow) {
    const dvdtest::TDvdFixture& dvd = dvdtest::DvdFixture();
    if (!dvd.Ok) GTEST_SKIP() << "no DVD fixture: " << dvd.Error;
    std::vector<std::string> names = {dvd.VideoTs + "/VIDEO_TS.IFO"};
    for (int set = 1; set <= dvd.TitleSets; ++set)
        names.push_back(dvd.VideoTs + Format("/VTS_%.2d_0.IFO", {set}));
    Add(names);
    std::vector<std::string> captions = Captions();
    ASSERT_EQ(captions.size(), dvd.Titles.size() + 1);
    EXPECT_EQ(captions[0], WideExcludeTrailingBackslash(dvd.VideoTs));
    TFSTreeListTaskItem* group = Row(0);
    EXPECT_EQ(group->Kind, ittDVDFolderNode);
    EXPECT_FALSE(group->HasCheckBox());
    EXPECT_EQ(group->Items()->ChildCount(), static_cast<int>(dvd.Titles.size()));
    for (size_t i = 0; i < dvd.Titles.size(); ++i) {
        const dvdtest::TAuthoredTitle& t = dvd.Titles[i];
        TFSTreeListTaskItem* row = Row(static_cast<int>(i) + 1);
        EXPECT_EQ(row->Caption(), Format("Title_%.2d_%.2d", {t.TitleSet, t.SetTitle}));
        EXPECT_EQ(row->Kind, ittTask);
        EXPECT_EQ(row->ImageIndex(), tiDVDTitle);
        EXPECT_EQ(row->SubItems()->Get(tcLength - 1),
                  SecondsToTimeStr(static_cast<uint32_t>(t.Seconds + 0.5)));
    }
    EXPECT_TRUE(Row(1)->Selected()) << "the first title, not the group row";
    EXPECT_TRUE(Boxes.empty());
    // Removing every title takes the group row with them.
    Form->lvFileList->ClearSelection();
    for (size_t i = 0; i < dvd.Titles.size(); ++i)
        Row(static_cast<int>(i) + 1)->SetSelected(true);
    Form->RemoveSelected(nullptr);
    EXPECT_TRUE(Captions().empty());
    EXPECT_EQ(Form->TaskMgr()->Tasks()->GetCount(), 0);
}

// A disc image: one entry per IFO file of the image, the image path and ":n", under one group row
// captioned with the image's path.
TEST_F(MainFormTasksTest, ADiscImageBecomesTitlesUnderOneGroupRow) {
    const dvdtest::TDvdFixture& dvd = dvdtest::DvdFixture();
    if (!dvd.Ok) GTEST_SKIP() << "no DVD fixture: " << dvd.Error;
    const std::string& image = dvdtest::DvdFixtureImage();
    if (image.empty()) GTEST_SKIP() << "no image of the DVD fixture";
    Add({image});
    std::vector<std::string> captions = Captions();
    ASSERT_EQ(captions.size(), dvd.Titles.size() + 1);
    EXPECT_EQ(captions[0], image);
    EXPECT_EQ(Row(0)->Kind, ittDVDFolderNode);
    for (size_t i = 0; i < dvd.Titles.size(); ++i)
        EXPECT_EQ(captions[i + 1],
                  Format("Title_%.2d_%.2d", {dvd.Titles[i].TitleSet, dvd.Titles[i].SetTitle}));
    EXPECT_TRUE(Boxes.empty());
}

// The program ending while files are added: the add stops, nothing asks, the window is usable.
TEST_F(MainFormTasksTest, EndingTheProgramStopsTheAdd) {
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i)
        names.push_back(Copy(Clip, "c" + std::to_string(i) + ".mp4"));
    names.push_back(Text("bad.mp4", ""));
    Application->Terminate();
    Add(names);
    EXPECT_LT(Captions().size(), names.size());
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(AddProgressForm, nullptr);
    EXPECT_TRUE(IsWindowEnabled(Form->Handle()));
    EXPECT_EQ(Form->TaskMgr()->Tasks()->GetCount(), static_cast<int>(Captions().size()));
    Application->ResetTerminated();
}

// The output name edited in its cell: kept unique among the tasks, the extension kept, and the
// characters a file name cannot hold refused while typing.
TEST_F(MainFormTasksTest, AnEditedOutputNameStaysUniqueAndKeepsItsExtension) {
    Add({Copy(Clip, "a.mp4"), Copy(Clip, "b.mp4")});
    TFSTreeListTaskItem* a = Row(0);
    struct Case {
        std::string Typed, Name;
    } cases[] = {
        {"holiday", "holiday.mp4"},
        {"b", "b(1).mp4"},
        {"", "b(1).mp4"},
        {"été 2026", "été 2026.mp4"},
    };
    for (const Case& c : cases) {
        std::string text = c.Typed;
        Form->lvFileListEdited(Form->lvFileList, a, text);
        EXPECT_EQ(a->Task->OutputName, c.Name) << c.Typed;
        EXPECT_EQ(text, c.Name);
    }
    EXPECT_EQ(Row(1)->Task->OutputName, "b.mp4");
}

// A typed name that is a path, "." or "..", or longer than a name may be is refused, and the
// old name stays; the longest accepted name is taken whole.
TEST_F(MainFormTasksTest, ATypedNameThatIsNoPlainFileNameIsRefused) {
    Add({Copy(Clip, "a.mp4")});
    TFSTreeListTaskItem* a = Row(0);
    std::string han;
    for (int i = 0; i < 61; ++i)
        han += "\xE6\xB0\xB4";
    struct Case {
        std::string Typed;
        TTypedNameCheck Check;
    } cases[] = {
        {"../../etc/x/" + std::string(88, 'L'), TTypedNameCheck::Separator},
        {"x/y", TTypedNameCheck::Separator},
        {".", TTypedNameCheck::Dots},
        {" .. ", TTypedNameCheck::Dots},
        {std::string(101, 'L'), TTypedNameCheck::TooLong},
        {han, TTypedNameCheck::TooLong},
        {"...", TTypedNameCheck::Ok},
        {std::string(100, 'L'), TTypedNameCheck::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        EXPECT_EQ(CheckTypedOutputName(c.Typed), c.Check);
        const std::string before = a->Task->OutputName;
        std::string text = c.Typed;
        Form->lvFileListEdited(Form->lvFileList, a, text);
        if (c.Check == TTypedNameCheck::Ok) {
            EXPECT_EQ(a->Task->OutputName, Trim(c.Typed) + ".mp4");
        } else {
            EXPECT_EQ(a->Task->OutputName, before);
            EXPECT_EQ(text, WideChangeFileExt(before, "")) << "the row shows the old name";
            EXPECT_FALSE(TypedNameRefusal(c.Check).empty());
        }
    }
}

// With "MKVConverter" set, a drop keeps only its Matroska files.
TEST_F(MainFormTasksTest, TheMatroskaConverterTakesOnlyMatroskaFromADrop) {
    const std::string mkv = media::test::FixturePath(media::test::TFixture::Mkv);
    ASSERT_FALSE(mkv.empty());
    MainConfig.WriteString("System", "MKVConverter", "1");
    Drop(Form, {Copy(Clip, "a.mp4"), Copy(mkv, "b.mkv"), Copy(mkv, "c.MKA"), Copy(Clip, "d.avi")});
    Application->ProcessMessages();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"b.mkv", "c.MKA"}));
    EXPECT_TRUE(Boxes.empty());
}

// A disc's folder: its titles under one group row, their names led by the disc's title; a folder
// without a DVD says so and adds nothing.
TEST_F(MainFormTasksTest, ADiscFolderIsAddedWithItsTitles) {
    const dvdtest::TDvdFixture& dvd = dvdtest::DvdFixture();
    if (!dvd.Ok) GTEST_SKIP() << "no DVD fixture: " << dvd.Error;
    fs::create_directories(Dir / "empty");
    Form->LoadDVDDisc(Dir / "empty", 0);
    EXPECT_TRUE(Captions().empty());
    ASSERT_EQ(Boxes.size(), 1u);
    Form->LoadDVDDisc(dvd.VideoTs, 0);
    ASSERT_EQ(Captions().size(), dvd.Titles.size() + 1);
    EXPECT_EQ(Row(1)->Caption(), "Title_01_01");
    EXPECT_EQ(Row(1)->Task->Name, GetSourceTitle(dvd.VideoTs) + "_Title_01_01");
    EXPECT_EQ(Row(1)->Task->OutputName, GetSourceTitle(dvd.VideoTs) + "_Title_01_01");
    EXPECT_EQ(Boxes.size(), 1u);
}

// Chapters shown: a row per chapter below each title, captioned by set, title and chapter; and
// gone again with their tasks.
TEST_F(MainFormTasksTest, ChaptersShowBelowTheirTitlesAndGoAgain) {
    const dvdtest::TDvdFixture& dvd = dvdtest::DvdFixture();
    if (!dvd.Ok) GTEST_SKIP() << "no DVD fixture: " << dvd.Error;
    Form->LoadDVDDisc(dvd.VideoTs, 0);
    const int titles = Form->TaskMgr()->Tasks()->GetCount();
    size_t chapters = 0;
    for (const dvdtest::TAuthoredTitle& t : dvd.Titles)
        chapters += std::max<size_t>(1, t.Chapters.size());
    Form->mniShowChaptersClick(nullptr);
    EXPECT_TRUE(Form->mniShowChapters->Checked());
    std::vector<std::string> captions = Captions();
    ASSERT_EQ(captions.size(), 1 + dvd.Titles.size() + chapters);
    EXPECT_EQ(captions[1], "Title_01_01");
    EXPECT_EQ(captions[2], "Chapter_010101");
    EXPECT_EQ(Row(2)->Level(), 2);
    EXPECT_EQ(Row(2)->Parent(), Row(1));
    Form->mniShowChaptersClick(nullptr);
    EXPECT_EQ(Captions().size(), 1 + dvd.Titles.size());
    EXPECT_EQ(Form->TaskMgr()->Tasks()->GetCount(), titles);
}

// A DVD folder through the title-set analysis: the thread keeps the usable title sets, the
// window adds their usable titles when it reports back.
TEST_F(MainFormTasksTest, TheTitleSetAnalysisAddsTheUsableTitles) {
    if (!StartFixtureAnalysis()) GTEST_SKIP() << "no DVD fixture: " << dvdtest::DvdFixture().Error;
    ASSERT_NE(AddProgressForm, nullptr) << "the progress window shows while the titles are analysed";
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((Captions().empty() && Boxes.empty()) && std::chrono::steady_clock::now() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Application->ProcessMessages();
    }
    EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? "" : Boxes[0]);
    std::vector<std::string> captions = Captions();
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(Row(0)->Kind, ittDVDFolderNode);
    EXPECT_EQ(captions[1], "Title_01_01");
    EXPECT_EQ(AddProgressForm, nullptr);
}

} // namespace
