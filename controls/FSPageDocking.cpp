// Docking into a page control: a docked control lives on a sheet of its own whose tab follows
// its caption and visibility; a double click on that tab, or dragging the tab out of the page
// control, floats the control in a window of its own, and dropping that window back on the
// page control docks it again.
#include <algorithm>

#include "controls/FSTabControl.h"
#include "vcl/Forms.h"

namespace {
// Posted by a floating window dropped on its page control (lParam: the floating control).
constexpr UINT WM_DOCKFLOATING = WM_APP + 0x2C1;

std::string TabCaption(TControl* C) {
    std::string t = C->GetText();
    size_t end = t.find_first_of("\r\n");
    return end == std::string::npos ? t : t.substr(0, end);
}
} // namespace

struct TFSPageControl::TDockLink {
    TFSPageControl* Owner = nullptr;
    TControl* Control = nullptr;
    TWndMethod ControlProc;       // what the control had
    TFSTabSheet* Sheet = nullptr; // while docked
    TCustomForm* Floating = nullptr;
    TWndMethod FloatingProc;
    std::unique_ptr<TForm> Host; // the window made for a control that is no form itself

    void OnControl(TMessage& M) { Owner->LinkMessage(*this, M); }
    void OnFloating(TMessage& M) {
        FloatingProc(M);
        if (M.Msg != WM_EXITSIZEMOVE || !Owner->HandleAllocated()) return;
        POINT at;
        GetCursorPos(&at);
        TPoint tl = Owner->ClientToScreen(TPoint(0, 0));
        if (TRect(tl.X, tl.Y, tl.X + Owner->Width(), tl.Y + Owner->Height()).Contains(TPoint(at.X, at.Y)))
            PostMessage(Owner->Handle(), WM_DOCKFLOATING, 0, reinterpret_cast<LPARAM>(Control));
    }
    void StopFloating() {
        if (Floating) Floating->WindowProc = FloatingProc;
        Floating = nullptr;
    }
};

TFSPageControl::TDockLink* TFSPageControl::LinkOf(TControl* Control) const {
    for (const auto& l : FDocked)
        if (l->Control == Control) return l.get();
    return nullptr;
}

TControl* TFSPageControl::DockedControl(TFSTabSheet* Page) const {
    for (const auto& l : FDocked)
        if (l->Sheet == Page) return l->Control;
    return nullptr;
}

void TFSPageControl::LinkMessage(TDockLink& Link, TMessage& M) {
    Link.ControlProc(M);
    if (!Link.Sheet) return;
    if (M.Msg == CM_TEXTCHANGED) Link.Sheet->SetCaption(TabCaption(Link.Control));
    if (M.Msg == CM_VISIBLECHANGED) Link.Sheet->SetTabVisible(Link.Control->Visible());
}

TFSTabSheet* TFSPageControl::DockControl(TControl* Control) {
    if (!Control) return nullptr;
    TDockLink* link = LinkOf(Control);
    if (!link) {
        auto made = std::make_shared<TDockLink>();
        link = made.get();
        link->Owner = this;
        link->Control = Control;
        link->ControlProc = Control->WindowProc;
        Control->WindowProc = MakeEvent<&TDockLink::OnControl>(link);
        Control->FreeNotification(this);
        FDocked.push_back(std::move(made));
    }
    if (link->Sheet) return link->Sheet;
    link->StopFloating();
    auto* sheet = new TFSTabSheet(this);
    sheet->SetPageControl(this);
    sheet->SetCaption(TabCaption(Control));
    link->Sheet = sheet;
    bool visible = Control->Visible();
    Control->SetParent(sheet);
    Control->SetAlign(alClient);
    // A form's window becomes a child window of the sheet.
    if (auto* form = dynamic_cast<TCustomForm*>(Control); form && form->HandleAllocated())
        form->RecreateWnd();
    if (link->Host) {
        link->Host->Hide();
        link->Host.reset();
    }
    sheet->SetTabVisible(visible);
    if (visible) SetActivePage(sheet);
    return sheet;
}

