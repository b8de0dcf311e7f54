#include "controls/FSPhotoView.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "controls/FSListGroups.h"
#include "controls/SystemIcons.h"
#include "foundation/WideFileUtils.h"
#include "gdi/Gdi.h"
#include "gdiplus/GdiPlus.h"
#include "rtl/Resources.h"
#include "rtl/ScopeGuard.h"
#include "vcl/Bitmap.h"
#include "vcl/ControlMessages.h"
#include "vcl/ImgList.h"
#include "win/WinApi.h"

VC_DEFINE_ENUM(TThumbnailSize, "ts40x30", "ts80x60", "ts120x90", "ts160x120", "ts320x240", "tsCustom")
VC_DEFINE_ENUM(TFSViewStyle, "fvsIcon", "fvsSmallIcon", "fvsList", "fvsReport", "fvsThumbnail")

namespace {
// Posted by the worker when thumbnails are ready.
constexpr UINT WM_THUMBSREADY = WM_USER + 0x126;
constexpr int ErrorImage = 0, BlankImage = 1;

uint64_t NextSerial() {
    static std::atomic<uint64_t> serial{0};
    return ++serial;
}

// The program's "PhotoError" picture fitted into the area, never enlarged; nothing when it is
// not there.
TThumbResult ErrorPicture(int Width, int Height) {
    TThumbResult r;
    r.Failed = true;
    const TResourceEntry* e = FindResourceEntry("PhotoError");
    GpImage* raw = nullptr;
    if (!e || GdipLoadImageFromStream(e->Data, e->Size, &raw) != Ok || !raw) return r;
    std::unique_ptr<GpImage, GpStatus (*)(GpImage*)> image(raw, &GdipDisposeImage);
    uint32_t w = 0, h = 0;
    GdipGetImageWidth(image.get(), &w);
    GdipGetImageHeight(image.get(), &h);
    TThumbThread::FitImage(image.get(), std::min<int>(Width, w), std::min<int>(Height, h), 7, r);
    return r;
}
} // namespace

// ---- Rows ---------------------------------------------------------------------------------------

VC_PUBLISH(TFSPhotoItem) {}

TFSPhotoItem::TFSPhotoItem(TFSListItems* Owner) : TFSListItem(Owner), FSerial(NextSerial()) {}

TFSPhotoItem::~TFSPhotoItem() {
    if (auto* v = dynamic_cast<TFSCustomPhotoView*>(ListView())) v->ForgetRow(FSerial);
}

void TFSPhotoItem::SetFileName(const std::string& Value) {
    if (WideSameText(Value, FFileName)) return;
    FFileName = Value;
    std::string ext = std::filesystem::path(Value).extension().string();
    FExtension = ext.empty() ? ext : ext.substr(1);
}

void TFSPhotoItem::SetPicture(TGraphic* Value) {
    FPicture.reset();
    if (!Value || Value->Empty() || !Value->ClassInfo()->Create) return;
    std::unique_ptr<TGraphic> copy(static_cast<TGraphic*>(Value->ClassInfo()->Create(nullptr)));
    copy->Assign(Value);
    FPicture = std::move(copy);
}

void TFSPhotoItem::Assign(TPersistent* Source) {
    TFSListItem::Assign(Source);
    if (auto* p = dynamic_cast<TFSPhotoItem*>(Source)) {
        std::copy(std::begin(p->FOwnerValues), std::end(p->FOwnerValues), FOwnerValues);
        FOwnerPointer = p->FOwnerPointer;
        SetFileName(p->FFileName);
        SetPicture(p->FPicture.get());
        FFileSize = p->FFileSize;
        FAttributes = p->FAttributes;
        FFileTime = p->FFileTime;
        FExtension = p->FExtension;
        FDirty = p->FDirty;
        FDrawn = p->FDrawn;
    }
}

VC_PUBLISH(TFSPhotoList) {}

