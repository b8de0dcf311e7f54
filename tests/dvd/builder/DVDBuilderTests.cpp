// The DVD builder driver and its library: page durations, the highlight palette, button
// actions, refused settings, and builds that fail or are cancelled leaving nothing behind.
#include "dvd/DVDBuilder.h"
#include "dvd/ThreadedBurn.h"
#include "media/burn/QzBurn.h"
#include "rtl/DiskRoom.h"
#include "rtl/OwnTempFile.h"
#include "rtl/SysUtils.h"
#include "tests/dvd/builder/BuilderTestUtil.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dvd;
using namespace dvdtest;

namespace {

TDVDBuildInput SmallDisc(const std::vector<std::string>& titles) {
    TDVDBuildInput in;
    in.TitleFiles = titles;
    TDVDBuildPage main;
    main.Kind = 1;
    main.Picture = ReadBytes(Picture("page-navy.png", "navy", 757, 568));
    TDVDBuildItem play;
    play.ButtonKind = 6;
    play.Bounds = Rect(300, 400, 460, 460);
    play.Picture = ReadBytes(Picture("button-white.png", "white", 160, 60));
    main.Items.push_back(play);
    for (size_t i = 0; i < titles.size(); ++i) {
        TDVDBuildItem frame;
        frame.Kind = TDVDBuildItemKind::Frame;
        frame.Bounds = Rect(100 + 300 * int(i), 100, 300 + 300 * int(i), 250);
        frame.Picture = play.Picture;
        frame.FramePicture = play.Picture;
        frame.TitleFile = titles[i];
        frame.TitleNumber = int(i) + 1;
        main.Items.push_back(frame);
    }
    in.Pages.push_back(main);
    return in;
}

class DVDBuilderTest : public DvdTest {};

// The luma planes of the first count pictures of a file.
std::vector<std::vector<uint8_t>> LumaPictures(const std::string& file, int count, int& width) {
    std::vector<std::vector<uint8_t>> r;
    AVFormatContext* fc = nullptr;
    if (avformat_open_input(&fc, file.c_str(), nullptr, nullptr) < 0) return r;
    avformat_find_stream_info(fc, nullptr);
    int vs = av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* dec = vs >= 0 ? avcodec_find_decoder(fc->streams[vs]->codecpar->codec_id) : nullptr;
    AVCodecContext* c = dec ? avcodec_alloc_context3(dec) : nullptr;
    if (c && avcodec_parameters_to_context(c, fc->streams[vs]->codecpar) >= 0 &&
        avcodec_open2(c, dec, nullptr) >= 0) {
        AVPacket* pkt = av_packet_alloc();
        AVFrame* f = av_frame_alloc();
        while (int(r.size()) < count && av_read_frame(fc, pkt) >= 0) {
            if (pkt->stream_index == vs && avcodec_send_packet(c, pkt) >= 0)
                while (int(r.size()) < count && avcodec_receive_frame(c, f) == 0) {
                    width = f->width;
                    std::vector<uint8_t> y(size_t(f->width) * f->height);
                    for (int row = 0; row < f->height; ++row)
                        std::memcpy(&y[size_t(row) * f->width], f->data[0] + row * f->linesize[0],
                                    size_t(f->width));
                    r.push_back(std::move(y));
                }
            av_packet_unref(pkt);
        }
        av_frame_free(&f);
        av_packet_free(&pkt);
    }
    avcodec_free_context(&c);
    avformat_close_input(&fc);
    return r;
}

// Mean absolute difference of two luma planes inside a rectangle.
double Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, TRect r) {
    double sum = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            sum += std::abs(int(a[size_t(y) * width + x]) - int(b[size_t(y) * width + x]));
    return sum / (r.Width() * r.Height());
}

TEST(DVDBuilderValues, ButtonKindsGiveTheirActions) {
    const int32_t want[] = {0, 1, 6, 3, 4, 5, 6, 2, 0};
    for (int32_t kind = 0; kind <= 8; ++kind)
        EXPECT_EQ(DVDButtonAction(kind), want[kind]) << kind;
}

