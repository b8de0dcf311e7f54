// The DVD creation window on the headless display: its steps and lists, the titles it takes,
// the estimate on the gauge, the names and rows of a start, and runs to a DVD folder, an
// image and a disc on the burner's file pseudo-drive, a title that fails, and a cancel.
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>

#include "controls/FSButton.h"
#include "controls/FSButtonEdit.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComCtrls.h"
#include "controls/FSComboBox.h"
#include "controls/FSEdit.h"
#include "controls/FSGaugeBar.h"
#include "controls/FSListView.h"
#include "controls/FSPanel.h"
#include "controls/FSPhotoView.h"
#include "controls/FSRadioButton.h"
#include "controls/FSTabControl.h"
#include "dvd/DVDMenuDesign.h"
#include "dvd/DVDMenuPageMgr.h"
#include "dvd/DVDMenuRes.h"
#include "engine/MediaParallelEncode.h"
#include "engine/MediaTaskParams.h"
#include "foundation/LangMgr.h"
#include "rtl/MathUtils.h"
#include "rtl/OwnTempFile.h"
#include "tests/common/ToolRun.h"
#include "tests/workspace/batch/BatchTestEnv.h"
#include "tests/workspace/dvdcreate/DVDCreateTestEnv.h"
#include "tests/workspace/dvdcreate/DVDDiscFacts.h"
#include "workspace/dvdcreate/ConfirmErase.h"
#include "workspace/options/OptionsForm.h"

namespace fs = std::filesystem;
using namespace dvdcreatetest;
using engine::TMediaTask;

namespace {

std::vector<std::string> Rows(TDVDCreateForm* F) {
    std::vector<std::string> rows;
    for (TFSListItem* r : *F->lvEncodeList->Items()) {
        std::string s = r->Caption();
        for (int i = 0; i < r->SubItems()->Count(); ++i)
            s += "|" + r->SubItems()->Get(i);
        rows.push_back(s);
    }
    return rows;
}

// A title row whose state is a percentage: its conversion runs.
bool IsPercent(const std::string& Row) {
    const std::string state = Row.substr(Row.rfind('|') + 1);
    return !state.empty() && std::isdigit(static_cast<unsigned char>(state[0]));
}

int ItemObject(TFSComboBox* Box, int Index) {
    return static_cast<int>(reinterpret_cast<intptr_t>(Box->Items()->Objects(Index)));
}

class DVDCreateWindow : public DVDCreateTest {};

TEST_F(DVDCreateWindow, StepsListsTitlesAndTheEstimate) {
    TMediaTask* a = AddTask(Mgr, Clip(2));
    TMediaTask* tone = AddTask(Mgr, Tone(2));
    TMediaTask* b = AddTask(Mgr, Clip(3));
    TDVDCreateForm* f = Make();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->pclDVDCreate->PageCount(), 3);
    EXPECT_EQ(f->ActiveStep(), 0);
    EXPECT_EQ(f->btnStart->Caption(), GetLangString("INF_ButtonNextCaption"));
    EXPECT_EQ(f->btnNext->Caption(), GetLangString("INF_ButtonBackCaption"));

    // A task without video is no title and is left out of the conversion.
    ASSERT_EQ(f->Titles()->Count(), 2);
    EXPECT_TRUE(tone->Merged);
    EXPECT_FALSE(a->Merged);
    EXPECT_FALSE(b->Merged);

    // The shipped templates by name, each with its template.
    ASSERT_GE(f->lvMenuTemplates->Items()->Count(), 3);
    for (int i = 0; i < f->lvMenuTemplates->Items()->Count(); ++i) {
        TFSListItem* item = f->lvMenuTemplates->Items()->GetItem(i);
        auto* res = reinterpret_cast<dvd::TDVDMenuRes*>(item->Data());
        ASSERT_NE(res, nullptr);
        EXPECT_EQ(item->Caption(), res->Name == "0" ? "No Menu" : res->Name);
    }
    EXPECT_TRUE(f->PageMgr()->HasMenu());