TFSPhotoItem* TFSPhotoList::AddPhoto(const std::string& Caption, const std::string& FileName) {
    auto* it = static_cast<TFSPhotoItem*>(Add());
    it->SetCaption(Caption);
    it->SetFileName(FileName);
    TSearchRecW found;
    if (WideFindFirst(FileName, faAnyFile, found) == 0) {
        it->SetFileSize(static_cast<int32_t>(found.Size));
        it->SetAttributes(static_cast<uint16_t>(found.Attr));
        it->SetFileTime(FileTimeToLocalDateTime(found.FindData.ftLastWriteTime));
    }
    WideFindClose(found);
    return it;
}

TFSPhotoItem* TFSPhotoList::AddFile(const std::string& FileName) {
    return AddPhoto(std::filesystem::path(FileName).filename().string(), FileName);
}

void TFSPhotoList::Clear() {
    // No thumbnail of a row going now is built or applied, and the built ones are dropped with
    // the rows; the next row added brings the error and blank images back.
    auto* view = dynamic_cast<TFSCustomPhotoView*>(Owner());
    if (view) view->StopWorker();
    BeginUpdate();
    ScopeGuard end([&] { EndUpdate(); });
    if (view && view->Thumbnails()) view->Thumbnails()->Clear();
    TFSListItems::Clear();
}

// ---- The view -----------------------------------------------------------------------------------

VC_PUBLISH(TFSCustomPhotoView) {
    P.Prop("ThumbnailSize", &TFSCustomPhotoView::ThumbnailSize, &TFSCustomPhotoView::SetThumbnailSize)
        .Default(ts40x30);
    P.Prop("ThumbBorder", &TFSCustomPhotoView::ThumbBorder, &TFSCustomPhotoView::SetThumbBorder).Default(1);
    P.Prop("CanChangeOrder", &TFSCustomPhotoView::CanChangeOrder, &TFSCustomPhotoView::SetCanChangeOrder)
        .Default(0);
    P.Prop("CanDragPhoto", &TFSCustomPhotoView::CanDragPhoto, &TFSCustomPhotoView::SetCanDragPhoto)
        .Default(0);
}
VC_PUBLISH(TFSPhotoView) {
    P.Prop("AcceptDropFiles", &TFSPhotoView::AcceptDropFiles, &TFSPhotoView::SetAcceptDropFiles).Default(0);
    P.Prop("IconMargins", &TFSPhotoView::IconMargins);
    P.Prop("HideLabels", &TFSPhotoView::HideLabels, &TFSPhotoView::SetHideLabels).Default(0);
    P.Prop("HideSelection", &TFSPhotoView::HideSelection, &TFSPhotoView::SetHideSelection).Default(0);
    P.Prop("BorderSelect", &TFSPhotoView::BorderSelect, &TFSPhotoView::SetBorderSelect).Default(1);
    P.Prop("DoubleBuffered", &TFSPhotoView::DoubleBuffered, &TFSPhotoView::DoubleBuffered).Default(1);
    P.Prop("ThumbQuality", &TFSPhotoView::ThumbQuality, &TFSPhotoView::SetThumbQuality).Default(0);
    P.Prop("ThumbBorderColor", &TFSPhotoView::ThumbBorderColor, &TFSPhotoView::SetThumbBorderColor)
        .Default(0xEED3CA);
    P.Prop("ViewStyle", &TFSPhotoView::PhotoViewStyle, &TFSPhotoView::SetPhotoViewStyle)
        .Default(fvsThumbnail);
    P.Prop("OnOrderChange", &TFSPhotoView::OnOrderChange, &TFSPhotoView::OnOrderChange);
    P.Prop("OnSortFinished", &TFSPhotoView::OnSortFinished, &TFSPhotoView::OnSortFinished);
    P.Prop("OnCheckAddFile", &TFSPhotoView::OnCheckAddFile, &TFSPhotoView::OnCheckAddFile);
    P.Prop("OnBeforeBuildThumb", &TFSPhotoView::OnBeforeBuildThumb, &TFSPhotoView::OnBeforeBuildThumb);
    P.Prop("OnAfterBuildThumb", &TFSPhotoView::OnAfterBuildThumb, &TFSPhotoView::OnAfterBuildThumb);
    P.Prop("OnThumbSizeChange", &TFSPhotoView::OnThumbSizeChange, &TFSPhotoView::OnThumbSizeChange);
    P.Prop("OnShowHide", &TFSPhotoView::OnShowHide, &TFSPhotoView::OnShowHide);
    P.Prop("ShowAnimate", &TFSPhotoView::ShowAnimate, &TFSPhotoView::SetShowAnimate).Default(0);
    P.Prop("OnEmptyLabelClick", &TFSPhotoView::OnEmptyLabelClick, &TFSPhotoView::SetOnEmptyLabelClick);
}