TEST(DVDBuilderValues, FocusAndPressColoursGoIntoTheirPaletteEntries) {
    uint32_t palette[12];
    for (uint32_t i = 0; i < 12; ++i)
        palette[i] = 0x01010101u * i;
    TDVDBuilderMgr::MixPalette(palette, 0x0000FF, 0x00FF00);
    for (uint32_t i = 0; i < 12; ++i) {
        uint32_t want = 0x01010101u * i;
        if (i == 4 || i == 6 || i == 7) want = 0x80FF0000u;
        if (i == 8 || i == 10 || i == 11) want = 0x5000FF00u;
        EXPECT_EQ(palette[i], want) << i;
    }
}

TEST_F(DVDBuilderTest, PageDurationsFollowTheMusic) {
    struct {
        const char* Music;
        double Length;
        int32_t Kind;
        double Page, MusicPart;
    } cases[] = {{"m.wav", 42.5, 1, 42.5, 42.5},
                 {"m.wav", 42.5, 2, 42.5, 42.5},
                 {"m.wav", 3, 1, 3, 3},
                 {"m.wav", 3, 2, 10, 3},
                 {"m.wav", 90, 1, 60, 60},
                 {"m.wav", 90, 3, 60, 60},
                 {"", 0, 1, 5, 60},
                 {"", 0, 2, 10, 60}};
    for (const auto& c : cases) {
        TDVDBuildInput in;
        in.MenuBackMusic = c.Music;
        in.MusicLength = c.Length;
        TDVDBuilderMgr mgr(&in);
        mgr.SetPageDuration(c.Kind);
        EXPECT_DOUBLE_EQ(mgr.PageDuration, c.Page) << c.Length << " kind " << c.Kind;
        EXPECT_DOUBLE_EQ(mgr.MusicDuration, c.MusicPart) << c.Length << " kind " << c.Kind;
    }
}

TEST_F(DVDBuilderTest, SettingsTheLibraryRefusesRaiseWithItsReason) {
    TDVDBuildInput in;
    TDVDBuilderMgr mgr(&in);
    mgr.SetTVStandard(1);
    mgr.SetAspect(3);
    mgr.SetAudioValue1(2);
    mgr.SetAudioValue2(2);
    mgr.SetAudioSampleRate(48000);
    try {
        mgr.SetTVStandard(9);
        FAIL() << "no exception";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.Message(), "unknown TV standard");
    }
    EXPECT_THROW(mgr.SetAudioSampleRate(44100), EOSError);
}

