#include "VideoProcessor.h"

#include "Dib.h"
#include "FileDecoder.h"
#include "PictureShape.h"
#include "rtl/OwnTempFile.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace media::ff {

namespace {

std::atomic<uint64_t> ChainBuilds{0};

std::string Num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

int NormalAngle(int32_t degrees) {
    return ((degrees % 360) + 360) % 360;
}

const char* ScaleFlags(int32_t interpolation) {
    switch (interpolation) {
    case 0:
        return "bilinear";
    case 2:
        return "lanczos";
    case 3:
        return "neighbor";
    default:
        return "bicubic";
    }
}

// The crop rectangle within a picture of w by h; false when it takes the whole picture or
// makes no sense.
bool CropWithin(const int32_t* c, int w, int h, int& x, int& y, int& cw, int& ch) {
    int l = std::max(0, c[0]), t = std::max(0, c[1]), r = std::min(w, c[2]), b = std::min(h, c[3]);
    if (r - l < 2 || b - t < 2) return false;
    if (l == 0 && t == 0 && r == w && b == h) return false;
    x = l;
    y = t;
    cw = r - l;
    ch = b - t;
    return true;
}

// What the crop and the turn leave of a picture: its size and sample aspect. A picture of
// non-square pixels turned by an odd angle is first scaled to square pixels (SquareWidth).
struct TEditedShape {
    int CropX = 0, CropY = 0, CropW = 0, CropH = 0;
    bool Cropped = false;
    int SquareWidth = 0; // 0: no square step
    int Width = 0, Height = 0;
    AVRational Sar{1, 1};
};

int Even(double v) {
    return std::max(2, static_cast<int>(std::lround(v / 2)) * 2);
}

TEditedShape EditedShape(int w, int h, AVRational sar, const TVideoSettings& s) {
    TEditedShape e;
    e.CropW = w;
    e.CropH = h;
    e.Cropped = CropWithin(s.Crop, w, h, e.CropX, e.CropY, e.CropW, e.CropH);
    w = e.CropW;
    h = e.CropH;
    e.Sar = SaneAspect(sar);
    int a = NormalAngle(s.Rotation);
    if (a == 90 || a == 270) {
        std::swap(w, h);
        e.Sar = av_inv_q(e.Sar);
    } else if (a != 0 && a != 180) {
        if (av_cmp_q(e.Sar, AVRational{1, 1}) != 0) {
            w = e.SquareWidth = Even(w * av_q2d(e.Sar));
            e.Sar = {1, 1};
        }
        double rad = a * M_PI / 180.0;
        int rw = static_cast<int>(std::lround(std::fabs(w * std::cos(rad)) + std::fabs(h * std::sin(rad))));
        int rh = static_cast<int>(std::lround(std::fabs(w * std::sin(rad)) + std::fabs(h * std::cos(rad))));
        w = rw;
        h = rh;
    }
    e.Width = w;
    e.Height = h;
    return e;
}

// The output's size and sample aspect: the size asked for, else the edited picture's own.
void OutputGeometry(const TEditedShape& e, const TVideoSettings& s, int& w, int& h, AVRational& sar) {
    w = e.Width;
    h = e.Height;
    sar = e.Sar;
    if (s.Size.Width > 0 && s.Size.Height > 0) {
        w = s.Size.Width;
        h = s.Size.Height;
        sar = SaneAspect(s.OutputAspect);
    }
}

// The size in output pixels a picture of the edited shape takes inside the output: as large as
// fits (letterbox) or as small as covers it (fill), its display shape kept.
void FitSize(const TEditedShape& e, const TVideoSettings& s, int& fw, int& fh) {
    const int W = s.Size.Width, H = s.Size.Height;
    const AVRational out = SaneAspect(s.OutputAspect);
    const double dw = e.Width * av_q2d(e.Sar), dh = e.Height; // as shown
    const double tw = W * av_q2d(out), th = H;
    const double k = s.Size.CropMode == cmFill ? std::max(tw / dw, th / dh) : std::min(tw / dw, th / dh);
    fw = Even(dw * k / av_q2d(out));
    fh = Even(dh * k);
    if (s.Size.CropMode == cmFill) {
        fw = std::max(fw, W);
        fh = std::max(fh, H);
    } else {
        fw = std::min(fw, W);
        fh = std::min(fh, H);
    }
}

// The effect the list's entry names. Emboss keeps the relief alone: the picture's
// differences on mid grey, without colour.
void AddEffect(TFilterChain& chain, uint32_t flag, const AVFrame* like) {
    switch (flag) {
    case efGray:
        chain.Add("hue", {{"s", "0"}});
        break;
    case efEmboss:
        chain.Add("format", {{"pix_fmts", "gray"}});
        chain.Add("convolution", {{"0m", "-1 -1 0 -1 0 1 0 1 1"}, {"0bias", "128"}});
        if (const char* own = av_get_pix_fmt_name(static_cast<AVPixelFormat>(like->format)))
            chain.Add("format", {{"pix_fmts", own}});
        break;
    case efNegative:
        chain.Add("negate", {});
        break;
    case efOldFilm: // sepia, grain and darkened corners
        chain.Add("colorchannelmixer", {{"rr", "0.393"},
                                        {"rg", "0.769"},
                                        {"rb", "0.189"},
                                        {"gr", "0.349"},
                                        {"gg", "0.686"},
                                        {"gb", "0.168"},
                                        {"br", "0.272"},
                                        {"bg", "0.534"},
                                        {"bb", "0.131"}});
        chain.Add("noise", {{"alls", "12"}, {"allf", "t"}});
        chain.Add("vignette", {});
        break;
    default:
        break;
    }
}

// How much a preview's output may be scaled down: as small as still gives the box a pixel for
// each of its own in both directions, however the view fits, stretches or covers it with the
// output (outW by outH pixels of sar); 1 without a box.
double PreviewScale(const TVideoSettings& s, int outW, int outH, AVRational sar) {
    const int boxW = s.ViewBox[0], boxH = s.ViewBox[1];
    if (boxW <= 0 || boxH <= 0 || outW <= 0 || outH <= 0) return 1;
    const double a = av_q2d(SaneAspect(sar));
    const double k =
        std::max(static_cast<double>(boxW) / outW, static_cast<double>(boxH) / outH) * std::max(a, 1 / a);
    return std::min(k, 1.0);
}

// Pictures for an encoder are made at the size it takes: a 4:2:0 picture of an odd size
// cannot be made (the chain would give nothing), and the encoder would squeeze it again.
void SettleSize(TVideoSettings& s, TPictureLayout layout) {
    if (layout == TPictureLayout::Source) EvenPictureSize(s.Size.Width, s.Size.Height);
}

std::string Ratio(AVRational r) {
    return std::to_string(r.num) + "/" + std::to_string(r.den);
}

} // namespace

