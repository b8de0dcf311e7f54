#pragma once
// The DVD window of the running program, driven by X input: its controls placed by its built-in
// form, the burn button and the tool window's Next that open it.
#include <cstring>
#include <fstream>
#include <map>

#include "tests/workspace/common/ProgramEndToEnd.h"
#include "tests/workspace/dvdcreate/DVDScenario.h"

namespace dvdroad {

using namespace e2e;

// The client origin of a window whose form has that client size.
inline TGeometry Client(unsigned long Window, int ClientWidth, int ClientHeight) {
    TGeometry g = Geometry(Window);
    const int border = (g.Width - ClientWidth) / 2;
    return {g.X + border, g.Y + g.Height - border - ClientHeight, ClientWidth, ClientHeight};
}

// Control rectangles of a built-in form, in its client coordinates: each object's Left and Top
// add to its parent's; a sheet of a page control without tabs sits inside the control's frame.
inline std::map<std::string, TRect> FormRects(const std::string& File) {
    std::ifstream in(File);
    std::map<std::string, TRect> rects;
    struct TOpen {
        std::string Name;
        bool Sheet;
        int Indent, Left, Top, Width, Height;
    };
    std::vector<TOpen> open;
    std::string line;
    while (std::getline(in, line)) {
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos) continue;
        const std::string text = line.substr(indent);
        if (text.rfind("object ", 0) == 0) {
            const size_t colon = text.find(':');
            open.push_back({text.substr(7, colon - 7), text.find("TFSTabSheet", colon) != std::string::npos,
                            static_cast<int>(indent), 0, 0, 0, 0});
        } else if (text == "end" && !open.empty()) {
            const TOpen o = open.back();
            open.pop_back();
            int x = o.Left, y = o.Top;
            for (size_t i = 1; i < open.size(); ++i) // the form itself does not move its controls
                x += open[i].Left + (open[i].Sheet ? 2 : 0), y += open[i].Top + (open[i].Sheet ? 6 : 0);
            rects[o.Name] = {x, y, x + o.Width, y + o.Height};
        } else if (!open.empty() && static_cast<int>(indent) == open.back().Indent + 2) {
            for (auto [key, value] : {std::pair{"Left = ", &TOpen::Left},
                                      {"Top = ", &TOpen::Top},
                                      {"Width = ", &TOpen::Width},
                                      {"Height = ", &TOpen::Height}})
                if (text.rfind(key, 0) == 0) open.back().*value = std::atoi(text.c_str() + std::strlen(key));
        }
    }
    return rects;
}

// The DVD window of the running program, found by its title; its controls placed by its form.
class TProgramDriver : public dvdscenario::TDriver {
public:
    // Owner, when given, is the program whose DVD window is driven among several.
    explicit TProgramDriver(pid_t Owner = 0)
        : Rects(FormRects(std::string(VC_SOURCE_DIR) + "/workspace/dvdcreate/forms/TDVDCreateForm.form")),
          Owner(Owner) {}

