// DVD sources in the main window's list: a damaged or encrypted disc adds its usable titles and
// says why the others are left out; titles and chapters get their captions and names.
#include "MainFormTasksFixture.h"

#include <functional>

#include "vcl/Label.h"

using namespace engine;
using namespace tasktest;
namespace fs = std::filesystem;

namespace {

// Marks every audio and video pack of the first blocks of a VOB file as CSS-scrambled.
void Scramble(const std::string& Vob) {
    std::fstream f(Vob, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<unsigned char> block(2048);
    for (int b = 0; b < 64 && f.read(reinterpret_cast<char*>(block.data()), 2048); ++b) {
        size_t off = 14 + (block[13] & 7);
        unsigned char* p = block.data() + off;
        const bool pack = block[0] == 0 && block[1] == 0 && block[2] == 1 && block[3] == 0xBA;
        if (!pack || p[0] || p[1] || p[2] != 1 || !(p[3] == 0xE0 || p[3] == 0xBD || (p[3] & 0xE0) == 0xC0))
            continue;
        p[6] |= 0x10;
        f.seekp(static_cast<std::streamoff>(b) * 2048);
        f.write(reinterpret_cast<char*>(block.data()), 2048);
        f.seekg(static_cast<std::streamoff>(b + 1) * 2048);
    }
}

void Truncate(const std::string& File) {
    fs::resize_file(File, 100);
}

class DvdSourcesTest : public MainFormTasksTest {};

TEST_F(DvdSourcesTest, ADamagedOrEncryptedDiscAddsItsUsableTitlesAndSaysWhy) {
    const dvdtest::TDvdFixture& dvd = dvdtest::DvdFixture();
    if (!dvd.Ok) GTEST_SKIP() << "no DVD fixture: " << dvd.Error;
    ASSERT_EQ(dvd.TitleSets, 2);
    struct Case {
        const char* What;
        std::function<void(const std::string& VideoTs)> Damage;
        std::vector<std::string> Titles; // captions of the titles added
        const char* Failed;              // the IFO file of the set left out
        const char* Reason;              // a word of the reason given
    } cases[] = {
        {"a missing VOB",
         [](const std::string& v) { fs::remove(v + "/VTS_02_1.VOB"); },
         {"Title_01_01"},
         "VTS_02_0.IFO",
         "missing"},
        {"a truncated IFO",
         [](const std::string& v) {
             Truncate(v + "/VTS_02_0.IFO");
             Truncate(v + "/VTS_02_0.BUP");
         },
         {"Title_01_01"},
         "VTS_02_0.IFO",
         "cannot be read"},
        {"an encrypted title set",
         [](const std::string& v) { Scramble(v + "/VTS_01_1.VOB"); },
         {"Title_02_01", "Title_02_02"},
         "VTS_01_0.IFO",
         "encrypted"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Form->btnClearClick(nullptr);
        Boxes.clear();
        BoxFiles.clear();
        const std::string copy = Dir / ("disc" + std::to_string(n++));
        fs::copy(dvd.VideoTs, copy, fs::copy_options::recursive);
        c.Damage(copy);
        Form->LoadDVDDisc(copy, 0);
        std::vector<std::string> captions = Captions();
        ASSERT_FALSE(captions.empty());
        EXPECT_EQ(std::vector<std::string>(captions.begin() + 1, captions.end()), c.Titles);
        EXPECT_EQ(Form->TaskMgr()->Tasks()->GetCount(), static_cast<int>(c.Titles.size()));
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0], "1 added, 1 failed");
        ASSERT_EQ(BoxFiles[0].size(), 1u);
        EXPECT_EQ(BoxFiles[0][0].rfind(std::string(c.Failed) + ": ", 0), 0u) << BoxFiles[0][0];
        EXPECT_NE(BoxFiles[0][0].find(c.Reason), std::string::npos) << BoxFiles[0][0];
    }
}

// Titles and chapters: captions by title set, title and chapter, names led by the source's title.
TEST_F(DvdSourcesTest, TitlesAndChaptersGetTheirCaptionsAndNames) {
    const dvdtest::TDvdFixture& dvd = dvdtest::DvdFixture();
    if (!dvd.Ok) GTEST_SKIP() << "no DVD fixture: " << dvd.Error;
    Form->mniShowChaptersClick(nullptr);
    Form->LoadDVDDisc(dvd.VideoTs, 0);
    const std::string lead = GetSourceTitle(dvd.VideoTs);
    TFSTreeListItems* items = Form->lvFileList->Items();
    std::vector<std::string> titles, chapters;
    for (int i = 0; i < items->GetTotalCount(); ++i) {
        TFSTreeListTaskItem* row = AsTaskRow(items->GetTotalItem(i));
        if (!row || !row->Task) continue;
        auto* source = dynamic_cast<TMediaTaskDVDSource*>(row->Task->GetSource());
        ASSERT_NE(source, nullptr);
        if (source->Chapter < 0) {
            titles.push_back(row->Caption());
            EXPECT_EQ(row->Task->Name, lead + "_" + row->Caption());
            EXPECT_EQ(row->ImageIndex(), tiDVDTitle);
        } else {
            chapters.push_back(row->Caption());
            EXPECT_EQ(row->Task->Name, lead + "_" + row->Caption());
            EXPECT_EQ(row->ImageIndex(), tiDVDChapter);
            EXPECT_EQ(row->Level(), 2);
        }
    }
    ASSERT_EQ(titles, (std::vector<std::string>{"Title_01_01", "Title_02_01", "Title_02_02"}));
    ASSERT_GE(dvd.Titles[1].Chapters.size(), 2u);
    EXPECT_NE(std::find(chapters.begin(), chapters.end(), "Chapter_020102"), chapters.end());
}

} // namespace