TFSCustomPhotoView::TFSCustomPhotoView(TComponent* AOwner)
    : TFSCustomListView(AOwner), FIconMargins(std::make_unique<TPadding>()) {
    FIconMargins->OnChange = MakeEvent<&TFSCustomPhotoView::MarginsChanged>(this);
    ReplaceItems(CreateListItems());
    SetHideSelection(false);
    SetBorderSelect(true);
    DoubleBuffered = true;
    SetSysDoubleBuffered(true);
    TFSCustomListView::SetViewStyle(vsIcon);
    IconOptions()->SetAutoArrange(true);
    SetUseSystemImages(true);
    MakeImageList();
}

TFSCustomPhotoView::~TFSCustomPhotoView() {
    StopWorker();
}

std::unique_ptr<TFSListItems> TFSCustomPhotoView::CreateListItems() {
    return std::make_unique<TFSPhotoList>(this, TOwnsRows::Yes);
}

TFSListItem* TFSCustomPhotoView::CreateListItem() {
    return NewRowOf([](TFSListItems* Owner) -> TFSListItem* { return new TFSPhotoItem(Owner); });
}

TSize TFSCustomPhotoView::CellSize() const {
    static const int sides[] = {40, 80, 120, 160, 320, 0};
    int side = sides[FThumbnailSize];
    TSize cell = FThumbnailSize == tsCustom ? TSize{FCustomWidth, FCustomHeight} : TSize{side, side};
    if (FThumbBorder) cell.cx += 2, cell.cy += 2;
    return cell;
}

TRect TFSCustomPhotoView::PictureRect() const {
    TSize cell = CellSize();
    TRect r(0, 0, cell.cx, cell.cy);
    if (FThumbBorder) r = TRect(1, 1, cell.cx - 1, cell.cy - 1);
    return InsideMargins(r);
}

TRect TFSCustomPhotoView::InsideMargins(const TRect& R) const {
    return TRect(R.Left + FIconMargins->Left(), R.Top + FIconMargins->Top(), R.Right - FIconMargins->Right(),
                 R.Bottom - FIconMargins->Bottom());
}

void TFSCustomPhotoView::SetCustomThumbSize(int Width, int Height) {
    Width = std::max(0, Width), Height = std::max(0, Height);
    if (Width == FCustomWidth && Height == FCustomHeight) return;
    FCustomWidth = Width;
    FCustomHeight = Height;
    if (FThumbnailSize != tsCustom) return;
    ApplyExStylesAndSpacing();
    RebuildThumbnails();
}

void TFSCustomPhotoView::MakeImageList() {
    TSize cell = CellSize();
    if (cell.cx <= 0 || cell.cy <= 0) {
        // No cell to draw: the rows show no thumbnails until the size is set.
        FThumbs.reset();
        return;
    }
    if (!FThumbs) FThumbs = std::make_unique<TImageList>(nullptr);
    FThumbs->Clear();
    FThumbs->SetWidth(cell.cx);
    FThumbs->SetHeight(cell.cy);
    AddFixedImages();
}

void TFSCustomPhotoView::AddFixedImages() {
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    DrawCell(b, nullptr, true);
    FThumbs->Add(&b, nullptr);
    DrawCell(b, nullptr, false);
    FThumbs->Add(&b, nullptr);
}

