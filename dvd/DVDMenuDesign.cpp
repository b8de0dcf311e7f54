// Menu items and pages: each item is built from a template item and draws itself with GDI+.
#include "dvd/DVDMenuDesign.h"

#include <algorithm>
#include <cmath>

#include "dvd/DrawingHelpers.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"

namespace dvd {

namespace {

// Loads a picture; a file that is no picture leaves none and says so in the log.
std::unique_ptr<TGPGraphic> LoadGraphic(const std::string& F) {
    auto g = std::make_unique<TGPGraphic>();
    try {
        g->LoadFromFile(F);
    } catch (const Exception& e) {
        WriteLog("DVD menu: picture \"" + F + "\" not loaded: " + e.Message());
        return nullptr;
    }
    return g;
}

struct TFormatHolder {
    GpStringFormat* F = nullptr;
    TFormatHolder() { GdipCreateStringFormat(0, 0, &F); }
    ~TFormatHolder() { GdipDeleteStringFormat(F); }
};

StringAlignment AlignOf(uint8_t A) {
    return A == 1 ? StringAlignmentFar : A == 2 ? StringAlignmentCenter : StringAlignmentNear;
}

} // namespace

// ---- TDVDMenuItem ---------------------------------------------------------------------------

VC_PUBLISH(TDVDMenuItem) {}

TDVDMenuPage* TDVDMenuItem::Page() const {
    auto* p = dynamic_cast<TDVDMenuPage*>(Parent());
    if (!p) throw EConvertError("Invalid class typecast");
    return p;
}

void TDVDMenuItem::SetFocusColor(TColor C) {
    if (C == FFocusColor) return;
    FFocusColor = C;
    Invalidate();
}

void TDVDMenuItem::SetPressColor(TColor C) {
    if (C == FPressColor) return;
    FPressColor = C;
    Invalidate();
}

void TDVDMenuItem::LoadFromRes(TDVDMenuResItem* R) {
    Kind = R->Kind;
    ImageFolder = R->GetFolder(false);
    ThumbFolder = R->GetFolder(true);
    SetItemRect(R->Rect);
    if (R->Owner) {
        SetFocusColor(R->Owner->FocusColor);
        SetPressColor(R->Owner->PressColor);
    }
}

void TDVDMenuItem::SaveToRes(TDVDMenuResItem* R) {
    R->Kind = Kind;
    R->Rect = GetItemRect();
}

void TDVDMenuItem::PaintHighlight(GpGraphics* G) {
    if (IsEditing() || (!HasState(disHot) && !HasState(disPressed))) return;
    ARGB c = OpaqueArgb(HasState(disPressed) ? FPressColor : FFocusColor) & 0xFFFFFF;
    GpSolidFill* b = nullptr;
    GpPen* p = nullptr;
    GdipCreateSolidFill(0x50000000u | c, &b);
    GdipCreatePen1(0x78000000u | c, 1, UnitPixel, &p);
    GdipFillRectangleI(G, b, 0, 0, Width() - 1, Height() - 1);
    GdipDrawRectangleI(G, p, 0, 0, Width() - 1, Height() - 1);
    GdipDeleteBrush(b);
    GdipDeletePen(p);
}

// ---- TDVDMenuImage --------------------------------------------------------------------------

VC_PUBLISH(TDVDMenuImage) {}

TDVDMenuImage::TDVDMenuImage(TComponent* AOwner) : TDVDMenuItem(AOwner) {
    SetOption(dioTabStop, false);
    Kind = TDVDMenuItemKind::Image;
}

void TDVDMenuImage::LoadFromRes(TDVDMenuResItem* R) {
    TDVDMenuItem::LoadFromRes(R);
    if (auto* img = dynamic_cast<TDVDMenuResImage*>(R)) LoadPicture(img->FileName);
}

void TDVDMenuImage::SaveToRes(TDVDMenuResItem* R) {
    TDVDMenuItem::SaveToRes(R);
    if (auto* img = dynamic_cast<TDVDMenuResImage*>(R)) img->FileName = FileName;
}

bool TDVDMenuImage::LoadPicture(const std::string& F) {
    if (F.empty()) return false;
    std::string path = F.find('/') != std::string::npos ? F : ImageFolder + F;
    if (!WideFileExists(path)) {
        WriteLog("DVD menu: the picture \"" + path + "\" is missing; the item shows none");
        return false;
    }
    auto g = LoadGraphic(path);
    if (!g) return false;
    FileName = path;
    FPicture = std::move(g);
    PictureChanged();
    return true;
}

void TDVDMenuImage::PictureChanged() {
    if (AutoSize() && FPicture && !FPicture->GetEmpty())
        SetBoundsF(BoundsF().X, BoundsF().Y, float(FPicture->GetWidth()), float(FPicture->GetHeight()));
    Invalidate();
}

void TDVDMenuImage::SetAutoSize(bool v) {
    TDVDMenuItem::SetAutoSize(v);
    if (v) PictureChanged();
}

void TDVDMenuImage::DrawPicture(GpGraphics* G) {
    if (FPicture && FPicture->GetImage())
        GdipDrawImageRectI(G, FPicture->GetImage(), 0, 0, Width(), Height());
}

void TDVDMenuImage::PaintItem(GpGraphics* G) {
    DrawPicture(G);
}

// ---- TDVDMenuFrame --------------------------------------------------------------------------

VC_PUBLISH(TDVDMenuFrame) {}

TDVDMenuFrame::TDVDMenuFrame(TComponent* AOwner) : TDVDMenuImage(AOwner) {
    SetOption(dioTabStop, true);
    SetOption(dioHandCursor, true);
    Kind = TDVDMenuItemKind::Frame;
    // A stand-in thumbnail for designing templates, when one lies in the working folder.
    if (WideFileExists("testthumb.jpg")) FThumb = LoadGraphic("testthumb.jpg");
}

void TDVDMenuFrame::SetTitleNumber(int N) {
    if (N == FTitleNumber) return;
    FTitleNumber = N;
    Invalidate();
}

bool TDVDMenuFrame::SetThumbFile(const std::string& F) {
    if (F.empty() || !WideFileExists(F)) return false;
    auto g = LoadGraphic(F);
    if (!g) return false;
    ThumbFile = F;
    FThumb = std::move(g);
    FComposite.reset();
    Invalidate();
    return true;
}

void TDVDMenuFrame::PictureChanged() {
    FComposite.reset();
    TDVDMenuImage::PictureChanged();
}

void TDVDMenuFrame::WndProc(TMessage& M) {
    if (M.Msg == CM_DG_ANGLECHANGED) FComposite.reset();
    TDVDMenuImage::WndProc(M);
}

void TDVDMenuFrame::BuildComposite(int w, int h) {
    if (w <= 0 || h <= 0) return;
    GpImage* frame = FPicture->GetImage();
    TGPBitmapPtr own;
    if (int(frame->Width()) != w || int(frame->Height()) != h) {
        own.reset(NewGpImage(w, h, PixelFormat32bppARGB));
        GpGraphics* g = nullptr;
        GdipGetImageGraphicsContext(own.get(), &g);
        GdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic);
        GdipDrawImageRectI(g, frame, 0, 0, w, h);
        GdipDeleteGraphics(g);
        frame = own.get();
    }
    TGPBitmapPtr r(NewGpImage(w, h, PixelFormat32bppARGB));
    GpGraphics* g = nullptr;
    GdipGetImageGraphicsContext(r.get(), &g);
    GdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic);
    // The whole item is drawn rotated later: the thumbnail turns back so it stays upright.
    GdipTranslateWorldTransform(g, w / 2.0f, h / 2.0f, MatrixOrderPrepend);
    GdipRotateWorldTransform(g, float(-Angle()), MatrixOrderPrepend);
    GdipTranslateWorldTransform(g, -w / 2.0f, -h / 2.0f, MatrixOrderPrepend);
    GdipDrawImageRectI(g, FThumb->GetImage(), 0, 0, w, h);
    GdipResetWorldTransform(g);
    GdipDrawImageRectI(g, frame, 0, 0, w, h);
    GdipDeleteGraphics(g);
    // Cut the thumbnail away outside the frame's outer opaque ring, scanning from each edge
    // towards the middle until the frame is opaque.
    const std::vector<ARGB>& fp = frame->Cur().Argb;
    std::vector<ARGB>& rp = r->Cur().Argb;
    auto clearUntilOpaque = [&](int x, int y) {
        if (fp[size_t(y) * w + x] >> 24 == 255) return false;
        rp[size_t(y) * w + x] &= 0x00FFFFFF;
        return true;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x <= w / 2 - 1 && clearUntilOpaque(x, y); ++x) {
        }
        for (int x = w - 1; x >= w / 2 - 1 && x >= 0 && clearUntilOpaque(x, y); --x) {
        }
    }
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y <= h / 2 - 1 && clearUntilOpaque(x, y); ++y) {
        }
        for (int y = h - 1; y >= h / 2 - 1 && y >= 0 && clearUntilOpaque(x, y); --y) {
        }
    }
    FComposite = std::move(r);
}

