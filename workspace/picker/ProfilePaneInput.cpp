// The pane as a drop-down list: the current format, the active category, the hot row, the
// keyboard and the mouse while it holds the capture, deleting recent and custom rows, and
// opening and closing.
#include "ProfilePane.h"

#include "controls/FSSkinButton.h"
#include "foundation/LangTranslate.h"
#include "skin/CommonFuncs.h"
#include "vcl/ControlMessages.h"
#include "vcl/Forms.h"

#include <algorithm>

namespace workspace {

// ---- selection -------------------------------------------------------------------------------

void TProfilePane::SetCurrentID(int32_t id) {
    if (id == GetCurrentID()) return;
    TProfileItem* f = UserFormats()->FindByID(id);
    if (!f) f = Formats()->FindByID(id);
    int row = -1;
    if (f) {
        TProfileCategory* active = GetActiveCategory();
        if (FShowCategory && (!active || f->CategoryID != active->ID)) {
            int index = Categories()->IndexOfID(f->CategoryID);
            if (index < 0) index = Categories()->IndexOfType(TCategoryType::All);
            SetActiveCategory(index);
        }
        if (TProfileCategory* c = GetActiveCategory()) {
            c->LoadItems();
            row = c->Items.IndexOfID(id);
        }
    }
    // The id stays current even when the shown category does not list it.
    FCatalogue.SetCurrentID(id);
    FCatalogue.ShownRow = row;
    FItemIndex = row;
    InvalidateItems();
    ScrollToItem(row);
    FPendingScroll = !Visible();
    if (OnChange) OnChange(this);
}

void TProfilePane::SetItemIndex(int row) {
    if (row == FItemIndex) return;
    FItemIndex = row;
    TProfileCategory* c = GetActiveCategory();
    TProfileItem* f = c ? c->Items.GetItem(row) : nullptr;
    FCatalogue.SetCurrentID(f ? f->GetEffectiveID() : 0);
    FCatalogue.ShownRow = row;
    InvalidateItems();
    if (OnChange) OnChange(this);
}

void TProfilePane::SetActiveCategory(int index) {
    if (!FShowCategory || index == FActiveCategory) return;
    FActiveCategory = index;
    FHotRow = -1;
    FItemIndex = -1;
    TProfileCategory* c = Categories()->GetItem(index);
    FCatalogue.ShownCategory = c;
    if (c) {
        c->LoadItems();
        if (FAutoWidth && !c->WidthFitted) {
            UpdateLayout();
            c->WidthFitted = true;
        } else {
            UpdateItemLayout();
        }
    }
    PositionDeleteButton();
    Invalidate();
}

void TProfilePane::SetHotRow(int row) {
    if (row == FHotRow) return;
    FHotRow = row;
    InvalidateItems();
    PositionDeleteButton();
}

TPaneZone TProfilePane::HitTest(int x, int y, THotUpdate update) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        if (update == THotUpdate::Yes) SetHotRow(-1);
        return TPaneZone::Outside;
    }
    TPaneZone zone = TPaneZone::Inside;
    TProfileCategory* c = GetActiveCategory();
    TRect area = GetItemsRect();
    if (c && area.Contains(TPoint{x, y})) {
        int bottom = area.Top - FScrollY;
        for (int i = 0; i < c->Items.GetCount(); ++i) {
            bottom += RowHeight(i);
            if (bottom > y) {
                if (update == THotUpdate::Yes) SetHotRow(i);
                zone = TPaneZone::Item;
                break;
            }
        }
    } else if (CategoryAt(x, y) >= 0) {
        zone = TPaneZone::Category;
    }
    if (update == THotUpdate::Yes && zone != TPaneZone::Item) SetHotRow(-1);
    return zone;
}