TVideoProcessor::TVideoProcessor(std::shared_ptr<TVideoStage> input, const TVideoSizeRecord* size,
                                 double frameRate, TPictureLayout layout)
    : FInput(std::move(input)), FLayout(layout) {
    if (size) FSettings.Size = *size;
    SettleSize(FSettings, FLayout);
    FSettings.FrameRate = frameRate;
}

TVideoSettings TVideoProcessor::Settings() {
    std::lock_guard<std::mutex> g(FLock);
    return FSettings;
}

const uint32_t* TVideoProcessor::Info() {
    std::lock_guard<std::mutex> g(FLock);
    TVideoInfo info{};
    if (FInput) std::memcpy(info.data(), FInput->Info(), sizeof info);
    TEditedShape e =
        EditedShape(static_cast<int>(info[viWidth]), static_cast<int>(info[viHeight]),
                    {static_cast<int>(info[viAspectNum]), static_cast<int>(info[viAspectDen])}, FSettings);
    int w, h;
    AVRational sar;
    OutputGeometry(e, FSettings, w, h, sar);
    info[viWidth] = static_cast<uint32_t>(w);
    info[viHeight] = static_cast<uint32_t>(h);
    if (FSettings.FrameRate > 0) SetInfoFrameRate(info, FSettings.FrameRate);
    info[viAspectNum] = static_cast<uint32_t>(sar.num);
    info[viAspectDen] = static_cast<uint32_t>(sar.den);
    FInfo = info;
    return FInfo.data();
}

