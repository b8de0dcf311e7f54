// One image decoder (VC_FUZZ_DECODER), and the encoders on what it gives.
#include <cstdint>
#include <vector>

#include "gdiplus/Codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size > (1 << 20)) return 0;
    GpImage* img = VC_FUZZ_DECODER(Data, Size);
    if (!img) return 0;
    std::vector<uint8_t> out;
    if (img->Width() * static_cast<int64_t>(img->Height()) <= 4096) {
        EncodePng(img, out);
        EncodeBmp(img, out);
    }
    GdipDisposeImage(img);
    return 0;
}
