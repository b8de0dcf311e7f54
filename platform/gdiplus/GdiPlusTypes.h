#pragma once
// Types, statuses and identifiers of the imaging and anti-aliased drawing interface. Texts
// are UTF-8; lengths count bytes (-1: up to the NUL).
#include <cstdint>
#include <cstring>

#include "gdi/GdiTypes.h"

enum GpStatus : int {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20
};
using Status = GpStatus;

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0, Data3 = 0;
    uint8_t Data4[8] = {};
    bool operator==(const GUID& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
    bool operator!=(const GUID& o) const { return !(*this == o); }
};
using CLSID = GUID;

constexpr GUID MakeGuid(uint32_t a, uint16_t b, uint16_t c, uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3,
                        uint8_t d4, uint8_t d5, uint8_t d6, uint8_t d7) {
    return GUID{a, b, c, {d0, d1, d2, d3, d4, d5, d6, d7}};
}
#define VC_IMGFMT(n)                                                                                         \
    MakeGuid(0xb96b3ca0u + (n), 0x0728, 0x11d3, 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e)
inline constexpr GUID ImageFormatUndefined = VC_IMGFMT(9);
inline constexpr GUID ImageFormatMemoryBMP = VC_IMGFMT(0xa);
inline constexpr GUID ImageFormatBMP = VC_IMGFMT(0xb);
inline constexpr GUID ImageFormatEMF = VC_IMGFMT(0xc);
inline constexpr GUID ImageFormatWMF = VC_IMGFMT(0xd);
inline constexpr GUID ImageFormatJPEG = VC_IMGFMT(0xe);
inline constexpr GUID ImageFormatPNG = VC_IMGFMT(0xf);
inline constexpr GUID ImageFormatGIF = VC_IMGFMT(0x10);
inline constexpr GUID ImageFormatTIFF = VC_IMGFMT(0x11);
inline constexpr GUID ImageFormatEXIF = VC_IMGFMT(0x12);
inline constexpr GUID ImageFormatIcon = VC_IMGFMT(0x15);
#undef VC_IMGFMT
inline constexpr GUID FrameDimensionTime =
    MakeGuid(0x6aedbd6d, 0x3fb5, 0x418a, 0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72);
inline constexpr GUID FrameDimensionResolution =
    MakeGuid(0x84236f7b, 0x3bd3, 0x428f, 0x8d, 0xab, 0x4e, 0xa1, 0x43, 0x9c, 0xa3, 0x15);
inline constexpr GUID FrameDimensionPage =
    MakeGuid(0x7462dc86, 0x6180, 0x4c7e, 0x8e, 0x3f, 0xee, 0x73, 0x33, 0xa7, 0xa4, 0x83);
#define VC_ENC(n) MakeGuid(0x557cf400u + (n), 0x1a04, 0x11d3, 0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e)
inline constexpr CLSID EncoderClsidBMP = VC_ENC(0);
inline constexpr CLSID EncoderClsidJPEG = VC_ENC(1);
inline constexpr CLSID EncoderClsidGIF = VC_ENC(2);
inline constexpr CLSID EncoderClsidTIFF = VC_ENC(5);
inline constexpr CLSID EncoderClsidPNG = VC_ENC(6);
inline constexpr CLSID EncoderClsidICO = VC_ENC(7);
#undef VC_ENC
inline constexpr GUID EncoderQuality =
    MakeGuid(0x1d5be4b5, 0xfa4a, 0x452d, 0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb);
inline constexpr GUID EncoderTransformation =
    MakeGuid(0x8d0eb2d1, 0xa58e, 0x4ea8, 0xaa, 0x14, 0x10, 0x80, 0x74, 0xb7, 0xb6, 0xf9);

using ARGB = uint32_t;
using PixelFormat = int32_t;
enum : PixelFormat {
    PixelFormatUndefined = 0,
    PixelFormatDontCare = 0,
    PixelFormatIndexed = 0x10000,
    PixelFormatGDI = 0x20000,
    PixelFormatAlpha = 0x40000,
    PixelFormatPAlpha = 0x80000,
    PixelFormat1bppIndexed = 0x30101,
    PixelFormat4bppIndexed = 0x30402,
    PixelFormat8bppIndexed = 0x30803,
    PixelFormat16bppGrayScale = 0x101004,
    PixelFormat16bppRGB555 = 0x21005,
    PixelFormat16bppRGB565 = 0x21006,
    PixelFormat16bppARGB1555 = 0x61007,
    PixelFormat24bppRGB = 0x21808,
    PixelFormat32bppRGB = 0x22009,
    PixelFormat32bppARGB = 0x26200A,
    PixelFormat32bppPARGB = 0xE200B,
    PixelFormat48bppRGB = 0x10300C,
    PixelFormat64bppARGB = 0x34400D,
    PixelFormat64bppPARGB = 0x1A400E
};
inline int GetPixelFormatSize(PixelFormat f) {
    return (f >> 8) & 0xFF;
}

enum : uint32_t {
    ImageFlagsNone = 0,
    ImageFlagsScalable = 1,
    ImageFlagsHasAlpha = 2,
    ImageFlagsHasTranslucent = 4,
    ImageFlagsPartiallyScalable = 8,
    ImageFlagsColorSpaceRGB = 0x10,
    ImageFlagsColorSpaceCMYK = 0x20,
    ImageFlagsColorSpaceGRAY = 0x40,
    ImageFlagsColorSpaceYCBCR = 0x80,
    ImageFlagsColorSpaceYCCK = 0x100,
    ImageFlagsHasRealDPI = 0x1000,
    ImageFlagsHasRealPixelSize = 0x2000,
    ImageFlagsReadOnly = 0x10000,
    ImageFlagsCaching = 0x20000
};
enum : uint32_t { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };
enum : uint32_t { PaletteFlagsHasAlpha = 1, PaletteFlagsGrayScale = 2, PaletteFlagsHalftone = 4 };

