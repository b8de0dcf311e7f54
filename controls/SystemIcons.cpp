#include "controls/SystemIcons.h"

#include "controls/ThumbThread.h"
#include "shell/FileIcons.h"
#include "vcl/Bitmap.h"
#include "vcl/ImgList.h"

namespace {
constexpr int SmallSize = 16, LargeSize = 32;

// The picture fitted into a transparent square of that size; false when it cannot be read.
bool LoadIcon(const std::string& File, int Size, TBitmap& Out) {
    TThumbResult r;
    TThumbThread::DecodePicture({0, File, Size, Size}, r);
    if (r.Failed) return false;
    Out.SetPixelFormat(pf32bit);
    Out.SetSize(Size, Size);
    int ox = (Size - r.Width) / 2, oy = (Size - r.Height) / 2;
    for (int y = 0; y < Size; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(Out.ScanLine(y));
        for (int x = 0; x < Size; ++x) {
            int sx = x - ox, sy = y - oy;
            bool in = sx >= 0 && sy >= 0 && sx < r.Width && sy < r.Height;
            line[x] = in ? r.Pixels[static_cast<size_t>(sy) * r.Width + sx] : 0;
        }
    }
    return true;
}
} // namespace

TSystemIcons::TSystemIcons()
    : FSmall(std::make_unique<TImageList>(nullptr)), FLarge(std::make_unique<TImageList>(nullptr)) {
    FSmall->SetWidth(SmallSize);
    FSmall->SetHeight(SmallSize);
    FLarge->SetWidth(LargeSize);
    FLarge->SetHeight(LargeSize);
}

TSystemIcons::~TSystemIcons() = default;

int TSystemIcons::IndexOf(const std::string& FileName) {
    if (auto it = FByFile.find(FileName); it != FByFile.end()) return it->second;
    std::string small = shell::FileIconPath(FileName, SmallSize),
                large = shell::FileIconPath(FileName, LargeSize);
    int index = -1;
    if (!small.empty() && !large.empty()) {
        std::string key = small + "\n" + large;
        if (auto it = FByIcon.find(key); it != FByIcon.end()) {
            index = it->second;
        } else {
            TBitmap s, l;
            if (LoadIcon(small, SmallSize, s) && LoadIcon(large, LargeSize, l)) {
                index = FSmall->Add(&s, nullptr);
                FLarge->Add(&l, nullptr);
            }
            FByIcon[key] = index;
        }
    }
    FByFile[FileName] = index;
    return index;
}
