// The main window's start on the headless display: every check that refuses a start before the
// batch window opens, the free space answered by the test, and the produced files coming back.
#include "BatchTestEnv.h"

#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSTreeListView.h"
#include "foundation/IniConfig.h"
#include "skin/SkinEngine.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "workspace/batch/ConvertStart.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/picker/ProfilePane.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/tasks/TaskListItem.h"

using namespace batchwin;

namespace {

int64_t GFree = 0;
int64_t FixedFree(const std::string&) {
    return GFree;
}

class StartConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        TMainWindowEnvOptions options;
        options.SkinFiles = {"Controls"};
        Env.Start(options, Config.Path());
        if (HasFatalFailure()) return;
        MainConfig.WriteString("Output", "OutputPath", Out.Path());
        Form = Env.Create();
    }
    void TearDown() override {
        SetFreeSpaceQuery(nullptr);
        Env.Stop();
    }
    TFSTreeListTaskItem* Add(const std::string& Clip, const std::string& Output) {
        TFSTreeListTaskItem* row = Form->AddMediaTask(nullptr, engine::skFile, 0, Form->CurrentAddFormat(),
                                                      -1, -1, Output, Clip, Output, nullptr);
        EXPECT_TRUE(row && row->Task);
        if (!row || !row->Task) return row;
        row->SetChecked(true);
        row->Task->OutputName = Output;
        return row;
    }
    // Starts with the folder typed; the messages shown, and whether the batch window opened.
    std::vector<std::string> Start(const std::string& Folder, bool& Opened) {
        Form->cbOutputDir->SetText(Folder);
        TAnswerer answers;
        Opened = false;
        answers.Then(
            [&] { return Screen->ActiveForm() && dynamic_cast<TBConverterForm*>(Screen->ActiveForm()); },
            [&] { Opened = true; });
        CloseWhenEnded(answers);
        Form->StartConvert();
        return answers.Boxes;
    }
    using Lines = std::vector<std::string>;

    TTestFolder Homes{"start-home"}, Config{"start-config"}, Out{"start-out"};
    TEnvGuard Home{"HOME", Homes.Path().c_str()};
    TMainWindowEnv Env;
    TMainForm* Form = nullptr;
};

} // namespace

TEST_F(StartConvertTest, RefusedStartsSayWhyAndOpenNoBatchWindow) {
    const std::string clip = media::test::FixturePath(media::test::TFixture::Mp4);
    bool opened = true;
    EXPECT_EQ(Start(Out.Path(), opened), Lines({"Please add a task first."}));
    EXPECT_FALSE(opened);

    TFSTreeListTaskItem* a = Add(clip, "a.mp4");
    TFSTreeListTaskItem* b = Add(clip, "b.mp4");
    ASSERT_TRUE(a && b);
    const std::string def = GetDefaultOutputPath();
    struct TCase {
        std::string Folder;
        const char* Message;
    } cases[] = {
        {"videos/out", "The output folder is invalid."},
        {"/proc", "The output folder cannot be written to."},
        {"/proc/none/out", "The output folder cannot be created."},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Start(c.Folder, opened), Lines({c.Message})) << c.Folder;
        EXPECT_FALSE(opened);
        EXPECT_EQ(Form->cbOutputDir->GetText(), def) << "the default folder is offered instead";
    }
    b->Task->OutputName = "a.mp4";
    EXPECT_EQ(Start(Out.Path(), opened), Lines({"Several tasks would write the file a.mp4."}));
    EXPECT_FALSE(opened);
    b->SetChecked(false);
    SetFreeSpaceQuery(&FixedFree);
    GFree = a->Task->EstimateOutputSize() - 1;
    ASSERT_GT(GFree, 0);
    EXPECT_EQ(Start(Out.Path(), opened), Lines({"There is not enough disk space."}))
        << "the unticked task is not counted";
    EXPECT_FALSE(opened);
    EXPECT_TRUE(FolderFiles(Out.Path()).empty());
}

