// The lazy side of media/still/Still.h: "VcStill.so" is looked for beside this library (the
// program folder, or the build's), by absolute path, once.
#include <dlfcn.h>

#include <mutex>
#include <string>

#include "media/still/Still.h"

namespace media {

namespace {
TVcDecodeStill BindDecodeStill() {
    Dl_info self{};
    if (!dladdr(reinterpret_cast<const void*>(&BindDecodeStill), &self) || !self.dli_fname) return nullptr;
    std::string path = self.dli_fname;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return nullptr; // only an absolute path is loaded
    path.replace(slash + 1, std::string::npos, "VcStill.so");
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return lib ? reinterpret_cast<TVcDecodeStill>(dlsym(lib, "VcDecodeStill")) : nullptr;
}
} // namespace

bool DecodeStill(const std::string& FileName, double AtFraction, int Width, int Height, TStillFit Fit,
                 TStill& Still) {
    static std::once_flag once;
    static TVcDecodeStill decode = nullptr;
    std::call_once(once, [] { decode = BindDecodeStill(); });
    if (!decode || Width <= 0 || Height <= 0) return false;
    Still.Pixels.assign(static_cast<size_t>(Width) * Height, 0);
    int32_t w = 0, h = 0;
    if (!decode(FileName.c_str(), AtFraction, Width, Height, Fit, Still.Pixels.data(), &w, &h)) return false;
    Still.Width = w;
    Still.Height = h;
    Still.Pixels.resize(static_cast<size_t>(w) * h);
    return true;
}

} // namespace media
