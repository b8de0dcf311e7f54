#pragma once
// The imaging and anti-aliased drawing interface as one include, with the exception the
// picture classes raise for a failed status.
#include "GdiPlusTypes.h"
#include "Graphics.h"
#include "Image.h"
#include "rtl/SysUtils.h"

// "Gdiplus" and the status name, for example "GdiplusFileNotFound".
const char* GdiplusStatusName(GpStatus status);

class GDIPlusException : public Exception {
public:
    explicit GDIPlusException(GpStatus status) : Exception(GdiplusStatusName(status)), Status(status) {}
    const char* ClassName() const override { return "GDIPlusException"; }
    GpStatus Status;
};

// Raises GDIPlusException unless the status is Ok.
inline void GdipCheck(GpStatus status) {
    if (status != Ok) throw GDIPlusException(status);
}