    // Without a recorder the list starts with the DVD folder, then the image.
    const int n = f->cmbDVDBurnType->Items()->Count();
    ASSERT_GE(n, 2);
    EXPECT_EQ(ItemObject(f->cmbDVDBurnType, n - 2), otDVDFolder);
    EXPECT_EQ(ItemObject(f->cmbDVDBurnType, n - 1), otISOImage);
    EXPECT_EQ(ItemObject(f->cmbDVDType, 0), dtDVD5);
    EXPECT_EQ(ItemObject(f->cmbDVDBurnQuality, 2), vqLow);
    // High asks more than a disc carries and says the rate it is made at; Medium is made at its own.
    EXPECT_EQ(f->cmbDVDBurnQuality->Items()->Get(0),
              GetLangString("INF_HightVideoQuelity") + " (7836 kbit/s)");
    EXPECT_EQ(f->cmbDVDBurnQuality->Items()->Get(1), GetLangString("INF_MediumVideoQuelity"));

    // The gauge shows the estimate of two titles (5 s) and the menu pages at high quality.
    const double titles = a->GetDuration() + b->GetDuration();
    EXPECT_NEAR(f->GetTitleSeconds(), titles, 0.01);
    std::vector<int> kinds;
    for (dvd::TDVDMenuPage* p : f->PageMgr()->Pages())
        kinds.push_back(p->Kind);
    EXPECT_DOUBLE_EQ(f->GetMenuSeconds(), DVDMenuSeconds(kinds, 0, true));
    EXPECT_NEAR(f->EstimateSizeMB(), DVDEstimateSizeMB(f->GetMenuSeconds(), titles, vqHigh), 1e-9);
    EXPECT_EQ(f->vtbDVDSize->Position(), Round(f->EstimateSizeMB()));

    // Next shows the output step with Start; Back from it returns; Back from the menu step
    // hands over to the tool window.
    f->btnStartClick(f->btnStart);
    EXPECT_EQ(f->ActiveStep(), 1);
    EXPECT_EQ(f->btnStart->Caption(), GetLangString("INF_ButtonStartCaption"));
    f->btnNextClick(f->btnNext);
    EXPECT_EQ(f->ActiveStep(), 0);
    f->btnNextClick(f->btnNext);
    EXPECT_EQ(f->ModalResult(), DVDCreateBackResult);
}

// The capacity of the chosen disc in bytes, and the tick handler published for form files.
TEST_F(DVDCreateWindow, CapacityTicksShowTheBytesOfTheChosenDisc) {
    AddTask(Mgr, Clip(2));
    TDVDCreateForm* f = Make();
    const struct {
        int Type;
        int64_t Bytes;
    } cases[] = {{0, 4700000000LL}, {1, 8400000000LL}, {-1, -1}};
    for (const auto& c : cases) {
        f->cmbDVDType->SetItemIndex(c.Type);
        EXPECT_EQ(f->GetCapacityBytes(), c.Bytes) << c.Type;
    }
    ASSERT_NE(f->MethodAddress("pbTargetSizeDrawTick"), nullptr) << "published for form files";
}

TEST_F(DVDCreateWindow, MusicSetsTheMenuSecondsUpToAMinute) {
    AddTask(Mgr, Clip(2));
    TDVDCreateForm* f = Make();
    ASSERT_TRUE(f->PageMgr()->HasMenu());
    std::vector<int> kinds;
    for (dvd::TDVDMenuPage* p : f->PageMgr()->Pages())
        kinds.push_back(p->Kind);
    f->SetMusic(Tone(3));
    EXPECT_NEAR(f->MenuDuration(), 3.0, 0.1);
    EXPECT_NEAR(f->GetMenuSeconds(), DVDMenuSeconds(kinds, f->MenuDuration(), true), 1e-9);
    f->SetMusic("");
    EXPECT_EQ(f->MenuDuration(), 0);
}