TEST_F(StartConvertTest, EnoughSpaceStartsTheBatchWindowAndItsFilesComeBack) {
    const std::string clip = media::test::FixturePath(media::test::TFixture::Mp4);
    TFSTreeListTaskItem* a = Add(clip, "a.mp4");
    TFSTreeListTaskItem* b = Add(clip, "b.mp4");
    ASSERT_TRUE(a && b);
    b->SetChecked(false);
    SetFreeSpaceQuery(&FixedFree);
    GFree = a->Task->EstimateOutputSize(); // equal is enough
    bool opened = false;
    EXPECT_EQ(Start(Out.Path(), opened), Lines({"Conversion finished."}));
    EXPECT_TRUE(opened);
    EXPECT_EQ(FolderFiles(Out.Path()), Lines({"a.mp4"}));
    ASSERT_EQ(Form->ProducedFiles()->Count(), 1);
    EXPECT_EQ(Form->ProducedFiles()->Get(0), Out / "a.mp4");
    EXPECT_EQ(Form->TaskMgr()->OutputFolder, Out.Path());
    EXPECT_EQ(MainConfig.ReadString("Output", "OutputPath", ""), Out.Path());

    // A run that produces nothing keeps the files of the one before.
    std::filesystem::remove(Out / "a.mp4");
    a->Task->GetSource()->FileName = BreakCopy(Homes.Path(), "gone.mp4");
    EXPECT_EQ(Start(Out.Path(), opened), Lines({"Conversion finished with errors."}));
    EXPECT_EQ(Form->ProducedFiles()->Count(), 1);
    EXPECT_TRUE(FolderFiles(Out.Path()).empty());
}

TEST_F(StartConvertTest, AChosenFormatGoesToTheSelectedRowsOrToEveryRow) {
    const std::string clip = media::test::FixturePath(media::test::TFixture::Mp4);
    TFSTreeListTaskItem* a = Add(clip, "x.mp4");
    TFSTreeListTaskItem* b = Add(clip, "x.mkv");
    ASSERT_TRUE(a && b);
    workspace::TProfilePane* pane = Form->cbProfile->Pane();
    Form->cbFormatApplyToAll->SetChecked(false);
    Form->lvFileList->HandleNeeded();
    a->SetSelected(true);
    b->SetSelected(false);
    ASSERT_TRUE(a->Selected());
    Form->SetStateTimer(false); // the refresh after the selection would set the pane from the row
    pane->SetCurrentID(2);      // MKV
    Form->cbProfileSelectItem(Form->cbProfile);
    EXPECT_EQ(a->Task->ProfileID, 2);
    EXPECT_EQ(a->Task->OutputName, "x(1).mkv") << "the other task writes x.mkv";
    EXPECT_EQ(b->Task->OutputName, "x.mkv") << "not selected";
    EXPECT_EQ(MainConfig.ReadInteger("Output", "RecentFormatId", 0), 2);

    // Ticking the box asks first; No leaves it unticked and the rows as they were.
    // With no row selected the picker keeps the format chosen in it.
    a->SetSelected(false);
    TAnswerer answers;
    answers.BoxAnswers = {mrNo, mrYes};
    Application->ProcessMessages(); // the pane follows the selected row first, as it does on screen
    pane->SetCurrentID(1);          // MP4
    Form->cbFormatApplyToAll->SetChecked(true);
    Form->cbFormatApplyToAllClick(Form->cbFormatApplyToAll);
    EXPECT_FALSE(Form->cbFormatApplyToAll->Checked());
    EXPECT_EQ(b->Task->OutputName, "x.mkv");
    Form->cbFormatApplyToAll->SetChecked(true);
    Form->cbFormatApplyToAllClick(Form->cbFormatApplyToAll);
    EXPECT_TRUE(Form->cbFormatApplyToAll->Checked());
    EXPECT_EQ(answers.Boxes.size(), 2u);
    EXPECT_EQ(a->Task->ProfileID, 1);
    EXPECT_EQ(b->Task->ProfileID, 1);
    EXPECT_EQ(a->Task->OutputName, "x(1).mp4");
    EXPECT_EQ(b->Task->OutputName, "x.mp4");
    EXPECT_EQ(a->Task->Format, ".mp4");
}

TEST_F(StartConvertTest, TheClearingRowLeavesOnlyTheDefaultFolder) {
    TTestFolder other("start-other");
    Form->AddOutputDirHistory(other.Path());
    TStrings* rows = Form->cbOutputDir->Items();
    ASSERT_EQ(rows->Count(), 3);
    EXPECT_EQ(rows->Get(0), other.Path());
    EXPECT_EQ(rows->Get(1), Out.Path());
    EXPECT_EQ(rows->Get(2), "Clear");
    EXPECT_EQ(Form->TaskMgr()->OutputFolder, other.Path());
    std::filesystem::create_directories(GetDefaultOutputPath()); // only an existing folder is taken
    Form->cbOutputDir->SetItemIndex(2);
    Form->cbOutputDirSelect(Form->cbOutputDir);
    ASSERT_EQ(rows->Count(), 1);
    EXPECT_EQ(rows->Get(0), GetDefaultOutputPath());
    EXPECT_EQ(Form->cbOutputDir->GetText(), GetDefaultOutputPath());
    EXPECT_EQ(MainConfig.ReadString("Output", "OutputPath", ""), GetDefaultOutputPath());
    Form->SaveOutputSettings();
    EXPECT_EQ(MainConfig.ReadString("Output", "OutPutPathList", ""), "|" + GetDefaultOutputPath());
}