namespace {

// IFO files added on their own (dropped, chosen): the disc's folder leads the names as well.
TEST_F(DvdSourcesTest, DroppedIFOFilesNameTheirTitlesAfterTheDisc) {
    const dvdtest::TDvdFixture& dvd = dvdtest::DvdFixture();
    if (!dvd.Ok) GTEST_SKIP() << "no DVD fixture: " << dvd.Error;
    Add({dvd.VideoTs + "/VTS_01_0.IFO"});
    ASSERT_GE(Captions().size(), 2u);
    TFSTreeListTaskItem* title = AsTaskRow(Form->lvFileList->Items()->GetTotalItem(1));
    EXPECT_EQ(title->Task->Name, GetSourceTitle(dvd.VideoTs) + "_Title_01_01");
    EXPECT_EQ(WideChangeFileExt(title->Task->OutputName, ""), GetSourceTitle(dvd.VideoTs) + "_Title_01_01");
}

} // namespace

namespace {

// While titles are analysed the bar moves a step a tick and never reaches its end.
TEST_F(DvdSourcesTest, TheAnalysisProgressStopsOneBelowItsMaximum) {
    AddProgressForm = CreateForm<TAddProgressForm>(Application);
    AddProgressForm->SetMax(60);
    AddProgressForm->SetPosition(57);
    for (int tick = 0; tick < 4; ++tick)
        Form->DVDParsingTick();
    EXPECT_EQ(AddProgressForm->GetPosition(), 59);
    EXPECT_EQ(AddProgressForm->lblCurrentFile->Caption(), GetLangString("INF_DVDParsing"));
    delete AddProgressForm;
    AddProgressForm = nullptr;
}

} // namespace

namespace {

// The window closing while titles are analysed waits for the worker and adds nothing.
TEST_F(DvdSourcesTest, ClosingTheWindowEndsARunningAnalysis) {
    if (!StartFixtureAnalysis()) GTEST_SKIP() << "no DVD fixture: " << dvdtest::DvdFixture().Error;
    delete Form;
    Form = nullptr;
    MainForm = nullptr;
    Application->ProcessMessages();
    EXPECT_TRUE(Boxes.empty());
    delete AddProgressForm;
    AddProgressForm = nullptr;
}

} // namespace