// The window opened again after "No Menu" was chosen keeps it: no page tabs, and picture,
// music, label and font cannot be set; no menu counts in the estimate.
TEST_F(DVDCreateWindow, NoMenuChosenBeforeOpensWithoutPagesToSet) {
    AddTask(Mgr, Clip(2));
    MainConfig.WriteInteger("Output", "TemplateID", 3);
    TDVDCreateForm* f = Make();
    ASSERT_NE(f, nullptr);
    ASSERT_GT(f->lvMenuTemplates->Items()->Count(), 3);
    ASSERT_EQ(f->lvMenuTemplates->Items()->GetItem(3)->Caption(), "No Menu");
    EXPECT_EQ(f->lvMenuTemplates->ItemIndex(), 3);
    EXPECT_FALSE(f->PageMgr()->HasMenu());
    EXPECT_FALSE(f->tclDVDMenuControl->Visible());
    const std::vector<TControl*> settings = {f->cbxBackPicture, f->cbxBackMusic, f->edtBackPicture,
                                             f->edtBackMusic,   f->edtMenuLabel, f->btnMenuLabelFont};
    for (TControl* c : settings)
        EXPECT_FALSE(c->Enabled()) << c->Name();
    EXPECT_EQ(f->GetMenuSeconds(), 0);
}

// A burner is refused when a title shown in the menu is read from it; a title whose frame is
// not shown does not count.
TEST_F(DVDCreateWindow, TheBurnerMustNotHoldTheSourceOfAShownTitle) {
    const std::string mount = "/dev/shm";
    if (engine::MountRootOf(mount + "/x") != mount) GTEST_SKIP() << mount << " is no mount of its own";
    const std::string on = mount + "/dvdcreate-drive-" + std::to_string(getpid()) + ".mp4";
    ASSERT_TRUE(fs::copy_file(Clip(2), on, fs::copy_options::overwrite_existing));
    struct TRemove {
        std::string F;
        ~TRemove() { fs::remove(F); }
    } remove{on};
    AddTask(Mgr, on);
    TDVDCreateForm* f = Make();
    ASSERT_NE(f->PageMgr(), nullptr);
    std::vector<dvd::TDVDMenuFrame*> frames;
    for (dvd::TDVDMenuPage* page : f->PageMgr()->Pages())
        for (dvd::TDVDMenuItem* item : page->Items)
            if (auto* frame = dynamic_cast<dvd::TDVDMenuFrame*>(item);
                frame && frame->Visible() && frame->Data)
                frames.push_back(frame);
    ASSERT_FALSE(frames.empty()) << "the title has its frame";
    EXPECT_FALSE(f->IsDriveFreeOfSources(mount + "/"));
    EXPECT_TRUE(f->IsDriveFreeOfSources("/media/other/"));
    for (dvd::TDVDMenuFrame* frame : frames)
        frame->Hide();
    EXPECT_TRUE(f->IsDriveFreeOfSources(mount + "/"));
}

TEST_F(DVDCreateWindow, NamesAndRowsFollowTheTaskTree) {
    TMediaTask* first = AddTask(Mgr, Clip(2));
    TMediaTask* second = AddTask(Mgr, Clip(3));
    TMediaTask* child = second->CreateMultiProfileTask();
    child->Name = "Variant";
    TMediaTask* third = AddTask(Mgr, Clip(2));
    TDVDCreateForm* f = Make();
    ASSERT_EQ(f->Titles()->Count(), 4);
    f->rdbTVPAL->SetChecked(true);
    f->rdbRatio169->SetChecked(true);
    ASSERT_TRUE(f->SelectTargetByKind(otISOImage));
    f->SetDVDEncodeParams();
    f->FillEncodeList();
    EXPECT_EQ(first->OutputName, "Slide0.mpg");
    EXPECT_EQ(second->OutputName, "Slide1.mpg");
    EXPECT_EQ(child->OutputName, "Slide2.mpg");
    EXPECT_EQ(third->OutputName, "Slide3.mpg");
    EXPECT_EQ(Mgr.OutputFolder, f->WorkFolder());
    // The rows name the titles as the user knows them, not by their work files.
    const std::vector<std::string> rows = Rows(f);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "dvdcreate-2s.mp4|00:00:02|" + GetLangString("INF_TaskReadyConverter"));
    EXPECT_EQ(rows[1].substr(0, 17), "dvdcreate-3s.mp4|");
    EXPECT_EQ(rows[2].substr(0, 7), "Variant");
    EXPECT_EQ(rows[3].substr(0, 17), "dvdcreate-2s.mp4|");
    EXPECT_EQ(rows[4],
              GetLangString("INF_CreateDVDFolder") + "|-|" + GetLangString("INF_TaskReadyConverter"));
    EXPECT_EQ(rows[5], GetLangString("INF_CreateISOFile") + "|-|" + GetLangString("INF_TaskReadyConverter"));
    const uint32_t* w = child->GetEncodeParams()->GetParams();
    EXPECT_EQ(w[1], 720u);
    EXPECT_EQ(w[2], 576u);
    EXPECT_EQ(w[14], 1u);
    EXPECT_EQ(w[15], 3u);
    EXPECT_EQ(child->Format, ".mpg");
}

