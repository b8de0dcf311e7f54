// The program overwrites only what the user agreed to (skipped without DISPLAY), driven by real
// X input: a split output whose part names are the user's files asks first, and No keeps them
// whole; an output that would be one of the sources (itself, a hard link, a link) takes a free
// name and asks nothing; a typed name that would leave the output folder, or is "..", or longer
// than a name may be, is refused with the reason and the old name kept. The user's files are
// checked by checksum afterwards, the outputs by ffprobe.
#include "tests/workspace/common/ProgramEndToEnd.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

bool Keys(std::initializer_list<std::string> Names) {
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "40"};
    argv.insert(argv.end(), Names);
    return RunTool(argv);
}

// A window's client origin: the frame is as wide on the left, right and bottom.
std::pair<int, int> ClientOrigin(unsigned long Window, int ClientWidth, int ClientHeight) {
    const TGeometry g = Geometry(Window);
    const int border = (g.Width - ClientWidth) / 2;
    return {g.X + border, g.Y + g.Height - border - ClientHeight};
}

class Overwrite : public ProgramEndToEnd {
protected:
    static constexpr int RowHeight = 19, LengthX = 190, DestinationX = 440;
    int RowY(int Index) const { return Top + 115 + Index * RowHeight; }
    // A row's output name as the list shows it, and once it holds still.
    std::string Cell(int Row) {
        return ScreenPixels(Left + DestinationX - 30, RowY(Row) - 7, 120, 14, TSampleDepth::Eight);
    }
    std::string SteadyCell(int Row) { return SteadyPixels(Left + DestinationX - 30, RowY(Row) - 7, 120, 14); }
    fs::path Out() { return Home / "Video Converter/Output"; }
    void PressStart() { ASSERT_TRUE(Click(Left + 836 + 56, Top + 520 + 31)); }
    // After Start: the overwrite question, or the end of the run when none is asked.
    unsigned long QuestionOrEnd() {
        unsigned long question = 0;
        WaitFor([&] { return (question = FindWindow("Confirm")) != 0 || FindWindow("Information") != 0; },
                240);
        return question;
    }
    // The end box answered with Return; the batch window closes.
    void EndOfRun() {
        ASSERT_NE(KeyboardWindow("Information", 240), 0u) << "the run ends";
        ASSERT_TRUE(Keys({"Return"}));
        ASSERT_TRUE(WaitFor([&] { return FindWindow("Converter") == 0; })) << "the batch window closes";
    }
    // Settings of the selected row: Split ticked, "Split Size" (the default choice) set to MB.
    void SplitBySize(const std::string& MB) {
        const std::string unselected = Cell(0);
        ASSERT_TRUE(Click(Left + LengthX, RowY(0)));
        ASSERT_TRUE(WaitFor([&] { return Cell(0) != unselected; })) << "the row is selected";
        ASSERT_TRUE(Click(Left + 504 + 42, Top + 519 + 14)); // Settings
        const unsigned long settings = KeyboardWindow("Settings", kEventWaitSeconds);
        ASSERT_NE(settings, 0u) << "Settings opens";
        auto [x, y] = ClientOrigin(settings, 528, 404);
        auto split = [&, x = x, y = y] { return ScreenPixels(x + 12, y + 230, 160, 18); };
        const std::string unticked = split();
        ASSERT_TRUE(Click(x + 12 + 8, y + 230 + 9)); // Split
        ASSERT_TRUE(WaitFor([&] { return split() != unticked; })) << "Split is ticked";
        ASSERT_TRUE(Click(x + 116 + 30, y + 254 + 46 + 13)); // the size box
        ASSERT_TRUE(
            Keys({"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"}));
        ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "40", MB}));
        ASSERT_TRUE(Keys({"Delete"})); // what the box completed the number to
        Shot("Overwrite_split_settings.png");
        ASSERT_TRUE(Click(x + 340 + 42, y + 360 + 14)); // OK
        ASSERT_TRUE(WaitFor([&] { return FindWindow("Settings") == 0; })) << "OK closes Settings";
    }
    // Every media file under the home but outside the output folder.
    std::vector<std::string> StrayOutputs() {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(Home.Path()))
            if (e.is_regular_file() && e.path().extension() == ".mp4" &&
                e.path().string().rfind(Out().string(), 0) != 0)
                found.push_back(e.path().string());
        return found;
    }
};

} // namespace

