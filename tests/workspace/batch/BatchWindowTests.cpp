// The batch window on the headless display: rows and their progress, a run to its end with the
// produced files handed back, a broken file among good ones, pause, resume and cancel.
#include "BatchTestEnv.h"

#include "controls/FSCheckBox.h"
#include "engine/MediaParallelEncode.h"
#include "rtl/MathUtils.h"
#include "rtl/StringList.h"
#include "shell/SystemControl.h"
#include "tests/common/ScreenTestUtil.h"
#include "workspace/services/PrjUtils.h"

using namespace batchwin;
using engine::TMediaTask;

namespace {

class TPowerRecorder : public shell::ISystemControl {
public:
    bool TerminateProcess(pid_t) override { return false; }
    bool PowerOff() override {
        ++PowerOffs;
        return true;
    }
    int PowerOffs = 0;
};

// The first row's state as a number while it converts; -1 otherwise.
int Percent(TBConverterForm* F, int Row = 0) {
    TFSListItem* r = F->lvEncodeList->Items()->GetItem(Row);
    if (!r || r->SubItems()->Count() < 2) return -1;
    const std::string s = r->SubItems()->Get(1);
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(s);
}

// A clock a tenth of a second further on each time it is read.
uint32_t StepClock() {
    static uint32_t now = 0;
    return now += 100;
}
uint32_t StoppedTime = 1000;
uint32_t StoppedClock() {
    return StoppedTime;
}

} // namespace

TEST_F(BatchWindowTest, ProgressShowsThePercentAndTurnsTheIcon) {
    AddClipTask(Mgr, Clip, "a.mp4");
    std::unique_ptr<TBConverterForm> f(CreateBConverterForm(Application, &Mgr, 1, nullptr));
    f->SetProgressClock(StepClock);
    f->AddAllTaskRows();
    ASSERT_EQ(Rows(f.get()), std::vector<std::string>({"a.mp4|00:00:02|Ready|0"}));
    engine::TMediaParallelEncodeTask encode(nullptr, Mgr.Tasks()->GetItem(0));
    struct TCase {
        int Position;
        const char* State;
        int Image;
    } cases[] = {{5000, "50", 1},  {5050, "50", 2},   {0, "0", 3},
                 {9999, "100", 4}, {10000, "100", 1}, {1, "0", 2}};
    for (const TCase& c : cases) {
        f->OnParallelTaskEvent(&encode, engine::bsProgress, c.Position, engine::BatchProgressMax, 0);
        EXPECT_EQ(Rows(f.get())[0], std::string("a.mp4|00:00:02|") + c.State + "|" + std::to_string(c.Image))
            << c.Position;
    }
    engine::TMediaParallelEncodeTask stranger(nullptr, nullptr);
    EXPECT_EQ(f->OnParallelTaskEvent(&stranger, engine::bsProgress, 1, 2, 0), 0) << "no row, nothing happens";
}