// The pixel shape of the input pictures: the decoder's word, when the pictures carry none.
AVRational TVideoProcessor::SourceAspect() {
    if (!FInput) return {1, 1};
    const uint32_t* i = FInput->Info();
    return SaneAspect({static_cast<int>(i[viAspectNum]), static_cast<int>(i[viAspectDen])});
}

bool TVideoProcessor::Rebuild(const AVFrame* like, const TVideoSettings& full, bool mark) {
    ChainBuilds.fetch_add(1, std::memory_order_relaxed);
    // Deinterlacing an HD picture is the chain's heaviest step: it shares the picture out
    // among the run's threads as the ffmpeg program's does. A preview's chain (pictures for
    // drawing) shares out every step, its scaling too: it must keep up with the clock.
    bool deinterlace = full.Deinterlace && !(FInput && FInput->MarkedProgressive());
    const bool share = deinterlace || FLayout == TPictureLayout::Bgra;
    auto chain = std::make_unique<TFilterChain>(share ? TFilterThreads::Share : TFilterThreads::One);
    if (!chain->BeginVideo(like)) return false;
    AVRational sar =
        like->sample_aspect_ratio.num > 0 ? SaneAspect(like->sample_aspect_ratio) : SourceAspect();
    TEditedShape e = EditedShape(like->width, like->height, sar, full);
    // The picture's size where the text is drawn, in full-size output pixels.
    int outW, outH;
    AVRational outSar;
    OutputGeometry(e, full, outW, outH, outSar);
    if (e.Cropped)
        chain->Add("crop", {{"x", std::to_string(e.CropX)},
                            {"y", std::to_string(e.CropY)},
                            {"w", std::to_string(e.CropW)},
                            {"h", std::to_string(e.CropH)},
                            {"exact", "1"}});
    // Pictures the source marks as whole frames are never deinterlaced.
    if (deinterlace) chain->Add("yadif", {});
    // A preview's box: when the output shows the cut (and whole-frame) picture smaller than
    // the source has it, the picture is scaled down at once to what the box shows, and the rest
    // of the chain works on the small one, with the output's sizes scaled alike. A source no
    // larger than shown goes through as a conversion takes it.
    TVideoSettings s = full;
    double k = PreviewScale(full, outW, outH, outSar);
    if (k < 1) {
        double shown = 1; // output pixels per pixel of the edited picture
        if (full.Size.Width > 0 && full.Size.Height > 0) {
            int fw = full.Size.Width, fh = full.Size.Height;
            if (full.Size.CropMode != cmStretch) FitSize(e, full, fw, fh);
            shown = std::max(static_cast<double>(fw) / e.Width, static_cast<double>(fh) / e.Height);
        }
        const double q = k * shown; // source pixels kept per source pixel
        if (q > 0.8) {
            k = 1;
        } else {
            const int sw = Even(e.CropW * q), sh = Even(e.CropH * q);
            chain->Add("scale",
                       {{"w", std::to_string(sw)}, {"h", std::to_string(sh)}, {"flags", "bilinear"}});
            // Shared colour samples would blur the small picture's colours more than the view's
            // scaling of a full one does: each pixel gets its own, in the same pass.
            const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(like->format));
            if (d && !(d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_ALPHA)) && d->nb_components == 3 &&
                (d->log2_chroma_w || d->log2_chroma_h))
                chain->Add("format", {{"pix_fmts", "yuv444p"}});
            std::fill(std::begin(s.Crop), std::end(s.Crop), 0);
            if (s.Size.Width > 0 && s.Size.Height > 0) {
                s.Size.Width = Even(full.Size.Width * k);
                s.Size.Height = Even(full.Size.Height * k);
            }
            e = EditedShape(sw, sh, sar, s);
        }
    }
    AddEffect(*chain, s.ExFilter, like);
    if (s.Flip & 1) chain->Add("hflip", {});
    if (s.Flip & 2) chain->Add("vflip", {});
    int a = NormalAngle(s.Rotation);
    if (a == 90)
        chain->Add("transpose", {{"dir", "clock"}});
    else if (a == 270)
        chain->Add("transpose", {{"dir", "cclock"}});
    else if (a == 180) {
        chain->Add("hflip", {});
        chain->Add("vflip", {});
    } else if (a != 0) {
        // The turn is drawn in square pixels, or a stored-narrow picture would shear.
        if (e.SquareWidth)
            chain->Add("scale", {{"w", std::to_string(e.SquareWidth)},
                                 {"h", std::to_string(e.CropH)},
                                 {"flags", ScaleFlags(s.Size.Interpolation)}});
        chain->Add("rotate", {{"angle", Num(a * M_PI / 180.0)}, {"ow", "rotw(a)"}, {"oh", "roth(a)"}});
    }
    // The picture is adjusted before it is fitted: the bars a letterbox adds stay black.
    if (s.Brightness || s.Contrast || s.Saturation)
        chain->Add("eq", {{"brightness", Num(std::clamp(s.Brightness, -100, 100) / 100.0)},
                          {"contrast", Num(1.0 + std::clamp(s.Contrast, -100, 100) / 100.0)},
                          {"saturation", Num(1.0 + std::clamp(s.Saturation, -100, 100) / 100.0)}});
    if (s.Size.Width > 0 && s.Size.Height > 0) {
        std::string w = std::to_string(s.Size.Width), h = std::to_string(s.Size.Height);
        const char* flags = ScaleFlags(s.Size.Interpolation);
        if (s.Size.CropMode == cmStretch) {
            chain->Add("scale", {{"w", w}, {"h", h}, {"flags", flags}});
        } else {
            int fw, fh;
            FitSize(e, s, fw, fh);
            chain->Add("scale", {{"w", std::to_string(fw)}, {"h", std::to_string(fh)}, {"flags", flags}});
            if (s.Size.CropMode == cmFill)
                chain->Add("crop", {{"w", w}, {"h", h}});
            else
                chain->Add("pad", {{"w", w}, {"h", h}, {"x", "(ow-iw)/2"}, {"y", "(oh-ih)/2"}});
        }
        chain->Add("setsar", {{"sar", Ratio(SaneAspect(s.OutputAspect))}});
    } else {
        chain->Add("setsar", {{"sar", Ratio(e.Sar)}});
    }
    std::string style = s.SubtitleStyle;
    if (s.TextPlaced)
        style += (style.empty() ? "" : ",") + TextPlacementStyle(s.TextPos[0], s.TextPos[1], outW, outH);
    TFilterChain::TOptions text;
    bool styled = true;
    if (!s.SubtitleFile.empty()) {
        text = {{"filename", s.SubtitleFile}};
        if (!s.SubtitleCharset.empty()) text.emplace_back("charenc", s.SubtitleCharset);
    } else if (uint32_t id = s.SubtitleStreamID ? s.SubtitleStreamID : FInput->SelectedSubtitleID()) {
        // The text layer's stream with its style, else the subtitle chosen with the source.
        std::string source = FInput->SourceFileName();
        int ordinal = FInput->SubtitleOrdinal(id);
        if (!source.empty() && ordinal >= 0)
            text = {{"filename", source}, {"stream_index", std::to_string(ordinal)}};
        styled = s.SubtitleStreamID != 0;
    }
    if (!text.empty()) {
        // Letters are drawn for the picture as shown: on wide or narrow pixels the renderer
        // is told the shown size, or its letters would come out stretched.
        // A preview scaled down gives the full size too: the letters keep their share of it.
        if (av_cmp_q(outSar, AVRational{1, 1}) != 0 || k < 1)
            text.emplace_back("original_size",
                              std::to_string(Even(outW * av_q2d(outSar))) + "x" + std::to_string(outH));
        TFilterChain::TOptions withStyle = text;
        withStyle.emplace_back("force_style", style);
        if (!styled || !chain->Add("subtitles", withStyle)) chain->Add("subtitles", text);
    }
    if (s.FrameRate > 0) chain->Add("fps", {{"fps", Num(s.FrameRate)}});
    bool bgra = FLayout == TPictureLayout::Bgra || mark;
    const char* layout = bgra ? "bgra" : av_get_pix_fmt_name(static_cast<AVPixelFormat>(like->format));
    if (!layout || !chain->Add("format", {{"pix_fmts", layout}})) return false;
    if (!chain->Finish(true)) return false;
    FFrameByFrame = chain->FrameByFrame();
    FChain = std::move(chain);
    FChainW = like->width;
    FChainH = like->height;
    FChainFormat = like->format;
    return true;
}

