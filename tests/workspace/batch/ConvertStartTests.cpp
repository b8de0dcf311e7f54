// The checks before a conversion starts: the output folder, names two tasks share, the estimate
// and the free space answered by the test.
#include "BatchTestEnv.h"

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/IniConfig.h"
#include "rtl/StringList.h"
#include "workspace/batch/ConvertStart.h"
#include "workspace/batch/OutputFolders.h"
#include "workspace/services/PrjUtils.h"

using namespace batchwin;
using engine::TMediaTask;

namespace {
int64_t GFree = 0;
int64_t FixedFree(const std::string&) {
    return GFree;
}
} // namespace

TEST_F(BatchWindowTest, OutputFolderChecks) {
    TTestFolder dir("convert-start");
    WriteWholeFile(dir / "file.txt", "x");
    // A folder no one may write to: root writes anywhere on a disk, but not into /proc.
    std::string readOnly = "/proc";
    if (::geteuid() != 0) {
        readOnly = dir / "locked";
        mkdir(readOnly.c_str(), 0555);
    }
    struct TCase {
        std::string Folder;
        TCreateMissing Create;
        TFolderCheck Result;
    } cases[] = {
        {"", TCreateMissing::Yes, TFolderCheck::Invalid},
        {"videos/out", TCreateMissing::Yes, TFolderCheck::Invalid},
        {"C:\\Output", TCreateMissing::Yes, TFolderCheck::Invalid},
        {dir.Path(), TCreateMissing::No, TFolderCheck::Ok},
        {"  " + dir.Path() + "  ", TCreateMissing::No, TFolderCheck::Ok},
        {dir / "new/deeper", TCreateMissing::No, TFolderCheck::CannotCreate},
        {dir / "new/deeper", TCreateMissing::Yes, TFolderCheck::Ok},
        {dir / "file.txt/sub", TCreateMissing::Yes, TFolderCheck::CannotCreate},
        {readOnly, TCreateMissing::Yes, TFolderCheck::ReadOnly},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CheckOutputFolderPath(c.Folder, c.Create), c.Result) << "'" << c.Folder << "'";
    EXPECT_EQ(CheckOutputFolderPath(readOnly, TCreateMissing::No, TWriteCheck::No), TFolderCheck::Ok)
        << "a folder only opened need not take files";
    EXPECT_TRUE(WideDirectoryExists(dir / "new/deeper"));
    EXPECT_EQ(FolderFiles(dir.Path()), std::vector<std::string>({"file.txt", "new"}))
        << "no probe file is left";
}

TEST_F(BatchWindowTest, FreeSpaceComesFromTheQueryInUse) {
    EXPECT_GT(OutputFreeBytes(Out), 0);
    SetFreeSpaceQuery(&FixedFree);
    GFree = 12345;
    EXPECT_EQ(OutputFreeBytes(Out), 12345);
    SetFreeSpaceQuery(nullptr);
    EXPECT_NE(OutputFreeBytes(Out), 12345);
}

TEST_F(BatchWindowTest, EstimatesLeaveOutExcludedTasksAndCountChildren) {
    TMediaTask* a = AddClipTask(Mgr, Clip, "a.mp4");
    TMediaTask* b = AddClipTask(Mgr, Clip, "b.mp4");
    TMediaTask* variant = b->CreateMultiProfileTask();
    variant->OutputName = "b2.mp4";
    const int64_t one = a->EstimateOutputSize();
    ASSERT_GT(one, 0);
    EXPECT_EQ(EstimateOutputSize(Mgr.Tasks()), 3 * one);
    b->Merged = true;
    EXPECT_EQ(EstimateTaskSize(b), variant->EstimateOutputSize())
        << "the excluded parent's child still counts";
    EXPECT_EQ(EstimateOutputSize(Mgr.Tasks()), one + variant->EstimateOutputSize());
    EXPECT_FALSE(HasUnknownSizeTask(Mgr.Tasks()));
    a->Merged = true;
    a->GetEncodeParams()->GetParams()[0] = engine::StrToFourCC("MP2V");
    EXPECT_EQ(EstimateTaskSize(a), 0) << "excluded";
    a->Merged = false;
    EXPECT_EQ(EstimateTaskSize(a), 2 * a->EstimateOutputSize()) << "MPEG video is counted twice";
}

