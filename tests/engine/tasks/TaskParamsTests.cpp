#include "TaskTestUtils.h"

#include "engine/MediaTables.h"
#include "foundation/IniConfig.h"
#include "foundation/WideFileUtils.h"
#include "tests/platform/media/common/MediaFixtures.h"

#include <cstring>
#include <fstream>
#include <sstream>

using namespace engine;
using namespace tasktest;
using media::test::FixturePath;
using media::test::TFixture;

namespace {

TMediaBaseTask* AddFileTask(TMediaTaskMgr& mgr, TFixture f) {
    auto* t = new TMediaBaseTask(mgr.Tasks(), new TMediaTaskVideoSource(FixturePath(f), 0), "t");
    mgr.Tasks()->Add(t);
    return t;
}

void SetFormat(TMediaTask* t, const char* format, const char* video = nullptr, const char* audio = nullptr) {
    uint32_t* r = t->EncodeParams()->GetParams();
    r[ewFormat] = StrToFourCC(format);
    r[ewVideoCodec] = video ? StrToFourCC(video) : 0;
    r[ewAudioCodec] = audio ? StrToFourCC(audio) : 0;
    r[ewSampleRate] = 44100;
    r[ewChannels] = 2;
    r[ewBitsPerSample] = 16;
    r[ewPictureFormat] = StrToFourCC("YV12");
    r[ewBitsPerPixel] = 12;
}

// The first picture of the task's file through a processor the edit parameters were applied to
// (none: a plain processor).
TFrame ProcessedFrame(TMediaTask* task, TMediaTaskEditParams* edit) {
    TMediaTaskMediaSource* s = task->GetSource();
    TIntf<TVideoDecoder> dec(new TVideoDecoder(s->FileName, 0, s->VideoDecoderParams.data()));
    TVideoSizeRecord size{320, 240, 1, 1};
    TIntf<TVideoMediaProcessor> p(new TVideoMediaProcessor(dec.Get(), &size, -1.0));
    if (edit) edit->ApplyToVideoProcessor(p.Get());
    TFrame f;
    EXPECT_TRUE(NextFrame(p->GetHandle(), f));
    return f;
}

} // namespace

// ---- encode record and catalogue -------------------------------------------------------------------

TEST_F(TaskTest, MissingCodecsComeFromTheCatalogue) {
    TMediaTaskMgr mgr;
    auto* t = AddRoot(mgr, 1);
    SetFormat(t, "MMP4");
    EXPECT_NE(EnsureEncManager(), 0u);
    EXPECT_NE(GetEncFormatTable(), nullptr);
    const uint32_t* r = t->GetEncodeParams()->GetParams();
    EXPECT_EQ(FourCCToStr(r[ewVideoCodec]), "H264");
    EXPECT_EQ(FourCCToStr(r[ewAudioCodec]), "AAC ");
    // Chosen codecs stay; a format the catalogue lacks keeps its zeros.
    SetFormat(t, "MMP4", nullptr, "MP3 ");
    EXPECT_TRUE(t->EncodeParams()->FillMissingCodecs());
    EXPECT_EQ(FourCCToStr(r[ewAudioCodec]), "MP3 ");
    SetFormat(t, "MMP4", "HEVC", "AC3 ");
    EXPECT_FALSE(t->EncodeParams()->FillMissingCodecs());
    SetFormat(t, "ZZZZ");
    EXPECT_FALSE(t->EncodeParams()->FillMissingCodecs());
    EXPECT_EQ(r[ewVideoCodec], 0u);
    EXPECT_EQ(r[ewAudioCodec], 0u);
    EXPECT_FALSE(t->EncodeParams()->IsStreamCopy());
    SetFormat(t, "COPY");
    EXPECT_TRUE(t->EncodeParams()->IsStreamCopy());
    FreeEncManager();
    EXPECT_EQ(EncMgrTable.Manager.load(), 0u);
}

