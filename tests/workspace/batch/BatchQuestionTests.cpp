// The questions before existing outputs are replaced: each answer, "to all" sweeps, cancel; and
// the countdown window on its own.
#include "BatchTestEnv.h"

#include "rtl/StringList.h"
#include "shell/SystemControl.h"

using namespace batchwin;
using engine::TMediaTask;

namespace {

constexpr const char* Old = "old output";

class BatchQuestionTest : public BatchWindowTest {
protected:
    // Tasks a.mp4, b.mp4, c.mp4; the named outputs exist already.
    void Tasks(const std::vector<std::string>& Existing) {
        for (const char* n : {"a.mp4", "b.mp4", "c.mp4"})
            AddClipTask(Mgr, Clip, n);
        for (const std::string& n : Existing)
            WriteWholeFile(Out + "/" + n, Old);
    }
    std::string Excluded() const {
        std::string s;
        for (TMediaTask* t : *Mgr.Tasks())
            s += t->Merged ? "x" : "-";
        return s;
    }
    bool Replaced(const std::string& Name) const { return ReadAll(Out + "/" + Name) != Old; }
};

} // namespace

TEST_F(BatchQuestionTest, AnswersDecideWhichTasksRun) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Existing;
        std::vector<int> Answers;
        int Result;
        size_t Questions;
        const char* Excluded;  // after the run, per task
        const char* Replaced;  // a, b, c: 1 when the file is new or replaced
        const char* RowStates; // per row: R ready, D done, C canceled
    } cases[] = {
        {"yes to each", {"a.mp4", "b.mp4"}, {mrYes, mrYes}, mrOk, 2, "---", "111", "DDD"},
        {"no skips one", {"a.mp4", "b.mp4"}, {mrNo, mrYes}, mrOk, 2, "x--", "011", "CDD"},
        {"yes to all", {"a.mp4", "b.mp4", "c.mp4"}, {mrYesToAll}, mrOk, 1, "---", "111", "DDD"},
        {"no to all", {"a.mp4", "c.mp4"}, {mrNoToAll}, mrOk, 1, "x-x", "010", "CDC"},
        {"no to all after yes", {"a.mp4", "b.mp4"}, {mrYes, mrNoToAll}, mrOk, 2, "xx-", "001", "CCD"},
        {"no to all for every file",
         {"a.mp4", "b.mp4", "c.mp4"},
         {mrNoToAll},
         mrCancel,
         1,
         "xxx",
         "000",
         "CCC"},
        {"cancel", {"b.mp4"}, {mrCancel}, mrCancel, 1, "---", "000", "RRR"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Mgr.Tasks()->Clear();
        media::test::RemoveFolder(Out);
        std::filesystem::create_directories(Out);
        Tasks(c.Existing);
        TAnswerer answers;
        answers.QueryAnswers.assign(c.Answers.begin(), c.Answers.end());
        std::unique_ptr<TBConverterForm> f;
        EXPECT_EQ(Run(answers, f), c.Result);
        EXPECT_EQ(answers.Queries.size(), c.Questions);
        if (!answers.Queries.empty()) {
            EXPECT_EQ(answers.Queries[0],
                      "The file " + c.Existing[0] + " already exists. Do you want to replace it?");
        }
        EXPECT_EQ(Excluded(), c.Excluded);
        std::string replaced, states;
        for (const char* n : {"a.mp4", "b.mp4", "c.mp4"})
            replaced += Replaced(n) && std::filesystem::exists(Out + "/" + n) ? "1" : "0";
        EXPECT_EQ(replaced, c.Replaced);
        for (TFSListItem* r : *f->lvEncodeList->Items()) {
            const std::string s = r->SubItems()->Get(1);
            states += s == "Done" ? "D" : s == "Canceled" ? "C" : s == "Ready" ? "R" : "?";
        }
        EXPECT_EQ(states, c.RowStates);
        EXPECT_EQ(f->Cancelled(), c.Result == mrCancel);
        if (c.Result == mrCancel) {
            EXPECT_TRUE(answers.Boxes.empty()) << "a refused run ends silently";
        }
    }
}