void TDVDMenuFrame::PaintItem(GpGraphics* G) {
    int W = Width(), H = Height();
    if (!FExporting && FThumb && FThumb->GetImage()) {
        if (FPicture && FPicture->GetImage()) {
            if (!FComposite) {
                TRectF r = GetItemRectF();
                BuildComposite(RoundI(r.W), RoundI(r.H));
            }
            if (FComposite) GdipDrawImageRectI(G, FComposite.get(), 0, 0, W, H);
        } else {
            GpSolidFill* black = nullptr;
            GdipCreateSolidFill(0xFF000000, &black);
            GdipFillRectangleI(G, black, 0, 0, W, H);
            GdipDeleteBrush(black);
            GdipDrawImageRectI(G, FThumb->GetImage(), 0, 0, W, H);
        }
        DrawPicture(G);
        PaintHighlight(G);
        return;
    }
    DrawPicture(G);
    if (!FExporting) PaintHighlight(G);
}

std::vector<uint8_t> TDVDMenuFrame::SaveFrameToStream() {
    FExporting = true;
    std::vector<uint8_t> png = SaveToStream();
    FExporting = false;
    return png;
}

// ---- TDVDMenuButton -------------------------------------------------------------------------

VC_PUBLISH(TDVDMenuButton) {}

TDVDMenuButton::TDVDMenuButton(TComponent* AOwner) : TDVDMenuImage(AOwner) {
    Kind = TDVDMenuItemKind::Button;
    SetOption(dioHandCursor, true);
}

