// On the real display (Xvfb in CI): the DVD creation window opened over two generated 20 s
// clips and driven only by X input: a shipped template, the label "Holiday", PAL 16:9, Start,
// and the report confirmed; once to a DVD folder, once to an ISO image and once to a disc on
// the burner's file pseudo-drive. What was made is read back with libdvdread (and lsdvd,
// isoinfo). The steps, the menu preview and the report are shot into the case's shots folder.
// Skipped without DISPLAY.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "controls/FSButton.h"
#include "controls/FSComCtrls.h"
#include "controls/FSComboBox.h"
#include "controls/FSEdit.h"
#include "controls/FSLabel.h"
#include "controls/FSPhotoView.h"
#include "controls/FSTabControl.h"
#include "controls/QZMsgBox.h"
#include "dvd/DVDMenuDesign.h"
#include "dvd/DVDMenuPageMgr.h"
#include "engine/MediaPlayer.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "rtl/Threads.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/workspace/dvdcreate/DVDCreateTestEnv.h"
#include "tests/workspace/dvdcreate/DVDDiscFacts.h"
#include "tests/workspace/dvdcreate/DVDScenario.h"
#include "vcl/CommCtrl.h"
#include "vcl/Screen.h"
#include "win/UserControls.h"
#include "win/WinApi.h"
#include "workspace/dvdcreate/DVDCreateOpen.h"
#include "workspace/preview/MediaPlayView.h"
#include "workspace/tools/ToolsForm.h"

namespace fs = std::filesystem;
using namespace dvdcreatetest;

namespace {

TDVDCreateForm* ShownDVDWindow() {
    for (int i = 0; Screen && i < Screen->FormCount(); ++i)
        if (auto* f = dynamic_cast<TDVDCreateForm*>(Screen->Forms(i)); f && f->Visible()) return f;
    return nullptr;
}

TRect ScreenRect(TControl* C) {
    if (!C || !C->Showing()) return {};
    const TPoint p = C->ClientToScreen(TPoint{0, 0});
    return {p.X, p.Y, p.X + C->Width(), p.Y + C->Height()};
}

// The window of this process. The scenario runs on a thread of its own, as a user beside the
// program: the window's modal loops (the report box among them) run undisturbed on the
// interface thread, where every look at a control is made.
class TWindowDriver : public dvdscenario::TDriver {
public:
    TRect Locate(const std::string& What) override {
        TRect r;
        OnInterface([&] { r = LocateNow(What); });
        return r;
    }
    void Settle() override {
        OnInterface([] {});
    }
    bool WaitFor(const std::string& What, int Seconds) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
        for (;;) {
            const TRect r = Locate(What);
            if (r.Right > r.Left && r.Bottom > r.Top) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // polling the screen, as a user looks
        }
    }
    bool WaitForText(const std::string& What, const std::string& Text, int Seconds) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
        for (;;) {
            std::string now;
            OnInterface([&] {
                if (TDVDCreateForm* f = ShownDVDWindow())
                    if (auto* c = dynamic_cast<TControl*>(f->FindComponent(What))) now = c->GetText();
            });
            if (now == Text) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // polling the screen, as a user looks
        }
    }
    std::string ReportText() override {
        std::string text;
        OnInterface([&] {
            if (TMsgBoxForm* box = CurrentMsgBox()) text = box->lblInfo->Caption();
        });
        return text;
    }
    static void OnInterface(std::function<void()> Proc) { TThread::Synchronize(nullptr, std::move(Proc)); }