// Progress comes many times a second; rows and labels change about ten times a second, the
// latest percent wins, and the end of a task shows with the next showing.
TEST_F(BatchWindowTest, ProgressIsShownAtMostTenTimesASecond) {
    AddClipTask(Mgr, Clip, "a.mp4");
    AddClipTask(Mgr, Clip, "b.mp4");
    std::unique_ptr<TBConverterForm> f(CreateBConverterForm(Application, &Mgr, 2, nullptr));
    f->SetProgressClock(StoppedClock);
    f->AddAllTaskRows();
    engine::TMediaParallelEncodeTask a(nullptr, Mgr.Tasks()->GetItem(0)), b(nullptr, Mgr.Tasks()->GetItem(1));
    auto progress = [&](engine::TMediaParallelEncodeTask& t, int percent) {
        f->OnParallelTaskEvent(&t, engine::bsProgress, percent * 100, engine::BatchProgressMax, 0);
    };
    StoppedTime = 1000;
    progress(a, 10); // the first is shown at once
    EXPECT_EQ(Percent(f.get(), 0), 10);
    StoppedTime += 40;
    progress(a, 20);
    progress(b, 5);
    EXPECT_EQ(Percent(f.get(), 0), 10) << "within the interval nothing is redrawn";
    EXPECT_EQ(Percent(f.get(), 1), -1);
    StoppedTime += 60;
    progress(a, 30);
    EXPECT_EQ(Percent(f.get(), 0), 30);
    EXPECT_EQ(Percent(f.get(), 1), 5) << "every waiting row is shown with the next";
    StoppedTime += 10;
    progress(b, 50);
    f->OnParallelTaskEvent(&b, engine::bsDone, 0, 0, 0);
    EXPECT_EQ(Percent(f.get(), 1), 5) << "the end waits for the next showing too";
    StoppedTime += 100;
    progress(a, 40);
    EXPECT_EQ(Percent(f.get(), 0), 40);
    EXPECT_EQ(Rows(f.get())[1], "b.mp4|00:00:02|Done|6") << "older progress never covers the end";
}

// When no event follows, a timer shows what waits: a task's last percent and its end.
TEST_F(BatchWindowTest, WhatWaitsIsShownWithoutAFurtherEvent) {
    AddClipTask(Mgr, Clip, "a.mp4");
    std::unique_ptr<TBConverterForm> f(CreateBConverterForm(Application, &Mgr, 1, nullptr));
    f->SetProgressClock(StoppedClock);
    f->HandleNeeded();
    f->AddAllTaskRows();
    engine::TMediaParallelEncodeTask a(nullptr, Mgr.Tasks()->GetItem(0));
    StoppedTime += 1000;
    f->OnParallelTaskEvent(&a, engine::bsProgress, 1000, engine::BatchProgressMax, 0);
    EXPECT_EQ(Percent(f.get()), 10);
    f->OnParallelTaskEvent(&a, engine::bsProgress, 6000, engine::BatchProgressMax, 0);
    EXPECT_TRUE(PumpUntil([&] { return Percent(f.get()) == 60; }));
    f->OnParallelTaskEvent(&a, engine::bsFailed, 0, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return Rows(f.get())[0] == "a.mp4|00:00:02|Error|7"; }));
}

// A run whose progress is never shown by its events (the clock stands still): every row's last
// state is shown and painted when the run ends, and the time totals, kept as tasks go, equal a
// count of the tasks that ran, a skipped and a failed one among them.
TEST_F(BatchWindowTest, TheLastStateOfEveryRowIsPaintedAfterTheRun) {
    TTestFolder sources("batch-last-state");
    AddClipTask(Mgr, Clip, "a.mp4");
    AddClipTask(Mgr, Clip, "skipped.mp4");
    std::ofstream(Out + "/skipped.mp4") << "kept";
    AddClipTask(Mgr, Clip, "broken.mp4")->GetSource()->FileName = BreakCopy(sources.Path(), "broken.mp4");
    AddClipTask(Mgr, Clip, "d.mp4");
    StoppedTime = 5000;
    TAnswerer answers;
    answers.QueryAnswers = {mrNo};
    std::vector<std::string> painted;
    answers.Then([&answers] { return EndBoxAnswered(answers); },
                 [&painted] {
                     TBConverterForm* f = ShownBatchWindow();
                     HWND list = f->lvEncodeList->Handle();
                     if (PumpUntil([&] { return !GetUpdateRect(list, nullptr, FALSE); })) painted = Rows(f);
                 });
    CloseWhenEnded(answers);
    std::unique_ptr<TBConverterForm> f;
    ASSERT_EQ(Run(answers, f, nullptr, [](TBConverterForm* F) { F->SetProgressClock(StoppedClock); }), mrOk);
    EXPECT_EQ(painted, std::vector<std::string>({"a.mp4|00:00:02|Done|6", "skipped.mp4|00:00:02|Canceled|5",
                                                 "broken.mp4|00:00:02|Error: cannot read broken.mp4|7",
                                                 "d.mp4|00:00:02|Done|6"}));
    double ran = 0;
    for (TMediaTask* t : *Mgr.Tasks())
        if (!t->Merged) ran += t->GetDuration();
    const std::string ranText = SecondsToTimeStr(static_cast<uint32_t>(Round(ran)));
    EXPECT_EQ(f->lblComp_All->Caption(), ranText + "/" + ranText);
    EXPECT_EQ(ranText, "00:00:06");
}

