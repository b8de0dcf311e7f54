// A DVD end to end: two generated clips converted with the shipped "DVD Video PAL" format, a
// main menu and a title page built into VIDEO_TS and read back with libdvdread, the folder
// written into an ISO image and onto the burner's file pseudo-drive on the burn thread, and a
// cancelled image that leaves nothing under its name.
#include "dvd/DVDBuilder.h"
#include "dvd/DVDMenuBuildInput.h"
#include "dvd/DVDMenuPageMgr.h"
#include "dvd/ThreadedBurn.h"
#include "engine/DVDIFOInfo.h"
#include "engine/MediaParallelEncode.h"
#include "foundation/IniConfig.h"
#include "tests/dvd/builder/BuilderTestUtil.h"
#include "tests/engine/batch/BatchTestUtil.h"
#include "vcl/Application.h"
#include "vcl/Forms.h"
#include "workspace/profiles/ProfileCatalogue.h"

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/nav_read.h>
}

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <ostream>

using namespace dvd;
using namespace engine;
using namespace workspace;
using media::test::FixturePath;
using media::test::TFixture;

namespace {

double Seconds(const dvd_time_t& t) {
    auto bcd = [](uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); };
    double fps = (t.frame_u >> 6) == 3 ? 30000.0 / 1001 : 25.0;
    return bcd(t.hour) * 3600.0 + bcd(t.minute) * 60.0 + bcd(t.second) + bcd(t.frame_u & 0x3F) / fps;
}

// The buttons of a menu program chain: the highlight of its first navigation pack.
pci_t MenuHighlight(dvd_file_t* menus, const pgc_t* pgc) {
    unsigned char block[DVD_VIDEO_LB_LEN];
    pci_t pci{};
    if (pgc->nr_of_cells > 0 &&
        DVDReadBlocks(menus, static_cast<int>(pgc->cell_playback[0].first_sector), 1, block) == 1)
        navRead_PCI(&pci, block + 0x2d);
    return pci;
}

// What libdvdread finds in a DVD folder, image or disc file.
struct TDiscFacts {
    int Titles = 0;
    std::vector<int> MenuButtons; // per VMGM menu program chain
    std::vector<double> TitleSeconds;
};

TDiscFacts ReadDisc(const std::string& path) {
    TDiscFacts f;
    dvd_reader_t* dvd = DVDOpen(path.c_str());
    if (!dvd) return f;
    if (ifo_handle_t* vmg = ifoOpen(dvd, 0)) {
        f.Titles = vmg->tt_srpt ? vmg->tt_srpt->nr_of_srpts : 0;
        dvd_file_t* menus = DVDOpenFile(dvd, 0, DVD_READ_MENU_VOBS);
        if (vmg->pgci_ut && vmg->pgci_ut->nr_of_lus > 0 && menus) {
            pgcit_t* pgcit = vmg->pgci_ut->lu[0].pgcit;
            for (int i = 0; i < pgcit->nr_of_pgci_srp; ++i) {
                f.MenuButtons.push_back(MenuHighlight(menus, pgcit->pgci_srp[i].pgc).hli.hl_gi.btn_ns);
            }
        }
        if (menus) DVDCloseFile(menus);
        ifoClose(vmg);
    }
    if (ifo_handle_t* vts = ifoOpen(dvd, 1)) {
        for (int i = 0; vts->vts_pgcit && i < vts->vts_pgcit->nr_of_pgci_srp; ++i)
            f.TitleSeconds.push_back(Seconds(vts->vts_pgcit->pgci_srp[i].pgc->playback_time));
        ifoClose(vts);
    }
    DVDClose(dvd);
    return f;
}