bool TVideoProcessor::NextFrame(TFramePtr& frame) {
    if (!FInput) return false;
    if (!frame) frame = NewFrame();
    bool got = PullThroughChain(
        FChain, FInputDone, frame.get(), [&](TFramePtr& in) { return FInput->NextFrame(in); },
        [&](const AVFrame* in) {
            TVideoSettings settings;
            bool mark;
            uint64_t generation;
            {
                std::lock_guard<std::mutex> g(FLock);
                if (FChain && FChainGeneration == FGeneration && FChainW == in->width &&
                    FChainH == in->height && FChainFormat == in->format)
                    return true;
                settings = FSettings;
                mark = !FWatermark.Bgra.empty();
                generation = FGeneration;
            }
            // Built outside the lock: the setters (the interface thread) never wait for a chain.
            FChain.reset();
            if (!Rebuild(in, settings, mark)) return false;
            FChainGeneration = generation;
            return true;
        });
    if (!got) return false;
    BlendWatermark(frame.get());
    std::lock_guard<std::mutex> g(FLock);
    FLast.reset(av_frame_clone(frame.get()));
    return true;
}

bool TVideoProcessor::Seek(double seconds) {
    if (!FInput || !FInput->Seek(seconds)) return false;
    FChain.reset();
    FInputDone = false;
    return true;
}