TEST_F(BatchWindowTest, ExcludedTasksHaveNoRowButTheirTickedChildrenDo) {
    TMediaTask* a = AddClipTask(Mgr, Clip, "a.mp4");
    TMediaTask* b = AddClipTask(Mgr, Clip, "b.mp4");
    TMediaTask* variant = b->CreateMultiProfileTask();
    variant->OutputName = "b-small.mp4";
    a->Merged = false;
    b->Merged = true;
    std::unique_ptr<TBConverterForm> f(CreateBConverterForm(Application, &Mgr, 1, nullptr));
    f->AddAllTaskRows();
    EXPECT_EQ(Rows(f.get()),
              std::vector<std::string>({"a.mp4|00:00:02|Ready|0", "b-small.mp4|00:00:02|Ready|0"}));
    EXPECT_EQ(f->FindTaskRow(variant), f->lvEncodeList->Items()->GetItem(1));
    EXPECT_EQ(f->FindTaskRow(b), nullptr);
}

TEST_F(BatchWindowTest, ARunConvertsEveryRowAndHandsBackTheProducedFiles) {
    AddClipTask(Mgr, Clip, "first.mp4");
    AddClipTask(Mgr, Clip, "second.mp4");
    TAnswerer answers;
    TStringList produced;
    std::unique_ptr<TBConverterForm> f;
    ASSERT_EQ(Run(answers, f, &produced), mrOk);
    EXPECT_EQ(Rows(f.get()),
              std::vector<std::string>({"first.mp4|00:00:02|Done|6", "second.mp4|00:00:02|Done|6"}));
    EXPECT_EQ(answers.Boxes, std::vector<std::string>({"Conversion finished."}));
    EXPECT_TRUE(answers.Queries.empty());
    ASSERT_EQ(produced.Count(), 2);
    EXPECT_EQ(produced.Get(0), Out + "/first.mp4");
    EXPECT_EQ(produced.Get(1), Out + "/second.mp4");
    EXPECT_EQ(FolderFiles(Out), std::vector<std::string>({"first.mp4", "second.mp4"}));
    EXPECT_EQ(f->lblComp_All->Caption(), "00:00:04/00:00:04");
    EXPECT_TRUE(f->Finished());
    EXPECT_EQ(f->EndedCount(), 2);
}