bool FileHolds(const std::string& file, std::string needle) {
    std::ifstream in(file, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto it = std::search(data.begin(), data.end(), needle.begin(), needle.end(),
                          [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
    return it != data.end();
}

// Where the commands of a menu button lead, followed through dvdauthor's VM programs the way a
// player runs them: a menu program chain (1-based, of the VMGM) or a title.
struct TDestination {
    enum TKind { None, Menu, Title } Kind = None;
    int Number = 0;
    bool operator==(const TDestination&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TDestination& d) {
    return os << (d.Kind == TDestination::Menu    ? "menu "
                  : d.Kind == TDestination::Title ? "title "
                                                  : "nowhere ")
              << d.Number;
}

class TMenuMachine {
public:
    TMenuMachine(ifo_handle_t* vmg) : FVmg(vmg) {}

    TDestination Press(int pgc, const vm_cmd_t& button) {
        std::fill(std::begin(G), std::end(G), 0);
        return Run(pgc, &button, 1, 0, 0);
    }

private:
    pgc_t* Pgc(int n) {
        pgcit_t* it = FVmg->pgci_ut->lu[0].pgcit;
        return n >= 1 && n <= it->nr_of_pgci_srp ? it->pgci_srp[n - 1].pgc : nullptr;
    }
    int MenuWithEntry(int id) {
        pgcit_t* it = FVmg->pgci_ut->lu[0].pgcit;
        for (int i = 0; i < it->nr_of_pgci_srp; ++i)
            if ((it->pgci_srp[i].entry_id & 0x0F) == id) return i + 1;
        return 0;
    }
    uint16_t Value(const uint8_t* b, bool immediate, int at) {
        return immediate ? uint16_t(b[at] << 8 | b[at + 1]) : G[b[at + 1] & 0x0F];
    }
    bool Compare(const uint8_t* b) {
        int op = (b[1] >> 4) & 7;
        if (op == 0) return true;
        uint16_t l = G[b[3] & 0x0F], r = Value(b, b[1] & 0x80, 4);
        switch (op) {
        case 1:
            return l & r;
        case 2:
            return l == r;
        case 3:
            return l != r;
        case 4:
            return l >= r;
        case 5:
            return l > r;
        case 6:
            return l <= r;
        default:
            return l < r;
        }
    }
    // A link of a command (its low bits); None when it does not leave the program.
    std::optional<TDestination> Link(int pgc, const uint8_t* b, int depth) {
        switch (b[1] & 0x0F) {
        case 0:
            return std::nullopt;
        case 1: // a link to a place of this chain: its post commands, or staying on it
            if ((b[7] & 0x1F) == 0x0D && depth < 8) {
                pgc_t* p = Pgc(pgc);
                if (p && p->command_tbl)
                    return Run(pgc, p->command_tbl->post_cmds, p->command_tbl->nr_of_post, 0, depth + 1);
            }
            return TDestination{TDestination::Menu, pgc};
        case 4:
            return TDestination{TDestination::Menu, (b[6] << 8 | b[7]) & 0x7FFF};
        default:
            return TDestination{TDestination::Menu, pgc}; // a cell or program of itself
        }
    }
    TDestination Run(int pgc, const vm_cmd_t* cmds, int count, int line, int depth) {
        for (int guard = 0; line < count && guard < 256; ++guard) {
            const uint8_t* b = cmds[line].bytes;
            ++line;
            const int type = b[0] >> 5;
            if (type == 0) { // nop, goto, break
                if (Compare(b)) {
                    if ((b[1] & 0x0F) == 1) line = b[7] - 1;
                    if ((b[1] & 0x0F) == 2) break;
                }
            } else if (type == 1) {
                if (!Compare(b)) continue;
                if (b[0] & 0x10) { // jumps
                    switch (b[1] & 0x0F) {
                    case 2:
                        return {TDestination::Title, b[5] & 0x7F};
                    case 6:
                    case 8:
                        if ((b[5] >> 6) == 3) return {TDestination::Menu, b[2] << 8 | b[3]};
                        if ((b[5] >> 6) == 1) return {TDestination::Menu, MenuWithEntry(b[5] & 0x0F)};
                        return {};
                    default:
                        return {};
                    }
                }
                if (auto d = Link(pgc, b, depth)) return *d;
            } else if (type == 2) { // system settings (the highlighted button) with a link
                if (auto d = Link(pgc, b, depth)) return *d;
            } else if (type == 3) { // a register with a link
                uint16_t v = Value(b, b[0] & 0x10, 4);
                uint16_t& g = G[b[3] & 0x0F];
                switch (b[0] & 0x0F) {
                case 1:
                    g = v;
                    break;
                case 3:
                    g = uint16_t(g + v);
                    break;
                case 4:
                    g = uint16_t(g - v);
                    break;
                default:
                    break;
                }
                if (auto d = Link(pgc, b, depth)) return *d;
            }
        }
        return {};
    }

    ifo_handle_t* FVmg;
    uint16_t G[16] = {};
};

// Each menu button of a built DVD and where pressing it leads, by menu program chain.
std::vector<std::vector<TDestination>> ButtonDestinations(const std::string& folder) {
    std::vector<std::vector<TDestination>> r;
    dvd_reader_t* dvd = DVDOpen(folder.c_str());
    if (!dvd) return r;
    ifo_handle_t* vmg = ifoOpen(dvd, 0);
    dvd_file_t* menus = DVDOpenFile(dvd, 0, DVD_READ_MENU_VOBS);
    if (vmg && vmg->pgci_ut && menus) {
        TMenuMachine vm(vmg);
        pgcit_t* pgcit = vmg->pgci_ut->lu[0].pgcit;
        for (int i = 0; i < pgcit->nr_of_pgci_srp; ++i) {
            const pci_t pci = MenuHighlight(menus, pgcit->pgci_srp[i].pgc);
            std::vector<TDestination> page;
            for (int b = 0; b < pci.hli.hl_gi.btn_ns; ++b)
                page.push_back(vm.Press(i + 1, pci.hli.btnit[b].cmd));
            r.push_back(page);
        }
    }
    if (menus) DVDCloseFile(menus);
    if (vmg) ifoClose(vmg);
    DVDClose(dvd);
    return r;
}

// Where a template means each shown button of each page to lead: title frames play their
// titles, "root" and "return" go to the main page, "menu" to the first title page, "priv" and
// "next" to the neighbouring title pages, "play" and "playall" start the first title.
std::vector<std::vector<TDestination>> IntendedDestinations(const TDVDBuildInput& in) {
    std::vector<std::vector<TDestination>> r;
    const int firstTitlePage = !in.Pages.empty() && in.Pages[0].Kind == 1 ? 2 : 1;
    for (size_t p = 0; p < in.Pages.size(); ++p) {
        const int self = int(p) + 1;
        std::vector<TDestination> page;
        for (const auto& item : in.Pages[p].Items) {
            if (!item.Enabled || !item.Visible) continue;
            if (item.Kind == TDVDBuildItemKind::Frame) {
                page.push_back({TDestination::Title, item.TitleNumber});
                continue;
            }
            switch (item.ButtonKind) {
            case 1:
            case 3:
                page.push_back({TDestination::Menu, 1});
                break;
            case 7:
                page.push_back({TDestination::Menu, firstTitlePage});
                break;
            case 4:
                page.push_back({TDestination::Menu, self - 1});
                break;
            case 5:
                page.push_back({TDestination::Menu, self + 1});
                break;
            case 2:
            case 6:
                page.push_back({TDestination::Title, 1});
                break;
            default:
                break;
            }
        }
        r.push_back(page);
    }
    return r;
}

// The menu program chain's first cell of a built DVD copied out as its own VOB file.
bool ExtractMenu(const std::string& folder, int pgcNumber, const std::string& file) {
    dvd_reader_t* dvd = DVDOpen(folder.c_str());
    if (!dvd) return false;
    bool ok = false;
    ifo_handle_t* vmg = ifoOpen(dvd, 0);
    dvd_file_t* menus = DVDOpenFile(dvd, 0, DVD_READ_MENU_VOBS);
    if (vmg && vmg->pgci_ut && menus) {
        pgcit_t* pgcit = vmg->pgci_ut->lu[0].pgcit;
        if (pgcNumber >= 1 && pgcNumber <= pgcit->nr_of_pgci_srp) {
            pgc_t* pgc = pgcit->pgci_srp[pgcNumber - 1].pgc;
            std::ofstream out(file, std::ios::binary);
            unsigned char block[DVD_VIDEO_LB_LEN];
            for (uint32_t s = pgc->cell_playback[0].first_sector; s <= pgc->cell_playback[0].last_sector; ++s)
                if (DVDReadBlocks(menus, static_cast<int>(s), 1, block) == 1)
                    out.write(reinterpret_cast<const char*>(block), sizeof block);
            ok = static_cast<bool>(out);
        }
    }
    if (menus) DVDCloseFile(menus);
    if (vmg) ifoClose(vmg);
    DVDClose(dvd);
    return ok;
}

// The highlight of a built DVD's menu program chain: its buttons' areas in frame pixels.
pci_t MenuButtonsOf(const std::string& folder, int pgcNumber) {
    pci_t pci{};
    dvd_reader_t* dvd = DVDOpen(folder.c_str());
    if (!dvd) return pci;
    ifo_handle_t* vmg = ifoOpen(dvd, 0);
    dvd_file_t* menus = DVDOpenFile(dvd, 0, DVD_READ_MENU_VOBS);
    if (vmg && vmg->pgci_ut && menus) {
        pgcit_t* pgcit = vmg->pgci_ut->lu[0].pgcit;
        if (pgcNumber >= 1 && pgcNumber <= pgcit->nr_of_pgci_srp)
            pci = MenuHighlight(menus, pgcit->pgci_srp[pgcNumber - 1].pgc);
    }
    if (menus) DVDCloseFile(menus);
    if (vmg) ifoClose(vmg);
    DVDClose(dvd);
    return pci;
}

const std::string MenuRes = std::string(VC_PROGRAM_DIR) + "/MenuRes/";

class DVDEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        InitMainThread();
        engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
        Dir = media::test::MakeTempFolder("dvde2e");
        MainConfig.Init(Dir + "/videoconverter.ini", "");
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 800, 620);
        Holder = new TPanel(Form);
        Holder->SetParent(Form);
        Holder->SetBounds(0, 0, 757, 568);
        Form->Show();
        ASSERT_TRUE(Res.LoadTemplateCategories(MenuRes + "DefaultTemplate.cfg"));
        for (const auto& c : Res.Categories)
            c->LoadCategoryTemplates();
    }
    void TearDown() override {
        dvdtest::PumpUntil([] { return BurnThread == nullptr; });
        Titles.Clear();
        delete Form;
        Tasks.reset();
        MainConfig.Init("", "");
        AppShutdown();
        engine::SetMediaLibraryFolder("");
        media::test::RemoveFolder(Dir);
    }

    // The sources converted with the shipped DVD format, each title's task and file in the
    // order the conversions ended.
    std::vector<std::pair<TMediaTask*, std::string>> ConvertForDvd(const std::vector<std::string>& sources) {
        TProfileCatalogue catalogue;
        catalogue.LoadProfiles(std::string(VC_PROGRAM_DIR) + "/profile.dat",
                               std::string(VC_PROGRAM_DIR) + "/format.dat", Dir + "/UserFormats.dat");
        TProfileItem* pal = nullptr;
        for (TProfileItem* f : *catalogue.Formats())
            if (f->Name == "DVD Video PAL") pal = f;
        EXPECT_NE(pal, nullptr);
        if (!pal) return {};
        Tasks = std::make_unique<TMediaTaskMgr>();
        Tasks->OutputFolder = Dir + "/work";
        mkdir(Tasks->OutputFolder.c_str(), 0755);
        for (size_t i = 0; i < sources.size(); ++i) {
            auto* t = new TMediaBaseTask(Tasks->Tasks(), new TMediaTaskVideoSource(sources[i], 0), "");
            ApplyProfileToTask(t, pal);
            t->ProfileID = pal->GetEffectiveID();
            t->OutputName = "Slide" + std::to_string(i + 1) + ".mpg";
            Tasks->Tasks()->Add(t);
            auto* title = new TDVDMenuTask;
            title->Task = t;
            Titles.Add(title);
        }
        TMediaParallelEncodeTaskList list(Tasks.get());
        list.Limit = 2;
        batchtest::TTaskEnds ends;
        ends.List = &list;
        list.OnTaskEvent = MakeEvent<&batchtest::TTaskEnds::OnTaskEvent>(&ends);
        EXPECT_TRUE(list.StartNextTasks());
        batchtest::PumpUntil([&] { return list.Finished(); });
        std::vector<std::pair<TMediaTask*, std::string>> ended;
        for (TMediaTask* t : ends.Order) {
            EXPECT_EQ(ends.State[t], bsDone);
            ended.emplace_back(t, Tasks->OutputFolder + "/" + t->OutputName);
        }
        return ended;
    }

    // The pages a template makes for count titles, each played from the one file given.
    TDVDBuildInput TemplatePages(TDVDMenuRes* Template, const std::string& title, int count) {
        if (!Tasks) Tasks = std::make_unique<TMediaTaskMgr>();
        Titles.Clear();
        std::vector<TMediaTask*> tasks;
        for (int i = 0; i < count; ++i) {
            auto* t = new TMediaBaseTask(Tasks->Tasks(), new TMediaTaskVideoSource(title, 0), "");
            Tasks->Tasks()->Add(t);
            auto* menuTask = new TDVDMenuTask;
            menuTask->Task = t;
            Titles.Add(menuTask);
            tasks.push_back(t);
        }
        TDVDMenuPageMgr pages(Holder, &Titles, Template);
        for (TMediaTask* t : tasks)
            pages.SetTaskOutput(t, title);
        return DVDBuildInputFromPages(pages);
    }
    // A PAL DVD with its menus, 4:3 unless told (aspect 3: 16:9); the builder's error when it fails.
    static std::string BuildPalDisc(const TDVDBuildInput& in, const std::string& folder, int32_t aspect = 2) {
        TDVDBuilderMgr mgr(&in);
        mgr.SetTVStandard(2);
        mgr.SetAspect(aspect);
        mgr.SetAudioValue1(2);
        mgr.SetAudioValue2(2);
        mgr.SetAudioSampleRate(48000);
        mgr.HasMenu = true;
        return mgr.Build(folder) >= 0 ? std::string() : "build failed: " + DVDBuildLastError();
    }

    std::string Dir;
    std::unique_ptr<TMediaTaskMgr> Tasks;
    TForm* Form = nullptr;
    TPanel* Holder = nullptr;
    TDVDMenuResMgr Res;
    TFSObjectList Titles;
};

// Buttons a page's menu gets: its shown title frames and its shown buttons that lead somewhere.
int ButtonsOf(TDVDMenuPage* page) {
    int n = 0;
    for (TDVDMenuItem* i : page->Items) {
        if (!i->Visible() || !i->Enabled()) continue;
        auto* b = dynamic_cast<TDVDMenuButton*>(i);
        n += i->Kind == TDVDMenuItemKind::Frame || (b && b->ButtonKind != bkNone);
    }
    return n;
}

struct TBurnEnd : TObject {
    bool Done = false;
    int32_t Code = -1;
    int32_t LastPosition = 0;
    bool CancelAtProgress = false;
    void OnDone(TBurnTask*, int32_t code) {
        Done = true;
        Code = code;
    }
    void OnProgress(TBurnTask* t, int32_t pos, int32_t) {
        LastPosition = pos;
        if (CancelAtProgress) CancelBurnTask(t);
    }
    void Watch(TBurnTask* t) {
        t->OnDone = MakeEvent<&TBurnEnd::OnDone>(this);
        t->OnProgress = MakeEvent<&TBurnEnd::OnProgress>(this);
    }
};

TEST_F(DVDEndToEnd, TwoClipsWithATemplatesMenusBecomeAFolderAnImageAndADisc) {
    const std::vector<std::string> sources = {FixturePath(TFixture::Mp4), FixturePath(TFixture::Long)};
    auto ended = ConvertForDvd(sources);
    ASSERT_EQ(ended.size(), 2u);

    // A shipped template's main page and its title page for the two titles.
    ASSERT_GT(Res.Categories.Count(), 0);
    ASSERT_GT(Res.Categories.Items(0)->Templates.Count(), 0);
    TDVDMenuPageMgr pages(Holder, &Titles, Res.Categories.Items(0)->Templates.Items(0));
    for (const auto& [task, file] : ended)
        pages.SetTaskOutput(task, file);
    ASSERT_EQ(pages.Pages().Count(), 2);
    ASSERT_EQ(pages.Pages().Items(0)->Kind, 1);
    std::vector<int> buttons;
    for (TDVDMenuPage* p : pages.Pages())
        buttons.push_back(ButtonsOf(p));
    EXPECT_GT(buttons[0], 0);

    const std::string folder = Dir + "/work";
    {
        TDVDBuilderMgr mgr(&pages);
        mgr.SetTVStandard(2);
        mgr.SetAspect(2);
        mgr.SetAudioValue1(2);
        mgr.SetAudioValue2(2);
        mgr.SetAudioSampleRate(48000);
        TComPtr<TDVDBuildEventSink> sink(new TDVDBuildEventSink);
        mgr.SetBuildEvent(sink.Get());
        mgr.SetBuildOption(true);
        mgr.HasMenu = pages.HasMenu();
        ASSERT_GE(mgr.Build(folder), 0) << DVDBuildLastError();
    }
    TDiscFacts facts = ReadDisc(folder);
    EXPECT_EQ(facts.Titles, 2);
    EXPECT_EQ(facts.MenuButtons, buttons);
    ASSERT_EQ(facts.TitleSeconds.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(facts.TitleSeconds[i], batchtest::Probe(sources[i]).Duration, 0.5) << i;

    // Into an image on the burn thread: only VIDEO_TS and AUDIO_TS, not the converted titles.
    const std::string image = Dir + "/dvd.iso";
    {
        TBurnEnd end;
        TBurnDirToImage task(folder, image, "MY DVD");
        end.Watch(&task);
        QueueBurnTask(&task);
        ASSERT_TRUE(dvdtest::PumpUntil([&] { return end.Done; }, 120));
        EXPECT_EQ(end.Code, 0);
        EXPECT_EQ(end.LastPosition, 10000);
    }
    EXPECT_GT(TDVDIFOInfo::GetISOIFOCount(image), 0);
    EXPECT_EQ(ReadDisc(image).Titles, 2);
    EXPECT_FALSE(FileHolds(image, "SLIDE1"));

    // Onto the burner's file pseudo-drive.
    const std::string disc = Dir + "/disc.img";
    {
        TBurnEnd end;
        TBurnDirToDisk task(folder, "stdio:" + disc, "MY DVD");
        end.Watch(&task);
        QueueBurnTask(&task);
        ASSERT_TRUE(dvdtest::PumpUntil([&] { return end.Done; }, 120));
        EXPECT_EQ(end.Code, 0);
    }
    EXPECT_EQ(ReadDisc(disc).Titles, 2);

    // An image cancelled at its first progress leaves nothing under its name.
    const std::string cancelled = Dir + "/cancelled.iso";
    {
        TBurnEnd end;
        end.CancelAtProgress = true;
        TBurnDirToImage task(folder, cancelled, "MY DVD");
        end.Watch(&task);
        QueueBurnTask(&task);
        ASSERT_TRUE(dvdtest::PumpUntil([&] { return end.Done; }, 120));
        EXPECT_NE(end.Code, 0);
    }
    EXPECT_FALSE(media::test::FileExists(cancelled));
    auto names = dvdtest::Entries(Dir);
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }), 0);
}