// The window shown modally while the answerer acts; its modal result.
int ShowWith(TDVDCreateForm* F, batchwin::TAnswerer&) {
    return F->ShowModal();
}

// Next on the menu step (after Before), then the target and Start on the output step.
void StartTo(batchwin::TAnswerer& A, TDVDCreateForm* F, int Target, std::function<void()> Before = {}) {
    A.Then([F] { return F->Visible() && F->ActiveStep() == 0; },
           [F, Before] {
               if (Before) Before();
               F->btnStartClick(F->btnStart);
           });
    A.Then([F] { return F->ActiveStep() == 1; },
           [F, Target] {
               F->SelectTargetByKind(Target);
               F->cmbDVDBurnTypeSelect(F->cmbDVDBurnType);
               F->btnStartClick(F->btnStart);
           });
}

std::vector<std::string> Subfolders(const std::string& Dir) {
    std::vector<std::string> r;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Dir, ec))
        if (e.is_directory()) r.push_back(e.path().string());
    return r;
}

bool HoldsTitles(const std::string& Dir) {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(Dir, ec))
        if (e.path().extension() == ".mpg") return true;
    return false;
}

TEST_F(DVDCreateWindow, RunsToADVDFolder) {
    AddTask(Mgr, Clip(2));
    AddTask(Mgr, Clip(3));
    TDVDCreateForm* f = Make();
    batchwin::TAnswerer answers;
    StartTo(answers, f, otDVDFolder, [f] {
        f->rdbTVPAL->SetChecked(true);
        f->rdbRatio169->SetChecked(true);
    });
    EXPECT_EQ(ShowWith(f, answers), mrOk);
    ASSERT_EQ(answers.Boxes.size(), 1u);
    EXPECT_EQ(answers.Boxes[0], GetLangString("INF_BurnDVDFolderSuccess"));
    const auto built = Subfolders(Output);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0], f->BuildFolder());
    EXPECT_TRUE(fs::exists(built[0] + "/VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_TRUE(fs::exists(built[0] + "/VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_FALSE(HoldsTitles(Work)) << "the converted titles are not kept";
    EXPECT_FALSE(HoldsTitles(Output));
    const auto rows = Rows(f);
    EXPECT_EQ(rows.back(),
              GetLangString("INF_CreateDVDFolder") + "|-|" + GetLangString("INF_TaskDoneConverter"));
}

// The build row counts up from 0 over a real build, never backwards, and ends done.
TEST_F(DVDCreateWindow, TheBuildRowCountsUpOverARealBuild) {
    AddTask(Mgr, Clip(2));
    TDVDCreateForm* f = Make();
    batchwin::TAnswerer answers;
    StartTo(answers, f, otDVDFolder);
    std::vector<std::string> seen;
    const std::string building = GetLangString("INF_CreateDVDFolder") + "|-|";
    // While it runs, its own folder inside the chosen one is noted for the next start's clean-up.
    bool noted = false;
    std::string run;
    auto workNoted = [&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(OwnTempRegister(), ec)) {
            const std::string text = ReadWholeFile(e.path().string());
            const std::string path = text.substr(0, text.find('\n'));
            if (e.path().extension() == ".folder" && path.rfind(Work + "/vc-work-", 0) == 0 &&
                (run.empty() || path == run))
                return true;
        }
        return false;
    };
    answers.Then(
        [&] {
            if (run.empty()) run = f->WorkFolder();
            noted = noted || workNoted();
            const auto rows = Rows(f);
            if (!rows.empty() && rows.back().rfind(building, 0) == 0) {
                const std::string state = rows.back().substr(building.size());
                if (seen.empty() || seen.back() != state) seen.push_back(state);
            }
            return false;
        },
        [] {});
    EXPECT_EQ(ShowWith(f, answers), mrOk);
    EXPECT_TRUE(noted);
    Form.reset();
    EXPECT_FALSE(workNoted()) << "the note goes with the window";
    EXPECT_FALSE(fs::exists(run)) << "and so does the folder";
    std::vector<int> percents;
    for (const std::string& s : seen) {
        int v = 0;
        if (TryStrToInt(s, v)) percents.push_back(v);
    }
    ASSERT_GE(percents.size(), 2u) << ::testing::PrintToString(seen);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << ::testing::PrintToString(seen);
    EXPECT_GE(percents.front(), 0);
    EXPECT_LT(percents.front(), 35) << "seen before the authoring";
    EXPECT_GE(percents.back(), 35) << "the authoring was reached";
    EXPECT_LE(percents.back(), 100);
    EXPECT_EQ(seen.back(), GetLangString("INF_TaskDoneConverter"));
}