TCustomForm* TFSPageControl::FloatPage(TFSTabSheet* Page, TPoint ScreenPos) {
    TControl* c = DockedControl(Page);
    if (!c) return nullptr;
    TDockLink* link = LinkOf(c);
    int w = Page->Width(), h = Page->Height();
    auto* window = dynamic_cast<TCustomForm*>(c);
    c->SetAlign(alNone);
    if (window) {
        window->SetParent(nullptr);
        window->SetBounds(ScreenPos.X, ScreenPos.Y, w, h);
        if (window->HandleAllocated()) window->RecreateWnd(); // a top-level window again
    } else {
        link->Host = std::make_unique<TForm>(nullptr);
        window = link->Host.get();
        window->SetCaption(Page->Caption());
        window->SetBounds(ScreenPos.X, ScreenPos.Y, w, h);
        window->SetClientSize(w, h);
        c->SetParent(window);
        c->SetAlign(alClient);
    }
    link->Sheet = nullptr;
    delete Page;
    link->Floating = window;
    link->FloatingProc = window->WindowProc;
    window->WindowProc = MakeEvent<&TDockLink::OnFloating>(link);
    window->Show();
    ShowWindow(window->Handle(), SW_SHOWNORMAL); // a window made again while already visible
    return window;
}

void TFSPageControl::Notification(TComponent* AComponent, TOperation Operation) {
    TFSCustomTabControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    auto gone =
        std::find_if(FDocked.begin(), FDocked.end(), [&](const auto& l) { return l->Control == AComponent; });
    if (gone == FDocked.end()) return;
    (*gone)->StopFloating();
    // The control is still being taken apart (its own children go after this): it must no longer
    // reach the link that goes now.
    (*gone)->Control->WindowProc = (*gone)->ControlProc;
    // The sheet of a control freed while docked stays, without its tab.
    if (TFSTabSheet* sheet = (*gone)->Sheet; sheet && !ComponentState().Contains(csDestroying))
        sheet->SetTabVisible(false);
    FDocked.erase(gone);
}

void TFSPageControl::ReleaseDocked() {
    for (auto& l : FDocked) {
        l->StopFloating();
        l->Control->WindowProc = l->ControlProc;
        l->Control->RemoveFreeNotification(this);
        // A control floating in a window of ours leaves it before the window goes.
        if (l->Host) l->Control->SetParent(nullptr);
    }
    FDocked.clear();
}

bool TFSPageControl::DockMessage(TMessage& M) {
    switch (M.Msg) {
    case WM_DOCKFLOATING:
        if (LinkOf(reinterpret_cast<TControl*>(M.LParam))) DockControl(reinterpret_cast<TControl*>(M.LParam));
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        FDragTab = -1;
        if (Style() != tsTabs) return false;
        int tab = IndexOfTabAt(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
        TFSTabSheet* page = tab >= 0 ? PageForTab(tab) : nullptr;
        if (!page || !DockedControl(page)) return false;
        POINT at;
        GetCursorPos(&at);
        if (M.Msg == WM_LBUTTONDBLCLK) {
            FloatPage(page, TPoint(at.X, at.Y));
            return true;
        }
        FDragTab = tab;
        FDragStart = TPoint(at.X, at.Y);
        // The tab goes on selecting the page; the mouse stays with the page control so that a
        // drag out of it is seen.
        TFSCustomTabControl::WndProc(M);
        SetCapture(Handle());
        return true;
    }
    case WM_MOUSEMOVE: {
        if (FDragTab < 0 || !(M.WParam & MK_LBUTTON)) return false;
        POINT at;
        GetCursorPos(&at);
        TPoint tl = ClientToScreen(TPoint(0, 0));
        // Dragged out of the page control: the page floats under the mouse.
        if (TRect(tl.X, tl.Y, tl.X + Width(), tl.Y + Height()).Contains(TPoint(at.X, at.Y))) return false;
        TFSTabSheet* page = PageForTab(FDragTab);
        FDragTab = -1;
        if (GetCapture() == Handle()) ReleaseCapture();
        if (page) FloatPage(page, TPoint(at.X, at.Y));
        return true;
    }
    case WM_LBUTTONUP:
        if (FDragTab >= 0 && GetCapture() == Handle()) ReleaseCapture();
        FDragTab = -1;
        return false;
    default:
        return false;
    }
}
