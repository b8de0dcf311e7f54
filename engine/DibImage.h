#pragma once
// A bitmap of the bitmap library, and the text library's rendering of a text record.
#include "engine/MediaInterfaces.h"
#include "media/text/TextLibrary.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

namespace engine {

class TDibImage {
public:
    // Loads the bitmap library (raising when it does not load) and wraps the handle.
    TDibImage(uint32_t handle, THandleOwnership ownership);
    ~TDibImage();
    TDibImage(const TDibImage&) = delete;
    TDibImage& operator=(const TDibImage&) = delete;

    static std::unique_ptr<TDibImage> CreateEmpty();
    // The image comes back even when the file does not load (it is then empty).
    static std::unique_ptr<TDibImage> CreateFromFile(const std::string& fileName);
    static std::unique_ptr<TDibImage> CreateFromFile32(const std::string& fileName);
    bool LoadFromFile(const std::string& fileName);
    bool LoadFromFile32(const std::string& fileName);
    // A copy; null when the copy fails.
    std::unique_ptr<TDibImage> Clone() const;

    const void* GetBitmapInfo() const;
    const void* GetBits() const;
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    uint32_t Handle() const { return FHandle; }
    bool Owns() const { return FOwns; }

private:
    uint32_t FHandle = 0;
    bool FOwns = false;
};

// The 2368-byte text record: text (UTF-16, 1024 units), font name (UTF-16, 128 units at
// 2048), colour at 2304, size at 2308, style bits at 2312.
using TTextImageRecord = media::TTextRecord;

// Fills a zeroed record; texts are cut so their terminator fits (1023 and 127 characters).
void FillTextImageRecord(TTextImageRecord& rec, const std::string& text, const std::string& fontName,
                         uint32_t color, int32_t size, uint32_t style);

// A bitmap handle of the text rendered, 0 when the entry is missing or rendering fails.
uint32_t RenderNormalText(const TTextImageRecord& record);

// Font styles as the text library's style bits: bold 1, italic 2, underline 4, strike-out 8.
enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = uint8_t; // a set: bit n is TFontStyle n
constexpr TFontStyles FontStyleSet(std::initializer_list<TFontStyle> styles) {
    TFontStyles s = 0;
    for (TFontStyle f : styles)
        s |= static_cast<TFontStyles>(1u << f);
    return s;
}
uint32_t FontStylesToTextStyle(TFontStyles styles);

} // namespace engine