TEST_F(DVDCreateWindow, RunsToAnImageAndToADiscOnThePseudoDrive) {
    AddTask(Mgr, Clip(2));
    const std::string disc = Config.Path() + "/disc.img";
    SetDVDBurnerDrives({"stdio:" + disc});
    for (int target : {otISOImage, otDisc}) {
        SCOPED_TRACE(target);
        TDVDCreateForm* f = Make();
        batchwin::TAnswerer answers;
        StartTo(answers, f, target);
        EXPECT_EQ(ShowWith(f, answers), mrOk);
        ASSERT_EQ(answers.Boxes.size(), 1u);
        EXPECT_EQ(answers.Boxes[0],
                  GetLangString(target == otDisc ? "INF_BurnDVDSuccess" : "INF_BurnISOSuccess"));
        const std::string file = target == otDisc ? disc : Output + "/Holiday.iso";
        EXPECT_GT(fs::exists(file) ? fs::file_size(file) : 0, 100000u) << file;
        EXPECT_FALSE(HoldsTitles(Work));
        Form.reset();
    }
}

// The pseudo-drive's file, like a DVD+RW, reads as blank to the burner whatever it holds: a
// second DVD onto it asks before erasing the first, and Cancel leaves the first whole.
TEST_F(DVDCreateWindow, ASecondDiscOnThePseudoDriveAsksBeforeErasingTheFirst) {
    AddTask(Mgr, Clip(2));
    const std::string disc = Config.Path() + "/disc.img";
    SetDVDBurnerDrives({"stdio:" + disc});
    {
        TDVDCreateForm* f = Make();
        batchwin::TAnswerer answers;
        StartTo(answers, f, otDisc);
        ASSERT_EQ(ShowWith(f, answers), mrOk);
        Form.reset();
    }
    const auto before = fs::file_size(disc);
    const auto stamp = fs::last_write_time(disc);
    TDVDCreateForm* f = Make();
    batchwin::TAnswerer answers;
    StartTo(answers, f, otDisc);
    bool asked = false;
    answers.Then(
        [&] {
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* c = dynamic_cast<TConfirmEraseForm*>(Screen->Forms(i)); c && c->Visible())
                    return true;
            return false;
        },
        [&] {
            asked = true;
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* c = dynamic_cast<TConfirmEraseForm*>(Screen->Forms(i))) c->SetModalResult(mrCancel);
        });
    answers.BoxAnswers = {mrCancel}; // no other disc
    answers.Then([&] { return !answers.Boxes.empty() && !CurrentMsgBox(); },
                 [&] { f->btnCancelClick(f->btnCancel); });
    EXPECT_NE(ShowWith(f, answers), mrOk);
    EXPECT_TRUE(asked) << "the erase question was not asked";
    ASSERT_EQ(answers.Boxes.size(), 1u);
    EXPECT_EQ(answers.Boxes[0], GetLangString("INF_InsertAnotherDisc"));
    EXPECT_EQ(fs::file_size(disc), before);
    EXPECT_EQ(fs::last_write_time(disc), stamp);
    const dvddisc::TDiscFacts facts = dvddisc::ReadDisc(disc);
    EXPECT_TRUE(facts.Opened);
    EXPECT_EQ(facts.Titles, 1);
    Form.reset();

    // Confirmed, the old DVD is erased and the new one burned in its place.
    TDVDCreateForm* g = Make();
    batchwin::TAnswerer confirmed;
    StartTo(confirmed, g, otDisc);
    confirmed.Then(
        [&] {
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* c = dynamic_cast<TConfirmEraseForm*>(Screen->Forms(i)); c && c->Visible())
                    return true;
            return false;
        },
        [&] {
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* c = dynamic_cast<TConfirmEraseForm*>(Screen->Forms(i))) c->SetModalResult(mrOk);
        });
    EXPECT_EQ(ShowWith(g, confirmed), mrOk);
    ASSERT_EQ(confirmed.Boxes.size(), 1u);
    EXPECT_EQ(confirmed.Boxes[0], GetLangString("INF_BurnDVDSuccess"));
    EXPECT_NE(fs::last_write_time(disc), stamp);
    EXPECT_TRUE(dvddisc::ReadDisc(disc).Opened);
}

