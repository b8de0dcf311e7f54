#include "engine/DibImage.h"
#include "engine/MediaDecoders.h"
#include "engine/MediaEncoders.h"
#include "engine/MediaLibs.h"
#include "engine/MediaProcessors.h"
#include "engine/MediaTables.h"
#include "media/core/HandleRegistry.h"
#include "rtl/SysUtils.h"
#include "tests/platform/media/common/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <fstream>

using namespace engine;
using namespace media::test;

namespace {

class MediaBindings : public ::testing::Test {
protected:
    void SetUp() override { SetMediaLibraryFolder(VC_PROGRAM_DIR); }
    void TearDown() override {
        UnloadDataProcess(); // tests swap this one for the stand-in
        SetMediaLibraryFolder("");
    }
};

TEncodeRecord Record(const char* format, const char* video, const char* audio) {
    TEncodeRecord r{};
    r[27] = StrToFourCC(format);
    r[0] = video ? StrToFourCC(video) : 0;
    r[18] = audio ? StrToFourCC(audio) : 0;
    r[24] = 16;
    return r;
}

double InfoRate(const uint32_t* info) {
    double d;
    std::memcpy(&d, info + 2, 8);
    return d;
}

} // namespace

TEST(FourCC, PadsCutsAndComesBack) {
    EXPECT_EQ(StrToFourCC("ts"), uint32_t('t' | 's' << 8 | ' ' << 16 | ' ' << 24));
    EXPECT_EQ(StrToFourCC(""), 0x20202020u);
    EXPECT_EQ(StrToFourCC("flvxyz"), StrToFourCC("flvx"));
    EXPECT_EQ(FourCCToStr(StrToFourCC("flv")), "flv ");
    EXPECT_EQ(FourCCToStr(StrToFourCC("COPY")), "COPY");
    EXPECT_EQ(FourCCToStr(0x00004241), std::string("AB\0\0", 4));
}

TEST_F(MediaBindings, MissingLibraryRaisesTheLoadError) {
    std::string dir = MakeTempFolder("libs");
    SetMediaLibraryFolder(dir);
    try {
        LoadConverter();
        FAIL() << "no exception";
    } catch (const EOSError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "QZ_Converter.so\r\nSystem Error.  Code: 2.\r\n" + SysErrorMessage(2));
        EXPECT_EQ(e.ErrorCode, 2u);
    }
    // A file that is no library: loading fails with another code.
    std::ofstream(dir + "/QZ_Converter.so") << "not a library";
    EXPECT_THROW(LoadConverter(), EOSError);
    EXPECT_EQ(ConverterTable.Handle.load(), nullptr);
    EXPECT_FALSE(TryLoadMediaLibrary(ConverterTable));
    // The decoder classes raise the same way.
    EXPECT_THROW(TVideoDecoder("x.mp4", 0, nullptr), EOSError);
    RemoveFolder(dir);
}

TEST_F(MediaBindings, MissingEntriesAnswerZeroAndCropFallsBack) {
    SetMediaLibraryFolder(VC_FAKE_MEDIA_DIR);
    ASSERT_TRUE(LoadDataProcess());
    void* module = DataProcessTable.Handle.load();
    ASSERT_TRUE(LoadDataProcess()); // a second load keeps the first
    EXPECT_EQ(DataProcessTable.Handle.load(), module);
    EXPECT_EQ(DataProcessTable.Entries[dpSetCropEx], nullptr);
    EXPECT_NE(DataProcessTable.Entries[dpSetCrop], nullptr);

    struct TFakeDecoder : TMediaInterfacedObject, IVideoDecoder {
        uint32_t GetHandle() override { return 5; }
        const uint32_t* GetInfo() override { return nullptr; }
    };
    TIntf<TFakeDecoder> dec(new TFakeDecoder);
    {
        TIntf<TVideoMediaProcessor> p(new TVideoMediaProcessor(dec.Get(), nullptr, -1.0));
        EXPECT_EQ(p->GetHandle(), 77u);
        EXPECT_EQ(dec->RefCount(), 2); // the processor holds its decoder
        p->SetCrop({1, 2, 3, 4}, 2);
        auto* calls = static_cast<int32_t*>(dlsym(module, "FakeCalls"));
        auto* rect = static_cast<int32_t*>(dlsym(module, "FakeLastRect"));
        EXPECT_EQ(*calls, 5);
        EXPECT_EQ(rect[3], 4);
        // Entries the library lacks do nothing.
        p->SetBrightness(10);
        EXPECT_FALSE(p->SetSubPicEx(nullptr, 100));
        EXPECT_FALSE(p->SaveSnapshot("/tmp/none.jpg", 1, 0));
    }
    EXPECT_EQ(dec->RefCount(), 1);
}