// The user's holiday_1.mp4 and holiday_2.mp4 lie in the output folder; holiday.mp4 is split into
// parts of 1 MB. Start asks before any part is written, naming those files; No leaves both
// whole and writes nothing; Yes replaces them with parts that together hold the whole clip.
class SplitParts : public Overwrite, public ::testing::WithParamInterface<bool> {};

TEST_P(SplitParts, AreAskedForAndNoKeepsTheUsersFilesWhole) {
    const bool yes = GetParam();
    const std::string clip = PatternClip("e2e-overwrite-640x360-20s.mp4", 20, "640x360");
    ASSERT_FALSE(clip.empty());
    const std::string holiday = Sources / "holiday.mp4";
    fs::copy_file(clip, holiday);
    fs::create_directories(Out());
    std::map<std::string, std::string> mine;
    for (const char* name : {"holiday_1.mp4", "holiday_2.mp4"}) {
        std::ofstream(Out() / name, std::ios::binary) << "the user's own " << name << std::string(5000, 'x');
        mine[name] = Checksum(Out() / name);
    }
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({holiday}));
    ASSERT_NO_FATAL_FAILURE(SplitBySize("1"));
    ASSERT_NO_FATAL_FAILURE(PressStart());
    const unsigned long question = QuestionOrEnd();
    EXPECT_NE(question, 0u) << "the parts that would replace the user's files are asked for";
    if (question) {
        ASSERT_EQ(KeyboardWindow("Confirm", kEventWaitSeconds), question)
            << "the question takes the keyboard";
        Shot(std::string("Overwrite_split_question_") + (yes ? "yes" : "no") + ".png");
        if (yes) {
            ASSERT_TRUE(Keys({"Return"})); // Yes is the default button
        } else {
            auto [x, y] = ClientOrigin(question, 476, 112);
            ASSERT_TRUE(Click(x + 196 + 42, y + 72 + 14)); // No
        }
        ASSERT_TRUE(WaitFor([&] { return FindWindow("Confirm") == 0; }));
    }
    if (yes || !question) {
        ASSERT_NO_FATAL_FAILURE(EndOfRun());
    } else {
        // No left no task: the batch window closes without converting.
        ASSERT_TRUE(WaitFor([&] { return FindWindow("Converter") == 0; })) << "the batch window closes";
    }
    const std::vector<std::string> files = OutputFiles();
    if (!yes) {
        EXPECT_EQ(files, std::vector<std::string>({"holiday_1.mp4", "holiday_2.mp4"}))
            << "nothing was written";
        for (const auto& [name, sum] : mine)
            EXPECT_EQ(Checksum(Out() / name), sum) << name << " is the user's, whole";
        return;
    }
    ASSERT_GE(files.size(), 2u);
    for (const auto& [name, sum] : mine)
        EXPECT_NE(Checksum(Out() / name), sum) << name << " was replaced, as the user agreed";
    double total = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i], "holiday_" + std::to_string(i + 1) + ".mp4");
        const double d = Duration(Out() / files[i]);
        EXPECT_GT(d, 0.5) << files[i] << " decodes";
        total += d;
    }
    EXPECT_NEAR(total, 20.0, 0.5) << "the parts hold the whole clip";
}

INSTANTIATE_TEST_SUITE_P(Answers, SplitParts, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "Yes" : "No"; });