TEST_F(BatchWindowTest, SharedOutputNamesAreFoundAtEveryLevel) {
    struct TCase {
        std::vector<std::string> Roots;
        std::string Child; // of the first root; "" none
        std::vector<bool> Excluded;
        std::string Shared;
    } cases[] = {
        {{"a.mp4", "b.mp4"}, "", {false, false}, ""},
        {{"a.mp4", "A.MP4"}, "", {false, false}, ""},
        {{"disc_Title_01_01.mp4", "DISC_Title_01_01.mp4"}, "", {false, false}, ""},
        {{"a.mp4", "a.mp4"}, "", {false, true}, ""},
        {{"a.mp4", "b.mp4"}, "b.mp4", {false, false}, "b.mp4"},
        {{"a.mp4", "b.mp4"}, "a.mp4", {true, false}, ""},
        {{"a.mp4", "b.mp4"}, "c.mp4", {false, false}, ""},
    };
    for (const TCase& c : cases) {
        Mgr.Tasks()->Clear();
        std::vector<TMediaTask*> roots;
        for (size_t i = 0; i < c.Roots.size(); ++i) {
            roots.push_back(AddClipTask(Mgr, Clip, c.Roots[i]));
            roots.back()->Merged = c.Excluded[i];
        }
        if (!c.Child.empty()) roots[0]->CreateMultiProfileTask()->OutputName = c.Child;
        EXPECT_EQ(FindSharedOutputName(Mgr.Tasks()), c.Shared)
            << c.Roots[0] << " " << c.Roots[1] << " " << c.Child;
    }
}

namespace {
std::vector<std::string> Lines(const TStrings& S) {
    std::vector<std::string> v;
    for (int i = 0; i < S.Count(); ++i)
        v.push_back(S.Get(i));
    return v;
}
} // namespace

TEST_F(BatchWindowTest, OutputFolderHistoryKeepsItsOrderAcrossRuns) {
    TTestFolder dir("history");
    const std::string a = dir / "a", b = dir / "b", c = dir / "c";
    MainConfig.WriteString("Output", "OutputPath", b);
    MainConfig.WriteString("Output", "OutPutPathList", "ignored|" + a + "|" + c + "|" + b);
    TStringList rows;
    EXPECT_EQ(LoadOutputFolderRows(rows), 0);
    EXPECT_EQ(Lines(rows), std::vector<std::string>({b, c, a, "Clear"})) << "most recent first";
    EXPECT_TRUE(WideDirectoryExists(b)) << "the last folder is made again";
    EXPECT_EQ(OutputFolderHistoryText(rows, b), "|" + a + "|" + c + "|" + b) << "written back as read";

    int selected = -1;
    EXPECT_FALSE(AddOutputFolderRow(rows, c, selected));
    EXPECT_EQ(selected, 1);
    const std::string d = dir / "d";
    EXPECT_TRUE(AddOutputFolderRow(rows, d, selected));
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(Lines(rows), std::vector<std::string>({d, b, c, a, "Clear"}));

    // A folder whose text is part of one already written is not written again.
    TStringList nested;
    nested.Add(dir / "out");
    nested.Add(dir / "out2");
    nested.Add("Clear");
    EXPECT_EQ(OutputFolderHistoryText(nested, ""), "|" + (dir / "out2"));
    TStringList one;
    one.Add(a);
    EXPECT_EQ(OutputFolderHistoryText(one, "  typed"), "|  typed");
    EXPECT_TRUE(AddOutputFolderRow(one, b, selected));
    EXPECT_EQ(Lines(one), std::vector<std::string>({b, a, "Clear"}))
        << "a second folder brings the clearing row";
}