void TDVDMenuButton::SetCaptionAlign(uint8_t A) {
    if (A == FCaptionAlign) return;
    FCaptionAlign = A;
    Invalidate();
}

void TDVDMenuButton::LoadFromRes(TDVDMenuResItem* R) {
    TDVDMenuImage::LoadFromRes(R);
    if (auto* b = dynamic_cast<TDVDMenuResButton*>(R)) {
        ButtonKind = b->ButtonKind;
        SetCaption(b->Caption);
        Font()->Assign(b->Font.get());
        SetDesignFontSize(float(b->Font->Size()));
    }
}

void TDVDMenuButton::SaveToRes(TDVDMenuResItem* R) {
    TDVDMenuImage::SaveToRes(R);
    if (auto* b = dynamic_cast<TDVDMenuResButton*>(R)) {
        b->ButtonKind = ButtonKind;
        b->Caption = Caption();
        b->Font->Assign(Font());
        b->Font->SetSize(RoundI(DesignFontSize()));
    }
}

void TDVDMenuButton::PaintItem(GpGraphics* G) {
    DrawPicture(G);
    if (!Caption().empty()) {
        float em = float(DesignFontSize() * GetScale());
        try {
            TGPFont font(Font()->Name(), em == 0 ? 8 : em, GdipFontStyle(Font()->Style()), UnitPixel);
            GpSolidFill* brush = nullptr;
            GdipCreateSolidFill(OpaqueArgb(Font()->Color()), &brush);
            TFormatHolder f;
            GdipSetStringFormatLineAlign(f.F, StringAlignmentCenter);
            GdipSetStringFormatAlign(f.F, AlignOf(FCaptionAlign));
            GpRectF r{0, 0, float(Width()), float(Height())};
            if (FCaptionAlign == 0) r.X += CaptionMargin, r.Width -= CaptionMargin;
            if (FCaptionAlign == 1) r.Width -= CaptionMargin;
            GdipDrawString(G, Caption().c_str(), -1, font.Native(), &r, f.F, brush);
            GdipDeleteBrush(brush);
        } catch (const GDIPlusException&) {
            // A font that cannot be made leaves the button without its caption.
        }
    }
    PaintHighlight(G);
}