TEST_F(DVDCreateWindow, ATitleThatFailsStopsTheDVDWithItsReason) {
    AddTask(Mgr, Clip(2));
    const std::string broken = Config.Path() + "/broken.mp4";
    fs::copy_file(Clip(3), broken);
    AddTask(Mgr, broken);
    TDVDCreateForm* f = Make();
    batchwin::TAnswerer answers;
    StartTo(answers, f, otDVDFolder, [&] { batchwin::BreakCopy(Config.Path(), "broken.mp4"); });
    answers.Then([&] { return !f->FailReason().empty() && !answers.Boxes.empty(); },
                 [&] { f->btnCancelClick(f->btnCancel); });
    EXPECT_NE(ShowWith(f, answers), mrOk);
    EXPECT_EQ(f->FailReason().rfind("broken.mp4: ", 0), 0u)
        << f->FailReason(); // the title as the user knows it
    ASSERT_EQ(answers.Boxes.size(), 1u) << "closing asks nothing more";
    EXPECT_EQ(answers.Boxes[0], f->FailReason());
    EXPECT_TRUE(Subfolders(Output).empty()) << "no DVD with a hole";
    EXPECT_FALSE(HoldsTitles(Work));
}

TEST_F(DVDCreateWindow, CancelWhileConvertingRemovesThePartialTitles) {
    AddTask(Mgr, Clip(20));
    TDVDCreateForm* f = Make();
    batchwin::TAnswerer answers;
    StartTo(answers, f, otDVDFolder);
    answers.Then([&] { return f->ActiveStep() == 2 && IsPercent(Rows(f)[0]); },
                 [&] { f->btnCancelClick(f->btnCancel); });
    answers.BoxAnswers = {mrYes};
    EXPECT_NE(ShowWith(f, answers), mrOk);
    ASSERT_EQ(answers.Boxes.size(), 1u);
    EXPECT_EQ(answers.Boxes[0], GetLangString("INF_CancelEncode"));
    EXPECT_FALSE(HoldsTitles(Work));
    EXPECT_TRUE(Subfolders(Output).empty());
}

// The picture of a file decoded whole to 8-bit RGB by the ffmpeg program, after a filter.
std::string RgbOf(const std::string& File, const std::string& Filter = "null") {
    return ToolOutput({"ffmpeg", "-v", "error", "-i", File, "-frames:v", "1", "-vf", Filter + ",format=rgb24",
                       "-f", "rawvideo", "-"});
}