void TVideoProcessor::PutCrop(const int32_t* rect, const int32_t* mode) {
    int32_t crop[4] = {0, 0, 0, 0};
    if (rect) std::memcpy(crop, rect, sizeof crop);
    std::lock_guard<std::mutex> g(FLock);
    // The same crop again keeps the chain: a frame dragged in place asks many times.
    const bool same =
        std::memcmp(FSettings.Crop, crop, sizeof crop) == 0 && (!mode || FSettings.Size.CropMode == *mode);
    if (same) return;
    std::memcpy(FSettings.Crop, crop, sizeof crop);
    if (mode) FSettings.Size.CropMode = *mode;
    Changed();
}

void TVideoProcessor::SetCrop(const int32_t* rect) {
    PutCrop(rect, nullptr);
}

void TVideoProcessor::SetCrop(const int32_t* rect, int32_t mode) {
    PutCrop(rect, &mode);
}

#define VC_SETTER(Name, Field, Type)                                                                         \
    void TVideoProcessor::Name(Type v) {                                                                     \
        std::lock_guard<std::mutex> g(FLock);                                                                \
        if (FSettings.Field != v) {                                                                          \
            FSettings.Field = v;                                                                             \
            Changed();                                                                                       \
        }                                                                                                    \
    }
VC_SETTER(SetBrightness, Brightness, int32_t)
VC_SETTER(SetContrast, Contrast, int32_t)
VC_SETTER(SetSaturation, Saturation, int32_t)
VC_SETTER(SetExFilter, ExFilter, uint32_t)
VC_SETTER(SetFlip, Flip, uint32_t)
VC_SETTER(SetRotation, Rotation, int32_t)
VC_SETTER(SetDeinterlace, Deinterlace, int32_t)
#undef VC_SETTER

void TVideoProcessor::SetViewBox(int32_t width, int32_t height) {
    width = std::max(0, width);
    height = std::max(0, height);
    std::lock_guard<std::mutex> g(FLock);
    if (FSettings.ViewBox[0] == width && FSettings.ViewBox[1] == height) return;
    FSettings.ViewBox[0] = width;
    FSettings.ViewBox[1] = height;
    Changed();
}

void TVideoProcessor::SetOutputAspect(AVRational sar) {
    std::lock_guard<std::mutex> g(FLock);
    sar = SaneAspect(sar);
    if (av_cmp_q(FSettings.OutputAspect, sar) != 0) {
        FSettings.OutputAspect = sar;
        Changed();
    }
}

void TVideoProcessor::SetWatermark(const void* bitmapInfo, const void* bits, int32_t opacity,
                                   const float* rect) {
    TWatermark w;
    w.Bgra = DibToBgra(static_cast<const TBitmapInfoHeader*>(bitmapInfo), bits, w.Width, w.Height);
    if (!w.Bgra.empty()) w.Bgra.resize(w.Bgra.size() + TDib::ScaleMargin); // swscale reads past the end
    w.Opacity = std::clamp(opacity, 0, 100);
    if (rect)
        for (int i = 0; i < 4; ++i)
            w.Rect[i] = std::isfinite(rect[i]) ? std::clamp(rect[i], 0.0f, 1.0f) : 0.0f;
    std::lock_guard<std::mutex> g(FLock);
    if (FWatermark.Bgra.empty() != w.Bgra.empty()) Changed(); // blending needs BGRA pictures
    FWatermark = std::move(w);
    ++FWatermarkVersion;
    FMarkGeneration = 0; // rescale on next use
}