private:
    static TRect LocateNow(const std::string& What) {
        if (What.rfind("report", 0) == 0) {
            TMsgBoxForm* box = CurrentMsgBox();
            if (!box || !box->Visible()) return {};
            if (What == "report") return ScreenRect(box);
            return ScreenRect(What == "report.Yes"  ? box->btnYes
                              : What == "report.No" ? box->btnNo
                                                    : box->btnOk);
        }
        TDVDCreateForm* f = ShownDVDWindow();
        if (!f) return {};
        if (What == "close") {
            // The skin's close button: 46 x 32, one pixel in from the window's top right corner.
            RECT w{};
            GetWindowRect(f->Handle(), &w);
            const int x = w.Right - 1 - 23, y = w.Top + 1 + 16;
            return {x - 10, y - 8, x + 10, y + 8};
        }
        const std::string templates = "lvMenuTemplates#";
        if (What.rfind(templates, 0) == 0) {
            const int n = std::stoi(What.substr(templates.size()));
            if (n < 0 || n >= f->lvMenuTemplates->Items()->Count() || !f->lvMenuTemplates->Showing())
                return {};
            TRect r = f->lvMenuTemplates->Items()->GetItem(n)->DisplayRect(LVIR_BOUNDS);
            const TPoint p = f->lvMenuTemplates->ClientToScreen(TPoint{r.Left, r.Top});
            return {p.X, p.Y, p.X + r.Right - r.Left, p.Y + r.Bottom - r.Top};
        }
        const std::string targets = "cmbDVDBurnType#";
        if (What.rfind(targets, 0) == 0) {
            const HWND combo = f->cmbDVDBurnType->Handle();
            const int n = std::stoi(What.substr(targets.size()));
            if (!SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) || n < 0 ||
                n >= f->cmbDVDBurnType->Items()->Count())
                return {};
            RECT list{};
            SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
            const int h = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
            return {list.Left + 1, list.Top + 1 + n * h, list.Right - 1, list.Top + 1 + (n + 1) * h};
        }
        return ScreenRect(dynamic_cast<TControl*>(f->FindComponent(What)));
    }
};

// Buttons of the main page as shown: its visible title frames and buttons that lead somewhere.
int MainPageButtons(TDVDCreateForm* F) {
    if (!F->PageMgr() || F->PageMgr()->Pages().Count() == 0) return -1;
    int n = 0;
    for (dvd::TDVDMenuItem* i : F->PageMgr()->Pages().Items(0)->Items) {
        if (!i->Visible() || !i->Enabled()) continue;
        auto* b = dynamic_cast<dvd::TDVDMenuButton*>(i);
        n += i->Kind == dvd::TDVDMenuItemKind::Frame || (b && b->ButtonKind != dvd::bkNone);
    }
    return n;
}