TEST_F(DVDBuilderTest, FailedBuildsSayWhyAndLeaveNothingBehind) {
    const std::string good = DvdTitle("dvd-pal-2s.mpg", 2);
    ASSERT_FALSE(good.empty());
    struct {
        const char* Name;
        std::function<void(TDVDBuildInput&)> Spoil;
        HRESULT Code;
        const char* Says;
    } cases[] = {
        {"title not DVD-compliant",
         [](TDVDBuildInput& in) {
             in.TitleFiles[0] = in.Pages[0].Items[1].TitleFile =
                 media::test::FixturePath(media::test::TFixture::Mp4);
         },
         dvdbuild::DVDB_E_BADTITLE, "not DVD-compliant"},
        {"title missing", [](TDVDBuildInput& in) { in.Pages[0].Items[1].TitleFile = "/nonexistent/t.mpg"; },
         dvdbuild::DVDB_E_BADTITLE, "cannot be opened"},
        {"page picture damaged", [](TDVDBuildInput& in) { in.Pages[0].Picture.resize(40); },
         dvdbuild::DVDB_E_BADPICTURE, "missing or damaged"},
        {"button picture damaged",
         [](TDVDBuildInput& in) {
             in.Pages[0].Items[0].Picture = {1, 2, 3};
         },
         dvdbuild::DVDB_E_BADPICTURE, "button picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDVDBuildInput in = SmallDisc({good});
        c.Spoil(in);
        std::string out = Dir + "/out";
        TDVDBuilderMgr mgr(&in);
        mgr.HasMenu = true;
        HRESULT r = mgr.Build(out);
        EXPECT_EQ(r, c.Code);
        EXPECT_NE(DVDBuildLastError().find(c.Says), std::string::npos) << DVDBuildLastError();
        EXPECT_TRUE(Entries(Dir).empty()) << Entries(Dir).size();
    }
}

// A title that needs more than the disc's 10.08 Mbit/s in some second (noise at a constant
// 14 Mbit/s) stops the build before anything is authored: the result and its notice name the
// title and its busiest second, and nothing is left. A title within the rate passes the check.
TEST_F(DVDBuilderTest, ATitleOverTheDiscRateStopsTheBuild) {
    const std::string good = DvdTitle("dvd-pal-2s.mpg", 2);
    const std::string fast = media::test::GeneratedFile(
        "dvd-pal-noise-14mbit-2s.mpg",
        {"-f",          "lavfi",
         "-i",          "testsrc2=size=720x576:rate=25:duration=2,noise=alls=100:allf=t",
         "-f",          "lavfi",
         "-i",          "sine=frequency=440:sample_rate=48000:duration=2",
         "-c:v",        "mpeg2video",
         "-aspect",     "4:3",
         "-g",          "15",
         "-b:v",        "14000k",
         "-minrate",    "14000k",
         "-maxrate",    "14000k",
         "-bufsize",    "1835008",
         "-c:a",        "ac3",
         "-ar",         "48000",
         "-f",          "dvd",
         "-packetsize", "2048",
         "-muxrate",    "10080000",
         "-shortest"});
    ASSERT_FALSE(good.empty());
    ASSERT_FALSE(fast.empty());
    TDVDBuildInput in;
    in.TitleFiles = {good, fast};
    TDVDBuilderMgr mgr(&in);
    struct TNotices : TObject {
        std::vector<std::pair<int32_t, int32_t>> Seen;
        void Notice(int32_t Code, int32_t Value) { Seen.emplace_back(Code, Value); }
    } notices;
    TComPtr<TDVDBuildEventSink> sink(new TDVDBuildEventSink);
    sink->OnNotice = MakeEvent<&TNotices::Notice>(&notices);
    mgr.SetBuildEvent(sink.Get());
    EXPECT_EQ(mgr.Build(Dir + "/out"), dvdbuild::DVDB_E_RATE);
    EXPECT_NE(DVDBuildLastError().find("busiest second"), std::string::npos) << DVDBuildLastError();
    ASSERT_EQ(notices.Seen.size(), 1u);
    EXPECT_EQ(notices.Seen[0].first, dvdbuild::DVDB_E_RATE);
    EXPECT_EQ(notices.Seen[0].second >> 16, 2) << "the second title";
    const int32_t rate = notices.Seen[0].second & 0xFFFF; // 10 kbit/s
    EXPECT_GT(rate, 1008);
    EXPECT_LT(rate, 2500);
    ASSERT_EQ(mgr.TitlesAdded, (std::vector<std::string>{good, fast}));
    EXPECT_TRUE(Entries(Dir).empty());

    TDVDBuildInput alone;
    alone.TitleFiles = {good};
    TDVDBuilderMgr again(&alone);
    EXPECT_EQ(again.Build(Dir + "/out"), S_OK) << DVDBuildLastError();
}

TEST_F(DVDBuilderTest, AMissingToolIsReportedByName) {
    const std::string good = DvdTitle("dvd-pal-2s.mpg", 2);
    TDVDBuildInput in = SmallDisc({good});
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", Dir.c_str(), 1); // an empty folder: neither spumux nor dvdauthor
    TDVDBuilderMgr mgr(&in);
    mgr.HasMenu = true;
    HRESULT r = mgr.Build(Dir + "/out");
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(r, dvdbuild::DVDB_E_TOOL);
    EXPECT_NE(DVDBuildLastError().find("spumux could not be started"), std::string::npos)
        << DVDBuildLastError();
    EXPECT_TRUE(Entries(Dir).empty());
}

TEST_F(DVDBuilderTest, ACancelAtAnyStageStopsTheToolsAndLeavesNothing) {
    const std::string good = DvdTitle("dvd-pal-2s.mpg", 2);
    for (int32_t stage :
         {dvdbuild::bsCheck, dvdbuild::bsMenus, dvdbuild::bsSubpictures, dvdbuild::bsAuthor}) {
        SCOPED_TRACE(stage);
        TDVDBuildInput in = SmallDisc({good, good});
        TDVDBuilderMgr mgr(&in);
        struct TCancel : TObject {
            int32_t At = 0;
            bool Seen = false;
            void Progress(int32_t s, int32_t, int32_t, bool& cancel) {
                if (s == At) Seen = cancel = true;
            }
        } cancel;
        cancel.At = stage;
        TComPtr<TDVDBuildEventSink> sink(new TDVDBuildEventSink);
        sink->OnProgress = MakeEvent<&TCancel::Progress>(&cancel);
        mgr.SetBuildEvent(sink.Get());
        mgr.HasMenu = true;
        HRESULT r = mgr.Build(Dir + "/out");
        EXPECT_TRUE(cancel.Seen);
        EXPECT_EQ(r, E_ABORT);
        EXPECT_TRUE(Entries(Dir).empty());
        EXPECT_EQ(ChildProcessCount(), 0);
    }
}

TEST_F(DVDBuilderTest, MenusAreBuiltForBothStandardsAndBothShapes) {
    struct {
        int32_t Standard, Aspect;
        const char* Target;
        int Height;
        AVRational Shape;
    } cases[] = {{1, 2, "ntsc-dvd", 480, {4, 3}},
                 {1, 3, "ntsc-dvd", 480, {16, 9}},
                 {2, 2, "pal-dvd", 576, {4, 3}},
                 {2, 3, "pal-dvd", 576, {16, 9}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Target) + (c.Aspect == 3 ? " 16:9" : " 4:3"));
        std::string title = DvdTitle(std::string("dvd-") + c.Target + "-1s.mpg", 1, c.Target);
        TDVDBuildInput in = SmallDisc({title});
        TDVDBuilderMgr mgr(&in);
        mgr.SetTVStandard(c.Standard);
        mgr.SetAspect(c.Aspect);
        mgr.HasMenu = true;
        std::string out = Dir + "/" + c.Target + std::to_string(c.Aspect);
        ASSERT_EQ(mgr.Build(out), S_OK) << DVDBuildLastError();
        // The menu video's frame and display shape.
        AVFormatContext* fc = nullptr;
        ASSERT_EQ(avformat_open_input(&fc, (out + "/VIDEO_TS/VIDEO_TS.VOB").c_str(), nullptr, nullptr), 0);
        avformat_find_stream_info(fc, nullptr);
        int vs = av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        ASSERT_GE(vs, 0);
        const AVCodecParameters* p = fc->streams[vs]->codecpar;
        EXPECT_EQ(p->codec_id, AV_CODEC_ID_MPEG2VIDEO);
        EXPECT_EQ(p->height, c.Height);
        AVRational dar = av_mul_q(p->sample_aspect_ratio, AVRational{p->width, p->height});
        EXPECT_EQ(av_cmp_q(dar, c.Shape), 0) << dar.num << ":" << dar.den;
        avformat_close_input(&fc);
    }
}

