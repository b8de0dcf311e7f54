// Menu items and menus, and the popup menu's windows and loop.
#include "vcl/Menus.h"

#include <algorithm>
#include <memory>

#include "rtl/Reader.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "win/WinSystem.h"

// ---- Items ----------------------------------------------------------------------------------

VC_PUBLISH(TMenuItem) {
    P.Prop("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
    P.Prop("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(0);
    P.Prop("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(0);
    P.Prop("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::AutoCheck).Default(0);
    P.Prop("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(0);
    P.Prop("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(1);
    P.Prop("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(1);
    P.Prop("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
    P.Prop("ShortCut", &TMenuItem::ShortCut, &TMenuItem::ShortCut).Default(0);
    P.Prop("Hint", &TMenuItem::Hint, &TMenuItem::Hint);
    P.Prop("OnClick", &TMenuItem::OnClick, &TMenuItem::OnClick);
    P.Prop("Action", &TMenuItem::Action, &TMenuItem::SetAction);
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
    if (FParent) FParent->Remove(this);
    while (!FItems.empty()) {
        TMenuItem* i = FItems.back();
        FItems.pop_back();
        i->FParent = nullptr;
        delete i;
    }
}

void TMenuItem::SetCaption(const std::string& v) {
    FCaption = v;
}

void TMenuItem::SetChecked(bool v) {
    FChecked = v;
    if (v && FRadioItem && FParent)
        for (TMenuItem* i : FParent->FItems)
            if (i != this && i->FRadioItem && i->FGroupIndex == FGroupIndex) i->FChecked = false;
}

void TMenuItem::SetDefault(bool v) {
    if (v && FParent)
        for (TMenuItem* i : FParent->FItems)
            i->FDefault = false;
    FDefault = v;
}

void TMenuItem::Add(TMenuItem* Item) {
    Insert(Count(), Item);
}

void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (Item->FParent) throw EMenuError("Menu inserted twice");
    Index = std::clamp(Index, 0, Count());
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* Item) {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    if (it == FItems.end()) throw EMenuError("Sub-menu is not in menu");
    FItems.erase(it);
    Item->FParent = nullptr;
}

void TMenuItem::Delete(int Index) {
    if (Index < 0 || Index >= Count()) throw EMenuError("Menu index out of range");
    Remove(FItems[static_cast<size_t>(Index)]);
}

void TMenuItem::Clear() {
    while (!FItems.empty())
        delete FItems.back();
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* i = this;
    while (i->FParent)
        i = i->FParent;
    return i->FMenu;
}

void TMenuItem::Click() {
    if (!FEnabled) return;
    TBasicAction* a = Action();
    if (AutoCheck && !a) SetChecked(FRadioItem ? true : !FChecked);
    if (OnClick && (!a || !(OnClick == a->OnExecute())))
        OnClick(this);
    else if (a)
        FActionLink->Execute(this);
}

namespace {
// Hands an action's changes to the menu item.
class TMenuActionLink : public TBasicActionLink {
public:
    explicit TMenuActionLink(TMenuItem* Client) : TBasicActionLink(Client), FItem(Client) {}
    void SetCaption(const std::string& v) override { FItem->SetCaption(v); }
    void SetChecked(bool v) override { FItem->SetChecked(v); }
    void SetEnabled(bool v) override { FItem->SetEnabled(v); }
    void SetHint(const std::string& v) override { FItem->Hint = v; }
    void SetImageIndex(int v) override { FItem->SetImageIndex(v); }
    void SetShortCut(uint16_t v) override { FItem->ShortCut = v; }
    void SetVisible(bool v) override { FItem->SetVisible(v); }
    void SetOnExecute(const TNotifyEvent& v) override { FItem->OnClick = v; }

private:
    TMenuItem* FItem;
};
} // namespace

TBasicAction* TMenuItem::Action() const {
    return FActionLink ? FActionLink->Action() : nullptr;
}

void TMenuItem::SetAction(TBasicAction* v) {
    if (!v) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink) FActionLink = std::make_unique<TMenuActionLink>(this);
    FActionLink->SetAction(v);
    v->FreeNotification(this);
    if (auto* a = dynamic_cast<TCustomAction*>(v)) {
        SetCaption(a->Caption());
        SetChecked(a->Checked());
        SetEnabled(a->Enabled());
        Hint = a->Hint();
        SetImageIndex(a->ImageIndex());
        ShortCut = a->ShortCut();
        SetVisible(a->Visible());
    }
    OnClick = v->OnExecute();
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && FActionLink && AComponent == FActionLink->Action()) FActionLink.reset();
}

TComponent* TMenuItem::GetParentComponent() const {
    if (FParent && FParent->FMenu) return FParent->FMenu;
    return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
    if (FParent) FParent->Remove(this);
    if (auto* m = dynamic_cast<TMenu*>(Value))
        m->Items()->Add(this);
    else if (auto* i = dynamic_cast<TMenuItem*>(Value))
        i->Add(this);
}

void TMenuItem::ReadState(TReader* Reader) {
    if (TComponent* p = Reader->Parent(); p && p != this && p != Parent() && p != GetParentMenu())
        SetParentComponent(p);
    TComponent::ReadState(Reader);
}

void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    for (TMenuItem* i : FItems)
        if (i->Owner() == Root) Proc(i);
}

// ---- Menus ----------------------------------------------------------------------------------

VC_PUBLISH(TMenu) {
    P.Prop("Images", &TMenu::Images, &TMenu::SetImages);
}
VC_PUBLISH(TMainMenu) {}
VC_PUBLISH(TPopupMenu) {
    P.Prop("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::AutoPopup).Default(1);
    P.Prop("OnPopup", &TPopupMenu::OnPopup, &TPopupMenu::OnPopup);
    P.Prop("OnClose", &TPopupMenu::OnClose, &TPopupMenu::OnClose);
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) {
    FItems->FMenu = this;
}

TMenu::~TMenu() {
    // Items owned by the form go with it; the rest go with the root item.
    std::vector<TMenuItem*> stack{FItems};
    while (!stack.empty()) {
        TMenuItem* i = stack.back();
        stack.pop_back();
        for (TMenuItem* c : i->FItems)
            stack.push_back(c);
    }
    delete FItems;
}

void TMenu::SetImages(TCustomImageList* v) {
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = v;
    if (v) v->FreeNotification(this);
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    FItems->GetChildren(Proc, Root);
}

TMenuItem* TMenu::FindItemByShortCut(TShortCut SC) const {
    std::vector<TMenuItem*> stack{FItems};
    while (!stack.empty()) {
        TMenuItem* i = stack.back();
        stack.pop_back();
        if (i != FItems && i->ShortCut == SC && SC != 0) return i;
        for (int k = i->Count() - 1; k >= 0; --k)
            stack.push_back(i->Items(k));
    }
    return nullptr;
}

bool TMenu::IsShortCut(Word Key, TShiftState Shift) {
    TMenuItem* i = FindItemByShortCut(::ShortCut(Key, Shift));
    if (!i || !i->Enabled() || !i->Visible()) return false;
    i->Click();
    return true;
}

TShortCut ShortCut(Word Key, TShiftState Shift) {
    if (Key & 0xFF00) return 0;
    TShortCut s = Key;
    if (Shift.Contains(ssShift)) s |= scShift;
    if (Shift.Contains(ssCtrl)) s |= scCtrl;
    if (Shift.Contains(ssAlt)) s |= scAlt;
    return s;
}

std::string ShortCutToText(TShortCut SC) {
    Word key = SC & 0xFF;
    std::string name;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        name = std::string(1, static_cast<char>(key));
    else if (key >= VK_F1 && key <= VK_F1 + 23)
        name = "F" + IntToStr(key - VK_F1 + 1);
    else
        switch (key) {
        case VK_BACK:
            name = "BkSp";
            break;
        case VK_TAB:
            name = "Tab";
            break;
        case VK_RETURN:
            name = "Enter";
            break;
        case VK_ESCAPE:
            name = "Esc";
            break;
        case VK_SPACE:
            name = "Space";
            break;
        case VK_INSERT:
            name = "Ins";
            break;
        case VK_DELETE:
            name = "Del";
            break;
        default:
            return "";
        }
    std::string s;
    if (SC & scShift) s += "Shift+";
    if (SC & scCtrl) s += "Ctrl+";
    if (SC & scAlt) s += "Alt+";
    return s + name;
}

std::string StripHotkey(const std::string& Text) {
    std::string out;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '&') {
            if (i + 1 < Text.size() && Text[i + 1] == '&')
                ++i;
            else
                continue;
        }
        out += Text[i];
    }
    return out;
}

// ---- Popup windows --------------------------------------------------------------------------

namespace {
constexpr int ItemHeight = 20, LineHeight = 8, TextLeft = 22;
// The window draws its own one-pixel frame; items start inside it.
constexpr int Edge = 1, Pad = 2;
// A flat, light face: white with a soft grey frame and faint separators.
constexpr TColor MenuFace = TColor(0x00FFFFFF), MenuFrame = TColor(0x00DDD5D0), MenuLine = TColor(0x00ECE7E4),
                 MenuText = TColor(0x0028231F), MenuDisabled = TColor(0x00B1A7A0);

// One level of an open popup menu.
class TMenuWindow : public TCustomControl {
public:
    TMenuWindow(TMenuItem* Items) : TCustomControl(nullptr), FItems(Items) {
        SetVisible(false);
        SetColor(MenuFace);
    }
    TMenuItem* FItems;
    int FSelected = -1;

    // A separator shows only between two shown items, and once: not at the start or the end,
    // not twice in a row where hidden items stood between.
    bool Shown(int Index) const {
        TMenuItem* it = FItems->Items(Index);
        if (!it->Visible()) return false;
        if (!it->IsLine()) return true;
        int before = Index - 1;
        while (before >= 0 && !FItems->Items(before)->Visible())
            --before;
        if (before < 0 || FItems->Items(before)->IsLine()) return false;
        for (int after = Index + 1; after < FItems->Count(); ++after)
            if (FItems->Items(after)->Visible() && !FItems->Items(after)->IsLine()) return true;
        return false;
    }
    int ItemTop(int Index) const {
        int y = Edge + Pad;
        for (int i = 0; i < Index; ++i)
            if (Shown(i)) y += FItems->Items(i)->IsLine() ? LineHeight : ItemHeight;
        return y;
    }
    int ItemAt(int Y) const {
        for (int i = 0; i < FItems->Count(); ++i) {
            TMenuItem* it = FItems->Items(i);
            if (!Shown(i)) continue;
            int t = ItemTop(i), h = it->IsLine() ? LineHeight : ItemHeight;
            if (Y >= t && Y < t + h) return i;
        }
        return -1;
    }
    bool Selectable(int i) const {
        TMenuItem* it = FItems->Items(i);
        return Shown(i) && !it->IsLine() && it->Enabled();
    }
    void Select(int i) {
        if (FSelected == i) return;
        FSelected = i;
        Invalidate();
    }
    void Step(int Dir) {
        int n = FItems->Count();
        if (n == 0) return;
        int i = FSelected;
        for (int k = 0; k < n; ++k) {
            i = i < 0 ? (Dir > 0 ? 0 : n - 1) : (i + Dir + n) % n;
            if (Selectable(i)) {
                Select(i);
                return;
            }
        }
    }
    void ShowAt(int X, int Y) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, Font()->GetHandle());
        int w = 80;
        for (int i = 0; i < FItems->Count(); ++i) {
            TMenuItem* it = FItems->Items(i);
            std::string t = StripHotkey(it->Caption());
            std::string sc = ShortCutToText(it->ShortCut);
            if (!sc.empty()) t += "    " + sc;
            TRect r(0, 0, 0, 0);
            DrawText(dc, t, &r, DT_CALCRECT | DT_SINGLELINE);
            w = std::max(w, r.Right + TextLeft + 24 + 2 * Edge);
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        int h = ItemTop(FItems->Count()) + Pad + Edge;
        TRect area = Screen ? Screen->DesktopRect() : TRect(0, 0, 1024, 768);
        if (X + w > area.Right) X = std::max(area.Left, area.Right - w);
        if (Y + h > area.Bottom) Y = std::max(area.Top, area.Bottom - h);
        SetBounds(X, Y, w, h);
        ShowWindow(Handle(), SW_SHOWNOACTIVATE);
        SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

protected:
    void CreateParams(TCreateParams& P) override {
        TWinControl::CreateParams(P);
        P.Style = WS_POPUP;
        P.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
        P.WndParent = nullptr;
        P.WinClassName = "TPopupMenuWindow";
    }
    void Paint() override {
        TCanvas* c = Canvas();
        TRect cr = ClientRect();
        c->Brush()->SetColor(MenuFrame);
        c->FillRect(cr);
        c->Brush()->SetColor(Color());
        c->FillRect(TRect(cr.Left + Edge, cr.Top + Edge, cr.Right - Edge, cr.Bottom - Edge));
        for (int i = 0; i < FItems->Count(); ++i) {
            TMenuItem* it = FItems->Items(i);
            if (!Shown(i)) continue;
            int t = ItemTop(i);
            if (it->IsLine()) {
                c->Brush()->SetColor(MenuLine);
                c->FillRect(TRect(Edge + 8, t + LineHeight / 2, cr.Right - Edge - 8, t + LineHeight / 2 + 1));
                continue;
            }
            TRect r(Edge + Pad, t, cr.Right - Edge - Pad, t + ItemHeight);
            bool sel = i == FSelected;
            if (sel) {
                c->Brush()->SetColor(clHighlight);
                c->FillRect(r);
            }
            c->Font()->Assign(Font());
            TFontStyles st;
            if (it->Default()) st.Include(fsBold);
            c->Font()->SetStyle(st);
            TColor fg = !it->Enabled() ? MenuDisabled : sel ? clHighlightText : MenuText;
            c->Font()->SetColor(fg);
            c->Brush()->SetStyle(bsClear);
            TMenu* menu = FItems->GetParentMenu();
            TCustomImageList* images = menu ? menu->Images() : nullptr;
            if (images && it->ImageIndex() >= 0 && it->ImageIndex() < images->Count()) {
                images->Draw(c, Edge + 3, t + (ItemHeight - images->Height()) / 2, it->ImageIndex(),
                             it->Enabled());
                c->Brush()->SetStyle(bsClear);
            } else if (it->Checked()) {
                TRect m(Edge + 4, t + 4, Edge + 4 + ItemHeight - 8, t + ItemHeight - 4);
                c->Brush()->SetColor(fg);
                if (it->RadioItem())
                    c->Ellipse(m.Left + 3, m.Top + 3, m.Right - 3, m.Bottom - 3);
                else
                    c->FillRect(TRect(m.Left + 3, m.Top + 3, m.Right - 3, m.Bottom - 3));
                c->Brush()->SetStyle(bsClear);
            }
            TRect tr(Edge + TextLeft, t, cr.Right - Edge - 16, t + ItemHeight);
            DrawText(c->GetHandle(), it->Caption(), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            std::string sc = ShortCutToText(it->ShortCut);
            if (!sc.empty()) DrawText(c->GetHandle(), sc, &tr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
            if (it->Count() > 0) {
                // A small right-pointing chevron marks a sub-menu.
                int cx = cr.Right - Edge - 10, cy = t + ItemHeight / 2;
                c->Pen()->SetColor(fg);
                c->MoveTo(cx - 2, cy - 4);
                c->LineTo(cx + 2, cy);
                c->LineTo(cx - 3, cy + 5);
            }
        }
    }
};

// The open levels of one popup menu and what the user did with them.
struct TMenuLoop {
    std::vector<std::unique_ptr<TMenuWindow>> Levels;
    TMenuItem* Chosen = nullptr;
    bool Done = false;
    TMenuPlace Place = TMenuPlace::Popup;
    int MoveBy = 0; // a menu bar's menu left for its neighbour

    void Open(TMenuItem* Items, int X, int Y) {
        auto w = std::make_unique<TMenuWindow>(Items);
        w->ShowAt(X, Y);
        Levels.push_back(std::move(w));
    }
    void CloseTop() {
        Levels.pop_back();
        if (Levels.empty()) Done = true;
    }
    // Enters the selected item: opens its sub-menu or chooses it.
    void Enter(TMenuWindow* w) {
        if (w->FSelected < 0 || !w->Selectable(w->FSelected)) return;
        TMenuItem* it = w->FItems->Items(w->FSelected);
        if (it->Count() > 0) {
            while (Levels.back().get() != w)
                Levels.pop_back();
            TRect b = w->BoundsRect();
            Open(it, b.Right - 2, b.Top + w->ItemTop(w->FSelected));
            Levels.back()->Step(1);
            return;
        }
        Chosen = it;
        Done = true;
    }
    void Key(Word Key) {
        TMenuWindow* w = Levels.back().get();
        switch (Key) {
        case VK_UP:
            w->Step(-1);
            break;
        case VK_DOWN:
            w->Step(1);
            break;
        case VK_RIGHT:
            if (w->FSelected >= 0 && w->FItems->Items(w->FSelected)->Count() > 0)
                Enter(w);
            else
                LeaveForNeighbour(1);
            break;
        case VK_LEFT:
            if (Levels.size() > 1)
                CloseTop();
            else
                LeaveForNeighbour(-1);
            break;
        case VK_ESCAPE:
            CloseTop();
            break;
        case VK_RETURN:
        case VK_SPACE:
            Enter(w);
            break;
        default:
            break;
        }
    }
    void LeaveForNeighbour(int Dir) {
        if (Place != TMenuPlace::MenuBar) return;
        MoveBy = Dir;
        Done = true;
    }
    void Char(char C) {
        TMenuWindow* w = Levels.back().get();
        for (int i = 0; i < w->FItems->Count(); ++i)
            if (w->Selectable(i) && IsAccel(static_cast<unsigned char>(C), w->FItems->Items(i)->Caption())) {
                w->Select(i);
                Enter(w);
                return;
            }
    }
    TMenuWindow* WindowAt(const TPoint& P) {
        for (auto it = Levels.rbegin(); it != Levels.rend(); ++it) {
            TRect b = (*it)->BoundsRect();
            if (P.X >= b.Left && P.Y >= b.Top && P.X < b.Right && P.Y < b.Bottom) return it->get();
        }
        return nullptr;
    }
    void Mouse(const MSG& M) {
        TMenuWindow* w = WindowAt(M.pt);
        bool down = M.message == WM_LBUTTONDOWN || M.message == WM_RBUTTONDOWN || M.message == WM_MBUTTONDOWN;
        if (!w) {
            if (down) Done = true;
            return;
        }
        TPoint p = w->ScreenToClient(M.pt);
        int i = w->ItemAt(p.Y);
        if (M.message == WM_MOUSEMOVE) {
            if (i >= 0 && w->Selectable(i)) w->Select(i);
            return;
        }
        if ((M.message == WM_LBUTTONUP || M.message == WM_RBUTTONUP) && i >= 0 && w->Selectable(i)) {
            w->Select(i);
            Enter(w);
        }
    }
};
} // namespace

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::Popup(int X, int Y) {
    FLastChosen = nullptr;
    if (OnPopup) OnPopup(this);
    if (Items()->Count() == 0) return;
    FLastChosen = TrackMenuItems(Items(), X, Y, InputOpenedBy()).Chosen;
    if (OnClose) OnClose(this);
    if (FLastChosen) FLastChosen->Click();
}

TMenuOpenedBy InputOpenedBy() {
    return WinLastInputWasKey() ? TMenuOpenedBy::Keyboard : TMenuOpenedBy::Mouse;
}

TMenuTrackResult TrackMenuItems(TMenuItem* Parent, int X, int Y, TMenuOpenedBy OpenedBy, TMenuPlace Place) {
    if (!Parent || Parent->Count() == 0) return {};
    TMenuLoop loop;
    loop.Place = Place;
    loop.Open(Parent, X, Y);
    if (OpenedBy == TMenuOpenedBy::Keyboard) loop.Levels.front()->Step(1);
    HWND capture = loop.Levels.front()->Handle();
    SetCapture(capture);
    bool quit = false;
    int quitCode = 0;
    try {
        while (!loop.Done) {
            MSG m;
            if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                WaitMessage();
                continue;
            }
            switch (m.message) {
            case WM_QUIT:
                quit = true;
                quitCode = static_cast<int>(m.wParam);
                loop.Done = true;
                break;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                loop.Key(static_cast<Word>(m.wParam));
                TranslateMessage(&m);
                break;
            case WM_CHAR:
            case WM_SYSCHAR:
                loop.Char(static_cast<char>(m.wParam));
                break;
            case WM_KEYUP:
            case WM_SYSKEYUP:
                break;
            case WM_MOUSEMOVE:
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
            case WM_MBUTTONDOWN:
            case WM_MBUTTONUP:
                loop.Mouse(m);
                break;
            case WM_CANCELMODE:
                loop.Done = true;
                break;
            default:
                TranslateMessage(&m);
                DispatchMessage(&m);
                break;
            }
        }
    } catch (...) {
        if (GetCapture() == capture) ReleaseCapture();
        throw;
    }
    if (GetCapture() == capture) ReleaseCapture();
    loop.Levels.clear();
    if (quit) PostQuitMessage(quitCode);
    return {loop.Chosen, loop.MoveBy};
}
