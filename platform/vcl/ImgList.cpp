// Image lists and their drag image.
#include "vcl/ImgList.h"

#include <algorithm>

#include "vcl/Controls.h"

TChangeLink::~TChangeLink() {
    if (Sender) Sender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
    if (OnChange) OnChange(Sender);
}

// The window that carries the drag image under the mouse: see-through for the mouse, above
// everything, slightly transparent.
class TDragImageWindow : public TCustomControl {
public:
    TDragImageWindow(TCustomImageList* List, int Index)
        : TCustomControl(nullptr), FList(List), FIndex(Index) {
        SetVisible(false);
        ControlStyle.Include(csOpaque);
    }

protected:
    void CreateParams(TCreateParams& P) override {
        TWinControl::CreateParams(P);
        P.Style = WS_POPUP;
        P.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_LAYERED;
        P.WndParent = nullptr;
        P.WinClassName = "TDragImageWindow";
    }
    void CreateWnd() override {
        TWinControl::CreateWnd();
        SetLayeredWindowAttributes(FHandle, 0, 0xC0, LWA_ALPHA);
    }
    void Paint() override {
        Canvas()->Brush()->SetColor(clFuchsia);
        Canvas()->FillRect(ClientRect());
        FList->Draw(Canvas(), 0, 0, FIndex, true);
    }

private:
    TCustomImageList* FList;
    int FIndex;
};

VC_DEFINE_ENUM(TDrawingStyle, "dsFocus", "dsSelected", "dsNormal", "dsTransparent")
VC_DEFINE_ENUM(TImageType, "itImage", "itMask")

VC_PUBLISH(TCustomImageList) {
    P.Prop("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).Default(16);
    P.Prop("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).Default(16);
    P.Prop("Masked", &TCustomImageList::Masked, &TCustomImageList::Masked).Default(1);
    P.Prop("BkColor", &TCustomImageList::BkColor, &TCustomImageList::BkColor)
        .Type(ColorTypeInfo())
        .Default(clNone);
    P.Prop("OnChange", &TCustomImageList::OnChange, &TCustomImageList::OnChange);
}
VC_PUBLISH(TImageList) {}

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::~TCustomImageList() {
    FDragWindow.reset();
    for (TChangeLink* l : FLinks)
        l->Sender = nullptr;
}

void TCustomImageList::SetWidth(int v) {
    if (v == FWidth || v <= 0) return;
    FWidth = v;
    Clear();
}

void TCustomImageList::SetHeight(int v) {
    if (v == FHeight || v <= 0) return;
    FHeight = v;
    Clear();
}

void TCustomImageList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count()) throw EInvalidOperation("Invalid image list index");
}

TCustomImageList::TImage TCustomImageList::FromBitmap(TBitmap* Image, int Left, TBitmap* Mask, bool UseColor,
                                                      TColor MaskColor) const {
    TBitmap src;
    src.Assign(Image);
    src.SetPixelFormat(pf32bit);
    std::unique_ptr<TBitmap> mask;
    if (Mask && !Mask->Empty()) {
        mask = std::make_unique<TBitmap>();
        mask->Assign(Mask);
        mask->SetPixelFormat(pf32bit);
    }
    int w = std::min(FWidth, src.Width() - Left), h = std::min(FHeight, src.Height());
    // Alpha of its own only when it varies; otherwise the image is opaque.
    bool partial = false, anyZero = false, anyFull = false;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = src.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            uint8_t a = row[(Left + x) * 4 + 3];
            partial |= a > 0 && a < 255;
            anyZero |= a == 0;
            anyFull |= a == 255;
        }
    }
    bool ownAlpha = partial || (anyZero && anyFull);
    COLORREF key = ColorToRGB(MaskColor);
    TImage img;
    img.Pixels.assign(static_cast<size_t>(FWidth) * FHeight, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = src.ScanLine(y);
        const uint8_t* mrow = mask && y < mask->Height() ? mask->ScanLine(y) : nullptr;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + (Left + x) * 4;
            uint32_t b = p[0], g = p[1], r = p[2], a = ownAlpha ? p[3] : 255;
            if (mrow && Left + x < mask->Width()) {
                const uint8_t* m = mrow + (Left + x) * 4;
                if (m[0] | m[1] | m[2]) a = 0;
            }
            if (UseColor && RGB(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)) == key) a = 0;
            img.Pixels[static_cast<size_t>(y) * FWidth + x] =
                (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
        }
    }
    return img;
}

int TCustomImageList::AddImages(TBitmap* Image, TBitmap* Mask, bool UseColor, TColor MaskColor) {
    if (!Image || Image->Empty()) return -1;
    int first = Count();
    int n = std::max(1, Image->Width() / FWidth);
    for (int i = 0; i < n; ++i)
        FImages.push_back(FromBitmap(Image, i * FWidth, Mask, UseColor, MaskColor));
    Change();
    return first;
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
    return AddImages(Image, Masked ? Mask : nullptr, false, 0);
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    return AddImages(Image, nullptr, Masked && MaskColor != clNone, MaskColor);
}

void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
    CheckIndex(Index);
    FImages[static_cast<size_t>(Index)] = FromBitmap(Image, 0, Masked ? Mask : nullptr, false, 0);
    Change();
}

void TCustomImageList::Delete(int Index) {
    CheckIndex(Index);
    FImages.erase(FImages.begin() + Index);
    for (int& o : FOverlays)
        if (o == Index)
            o = -1;
        else if (o > Index)
            --o;
    Change();
}

void TCustomImageList::Clear() {
    FImages.clear();
    for (int& o : FOverlays)
        o = -1;
    Change();
}