TEST_F(MediaBindings, DecodersReportTheirStreamsAndCountReferences) {
    std::string file = FixturePath(TFixture::Mp4);
    TDecoderParams params{};
    TIntf<TVideoDecoder> v(new TVideoDecoder(file, 0, params.data()));
    TIntf<TAudioDecoder> a(new TAudioDecoder(file, 0, params.data()));
    ASSERT_NE(v->GetHandle(), 0u);
    ASSERT_NE(a->GetHandle(), 0u);
    EXPECT_EQ(&v->Library(), &DecMgrTable);
    EXPECT_EQ(DecMgrTable.Initialised.load(), 1);
    EXPECT_EQ(v->GetInfo()[0], 320u);
    EXPECT_EQ(v->GetInfo()[1], 240u);
    EXPECT_DOUBLE_EQ(InfoRate(v->GetInfo()), 25.0);
    EXPECT_EQ(a->GetInfo()[0], 44100u);
    EXPECT_EQ(v->RefCount(), 1);
    // A file that does not open: handle 0, nothing raised.
    TIntf<TVideoDecoder> none(new TVideoDecoder("/nowhere/missing.mp4", 0, nullptr));
    EXPECT_EQ(none->GetHandle(), 0u);
}

TEST_F(MediaBindings, FlashFilesUseTheSecondTable) {
    EXPECT_TRUE(IsFlashFile("clip.SWF"));
    EXPECT_FALSE(IsFlashFile("clip.swf.avi"));
    TIntf<TVideoDecoder> flash(new TVideoDecoder("/nowhere/clip.SWF", 0, nullptr));
    EXPECT_EQ(&flash->Library(), &SWFDecoderTable);
    EXPECT_NE(SWFDecoderTable.Handle.load(), nullptr);
    TIntf<TVideoDecoder> plain(new TVideoDecoder("/nowhere/clip.swf.avi", 0, nullptr));
    EXPECT_EQ(&plain->Library(), &DecMgrTable);
    TIntf<TVideoDecoder> movie(new TVideoDecoder(FixturePath(TFixture::Swf), 0, nullptr));
    EXPECT_EQ(&movie->Library(), &SWFDecoderTable);
    ASSERT_NE(movie->GetHandle(), 0u);
    EXPECT_EQ(movie->GetInfo()[0], 320u);
}

TEST_F(MediaBindings, DVDDecoderTellsItsSourceBeforeGoing) {
    struct TSource {
        TDVDDecoder* Seen = nullptr;
        void Forget(TDVDDecoder* d) { Seen = d; }
    } source;
    TDVDDecoder* raw = new TDVDDecoder("/nowhere/VIDEO_TS", nullptr, nullptr);
    raw->OnRelease = MakeEvent<&TSource::Forget>(&source);
    {
        TIntf<IVideoDecoder> video(raw->Video());
        TIntf<IAudioDecoder> audio(raw->Audio());
        EXPECT_EQ(raw->RefCount(), 2);     // one count for both faces
        EXPECT_EQ(video->GetHandle(), 0u); // no DVD decoding yet
    }
    EXPECT_EQ(source.Seen, raw);
}

