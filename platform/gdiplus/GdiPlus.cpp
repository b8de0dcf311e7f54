#include "GdiPlus.h"

const char* GdiplusStatusName(GpStatus s) {
    static const char* const kNames[] = {"GdiplusOk",
                                         "GdiplusGenericError",
                                         "GdiplusInvalidParameter",
                                         "GdiplusOutOfMemory",
                                         "GdiplusObjectBusy",
                                         "GdiplusInsufficientBuffer",
                                         "GdiplusNotImplemented",
                                         "GdiplusWin32Error",
                                         "GdiplusWrongState",
                                         "GdiplusAborted",
                                         "GdiplusFileNotFound",
                                         "GdiplusValueOverflow",
                                         "GdiplusAccessDenied",
                                         "GdiplusUnknownImageFormat",
                                         "GdiplusFontFamilyNotFound",
                                         "GdiplusFontStyleNotFound",
                                         "GdiplusNotTrueTypeFont",
                                         "GdiplusUnsupportedGdiplusVersion",
                                         "GdiplusNotInitialized",
                                         "GdiplusPropertyNotFound",
                                         "GdiplusPropertyNotSupported"};
    return s >= 0 && s < static_cast<int>(std::size(kNames)) ? kNames[s] : "GdiplusGenericError";
}
