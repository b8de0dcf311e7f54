#include "engine/DibImage.h"

#include "engine/MediaTables.h"
#include "media/imageproc/ImageProc.h"
#include "rtl/SysUtils.h"

#include <cstring>

namespace engine {

namespace {
template <typename Fn> Fn DI(TImageProcEntry e) {
    return ImageProcTable.Entry<Fn>(e);
}
} // namespace

TDibImage::TDibImage(uint32_t handle, THandleOwnership ownership)
    : FHandle(handle), FOwns(ownership == THandleOwnership::Owned) {
    LoadImageProc();
}

TDibImage::~TDibImage() {
    if (FHandle && FOwns)
        if (auto destroy = DI<decltype(&media::imageproc::DIDestroy)>(diDestroy)) destroy(FHandle);
}

std::unique_ptr<TDibImage> TDibImage::CreateEmpty() {
    LoadImageProc();
    auto create = DI<decltype(&media::imageproc::DICreate)>(diCreate);
    return std::make_unique<TDibImage>(create ? create() : 0, THandleOwnership::Owned);
}

std::unique_ptr<TDibImage> TDibImage::CreateFromFile(const std::string& fileName) {
    auto image = CreateEmpty();
    image->LoadFromFile(fileName);
    return image;
}

std::unique_ptr<TDibImage> TDibImage::CreateFromFile32(const std::string& fileName) {
    auto image = CreateEmpty();
    image->LoadFromFile32(fileName);
    return image;
}

bool TDibImage::LoadFromFile(const std::string& fileName) {
    auto f = DI<decltype(&media::imageproc::DILoadImage)>(diLoadImage);
    return f && f(FHandle, fileName.c_str()) != 0;
}

bool TDibImage::LoadFromFile32(const std::string& fileName) {
    auto f = DI<decltype(&media::imageproc::DILoadImage32B)>(diLoadImage32B);
    return f && f(FHandle, fileName.c_str()) != 0;
}

std::unique_ptr<TDibImage> TDibImage::Clone() const {
    auto copy = CreateEmpty();
    auto f = DI<decltype(&media::imageproc::DICopyImage)>(diCopyImage);
    if (!f || f(copy->FHandle, FHandle) == 0) return nullptr; // the empty copy is freed here
    return copy;
}

const void* TDibImage::GetBitmapInfo() const {
    auto f = DI<decltype(&media::imageproc::DIGetBitmapInfo)>(diGetBitmapInfo);
    return f ? f(FHandle) : nullptr;
}

const void* TDibImage::GetBits() const {
    auto f = DI<decltype(&media::imageproc::DIGetBits)>(diGetBits);
    return f ? f(FHandle) : nullptr;
}

int32_t TDibImage::GetWidth() const {
    auto f = DI<decltype(&media::imageproc::DIGetWidth)>(diGetWidth);
    return f ? f(FHandle) : 0;
}

int32_t TDibImage::GetHeight() const {
    auto f = DI<decltype(&media::imageproc::DIGetHeight)>(diGetHeight);
    return f ? f(FHandle) : 0;
}

void FillTextImageRecord(TTextImageRecord& rec, const std::string& text, const std::string& fontName,
                         uint32_t color, int32_t size, uint32_t style) {
    std::memset(&rec, 0, sizeof rec);
    // The fields hold 1024 and 128 units with the terminator: one character fewer.
    std::u16string t = Utf8ToUtf16(CutToUtf16Units(text, 1023));
    std::u16string f = Utf8ToUtf16(CutToUtf16Units(fontName, 127));
    std::memcpy(rec.Text, t.data(), t.size() * 2);
    std::memcpy(rec.FontName, f.data(), f.size() * 2);
    rec.Color = color;
    rec.Size = size;
    rec.Style = style;
}

uint32_t RenderNormalText(const TTextImageRecord& record) {
    LoadTextLib();
    auto f = TextTable.Entry<decltype(&media::text::GenerateNormalTextEx)>(txGenerateNormalTextEx);
    return f ? f(&record, 0, 0, 0) : 0;
}

uint32_t FontStylesToTextStyle(TFontStyles styles) {
    uint32_t bits = 0;
    if (styles & (1u << fsBold)) bits |= 1;
    if (styles & (1u << fsItalic)) bits |= 2;
    if (styles & (1u << fsUnderline)) bits |= 4;
    if (styles & (1u << fsStrikeOut)) bits |= 8;
    return bits;
}

} // namespace engine