TEST_F(MediaBindings, ProcessorOverThePlayersHandleLeavesItAlive) {
    std::string file = FixturePath(TFixture::Mp4);
    TIntf<TVideoDecoder> v(new TVideoDecoder(file, 0, nullptr));
    TIntf<TVideoMediaProcessor> owned(new TVideoMediaProcessor(v.Get(), nullptr, -1.0));
    uint32_t handle = owned->GetHandle();
    ASSERT_NE(handle, 0u);
    {
        TIntf<TVideoMediaProcessor> wrapped(
            TVideoMediaProcessor::CreateFromHandle(handle, THandleOwnership::Borrowed));
        wrapped->SetFlipFlag(3);
        EXPECT_EQ(wrapped->FlipFlags(), 3u);
    }
    EXPECT_NE(media::LookupHandle(handle), nullptr);
    owned.Reset();
    EXPECT_EQ(media::LookupHandle(handle), nullptr);
}

TEST(CalcRelativeRect, FractionsOfTheOutput) {
    TRelativeRect r = CalcRelativeRect(10, 20, 30, 40, 100, 200);
    EXPECT_FLOAT_EQ(r.Left, 0.1f);
    EXPECT_FLOAT_EQ(r.Top, 0.1f);
    EXPECT_FLOAT_EQ(r.Right, 0.4f);
    EXPECT_FLOAT_EQ(r.Bottom, 0.3f);
    TRelativeRect z = CalcRelativeRect(10, 20, 30, 40, 0, 0);
    EXPECT_EQ(z.Left + z.Top + z.Right + z.Bottom, 0.0f);
}

TEST_F(MediaBindings, StreamCopyChainPassesTheDecodersStraightThrough) {
    std::string file = FixturePath(TFixture::Mp4);
    TDecoderParams params{};
    SetStreamCopyFlag(params.data(), true);
    EXPECT_EQ(params[4], 0xFFFFFFFFu);
    TIntf<TVideoDecoder> v(new TVideoDecoder(file, 0, params.data()));
    TIntf<TAudioDecoder> a(new TAudioDecoder(file, 0, params.data()));
    TEncodeRecord rec = Record("COPY", nullptr, nullptr);
    std::string dir = MakeTempFolder("chain");
    TEncoderChainTarget target{rec.data(), 0, 0, 1, dir + "/copy.mkv", nullptr};
    auto enc = BuildEncoderChain({v.Get(), a.Get(), 25.0, 320, 240}, target);
    ASSERT_TRUE(enc->Created());
    EXPECT_EQ(enc->Video(), v.Get());
    EXPECT_EQ(enc->Audio(), a.Get());
    EXPECT_EQ(dynamic_cast<TMediaProcessEncoder*>(enc.get()), nullptr);
    enc.reset();
    EXPECT_EQ(v->RefCount(), 1); // the encoder let go
    RemoveFolder(dir);
}

TEST_F(MediaBindings, FlashFormatsKeepTheirFrameRateOthersTheSources) {
    std::string file = FixturePath(TFixture::Mp4);
    struct TCase {
        const char* Format;
        double RecordRate;
        double Expected;
    };
    for (const TCase& c : {TCase{"flv ", 15.0, 15.0}, TCase{"avm2", 0.0, 25.0}, TCase{"MMP4", 15.0, 25.0}}) {
        TIntf<TVideoDecoder> v(new TVideoDecoder(file, 0, nullptr));
        TIntf<TAudioDecoder> a(new TAudioDecoder(file, 0, nullptr));
        TEncodeRecord rec = Record(c.Format, nullptr, nullptr);
        SetRecordFrameRate(rec.data(), c.RecordRate);
        ASSERT_TRUE(FillMissingCodecs(rec.data()));
        EXPECT_NE(rec[0], 0u);
        EXPECT_NE(rec[18], 0u);
        int applied = 0;
        TEncoderChainTarget target{
            rec.data(), 0, 0, 1, "/tmp/unused.out", [&](TVideoMediaProcessor* vp, TAudioMediaProcessor* ap) {
                applied += (vp != nullptr) + (ap != nullptr);
            }};
        auto enc = BuildEncoderChain({v.Get(), a.Get(), 25.0, 320, 240}, target);
        auto* pe = dynamic_cast<TMediaProcessEncoder*>(enc.get());
        ASSERT_NE(pe, nullptr) << c.Format;
        EXPECT_EQ(applied, 2);
        EXPECT_DOUBLE_EQ(InfoRate(pe->VideoProcessor()->GetInfo()), c.Expected) << c.Format;
        // The encoder gets the source's size for the task's zeros; the task keeps its zeros.
        EXPECT_EQ(enc->Record()[1], 320u);
        EXPECT_EQ(enc->Record()[2], 240u);
        EXPECT_EQ(rec[1], 0u);
        EXPECT_DOUBLE_EQ(GetRecordFrameRate(enc->Record().data()), c.RecordRate ? c.RecordRate : 25.0);
    }
}