// ---- TDVDMenuPage ---------------------------------------------------------------------------

VC_PUBLISH(TDVDMenuPage) {}

TDVDMenuPage::TDVDMenuPage(TComponent* AOwner) : TDiagramPanel(AOwner) {
    DoubleBuffered = true;
}

TDVDMenuPage::~TDVDMenuPage() {
    Items.Clear();
}

bool TDVDMenuPage::SetBackgroundFile(const std::string& F) {
    if (F.empty() || !WideFileExists(F)) return false;
    auto g = LoadGraphic(F);
    if (!g) return false;
    BackgroundFile = F;
    FBackground = std::move(g);
    Invalidate();
    return true;
}

void TDVDMenuPage::LoadFromRes(TDVDMenuRes* Res) {
    TemplateName = Res->Name;
    // A 16:9 disc shows its menu wider: the page is as wide as shown (the builder squeezes it
    // into the frame), and the template's items keep their size and spread with it.
    const int width = Res->Mgr ? Res->Mgr->PageWidthFor(Res->PageWidth, Res->PageHeight) : Res->PageWidth;
    SetPageWidth(width);
    SetPageHeight(Res->PageHeight);
    if (!HasOption(dpoFitPage)) SetScale(1.0);
    std::string bk = Res->GetBackgroundFile();
    if (WideFileExists(bk)) SetBackgroundFile(bk);
    SetColor(Res->BackgroundColor);
    Items.Clear();
    const TDVDMenuResItemList& list = Kind == 1 ? Res->RootItems : Res->TitleItems;
    for (const auto& r : list) {
        TDVDMenuItem* item = nullptr;
        switch (r->Kind) {
        case TDVDMenuItemKind::Image:
            item = new TDVDMenuImage(this);
            break;
        case TDVDMenuItemKind::Frame:
            if (Kind != 1) item = new TDVDMenuFrame(this);
            break;
        case TDVDMenuItemKind::Button:
            item = new TDVDMenuButton(this);
            break;
        case TDVDMenuItemKind::Label:
            item = new TDVDMenuLabel(this);
            break;
        default:
            break;
        }
        if (!item) continue;
        item->SetParent(this);
        item->LoadFromRes(r.get());
        if (width != Res->PageWidth && Res->PageWidth > 0) {
            TRectF at = item->GetItemRectF();
            at.X = float((at.X + at.W / 2) * width / Res->PageWidth - at.W / 2);
            item->SetItemRectF(at);
        }
        Items.Add(item);
    }
    Invalidate();
}

void TDVDMenuPage::PaintBackground(GpGraphics* G) {
    TDiagramPanel::PaintBackground(G);
    if (ExportItemsOnly() || !FBackground || !FBackground->GetImage()) return;
    // The picture is stretched over the whole page at the current zoom.
    TRect page = PageRect();
    GdipDrawImageRectI(G, FBackground->GetImage(), -page.Left, -page.Top, page.Right, page.Bottom);
}

void TDVDMenuPage::WndProc(TMessage& M) {
    TDiagramPanel::WndProc(M);
    if (M.Msg == CM_CONTROLCHANGE)
        if (auto* item = dynamic_cast<TDVDMenuItem*>(reinterpret_cast<TControl*>(M.WParam))) {
            if (M.LParam)
                Items.Add(item);
            else
                Items.Remove(item);
        }
}

// ---- lists ----------------------------------------------------------------------------------

void TDVDMenuItemList::Add(TDVDMenuItem* Item) {
    if (!Item || std::find(FItems.begin(), FItems.end(), Item) != FItems.end()) return;
    FItems.push_back(Item);
    if (!Item->Parent() && FPage) Item->SetParent(FPage);
}

void TDVDMenuItemList::Remove(TDVDMenuItem* Item) {
    FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
}

void TDVDMenuItemList::Clear() {
    std::vector<TDVDMenuItem*> items;
    items.swap(FItems);
    for (TDVDMenuItem* item : items) {
        item->SetParent(nullptr);
        delete item;
    }
}

int TDVDMenuPageList::IndexOf(const TDVDMenuPage* P) const {
    auto it = std::find(FPages.begin(), FPages.end(), P);
    return it == FPages.end() ? -1 : int(it - FPages.begin());
}

} // namespace dvd