void TProfilePane::DeleteItem(int row) {
    TProfileCategory* c = GetActiveCategory();
    if (row < 0 || !c || (c->CateType != TCategoryType::Recent && c->CateType != TCategoryType::Custom))
        return;
    TProfileItem* f = c->Items.GetItem(row);
    if (!f) return;
    const bool custom = c->CateType == TCategoryType::Custom;
    c->Items.Extract(f);
    // Taking it out of the user formats refills the custom category.
    if (custom) UserFormats()->Extract(f);
    if (!FShowCategory) FAllCategory->Reload();
    // The recent list must not keep a user format that is about to be freed.
    if (custom)
        if (TProfileCategory* recent = FCatalogue.RecentCategory(); recent && recent != c) {
            if (recent->Items.Extract(f)) recent->ResetView();
        }
    if (OnDeleteItem) OnDeleteItem(this, c, f);
    const bool wasCurrent = f->GetEffectiveID() == GetCurrentID();
    if (custom) delete f;
    if (row == FHotRow) FHotRow = -1;
    if (wasCurrent || row == FItemIndex) {
        const int count = c->Items.GetCount();
        FItemIndex = -1;
        FCatalogue.SetCurrentID(0);
        if (count > 0)
            SetCurrentID(c->Items.GetItem(std::min(row, count - 1))->GetEffectiveID());
        else if (Formats()->GetCount() > 0)
            SetCurrentID(Formats()->GetItem(0)->GetEffectiveID());
        else if (OnChange)
            OnChange(this);
    } else if (row < FItemIndex) {
        --FItemIndex;
    }
    c->ResetViewAndRefresh();
    if (c == GetActiveCategory()) UpdateItemLayout();
    if (HandleAllocated()) {
        TPoint p;
        GetCursorPos(&p);
        p = ScreenToClient(p);
        Perform(WM_MOUSEMOVE, 0, MAKELPARAM(p.X, p.Y));
    }
    PositionDeleteButton();
    Invalidate();
}

void TProfilePane::SelectDefaultItem() {
    TProfileCategory* c = GetActiveCategory();
    if (!c) c = Categories()->GetItem(0);
    if (!c) return;
    int row = FItemIndex;
    if (row >= c->Items.GetCount()) row = c->Items.GetCount() - 1;
    if (row >= 0 && row < c->Items.GetCount())
        SetCurrentID(c->Items.GetItem(row)->GetEffectiveID());
    else if (Formats()->GetCount() > 0)
        SetCurrentID(Formats()->GetItem(0)->ID);
}

// ---- opening and closing ---------------------------------------------------------------------

void TProfilePane::Popup(int x, int y, int width, int height) {
    if (TProfileItem* f = GetCurrentItem()) {
        int index = f->UserDefined ? Categories()->IndexOfType(TCategoryType::Custom)
                                   : Categories()->IndexOfID(f->CategoryID);
        if (index < 0) index = Categories()->IndexOfType(TCategoryType::All);
        SetActiveCategory(index);
        // The current format is marked and brought into view.
        if (TProfileCategory* c = GetActiveCategory()) FItemIndex = c->Items.IndexOfID(GetCurrentID());
        FPendingScroll = true;
    }
    TRect r(x, y, x + width, y + height);
    TRect desk = Screen ? Screen->DesktopRect() : r;
    if (r.Bottom > desk.Bottom) r = TRect(r.Left, desk.Bottom - height, r.Right, desk.Bottom);
    if (r.Right > desk.Right) r = TRect(desk.Right - width, r.Top, desk.Right, r.Bottom);
    if (r.Left < desk.Left) r = TRect(desk.Left, r.Top, desk.Left + width, r.Bottom);
    if (r.Top < desk.Top) r = TRect(r.Left, desk.Top, r.Right, desk.Top + height);
    HWND h = Handle();
    SetBounds(r.Left, r.Top, width, height);
    SetWindowPos(h, HWND_TOPMOST, r.Left, r.Top, Width(), Height(), SWP_NOACTIVATE);
    if (!Visible()) {
        SetParentWindow(nullptr);
        SetVisible(true);
        ShowWindow(h, SW_SHOWNOACTIVATE);
        if (!ComponentState().Contains(csDesigning)) SetCapture(h);
        FMouseInside = false;
        FLastCursor = TPoint{-1, -1};
        Invalidate();
    }
}

void TProfilePane::CloseUp() {
    if (Visible()) {
        SetVisible(false);
        if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
    }
    KillTimer(HandleAllocated() ? Handle() : nullptr, CategoryHoverTimer);
    FHotCategory = -1;
    SetHotRow(-1);
    if (OnCloseUp) OnCloseUp(this);
}

// ---- keys ------------------------------------------------------------------------------------

void TProfilePane::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    TProfileCategory* c = GetActiveCategory();
    switch (Key) {
    case VK_RETURN:
        if (FHotRow < 0) {
            CloseUp();
        } else {
            SetItemIndex(FHotRow);
            AddRecentFormat();
            if (OnSelect) OnSelect(this);
            CloseUp();
        }
        break;
    case VK_ESCAPE:
        CloseUp();
        break;
    case VK_LEFT:
        SetHotRow(-1);
        break;
    case VK_RIGHT:
        if (FActiveCategory != -1 && FHotRow < 0 && c && c->Items.GetCount() > 0) {
            SetHotRow(0);
            ScrollToItem(0);
        }
        break;
    case VK_UP:
    case VK_DOWN: {
        const int step = Key == VK_DOWN ? 1 : -1;
        if (FHotRow < 0) {
            const int next = FActiveCategory + step;
            if (FActiveCategory != -1 && next >= 0 && next < Categories()->GetCount())
                SetActiveCategory(next);
        } else if (c) {
            const int next = FHotRow + step;
            if (next >= 0 && next < c->Items.GetCount()) {
                SetHotRow(next);
                ScrollToItem(next);
            }
        }
        break;
    }
    default:
        break;
    }
}