// Every shipped template: a DVD with one title more than a title page holds (so there are two
// title pages), each button's commands read back and run as a player runs them.
TEST_F(DVDEndToEnd, EveryButtonOfEveryTemplateLeadsWhereTheTemplateMeans) {
    const std::string title = dvdtest::DvdTitle("nav-title.mpg", 1.0);
    ASSERT_FALSE(title.empty());
    int templates = 0;
    for (const auto& category : Res.Categories)
        for (const auto& owned : category->Templates) {
            TDVDMenuRes* res = owned.get();
            if (res->FrameCount == 0) continue; // "No Menu": no page, no button
            SCOPED_TRACE(res->Name);
            ++templates;
            TDVDBuildInput in = TemplatePages(res, title, std::max(2, res->FrameCount + 1));
            ASSERT_GE(in.Pages.size(), 3u); // the main page and two title pages
            const std::string folder = Dir + "/nav-" + std::to_string(templates);
            ASSERT_EQ(BuildPalDisc(in, folder), "");
            auto got = ButtonDestinations(folder);
            auto want = IntendedDestinations(in);
            ASSERT_EQ(got.size(), want.size());
            for (size_t p = 0; p < want.size(); ++p)
                EXPECT_EQ(got[p], want[p]) << "page " << p + 1;
            media::test::RemoveFolder(folder);
        }
    EXPECT_GE(templates, 3);
}

