// The skinned file dialog on the display, driven by real key presses (XTest through xdotool):
// a typed path completed by Tab, Alt+Up, Shift selection and Enter; names in several scripts and with quotes
// come back exactly. Screenshots of the open and folder dialogs.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ControlsScreenFixture.h"
#include "controls/FSButton.h"
#include "controls/FSEdit.h"
#include "controls/FSListView.h"
#include "controls/FileChooserForm.h"
#include "tests/common/ScreenTestUtil.h"
#include "vcl/CommCtrl.h"

namespace fs = std::filesystem;

namespace {

std::function<void(TForm*)>* GKeys = nullptr;

// Presses the keys once the dialog shows; a dialog still open after them is ended.
void Drive(TForm* Dialog) {
    if (GKeys) (*GKeys)(Dialog);
    PumpUntil([&] { return Dialog->ModalResult() != mrNone; });
    if (Dialog->ModalResult() == mrNone) Dialog->SetModalResult(mrAbort);
}

bool Keys(std::vector<std::string> Args) {
    Args.insert(Args.begin(), {"xdotool", "key", "--delay", "30"});
    return RunTool(Args);
}

// A key with a modifier held, the program catching up after each step (it reads the
// modifier's state as it handles the key).
void Chord(const std::string& Modifier, const std::string& Key) {
    RunTool({"xdotool", "keydown", Modifier});
    Pump(100);
    Keys({Key});
    Pump(100);
    RunTool({"xdotool", "keyup", Modifier});
    Pump(100);
}

class FileChooserScreenTest : public ControlsScreenTest {
protected:
    void SetUp() override {
        ControlsScreenTest::SetUp();
        if (!Started) return;
        Root = fs::temp_directory_path() / ("vc-chooser-" + std::to_string(getpid()));
        fs::remove_all(Root);
        fs::create_directories(Root / "names/inner");
        for (const std::string& n : Names)
            std::ofstream(Root / "names" / n) << n;
        std::ofstream(Root / "names/notes.txt") << "x";
        SetDialogShownHook(&Drive);
    }
    void TearDown() override {
        SetDialogShownHook(nullptr);
        GKeys = nullptr;
        if (!Root.empty()) fs::remove_all(Root);
        ControlsScreenTest::TearDown();
    }
    TFileChooserAnswer Run(TFileChooserRequest Q, std::function<void(TForm*)> Do) {
        GKeys = &Do;
        TFileChooserAnswer a = RunSkinnedFileChooser(Q);
        GKeys = nullptr;
        return a;
    }
    // In the order the dialog lists them.
    const std::vector<std::string> Names = {"plain.mp4", "say \"hi\" 'there'.mp4",
                                            "\u041a\u0438\u043d\u043e.mp4", "\u52d5\u753b.mp4"};
    fs::path Root;
};

} // namespace

