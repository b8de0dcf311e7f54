// A DVD end to end: two generated clips converted with the shipped "DVD Video PAL" format, a
// main menu and a title page built into VIDEO_TS and read back with libdvdread, the folder
// written into an ISO image and onto the burner's file pseudo-drive on the burn thread, and a
// cancelled image that leaves nothing under its name.
#include "dvd/DVDBuilder.h"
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
                pgc_t* pgc = pgcit->pgci_srp[i].pgc;
                unsigned char block[DVD_VIDEO_LB_LEN];
                pci_t pci{};
                if (pgc->nr_of_cells > 0 &&
                    DVDReadBlocks(menus, static_cast<int>(pgc->cell_playback[0].first_sector), 1, block) == 1)
                    navRead_PCI(&pci, block + 0x2d);
                f.MenuButtons.push_back(pci.hli.hl_gi.btn_ns);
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
        dvdtest::PumpUntil([] { return BurnThread == nullptr; }, 10);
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

} // namespace
