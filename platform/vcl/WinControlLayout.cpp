// Windowed controls, their geometry and looks: bounds and alignment of the children, painting
// of windowless children, focus and tab order.
#include <algorithm>

#include "rtl/ScopeGuard.h"
#include "vcl/Forms.h"
#include "vcl/ReadingOrder.h"
#include "vcl/WinControl.h"

// ---- Bounds and alignment -------------------------------------------------------------------

TRect TWinControl::ClientRect() {
    if (FHandle) {
        TRect r;
        GetClientRect(FHandle, &r);
        return r;
    }
    return TControl::ClientRect();
}

TPoint TWinControl::ClientOrigin() {
    if (FHandle) {
        TPoint p(0, 0);
        ::ClientToScreen(FHandle, &p);
        return p;
    }
    return TControl::ClientOrigin();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (AutoSize()) CanAutoSize(AWidth, AHeight);
    ConstrainSize(AWidth, AHeight);
    if (!CanResize(AWidth, AHeight)) {
        AWidth = FWidth;
        AHeight = FHeight;
    }
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    bool sized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (FHandle) SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateAnchorRules();
    RequestAlign();
    if (sized) {
        Realign();
        Resize();
    }
    if (FParent && FParent->AutoSize() && Align() == alNone) FParent->AdjustSize();
}