TEST_F(BatchWindowTest, BrokenFilesAreReportedWithTheirReasonAndTheRestConverts) {
    AddClipTask(Mgr, Clip, "one.mp4");
    TMediaTask* broken = AddClipTask(Mgr, Clip, "two.mp4");
    AddClipTask(Mgr, Clip, "three.mp4");
    TMediaTask* alsoBroken = AddClipTask(Mgr, Clip, "four.mp4");
    TTestFolder sources("batch-broken");
    broken->GetSource()->FileName = BreakCopy(sources.Path(), "two.mp4");
    alsoBroken->GetSource()->FileName = sources.Path() + "/gone.mp4"; // removed since it was added
    TAnswerer answers;
    TStringList produced;
    std::unique_ptr<TBConverterForm> f;
    TReadBeforeClosing seen;
    CloseWhenEnded(answers, &seen);
    ASSERT_EQ(Run(answers, f, &produced), mrOk) << "the run goes to its end";
    EXPECT_TRUE(seen.Open) << "after the end box the reasons stay readable";
    EXPECT_EQ(seen.Button, "Close");
    std::vector<std::string> rows = Rows(f.get());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "one.mp4|00:00:02|Done|6");
    EXPECT_EQ(rows[2], "three.mp4|00:00:02|Done|6");
    for (int i : {1, 3}) {
        TFSListItem* r = f->lvEncodeList->Items()->GetItem(i);
        const std::string state = r->SubItems()->Get(1);
        EXPECT_EQ(state.rfind("Error: ", 0), 0u) << state;
        EXPECT_GT(state.size(), std::string("Error: ").size()) << "a reason follows";
        EXPECT_EQ(r->ImageIndex(), ciFailed);
    }
    EXPECT_EQ(f->lvEncodeList->Items()->GetItem(1)->SubItems()->Get(1), "Error: cannot read two.mp4")
        << "the reason names the file, without its folder";
    EXPECT_EQ(answers.Boxes, std::vector<std::string>({"Conversion finished with errors."}));
    EXPECT_EQ(produced.Count(), 2);
    EXPECT_EQ(FolderFiles(Out), std::vector<std::string>({"one.mp4", "three.mp4"})) << "nothing half-written";
}

// A clip without sound made into MP3: the row says the clip has no sound, not that it cannot
// be read.
TEST_F(BatchWindowTest, AClipWithoutSoundToAnAudioFormatFailsSayingSo) {
    const std::string silent = media::test::FixturePath(media::test::TFixture::VideoOnly);
    TMediaTask* task = AddClipTask(Mgr, silent, "silent.mp3");
    uint32_t* r = task->GetEncodeParams()->GetParams();
    std::memset(r, 0, 28 * sizeof(uint32_t));
    r[27] = r[18] = engine::StrToFourCC("MP3 ");
    r[19] = 44100;
    r[20] = 2;
    r[21] = 128000;
    TAnswerer answers;
    std::unique_ptr<TBConverterForm> f;
    CloseWhenEnded(answers);
    ASSERT_EQ(Run(answers, f), mrOk);
    EXPECT_EQ(f->lvEncodeList->Items()->GetItem(0)->SubItems()->Get(1),
              "Error: " + WideExtractFileName(silent) + " has no sound to convert.");
    EXPECT_TRUE(FolderFiles(Out).empty());
}

TEST_F(BatchWindowTest, PauseAndResumeByTheButtonThenTheRunEnds) {
    AddClipTask(Mgr, media::test::FixturePath(media::test::TFixture::TenSecondMp4), "long.mp4");
    TAnswerer answers;
    std::vector<std::string> captions;
    std::unique_ptr<TBConverterForm> f;
    answers.Then([&] { return f && Percent(f.get()) >= 0; },
                 [&] {
                     f->btnPause->Click();
                     captions.push_back(f->btnPause->Caption());
                     EXPECT_TRUE(f->Paused());
                     EXPECT_TRUE(f->PausedByUser());
                     f->btnPause->Click();
                     captions.push_back(f->btnPause->Caption());
                     EXPECT_FALSE(f->Paused());
                     EXPECT_FALSE(f->PausedByUser());
                 });
    ASSERT_EQ(Run(answers, f), mrOk);
    EXPECT_EQ(captions, std::vector<std::string>({"&Resume", "&Pause"}));
    EXPECT_EQ(FolderFiles(Out), std::vector<std::string>({"long.mp4"}));
}