// The output would be a file the task reads: the source itself in the output folder, a hard link
// to it, or a link to it under the output's name. No question is asked; the output takes the
// first free name, and the source and the output folder's file are what they were.
struct TOntoSourceCase {
    const char* Name;
    enum { Itself, HardLink, SymLink } Way;
};
void PrintTo(const TOntoSourceCase& C, std::ostream* Os) {
    *Os << C.Name;
}
class OntoItsSource : public Overwrite, public ::testing::WithParamInterface<TOntoSourceCase> {};

TEST_P(OntoItsSource, TakesAFreeNameAndAsksNothing) {
    const TOntoSourceCase& c = GetParam();
    const std::string clip = PatternClip("e2e-overwrite-320x240-3s.mp4", 3, "320x240");
    ASSERT_FALSE(clip.empty());
    fs::create_directories(Out());
    const fs::path inOut = Out() / "holiday.mp4";
    const fs::path source = c.Way == TOntoSourceCase::Itself ? inOut : fs::path(Sources / "holiday.mp4");
    fs::copy_file(clip, source);
    if (c.Way == TOntoSourceCase::HardLink) fs::create_hard_link(source, inOut);
    if (c.Way == TOntoSourceCase::SymLink) fs::create_symlink(source, inOut);
    const std::string sum = Checksum(source);
    ASSERT_FALSE(sum.empty());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({source.string()}));
    ASSERT_NO_FATAL_FAILURE(PressStart()); // with the shipped MP4 format
    const unsigned long question = QuestionOrEnd();
    EXPECT_EQ(question, 0u) << "the source is never offered for replacing";
    if (question) {
        ASSERT_EQ(KeyboardWindow("Confirm", kEventWaitSeconds), question);
        Shot(std::string("Overwrite_onto_source_") + c.Name + ".png");
        ASSERT_TRUE(Keys({"Return"})); // Yes, as a user who did not see it was the source
    }
    ASSERT_NO_FATAL_FAILURE(EndOfRun());
    EXPECT_EQ(Checksum(source), sum) << "the source is whole";
    EXPECT_EQ(Checksum(inOut), sum) << "the output folder's holiday.mp4 is what it was";
    if (c.Way == TOntoSourceCase::HardLink) {
        EXPECT_TRUE(fs::equivalent(source, inOut)) << "still the hard link";
    }
    if (c.Way == TOntoSourceCase::SymLink) {
        EXPECT_TRUE(fs::is_symlink(inOut)) << "still the link";
    }
    EXPECT_EQ(OutputFiles(), std::vector<std::string>({"holiday(1).mp4", "holiday.mp4"}));
    EXPECT_NEAR(Duration(Out() / "holiday(1).mp4"), 3.0, 0.15);
}

INSTANTIATE_TEST_SUITE_P(Ways, OntoItsSource,
                         ::testing::Values(TOntoSourceCase{"Itself", TOntoSourceCase::Itself},
                                           TOntoSourceCase{"HardLink", TOntoSourceCase::HardLink},
                                           TOntoSourceCase{"SymLink", TOntoSourceCase::SymLink}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Names typed after F2 that a file name in the output folder cannot be: each is refused with a
// box that says why, and the old name stays. The run then writes lime.mp4 in the output folder
// and nothing anywhere else.
TEST_F(Overwrite, ATypedNameThatWouldLeaveTheFolderIsRefusedWithTheReason) {
    const std::string clip = PatternClip("e2e-typing-160x120-1s.mp4", 1, "160x120");
    ASSERT_FALSE(clip.empty());
    const std::string lime = Sources / "lime.mp4";
    fs::copy_file(clip, lime);
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({lime}));
    const std::string unselected = Cell(0);
    ASSERT_TRUE(Click(Left + LengthX, RowY(0)));
    ASSERT_TRUE(WaitFor([&] { return Cell(0) != unselected; })) << "the row is selected";
    const std::string name = SteadyCell(0);
    const std::string letters(300, 'L');
    for (const std::string& typed : {"../../etc/x/" + letters, std::string(".."), letters}) {
        SCOPED_TRACE(typed.substr(0, 16));
        ASSERT_TRUE(Keys({"F2"}));
        ASSERT_TRUE(WaitFor([&] { return Cell(0) != name; })) << "the name editor opens";
        ASSERT_TRUE(Keys({"ctrl+a"}));
        ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "8", typed}));
        ASSERT_TRUE(Keys({"Return"}));
        const unsigned long box = KeyboardWindow("Information", kEventWaitSeconds);
        EXPECT_NE(box, 0u) << "a box says why";
        if (box) {
            Shot("Overwrite_name_refused.png");
            ASSERT_TRUE(Keys({"Return"}));
            ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; }));
        }
        EXPECT_TRUE(WaitFor([&] { return FocusWindow() == Main && Cell(0) == name; }))
            << "the list has the keyboard again and shows the old name";
    }
    ASSERT_NO_FATAL_FAILURE(PressStart());
    ASSERT_NO_FATAL_FAILURE(EndOfRun());
    EXPECT_EQ(OutputFiles(), std::vector<std::string>({"lime.mp4"})) << "the old name stays";
    EXPECT_NEAR(Duration(Out() / "lime.mp4"), 1.0, 0.15);
    EXPECT_EQ(StrayOutputs(), std::vector<std::string>()) << "nothing is written outside the folder";
}