std::string SubPictureStyle(const uint8_t* record, int32_t opacity) {
    int alpha = (100 - std::clamp(opacity, 0, 100)) * 255 / 100; // the style counts transparency
    char buf[160];
    if (!record) {
        std::snprintf(buf, sizeof buf, "PrimaryColour=&H%02X000000", alpha);
        return buf;
    }
    int32_t styleWord;
    std::memcpy(&styleWord, record + 4, 4);
    if (styleWord != SubPictureRecordStyle) return std::string();
    // Only letters, digits and blanks of the font name: the style text is a list of
    // "Name=value" pairs, which other characters could extend.
    std::string font;
    for (char c : GetUtf16(record + 8, 128))
        if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ') font += c;
    int32_t size;
    uint32_t color;
    std::memcpy(&size, record + 264, 4);
    std::memcpy(&color, record + 272, 4);
    if (size <= 0 || size > 400) size = 24;
    uint32_t bgr = color & 0xFFFFFF; // the record's 0x00BBGGRR is the style's order too
    std::snprintf(buf, sizeof buf, "FontSize=%d,PrimaryColour=&H%02X%06X", size, alpha, bgr);
    std::string style = buf;
    if (!font.empty()) style = "FontName=" + font + "," + style;
    uint32_t bits;
    std::memcpy(&bits, record + 268, 4);
    static const char* const styleNames[] = {"Bold", "Italic", "Underline", "StrikeOut"}; // bits 1, 2, 4, 8
    for (int i = 0; i < 4; ++i)
        style += std::string(",") + styleNames[i] + (bits & (1u << i) ? "=-1" : "=0");
    return style;
}

std::string TextPlacementStyle(int32_t x, int32_t y, int width, int height) {
    // The script's own resolution becomes the picture's, so margins and sizes count in
    // output pixels. A forced style reads the alignment in the older numbering, whatever the
    // script's type: there 5 is top-left (7, top-left in the newer one, is top-right).
    x = std::clamp(x, 0, std::max(width - 1, 0));
    y = std::clamp(y, 0, std::max(height - 1, 0));
    char buf[128];
    std::snprintf(buf, sizeof buf, "PlayResX=%d,PlayResY=%d,Alignment=5,MarginL=%d,MarginR=0,MarginV=%d",
                  width, height, x, y);
    return buf;
}

void TVideoProcessor::SetSubPicture(const void* record, int32_t opacity) {
    std::lock_guard<std::mutex> g(FLock);
    uint32_t id = 0;
    if (record) {
        FSubPicture.assign(static_cast<const uint8_t*>(record), static_cast<const uint8_t*>(record) + 324);
        std::memcpy(&id, record, 4);
    } else {
        FSubPicture.clear();
    }
    FSubPictureOpacity = std::clamp(opacity, 0, 100);
    std::string style = SubPictureStyle(record ? FSubPicture.data() : nullptr, FSubPictureOpacity);
    if (id > 1024) id = 0; // not a stream of a file
    bool placed = false;
    int32_t pos[2] = {0, 0};
    if (record) {
        int32_t styleWord;
        std::memcpy(&styleWord, FSubPicture.data() + 4, 4);
        placed = styleWord == SubPictureRecordStyle;
        if (placed) std::memcpy(pos, FSubPicture.data() + 312, 8);
    }
    if (FSettings.SubtitleStreamID != id || FSettings.SubtitleStyle != style ||
        FSettings.TextPlaced != placed || FSettings.TextPos[0] != pos[0] || FSettings.TextPos[1] != pos[1]) {
        FSettings.SubtitleStreamID = id;
        FSettings.SubtitleStyle = style;
        FSettings.TextPlaced = placed;
        FSettings.TextPos[0] = pos[0];
        FSettings.TextPos[1] = pos[1];
        Changed();
    }
}