struct GpRect {
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
};
struct GpRectF {
    float X = 0, Y = 0, Width = 0, Height = 0;
};
struct GpPointF {
    float X = 0, Y = 0;
};

struct BitmapData {
    uint32_t Width = 0, Height = 0;
    int32_t Stride = 0;
    ::PixelFormat PixelFormat = 0;
    void* Scan0 = nullptr;
    uintptr_t Reserved = 0;
};

struct ColorPalette {
    uint32_t Flags = 0;
    uint32_t Count = 0;
    ARGB Entries[1];
};

struct PropertyItem {
    uint32_t id = 0;
    uint32_t length = 0; // bytes of value
    uint16_t type = 0;
    void* value = nullptr;
};
enum : uint32_t { PropertyTagFrameDelay = 0x5100, PropertyTagLoopCount = 0x5101 };
enum : uint16_t { PropertyTagTypeByte = 1, PropertyTagTypeShort = 3, PropertyTagTypeLong = 4 };

struct EncoderParameter {
    GUID Guid;
    uint32_t NumberOfValues = 0;
    uint32_t Type = 0;
    void* Value = nullptr;
};
struct EncoderParameters {
    uint32_t Count = 0;
    EncoderParameter Parameter[1];
};
enum : uint32_t { EncoderParameterValueTypeLong = 4 };
enum : uint32_t {
    EncoderValueTransformRotate90 = 13,
    EncoderValueTransformRotate180 = 14,
    EncoderValueTransformRotate270 = 15,
    EncoderValueTransformFlipHorizontal = 16,
    EncoderValueTransformFlipVertical = 17
};

struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const char* CodecName = nullptr;
    const char* FormatDescription = nullptr;
    const char* FilenameExtension = nullptr;
    const char* MimeType = nullptr;
};

struct ColorMatrix {
    float m[5][5] = {};
};
enum ColorMatrixFlags {
    ColorMatrixFlagsDefault = 0,
    ColorMatrixFlagsSkipGrays = 1,
    ColorMatrixFlagsAltGray = 2
};
enum ColorAdjustType { ColorAdjustTypeDefault = 0, ColorAdjustTypeBitmap = 1 };

enum GpUnit {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6
};
using Unit = GpUnit;
enum GpMatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };
using MatrixOrder = GpMatrixOrder;
enum InterpolationMode {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7
};
enum SmoothingMode {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4
};
enum PixelOffsetMode {
    PixelOffsetModeInvalid = -1,
    PixelOffsetModeDefault = 0,
    PixelOffsetModeHighSpeed = 1,
    PixelOffsetModeHighQuality = 2,
    PixelOffsetModeNone = 3,
    PixelOffsetModeHalf = 4
};
enum TextRenderingHint {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit = 1,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAliasGridFit = 3,
    TextRenderingHintAntiAlias = 4,
    TextRenderingHintClearTypeGridFit = 5
};
enum CompositingMode { CompositingModeSourceOver = 0, CompositingModeSourceCopy = 1 };
enum CombineMode {
    CombineModeReplace = 0,
    CombineModeIntersect = 1,
    CombineModeUnion = 2,
    CombineModeXor = 3,
    CombineModeExclude = 4,
    CombineModeComplement = 5
};
enum DashStyle {
    DashStyleSolid = 0,
    DashStyleDash = 1,
    DashStyleDot = 2,
    DashStyleDashDot = 3,
    DashStyleDashDotDot = 4,
    DashStyleCustom = 5
};
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };
enum FontStyle {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8
};
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
enum StringTrimming {
    StringTrimmingNone = 0,
    StringTrimmingCharacter = 1,
    StringTrimmingWord = 2,
    StringTrimmingEllipsisCharacter = 3,
    StringTrimmingEllipsisWord = 4,
    StringTrimmingEllipsisPath = 5
};
enum : int32_t {
    StringFormatFlagsDirectionRightToLeft = 1,
    StringFormatFlagsDirectionVertical = 2,
    StringFormatFlagsNoFitBlackBox = 4,
    StringFormatFlagsDisplayFormatControl = 0x20,
    StringFormatFlagsNoFontFallback = 0x400,
    StringFormatFlagsMeasureTrailingSpaces = 0x800,
    StringFormatFlagsNoWrap = 0x1000,
    StringFormatFlagsLineLimit = 0x2000,
    StringFormatFlagsNoClip = 0x4000
};
enum HotkeyPrefix { HotkeyPrefixNone = 0, HotkeyPrefixShow = 1, HotkeyPrefixHide = 2 };

using GraphicsState = uint32_t;
using GraphicsContainer = uint32_t;

struct GpImage;
using GpBitmap = GpImage;
struct GpGraphics;
struct GpPen;
struct GpBrush;
using GpSolidFill = GpBrush;
struct GpFontFamily;
struct GpFont;
struct GpStringFormat;
struct GpPath;
struct GpImageAttributes;
struct GpMatrix;
using GpFontCollection = void;

using GetThumbnailImageAbort = int (*)(void*);
using DrawImageAbort = int (*)(void*);

constexpr ARGB MakeARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}