void TFSCustomPhotoView::DrawCell(TBitmap& Cell, const TThumbResult* Picture, bool Error,
                                  TFSPhotoItem* Item) {
    DrawCellFace(Cell, Picture, Error, Item);
    // The drawing leaves alpha unset: the cell is opaque.
    for (int y = 0; y < Cell.Height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(Cell.ScanLine(y));
        for (int x = 0; x < Cell.Width(); ++x)
            line[x] |= 0xFF000000u;
    }
}

void TFSCustomPhotoView::DrawCellFace(TBitmap& Cell, const TThumbResult* Picture, bool Error,
                                      TFSPhotoItem* Item) {
    TSize size = CellSize();
    Cell.SetSize(size.cx, size.cy);
    TCanvas* c = Cell.Canvas();
    c->Brush()->SetColor(clWhite);
    c->Brush()->SetStyle(bsSolid);
    TRect r(0, 0, size.cx, size.cy);
    bool defaultDraw = true;
    if (Item && OnBeforeBuildThumb) {
        c->FillRect(r);
        c->Brush()->SetColor(Color());
        c->FrameRect(r);
        c->Brush()->SetColor(clWhite);
        r = TRect(1, 1, size.cx - 1, size.cy - 1);
        OnBeforeBuildThumb(Item, c, r, defaultDraw);
    }
    if (defaultDraw) {
        r = TRect(0, 0, size.cx, size.cy);
        c->Brush()->SetColor(clWhite);
        c->Brush()->SetStyle(bsSolid);
        if (FThumbBorder) {
            c->Pen()->SetColor(FThumbBorderColor);
            c->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
            r = TRect(1, 1, size.cx - 1, size.cy - 1);
        } else {
            c->FillRect(r);
        }
    }
    r = InsideMargins(r);
    if (defaultDraw && Item && Item->Picture())
        DrawGraphic(c, r, Item->Picture());
    else if (defaultDraw)
        DrawPicture(Cell, r, Picture, Error);
    if (Item && OnAfterBuildThumb) OnAfterBuildThumb(Item, c, r);
}

void TFSCustomPhotoView::DrawGraphic(TCanvas* Canvas, const TRect& r, TGraphic* Picture) {
    int w = Picture->Width(), h = Picture->Height();
    if (w <= 0 || h <= 0 || r.Width() <= 0 || r.Height() <= 0) return;
    // Fitted with its shape kept, larger or smaller, in the middle of the area.
    double scale = std::min(double(r.Width()) / w, double(r.Height()) / h);
    int tw = std::max(1, static_cast<int>(w * scale)), th = std::max(1, static_cast<int>(h * scale));
    int x = r.Left + (r.Width() - tw) / 2, y = r.Top + (r.Height() - th) / 2;
    Canvas->StretchDraw(TRect(x, y, x + tw, y + th), Picture);
}

void TFSCustomPhotoView::DrawPicture(TBitmap& Cell, const TRect& r, const TThumbResult* Picture, bool Error) {
    if (Error) {
        TThumbResult error = ErrorPicture(r.Width(), r.Height());
        DrawPicture(Cell, r, &error, false);
        return;
    }
    if (!Picture || Picture->Pixels.empty() || r.Width() <= 0 || r.Height() <= 0) return;
    int x0 = r.Left + (r.Width() - Picture->Width) / 2, y0 = r.Top + (r.Height() - Picture->Height) / 2;
    // A picture built for a larger area (the margins grew meanwhile) is cut to the area.
    int yFrom = std::max(0, r.Top - y0), yTo = std::min(Picture->Height, r.Bottom - y0);
    int xFrom = std::max(0, r.Left - x0), xTo = std::min(Picture->Width, r.Right - x0);
    for (int y = yFrom; y < yTo; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(Cell.ScanLine(y0 + y));
        for (int x = xFrom; x < xTo; ++x) {
            uint32_t p = Picture->Pixels[static_cast<size_t>(y) * Picture->Width + x];
            uint32_t a = p >> 24;
            // Composited over the white cell.
            auto mix = [&](int shift) {
                return ((((p >> shift) & 0xFF) * a + 0xFF * (255 - a)) / 255) << shift;
            };
            line[x0 + x] = 0xFF000000u | mix(16) | mix(8) | mix(0);
        }
    }
}