// ---- mouse -----------------------------------------------------------------------------------

namespace {
TPoint MessagePoint(const TMessage& M) {
    return TPoint{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
}
LPARAM PointParam(const TPoint& p) {
    return MAKELPARAM(p.X, p.Y);
}
bool IsMouseMessage(UINT msg) {
    return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL;
}
} // namespace

// A message over one of the pane's buttons goes to that button and not to the rows under it.
bool TProfilePane::RouteToChild(TMessage& M) {
    const TPoint p = MessagePoint(M);
    TControl* under = ControlAtPos(p, true);
    if (under && !under->Visible()) under = nullptr;
    if (M.Msg == WM_MOUSEMOVE) {
        if (under != FMouseControl) {
            if (FMouseControl) {
                FMouseControl->Perform(CM_MOUSELEAVE, 0, 0);
                FMouseControl->RemoveFreeNotification(this);
            }
            FMouseControl = under;
            if (under) {
                under->FreeNotification(this);
                under->Perform(CM_MOUSEENTER, 0, 0);
            }
        }
        if (!FLeaveTracking) {
            TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_LEAVE, Handle(), 0};
            TrackMouseEvent(&t);
            FLeaveTracking = true;
        }
    }
    if (M.Msg == WM_LBUTTONUP && GetCapture() == Handle()) {
        // Ends a press that began on a button and was released elsewhere.
        for (int i = 0; i < ControlCount(); ++i)
            if (TControl* c = Controls(i); c != under && c->Visible())
                c->Perform(M.Msg, M.WParam, PointParam(TPoint{p.X - c->Left(), p.Y - c->Top()}));
    }
    if (!under || !under->Enabled()) return false;
    M.Result = under->Perform(M.Msg, M.WParam, PointParam(TPoint{p.X - under->Left(), p.Y - under->Top()}));
    if (M.Result == 0) DefaultHandler(M);
    return true;
}

void TProfilePane::MouseButton(TMessage& M) {
    const TPoint client = MessagePoint(M);
    const TPoint screen = ClientToScreen(client);
    RECT wr{};
    GetWindowRect(Handle(), &wr);
    const TRect window(wr.Left, wr.Top, wr.Right, wr.Bottom);
    const TPoint origin = ClientToScreen(TPoint{0, 0});
    TRect clientRect = ClientRect();
    clientRect = TRect(origin.X, origin.Y, origin.X + clientRect.Width(), origin.Y + clientRect.Height());
    const bool press = M.Msg == WM_LBUTTONDOWN, dbl = M.Msg == WM_LBUTTONDBLCLK;
    if (window.Contains(screen) && clientRect.Contains(screen)) {
        const TPaneZone zone = HitTest(client.X, client.Y, THotUpdate::Yes);
        if (zone == TPaneZone::Item) {
            if (press) {
                FPressedRow = FHotRow;
            } else if (FHotRow >= 0 && FHotRow == FPressedRow) {
                FPressedRow = -1;
                SetItemIndex(FHotRow);
                AddRecentFormat();
                CloseUp();
                if (OnSelect) OnSelect(this);
            }
        } else if (zone == TPaneZone::Category && press) {
            KillTimer(Handle(), CategoryHoverTimer);
            SetActiveCategory(CategoryAt(client.X, client.Y));
        }
        if (!press && zone != TPaneZone::Item) FPressedRow = -1;
    } else if (window.Contains(screen)) {
        if (press || dbl) {
            // The border and the scroll bar work as usual while the pane lets the mouse go.
            FNCPress = true;
            ReleaseCapture();
            FPressedRow = -1;
            LRESULT hit = SendMessage(Handle(), WM_NCHITTEST, 0, PointParam(screen));
            SendMessage(Handle(), WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), PointParam(screen));
            if (Visible()) SetCapture(Handle());
            FNCPress = false;
        }
    } else if (press || dbl) {
        CloseUp();
    }
}