void TVideoProcessor::SetSubtitleFile(const std::string& file, int32_t opacity) {
    // Read outside the lock: a large file must not hold up the pictures.
    bool known;
    {
        std::lock_guard<std::mutex> g(FLock);
        known = FSettings.SubtitleFile == file;
    }
    const std::string charset = known || file.empty() ? std::string() : SubtitleFileCharset(file);
    std::lock_guard<std::mutex> g(FLock);
    FSubPictureOpacity = std::clamp(opacity, 0, 100);
    if (FSettings.SubtitleFile != file) {
        FSettings.SubtitleFile = file;
        FSettings.SubtitleCharset = charset;
        Changed();
    }
}

void TVideoProcessor::SetTextLayer(const std::string& file, const void* record, int32_t opacity) {
    if (record && !file.empty()) {
        std::array<uint8_t, 324> styleOnly;
        std::memcpy(styleOnly.data(), record, styleOnly.size());
        std::memset(styleOnly.data(), 0, 4); // the file is the text, not a stream of the source
        SetSubPicture(styleOnly.data(), opacity);
    } else {
        SetSubPicture(record, opacity);
    }
    SetSubtitleFile(file, opacity);
}

std::string SubtitleFileCharset(const std::string& fileName) {
    FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) return {};
    // The first megabyte tells: a Western text shows its accents early enough.
    std::string head(1 << 20, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    auto b = [&](size_t i) { return static_cast<unsigned char>(head[i]); };
    if (head.size() >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF))) return {};
    size_t i = 0;
    while (i < head.size()) {
        const unsigned char c = b(i);
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0) return "CP1252";
        if (i + static_cast<size_t>(n) >= head.size()) break; // cut inside a character by the limit
        for (int k = 1; k <= n; ++k)
            if ((b(i + k) >> 6) != 2) return "CP1252";
        i += static_cast<size_t>(n) + 1;
    }
    return {};
}