// A title page as a player shows it, decoded from the built menu's VOB: each title's picture
// fills its frame as the template places it, with no strip of another colour beside it.
TEST_F(DVDEndToEnd, TitlePagePicturesFillTheirFrames) {
    const std::string title = dvdtest::DvdTitle("frame-title.mpg", 2.0);
    ASSERT_FALSE(title.empty());
    TDVDBuildInput in = TemplatePages(Res.Categories.Items(0)->Templates.Items(0), title, 2);
    ASSERT_EQ(in.Pages.size(), 2u);
    const std::string pagePng = Dir + "/page.png";
    {
        std::ofstream o(pagePng, std::ios::binary);
        o.write(reinterpret_cast<const char*>(in.Pages[1].Picture.data()),
                static_cast<std::streamsize>(in.Pages[1].Picture.size()));
    }
    const std::string folder = Dir + "/frames";
    ASSERT_EQ(BuildPalDisc(in, folder), "");
    const std::string vob = Dir + "/title-page.vob";
    ASSERT_TRUE(ExtractMenu(folder, 2, vob));
    const std::string screens = std::string(VC_PROGRAM_DIR) + "/../screens";
    mkdir(screens.c_str(), 0755);
    const std::string still = screens + "/dvd-title-page.png";
    std::remove(still.c_str());
    ASSERT_TRUE(media::test::RunProgram({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", vob, "-vf",
                                         "select=eq(n\\,10),scale=768:576", "-frames:v", "1", still}));
    EXPECT_TRUE(media::test::FileExists(still));

    // Beside each frame the menu shows the page as drawn: grey levels of the decoded menu
    // against the page picture at the menu's size.
    auto grey = [&](const std::vector<std::string>& input, const std::string& name) {
        std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error"};
        argv.insert(argv.end(), input.begin(), input.end());
        for (const char* a : {"-frames:v", "1", "-f", "rawvideo"})
            argv.push_back(a);
        argv.push_back(Dir + "/" + name);
        EXPECT_TRUE(media::test::RunProgram(argv));
        return dvdtest::ReadBytes(Dir + "/" + name);
    };
    const auto shown = grey({"-i", vob, "-vf", "select=eq(n\\,10),format=gray"}, "shown.gray");
    const auto drawn = grey({"-i", pagePng, "-vf", "scale=720:576,format=gray"}, "drawn.gray");
    ASSERT_EQ(shown.size(), 720u * 576);
    ASSERT_EQ(drawn.size(), 720u * 576);
    auto difference = [&](int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sum += std::abs(int(shown[size_t(y) * 720 + x]) - int(drawn[size_t(y) * 720 + x]));
        return sum / ((x1 - x0) * (y1 - y0));
    };
    int frames = 0;
    for (const auto& item : in.Pages[1].Items) {
        if (item.Kind != TDVDBuildItemKind::Frame || !item.Visible) continue;
        ++frames;
        const int x0 = item.Bounds.Left * 720 / 757, x1 = item.Bounds.Right * 720 / 757;
        const int y0 = item.Bounds.Top * 576 / 568, y1 = item.Bounds.Bottom * 576 / 568;
        EXPECT_GT(difference(x0 + 10, y0 + 10, x1 - 10, y1 - 10), 20)
            << "the title plays in frame " << frames;
        EXPECT_LT(difference(x1 + 3, y0 + 4, std::min(719, x1 + 22), y1 - 4), 4) << "beside frame " << frames;
    }
    EXPECT_EQ(frames, 2);
}

