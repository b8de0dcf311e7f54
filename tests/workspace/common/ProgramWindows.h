#pragma once
// Opens each window of the real program from its main window the way a user does (a clip
// added and its row selected where the window needs a task): the tool and DVD creation
// windows, settings, custom formats, both editors, options, update, font window, file dialog,
// about and the "Apply to all" question.
#include <set>
#include <sstream>

#include "tests/workspace/common/ProgramEndToEnd.h"

namespace e2e {

inline bool Keys(std::initializer_list<std::string> Names) {
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "60"};
    argv.insert(argv.end(), Names);
    return RunTool(argv);
}

class ProgramWindows : public ProgramEndToEnd {
public:
    // The visible windows of the display, which is the program's own.
    std::set<unsigned long> Windows() const {
        std::istringstream s(ToolOutput({"xdotool", "search", "--onlyvisible", "--name", ""}));
        std::set<unsigned long> ids;
        for (unsigned long id = 0; s >> id;)
            ids.insert(id);
        return ids;
    }
    // A window of that title that was not there before, once it shows and is drawn; 0 when it
    // does not come.
    unsigned long Opened(const std::string& Title, const std::set<unsigned long>& Before, int Seconds = 60) {
        unsigned long w = 0;
        if (!WaitFor([&] { return (w = FindWindowOf(Pid, Title)) != 0 && !Before.count(w); }, Seconds))
            return 0;
        const TGeometry g = Geometry(w);
        SteadyPixels(g.X, g.Y, g.Width, g.Height);
        return w;
    }
    // A window's client origin: its frame is as wide on the left, right and bottom as the main
    // window's; the caption is above.
    std::pair<int, int> ClientOrigin(unsigned long W, int ClientWidth, int ClientHeight) {
        const TGeometry g = Geometry(W);
        const int border = (g.Width - ClientWidth) / 2;
        return {g.X + border, g.Y + g.Height - border - ClientHeight};
    }
    // No update server: the check ends at once, in the window, without the network.
    void NoUpdateServer() {
        const fs::path ini = Program / "videoconverter.ini";
        std::string text = ReadAll(ini);
        const std::string url = "UpdateUrl=https://127.0.0.1:9/check-%s-%s%s.xml";
        if (const size_t at = text.find("UpdateUrl="); at != std::string::npos)
            text.replace(at, text.find_first_of("\r\n", at) - at, url);
        else
            text += "\n[HTTP]\n" + url + "\n";
        std::ofstream(ini, std::ios::trunc) << text;
    }
    void SelectRow() { ASSERT_TRUE(Click(Left + 300, Top + 109)); }
    void OpenTools() {
        ASSERT_NO_FATAL_FAILURE(SelectRow());
        ASSERT_TRUE(Click(Left + 700 + 40, Top + 36 + 16)); // the burn button
    }
    void OpenDVDCreation() {
        const std::set<unsigned long> before = Windows();
        ASSERT_NO_FATAL_FAILURE(OpenTools());
        const unsigned long tools = Opened("(ToolsForm|Burn to DVD)", before);
        ASSERT_NE(tools, 0u) << "the tool window opens";
        const auto [x, y] = ClientOrigin(tools, 576, 448);
        ASSERT_TRUE(Click(x + 380 + 44, y + 408 + 15)); // Next
        ASSERT_TRUE(WaitFor([&] { return !Windows().count(tools); })) << "the tool window gives way";
    }
    void OpenSettings() {
        ASSERT_NO_FATAL_FAILURE(SelectRow());
        ASSERT_TRUE(Click(Left + 504 + 42, Top + 519 + 14));
    }
    void OpenEditor() {
        ASSERT_NO_FATAL_FAILURE(SelectRow());
        ASSERT_TRUE(Click(Left + 140 + 48, Top + 36 + 16));
    }
    void OpenClipEditor() {
        ASSERT_NO_FATAL_FAILURE(SelectRow());
        ASSERT_TRUE(Click(Left + 244 + 48, Top + 36 + 16));
    }
    // An entry of a menu of the main window's menu bar, by the keyboard: Alt and the menu's
    // letter show it, the arrows move to the entry, Return chooses it.
    void MenuEntry(const std::string& Menu, std::initializer_list<std::string> Moves) {
        const std::set<unsigned long> before = Windows();
        ASSERT_TRUE(Keys({"alt+" + Menu}));
        ASSERT_TRUE(WaitFor([&] { return Windows().size() > before.size(); })) << "the menu shows";
        for (const std::string& m : Moves)
            ASSERT_TRUE(Keys({m}));
        ASSERT_TRUE(Keys({"Return"}));
    }
    void OpenOptions() { ASSERT_NO_FATAL_FAILURE(MenuEntry("t", {"Down"})); }
    // Help ends with Check for Updates and About; Up from the top comes round to the last.
    void OpenUpdate() { ASSERT_NO_FATAL_FAILURE(MenuEntry("h", {"Up", "Up"})); }
    void OpenAbout() { ASSERT_NO_FATAL_FAILURE(MenuEntry("h", {"Up"})); }
    // The custom-format button sits at the foot of the picker's category column; its place
    // follows the measured column, so the foot is tried from the left until the window opens.
    void OpenCustomFormats() {
        for (int dx = 20; dx < 200; dx += 16) {
            const std::set<unsigned long> before = Windows();
            ASSERT_TRUE(Click(Left + 76 + 100, Top + 520 + 13));
            pickerclicks::TPickerWindow picker;
            ASSERT_TRUE(pickerclicks::FindPicker(picker));
            SteadyPixels(picker.X, picker.Y, picker.Width, picker.Height);
            ASSERT_TRUE(pickerclicks::ClickScreen(picker.X + 1 + dx, picker.Y + picker.Height - 1 - 4 - 10));
            if (WaitFor([&] { return FindWindowOf(Pid, "Output Formats") != 0; }, 2)) return;
            if (FindWindow("ProfilePane") != 0) {
                ASSERT_TRUE(Keys({"Escape"}));
            }
            ASSERT_TRUE(WaitFor([&] { return FindWindow("ProfilePane") == 0; }));
        }
    }
    // The video editor's pages: their tabs sit on the page control's top edge, and the pages'
    // client area starts below them.
    static constexpr int kEditorWidth = 876, kEditorHeight = 592;
    std::pair<int, int> EditorPages() {
        const auto [ex, ey] = ClientOrigin(Editor, kEditorWidth, kEditorHeight);
        return {ex + 17, ey + 376};
    }
    // Opens the video editor; Editor keeps it.
    void OpenEditorWindow() {
        const std::set<unsigned long> before = Windows();
        ASSERT_NO_FATAL_FAILURE(OpenEditor());
        const unsigned long editor = Opened("Edit Video", before);
        ASSERT_NE(editor, 0u);
        Editor = editor;
    }
    // A tab of the editor's pages by its middle's distance from the editor's client left.
    void EditorPage(int TabX) {
        const auto [ex, ey] = ClientOrigin(Editor, kEditorWidth, kEditorHeight);
        const auto [sx, sy] = EditorPages();
        ASSERT_NO_FATAL_FAILURE(ClickAndWait(ex + TabX, ey + 350 + 12, {sx, sy, 840, 160}));
    }
    static constexpr int kSubtitleTab = 208;
    // The editor's subtitle page: Add Subtitle, then own style, enables Font, which opens the
    // font window.
    void OpenFontWindow() {
        ASSERT_NO_FATAL_FAILURE(OpenEditorWindow());
        ASSERT_NO_FATAL_FAILURE(EditorPage(kSubtitleTab));
        const auto [sx, sy] = EditorPages();
        ASSERT_NO_FATAL_FAILURE(ClickAndWait(sx + 12 + 8, sy + 10 + 10, {sx + 12, sy + 74, 200, 20}));
        ASSERT_NO_FATAL_FAILURE(ClickAndWait(sx + 12 + 8, sy + 74 + 10, {sx + 224, sy + 70, 90, 28}));
        ASSERT_TRUE(Click(sx + 224 + 45, sy + 70 + 14));
    }
    void OpenFileDialog() { ASSERT_TRUE(Click(Left + 12 + 60, Top + 36 + 16)); }
    // "Apply to all" asks whether the format goes to every task; any answer but Yes leaves it off.
    // It starts ticked: the first click takes the tick away without a question.
    void OpenQuestion() {
        if (ApplyAllTicked) {
            ASSERT_TRUE(Click(Left + 600 + 8, Top + 524 + 9));
        }
        ApplyAllTicked = false;
        ASSERT_TRUE(Click(Left + 600 + 8, Top + 524 + 9));
    }
    bool ApplyAllTicked = true;

    // A click, and the rectangle's pixels change and settle.
    static void ClickAndWait(int X, int Y, const TGeometry& Watch) {
        const std::string before = ScreenPixels(Watch.X, Watch.Y, Watch.Width, Watch.Height);
        ASSERT_TRUE(Click(X, Y));
        ASSERT_TRUE(
            WaitFor([&] { return ScreenPixels(Watch.X, Watch.Y, Watch.Width, Watch.Height) != before; }));
        SteadyPixels(Watch.X, Watch.Y, Watch.Width, Watch.Height);
    }
    unsigned long Editor = 0; // the video editor, once opened
};

} // namespace e2e