double MeanDifference(const std::string& A, const std::string& B) {
    if (A.empty() || A.size() != B.size()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < A.size(); ++i)
        sum += std::abs(int(static_cast<unsigned char>(A[i])) - int(static_cast<unsigned char>(B[i])));
    return sum / A.size();
}

// A title's menu picture is its first picture with its task's edits (a crop here), named after
// its output; two titles of one file name keep pictures of their own.
TEST_F(DVDCreateWindow, TitleThumbnailsShowTheFirstPictureWithTheTasksEdits) {
    TMediaTask* plain = AddTask(Mgr, Clip(2));
    TMediaTask* cropped = AddTask(Mgr, Clip(2));
    cropped->GetEditParams()->CropRect = TRect(160, 0, 320, 120); // the upper right quarter
    TDVDCreateForm* f = Make();
    std::string folder;
    f->PageMgr()->GetThumbFolder(folder);
    ASSERT_FALSE(folder.empty());
    std::string first, second;
    f->MakeTitleThumbnail(plain, first);
    f->MakeTitleThumbnail(cropped, second);
    EXPECT_EQ(first, (fs::path(folder) / "dvdcreate-2s.jpg").string());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);
    const std::string source = Clip(2);
    EXPECT_LT(MeanDifference(RgbOf(first), RgbOf(source)), 6) << "the source's first picture";
    EXPECT_LT(MeanDifference(RgbOf(second), RgbOf(source, "crop=160:120:160:0")), 6)
        << "cropped as the task says";
}

} // namespace

// A start refused for want of room makes nothing: not the DVD folder asked for, not a folder of
// its own in the chosen temporary folder, which keeps the user's files as they were.
TEST_F(DVDCreateWindow, AStartRefusedForWantOfRoomMakesNoFolder) {
    engine::TMediaBaseTask* task = AddTask(Mgr, Clip(2));
    task->GetSource()->EndTime = 1e9; // a DVD no disk holds
    fs::create_directories(Work);
    WriteWholeFile(Work + "/holiday.mp4", "the user's film");
    const std::string dvdFolder = Output + "/Summer/DVD";
    MainConfig.WriteString("Output", "DVDToDVDFolderPath", dvdFolder);
    TDVDCreateForm* f = Make();
    batchwin::TAnswerer answers;
    // Start from the message loop, not from inside the answerer: the refusal's box and the
    // options window it opens are modal, and the answerer answers them.
    static TDVDCreateForm* starting = nullptr;
    starting = f;
    answers.Then([f] { return f->Visible() && f->ActiveStep() == 0; }, [f] { f->btnStartClick(f->btnStart); });
    answers.Then([f] { return f->ActiveStep() == 1; },
                 [f] {
                     f->SelectTargetByKind(otDVDFolder);
                     f->cmbDVDBurnTypeSelect(f->cmbDVDBurnType);
                     SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR Id, DWORD) {
                         KillTimer(nullptr, Id);
                         starting->btnStartClick(starting->btnStart);
                     });
                 });
    // The temporary folder is asked for anew in the reduced options window: it is cancelled.
    auto options = [] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* o = dynamic_cast<TOptionsForm*>(Screen->Forms(i)); o && o->Visible()) return o;
        return static_cast<TOptionsForm*>(nullptr);
    };
    answers.Then([&] { return options() != nullptr; }, [&] { options()->SetModalResult(mrCancel); });
    answers.Then([&] { return !answers.Boxes.empty() && !options() && !CurrentMsgBox(); },
                 [&] { f->btnCancelClick(f->btnCancel); });
    EXPECT_NE(ShowWith(f, answers), mrOk);
    ASSERT_EQ(answers.Boxes.size(), 1u);
    EXPECT_EQ(answers.Boxes[0], GetLangString("INF_TempDirInsufficientSpace"));
    EXPECT_FALSE(fs::exists(Output + "/Summer")) << "the DVD folder was made before the room was known";
    std::vector<std::string> work;
    for (const auto& e : fs::directory_iterator(Work))
        work.push_back(e.path().filename().string());
    EXPECT_EQ(work, std::vector<std::string>{"holiday.mp4"});
    EXPECT_EQ(ReadWholeFile(Work + "/holiday.mp4"), "the user's film");
}