void TVideoProcessor::BlendWatermark(AVFrame* frame) {
    std::lock_guard<std::mutex> g(FLock);
    const TWatermark& w = FWatermark;
    if (w.Bgra.empty() || w.Opacity <= 0 || frame->format != AV_PIX_FMT_BGRA) return;
    int W = frame->width, H = frame->height;
    if (FMarkGeneration == 0 || FMarkOutW != W || FMarkOutH != H) {
        int x0 = static_cast<int>(std::lround(w.Rect[0] * W)),
            y0 = static_cast<int>(std::lround(w.Rect[1] * H));
        int x1 = static_cast<int>(std::lround(w.Rect[2] * W)),
            y1 = static_cast<int>(std::lround(w.Rect[3] * H));
        x0 = std::clamp(x0, 0, W);
        x1 = std::clamp(x1, 0, W);
        y0 = std::clamp(y0, 0, H);
        y1 = std::clamp(y1, 0, H);
        FMarkX = x0;
        FMarkY = y0;
        FMarkW = x1 - x0;
        FMarkH = y1 - y0;
        FScaledMark.clear();
        if (FMarkW > 0 && FMarkH > 0) {
            FScaledMark.resize(static_cast<size_t>(FMarkW) * FMarkH * 4 + TDib::ScaleMargin);
            SwsContext* sws = sws_getContext(w.Width, w.Height, AV_PIX_FMT_BGRA, FMarkW, FMarkH,
                                             AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (sws) {
                const uint8_t* src[4] = {w.Bgra.data(), nullptr, nullptr, nullptr};
                int srcStride[4] = {w.Width * 4, 0, 0, 0};
                uint8_t* dst[4] = {FScaledMark.data(), nullptr, nullptr, nullptr};
                int dstStride[4] = {FMarkW * 4, 0, 0, 0};
                sws_scale(sws, src, srcStride, 0, w.Height, dst, dstStride);
                sws_freeContext(sws);
            } else {
                FScaledMark.clear();
            }
        }
        FMarkGeneration = 1;
        FMarkOutW = W;
        FMarkOutH = H;
    }
    if (FScaledMark.empty() || av_frame_make_writable(frame) < 0) return;
    for (int y = 0; y < FMarkH; ++y) {
        uint8_t* d = frame->data[0] + static_cast<size_t>(FMarkY + y) * frame->linesize[0] + FMarkX * 4;
        const uint8_t* s = FScaledMark.data() + static_cast<size_t>(y) * FMarkW * 4;
        for (int x = 0; x < FMarkW; ++x, d += 4, s += 4) {
            int a = s[3] * w.Opacity; // 0..25500
            if (a == 0) continue;
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>((d[c] * (25500 - a) + s[c] * a + 12750) / 25500);
        }
    }
}

bool TVideoProcessor::SaveSnapshot(const std::string& fileName, int32_t format) {
    TFramePtr last;
    {
        std::lock_guard<std::mutex> g(FLock);
        const TFramePtr& from = FShown ? FShown : FLast;
        if (from) last.reset(av_frame_clone(from.get()));
    }
    return last && WritePicture(last.get(), fileName, format);
}

void TVideoProcessor::SetShownFrame(const AVFrame* frame) {
    TFramePtr copy(frame ? av_frame_clone(frame) : nullptr);
    std::lock_guard<std::mutex> g(FLock);
    FShown = std::move(copy);
}

void TVideoProcessor::FollowSettings(TVideoProcessor& other) {
    if (&other == this) return;
    TVideoSettings settings;
    TWatermark watermark;
    std::vector<uint8_t> subPicture;
    int32_t subPictureOpacity;
    uint64_t generation, watermarkVersion;
    {
        std::lock_guard<std::mutex> g(other.FLock);
        generation = other.FGeneration;
        watermarkVersion = other.FWatermarkVersion;
        {
            std::lock_guard<std::mutex> m(FLock);
            if (generation == FFollowedGeneration && watermarkVersion == FFollowedWatermark) return;
        }
        settings = other.FSettings;
        if (watermarkVersion != FFollowedWatermark) watermark = other.FWatermark;
        subPicture = other.FSubPicture;
        subPictureOpacity = other.FSubPictureOpacity;
    }
    std::lock_guard<std::mutex> g(FLock);
    FSettings = std::move(settings);
    SettleSize(FSettings, FLayout);
    FSubPicture = std::move(subPicture);
    FSubPictureOpacity = subPictureOpacity;
    if (watermarkVersion != FFollowedWatermark) {
        FWatermark = std::move(watermark);
        FMarkGeneration = 0;
    }
    FFollowedGeneration = generation;
    FFollowedWatermark = watermarkVersion;
    Changed();
}

uint64_t VideoChainBuilds() {
    return ChainBuilds.load(std::memory_order_relaxed);
}

bool TVideoProcessor::FrameByFrame() {
    return FFrameByFrame.load();
}

bool WritePicture(const AVFrame* frame, const std::string& fileName, int32_t format) {
    const AVCodec* enc = avcodec_find_encoder(format == 1 ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_BMP);
    if (!enc || !frame || frame->width <= 0 || frame->height <= 0) return false;
    AVPixelFormat pf = format == 1 ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_BGR24;
    TCodecContext cc(avcodec_alloc_context3(enc));
    cc->width = frame->width;
    cc->height = frame->height;
    cc->pix_fmt = pf;
    cc->time_base = {1, 25};
    cc->color_range = AVCOL_RANGE_JPEG;
    if (format == 1) {
        cc->flags |= AV_CODEC_FLAG_QSCALE;
        cc->global_quality = FF_QP2LAMBDA * 3;
    }
    if (avcodec_open2(cc.get(), enc, nullptr) < 0) return false;
    TFramePtr pic = NewFrame();
    pic->format = pf;
    pic->width = frame->width;
    pic->height = frame->height;
    if (av_frame_get_buffer(pic.get(), 0) < 0) return false;
    SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                     frame->width, frame->height, pf, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws) return false;
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, pic->data, pic->linesize);
    sws_freeContext(sws);
    pic->pts = 0;
    TPacketPtr pkt = NewPacket();
    if (avcodec_send_frame(cc.get(), pic.get()) < 0 || avcodec_send_frame(cc.get(), nullptr) < 0)
        return false;
    if (avcodec_receive_packet(cc.get(), pkt.get()) < 0) return false;
    TOwnTempFile tmp(fileName);
    return tmp.Valid() && tmp.Write(pkt->data, static_cast<size_t>(pkt->size)) && tmp.Commit();
}

} // namespace media::ff
