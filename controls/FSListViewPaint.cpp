// The skinned list view's share of painting: the drawing properties, the custom-draw stages, the
// progress column, the column lines and the skinned header with its sort marks.
#include <algorithm>

#include "controls/FSListView.h"
#include "gdi/Gdi.h"
#include "rtl/ScopeGuard.h"
#include "skin/CommonFuncs.h"
#include "skin/SkinDraw.h"
#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"
#include "vcl/Themes.h"

namespace {
constexpr const char* ViewProp = "FSListViewHeader";

TCustomDrawStage StageOf(DWORD Stage) {
    switch (Stage & ~(CDDS_ITEM | CDDS_SUBITEM)) {
    case CDDS_POSTPAINT:
        return cdPostPaint;
    case CDDS_PREERASE:
        return cdPreErase;
    case CDDS_POSTERASE:
        return cdPostErase;
    default:
        return cdPrePaint;
    }
}

TCustomDrawState StateOf(UINT ItemState) {
    TCustomDrawState s;
    if (ItemState & CDIS_SELECTED) s.Include(cdsSelected);
    if (ItemState & CDIS_GRAYED) s.Include(cdsGrayed);
    if (ItemState & CDIS_DISABLED) s.Include(cdsDisabled);
    if (ItemState & CDIS_CHECKED) s.Include(cdsChecked);
    if (ItemState & CDIS_FOCUS) s.Include(cdsFocused);
    if (ItemState & CDIS_DEFAULT) s.Include(cdsDefault);
    if (ItemState & CDIS_HOT) s.Include(cdsHot);
    return s;
}

// The leading decimal number of a progress text ("45%" gives 45).
bool ReadProgress(const std::string& Text, int& Value) {
    size_t i = 0;
    bool negative = false;
    if (i < Text.size() && (Text[i] == '-' || Text[i] == '+')) negative = Text[i++] == '-';
    size_t digits = i;
    long long v = 0;
    while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9' && v < 1'000'000'000)
        v = v * 10 + (Text[i++] - '0');
    if (i == digits) return false;
    Value = static_cast<int>(negative ? -v : v);
    return true;
}
} // namespace

bool TFSCustomListView::IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage) {
    if (Stage == cdPrePaint) {
        bool sub = OnCustomDrawSubItem || OnAdvancedCustomDrawSubItem;
        bool item = sub || OnCustomDrawItem || OnAdvancedCustomDrawItem;
        bool any = item || OnCustomDraw || OnAdvancedCustomDraw;
        if ((Target == dtSubItem && sub) || (Target == dtItem && item) || (Target == dtControl && any))
            return true;
    } else {
        bool sub = OnAdvancedCustomDrawSubItem || OnCustomDrawSubItem;
        bool item = OnAdvancedCustomDrawItem || OnCustomDrawItem;
        bool any = OnAdvancedCustomDraw || OnAdvancedCustomDrawItem || OnAdvancedCustomDrawSubItem;
        if ((Target == dtSubItem && sub) || (Target == dtItem && item) || (Target == dtControl && any))
            return true;
    }
    if (Target == dtSubItem && FViewStyle == vsReport && FProgressColumn != -1) return true;
    if (Target == dtItem && FViewStyle == vsReport && FEditIndex >= 0 && FEditColumn != 0) return true;
    return Stage == cdPrePaint && (FColLines || FRowLines);
}

bool TFSCustomListView::CustomDraw(const TRect& ARect, TCustomDrawStage Stage) {
    bool def = true;
    if (Stage == cdPrePaint && OnCustomDraw) OnCustomDraw(this, ARect, def);
    if (OnAdvancedCustomDraw) OnAdvancedCustomDraw(this, ARect, Stage, def);
    if (Stage == cdPrePaint) DrawColumnLines(false);
    return def;
}

