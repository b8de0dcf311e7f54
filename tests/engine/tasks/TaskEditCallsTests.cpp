// What the edit parameters send to processors, in order, through a processing library that
// writes its calls down.
#include "TaskTestUtils.h"

#include "engine/MediaProcessors.h"
#include "engine/MediaTables.h"
#include "media/core/HandleRegistry.h"
#include "tests/platform/media/common/MediaFixtures.h"

#include <cstring>
#include <dlfcn.h>

using namespace engine;
using namespace tasktest;

namespace {

struct TFakeVideo : TMediaInterfacedObject, IVideoDecoder {
    uint32_t GetHandle() override { return 5; }
    const uint32_t* GetInfo() override { return nullptr; }
};
struct TFakeAudio : TMediaInterfacedObject, IAudioDecoder {
    uint32_t GetHandle() override { return 6; }
    const uint32_t* GetInfo() override { return nullptr; }
};

class EditCalls : public ::testing::Test {
protected:
    void SetUp() override {
        UnloadDataProcess();
        SetMediaLibraryFolder(VC_RECORDING_MEDIA_DIR);
        ASSERT_TRUE(LoadDataProcess());
        Clear();
    }
    void TearDown() override {
        UnloadDataProcess();
        SetMediaLibraryFolder("");
    }
    std::string Calls() {
        auto log = reinterpret_cast<const char* (*)()>(dlsym(DataProcessTable.Handle.load(), "RecLog"));
        std::string s = log ? log() : "";
        Clear();
        return s;
    }
    void Clear() {
        if (auto clear = reinterpret_cast<void (*)()>(dlsym(DataProcessTable.Handle.load(), "RecClear")))
            clear();
    }
};

} // namespace

TEST_F(EditCalls, ProcessorReceivesEverySettingInOrder) {
    TMediaTaskMgr mgr;
    auto* t = AddRoot(mgr, 1);
    t->GetSource()->VideoDecoderParams[dpwSubtitle] = 33;
    TMediaTaskEditParams* e = t->GetEditParams();
    e->CropRect = {1, 2, 3, 4};
    e->CropMode = 2;
    e->Brightness = 10;
    e->Contrast = 20;
    e->Saturation = 30;
    e->ExFilter = 4;
    e->Flip1 = true;
    e->Deinterlace = 1;
    e->Rotation = 90.5; // rounded half to even

    TIntf<TFakeVideo> dec(new TFakeVideo);
    TVideoSizeRecord size{320, 240, 1, 2};
    TIntf<TVideoMediaProcessor> p(new TVideoMediaProcessor(dec.Get(), &size, -1.0));
    EXPECT_EQ(Calls(), "video(320,240,-1);");
    e->ApplyToVideoProcessor(p.Get());
    // The text layer is off: an empty sub-picture with 100 clears a previous text; no
    // watermark picture: every value sent is 0.
    EXPECT_EQ(Calls(), "crop(1,2,3,4,2);bright(10);contrast(20);sat(30);filter(4);flip(1);deint(1);"
                       "rotate(90,0);sub(none,100);mark(0,0,0,0.00,0.00,0.00,0.00);");
    e->ApplyToVideoProcessor(nullptr);
    EXPECT_EQ(Calls(), "");

    e->TextLayerEnabled = true;
    e->SubtitleMode = 2;
    e->TextTransparency = 30;
    e->SetTextPosition({32, 200});
    e->ApplyTextLayer(p.Get());
    EXPECT_EQ(Calls(), "sub(33,1,Sans,36,32,200,70,70);");

    size_t live = media::LiveHandleCount();
    e->SubtitleFile = "/films/subs.srt";
    e->ApplyTextLayer(p.Get());
    EXPECT_EQ(Calls(), "subfile(/films/subs.srt,36,32,70);");
    EXPECT_EQ(media::LiveHandleCount(), live); // the name's block goes after the call

    TIntf<TFakeAudio> sound(new TFakeAudio);
    TIntf<TAudioMediaProcessor> a(new TAudioMediaProcessor(sound.Get(), 44100, 2, 16, TSoundSync::KeepSync));
    Clear();
    e->Volume = 150;
    e->ApplyVolume(a.Get());
    e->Mute = true;
    e->ApplyVolume(a.Get());
    EXPECT_EQ(Calls(), "volume(150);volume(0);");
}

// A task's encoder chain: processors for converted outputs, with the frame rate and sound
// sync the container asks for and the edits applied; none for stream copy.
TEST_F(EditCalls, EncoderChainsMakeTheProcessorsTheFormatNeeds) {
    // The other libraries come from the program folder; only processing is recorded.
    UnloadDataProcess();
    SetMediaLibraryFolder(VC_PROGRAM_DIR);
    ASSERT_TRUE(EnsureDecoderManager(DecMgrTable));
    ASSERT_TRUE(LoadConverter());
    EnsureEncManager();
    SetMediaLibraryFolder(VC_RECORDING_MEDIA_DIR);
    ASSERT_TRUE(LoadDataProcess());
    Clear();

    TMediaTaskMgr mgr;
    auto* t = new TMediaBaseTask(
        mgr.Tasks(), new TMediaTaskVideoSource(media::test::FixturePath(media::test::TFixture::Mp4), 0), "t");
    mgr.Tasks()->Add(t);
    ASSERT_TRUE(t->GetSource()->Loaded);
    t->GetEditParams()->Brightness = 12;
    t->GetEditParams()->Volume = 80;
    uint32_t* r = t->EncodeParams()->GetParams();
    r[ewSampleRate] = 22050;
    r[ewChannels] = 1;
    r[ewBitsPerSample] = 16;
    r[ewInterpolation] = 3;
    struct TCase {
        const char* Format;
        double Rate;
        const char* Expected;
    };
    for (TCase c : {TCase{"flv ", 15, "video(320,240,15);audio(22050,1,16,-1);"},
                    TCase{"flv ", 0, "video(320,240,25);audio(22050,1,16,-1);"},
                    TCase{"MMP4", 15, "video(320,240,-1);audio(22050,1,16,0);"}}) {
        r[ewFormat] = StrToFourCC(c.Format);
        t->EncodeParams()->SetFrameRate(c.Rate);
        std::unique_ptr<TMediaEncoder> enc = t->CreateEncoder();
        ASSERT_TRUE(enc);
        std::string calls = Calls();
        EXPECT_EQ(calls.substr(0, std::strlen(c.Expected)), c.Expected) << c.Format << " " << c.Rate;
        EXPECT_NE(calls.find("bright(12);"), std::string::npos);
        EXPECT_NE(calls.find("volume(80);"), std::string::npos);
    }
    r[ewFormat] = StrToFourCC("COPY");
    std::unique_ptr<TMediaEncoder> copy = t->CreateEncoder();
    ASSERT_TRUE(copy);
    EXPECT_EQ(Calls(), "");
}