void TWinControl::UpdateBounds() {
    if (!FHandle) return;
    TRect r;
    GetWindowRect(FHandle, &r);
    if (HWND p = GetParent(FHandle); p && (GetWindowLong(FHandle, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(nullptr, p, reinterpret_cast<POINT*>(&r), 2);
    int w = r.Right - r.Left, h = r.Bottom - r.Top;
    if (r.Left == FLeft && r.Top == FTop && w == FWidth && h == FHeight) return;
    bool sized = w != FWidth || h != FHeight;
    FLeft = r.Left;
    FTop = r.Top;
    FWidth = w;
    FHeight = h;
    UpdateAnchorRules();
    if (sized) {
        Realign();
        Resize();
    }
}

bool TWinControl::CanAutoSize(int& NewWidth, int& NewHeight) {
    int right = 0, bottom = 0;
    bool any = false;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible() || c->Align() != alNone) continue;
        any = true;
        right = std::max(right, c->Left() + c->Width());
        bottom = std::max(bottom, c->Top() + c->Height());
    }
    if (!any) return false;
    TRect cr = ClientRect();
    int frameW = FWidth - cr.Right, frameH = FHeight - cr.Bottom;
    NewWidth = right + FBorderWidth + FPadding.Right() + frameW;
    NewHeight = bottom + FBorderWidth + FPadding.Bottom() + frameH;
    return true;
}

void TWinControl::SetBorderWidth(int v) {
    if (FBorderWidth == v) return;
    FBorderWidth = v;
    Realign();
    Invalidate();
}

void TWinControl::AdjustClientRect(TRect& R) {
    R.Left += FBorderWidth + FPadding.Left();
    R.Top += FBorderWidth + FPadding.Top();
    R.Right -= FBorderWidth + FPadding.Right();
    R.Bottom -= FBorderWidth + FPadding.Bottom();
}

void TWinControl::EnableAlign() {
    if (--FAlignLevel == 0 && ControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::AlignControl(TControl*) {
    if (FAlignLevel > 0 || ComponentState().Contains(csLoading)) {
        ControlState.Include(csAlignmentNeeded);
        return;
    }
    Realign();
}

void TWinControl::Realign() {
    if (FAlignLevel > 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) {
        ControlState.Include(csAlignmentNeeded);
        return;
    }
    ++FAlignLevel;
    ControlState.Exclude(csAlignmentNeeded);
    TRect r = ClientRect();
    AdjustClientRect(r);
    AlignControls(nullptr, r);
    --FAlignLevel;
}

void TWinControl::AlignControls(TControl*, TRect& R) {
    TRect client = ClientRect();
    std::vector<TControl*> all;
    for (int i = 0; i < ControlCount(); ++i)
        all.push_back(Controls(i));
    for (TControl* c : all)
        if (c->Align() == alNone && c->Visible()) c->AnchorTo(client.Right, client.Bottom);
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> list;
        for (TControl* c : all)
            if (c->Align() == a && c->Visible()) list.push_back(c);
        std::stable_sort(list.begin(), list.end(), [a](TControl* x, TControl* y) {
            switch (a) {
            case alTop:
                return x->Top() < y->Top();
            case alBottom:
                return x->Top() + x->Height() > y->Top() + y->Height();
            case alLeft:
                return x->Left() < y->Left();
            case alRight:
                return x->Left() + x->Width() > y->Left() + y->Width();
            default:
                return false;
            }
        });
        for (TControl* c : list) {
            int w = R.Right - R.Left, h = R.Bottom - R.Top;
            switch (a) {
            case alTop:
                c->SetBounds(R.Left, R.Top, w, c->Height());
                R.Top += c->Height();
                break;
            case alBottom:
                c->SetBounds(R.Left, R.Bottom - c->Height(), w, c->Height());
                R.Bottom -= c->Height();
                break;
            case alLeft:
                c->SetBounds(R.Left, R.Top, c->Width(), h);
                R.Left += c->Width();
                break;
            case alRight:
                c->SetBounds(R.Right - c->Width(), R.Top, c->Width(), h);
                R.Right -= c->Width();
                break;
            default:
                c->SetBounds(R.Left, R.Top, w, h);
                break;
            }
        }
    }
}

// ---- Painting -------------------------------------------------------------------------------

void TWinControl::PaintHandler(TMessage& M) {
    PAINTSTRUCT ps;
    HDC dc = reinterpret_cast<HDC>(M.WParam);
    bool own = !dc;
    if (own) dc = BeginPaint(FHandle, &ps);
    if (dc && own && DoubleBuffered) {
        // Drawn off screen, then copied: the erase inside carries the buffer in both parameters
        // so that controls tell it from the window's own erase.
        TRect r = ClientRect();
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bmp = CreateCompatibleBitmap(dc, std::max(1, r.Right), std::max(1, r.Bottom));
        HGDIOBJ old = SelectObject(mem, bmp);
        Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), reinterpret_cast<LPARAM>(mem));
        PaintWindow(mem);
        PaintControls(mem, nullptr);
        BitBlt(dc, 0, 0, r.Right, r.Bottom, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
    } else if (dc) {
        PaintWindow(dc);
        PaintControls(dc, nullptr);
    }
    if (own) EndPaint(FHandle, &ps);
}

// The window as it shows, drawn into the DC at its origin: the frame the window layer draws,
// then the client area at the client's offset, then each child window at its place, bottom
// first. The window's own visibility counts only with PRF_CHECKVISIBLE; its children's always.
void TWinControl::PrintHandler(TMessage& M) {
    HDC dc = reinterpret_cast<HDC>(M.WParam);
    const UINT flags = static_cast<UINT>(M.LParam);
    M.Result = 0;
    if (!dc || !FHandle || ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(FHandle))) return;
    // Drawn straight into the DC: a buffer would be erased and copied over what is there.
    TemporaryChange<bool> unbuffered(DoubleBuffered, false);
    ControlState.Include(csPaintCopy);
    ScopeGuard state([this] { ControlState.Exclude(csPaintCopy); });
    if (flags & PRF_NONCLIENT) {
        TMessage frame{WM_PRINT, M.WParam, PRF_NONCLIENT, 0};
        DefaultHandler(frame);
    }
    RECT wr{}, cr{};
    GetWindowRect(FHandle, &wr);
    GetClientRect(FHandle, &cr);
    POINT client{0, 0};
    ::ClientToScreen(FHandle, &client);
    int saved = SaveDC(dc);
    POINT org;
    GetViewportOrgEx(dc, &org);
    SetViewportOrgEx(dc, org.X + client.X - wr.Left, org.Y + client.Y - wr.Top, nullptr);
    IntersectClipRect(dc, 0, 0, cr.Right, cr.Bottom);
    if (flags & PRF_ERASEBKGND) Perform(WM_ERASEBKGND, M.WParam, 0);
    if (flags & PRF_CLIENT) Perform(WM_PRINTCLIENT, M.WParam, static_cast<LPARAM>(flags));
    if (flags & PRF_CHILDREN) {
        std::vector<HWND> children;
        for (HWND c = GetWindow(FHandle, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            children.push_back(c);
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            // A hidden form still prints its children: their own style says whether they show.
            if (!(GetWindowLong(*it, GWL_STYLE) & WS_VISIBLE)) continue;
            RECT r{};
            GetWindowRect(*it, &r);
            int inner = SaveDC(dc);
            SetViewportOrgEx(dc, org.X + r.Left - wr.Left, org.Y + r.Top - wr.Top, nullptr);
            IntersectClipRect(dc, 0, 0, r.Right - r.Left, r.Bottom - r.Top);
            SendMessage(*it, WM_PRINT, M.WParam, static_cast<LPARAM>(flags | PRF_NONCLIENT | PRF_ERASEBKGND));
            RestoreDC(dc, inner);
        }
    }
    RestoreDC(dc, saved);
}

void TWinControl::PaintWindow(HDC DC) {
    if (!FDefWndProc) return;
    TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
    DefaultHandler(m);
}

void TWinControl::PaintControls(HDC DC, TControl* First) {
    auto it = First ? std::find(FControls.begin(), FControls.end(), First) : FControls.begin();
    for (; it != FControls.end(); ++it) {
        TControl* c = *it;
        if (!c->Visible()) continue;
        int saved = SaveDC(DC);
        TPoint org;
        GetViewportOrgEx(DC, &org);
        SetViewportOrgEx(DC, org.X + c->Left(), org.Y + c->Top(), nullptr);
        IntersectClipRect(DC, 0, 0, c->Width(), c->Height());
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        RestoreDC(DC, saved);
    }
}

void TWinControl::Invalidate() {
    if (FHandle) InvalidateRect(FHandle, nullptr, !ControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
    if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

// ---- Focus and tab order --------------------------------------------------------------------

bool TWinControl::CanFocus() const {
    const TControl* c = this;
    while (c) {
        if (!c->Visible() || !c->Enabled()) return false;
        c = c->Parent();
    }
    return GetParentForm() != nullptr;
}

bool TWinControl::Focused() const {
    return FHandle && GetFocus() == FHandle;
}

void TWinControl::SetFocus() {
    if (TCustomForm* f = GetParentForm()) {
        f->FocusControl(this);
        return;
    }
    if (FParentWindow || !FParent) ::SetFocus(Handle());
}

void TWinControl::SetTabStop(bool v) {
    if (FTabStop == v) return;
    FTabStop = v;
    if (FHandle) {
        LONG s = GetWindowLong(FHandle, GWL_STYLE);
        SetWindowLong(FHandle, GWL_STYLE, v ? (s | WS_TABSTOP) : (s & ~static_cast<LONG>(WS_TABSTOP)));
    }
    Perform(CM_TABSTOPCHANGED);
}

int TWinControl::TabOrder() const {
    if (!FParent) return -1;
    auto& l = FParent->FTabList;
    auto it = std::find(l.begin(), l.end(), this);
    return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

void TWinControl::SetTabOrder(int v) {
    if (ComponentState().Contains(csReading)) FReadTabOrder = v;
    if (!FParent || ComponentState().Contains(csReading)) {
        FPendingTabOrder = v;
        if (!FParent) return;
    }
    UpdateTabOrder(v);
}

void TWinControl::UpdateTabOrder(int Value) {
    auto& l = FParent->FTabList;
    auto it = std::find(l.begin(), l.end(), this);
    if (it == l.end()) return;
    l.erase(it);
    if (Value < 0 || Value > static_cast<int>(l.size())) Value = static_cast<int>(l.size());
    l.insert(l.begin() + Value, this);
}

void TWinControl::Loaded() {
    TControl::Loaded();
    FixupTabList();
}

// Once a form is read: the orders it gave first, by value (each was applied while its siblings
// were still being read), then the rest as a reader's eye goes over the window.
void TWinControl::FixupTabList() {
    std::vector<TWinControl*> given;
    std::vector<TControl*> rest;
    for (TWinControl* w : FTabList) {
        if (w->FReadTabOrder >= 0)
            given.push_back(w);
        else
            rest.push_back(w);
    }
    std::stable_sort(given.begin(), given.end(), [](const TWinControl* A, const TWinControl* B) {
        return A->FReadTabOrder < B->FReadTabOrder;
    });
    SortByReadingOrder(rest);
    FTabList = given;
    for (TControl* c : rest)
        FTabList.push_back(static_cast<TWinControl*>(c));
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
    for (TWinControl* w : FTabList) {
        List.push_back(w);
        w->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, TSelectDirection Direction,
                                          bool CheckTabStop, bool CheckParent) {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    int n = static_cast<int>(list.size());
    auto found = std::find(list.begin(), list.end(), CurControl);
    int start =
        found == list.end() ? (Direction == sdForward ? n - 1 : 0) : static_cast<int>(found - list.begin());
    int i = start;
    for (int step = 0; step < n; ++step) {
        i = Direction == sdForward ? (i + 1) % n : (i - 1 + n) % n;
        TWinControl* c = list[static_cast<size_t>(i)];
        if (c == CurControl && found != list.end()) break;
        if ((!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this) && c->CanFocus())
            return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, TSelectDirection Direction, bool CheckTabStop) {
    if (TWinControl* c = FindNextControl(CurControl, Direction, CheckTabStop, !CheckTabStop)) c->SetFocus();
}

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
    HWND h = WindowFromPoint(Pos);
    TWinControl* w = nullptr;
    while (h && !(w = FindControl(h)))
        h = GetParent(h);
    if (!w) return nullptr;
    TPoint p = w->ScreenToClient(Pos);
    TControl* c = w->ControlAtPos(p, AllowDisabled);
    return c ? c : w;
}