void TCustomImageList::Move(int CurIndex, int NewIndex) {
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    TImage img = std::move(FImages[static_cast<size_t>(CurIndex)]);
    FImages.erase(FImages.begin() + CurIndex);
    FImages.insert(FImages.begin() + NewIndex, std::move(img));
    Change();
}

uint32_t TCustomImageList::Pixel(int Index, int X, int Y) const {
    CheckIndex(Index);
    uint32_t p = FImages[static_cast<size_t>(Index)].Pixels[static_cast<size_t>(Y) * FWidth + X];
    uint32_t a = p >> 24;
    if (a == 0) return 0;
    auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

void TCustomImageList::GetBitmap(int Index, TBitmap* Image) {
    CheckIndex(Index);
    Image->SetPixelFormat(pf32bit);
    Image->SetSize(FWidth, FHeight);
    for (int y = 0; y < FHeight; ++y) {
        uint8_t* row = Image->ScanLine(y);
        for (int x = 0; x < FWidth; ++x) {
            uint32_t p = Pixel(Index, x, y);
            row[x * 4] = p & 0xFF;
            row[x * 4 + 1] = (p >> 8) & 0xFF;
            row[x * 4 + 2] = (p >> 16) & 0xFF;
            row[x * 4 + 3] = p >> 24;
        }
    }
}

void TCustomImageList::DrawImage(HDC DC, int X, int Y, const TImage& Img, bool Enabled) {
    TBitmap tmp;
    tmp.SetPixelFormat(pf32bit);
    tmp.SetSize(FWidth, FHeight);
    for (int y = 0; y < FHeight; ++y) {
        uint8_t* row = tmp.ScanLine(y);
        for (int x = 0; x < FWidth; ++x) {
            uint32_t p = Img.Pixels[static_cast<size_t>(y) * FWidth + x];
            uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (!Enabled) {
                // greyed: the brightness only, at half strength
                uint32_t l = (r * 30 + g * 59 + b * 11) / 100;
                r = g = b = l / 2;
                a /= 2;
            }
            row[x * 4] = static_cast<uint8_t>(b);
            row[x * 4 + 1] = static_cast<uint8_t>(g);
            row[x * 4 + 2] = static_cast<uint8_t>(r);
            row[x * 4 + 3] = static_cast<uint8_t>(a);
        }
    }
    BLENDFUNCTION bf;
    bf.BlendOp = AC_SRC_OVER;
    bf.SourceConstantAlpha = 255;
    bf.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(DC, X, Y, FWidth, FHeight, tmp.Canvas()->GetHandle(), 0, 0, FWidth, FHeight, bf);
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
    if (Index < 0 || Index >= Count()) return;
    if (BkColor != clNone) {
        Canvas->Brush()->SetColor(BkColor);
        Canvas->FillRect(TRect(X, Y, X + FWidth, Y + FHeight));
    }
    DrawImage(Canvas->GetHandle(), X, Y, FImages[static_cast<size_t>(Index)], Enabled);
}

bool TCustomImageList::Overlay(int ImageIndex, int Overlay) {
    if (Overlay < 0 || Overlay > 3 || ImageIndex < 0 || ImageIndex >= Count()) return false;
    FOverlays[Overlay] = ImageIndex;
    return true;
}

void TCustomImageList::DrawOverlay(TCanvas* Canvas, int X, int Y, int ImageIndex, int Overlay, bool Enabled) {
    Draw(Canvas, X, Y, ImageIndex, Enabled);
    if (Overlay >= 0 && Overlay <= 3 && FOverlays[Overlay] >= 0)
        DrawImage(Canvas->GetHandle(), X, Y, FImages[static_cast<size_t>(FOverlays[Overlay])], Enabled);
}

bool TCustomImageList::SetDragImage(int Index, int HotSpotX, int HotSpotY) {
    if (Index < 0 || Index >= Count()) return false;
    FDragIndex = Index;
    FDragHotspot = TPoint(HotSpotX, HotSpotY);
    return true;
}

bool TCustomImageList::BeginDrag(HWND, int X, int Y) {
    if (FDragIndex < 0 || FDragIndex >= Count()) return false;
    FDragWindow = std::make_unique<TDragImageWindow>(this, FDragIndex);
    FDragWindow->SetBounds(X - FDragHotspot.X, Y - FDragHotspot.Y, FWidth, FHeight);
    ShowWindow(FDragWindow->Handle(), SW_SHOWNOACTIVATE);
    FDragWindow->Update();
    return true;
}

bool TCustomImageList::DragMove(int X, int Y) {
    if (!FDragWindow) return false;
    FDragWindow->SetBounds(X - FDragHotspot.X, Y - FDragHotspot.Y, FWidth, FHeight);
    return true;
}

bool TCustomImageList::EndDrag() {
    if (!FDragWindow) return false;
    FDragWindow.reset();
    return true;
}

HWND TCustomImageList::DragWindow() const {
    return FDragWindow ? FDragWindow->Handle() : nullptr;
}

void TCustomImageList::RegisterChanges(TChangeLink* Link) {
    Link->Sender = this;
    if (std::find(FLinks.begin(), FLinks.end(), Link) == FLinks.end()) FLinks.push_back(Link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Link) {
    FLinks.erase(std::remove(FLinks.begin(), FLinks.end(), Link), FLinks.end());
    Link->Sender = nullptr;
}

void TCustomImageList::Change() {
    for (TChangeLink* l : std::vector<TChangeLink*>(FLinks))
        l->Change();
    if (OnChange) OnChange(this);
}
