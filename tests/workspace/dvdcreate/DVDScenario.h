#pragma once
// What a user does in the DVD creation window to make a DVD with a menu: a template, the menu
// label, PAL and 16:9 (or 4:3), a target, Start, and the report confirmed. Only real X input (xdotool);
// the driver says where the window's controls are and lets the program work, so the same
// scenario runs against a window of the test's own or of the program started from its main
// window (burn button, Next).
#include <functional>
#include <string>

#include "rtl/Types.h"
#include "tests/common/EventWait.h"
#include "tests/common/ToolRun.h"

namespace dvdscenario {

class TDriver {
public:
    virtual ~TDriver() = default;
    // The screen rectangle of What (empty when it is not shown):
    //   a control of the DVD window by its form name ("btnStart", "rdbTVPAL", "tstDVDBurn": a
    //   step's sheet is shown while that step is);
    //   "lvMenuTemplates#N": the N-th template of the list (0-based);
    //   "cmbDVDBurnType#N": the N-th item of the target list while it is dropped down;
    //   "report": the message box that reports the result, "report.OK" its OK button.
    virtual TRect Locate(const std::string& What) = 0;
    // Lets the program take in the input given so far.
    virtual void Settle() = 0;
    // Lets the program work until What is shown or the time is up.
    virtual bool WaitFor(const std::string& What, int Seconds) = 0;
    // Lets the program work until the control What reads Text; true when it does (a driver
    // that cannot read the screen's texts answers true once the input is taken in).
    virtual bool WaitForText(const std::string& What, const std::string& Text, int Seconds) {
        (void)What, (void)Text, (void)Seconds;
        Settle();
        return true;
    }
    // Text of the report box ("" when unknown).
    virtual std::string ReportText() { return {}; }
};

struct TScenario {
    int Template = 0;
    std::string Label = "Holiday";
    bool Wide = true;        // 16:9, else 4:3
    int TargetIndex = 0;     // item of the target list: burners first, then the DVD folder, the image
    int ResultSeconds = 300; // well under the ctest timeout, so a stall fails with its step
    // Called at each step ("menu", "output", "converting", "report") while it is shown.
    std::function<void(const std::string& Step)> OnStep;
};

inline bool ClickCentre(TDriver& D, const std::string& What) {
    const TRect r = D.Locate(What);
    if (r.Right <= r.Left || r.Bottom <= r.Top) return false;
    const bool ok = RunTool({"xdotool", "mousemove", std::to_string((r.Left + r.Right) / 2),
                             std::to_string((r.Top + r.Bottom) / 2), "click", "1"});
    D.Settle();
    return ok;
}

// Radio buttons and check boxes are clicked on their mark at the left.
inline bool ClickMark(TDriver& D, const std::string& What) {
    const TRect r = D.Locate(What);
    if (r.Right <= r.Left || r.Bottom <= r.Top) return false;
    const bool ok = RunTool({"xdotool", "mousemove", std::to_string(r.Left + 7),
                             std::to_string((r.Top + r.Bottom) / 2), "click", "1"});
    D.Settle();
    return ok;
}

inline bool Keys(TDriver& D, std::vector<std::string> Names) {
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "60"};
    argv.insert(argv.end(), Names.begin(), Names.end());
    const bool ok = RunTool(argv);
    D.Settle();
    return ok;
}

inline bool Type(TDriver& D, const std::string& Text) {
    const bool ok = RunTool({"xdotool", "type", "--delay", "60", Text});
    D.Settle();
    return ok;
}

// Runs the scenario on the shown window; false with the step that failed in Failure.
inline bool RunHolidayScenario(TDriver& D, const TScenario& S, std::string& Failure) {
    auto fail = [&](const std::string& Why) {
        Failure = Why;
        return false;
    };
    auto step = [&](const std::string& Name) {
        if (S.OnStep) S.OnStep(Name);
    };
    if (!D.WaitFor("tstMenuEdit", 60)) return fail("the menu step is not shown");
    if (!ClickCentre(D, "lvMenuTemplates#" + std::to_string(S.Template))) return fail("no template to click");
    if (!ClickCentre(D, "edtMenuLabel")) return fail("no label edit");
    if (!Keys(D, {"ctrl+a", "BackSpace"}) || !Type(D, S.Label) ||
        !D.WaitForText("edtMenuLabel", S.Label, kEventWaitSeconds))
        return fail("typing the label");
    step("menu");
    if (!ClickCentre(D, "btnStart") || !D.WaitFor("tstDVDBurn", kEventWaitSeconds))
        return fail("Next did not show the output step");
    if (!ClickMark(D, "rdbTVPAL") || !ClickMark(D, S.Wide ? "rdbRatio169" : "rdbratio43"))
        return fail("PAL and the aspect");
    const std::string item = "cmbDVDBurnType#" + std::to_string(S.TargetIndex);
    if (!ClickCentre(D, "cmbDVDBurnType") || !D.WaitFor(item, kEventWaitSeconds))
        return fail("the target list");
    if (!ClickCentre(D, item)) return fail("choosing the target");
    step("output");
    if (!ClickCentre(D, "btnStart") || !D.WaitFor("tstConverter", 60))
        return fail("Start did not show the list");
    step("converting");
    if (!D.WaitFor("report.OK", S.ResultSeconds)) return fail("no report within the time");
    step("report");
    if (!ClickCentre(D, "report.OK")) return fail("the report's OK");
    return true;
}

} // namespace dvdscenario
