// The bitmap library: DIB bitmaps behind handles, loaded from picture files.
#include "ImageProc.h"
#include "media/ffcommon/Dib.h"

using namespace media;
using namespace media::ff;

namespace {
std::shared_ptr<TDib> Dib(uint32_t h) {
    return LookupAs<TDib>(h);
}
} // namespace

namespace media::imageproc {
extern "C" {

uint32_t DICreate() {
    return RegisterHandle(std::make_shared<TDib>());
}

void DIDestroy(uint32_t h) {
    if (Dib(h)) ReleaseHandle(h);
}

// 24 bits per pixel; nonzero on success. A failed load leaves the bitmap as it was.
int32_t DILoadImage(uint32_t h, const char* fileName) {
    auto d = Dib(h);
    return d && fileName && d->LoadFile(fileName, 24) ? 1 : 0;
}

// 32 bits per pixel with the picture's alpha.
int32_t DILoadImage32B(uint32_t h, const char* fileName) {
    auto d = Dib(h);
    return d && fileName && d->LoadFile(fileName, 32) ? 1 : 0;
}

// Copies a non-empty bitmap; nonzero on success.
int32_t DICopyImage(uint32_t target, uint32_t source) {
    auto t = Dib(target);
    auto s = Dib(source);
    if (!t || !s || s->Empty() || t == s) return 0;
    t->Assign(*s);
    return 1;
}

const void* DIGetBitmapInfo(uint32_t h) {
    auto d = Dib(h);
    return d && !d->Empty() ? d->Header() : nullptr;
}

const void* DIGetBits(uint32_t h) {
    auto d = Dib(h);
    return d ? d->Bits() : nullptr;
}

int32_t DIGetPitch(uint32_t h) {
    auto d = Dib(h);
    return d && !d->Empty() ? d->Pitch() : 0;
}

int32_t DIGetBitCount(uint32_t h) {
    auto d = Dib(h);
    return d && !d->Empty() ? d->BitCount() : 0;
}

int32_t DIGetWidth(uint32_t h) {
    auto d = Dib(h);
    return d && !d->Empty() ? d->Width() : 0;
}

int32_t DIGetHeight(uint32_t h) {
    auto d = Dib(h);
    return d && !d->Empty() ? d->Height() : 0;
}

int32_t DIGetBitmapInfoSize(uint32_t h) {
    return Dib(h) ? 40 : 0;
}

int32_t DIGetDataSize(uint32_t h) {
    auto d = Dib(h);
    return d ? static_cast<int32_t>(d->DataSize()) : 0;
}

} // extern "C"
} // namespace media::imageproc