TEST_F(TaskTest, CustomSettingsGoIntoAndOutOfTasks) {
    TMediaTaskMgr mgr;
    auto* t = AddRoot(mgr, 1);
    uint32_t* r = t->EncodeParams()->GetParams();
    SetFormat(t, "AVI ", "Xvid", "MP3 ");
    r[ewWidth] = 640;
    r[ewHeight] = 480;
    r[ewVideoBitrate] = 1200;
    r[ewAudioBitrate] = 128;
    t->EncodeParams()->SetFrameRate(29.97);
    t->ProfileID = 12;

    TCustomProfileSettings* s = mgr.Settings();
    s->AssignFromTask(t);
    EXPECT_EQ(s->FormatId, 12);
    EXPECT_EQ(s->VideoFourCC, StrToFourCC("Xvid"));
    EXPECT_EQ(s->AudioFourCC, StrToFourCC("MP3 "));
    EXPECT_EQ(s->VideoWidth, 640);
    EXPECT_DOUBLE_EQ(s->VideoFrameRate, 29.97);
    EXPECT_EQ(s->AudioSampleRate, 44100);
    EXPECT_EQ(s->Channels, 2);

    auto* u = AddRoot(mgr, 1);
    std::vector<uint32_t> before(u->EncodeParams()->GetParams(), u->EncodeParams()->GetParams() + 28);
    TCustomProfileSettings none;
    none.Assign(s);
    none.FormatId = 0;
    none.ApplyToTask(u); // nothing at all without a format
    EXPECT_TRUE(std::equal(before.begin(), before.end(), u->EncodeParams()->GetParams()));
    EXPECT_EQ(u->ProfileID, 0);

    s->ApplyToTask(u);
    EXPECT_EQ(u->ProfileID, 12);
    EXPECT_EQ(u->EncodeParams()->GetParams()[ewVideoCodec], StrToFourCC("Xvid"));
    EXPECT_EQ(u->EncodeParams()->GetParams()[ewHeight], 480u);
    // Zero settings leave codecs and rates alone but always write size and frame rate.
    uint32_t* ur = u->EncodeParams()->GetParams();
    s->VideoFourCC = 0;
    s->AudioBitrate = 0;
    s->VideoWidth = 0;
    s->VideoFrameRate = 0;
    s->ApplyToTask(u);
    EXPECT_EQ(ur[ewVideoCodec], StrToFourCC("Xvid"));
    EXPECT_EQ(ur[ewAudioBitrate], 128u);
    EXPECT_EQ(ur[ewWidth], 0u);
    EXPECT_DOUBLE_EQ(u->EncodeParams()->GetFrameRate(), 0.0);
}

TEST_F(TaskTest, CustomSettingsRoundTripThroughTheConfiguration) {
    std::string dir = media::test::MakeTempFolder("tasks-ini");
    SetAppFolderOverride(dir);
    InitMainConfig();
    TCustomProfileSettings s;
    s.FormatId = 3;
    s.VideoFourCC = StrToFourCC("H264");
    s.VideoBitrate = 2500;
    s.VideoFrameRate = 23.976;
    s.VideoWidth = 1280;
    s.VideoHeight = 720;
    s.AudioFourCC = StrToFourCC("AAC ");
    s.AudioBitrate = 192;
    s.AudioSampleRate = 48000;
    s.Channels = 6;
    s.SaveToConfig();
    TCustomProfileSettings back;
    back.LoadFromConfig();
    EXPECT_EQ(back.FormatId, 3);
    EXPECT_EQ(back.VideoFourCC, s.VideoFourCC);
    EXPECT_EQ(back.VideoBitrate, 2500);
    EXPECT_DOUBLE_EQ(back.VideoFrameRate, 23.976);
    EXPECT_EQ(back.VideoWidth, 1280);
    EXPECT_EQ(back.VideoHeight, 720);
    EXPECT_EQ(back.AudioFourCC, s.AudioFourCC);
    EXPECT_EQ(back.AudioBitrate, 192);
    EXPECT_EQ(back.AudioSampleRate, 48000);
    EXPECT_EQ(back.Channels, 6);
    EXPECT_EQ(IniReadInteger(MainConfig.FileName, "Output", "VideoFourCC", 0),
              static_cast<int32_t>(StrToFourCC("H264")));
    // Missing keys keep the current values; a missing format reads 0.
    std::ofstream(MainConfig.FileName) << "[Output]\nVideoBitrate=99\n";
    back.LoadFromConfig();
    EXPECT_EQ(back.FormatId, 0);
    EXPECT_EQ(back.VideoBitrate, 99);
    EXPECT_EQ(back.Channels, 6);
    FinalizeMainConfig();
    SetAppFolderOverride("");
    media::test::RemoveFolder(dir);
}