TEST_F(BatchWindowTest, ClosingAsksAndNoGoesOnUnlessTheUserHadPaused) {
    struct TCase {
        bool UserPaused;
        bool PausedAfterNo;
    } cases[] = {{false, false}, {true, true}};
    for (const TCase& c : cases) {
        Mgr.Tasks()->Clear();
        media::test::RemoveFolder(Out);
        std::filesystem::create_directories(Out);
        AddClipTask(Mgr, media::test::FixturePath(media::test::TFixture::TenSecondMp4), "long.mp4");
        TAnswerer answers;
        answers.BoxAnswers = {mrNo};
        std::unique_ptr<TBConverterForm> f;
        bool pausedAfter = false;
        answers.Then([&] { return f && Percent(f.get()) >= 0; },
                     [&] {
                         if (c.UserPaused) f->btnPause->Click();
                         f->btnCancel->Click(); // mrCancel: the window asks before it closes
                     });
        answers.Then([&] { return answers.Boxes.size() == 1; },
                     [&] {
                         pausedAfter = f->Paused();
                         if (f->Paused()) f->btnPause->Click(); // resumed by the user to end the run
                     });
        ASSERT_EQ(Run(answers, f), mrOk) << c.UserPaused;
        ASSERT_GE(answers.Boxes.size(), 1u);
        EXPECT_EQ(answers.Boxes[0], "Do you want to stop converting?");
        EXPECT_EQ(pausedAfter, c.PausedAfterNo) << c.UserPaused;
        EXPECT_EQ(answers.Boxes.back(), "Conversion finished.");
    }
}

TEST_F(BatchWindowTest, CancellingLeavesNoOutputBehind) {
    AddClipTask(Mgr, media::test::FixturePath(media::test::TFixture::TenSecondMp4), "long.mp4");
    AddClipTask(Mgr, Clip, "next.mp4");
    TAnswerer answers;
    answers.BoxAnswers = {mrYes};
    TStringList produced;
    std::unique_ptr<TBConverterForm> f;
    answers.Then([&] { return f && Percent(f.get()) >= 0; }, [&] { f->btnCancel->Click(); });
    ASSERT_EQ(Run(answers, f, &produced), mrCancel);
    EXPECT_EQ(answers.Boxes, std::vector<std::string>({"Do you want to stop converting?"}))
        << "no end message";
    EXPECT_FALSE(f->Finished());
    f.reset(); // the run's threads are joined here
    EXPECT_TRUE(FolderFiles(Out).empty()) << "neither the final name nor a temporary is left";
    EXPECT_EQ(produced.Count(), 0);
}

TEST_F(BatchWindowTest, TheEndOpensTheOutputFolderOrCountsDownToTheShutDown) {
    TPowerRecorder power;
    shell::SetSystemControl(&power);
    TTestFolder tools("batch-opener");
    const std::string log = tools / "opened.txt", opener = tools / "opener.sh";
    WriteWholeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    SetShellOpenProgram(opener);
    AddClipTask(Mgr, Clip, "a.mp4");
    {
        TAnswerer answers;
        std::unique_ptr<TBConverterForm> f;
        ASSERT_EQ(Run(answers, f, nullptr, [](TBConverterForm* F) { F->cbOpenTarget->SetChecked(true); }),
                  mrOk);
        EXPECT_FALSE(answers.CountdownSeen);
        EXPECT_EQ(answers.Boxes, std::vector<std::string>({"Conversion finished."}));
    }
    for (int i = 0; i < 100 && ReadAll(log).empty(); ++i)
        usleep(20000);
    EXPECT_EQ(ReadAll(log), Out + "\n");
    for (bool cancel : {true, false}) {
        std::filesystem::remove(Out + "/a.mp4"); // no overwrite question
        TAnswerer answers;
        std::vector<std::string> texts;
        answers.OnCountdown = [&](TShutDownForm* S) {
            texts.push_back(S->lblInfo->Caption());
            if (cancel) {
                S->btnCancel->Click();
                return;
            }
            // The seconds as the timer counts them, without waiting for it.
            for (int i = 0; i < ShutDownSeconds; ++i) {
                S->Perform(WM_TIMER, ShutDownTimerId, 0);
                if (i == 0 || i == ShutDownSeconds - 1) texts.push_back(S->lblInfo->Caption());
            }
        };
        std::unique_ptr<TBConverterForm> f;
        ASSERT_EQ(Run(answers, f, nullptr,
                      [](TBConverterForm* F) {
                          F->cbOpenTarget->SetChecked(true);
                          F->cbShutdown->SetChecked(true);
                      }),
                  mrOk)
            << cancel;
        EXPECT_TRUE(answers.CountdownSeen);
        EXPECT_EQ(answers.Boxes, std::vector<std::string>({"Conversion finished."})) << "the message follows";
        if (cancel) {
            EXPECT_EQ(texts, std::vector<std::string>({"The computer will shut down in 30 seconds."}));
            EXPECT_EQ(power.PowerOffs, 0);
        } else {
            EXPECT_EQ(texts, std::vector<std::string>({"The computer will shut down in 30 seconds.",
                                                       "The computer will shut down in 29 seconds.",
                                                       "The computer will shut down in 0 seconds."}));
            EXPECT_EQ(power.PowerOffs, 1);
        }
    }
    EXPECT_EQ(ReadAll(log), Out + "\n") << "the folder is not opened when the computer shuts down";
    SetShellOpenProgram("");
    shell::SetSystemControl(nullptr);
}