TEST_F(DVDBuilderTest, ATitleOfTheOtherStandardIsRefused) {
    TDVDBuildInput in = SmallDisc({DvdTitle("dvd-pal-2s.mpg", 2)});
    TDVDBuilderMgr mgr(&in);
    mgr.SetTVStandard(1);
    mgr.HasMenu = true;
    EXPECT_EQ(mgr.Build(Dir + "/out"), dvdbuild::DVDB_E_BADTITLE);
    EXPECT_NE(DVDBuildLastError().find("not a NTSC DVD size"), std::string::npos) << DVDBuildLastError();
}

TEST_F(DVDBuilderTest, APageWithoutButtonsIsAMenuAllTheSame) {
    TDVDBuildInput in = SmallDisc({DvdTitle("dvd-pal-2s.mpg", 2)});
    TDVDBuildPage empty = in.Pages[0];
    empty.Kind = 2;
    empty.Items.clear();
    in.Pages.push_back(empty);
    TDVDBuilderMgr mgr(&in);
    mgr.HasMenu = true;
    ASSERT_EQ(mgr.Build(Dir + "/out"), S_OK) << DVDBuildLastError();
    EXPECT_EQ(Entries(Dir), std::vector<std::string>{"out"});
}

TEST_F(DVDBuilderTest, TitleFramesPlayTheirTitleWhileThePageStaysStill) {
    TDVDBuildInput in = SmallDisc({DvdTitle("dvd-pal-2s.mpg", 2)});
    in.Pages[0].Items[1].FramePicture.clear(); // no frame drawn over the video
    TDVDBuilderMgr mgr(&in);
    mgr.HasMenu = true;
    ASSERT_EQ(mgr.Build(Dir + "/out"), S_OK) << DVDBuildLastError();
    int width = 0;
    auto pictures = LumaPictures(Dir + "/out/VIDEO_TS/VIDEO_TS.VOB", 40, width);
    ASSERT_EQ(pictures.size(), 40u);
    // The frame's page rectangle (100,100)-(300,250) of 757 x 568, inside, in 720 x 576 pixels.
    EXPECT_GT(Difference(pictures[5], pictures[35], width, Rect(110, 115, 270, 240)), 2.0);
    EXPECT_LT(Difference(pictures[5], pictures[35], width, Rect(400, 300, 700, 380)), 1.0);
}