// A 16:9 disc's main menu as a player shows it: the page is drawn 16:9 wide and squeezed into
// the frame, so the template's round sun is round again when the frame is shown 16:9, and
// every button's highlight lies over its picture.
TEST_F(DVDEndToEnd, AWideMenuShowsItsPicturesInShapeWithTheHighlightsOverTheButtons) {
    const std::string title = dvdtest::DvdTitle("wide-title.mpg", 2.0);
    ASSERT_FALSE(title.empty());
    TDVDMenuRes* sunset = nullptr;
    for (const auto& c : Res.Categories)
        for (const auto& t : c->Templates)
            if (t->Name == "Sunset") sunset = t.get();
    ASSERT_NE(sunset, nullptr);
    Res.Aspect = 1;
    TDVDBuildInput in = TemplatePages(sunset, title, 2);
    ASSERT_FALSE(in.Pages.empty());
    const TDVDBuildPage& page = in.Pages[0];
    EXPECT_EQ(page.PageWidth, 1010);
    EXPECT_EQ(page.PageHeight, 568);
    const std::string folder = Dir + "/wide";
    ASSERT_EQ(BuildPalDisc(in, folder, 3), "");
    const std::string vob = Dir + "/wide-menu.vob";
    ASSERT_TRUE(ExtractMenu(folder, 1, vob));

    // The sun: a circle of radius 60 at (0.87, 0.38) of a 568-row page, lighter than the sky.
    const std::string shown = Dir + "/wide.gray";
    ASSERT_TRUE(media::test::RunProgram({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", vob, "-vf",
                                         "select=eq(n\\,10),scale=1024:576,format=gray", "-frames:v", "1",
                                         "-f", "rawvideo", shown}));
    const auto grey = dvdtest::ReadBytes(shown);
    ASSERT_EQ(grey.size(), 1024u * 576);
    auto at = [&](int x, int y) { return int(grey[size_t(y) * 1024 + x]); };
    const int cx = int(0.87 * 1024), cy = int(0.38 * 576);
    // A point is the sun's where it is lighter than the sky at its own row, left of the sun,
    // by more than half of what the middle is.
    const int half = (at(cx, cy) - at(cx - 110, cy)) / 2;
    ASSERT_GT(half, 8);
    int across = 0, down = 0;
    for (int x = cx - 90; x <= std::min(1023, cx + 90); ++x)
        across += at(x, cy) - at(cx - 110, cy) > half;
    for (int y = cy - 90; y <= cy + 90; ++y)
        down += at(cx, y) - at(cx - 110, y) > half;
    EXPECT_NEAR(double(across) / down, 1.0, 0.03) << across << " x " << down;
    EXPECT_NEAR(down, 120 * 576 / 568, 4);

    // Each highlight covers a shown button or title frame of the page, squeezed as the page is.
    const pci_t pci = MenuButtonsOf(folder, 1);
    std::vector<TRect> pictures;
    for (const auto& item : page.Items)
        if (item.Visible && item.Enabled)
            pictures.push_back(TRect(item.Bounds.Left * 720 / 1010, item.Bounds.Top * 576 / 568,
                                     item.Bounds.Right * 720 / 1010, item.Bounds.Bottom * 576 / 568));
    ASSERT_GE(pci.hli.hl_gi.btn_ns, 2);
    for (int b = 0; b < pci.hli.hl_gi.btn_ns; ++b) {
        const btni_t& h = pci.hli.btnit[b];
        const bool over = std::any_of(pictures.begin(), pictures.end(), [&](const TRect& r) {
            return std::abs(int(h.x_start) - r.Left) <= 3 && std::abs(int(h.x_end) - r.Right) <= 3 &&
                   std::abs(int(h.y_start) - r.Top) <= 3 && std::abs(int(h.y_end) - r.Bottom) <= 3;
        });
        EXPECT_TRUE(over) << "button " << b + 1 << " at " << h.x_start << "," << h.y_start << " - " << h.x_end
                          << "," << h.y_end;
    }
}

} // namespace