// The program killed between two part renames of a split output that replaces the user's
// holiday_1.mp4 and holiday_2.mp4 (held there by VC_TEST_PAUSE, once part 1 is in): the next start
// gives the user's files back under their names, whole, removes what the run had put in, and
// says so in the log.
TEST_F(Overwrite, AKillBetweenTwoPartRenamesIsUndoneAtTheNextStart) {
    const std::string clip = PatternClip("e2e-overwrite-640x360-20s.mp4", 20, "640x360");
    ASSERT_FALSE(clip.empty());
    const std::string holiday = Sources / "holiday.mp4";
    fs::copy_file(clip, holiday);
    fs::create_directories(Out());
    std::map<std::string, std::string> mine;
    for (const char* name : {"holiday_1.mp4", "holiday_2.mp4"}) {
        std::ofstream(Out() / name, std::ios::binary) << "the user's own " << name << std::string(5000, 'x');
        mine[name] = Checksum(Out() / name);
    }
    const std::string held = Home / "held-between-parts";
    Start({"VC_TEST_PAUSE=between-parts:" + held});
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    ASSERT_NO_FATAL_FAILURE(DropFiles({holiday}));
    ASSERT_NO_FATAL_FAILURE(SplitBySize("1"));
    ASSERT_NO_FATAL_FAILURE(PressStart());
    ASSERT_NE(KeyboardWindow("Confirm", 60), 0u)
        << "the parts that would replace the user's files are asked for";
    ASSERT_TRUE(Keys({"Return"})); // Yes
    ASSERT_TRUE(WaitFor([&] { return fs::exists(held); }, 240)) << "the run reaches its second part's rename";
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
    Pid = -1;
    // What the kill left: part 1 in, the user's holiday_1.mp4 only under its second name.
    EXPECT_NE(Checksum(Out() / "holiday_1.mp4"), mine["holiday_1.mp4"]);
    EXPECT_GT(OutputFiles().size(), 2u);

    ASSERT_NO_FATAL_FAILURE(StartMain());
    EXPECT_EQ(OutputFiles(), std::vector<std::string>({"holiday_1.mp4", "holiday_2.mp4"}))
        << "the user's files alone are there";
    for (const auto& [name, sum] : mine)
        EXPECT_EQ(Checksum(Out() / name), sum) << name << " is the user's, whole";
    const std::string log = ReadAll(Program / "Log/Log.txt");
    EXPECT_NE(log.find("\"" + (Out() / "holiday_1.mp4").string() + "\" is the user's file again"),
              std::string::npos)
        << log;
    EXPECT_TRUE(Running());
}