TEST_F(BatchWindowTest, FiftyFilesOfWhichThreeAreBroken) {
    TTestFolder sources("batch-fifty");
    std::vector<int> broken = {7, 23, 41};
    for (int i = 0; i < 50; ++i) {
        TMediaTask* t = AddClipTask(Mgr, Clip, "clip" + std::to_string(i) + ".mp4");
        if (std::find(broken.begin(), broken.end(), i) != broken.end())
            t->GetSource()->FileName = BreakCopy(sources.Path(), "bad" + std::to_string(i) + ".mp4");
    }
    TAnswerer answers;
    TStringList produced;
    std::unique_ptr<TBConverterForm> f;
    CloseWhenEnded(answers);
    ASSERT_EQ(Run(answers, f, &produced), mrOk);
    int done = 0;
    std::vector<std::string> failed;
    for (TFSListItem* r : *f->lvEncodeList->Items()) {
        const std::string s = r->SubItems()->Get(1);
        if (s == "Done") ++done;
        if (s.rfind("Error: ", 0) == 0) failed.push_back(s);
    }
    EXPECT_EQ(done, 47);
    EXPECT_EQ(failed, std::vector<std::string>({"Error: cannot read bad7.mp4", "Error: cannot read bad23.mp4",
                                                "Error: cannot read bad41.mp4"}));
    EXPECT_EQ(produced.Count(), 47);
    EXPECT_EQ(FolderFiles(Out).size(), 47u);
    EXPECT_EQ(answers.Boxes, std::vector<std::string>({"Conversion finished with errors."}));
}

TEST_F(BatchWindowTest, ARemovedDriveIsFoundAmongTheRowsSources) {
    TTestFolder drive("batch-drive");
    const std::string clip = drive / "clip.mp4";
    std::filesystem::copy_file(Clip, clip);
    AddClipTask(Mgr, clip, "a.mp4");
    std::unique_ptr<TBConverterForm> f(CreateBConverterForm(Application, &Mgr, 1, nullptr));
    f->AddAllTaskRows();
    EXPECT_TRUE(f->SourceOnRemovedDrive(drive.Path()));
    EXPECT_TRUE(f->SourceOnRemovedDrive(drive.Path() + "/"));
    EXPECT_FALSE(f->SourceOnRemovedDrive(drive.Path() + "-other"));
    EXPECT_FALSE(f->SourceOnRemovedDrive(""));
}

TEST_F(BatchWindowTest, MinimizingDuringARunTakesTheMainWindowAlong) {
    std::unique_ptr<TForm> main(CreateForm<TForm>(Application));
    Application->SetMainForm(main.get());
    main->Show();
    AddClipTask(Mgr, media::test::FixturePath(media::test::TFixture::TenSecondMp4), "long.mp4");
    TAnswerer answers;
    std::unique_ptr<TBConverterForm> f;
    answers.Then([&] { return f && Percent(f.get()) >= 0; },
                 [&] { f->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0); });
    EXPECT_EQ(Run(answers, f), mrOk);
    EXPECT_EQ(main->WindowState(), wsMinimized);
    EXPECT_TRUE(main->Enabled());
    Application->SetMainForm(nullptr);
}