TEST_F(MediaBindings, FillMissingCodecsUsesTheCatalogue) {
    TEncodeRecord r = Record("MMP4", nullptr, nullptr);
    EXPECT_TRUE(FillMissingCodecs(r.data()));
    EXPECT_EQ(FourCCToStr(r[0]), "H264");
    EXPECT_EQ(FourCCToStr(r[18]), "AAC ");
    TEncodeRecord unknown = Record("ZZZZ", nullptr, nullptr);
    EXPECT_FALSE(FillMissingCodecs(unknown.data()));
    EXPECT_EQ(unknown[0], 0u);
    TEncodeRecord full = Record("MMP4", "FMP4", "MP3 ");
    EXPECT_FALSE(FillMissingCodecs(full.data()));
    EXPECT_NE(EncMgrTable.Manager.load(), 0u);
    UnloadEncMgr();
    EXPECT_EQ(EncMgrTable.Manager.load(), 0u);
    EXPECT_EQ(GetEncFormatTable(), nullptr);
}

TEST_F(MediaBindings, EstimateComesFromTheEncoderLibrary) {
    EXPECT_EQ(QEGetEstimateDiskSpaceEx(nullptr, 1.0), 0u); // not loaded: 0
    LoadConverter();
    TEncodeRecord r = Record("WAV ", nullptr, "PCM ");
    r[19] = 44100;
    r[20] = 2;
    r[25] = 0xFFFFFFFF;
    uint64_t bytes = QEGetEstimateDiskSpaceEx(r.data(), 10.0);
    EXPECT_NEAR(static_cast<double>(bytes), 44100.0 * 4 * 10, 44100.0 * 4 * 10 * 0.05);
}

TEST(TextRecord, TextsAreCutToLeaveRoomForTheTerminator) {
    TTextImageRecord rec;
    FillTextImageRecord(rec, std::string(2000, 'a'), std::string(300, 'f'), 0xFFFFFF, 36, 3);
    EXPECT_EQ(rec.Text[1022], u'a');
    EXPECT_EQ(rec.Text[1023], 0);
    EXPECT_EQ(rec.FontName[126], u'f');
    EXPECT_EQ(rec.FontName[127], 0);
    EXPECT_EQ(rec.Size, 36);
}

TEST(FontStyles, BecomeTextStyleBits) {
    EXPECT_EQ(FontStylesToTextStyle(FontStyleSet({fsBold, fsItalic})), 3u);
    EXPECT_EQ(FontStylesToTextStyle(FontStyleSet({fsBold, fsItalic, fsUnderline, fsStrikeOut})), 15u);
    EXPECT_EQ(FontStylesToTextStyle(0), 0u);
}

TEST_F(MediaBindings, UnloadAllFreesEveryLoadedLibrary) {
    RegisterMediaTableUnloads();
    EnsureDecoderManager(DecMgrTable);
    LoadConverter();
    UnloadAllMediaLibraries();
    EXPECT_EQ(DecMgrTable.Handle.load(), nullptr);
    EXPECT_EQ(DecMgrTable.Initialised.load(), 0);
    EXPECT_EQ(ConverterTable.Handle.load(), nullptr);
    EXPECT_EQ(ConverterTable.Entries[ceCreate], nullptr);
}