TEST_F(DVDBuilderTest, ADiscWithoutMenuHasItsTitlesOnly) {
    const std::string a = DvdTitle("dvd-pal-2s.mpg", 2);
    TDVDBuildInput in;
    in.TitleFiles = {a, a};
    in.HasMenu = false;
    TDVDBuilderMgr mgr(&in);
    mgr.HasMenu = false;
    ASSERT_EQ(mgr.Build(Dir + "/out"), S_OK) << DVDBuildLastError();
    auto names = Entries(Dir + "/out/VIDEO_TS");
    EXPECT_NE(std::find(names.begin(), names.end(), "VTS_01_1.VOB"), names.end());
    EXPECT_EQ(Entries(Dir), std::vector<std::string>{"out"});
}

TEST_F(DVDBuilderTest, NoNameAUserGivesRunsAnythingAndTheTitlesPlay) {
    const std::string good = DvdTitle("dvd-pal-2s.mpg", 2);
    const std::string music = media::test::GeneratedFile(
        "menu-sine-3s.wav", {"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=48000:duration=3"});
    ASSERT_FALSE(good.empty());
    ASSERT_FALSE(music.empty());
    // A shell that ran any of these names would make the marker.
    const std::string marker = Dir + "/marker";
    setenv("VC_MARK", marker.c_str(), 1);
    const std::vector<std::string> names = {
        "t;touch $VC_MARK;echo |", "-x;touch $VC_MARK |",  "-o",
        "$(touch $VC_MARK).mpg",   "`touch $VC_MARK`.mpg", "q\"' ; touch $VC_MARK ; '\".mpg",
        "n\ntouch $VC_MARK\n.mpg", "a&b<c>\"d\".mpg",
    };
    int n = 0;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const std::string folder = Dir + "/in" + std::to_string(++n);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        const std::string title = folder + "/" + name;
        ASSERT_EQ(link(good.c_str(), title.c_str()), 0) << std::strerror(errno);
        const std::string song = folder + "/" + name + ".wav";
        ASSERT_EQ(link(music.c_str(), song.c_str()), 0) << std::strerror(errno);
        TDVDBuildInput in = SmallDisc({title, title});
        in.MenuBackMusic = song;
        in.MusicLength = 3;
        TDVDBuilderMgr mgr(&in);
        mgr.HasMenu = true;
        const std::string out = folder + "/" + name + " dvd";
        ASSERT_EQ(mgr.Build(out), S_OK) << DVDBuildLastError();
        EXPECT_FALSE(media::test::FileExists(marker));
        // Both titles are there and play.
        for (const char* vob : {"VTS_01_1.VOB", "VIDEO_TS.VOB"}) {
            int width = 0;
            EXPECT_EQ(LumaPictures(out + "/VIDEO_TS/" + vob, 10, width).size(), 10u) << vob;
        }
        EXPECT_EQ(Entries(folder).size(), 3u); // the title, the music and the DVD, nothing else
    }
    unsetenv("VC_MARK");
}

} // namespace

// A build killed while authoring leaves its hidden work folder beside the target; the next
// start's clean-up takes it and nothing else of the folder.
TEST_F(DVDBuilderTest, AKilledBuildsWorkFolderGoesAtTheNextStart) {
    const std::string good = DvdTitle("dvd-pal-2s.mpg", 2);
    const std::string state = Dir + "/state";
    setenv("XDG_STATE_HOME", state.c_str(), 1); // the library's register, in the child
    pid_t child = fork();
    if (child == 0) {
        TDVDBuildInput in = SmallDisc({good});
        TDVDBuilderMgr mgr(&in);
        struct TKill : TObject {
            void Progress(int32_t s, int32_t, int32_t, bool&) {
                if (s == dvdbuild::bsAuthor) raise(SIGKILL);
            }
        } kill;
        TComPtr<TDVDBuildEventSink> sink(new TDVDBuildEventSink);
        sink->OnProgress = MakeEvent<&TKill::Progress>(&kill);
        mgr.SetBuildEvent(sink.Get());
        mgr.HasMenu = true;
        mgr.Build(Dir + "/out/2026");
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    unsetenv("XDG_STATE_HOME");
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<std::string> left = Entries(Dir + "/out");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".2026.build-", 0), 0u) << left[0];
    std::ofstream(Dir + "/out/.2026.mine") << "the user's";
    SetOwnTempRegister(state + "/videoconverter/temp-files");
    EXPECT_EQ(RemoveOwnTempLeftovers(), 1);
    SetOwnTempRegister("");
    EXPECT_EQ(Entries(Dir + "/out"), std::vector<std::string>{".2026.mine"});
}