TEST_F(BatchWindowTest, WithoutAUsableLastFolderTheDefaultIsTheOnlyRow) {
    for (const std::string& path : {std::string(), std::string("/proc/no/such/folder")}) {
        MainConfig.WriteString("Output", "OutputPath", path);
        MainConfig.WriteString("Output", "OutPutPathList", "|/videos");
        TStringList rows;
        EXPECT_EQ(LoadOutputFolderRows(rows), 0);
        EXPECT_EQ(Lines(rows), std::vector<std::string>({GetDefaultOutputPath()})) << path;
        int selected = -1;
        EXPECT_FALSE(AddDefaultFolderRow(rows, selected));
        EXPECT_EQ(selected, 0);
    }
    TStringList rows;
    rows.Add("/elsewhere");
    int selected = -1;
    EXPECT_TRUE(AddDefaultFolderRow(rows, selected));
    EXPECT_EQ(Lines(rows), std::vector<std::string>({GetDefaultOutputPath(), "/elsewhere"}));
}

// The files a task would write over: its output, and when split every existing part name (no
// other "_<n>" shape).
TEST_F(BatchWindowTest, ExistingTargetsNameTheOutputAndItsPartsWhenSplit) {
    TMediaTask* t = AddClipTask(Mgr, Clip, "holiday.mp4");
    for (const char* n :
         {"holiday_1.mp4", "holiday_12.mp4", "holiday_01.mp4", "holiday_x.mp4", "holiday_2.mkv"})
        WriteWholeFile(Out + "/" + n, "mine");
    EXPECT_TRUE(ExistingTargets(t).empty()) << "not split: no part is written";
    t->GetEditParams()->SplitMode = engine::smSize;
    std::vector<std::string> found = ExistingTargets(t);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, std::vector<std::string>({Out + "/holiday_1.mp4", Out + "/holiday_12.mp4"}));
    WriteWholeFile(Out + "/holiday.mp4", "mine");
    EXPECT_EQ(ExistingTargets(t).size(), 3u);
}

// An output that would be a file a task reads (the same path, a hard link, a link, the subtitle)
// takes the first name that no task writes and no file holds; others keep theirs.
TEST_F(BatchWindowTest, AnOutputOverAFileATaskReadsTakesAFreeName) {
    const std::string own = Out + "/own.mp4", linked = Out + "/linked.mp4", elsewhere = Out + "/in/clip.mp4";
    std::filesystem::create_directories(Out + "/in");
    std::filesystem::copy_file(Clip, elsewhere);
    ASSERT_EQ(::link(elsewhere.c_str(), linked.c_str()), 0);
    std::filesystem::copy_file(Clip, own);
    WriteWholeFile(Out + "/own(1).mp4", "taken");
    const std::string subtitle = Out + "/words.srt";
    WriteWholeFile(subtitle, "1\n00:00:00,000 --> 00:00:01,000\nhello\n");
    ASSERT_EQ(::symlink(subtitle.c_str(), (Out + "/words.mp4").c_str()), 0);
    TMediaTask* a = AddClipTask(Mgr, own, "own.mp4");
    TMediaTask* b = AddClipTask(Mgr, elsewhere, "linked.mp4");
    TMediaTask* c = AddClipTask(Mgr, Clip, "words.mp4");
    c->GetEditParams()->SubtitleFile = subtitle;
    TMediaTask* d = AddClipTask(Mgr, Clip, "other.mp4");
    TMediaTask* e = AddClipTask(Mgr, Clip, "own(2).mp4");
    EXPECT_EQ(RenameOutputsOverReadFiles(Mgr.Tasks()), std::vector<TMediaTask*>({a, b, c}));
    EXPECT_EQ(a->OutputName, "own(3).mp4") << "(1) is a file, (2) another task's";
    EXPECT_EQ(b->OutputName, "linked(1).mp4");
    EXPECT_EQ(c->OutputName, "words(1).mp4");
    EXPECT_EQ(d->OutputName, "other.mp4");
    EXPECT_EQ(e->OutputName, "own(2).mp4");
    EXPECT_TRUE(RenameOutputsOverReadFiles(Mgr.Tasks()).empty()) << "nothing left to rename";
}