TEST_F(TaskTest, EstimateFlagsMissingStreamsOnlyInTheCopy) {
    TMediaTaskMgr mgr;
    auto* sound = AddFileTask(mgr, TFixture::AudioOnly);
    auto* film = AddFileTask(mgr, TFixture::Long);
    for (TMediaTask* t : {static_cast<TMediaTask*>(sound), static_cast<TMediaTask*>(film)}) {
        SetFormat(t, "MMP4", "H264", "AAC ");
        t->EncodeParams()->GetParams()[ewVideoBitrate] = 1000000;
        t->EncodeParams()->GetParams()[ewAudioBitrate] = 128000;
    }
    int64_t audioOnly = sound->EstimateOutputSize();
    int64_t both = film->EstimateOutputSize();
    EXPECT_GT(audioOnly, 0);
    EXPECT_GT(both, audioOnly * 3); // six seconds with pictures against two without
    EXPECT_EQ(sound->EncodeParams()->GetParams()[ewNoVideo], 0u);
    EXPECT_EQ(sound->EncodeParams()->GetParams()[ewNoAudio], 0u);
}

TEST_F(TaskTest, EncoderChainsOfTasks) {
    TMediaTaskMgr mgr;
    std::string dir = media::test::MakeTempFolder("tasks-enc");
    mgr.OutputFolder = dir;
    auto* t = AddFileTask(mgr, TFixture::Mp4);
    t->OutputName = "copy.mp4";
    SetFormat(t, "COPY");
    std::unique_ptr<TMediaEncoder> copy = t->CreateEncoder();
    ASSERT_TRUE(copy && copy->Created());
    // Stream copy: decoders go straight to the encoder.
    EXPECT_NE(dynamic_cast<TVideoDecoder*>(copy->Video()), nullptr);
    EXPECT_EQ(t->GetSource()->VideoDecoderParams[dpwStreamCopy], 0xFFFFFFFFu);
    copy.reset();

    SetFormat(t, "MMP4");
    t->OutputName = "out.mp4";
    std::unique_ptr<TMediaEncoder> enc = t->CreateEncoder();
    ASSERT_TRUE(enc && enc->Created());
    auto* processed = dynamic_cast<TMediaProcessEncoder*>(enc.get());
    ASSERT_NE(processed, nullptr);
    EXPECT_NE(processed->VideoProcessor(), nullptr);
    EXPECT_EQ(t->GetSource()->VideoDecoderParams[dpwStreamCopy], 0u);
    EXPECT_EQ(enc->Record()[ewWidth], 320u); // the source's size in the record sent
    EXPECT_EQ(enc->Record()[ewVideoCodec], StrToFourCC("H264"));
    EXPECT_EQ(t->EncodeParams()->GetParams()[ewWidth], 0u); // the task keeps its zero
    enc.reset();
    media::test::RemoveFolder(dir);
}

// ---- edit parameters ---------------------------------------------------------------------------------