// A disk that cannot take the DVD: the reason names the folder and the space needed instead of
// the tool's "Error 0 -- Success -- writing data". The child's file size limit stands in for
// the full disk (a write past it fails as one past the last free block does).
TEST_F(DVDBuilderTest, ADiskWithoutRoomIsTheReasonGiven) {
    const std::string good = DvdTitle("dvd-pal-2s.mpg", 2);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {
            200 * 1024, 200 * 1024
        };
        setrlimit(RLIMIT_FSIZE, &limit);
        TDVDBuildInput in = SmallDisc({good});
        TDVDBuilderMgr mgr(&in);
        mgr.HasMenu = false;
        HRESULT r = mgr.Build(Dir + "/out/2026");
        const std::string said = std::to_string(r == dvdbuild::DVDB_E_WRITE) + DVDBuildLastError();
        (void)!write(fds[1], said.data(), said.size());
        _exit(0);
    }
    close(fds[1]);
    std::string said;
    char c;
    while (read(fds[0], &c, 1) == 1)
        said += c;
    close(fds[0]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(said, "1The disk holding " + Dir +
                        "/out cannot take a file this large: about 1 MB are needed there.");
    EXPECT_TRUE(Entries(Dir + "/out").empty());
}

// A real disk that fills up: the DVD folder and then the ISO image of a good one, each built
// onto a small file system. The reason given is the full disk, with its folder and the space
// needed, and nothing half written is left there.
TEST_F(DVDBuilderTest, AFullDiskIsTheReasonForTheFolderAndTheImage) {
    const std::string small = Dir + "/small";
    ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
    const bool mounted = ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") == 0;
    struct TUnmount {
        std::string Path;
        bool Mounted;
        ~TUnmount() {
            if (Mounted) ::umount2(Path.c_str(), MNT_DETACH);
        }
    } unmount{small, mounted};
    if (!mounted) GTEST_SKIP() << "no small file system could be mounted here";
    const std::string good = DvdTitle("dvd-pal-2s.mpg", 2);
    TDVDBuildInput in = SmallDisc({good, good, good});
    {
        TDVDBuilderMgr mgr(&in);
        mgr.HasMenu = true;
        EXPECT_EQ(mgr.Build(small + "/2026"), dvdbuild::DVDB_E_WRITE);
        const std::string said = DVDBuildLastError();
        EXPECT_EQ(said.rfind("The disk holding " + small + " is full: about 2 MB are needed there, ", 0), 0u)
            << said;
        EXPECT_TRUE(Entries(small).empty());
    }
    TDVDBuilderMgr mgr(&in);
    mgr.HasMenu = true;
    ASSERT_EQ(mgr.Build(Dir + "/out/2026"), S_OK) << DVDBuildLastError();
    TBurnDirToImage task(Dir + "/out/2026", small + "/2026.iso", "HOLIDAY");
    struct TDone : TObject {
        int32_t Code = -1;
        void Done(TBurnTask*, int32_t c) { Code = c; }
    } done;
    task.OnDone = MakeEvent<&TDone::Done>(&done);
    QueueBurnTask(&task);
    ASSERT_TRUE(PumpUntil([&] { return done.Code >= 0; }));
    EXPECT_EQ(done.Code, qbNoSpace);
    EXPECT_TRUE(Entries(small).empty());
}

// The words for a full disk name the folder, the space needed and the space free.
TEST(DiskRoom, TheReasonNamesTheFolderAndTheSpace) {
    EXPECT_EQ(RoomFor("/tmp", 1024), 0);
    const std::string full = NoRoomText(ENOSPC, "/tmp", int64_t(3) << 20);
    EXPECT_EQ(full.rfind("The disk holding /tmp is full: about 3 MB are needed there, ", 0), 0u) << full;
    EXPECT_NE(full.find(" MB are free."), std::string::npos) << full;
    EXPECT_EQ(NoRoomText(0, "/tmp", 1), "");
}