void TProfilePane::MouseMoved(TMessage& M) {
    const TPoint client = MessagePoint(M);
    const TPoint screen = ClientToScreen(client);
    if (GetCapture() == Handle()) {
        RECT wr{};
        GetWindowRect(Handle(), &wr);
        const bool inWindow = TRect(wr.Left, wr.Top, wr.Right, wr.Bottom).Contains(screen);
        const bool inClient = ClientRect().Contains(client);
        if (inWindow && !inClient) {
            FMouseInside = true;
            LRESULT hit = SendMessage(Handle(), WM_NCHITTEST, 0, PointParam(screen));
            SendMessage(Handle(), WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), PointParam(screen));
            return;
        }
        if (!inWindow && FMouseInside) SendMessage(Handle(), WM_NCMOUSELEAVE, 0, 0);
        FMouseInside = inWindow;
    }
    TCustomControl::WndProc(M);
    TPoint cursor;
    GetCursorPos(&cursor);
    if (cursor != FLastCursor) {
        HitTest(client.X, client.Y, THotUpdate::Yes);
        CategoryHover(CategoryAt(client.X, client.Y));
    }
    FLastCursor = cursor;
}

// Pointing at a category for a moment makes it active.
void TProfilePane::CategoryHover(int index) {
    if (index == FHotCategory) return;
    FHotCategory = index;
    if (!HandleAllocated()) return;
    KillTimer(Handle(), CategoryHoverTimer);
    if (index >= 0 && index != FActiveCategory)
        SetTimer(Handle(), CategoryHoverTimer, CategoryHoverMs, nullptr);
    TRect column(0, 0, FCateColumnWidth, ClientRect().Height());
    InvalidateRect(Handle(), &column, FALSE);
}

void TProfilePane::MouseWheel(TMessage& M) {
    const int delta = static_cast<short>(HIWORD(M.WParam));
    const TPoint client = ScreenToClient(MessagePoint(M));
    if (HitTest(client.X, client.Y, THotUpdate::No) == TPaneZone::Item || GetItemsRect().Contains(client)) {
        ScrollBy(-delta);
        M.Result = 1;
    }
}

// ---- messages --------------------------------------------------------------------------------

void TProfilePane::WndProc(TMessage& M) {
    const bool designing = ComponentState().Contains(csDesigning);
    if (!designing && IsMouseMessage(M.Msg) && HandleAllocated() && RouteToChild(M)) return;
    switch (M.Msg) {
    case WM_NCCALCSIZE:
        TCustomControl::WndProc(M);
        if (auto* r = reinterpret_cast<RECT*>(M.LParam)) {
            r->Left += 1;
            r->Top += 1;
            r->Right -= 1;
            r->Bottom -= 1;
        }
        return;
    case WM_NCPAINT:
        TCustomControl::WndProc(M);
        DrawWindowBorder(Handle(), reinterpret_cast<HRGN>(M.WParam), clNone, TInnerLine::No, FBorderColor);
        return;
    case WM_VSCROLL:
        TCustomControl::WndProc(M);
        VScroll(M);
        return;
    case WM_TIMER:
        if (M.WParam == CategoryHoverTimer) {
            KillTimer(Handle(), CategoryHoverTimer);
            if (FHotCategory >= 0) SetActiveCategory(FHotCategory);
            return;
        }
        break;
    case WM_MOUSEMOVE:
        if (designing) break;
        MouseMoved(M);
        return;
    case WM_LBUTTONUP:
        // The framework's own release would let the mouse go: the pane keeps it while open.
        if (designing) break;
        MouseButton(M);
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        TCustomControl::WndProc(M);
        if (!designing) MouseButton(M);
        return;
    case WM_CAPTURECHANGED:
        TCustomControl::WndProc(M);
        if (!FNCPress && Visible() && reinterpret_cast<HWND>(M.LParam) != Handle()) CloseUp();
        return;
    case WM_MOUSELEAVE:
        FLeaveTracking = false;
        break;
    case WM_NCMOUSELEAVE:
        SetHotRow(-1);
        if (M.WParam == 0 && GetCapture() == Handle()) return;
        break;
    case CM_VISIBLECHANGED:
        TCustomControl::WndProc(M);
        if (!Visible()) {
            if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
        } else if (FPendingScroll) {
            FPendingScroll = false;
            ScrollToItem(FItemIndex);
        }
        return;
    case CM_FONTCHANGED:
        TCustomControl::WndProc(M);
        for (const auto& c : *Categories())
            c->ResetView();
        FAllCategory->ResetView();
        UpdateLayout();
        return;
    case CM_SKINCHANGED:
        TCustomControl::WndProc(M);
        ResolveImages();
        Invalidate();
        return;
    case WM_LANGUAGECHANGED:
        TCustomControl::WndProc(M);
        ApplyLanguage(M);
        return;
    case WM_MOUSEWHEEL:
        TCustomControl::WndProc(M);
        if (!M.Result) MouseWheel(M);
        return;
    case WM_DESTROY:
        KillTimer(Handle(), CategoryHoverTimer);
        break;
    default:
        break;
    }
    TCustomControl::WndProc(M);
}

} // namespace workspace