// What the application's hint logic decided, each time it decided: the control and the point the
// mouse rested on, and the text it was about to show ("" shows nothing).
struct THintDecisions {
    struct TDecision {
        TControl* Control;
        TPoint At; // client of Control
        std::string Text;
    };
    std::vector<TDecision> Made;
    void Decided(std::string& HintStr, bool& CanShow, THintInfo& Info) {
        Made.push_back({Info.HintControl, Info.CursorPos, CanShow ? HintStr : std::string()});
    }
};

// The State column cuts a long reason off; the mouse over a failed row shows all of it, with the
// source's folder, and a row without a failure shows nothing more.
TEST_F(BatchWindowTest, AFailedRowShowsItsWholeReasonWhenTheMouseRestsOnIt) {
    TTestFolder sources("batch-reasons");
    const std::string first = BreakCopy(sources.Path(), "A recording of the school concert, first half.mp4");
    const std::string second =
        BreakCopy(sources.Path(), "A recording of the school concert, second half.mp4");
    AddClipTask(Mgr, Clip, "fine.mp4");
    AddClipTask(Mgr, Clip, "first.mp4")->GetSource()->FileName = first;
    AddClipTask(Mgr, Clip, "second.mp4")->GetSource()->FileName = second;
    THintDecisions decisions;
    Application->OnShowHint = MakeEvent<&THintDecisions::Decided>(&decisions);
    // A shown hint stays until the mouse moves on: no clock takes it away while the test reads it.
    const int hidePause = Application->HintHidePause;
    Application->HintHidePause = 0;
    TAnswerer answers;
    std::vector<std::string> hints;
    answers.Then(
        [&answers] { return EndBoxAnswered(answers); },
        [&] {
            TBConverterForm* f = ShownBatchWindow();
            auto hintOver = [&](int Row) {
                TFSListItem* item = f->lvEncodeList->Items()->GetItem(Row);
                TRect r = item->DisplayRect(LVIR_BOUNDS);
                TPoint p = f->lvEncodeList->ClientToScreen(TPoint{r.Left + 200, (r.Top + r.Bottom) / 2});
                const size_t before = decisions.Made.size();
                VclTestMouseMove(p.X, p.Y);
                // The hint logic decides once the mouse has rested on this row: what it shows then
                // (nothing for a row without a failure) is the row's hint. The bound is a safety net.
                auto decided = [&] {
                    for (size_t i = before; i < decisions.Made.size(); ++i)
                        if (decisions.Made[i].Control == f->lvEncodeList &&
                            f->lvEncodeList->GetItemAt(decisions.Made[i].At.X, decisions.Made[i].At.Y) ==
                                item)
                            return true;
                    return false;
                };
                ASSERT_TRUE(PumpUntil(decided, 60)) << "the hint logic never decided on row " << Row;
                THintWindow* h = Application->HintWindow();
                const bool shown = h && h->HandleAllocated() && IsWindowVisible(h->Handle());
                hints.push_back(shown ? h->Caption() : "");
            };
            for (int row : {1, 2, 0, 1})
                hintOver(row);
        });
    CloseWhenEnded(answers);
    std::unique_ptr<TBConverterForm> f;
    ASSERT_EQ(Run(answers, f), mrOk);
    Application->OnShowHint = {};
    Application->HintHidePause = hidePause;
    EXPECT_EQ(f->lvEncodeList->Items()->GetItem(1)->SubItems()->Get(1),
              "Error: cannot read A recording of the school concert, first half.mp4");
    EXPECT_EQ(hints, std::vector<std::string>({"Error: cannot read " + first, "Error: cannot read " + second,
                                               "", "Error: cannot read " + first}));
}