std::string SecondClip() {
    return media::test::GeneratedFile("dvdcreate-20s-b.mp4",
                                      {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=20", "-f",
                                       "lavfi", "-i", "sine=frequency=660:sample_rate=44100:duration=20",
                                       "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

class DVDCreateEndToEnd : public DVDCreateTest {
protected:
    void SetUp() override {
        StartEnv(TMainWindowEnvOptions::OnScreen(
            {"Controls", "SkinForm", "Pictures", "ConvertIconList", "TaskListView", "BurnForm"}));
    }

    // A title frame of the title page clicked, so that the preview plays its title; shot.
    static void ShootPreview() {
        TRect frame;
        TWindowDriver::OnInterface([&] {
            TDVDCreateForm* f = ShownDVDWindow();
            if (!f || !f->PageMgr() || f->PageMgr()->Pages().Count() < 2) return;
            f->PageMgr()->ShowPage(1);
            for (dvd::TDVDMenuItem* i : f->PageMgr()->CurrentPage()->Items)
                if (i->Kind == dvd::TDVDMenuItemKind::Frame && i->Visible()) {
                    frame = ScreenRect(i);
                    break;
                }
        });
        ASSERT_GT(frame.Right, frame.Left);
        RunTool({"xdotool", "mousemove", std::to_string((frame.Left + frame.Right) / 2),
                 std::to_string((frame.Top + frame.Bottom) / 2), "click", "1"});
        bool playing = false;
        for (int i = 0; i < 400 && !playing; ++i) {
            TWindowDriver::OnInterface([&] {
                TDVDCreateForm* f = ShownDVDWindow();
                playing = f && f->Player() && f->Player()->State() == 2 && f->Player()->GetPlayedTime() > 1.0;
            });
            if (!playing) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(playing) << "the clicked title plays in the preview";
        EXPECT_TRUE(Shot("DVDCreate-preview.png"));
        TWindowDriver::OnInterface([] {
            if (TDVDCreateForm* f = ShownDVDWindow()) f->PageMgr()->ShowPage(0);
        });
    }

    // The scenario on the window over two 20 s clips, to the target at Index of the list
    // (the pseudo-drive, the DVD folder, the image); what the window showed and returned.
    struct TRun {
        int Result = 0;
        bool Ran = false;
        std::string Failure, Label, Report;
        int Target = 0, Buttons = -1;
    };
    TRun RunTo(int Index, int Expected, bool Shots) {
        engine::TMediaTaskMgr mgr;
        AddTask(mgr, Clip(20));
        AddTask(mgr, SecondClip());
        TRun run;
        TWindowDriver driver;
        dvdscenario::TScenario scenario;
        scenario.Template = 0;
        scenario.TargetIndex = Index;
        scenario.OnStep = [&](const std::string& step) {
            if (step == "menu") {
                TWindowDriver::OnInterface([&] {
                    if (TDVDCreateForm* f = ShownDVDWindow()) {
                        run.Label = f->edtMenuLabel->GetText();
                        run.Buttons = MainPageButtons(f);
                    }
                });
                if (Shots) {
                    EXPECT_TRUE(Shot("DVDCreate-menu.png"));
                    // The menu tabs' strip right of its last tab takes the window's background.
                    RECT tabs{};
                    TWindowDriver::OnInterface([&] {
                        if (TDVDCreateForm* f = ShownDVDWindow())
                            GetWindowRect(f->tclDVDMenuControl->Handle(), &tabs);
                    });
                    const std::string bottom = ScreenPixels(tabs.Right - 12, tabs.Bottom - 3, 1, 1);
                    EXPECT_NE(bottom, std::string(bottom.size(), '\0')) << "no black under the tabs";
                    ShootPreview();
                }
            } else if (step == "output") {
                for (int i = 0; i < 100 && run.Target != Expected; ++i) {
                    TWindowDriver::OnInterface([&] {
                        if (TDVDCreateForm* f = ShownDVDWindow()) run.Target = f->GetOutputTarget();
                    });
                    if (run.Target != Expected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                if (Shots) {
                    EXPECT_TRUE(Shot("DVDCreate-output.png"));
                }
            } else if (step == "converting" && Shots) {
                EXPECT_TRUE(Shot("DVDCreate-converting.png"));
            } else if (step == "report") {
                run.Report = driver.ReportText();
                if (Shots) {
                    EXPECT_TRUE(Shot("DVDCreate-result.png"));
                }
            }
        };
        std::atomic<bool> finished{false};
        std::thread user([&] {
            run.Ran = dvdscenario::RunHolidayScenario(driver, scenario, run.Failure);
            if (run.Ran) {
                finished = true;
                return;
            }
            TWindowDriver::OnInterface([] { // a failed scenario leaves nothing open
                if (TMsgBoxForm* box = CurrentMsgBox()) box->SetModalResult(mrAbort);
                if (TDVDCreateForm* f = ShownDVDWindow()) f->SetModalResult(mrAbort);
            });
            finished = true;
        });
        run.Result = ShowDVDCreateWindow(Application, &mgr, nullptr);
        // The scenario may still be confirming the report when the window ends: it is let finish.
        PumpUntil([&] { return finished.load(); }, 60);
        user.join();
        mgr.Tasks()->Clear();
        return run;
    }

    // What libdvdread (and lsdvd) find in the made DVD.
    void CheckDVD(const std::string& Made, const TRun& Run) {
        const dvddisc::TDiscFacts facts = dvddisc::ReadDisc(Made);
        ASSERT_TRUE(facts.Opened) << Made;
        EXPECT_TRUE(facts.FirstPlayGoesOn);
        EXPECT_EQ(facts.FirstMenuButtons, Run.Buttons);
        EXPECT_GE(facts.FirstMenuButtons, 2);
        EXPECT_EQ(facts.Titles, 2);
        ASSERT_EQ(facts.TitleSeconds.size(), 2u);
        for (double s : facts.TitleSeconds)
            EXPECT_NEAR(s, 20.0, 0.5);
        EXPECT_EQ(facts.Mpeg, 1) << "MPEG-2";
        EXPECT_EQ(facts.VideoFormat, 1) << "PAL";
        EXPECT_EQ(facts.PictureSize, 0) << "720 x 576";
        EXPECT_EQ(facts.Aspect, 3) << "16:9";
        EXPECT_EQ(facts.AudioFormat, 0) << "AC-3";
        EXPECT_EQ(facts.AudioRate, 0) << "48 kHz";
        const std::string lsdvd = ToolOutput({"lsdvd", Made});
        if (!lsdvd.empty()) {
            EXPECT_NE(lsdvd.find("Title: 01"), std::string::npos) << lsdvd;
            EXPECT_NE(lsdvd.find("Title: 02"), std::string::npos) << lsdvd;
        }
    }

    void ExpectScenario(const TRun& Run, int Target) {
        EXPECT_TRUE(Run.Ran) << Run.Failure;
        EXPECT_EQ(Run.Result, mrOk);
        EXPECT_EQ(Run.Label, "Holiday");
        EXPECT_EQ(Run.Target, Target);
    }

    std::string Disc() const { return Config.Path() + "/disc.img"; }
};

TEST_F(DVDCreateEndToEnd, HolidayMenuToADVDFolder) {
    if (!Env.Running()) GTEST_SKIP() << "no display";
    SetDVDBurnerDrives({"stdio:" + Disc()});
    const TRun run = RunTo(1, otDVDFolder, true);
    ExpectScenario(run, otDVDFolder);
    EXPECT_EQ(run.Report, GetLangString("INF_BurnDVDFolderSuccess"));
    std::string made;
    for (const auto& e : fs::directory_iterator(Output))
        if (e.is_directory()) made = e.path().string();
    ASSERT_FALSE(made.empty());
    CheckDVD(made, run);
}

TEST_F(DVDCreateEndToEnd, HolidayMenuToAnISOImage) {
    if (!Env.Running()) GTEST_SKIP() << "no display";
    SetDVDBurnerDrives({"stdio:" + Disc()});
    const TRun run = RunTo(2, otISOImage, false);
    ExpectScenario(run, otISOImage);
    EXPECT_EQ(run.Report, GetLangString("INF_BurnISOSuccess"));
    const std::string image = Output + "/Holiday.iso";
    const std::string listing = ToolOutput({"isoinfo", "-l", "-i", image});
    EXPECT_NE(listing.find("VIDEO_TS"), std::string::npos) << listing;
    CheckDVD(image, run);
}

TEST_F(DVDCreateEndToEnd, HolidayMenuToADiscOnThePseudoDrive) {
    if (!Env.Running()) GTEST_SKIP() << "no display";
    SetDVDBurnerDrives({"stdio:" + Disc()});
    const TRun run = RunTo(0, otDisc, false);
    ExpectScenario(run, otDisc);
    EXPECT_EQ(run.Report, GetLangString("INF_BurnDVDSuccess"));
    CheckDVD(Disc(), run);
}

// 16:9 chosen on the output step: back on the menu step the preview shows the page 16:9, as
// wide as the preview, with the template's sun round; shot.
TEST_F(DVDCreateEndToEnd, TheMenuPreviewTakesTheShapeOfTheDisc) {
    if (!Env.Running()) GTEST_SKIP() << "no display";
    engine::TMediaTaskMgr mgr;
    AddTask(mgr, Clip(20));
    TWindowDriver driver;
    std::string failure;
    int pageWidth = 0, shownWidth = 0, panelWidth = 0;
    std::atomic<bool> finished{false};
    std::thread user([&] {
        auto run = [&]() -> std::string {
            if (!driver.WaitFor("tstMenuEdit", 60)) return "the menu step is not shown";
            int sunset = -1;
            TWindowDriver::OnInterface([&] {
                if (TDVDCreateForm* f = ShownDVDWindow())
                    for (int i = 0; i < f->lvMenuTemplates->Items()->Count(); ++i)
                        if (f->lvMenuTemplates->Items()->GetItem(i)->Caption() == "Sunset") sunset = i;
            });
            if (sunset < 0 || !dvdscenario::ClickCentre(driver, "lvMenuTemplates#" + std::to_string(sunset)))
                return "no Sunset template to click";
            if (!dvdscenario::ClickCentre(driver, "btnStart") ||
                !driver.WaitFor("tstDVDBurn", kEventWaitSeconds))
                return "Start did not show the output step";
            if (!dvdscenario::ClickMark(driver, "rdbRatio169")) return "16:9";
            if (!dvdscenario::ClickCentre(driver, "btnNext") ||
                !driver.WaitFor("tstMenuEdit", kEventWaitSeconds))
                return "Next did not go back to the menu step";
            TWindowDriver::OnInterface([&] {
                TDVDCreateForm* f = ShownDVDWindow();
                if (!f || !f->PageMgr() || !f->PageMgr()->CurrentPage()) return;
                dvd::TDVDMenuPage* page = f->PageMgr()->CurrentPage();
                pageWidth = page->PageWidth();
                shownWidth = static_cast<int>(page->PageWidth() * page->Scale() + 0.5);
                panelWidth = f->PlayPanel->ClientWidth();
            });
            EXPECT_TRUE(Shot("DVDCreate-menu-16x9.png"));
            return {};
        };
        failure = run();
        TWindowDriver::OnInterface([] {
            if (TDVDCreateForm* f = ShownDVDWindow()) f->SetModalResult(mrCancel);
        });
        finished = true;
    });
    ShowDVDCreateWindow(Application, &mgr, nullptr);
    PumpUntil([&] { return finished.load(); }, 60);
    user.join();
    mgr.Tasks()->Clear();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(pageWidth, 1010);
    EXPECT_GE(shownWidth, panelWidth - 4) << "the page fills the preview's width";
}

// The tool window's Next opens the DVD window, whose Back (on the menu step) brings the tool
// window back; three times over, the tool window comes back as it first showed: its header
// stays where it was put. Shot after the third return.
TEST_F(DVDCreateEndToEnd, TheToolWindowComesBackAsItWasFromTheDVDWindow) {
    if (!Env.Running()) GTEST_SKIP() << "no display";
    engine::TMediaTaskMgr main;
    AddTask(main, Clip(20));
    std::unique_ptr<TToolsForm> tools(
        CreateToolsForm(Application, TToolsMode::BurnDVD, main.Tasks(), nullptr, nullptr));
    tools->SetPosition(poScreenCenter);
    const int designed = tools->lblHeaderInfo->Top();
    TWindowDriver driver;
    auto toolsRect = [&](bool Next) {
        TRect r;
        TWindowDriver::OnInterface([&] {
            if (tools->Visible() && !ShownDVDWindow())
                r = ScreenRect(Next ? static_cast<TControl*>(tools->btnOk)
                                    : static_cast<TControl*>(tools.get()));
        });
        return r;
    };
    auto waitTools = [&] {
        for (int i = 0; i < 1200; ++i) {
            const TRect r = toolsRect(true);
            if (r.Right > r.Left) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // polling the screen, as a user looks
        }
        return false;
    };
    std::vector<int> tops;
    std::string failure;
    bool shot = false;
    std::atomic<bool> finished{false};
    std::thread user([&] {
        auto run = [&]() -> std::string {
            if (!waitTools()) return "the tool window is not shown";
            for (int round = 0; round < 3; ++round) {
                const TRect next = toolsRect(true);
                RunTool({"xdotool", "mousemove", std::to_string((next.Left + next.Right) / 2),
                         std::to_string((next.Top + next.Bottom) / 2), "click", "1"});
                if (!driver.WaitFor("tstMenuEdit", 60)) return "Next did not open the DVD window";
                if (!dvdscenario::ClickCentre(driver, "btnNext")) return "no Back button";
                if (!waitTools()) return "Back did not bring the tool window back";
                TWindowDriver::OnInterface([&] { tops.push_back(tools->lblHeaderInfo->Top()); });
            }
            driver.Settle();
            shot = Shot("ToolsWindow-after-three-returns.png");
            // Cancel closes the tool window, as the user closes it.
            TRect cancel;
            TWindowDriver::OnInterface([&] { cancel = ScreenRect(tools->btnCancel); });
            RunTool({"xdotool", "mousemove", std::to_string((cancel.Left + cancel.Right) / 2),
                     std::to_string((cancel.Top + cancel.Bottom) / 2), "click", "1"});
            return {};
        };
        failure = run();
        if (!failure.empty())
            TWindowDriver::OnInterface([&] { // a failed run leaves nothing open
                if (TDVDCreateForm* f = ShownDVDWindow()) f->SetModalResult(mrCancel);
                tools->SetModalResult(mrCancel);
            });
        finished = true;
    });
    tools->ShowModal();
    PumpUntil([&] { return finished.load(); }, 60);
    user.join();
    tools.reset();
    main.Tasks()->Clear();
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(shot);
    EXPECT_EQ(tops, (std::vector<int>{designed + 12, designed + 12, designed + 12}));
}

// ---- the burn's failure roads ----------------------------------------------------------------------

// A disc of one megabyte: a file on a small memory file system in a mount namespace of its own,
// held open by a helper process and reached through that process's open file.
class TSmallDisc {
public:
    explicit TSmallDisc(const std::string& Folder) {
        fs::create_directories(Folder);
        Pid = SpawnTool(
            {"unshare", "-Urm", "sh", "-c",
             "mount -t tmpfs -o size=1m vc-disc \"$0\" && exec 3<>\"$0/disc.img\" && exec sleep 100000",
             Folder});
        const std::string open = "/proc/" + std::to_string(Pid) + "/fd/3";
        for (int i = 0; Pid > 0 && i < 20 * kEventWaitSeconds; ++i) {
            std::error_code ec;
            if (fs::read_symlink(open, ec).filename() == "disc.img") {
                Drive = "stdio:" + open;
                return;
            }
            if (waitpid(Pid, nullptr, WNOHANG) == Pid) {
                Pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the helper's mount
        }
    }
    ~TSmallDisc() {
        if (Pid > 0) kill(Pid, SIGKILL), waitpid(Pid, nullptr, 0);
    }
    std::string Drive; // empty when no mount namespace could be made

private:
    pid_t Pid = -1;
};

struct TBox {
    const char* Text;   // language id
    const char* Answer; // the button clicked: "Yes", "No" or "OK"
};

struct TBurnRoad {
    const char* Name;
    int Target;                       // otDisc or otISOImage
    std::vector<TBox> Boxes;          // as the delivery asks them
    std::vector<const char*> Closing; // the boxes closing the window then asks (each answered Yes)
    bool ClosesItself = false;
    bool OpensTheWorkFolder = false;
};

void PrintTo(const TBurnRoad& Road, std::ostream* Out) {
    *Out << Road.Name;
}

class DVDBurnRoads : public DVDCreateEndToEnd, public ::testing::WithParamInterface<TBurnRoad> {
protected:
    // The box shown since the last one answered (each answered box is marked), or null.
    static TMsgBoxForm* NewBox() {
        TMsgBoxForm* box = CurrentMsgBox();
        return box && box->Visible() && box->Tag() != AnsweredTag ? box : nullptr;
    }
    static constexpr int32_t AnsweredTag = 0x5EE;
};

// Each road of a disc or an image that cannot be made, walked with the burner's file
// pseudo-drive by X input: every box the delivery shows is read, answered with a click, and the
// window does what the answer asks.
TEST_P(DVDBurnRoads, EachFailureIsShownAndItsAnswerActedOn) {
    if (!Env.Running()) GTEST_SKIP() << "no display";
    const TBurnRoad& road = GetParam();
    const std::string name = road.Name;
    // The drive in the state the road needs.
    std::unique_ptr<TSmallDisc> small;
    int readOnly = -1;
    std::string drive = "stdio:" + Disc();
    const std::string used = Config.Path() + "/used.img";
    if (name == "NoReadableDisc") drive = "stdio:" + Config.Path() + "/no-drive/disc.img";
    if (name == "UsedWriteOnceDisc") {
        // A finished disc with an ISO 9660 file system, handed over open for reading only.
        std::string image(40 * 2048, '\0');
        image.replace(16 * 2048, 6,
                      "\x01"
                      "CD001");
        WriteWholeFile(used, image);
        readOnly = open(used.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(readOnly, 0);
        drive = "stdio:/dev/fd/" + std::to_string(readOnly);
    }
    if (name == "DiscTooSmall") {
        small = std::make_unique<TSmallDisc>(Config.Path() + "/small");
        if (small->Drive.empty()) GTEST_SKIP() << "no mount namespace for a small disc (unshare -Urm)";
        drive = small->Drive;
    }
    if (name == "BurnFails") drive = "stdio:/dev/full"; // takes no byte
    SetDVDBurnerDrives({drive});
    // An image named like a folder of the user's: the image cannot take its place.
    const std::string isoFolder = Output + "/Holiday.iso";
    if (road.Target == otISOImage) {
        fs::create_directories(isoFolder);
        WriteWholeFile(isoFolder + "/mine.txt", "the user's own");
    }
    const std::string opened = Config.Path() + "/opened.txt", opener = Config.Path() + "/opener.sh";
    WriteWholeFile(opener, "#!/bin/sh\necho \"$1\" >> '" + opened + "'\n");
    fs::permissions(opener, fs::perms::owner_all);
    SetShellOpenProgram(opener);

    engine::TMediaTaskMgr mgr;
    AddTask(mgr, Clip(4));
    TWindowDriver driver;
    std::vector<std::string> shown, closing;
    std::string failure;
    std::atomic<bool> closed{false}, finished{false};
    // A new box, its text read; "" when the window closed first or none came in time.
    auto nextBox = [&](int Seconds) {
        std::string text;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
        while (text.empty() && !closed && std::chrono::steady_clock::now() < until) {
            TWindowDriver::OnInterface([&] {
                if (TMsgBoxForm* box = NewBox()) text = box->lblInfo->Caption();
            });
            if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50)); // as a user looks
        }
        return text;
    };
    auto answer = [&](const std::string& Button) {
        TWindowDriver::OnInterface([&] {
            if (TMsgBoxForm* box = NewBox()) box->SetTag(AnsweredTag);
        });
        return dvdscenario::ClickCentre(driver, "report." + Button);
    };
    std::thread user([&] {
        auto run = [&]() -> std::string {
            if (!driver.WaitFor("tstMenuEdit", 60)) return "the menu step is not shown";
            if (!dvdscenario::ClickCentre(driver, "btnStart") ||
                !driver.WaitFor("tstDVDBurn", kEventWaitSeconds))
                return "Next did not show the output step";
            const std::string item = "cmbDVDBurnType#" + std::to_string(road.Target == otDisc ? 0 : 2);
            if (!dvdscenario::ClickCentre(driver, "cmbDVDBurnType") ||
                !driver.WaitFor(item, kEventWaitSeconds) || !dvdscenario::ClickCentre(driver, item))
                return "choosing the target";
            if (!dvdscenario::ClickCentre(driver, "btnStart")) return "Start";
            for (const TBox& b : road.Boxes) {
                const std::string text = nextBox(300);
                if (text.empty()) return "no box after " + std::to_string(shown.size());
                shown.push_back(text);
                Shot("DVDBurnRoads_" + name + "_" + std::to_string(shown.size()) + ".png");
                if (!answer(b.Answer)) return "no " + std::string(b.Answer) + " button on \"" + text + "\"";
            }
            // The build leaves Cancel disabled: the window is closed by its close button.
            if (!road.ClosesItself && !dvdscenario::ClickCentre(driver, "close")) return "the close button";
            for (std::string text; !(text = nextBox(kEventWaitSeconds)).empty();) {
                closing.push_back(text);
                if (!answer("Yes")) return "no Yes on \"" + text + "\"";
            }
            return closed ? std::string() : "the window stays open";
        };
        failure = run();
        if (!failure.empty())
            while (!closed) { // a failed road leaves nothing open, whatever it shows next
                TWindowDriver::OnInterface([] {
                    for (int i = 0; Screen && i < Screen->FormCount(); ++i)
                        if (TCustomForm* f = Screen->Forms(i); f->FormState.Contains(fsModal))
                            f->SetModalResult(mrAbort);
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(50)); // as a user looks again
            }
        finished = true;
    });
    const int result = ShowDVDCreateWindow(Application, &mgr, nullptr);
    closed = true;
    PumpUntil([&] { return finished.load(); }, kEventWaitSeconds);
    user.join();
    mgr.Tasks()->Clear();
    SetShellOpenProgram("");
    if (readOnly >= 0) close(readOnly);

    EXPECT_EQ(failure, "");
    for (const std::string& text : shown)
        std::printf("%s: the box \"%s\"\n", road.Name, text.c_str());
    for (const std::string& text : closing)
        std::printf("%s: on closing, the box \"%s\"\n", road.Name, text.c_str());
    std::vector<std::string> expected, expectedClosing;
    for (const TBox& b : road.Boxes)
        expected.push_back(GetLangString(b.Text));
    for (const char* id : road.Closing)
        expectedClosing.push_back(GetLangString(id));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(closing, expectedClosing);
    EXPECT_NE(result, mrOk);
    // The opener runs beside the program: its note is awaited.
    if (road.OpensTheWorkFolder) {
        PumpUntil([&] { return fs::exists(opened) && !ReadWholeFile(opened).empty(); }, kEventWaitSeconds);
        const std::string openedText = fs::exists(opened) ? ReadWholeFile(opened) : std::string();
        EXPECT_NE(openedText.find(Work), std::string::npos) << "the built DVD is shown: " << openedText;
    } else {
        EXPECT_FALSE(fs::exists(opened)) << ReadWholeFile(opened);
    }
    if (name == "UsedWriteOnceDisc") {
        EXPECT_EQ(fs::file_size(used), 40u * 2048) << "the used disc was written";
    }
    if (road.Target == otISOImage) {
        EXPECT_EQ(ReadWholeFile(isoFolder + "/mine.txt"), "the user's own");
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(Output))
            left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"Holiday.iso"}) << "no part of the image is left";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Burn, DVDBurnRoads,
    ::testing::Values(
        // The drive cannot be read: the user is asked for a disc; the conversion is still the
        // window's, so closing asks about it.
        TBurnRoad{"NoReadableDisc", otDisc, {{"INF_NoVTSDisc", "OK"}}, {"INF_CancelEncode"}},
        // A disc that holds data and cannot be erased.
        TBurnRoad{"UsedWriteOnceDisc", otDisc, {{"INF_DiscErro", "OK"}}, {"INF_CancelEncode"}},
        // Yes waits for another disc: the same one is found again and asked about again; No gives
        // up and lets the window close.
        TBurnRoad{
            "DiscTooSmall", otDisc, {{"INF_NoEnoughDiscSpace", "Yes"}, {"INF_NoEnoughDiscSpace", "No"}}, {}},
        // The write fails: the built DVD is shown in its folder and the window may close.
        TBurnRoad{"BurnFails", otDisc, {{"INF_BurnDVDfaild", "OK"}}, {}, false, true},
        // The image cannot be made: the window closes itself, asking first.
        TBurnRoad{"ISOFails", otISOImage, {{"INF_BurnISOfaild", "OK"}}, {"INF_CancelEncode"}, true}),
    [](const ::testing::TestParamInfo<TBurnRoad>& i) { return std::string(i.param.Name); });

} // namespace