bool TFSCustomListView::CustomDrawItem(TFSListItem* Item, TCustomDrawState State, TCustomDrawStage Stage) {
    bool def = true;
    if (Stage == cdPrePaint && OnCustomDrawItem) OnCustomDrawItem(this, Item, State, def);
    if (OnAdvancedCustomDrawItem) OnAdvancedCustomDrawItem(this, Item, State, Stage, def);
    if (def && Stage == cdPostPaint && FEditIndex >= 0 && FEditColumn != 0 && Item) {
        TRect r = Item->DisplayRect(LVIR_LABEL);
        r = TRect(r.Left + 2, r.Top + 2, r.Right - 3, r.Bottom - 2);
        HDC dc = FCanvas.GetHandle();
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(Font()->Color()));
        std::string caption = Item->Caption();
        DrawText(dc, caption.c_str(), -1, &r,
                 DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    return def;
}

bool TFSCustomListView::CustomDrawSubItem(TFSListItem* Item, int SubItem, TCustomDrawState State,
                                          TCustomDrawStage Stage) {
    bool def = true;
    if (Stage == cdPrePaint && OnCustomDrawSubItem) OnCustomDrawSubItem(this, Item, SubItem, State, def);
    if (OnAdvancedCustomDrawSubItem) OnAdvancedCustomDrawSubItem(this, Item, SubItem, State, Stage, def);
    if (Stage == cdPrePaint && Item && DrawProgressCell(Item, SubItem, Item->FIndexCache)) def = false;
    return def;
}

bool TFSCustomListView::DrawProgressCell(TFSListItem* Item, int SubItem, int Row) {
    if (FProgressColumn < 1 || SubItem != FProgressColumn || Item->SubItems()->Count() < FProgressColumn)
        return false;
    int value = 0;
    if (!ReadProgress(Item->SubItems()->Get(FProgressColumn - 1), value)) return false;
    TRect cell = SubItemRect(Row, SubItem, LVIR_BOUNDS);
    if (cell.IsEmpty()) return false;
    HDC dc = FCanvas.GetHandle();
    int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    DrawSkinProgress(&FCanvas, cell, FProgressPart, std::clamp(value, 0, 100), 0, 100, FProgLabelCenter);
    FCanvas.Font()->Assign(Font());
    FCanvas.Brush()->SetColor(Color());
    RestoreDC(dc, saved);
    SetBkMode(dc, TRANSPARENT);
    FFontChanged = true;
    return true;
}

LRESULT TFSCustomListView::HandleCustomDraw(NMLVCUSTOMDRAW& CD) {
    DWORD stage = CD.nmcd.dwDrawStage;
    TCustomDrawStage st = StageOf(stage);
    LRESULT result = CDRF_DODEFAULT;
    if (!(stage & CDDS_ITEM)) {
        TCanvasOnDC on(FCanvas, CD.nmcd.hdc);
        FCanvas.Font()->Assign(Font());
        FCanvas.Brush()->SetColor(Color());
        TRect client = ClientRect();
        if (IsCustomDrawn(dtControl, st) && !CustomDraw(client, st)) return CDRF_SKIPDEFAULT;
        if (st != cdPrePaint) return result;
        if (IsCustomDrawn(dtItem, cdPrePaint) || IsCustomDrawn(dtItem, cdPreErase))
            result |= CDRF_NOTIFYITEMDRAW;
        if (IsCustomDrawn(dtItem, cdPostPaint)) result |= CDRF_NOTIFYPOSTPAINT;
        if (IsCustomDrawn(dtItem, cdPostErase)) result |= CDRF_NOTIFYPOSTERASE;
        if (IsCustomDrawn(dtSubItem, cdPrePaint) || IsCustomDrawn(dtSubItem, cdPostPaint))
            result |= CDRF_NOTIFYITEMDRAW;
        return result;
    }
    bool isSub = (stage & CDDS_SUBITEM) != 0;
    if (isSub && CD.iSubItem == 0) return result;
    if (st == cdPrePaint && !isSub) DropCellFont(); // one left by a row whose post-paint never came
    // A row's font is freed after the row, a cell's after the cell.
    bool ownFont = FCellFont && FCellFontIsSub == isSub;
    TFSListItem* item = RowOfIndex(static_cast<int>(CD.nmcd.dwItemSpec));
    FCurrentRow = item;
    ScopeGuard reset([&] { FCurrentRow = nullptr; });
    if (!item) {
        if (st == cdPostPaint && ownFont) DropCellFont();
        return result;
    }
    TCustomDrawState state = StateOf(CD.nmcd.uItemState);
    LOGFONT newFont{};
    bool fontChanged = false, def = true;
    {
        TCanvasOnDC on(FCanvas, CD.nmcd.hdc);
        FCanvas.Font()->Assign(Font());
        FCanvas.Brush()->SetColor(Color());
        FFontChanged = false;
        TColor font = FCanvas.Font()->Color(), brush = FCanvas.Brush()->Color();
        def = isSub ? CustomDrawSubItem(item, CD.iSubItem, state, st) : CustomDrawItem(item, state, st);
        if (!def) result |= CDRF_SKIPDEFAULT;
        // The row lays its own ground: texts drawn again over an unerased row would thicken,
        // and what stood there before would show through.
        if (def && st == cdPrePaint && !isSub) {
            TRect row = CD.nmcd.rc;
            if (FViewStyle == vsReport) row = TRect(0, row.Top, ClientWidth(), row.Bottom);
            FCanvas.Brush()->SetStyle(bsSolid);
            FCanvas.FillRect(row);
        }
        if (st == cdPrePaint) {
            if (FCanvas.Font()->Color() != font || FCanvas.Brush()->Color() != brush) {
                CD.clrText = ColorToRGB(FCanvas.Font()->Color());
                CD.clrTextBk = ColorToRGB(FCanvas.Brush()->Color());
            }
            // A font the handler chose (bold rows) is handed to the window for the texts.
            fontChanged = def && !SameFont(*FCanvas.Font(), *Font()) &&
                          GetObject(FCanvas.Font()->GetHandle(), sizeof newFont, &newFont) != 0;
            if (!isSub && IsCustomDrawn(dtSubItem, cdPrePaint)) result |= CDRF_NOTIFYSUBITEMDRAW;
            if (!isSub && IsCustomDrawn(dtItem, cdPostPaint)) result |= CDRF_NOTIFYPOSTPAINT;
            if (isSub && IsCustomDrawn(dtSubItem, cdPostPaint)) result |= CDRF_NOTIFYPOSTPAINT;
        }
    } // the canvas lets go of the context before a font of ours goes in
    if (fontChanged) {
        DropCellFont(); // at most one at a time
        FCellFont = CreateFontIndirect(&newFont);
        FCellFontIsSub = isSub;
        FCellFontDC = CD.nmcd.hdc;
        FReplacedFont = SelectObject(CD.nmcd.hdc, FCellFont);
        // Told after the row or cell: the font is taken out and freed there.
        result |= CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
    } else if (st == cdPostPaint && ownFont) {
        DropCellFont();
    }
    return result;
}

bool TFSCustomListView::SameFont(const TFont& A, const TFont& B) {
    // What a font handle is made of (the colour goes with the text colour instead).
    return A.Height() == B.Height() && A.Style() == B.Style() && A.Orientation() == B.Orientation() &&
           A.Name() == B.Name();
}

void TFSCustomListView::DropCellFont() {
    if (!FCellFont) return;
    if (GdiIsValidDC(FCellFontDC) && GetCurrentObject(FCellFontDC, OBJ_FONT) == FCellFont)
        SelectObject(FCellFontDC, FReplacedFont);
    DeleteObject(FCellFont);
    FCellFont = nullptr;
    FCellFontDC = nullptr;
    FReplacedFont = nullptr;
}

// Final lines go over what the window painted; the prepared ones, before it paints, are in the
// view's own colour a pixel further left. A width of 0 draws the final lines in the view's colour.
void TFSCustomListView::DrawColumnLines(bool Final) {
    if (!FColLines || !FHeader || FViewStyle != vsReport) return;
    if (!Final && FLinesWidth >= 2) return;
    const TRect client = ClientRect();
    const int h = GetScrollPos(Handle(), SB_HORZ);
    const int width = Final && FLinesWidth > 0 ? FLinesWidth : 1;
    FCanvas.Pen()->SetStyle(psSolid);
    FCanvas.Pen()->SetWidth(width);
    FCanvas.Pen()->SetColor(Final && FLinesWidth > 0 ? FLinesColor : Color());
    const int count = static_cast<int>(SendMessage(FHeader, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        int index = static_cast<int>(SendMessage(FHeader, HDM_ORDERTOINDEX, i, 0));
        RECT r;
        SendMessage(FHeader, HDM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
        int x = r.Right - h - (Final ? 1 : 2);
        // A pen wider than one pixel is centred on the line: keep it left of the divider.
        x -= width / 2;
        FCanvas.MoveTo(x, client.Top);
        FCanvas.LineTo(x, client.Bottom);
    }
    SetBkMode(FCanvas.GetHandle(), TRANSPARENT);
}

// The grid lines of a column drawn without a buffer stay where the old width put them: the
// column's whole height is drawn again.
void TFSCustomListView::InvalidateColumnArea(int HeaderItem) {
    if (FViewStyle != vsReport || !(FRowLines || FColLines) || !FHeader || !HandleAllocated()) return;
    if (DoubleBuffered || (ThemeServices()->ThemesEnabled() && FSysDoubleBuffered)) return;
    RECT r;
    if (!SendMessage(FHeader, HDM_GETITEMRECT, static_cast<WPARAM>(HeaderItem), reinterpret_cast<LPARAM>(&r)))
        return;
    const int h = GetScrollPos(Handle(), SB_HORZ);
    RECT area{r.Left - h, 0, r.Right - h, ClientRect().Bottom};
    InvalidateRect(Handle(), &area, TRUE);
}

// ---- Properties of drawing ----------------------------------------------------------------------

void TFSCustomListView::SetProgressColumn(int Value) {
    if (Value < 1) Value = -1;
    if (Value == FProgressColumn) return;
    FProgressColumn = Value;
    Invalidate();
}

void TFSCustomListView::SetProgressSkin(const TSkinName& Value) {
    if (Value == ProgressSkin()) return;
    ParseSkinName(Value, FProgressItem, FProgressPartId);
    FProgressPart = nullptr;
    ResolveProgressSkin();
    Invalidate();
}

void TFSCustomListView::ResolveProgressSkin() {
    FProgressPart =
        SkinEngine && !FProgressItem.empty() ? SkinEngine->FindPart(FProgressItem, FProgressPartId) : nullptr;
}

void TFSCustomListView::SetProgLabelCenter(bool Value) {
    FProgLabelCenter = Value;
    Invalidate();
}

void TFSCustomListView::SetColLines(bool Value) {
    FColLines = Value;
    Invalidate();
}

void TFSCustomListView::SetRowLines(bool Value) {
    FRowLines = Value;
    Invalidate();
}

void TFSCustomListView::SetLinesColor(TColor Value) {
    FLinesColor = Value;
    Invalidate();
}

void TFSCustomListView::SetLinesWidth(int Value) {
    FLinesWidth = Value;
    Invalidate();
}

void TFSCustomListView::SetBorderColor(TColor Value) {
    FBorderColor = Value;
    if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

void TFSCustomListView::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TFSCustomListView::SetCtl3D(bool Value) {
    if (Value == FCtl3D) return;
    FCtl3D = Value;
    if (FBorderStyle == bsSingle) RecreateWnd();
}

void TFSCustomListView::Print(TMessage& M) {
    bool buffered = DoubleBuffered;
    DoubleBuffered = false;
    inherited::WndProc(M);
    DoubleBuffered = buffered;
    auto dc = reinterpret_cast<HDC>(M.WParam);
    if (!dc || !HandleAllocated() || ((M.LParam & PRF_CHECKVISIBLE) && !Visible())) return;
    // The skinned header as on the screen, where it stands in the window.
    if (FHeader && FHeadSkin && FOwnerDrawHeader && IsWindowVisible(FHeader)) {
        RECT view, header;
        GetWindowRect(Handle(), &view);
        GetWindowRect(FHeader, &header);
        int saved = SaveDC(dc);
        OffsetViewportOrgEx(dc, header.Left - view.Left, header.Top - view.Top, nullptr);
        PaintHeader(dc);
        RestoreDC(dc, saved);
    }
    if (FlatBorder() && (M.LParam & PRF_NONCLIENT))
        DrawBorder(dc, TRect(0, 0, Width(), Height()), clNone, TInnerLine::No, FBorderColor);
}

void TFSCustomListView::PaintWindow(HDC DC) {
    inherited::PaintWindow(DC);
    TCanvasOnDC on(FCanvas, DC);
    DrawColumnLines();
}

// ---- Header ------------------------------------------------------------------------------------

void TFSCustomListView::SetHeadSkinName(const std::string& Value) {
    if (Value == FHeadSkinName) return;
    FHeadSkinName = Value;
    ResolveHeadSkin();
}

void TFSCustomListView::ResolveHeadSkin() {
    FHeadSkin = SkinEngine && !FHeadSkinName.empty() ? SkinEngine->FindItem(FHeadSkinName) : nullptr;
    InvalidateHeader();
}

void TFSCustomListView::InvalidateHeader() {
    if (FHeader) InvalidateRect(FHeader, nullptr, TRUE);
}

void TFSCustomListView::SetHeaderHeight(int Value) {
    FHeaderHeight = Value;
    if (HandleAllocated() && IsWindowVisible(Handle())) {
        SetWindowPos(Handle(), nullptr, 0, 0, Width(), Height() + 1,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(Handle(), nullptr, 0, 0, Width(), Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    } else if (HandleAllocated()) {
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    Invalidate();
}

void TFSCustomListView::SetShowSortMark(bool Value) {
    FShowSortMark = Value;
    InvalidateHeader();
}

void TFSCustomListView::SetOwnerDrawHeader(bool Value) {
    FOwnerDrawHeader = Value;
    InvalidateHeader();
}

void TFSCustomListView::HookHeader() {
    if (FHeader || !HandleAllocated()) return;
    HWND header = reinterpret_cast<HWND>(SendMessage(Handle(), LVM_GETHEADER, 0, 0));
    if (!header) return;
    FHeader = header;
    SetProp(header, ViewProp, reinterpret_cast<HANDLE>(this));
    FHeaderPrevProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TFSCustomListView::HeaderProc)));
    // Lay the header out again with the skin's height.
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

LRESULT TFSCustomListView::HeaderProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* view = reinterpret_cast<TFSCustomListView*>(GetProp(Wnd, ViewProp));
    if (!view) return DefWindowProc(Wnd, Msg, WParam, LParam);
    return view->HeaderMessage(Msg, WParam, LParam);
}

int TFSCustomListView::ColumnAtX(int X) {
    int x = 0;
    for (int i = 0; i < FColumns->Count(); ++i) {
        x += FColumns->Items(i)->Width();
        if (X < x) return i;
    }
    return -1;
}

LRESULT TFSCustomListView::HeaderMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    HWND header = FHeader;
    WNDPROC prev = FHeaderPrevProc;
    auto previous = [&] { return CallWindowProc(prev, header, Msg, WParam, LParam); };
    bool own = FOwnerDrawHeader && FHeadSkin;
    switch (Msg) {
    case WM_PAINT: {
        if ((!FOwnerDrawHeader && !FShowSortMark) || !FShowColumnHeaders) return previous();
        PAINTSTRUCT ps;
        HDC dc = WParam ? reinterpret_cast<HDC>(WParam) : BeginPaint(header, &ps);
        PaintHeader(dc);
        if (!WParam) EndPaint(header, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        if (own) return 1;
        return previous();
    case WM_MOUSEMOVE: {
        LRESULT r = previous();
        HDHITTESTINFO hi;
        hi.pt = {GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
        SendMessage(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi));
        int hot = (hi.flags & HHT_ONHEADER) ? ColumnAtX(hi.pt.X) : -1;
        if (hot != FHotColumn) {
            if (FHotColumn == -1) {
                TRACKMOUSEEVENT t{};
                t.cbSize = sizeof t;
                t.dwFlags = TME_LEAVE | TME_HOVER;
                t.hwndTrack = header;
                TrackMouseEvent(&t);
            }
            FHotColumn = hot;
            InvalidateHeader();
        }
        return r;
    }
    case WM_MOUSELEAVE: {
        LRESULT r = previous();
        FHotColumn = -1;
        InvalidateHeader();
        return r;
    }
    case WM_LBUTTONDOWN: {
        LRESULT r = previous();
        HDHITTESTINFO hi;
        hi.pt = {GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
        SendMessage(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi));
        if (hi.flags & HHT_ONHEADER) FPressedColumn = ColumnAtX(hi.pt.X);
        InvalidateHeader();
        return r;
    }
    case WM_LBUTTONUP: {
        LRESULT r = previous();
        FPressedColumn = -1;
        InvalidateHeader();
        return r;
    }
    case WM_CAPTURECHANGED:
        if (FColumnDragged) ColumnsDragged();
        return previous();
    case WM_SETCURSOR: {
        if (!FAllowColumnResize) {
            HDHITTESTINFO hi;
            GetCursorPos(&hi.pt);
            ::ScreenToClient(header, &hi.pt);
            SendMessage(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi));
            if (hi.flags & HHT_ONDIVIDER) return 0;
        }
        return previous();
    }
    case HDM_LAYOUT: {
        LRESULT r = previous();
        auto* layout = reinterpret_cast<HDLAYOUT*>(LParam);
        if (!FShowColumnHeaders || !layout || !layout->prc || !layout->pwpos) return r;
        int wanted = -1;
        if (FHeaderHeight >= 0)
            wanted = FHeaderHeight;
        else if (own)
            if (TSkinItemState* s = FHeadSkin->GetState(0, 0)) wanted = s->GetHeight();
        if (wanted >= 0 && wanted != layout->pwpos->cy) {
            layout->prc->Top += wanted - layout->pwpos->cy;
            layout->pwpos->cy = wanted;
            InvalidateRect(header, nullptr, TRUE);
        }
        return r;
    }
    case WM_NCDESTROY: {
        LRESULT r = previous();
        RemoveProp(header, ViewProp);
        FHeader = nullptr;
        FHeaderPrevProc = nullptr;
        return r;
    }
    default:
        return previous();
    }
}

void TFSCustomListView::ColumnsDragged() {
    FColumnDragged = false;
    int count = FColumns->Count();
    std::vector<int> order(static_cast<size_t>(count));
    if (count == 0 ||
        !SendMessage(Handle(), LVM_GETCOLUMNORDERARRAY, count, reinterpret_cast<LPARAM>(order.data())))
        return;
    std::vector<TFSListColumn*> byPlace;
    for (int native : order)
        if (TFSListColumn* c = FColumns->ByOrderTag(native)) byPlace.push_back(c);
    for (size_t i = 0; i < byPlace.size(); ++i)
        byPlace[i]->SetIndex(static_cast<int>(i));
    if (OnColumnDragged) OnColumnDragged(this);
}

void TFSCustomListView::HeaderNotify(TMessage& M) {
    auto* hn = reinterpret_cast<NMHEADER*>(M.LParam);
    UINT code = hn->hdr.code;
    if (code == HDN_BEGINTRACK && !FAllowColumnResize) {
        M.Result = 1;
        return;
    }
    if (code == HDN_DIVIDERDBLCLICK && !FAllowColumnResize) {
        M.Result = 0;
        return;
    }
    inherited::WndProc(M);
    // Only the header's own notices carry a column; a plain one (NM_RCLICK) is a bare NMHDR.
    const bool aboutColumn = code <= HDN_FIRST && code >= HDN_ENDDRAG;
    // A column that moves or changes width moves the cells under an open editor: it ends.
    const bool width = aboutColumn && hn->pitem && (hn->pitem->mask & HDI_WIDTH);
    if (code == HDN_ITEMCLICK || code == HDN_TRACK || code == HDN_DIVIDERDBLCLICK ||
        ((code == HDN_ENDTRACK || code == HDN_ITEMCHANGED) && width))
        EndSubItemEdit(false);
    TFSListColumn* col = aboutColumn ? FColumns->ByOrderTag(hn->iItem) : nullptr;
    switch (code) {
    case NM_RCLICK: {
        // The column under the mouse, at the point in the view's client coordinates.
        POINT at;
        GetCursorPos(&at);
        POINT inHeader = at;
        ::ScreenToClient(FHeader, &inHeader);
        int pos = ColumnAtX(inHeader.X);
        TPoint p = ScreenToClient(TPoint(at.X, at.Y));
        if (pos >= 0) ColRightClick(FColumns->Items(pos), p);
        break;
    }
    case HDN_ITEMCHANGED:
        if (width) InvalidateColumnArea(hn->iItem);
        break;
    case HDN_ENDDRAG:
        // The header moves the column after this notice: the order is read once it lets go.
        FColumnDragged = true;
        break;
    case HDN_ITEMCLICK:
        if (col) {
            FColumns->ClearSortMarksExcept(col);
            col->CycleSortMark();
        }
        break;
    case HDN_ENDTRACK:
        if (col && width) {
            int w = hn->pitem->cxy;
            if (w <= col->MinWidth())
                w = col->MinWidth();
            else if (col->MaxWidth() >= 1 && w >= col->MaxWidth())
                w = col->MaxWidth();
            col->SetWidth(w);
        }
        break;
    default:
        break;
    }
}

void TFSCustomListView::PaintHeader(HDC DC) {
    RECT cr;
    GetClientRect(FHeader, &cr);
    int w = cr.Right - cr.Left, hh = cr.Bottom - cr.Top;
    if (w <= 0 || hh <= 0) return;
    HDC mem = CreateCompatibleDC(DC);
    HBITMAP bmp = CreateCompatibleBitmap(DC, w, hh);
    HGDIOBJ old = SelectObject(mem, bmp);
    ScopeGuard release([&] {
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
    });
    if (!FOwnerDrawHeader) {
        // Only the sort marks are the view's: the header draws itself under them.
        CallWindowProc(FHeaderPrevProc, FHeader, WM_PAINT, reinterpret_cast<WPARAM>(mem), 0);
    } else {
        // The header's own erase may leave the buffer as it is.
        RECT all(0, 0, w, hh);
        HBRUSH face = CreateSolidBrush(ColorToRGB(clBtnFace));
        FillRect(mem, &all, face);
        DeleteObject(face);
        SendMessage(FHeader, WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), 0);
    }
    TCanvas canvas;
    TCanvasOnDC on(canvas, mem);
    int count = static_cast<int>(SendMessage(FHeader, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        int index = static_cast<int>(SendMessage(FHeader, HDM_ORDERTOINDEX, i, 0));
        RECT r;
        SendMessage(FHeader, HDM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
        DrawHeaderItem(canvas, i, TRect(r.Left, r.Top, r.Right, r.Bottom), index >= count - 1, index == 0);
    }
    BitBlt(DC, 0, 0, w, hh, mem, 0, 0, SRCCOPY);
}

namespace {
// A header item's face without a skin: raised, as the system draws it without themes.
void DrawPlainHeaderFace(TCanvas& C, const TRect& R) {
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(clBtnFace);
    C.FillRect(R);
    RECT e = R;
    DrawEdge(C.GetHandle(), &e, EDGE_RAISED, BF_RECT | BF_ADJUST);
}
} // namespace

void TFSCustomListView::DrawHeaderItem(TCanvas& C, int Position, const TRect& R, bool Last, bool First) {
    TFSListColumn* col = Position < FColumns->Count() ? FColumns->Items(Position) : nullptr;
    C.Font()->Assign(Font());
    // Owner-drawn, the view draws the whole item (plainly when the skin has no look for it);
    // otherwise the header drew it and only the sort mark is added.
    if (FOwnerDrawHeader) {
        TSkinItemState* s = FHeadSkin ? FHeadSkin->GetPartStateFor(0, Enabled(), Position == FHotColumn,
                                                                   Position == FPressedColumn)
                                      : nullptr;
        if (s) {
            s->FFont.AssignToFont(C.Font());
            s->Draw(&C, R);
        } else {
            DrawPlainHeaderFace(C, R);
        }
        if (Last) {
            RECT cr;
            GetClientRect(FHeader, &cr);
            TRect strip(R.Right, R.Top, cr.Right, R.Bottom);
            if (!strip.IsEmpty()) {
                if (TSkinItemState* s0 = FHeadSkin ? FHeadSkin->GetState(0, 0) : nullptr)
                    s0->Draw(&C, strip);
                else
                    DrawPlainHeaderFace(C, strip);
            }
        }
        if (TSkinItemState* div = FHeadSkin ? FHeadSkin->GetState(1, 0) : nullptr) {
            int dw = div->GetWidth();
            if (!First) div->Draw(&C, TRect(R.Left - dw, R.Top, R.Left, R.Bottom));
            if (Last) div->Draw(&C, TRect(R.Right - dw, R.Top, R.Right, R.Bottom));
        }
    }
    if (!col) return;
    int arrow = (R.Height() * 2) / 4 - 1;
    bool mark = FShowSortMark && col->SortMark() != smsNone;
    std::string caption = col->Caption();
    TRect calc(0, 0, R.Width(), R.Height());
    DrawText(C.GetHandle(), caption.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    int textW = calc.Width();
    TRect text = R;
    int arrowX;
    UINT align;
    if (col->Alignment() == taRightJustify) {
        text.Right -= mark ? arrow + 9 : 5;
        arrowX = text.Right + 4;
        align = DT_RIGHT;
    } else if (col->Alignment() == taCenter) {
        if (mark) text.Right -= (arrow + 4) / 2;
        arrowX = R.Left + (R.Width() + textW + 4) / 2;
        align = DT_CENTER;
    } else {
        text.Left += 5;
        arrowX = text.Left + std::min(textW, text.Width()) + 4;
        align = DT_LEFT;
    }
    if (FOwnerDrawHeader) {
        C.Brush()->SetStyle(bsClear);
        DrawText(C.GetHandle(), caption.c_str(), -1, &text,
                 align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    } else if (R.Width() < textW + 21) {
        mark = false;
    }
    if (!mark) return;
    // A grey triangle, point up for ascending, down for descending.
    int s = (R.Height() * 2) / 4, size = s / 2;
    int top = R.Top + (R.Height() - size) / 2;
    C.Pen()->SetColor(static_cast<TColor>(0x808080));
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(static_cast<TColor>(0x808080));
    TPoint pts[3];
    if (col->SortMark() == smsAsc)
        pts[0] = {arrowX + size, top}, pts[1] = {arrowX, top + size},
        pts[2] = {arrowX + 2 * size, top + size};
    else
        pts[0] = {arrowX, top}, pts[1] = {arrowX + 2 * size, top}, pts[2] = {arrowX + size, top + size};
    ::Polygon(C.GetHandle(), pts, 3);
}