TEST_F(FileChooserScreenTest, KeysTypeAPathGoUpAndChooseSeveralFiles) {
    TFileChooserRequest q;
    q.Title = "Add files";
    q.Filters = ParseFileFilter("Videos|*.mp4|All files|*.*");
    q.Multiple = TMultiSelect::Yes;
    q.Folder = Root.string();
    TFileChooserAnswer a = Run(q, [&](TForm* F) {
        auto* form = static_cast<TFileChooserForm*>(F);
        Pump(200);
        Chord("ctrl", "l"); // to the path box, its text selected
        RunTool({"xdotool", "type", "--delay", "30", (Root / "names/inn").string()});
        Keys({"Tab", "Return"}); // completed to ".../inner/" and opened
        PumpUntil([&] { return form->Folder() == (Root / "names/inner").string(); });
        Keys({"alt+Up"}); // back in "names" with "inner/" under the cursor
        Keys({"Down"});
        Chord("shift", "Down");
        Keys({"Return"});
    });
    ASSERT_EQ(a.Outcome, TChooserOutcome::Chosen);
    EXPECT_EQ(a.Paths, (std::vector<std::string>{(Root / "names" / Names[0]).string(),
                                                 (Root / "names" / Names[1]).string()}));
    EXPECT_EQ(a.Folder, (Root / "names").string());

    // Every script shows and comes back exactly; the picture shows them.
    q.Folder = (Root / "names").string();
    bool shot = false;
    std::vector<int> selected;
    a = Run(q, [&](TForm* F) {
        HWND list = static_cast<TFileChooserForm*>(F)->lvFiles->Handle();
        Pump(300);
        Chord("shift", "Tab"); // from the name box to the list, its first row selected
        Keys({"Down"});
        Chord("shift", "End");
        Pump(200);
        for (int i = -1; (i = static_cast<int>(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i),
                                                           LVNI_SELECTED))) >= 0;)
            selected.push_back(i);
        shot = Shot("filechooser_open.png");
        Keys({"Return"});
    });
    EXPECT_TRUE(shot);
    EXPECT_EQ(selected, (std::vector<int>{1, 2, 3, 4}))
        << "the range starts at the row Down went to, not at \"inner/\"";
    ASSERT_EQ(a.Outcome, TChooserOutcome::Chosen);
    std::vector<std::string> all;
    for (const std::string& n : Names)
        all.push_back((Root / "names" / n).string());
    EXPECT_EQ(a.Paths, all);

    // Type-ahead finds a name; Backspace goes up; Escape cancels.
    std::string found;
    a = Run(q, [&](TForm* F) {
        auto* form = static_cast<TFileChooserForm*>(F);
        Pump(200);
        Chord("shift", "Tab");
        Keys({"s", "a"});
        Pump(200);
        int row = static_cast<int>(
            SendMessage(form->lvFiles->Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        if (row >= 0 && row < static_cast<int>(form->Entries().size())) found = form->Entries()[row].Name;
        Keys({"BackSpace", "Escape"});
    });
    EXPECT_EQ(found, Names[1]);
    EXPECT_EQ(a.Outcome, TChooserOutcome::Cancelled);
    EXPECT_EQ(a.Folder, Root.string());
}

TEST_F(FileChooserScreenTest, FolderDialogShowsFoldersOnlyAndMakesANewOne) {
    TFileChooserRequest q;
    q.Kind = TFileDialogKind::Folder;
    q.Title = "Choose a folder";
    q.Folder = (Root / "names").string();
    bool shot = false;
    size_t listed = 99;
    TFileChooserAnswer a = Run(q, [&](TForm* F) {
        auto* form = static_cast<TFileChooserForm*>(F);
        listed = form->Entries().size();
        Pump(300);
        shot = Shot("filechooser_folder.png");
        ClickAt(form->btnNewFolder, 20, 10);
        PumpUntil([&] { return form->Entries().size() == 2; });
        Keys({"Return"});
    });
    EXPECT_TRUE(shot);
    EXPECT_EQ(listed, 1u) << "only the folder \"inner\"";
    ASSERT_EQ(a.Outcome, TChooserOutcome::Chosen);
    EXPECT_EQ(a.Paths, std::vector<std::string>{(Root / "names/New folder").string()});
    EXPECT_TRUE(fs::is_directory(Root / "names/New folder"));

    // Opened on a folder with folders in it, Choose takes the folder shown: none of its
    // folders is picked until the user picks one.
    q.Folder = Root.string();
    a = Run(q, [&](TForm* F) {
        auto* form = static_cast<TFileChooserForm*>(F);
        Pump(200);
        ClickAt(form->btnOk, 20, 10);
    });
    ASSERT_EQ(a.Outcome, TChooserOutcome::Chosen);
    EXPECT_EQ(a.Paths, std::vector<std::string>{Root.string()});
}

TEST_F(FileChooserScreenTest, SaveTakesATypedNameInTheFolderShown) {
    TFileChooserRequest q;
    q.Kind = TFileDialogKind::Save;
    q.Title = "Save as";
    q.Filters = ParseFileFilter("Videos|*.mp4");
    q.Folder = (Root / "names").string();
    q.Name = "proposed.mp4";
    std::string proposed;
    TFileChooserAnswer a = Run(q, [&](TForm* F) {
        proposed = static_cast<TFileChooserForm*>(F)->edName->GetText();
        Pump(200);
        Chord("ctrl", "a");
        RunTool({"xdotool", "type", "--delay", "30", "my clip.mp4"});
        Keys({"Return"});
    });
    EXPECT_EQ(proposed, "proposed.mp4");
    ASSERT_EQ(a.Outcome, TChooserOutcome::Chosen);
    EXPECT_EQ(a.Paths, std::vector<std::string>{(Root / "names/my clip.mp4").string()});
}

TEST_F(FileChooserScreenTest, HeaderClicksSortAndCtrlClicksSelect) {
    TFileChooserRequest q;
    q.Title = "Add files";
    q.Filters = ParseFileFilter("Videos|*.mp4");
    q.Multiple = TMultiSelect::Yes;
    q.Folder = (Root / "names").string();
    std::vector<std::string> bySize;
    TFileChooserAnswer a = Run(q, [&](TForm* F) {
        auto* form = static_cast<TFileChooserForm*>(F);
        Pump(200);
        // "Size" in the header: smallest first (each file holds its own name).
        RECT h{};
        GetWindowRect(form->lvFiles->HeaderHandle(), &h);
        RunTool(
            {"xdotool", "mousemove", std::to_string(h.Left + 240), std::to_string(h.Top + 8), "click", "1"});
        PumpUntil([&] { return form->Entries().size() > 2 && form->Entries()[2].Name == Names[3]; });
        for (const TChooserEntry& e : form->Entries())
            bySize.push_back(e.Name);
        auto row = [&](int I) {
            RECT r{};
            r.Left = LVIR_BOUNDS;
            SendMessage(form->lvFiles->Handle(), LVM_GETITEMRECT, I, reinterpret_cast<LPARAM>(&r));
            return r;
        };
        RECT r1 = row(1), r3 = row(3);
        ClickAt(form->lvFiles, 40, (r1.Top + r1.Bottom) / 2);
        Pump(100);
        RunTool({"xdotool", "keydown", "ctrl"});
        Pump(100);
        ClickAt(form->lvFiles, 40, (r3.Top + r3.Bottom) / 2);
        Pump(100);
        RunTool({"xdotool", "keyup", "ctrl"});
        Pump(100);
        Keys({"Return"});
    });
    // plain (9 bytes), the Cyrillic (12), the CJK (10) and the quoted name (20) by size.
    EXPECT_EQ(bySize, (std::vector<std::string>{"inner", Names[0], Names[3], Names[2], Names[1]}));
    ASSERT_EQ(a.Outcome, TChooserOutcome::Chosen);
    EXPECT_EQ(a.Paths, (std::vector<std::string>{(Root / "names" / Names[0]).string(),
                                                 (Root / "names" / Names[2]).string()}));
}

// A right click on the column header: its notice names no column and none is read from it (the
// sanitizers stopped the program there); the dialog goes on and ends by Esc.
TEST_F(FileChooserScreenTest, ARightClickOnTheHeaderLeavesTheDialogWorking) {
    TFileChooserRequest q;
    q.Title = "Add files";
    q.Filters = ParseFileFilter("Videos|*.mp4");
    q.Folder = (Root / "names").string();
    TFileChooserAnswer a = Run(q, [&](TForm* F) {
        auto* form = static_cast<TFileChooserForm*>(F);
        Pump(200);
        RECT h{};
        GetWindowRect(form->lvFiles->HeaderHandle(), &h);
        RunTool(
            {"xdotool", "mousemove", std::to_string(h.Left + 240), std::to_string(h.Top + 8), "click", "3"});
        Pump(300);
        Keys({"Escape"});
        PumpUntil([&] { return F->ModalResult() != mrNone; }, 2);
        if (F->ModalResult() == mrNone) Keys({"Escape"}); // the first closed a column menu
    });
    EXPECT_EQ(a.Outcome, TChooserOutcome::Cancelled);
}

// Tab goes round the dialog: out of an empty path box at once, and through the places list.
TEST_F(FileChooserScreenTest, TabLeavesAnEmptyPathBoxAndReachesThePlaces) {
    TFileChooserRequest q;
    q.Title = "Add files";
    q.Filters = ParseFileFilter("Videos|*.mp4");
    q.Folder = Root.string(); // one folder in it: an empty box has nothing to complete all the same
    std::vector<std::string> visited;
    Run(q, [&](TForm* F) {
        Pump(200);
        Chord("ctrl", "l");
        Keys({"BackSpace"});
        Pump(100);
        const TWinControl* path = F->ActiveControl();
        for (int i = 0; i < 12; ++i) {
            Keys({"Tab"});
            Pump(100);
            visited.push_back(F->ActiveControl() ? F->ActiveControl()->Name() : "");
            if (i == 0) EXPECT_NE(F->ActiveControl(), path) << "Tab in an empty path box moves on";
        }
        Keys({"Escape"});
    });
    EXPECT_NE(std::find(visited.begin(), visited.end(), "lbPlaces"), visited.end())
        << "the places list is reached";
}