TEST_F(BatchQuestionTest, ChildrenAreAskedForToo) {
    TMediaTask* a = AddClipTask(Mgr, Clip, "a.mp4");
    TMediaTask* small = a->CreateMultiProfileTask();
    small->OutputName = "a-small.mp4";
    a->Merged = true; // not ticked itself
    WriteWholeFile(Out + "/a.mp4", Old);
    WriteWholeFile(Out + "/a-small.mp4", Old);
    TAnswerer answers;
    answers.QueryAnswers = {mrNo};
    std::unique_ptr<TBConverterForm> f;
    EXPECT_EQ(Run(answers, f), mrCancel) << "the only task was answered No";
    EXPECT_EQ(answers.Queries,
              std::vector<std::string>({"The file a-small.mp4 already exists. Do you want to replace it?"}));
    EXPECT_TRUE(small->Merged);
    EXPECT_EQ(ReadAll(Out + "/a-small.mp4"), Old);
}

TEST_F(BatchQuestionTest, TheQuestionWindowGivesEachButtonsResult) {
    std::unique_ptr<TConvertQueryForm> q(CreateConvertQueryForm(Application, "Replace x?"));
    EXPECT_EQ(q->Caption(), "Confirm");
    struct TCase {
        TFSButton* Button;
        int Result;
    } cases[] = {{q->btnYes, mrYes},
                 {q->btnYestoAll, mrYesToAll},
                 {q->btnNo, mrNo},
                 {q->btnNotoAll, mrNoToAll},
                 {q->btnCancel, mrCancel}};
    for (const TCase& c : cases) {
        TAnswerer answers;
        answers.Then([&] { return q->Visible(); }, [&] { c.Button->Click(); });
        EXPECT_EQ(q->ShowModal(), c.Result) << c.Button->Name();
        EXPECT_EQ(q->lblCurrentFile->Caption(), "Replace x?");
    }
    EXPECT_TRUE(q->btnCancel->Cancel()) << "Escape cancels";
}

TEST_F(BatchQuestionTest, TheCountdownAsksThePowerOffOnceAndSaysWhenItIsRefused) {
    struct TRefusing : shell::ISystemControl {
        bool TerminateProcess(pid_t) override { return false; }
        bool PowerOff() override {
            ++Asked;
            return false;
        }
        int Asked = 0;
    } power;
    shell::SetSystemControl(&power);
    std::unique_ptr<TShutDownForm> s(CreateForm<TShutDownForm>(Application));
    EXPECT_EQ(s->lblInfo->Caption(), "The computer will shut down in 30 seconds.");
    for (int i = 0; i < ShutDownSeconds + 5; ++i)
        s->Perform(WM_TIMER, ShutDownTimerId, 0);
    EXPECT_EQ(power.Asked, 1) << "at 0, once";
    EXPECT_EQ(s->SecondsLeft(), 0);
    EXPECT_EQ(s->lblInfo->Caption(), "The computer could not be shut down.");
    EXPECT_FALSE(s->btnShutDown->Enabled());
    shell::SetSystemControl(nullptr);
}

// A split task asks for every part name that holds a file before anything is written: No keeps
// them all, Yes replaces them with the parts.
TEST_F(BatchQuestionTest, ExistingPartsOfASplitOutputAreAskedFor) {
    for (int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        Mgr.Tasks()->Clear();
        media::test::RemoveFolder(Out);
        std::filesystem::create_directories(Out);
        TMediaTask* a = AddClipTask(Mgr, Clip, "a.mp4");
        a->GetEditParams()->SplitMode = engine::smDuration;
        a->GetEditParams()->SplitValue = 1000;
        WriteWholeFile(Out + "/a_1.mp4", Old);
        WriteWholeFile(Out + "/a_2.mp4", Old);
        TAnswerer answers;
        answers.QueryAnswers = {answer};
        std::unique_ptr<TBConverterForm> f;
        EXPECT_EQ(Run(answers, f), answer == mrNo ? mrCancel : mrOk);
        EXPECT_EQ(answers.Queries,
                  std::vector<std::string>(
                      {"These files already exist: a_1.mp4, a_2.mp4. Do you want to replace them?"}));
        EXPECT_EQ(Replaced("a_1.mp4"), answer == mrYes);
        EXPECT_EQ(Replaced("a_2.mp4"), answer == mrYes);
        EXPECT_EQ(std::filesystem::exists(Out + "/a.mp4"), false);
    }
}