void TFSCustomPhotoView::CreateWnd() {
    TFSCustomListView::CreateWnd();
    if (FPhotoStyle == fvsThumbnail && FThumbs)
        SendMessage(Handle(), LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(FThumbs.get()));
    SendMessage(Handle(), LVM_SETINSERTMARKCOLOR, 0, static_cast<LPARAM>(0x0000FF));
    SendMessage(Handle(), LVM_SETOUTLINECOLOR, 0, static_cast<LPARAM>(ColorToRGB(Color())));
    ApplyExStylesAndSpacing();
    if (FAcceptDropFiles) DragAcceptFiles(Handle(), TRUE);
}

void TFSCustomPhotoView::UpdateExStyles() {
    TFSCustomListView::UpdateExStyles();
    if (!HandleAllocated()) return;
    DWORD ex = static_cast<DWORD>(SendMessage(Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    ex &= ~(LVS_EX_LABELTIP | LVS_EX_BORDERSELECT | LVS_EX_HIDELABELS);
    if (FPhotoStyle == fvsReport) ex |= LVS_EX_LABELTIP;
    if (FPhotoStyle == fvsThumbnail && BorderSelect()) ex |= LVS_EX_BORDERSELECT;
    if (FHideLabels) ex |= LVS_EX_HIDELABELS;
    SendMessage(Handle(), LVM_SETOUTLINECOLOR, 0, static_cast<LPARAM>(ColorToRGB(Color())));
    SendMessage(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(ex));
}

void TFSCustomPhotoView::ApplyExStylesAndSpacing() {
    if (!HandleAllocated()) return;
    UpdateExStyles();
    TSize cell = CellSize();
    SendMessage(Handle(), LVM_SETICONSPACING, 0,
                FPhotoStyle == fvsThumbnail ? MAKELPARAM(cell.cx + 17, cell.cy + 34) : MAKELPARAM(-1, -1));
    SendMessage(Handle(), LVM_ARRANGE, LVA_DEFAULT, 0);
}

void TFSCustomPhotoView::SetHideLabels(bool Value) {
    FHideLabels = Value;
    ApplyExStylesAndSpacing();
    Invalidate();
}

void TFSCustomPhotoView::SetThumbQuality(TThumbQuality Value) {
    if (Value < 0 || Value > 7 || Value == FThumbQuality) return;
    FThumbQuality = Value;
    // Only thumbnails already built need doing again.
    if (FThumbs && FThumbs->Count() > 2) MarkAllDirty();
}

void TFSCustomPhotoView::MarginsChanged(TObject*) {
    if (FThumbs && FThumbs->Count() > 0) MarkAllDirty();
}

void TFSCustomPhotoView::MarkAllDirty() {
    Items()->BeginUpdate();
    for (TFSListItem* it : *Items())
        MarkDirty(static_cast<TFSPhotoItem*>(it));
    Items()->EndUpdate();
}

void TFSCustomPhotoView::MarkDirty(TFSPhotoItem* Item) {
    if (!Item->FDirty) {
        Item->FFailed = false;
        Item->FDirty = true;
    }
    Item->Update();
}

void TFSCustomPhotoView::SetAcceptDropFiles(bool Value) {
    FAcceptDropFiles = Value;
    if (HandleAllocated()) DragAcceptFiles(Handle(), Value ? TRUE : FALSE);
}

void TFSCustomPhotoView::DropFiles(HDROP Drop) {
    UINT count = DragQueryFile(Drop, 0xFFFFFFFF, nullptr, 0);
    std::vector<std::string> names;
    for (UINT i = 0; i < count; ++i) {
        // Read whole: a name cut at a fixed length would add a different file.
        std::string name(DragQueryFile(Drop, i, nullptr, 0), '\0');
        DragQueryFile(Drop, i, name.data(), static_cast<UINT>(name.size() + 1));
        names.push_back(std::move(name));
    }
    DragFinish(Drop);
    for (const std::string& name : names)
        if (!name.empty() && (!OnCheckAddFile || OnCheckAddFile(this, name))) Items()->AddFile(name);
}

void TFSCustomPhotoView::SetThumbnailSize(TThumbnailSize Value) {
    if (Value > tsCustom) Value = tsCustom;
    if (Value == FThumbnailSize) return;
    FThumbnailSize = Value;
    if (OnThumbSizeChange) OnThumbSizeChange(this);
    ApplyExStylesAndSpacing();
    RebuildThumbnails();
}

void TFSCustomPhotoView::SetThumbBorder(bool Value) {
    if (Value == FThumbBorder) return;
    FThumbBorder = Value;
    RebuildThumbnails();
}

void TFSCustomPhotoView::SetThumbBorderColor(TColor Value) {
    FThumbBorderColor = Value;
    Invalidate();
}

void TFSCustomPhotoView::SetPhotoViewStyle(TFSViewStyle Value) {
    if (Value == FPhotoStyle) return;
    const bool fromThumbsToIcons = FPhotoStyle == fvsThumbnail && Value == fvsIcon;
    FPhotoStyle = Value;
    TFSCustomListView::SetViewStyle(Value == fvsThumbnail ? vsIcon : static_cast<TViewStyle>(Value));
    RebuildThumbnails();
    ApplyExStylesAndSpacing();
    if (fromThumbsToIcons) {
        // The native style stays the same: a round through small icons lays the rows out anew
        // at the new spacing.
        TFSCustomListView::SetViewStyle(vsSmallIcon);
        TFSCustomListView::SetViewStyle(vsIcon);
    }
}

void TFSCustomPhotoView::RebuildThumbnails() {
    StopWorker();
    MakeImageList();
    for (TFSListItem* it : *Items()) {
        auto* p = static_cast<TFSPhotoItem*>(it);
        p->SetImageIndexAtomic(-1);
        p->SetListImageIndexQuiet(-1);
        p->FDrawn = p->FFailed = false;
    }
    if (!HandleAllocated()) return;
    if (FPhotoStyle == fvsThumbnail)
        SendMessage(Handle(), LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(FThumbs.get()));
    else
        SendImageLists(); // the desktop's icons again
    TSize cell = CellSize();
    SendMessage(Handle(), LVM_SETICONSPACING, 0,
                FPhotoStyle == fvsThumbnail ? MAKELPARAM(cell.cx + 17, cell.cy + 34) : MAKELPARAM(-1, -1));
    Invalidate();
}

void TFSCustomPhotoView::StopWorker() {
    if (FWorker) FWorker->Stop();
}

bool TFSCustomPhotoView::NeedsBuild(TFSPhotoItem* Item) const {
    if (Item->FDirty) return true;
    if (FPhotoStyle != fvsThumbnail)
        return SystemIcons() && Item->ListImageIndex() == -1 && !Item->FileName().empty();
    if (!FThumbs) return false;
    if (Item->ImageIndex() == -1) return OnBeforeBuildThumb || !Item->FileName().empty() || Item->Picture();
    // Built without a picture (the file was still being written): again once it can be read.
    if (!Item->FFailed && !Item->FDrawn)
        return Item->Picture() || (!Item->FileName().empty() && WideFileExists(Item->FileName()));
    return false;
}

void TFSCustomPhotoView::GetImageIndex(TFSListItem* Item) {
    auto* p = dynamic_cast<TFSPhotoItem*>(Item);
    if (p && FPhotoStyle != fvsThumbnail) {
        // The other styles show the desktop's icon of the file, looked up when first shown.
        if (NeedsBuild(p) && SystemIcons()) {
            int index = SystemIcons()->IndexOf(p->FileName());
            p->SetImageIndexAtomic(index);
            p->SetListImageIndexQuiet(index);
            p->FDirty = index == -1;
        }
        TFSCustomListView::GetImageIndex(Item);
        return;
    }
    if (p && HandleAllocated() && NeedsBuild(p)) {
        if (p->FileName().empty() || p->Picture()) {
            BuildInPlace(p);
        } else {
            if (!FWorker)
                FWorker = std::make_unique<TThumbThread>(Handle(), WM_THUMBSREADY, FBuilder, FIdleTimeout);
            TRect area = PictureRect();
            // The row the window asked for last is built first: it is the one on the screen now.
            // Owner data asks row by row for what it shows: built in the order asked.
            FWorker->Request({p->Serial(), p->FileName(), area.Width(), area.Height(), FThumbQuality},
                             OwnerData() ? TThumbOrder::Last : TThumbOrder::Next);
        }
    }
    TFSCustomListView::GetImageIndex(Item);
}

void TFSCustomPhotoView::ApplyThumbnails() {
    if (!FWorker || !FThumbs) return;
    for (TThumbResult& r : FWorker->TakeResults()) {
        auto found = FRows.find(r.Serial);
        if (found == FRows.end()) continue; // the row went while it was built
        TFSPhotoItem* row = found->second;
        row->FDirty = false;
        row->FFailed = r.Failed;
        row->FDrawn = !r.Failed && !r.InUse;
        if (r.InUse || r.Failed) {
            // The owner hears of every build, this one too, though its drawing is not kept.
            if (OnBeforeBuildThumb || OnAfterBuildThumb) {
                TBitmap scratch;
                scratch.SetPixelFormat(pf32bit);
                DrawCellFace(scratch, nullptr, false, row);
            }
            // The error thumbnail, or the empty frame until the file can be read (the next
            // paint of the row asks again).
            if (r.Failed)
                row->SetImageIndexAtomic(ErrorImage);
            else if (row->ImageIndex() == -1)
                row->SetImageIndexAtomic(BlankImage);
            row->Update();
            continue;
        }
        TBitmap b;
        b.SetPixelFormat(pf32bit);
        DrawCell(b, &r, false, row);
        StoreThumbnail(row, b);
    }
}

void TFSCustomPhotoView::BuildInPlace(TFSPhotoItem* Item) {
    Item->FDirty = false;
    Item->FFailed = false;
    Item->FDrawn = Item->Picture() != nullptr;
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    DrawCell(b, nullptr, false, Item);
    StoreThumbnail(Item, b);
}

void TFSCustomPhotoView::StoreThumbnail(TFSPhotoItem* Item, TBitmap& Cell) {
    int index = Item->ImageIndex();
    if (index > BlankImage)
        FThumbs->Replace(index, &Cell, nullptr);
    else
        index = FThumbs->Add(&Cell, nullptr);
    Item->SetImageIndexAtomic(index);
    Item->Update();
}

void TFSCustomPhotoView::InsertItem(TFSListItem* Item) {
    // The images were cleared with the rows.
    if (FThumbs && FThumbs->Count() == 0) AddFixedImages();
    if (auto* p = dynamic_cast<TFSPhotoItem*>(Item)) FRows[p->Serial()] = p;
    TFSCustomListView::InsertItem(Item);
}

void TFSCustomPhotoView::ForgetRow(uint64_t Serial) {
    FRows.erase(Serial);
    if (FWorker) FWorker->Forget(Serial);
}

void TFSCustomPhotoView::WndProc(TMessage& Message) {
    if (Message.Msg == WM_THUMBSREADY) {
        ApplyThumbnails();
        return;
    }
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONUP || Message.Msg == WM_MOUSEMOVE) {
        MouseMessage(Message);
        return;
    }
    if (Message.Msg == WM_DESTROY) StopWorker();
    TFSCustomListView::WndProc(Message);
    if (Message.Msg == CM_VISIBLECHANGED && OnShowHide) OnShowHide(this);
    if (Message.Msg == CM_COLORCHANGED && HandleAllocated())
        SendMessage(Handle(), LVM_SETOUTLINECOLOR, 0, static_cast<LPARAM>(ColorToRGB(Color())));
    // The rows re-arrange on a new width: the whole view is painted again.
    if (Message.Msg == WM_SIZE && IconOptions()->AutoArrange()) Invalidate();
    if (Message.Msg == WM_DROPFILES) DropFiles(reinterpret_cast<HDROP>(Message.WParam));
}