    TRect Locate(const std::string& What) override {
        if (What == "report" || What == "report.OK") {
            const unsigned long box = FindWindow("Information");
            if (!box) return {};
            const TGeometry g = Geometry(box);
            if (What == "report") return {g.X, g.Y, g.X + g.Width, g.Y + g.Height};
            // OK is centred under the text, 30 pixels above the box's bottom edge.
            const int x = g.X + g.Width / 2, y = g.Y + g.Height - 30 - 12;
            return {x - 40, y - 12, x + 40, y + 13};
        }
        const unsigned long w = Owner ? FindWindowOf(Owner, "Burn to DVD") : FindWindow("Burn to DVD");
        if (!w) return {};
        const TGeometry c = ClientOf(w);
        auto onScreen = [&](TRect r) {
            return TRect{c.X + r.Left, c.Y + r.Top, c.X + r.Right, c.Y + r.Bottom};
        };
        const std::string templates = "lvMenuTemplates#", targets = "cmbDVDBurnType#";
        if (What.rfind(templates, 0) == 0) {
            // Thumbnails two to a row, the first ones in view.
            const int n = std::stoi(What.substr(templates.size()));
            const TRect l = Rects.at("lvMenuTemplates");
            const int x = l.Left + 10 + (n % 2) * 86, y = l.Top + 6 + (n / 2) * 84;
            return onScreen({x, y, x + 72, y + 56});
        }
        // The drop-down list opens under the box (drawn 20 pixels high), one row per target.
        const TRect b = Rects.at("cmbDVDBurnType");
        const int top = b.Top + 21, h = 18;
        if (What.rfind(targets, 0) == 0) {
            const int n = std::stoi(What.substr(targets.size()));
            return onScreen({b.Left + 4, top + n * h + 2, b.Right - 4, top + (n + 1) * h - 2});
        }
        // The box located to be clicked: how the list's place looks closed is kept, so that the
        // list is seen when it drops.
        if (What == "cmbDVDBurnType") {
            ListPlace = onScreen({b.Left, top, b.Right, top + 2 * h});
            Closed = Pixels(ListPlace);
        }
        // A step's sheet fills the page control while it is shown.
        const auto r = Rects.find(What.rfind("tst", 0) == 0 ? "pclDVDCreate" : What);
        return r == Rects.end() ? TRect{} : onScreen(r->second);
    }
    // The input is taken in once the window has drawn what it did: its pixels hold still.
    void Settle() override {
        const TRect r = Locate("pclDVDCreate");
        if (r.Right > r.Left) SteadyPixels(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, 10);
    }
    bool WaitFor(const std::string& What, int Seconds) override {
        const bool sheet = What.rfind("tst", 0) == 0, row = What.rfind("cmbDVDBurnType#", 0) == 0,
                   report = What.rfind("report", 0) == 0;
        std::string page;
        const bool shown = e2e::WaitFor(
            [&] {
                const TRect r = Locate(What);
                if (r.Right <= r.Left || r.Bottom <= r.Top) return false;
                // A row once the list has dropped over its place.
                if (row) return !Closed.empty() && Pixels(ListPlace) != Closed;
                if (!sheet) return true;
                // A step is shown once the page looks other than the last step did and no
                // progress window (the title thumbnails) is up over it.
                page = ScreenPixels(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
                return !page.empty() && page != LastPage && FindWindow("Adding files") == 0;
            },
            Seconds);
        if (const TRect r = Locate("report"); shown && report)
            SteadyPixels(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, 10); // the box drawn
        else
            Settle();
        if (shown && sheet) {
            const TRect r = Locate(What);
            LastPage = ScreenPixels(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        }
        return shown;
    }

private:
    // The skin's caption is taller than the frame the form's size was set for: the client's top
    // is found where the page control's frame starts, the first row below the caption's middle
    // that differs from the caption.
    TGeometry ClientOf(unsigned long Window) {
        const TGeometry g = Geometry(Window);
        const int border = (g.Width - 780) / 2;
        TGeometry c{g.X + border, g.Y + g.Height - border - 560, 780, 560};
        const std::string column = ScreenPixels(g.X + g.Width / 2, g.Y, 1, 80);
        const size_t pixel = column.size() / 80; // 3 or 6 bytes, as the screen's depth gives them
        const size_t from = 16 * pixel;
        for (size_t i = from; pixel >= 3 && i + pixel <= column.size(); i += pixel)
            if (column.compare(i, pixel, column, from, pixel) != 0) {
                c.Y = g.Y + static_cast<int>(i / pixel);
                break;
            }
        return c;
    }
    static std::string Pixels(const TRect& R) {
        return ScreenPixels(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, TSampleDepth::Eight);
    }
    std::map<std::string, TRect> Rects;
    pid_t Owner;
    std::string LastPage, Closed;
    TRect ListPlace;
};

// The program with its main window up, and the way from there to its DVD window.
class DVDWindowRoad : public ProgramEndToEnd {
protected:
    // The burn button: the tool window opens and is drawn; its client.
    void OpenTheToolWindow(TGeometry& Tools) {
        ASSERT_TRUE(Click(Left + 700 + 40, Top + 36 + 16)); // the burn button
        unsigned long tools = 0;
        ASSERT_TRUE(WaitFor([&] { return (tools = FindWindowOf(Pid, "(ToolsForm|Burn to DVD)")) != 0; },
                            kEventWaitSeconds))
            << "the tool window opens";
        Tools = Client(tools, 576, 448);
        SteadyPixels(Tools.X, Tools.Y, Tools.Width, Tools.Height);
    }
    // The burn button, then the tool window's Next: the DVD window opens.
    void OpenTheDVDWindow() {
        TGeometry t;
        ASSERT_NO_FATAL_FAILURE(OpenTheToolWindow(t));
        ASSERT_TRUE(Click(t.X + 380 + 44, t.Y + 408 + 15)); // Next
    }
};

} // namespace dvdroad