TEST(EditParams, PositionsAreFractionsOfTheOutput) {
    TMediaTaskMgr mgr;
    auto* t = AddRoot(mgr, 1);
    TMediaTaskEditParams* e = t->GetEditParams();
    EXPECT_EQ(e->Volume, 100);
    EXPECT_EQ(e->CropMode, 1);
    EXPECT_EQ(e->TextFont()->Size, 36);
    EXPECT_EQ(e->WatermarkFont()->Color, 0xFFFFFFu);
    e->SetWatermarkPosition({80, 60});
    EXPECT_FLOAT_EQ(e->WatermarkPos.X, 0.25f);
    EXPECT_FLOAT_EQ(e->WatermarkPos.Y, 0.25f);
    // A new output size moves the overlay with it.
    t->EncodeParams()->GetParams()[ewWidth] = 640;
    t->EncodeParams()->GetParams()[ewHeight] = 480;
    EXPECT_EQ(e->GetWatermarkPosition(), (TPoint{160, 120}));
    e->SetWatermarkSize({64, 48});
    EXPECT_EQ(e->GetWatermarkSize(), (TPoint{64, 48}));
    e->SetTextPosition({320, 400});
    EXPECT_EQ(e->GetTextPosition(), (TPoint{320, 400}));
    // Without an output size every position is 0.
    TMediaBaseTask bare(nullptr);
    bare.GetEditParams()->SetTextPosition({10, 20});
    EXPECT_FLOAT_EQ(bare.GetEditParams()->TextPos.X, 0);
    EXPECT_FLOAT_EQ(bare.GetEditParams()->TextPos.Y, 0);
    EXPECT_EQ(bare.GetEditParams()->GetTextPosition(), (TPoint{0, 0}));
    e->SetFlipFlags(2);
    EXPECT_FALSE(e->Flip1);
    EXPECT_TRUE(e->Flip2);
    e->SetTextFont(nullptr); // changes nothing
    EXPECT_EQ(e->TextFont()->Size, 36);
}

TEST(EditParams, RecordsForTheLibraries) {
    TMediaTaskMgr mgr;
    auto* t = AddRoot(mgr, 1);
    t->GetSource()->VideoDecoderParams[dpwSubtitle] = 0x21;
    TMediaTaskEditParams* e = t->GetEditParams();
    TSubPictureRecord off = e->BuildSubPictureRecord();
    EXPECT_TRUE(std::all_of(reinterpret_cast<uint8_t*>(&off), reinterpret_cast<uint8_t*>(&off) + 324,
                            [](uint8_t b) { return b == 0; }));
    e->TextLayerEnabled = true;
    e->TextTransparency = 30;
    e->SubtitleValue = 5;
    e->SetTextPosition({32, 200});
    TFontDescription font;
    font.Name = std::string(200, 'F');
    font.Size = 20;
    font.Color = 0x00336699;
    font.Style = FontStyleSet({engine::fsBold, engine::fsItalic});
    e->SetTextFont(&font);
    struct TCase {
        uint8_t Mode;
        uint32_t NoSubtitle;
        bool Text;
    };
    for (TCase c : {TCase{0, 0xFFFFFFFFu, false}, TCase{1, 0, true}, TCase{2, 0xFFFFFFFFu, true}}) {
        e->SubtitleMode = c.Mode;
        TSubPictureRecord r = e->BuildSubPictureRecord();
        EXPECT_EQ(r.SubtitleID, 0x21u);
        EXPECT_EQ(r.NoSubtitle, c.NoSubtitle);
        EXPECT_EQ(r.Opacity, 70);
        EXPECT_EQ(r.FontSize, c.Text ? 20 : 0);
        EXPECT_EQ(r.Color, c.Text ? 0x00336699u : 0u);
        EXPECT_EQ(r.FontStyle, c.Text ? 3u : 0u);
        EXPECT_EQ(r.Value, c.Text ? 5 : 0);
        EXPECT_EQ(r.X, c.Text ? 32 : 0);
        EXPECT_EQ(r.Y, c.Text ? 200 : 0);
        // A long font name is cut so its terminator fits.
        EXPECT_EQ(r.FontName[126], c.Text ? u'F' : 0);
        EXPECT_EQ(r.FontName[127], 0);
    }
    e->WatermarkText = std::string(1500, 'w');
    e->WatermarkFont()->Name = "Sans";
    TTextImageRecord text = e->BuildTextImageRecord();
    EXPECT_EQ(text.Text[1022], u'w');
    EXPECT_EQ(text.Text[1023], 0);
    EXPECT_EQ(text.FontName[0], u'S');
    EXPECT_EQ(text.Size, 36);
    EXPECT_EQ(text.Color, 0xFFFFFFu);
}

TEST_F(TaskTest, WatermarksAreBuiltOnlyWhenThereIsSomethingToShow) {
    TMediaTaskMgr mgr;
    auto* t = AddRoot(mgr, 1);
    TMediaTaskEditParams* e = t->GetEditParams();
    e->WatermarkFile = FixturePath(TFixture::RedPng);
    EXPECT_EQ(e->GetWatermarkImage(), nullptr); // off
    e->SetWatermarkEnabled(true);
    ASSERT_NE(e->GetWatermarkImage(), nullptr);
    EXPECT_EQ(e->GetWatermarkImage()->GetWidth(), 64);
    e->WatermarkTransparency = 25;
    e->SetWatermarkSize({160, 120});
    TWatermarkRecord r = e->BuildWatermarkRecord();
    EXPECT_EQ(r.BitmapInfo, e->GetWatermarkImage()->Handle());
    EXPECT_FLOAT_EQ(r.Right, 0.5f);
    EXPECT_EQ(r.Opacity, 75);
    // A copy of the cached picture goes with Assign.
    TMediaBaseTask other(mgr.Tasks());
    other.GetEditParams()->Assign(e);
    ASSERT_NE(other.GetEditParams()->GetWatermarkImage(), nullptr);
    EXPECT_NE(other.GetEditParams()->GetWatermarkImage(), e->GetWatermarkImage());

    // A text watermark with an empty text gives no picture and an all-zero record.
    e->ClearWatermarkImage();
    e->WatermarkKind = wkText;
    EXPECT_EQ(e->GetWatermarkImage(), nullptr);
    TWatermarkRecord zero = e->BuildWatermarkRecord();
    EXPECT_TRUE(std::all_of(reinterpret_cast<uint8_t*>(&zero), reinterpret_cast<uint8_t*>(&zero) + 28,
                            [](uint8_t b) { return b == 0; }));
    e->WatermarkText = "Hello";
    ASSERT_NE(e->GetWatermarkImage(), nullptr);
    EXPECT_GT(e->GetWatermarkImage()->GetWidth(), 0);
    // A picture file that is not there gives nothing either.
    e->ClearWatermarkImage();
    e->WatermarkKind = wkPicture;
    e->WatermarkFile = "/nonexistent/mark.png";
    EXPECT_EQ(e->GetWatermarkImage(), nullptr);
}

TEST_F(TaskTest, EditParametersChangeTheDecodedPicture) {
    TMediaTaskMgr mgr;
    auto* t = AddFileTask(mgr, TFixture::Mp4);
    ASSERT_TRUE(t->GetSource()->Loaded);
    TFrame plain = ProcessedFrame(t, nullptr);
    ASSERT_EQ(plain.Width, 320);

    // Upside down: each row comes from the mirrored row.
    TMediaTaskEditParams* e = t->GetEditParams();
    e->SetFlipFlags(2);
    TFrame flipped = ProcessedFrame(t, e);
    ASSERT_EQ(flipped.Height, 240);
    EXPECT_TRUE(IsUpsideDown(flipped, plain));

    // A red picture watermark over the top-left quarter.
    e->SetFlipFlags(0);
    e->SetWatermarkEnabled(true);
    e->WatermarkFile = FixturePath(TFixture::RedPng);
    e->SetWatermarkPosition({0, 0});
    e->SetWatermarkSize({160, 120});
    TFrame marked = ProcessedFrame(t, e);
    const uint8_t* inside = marked.At(80, 60);
    EXPECT_GT(inside[2], 200);
    EXPECT_LT(inside[1], 60);
    EXPECT_LT(inside[0], 60);
    EXPECT_LT(PixelDiff(marked.At(240, 180), plain.At(240, 180)), 30); // outside: unchanged
}
