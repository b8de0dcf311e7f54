#include "controls/FSTabControl.h"

#include <algorithm>

#include "controls/SkinLookup.h"
#include "rtl/Reader.h"
#include "rtl/SysUtils.h"
#include "skin/CommonFuncs.h"
#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"
#include "vcl/CommCtrl.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"

VC_PUBLISH(TFSCustomTabControl) {}

VC_PUBLISH(TFSTabControl) {
    PublishWindowedLook(P);
    using T = TFSTabControl;
    P.Prop("SkinName", &T::SkinName, &T::SetSkinName).Stored(&T::SkinNameStored);
    P.Prop("Transparent", &T::Transparent, &T::SetTransparent).Default(0);
}

VC_PUBLISH(TFSTabSheet) {
    using T = TFSTabSheet;
    P.Prop("ImageIndex", &T::ImageIndex, &T::SetImageIndex).Default(0);
    P.Prop("PageIndex", &T::PageIndex, &T::SetPageIndex).Stored(false);
    P.Prop("TabVisible", &T::TabVisible, &T::SetTabVisible).Default(1);
    P.Prop("Highlighted", &T::Highlighted, &T::SetHighlighted).Default(0);
    P.Prop("OnHide", &T::OnHide, &T::OnHide);
    P.Prop("OnShow", &T::OnShow, &T::OnShow);
    // The page control places its pages.
    P.Prop("Left", &T::Left, &T::SetLeft).Stored(false);
    P.Prop("Top", &T::Top, &T::SetTop).Stored(false);
    P.Prop("Width", &T::Width, &T::SetWidth).Stored(false);
    P.Prop("Height", &T::Height, &T::SetHeight).Stored(false);
}

VC_PUBLISH(TFSPageControl) {
    PublishWindowedLook(P);
    using T = TFSPageControl;
    P.Prop("SkinName", &T::SkinName, &T::SetSkinName).Stored(&T::SkinNameStored);
    P.Prop("Transparent", &T::Transparent, &T::SetTransparent).Default(0);
    P.Prop("ActivePage", &T::ActivePage, &T::SetActivePage);
    P.Prop("TabIndex", &T::CurrentTabIndex, &T::SetCurrentTabIndex).Stored(false);
    // The pages make the tabs.
    P.Prop("Tabs", &T::GetTabs, &T::SetTabs).Stored(false);
}

// ---- skinned tab control

TFSCustomTabControl::TFSCustomTabControl(TComponent* AOwner) : TCustomTabControl(AOwner) {
    ControlStyle.Include(csOpaque);
    ResolveSkin();
}

void TFSCustomTabControl::ResolveSkin() {
    FSkinItem = SkinEngine ? SkinEngine->FindItem(FItemName) : nullptr;
    FTabsFirst = false;
    bool twoParts = FSkinItem && FSkinItem->GetPartCount() >= 2 && FSkinItem->GetPart(0)->GetStateCount() > 2;
    if (twoParts) {
        TSkinItemPart* second = FSkinItem->GetPart(1);
        FTabsFirst = second->GetStateCount() < 3 || SameText(second->FName, "Frame");
    }
    if (FSkinItem)
        if (TSkinItemPart* applied = FSkinItem->GetPart(twoParts ? 1 : 0)) applied->ApplyToControl(this);
    if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

TSkinItemPart* TFSCustomTabControl::TabPart() const {
    return FSkinItem ? FSkinItem->GetPart(FTabsFirst ? 0 : 1) : nullptr;
}

TSkinItemPart* TFSCustomTabControl::FramePart() const {
    return FSkinItem ? FSkinItem->GetPart(FTabsFirst ? 1 : 0) : nullptr;
}

void TFSCustomTabControl::SetSkinName(const TSkinName& Value) {
    if (Value == FItemName) return;
    ParseSkinName(Value, FItemName, FPartId);
    FSkinItem = nullptr;
    ResolveSkin();
}

void TFSCustomTabControl::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    SetSeeThroughStyle(this, Value);
    if (HandleAllocated()) Invalidate();
}

void TFSCustomTabControl::Loaded() {
    TCustomTabControl::Loaded();
    ResolveSkin();
}

void TFSCustomTabControl::CreateWnd() {
    TCustomTabControl::CreateWnd();
    Perform(WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, 0), 0);
}

int TFSCustomTabControl::TabState(int Index) const {
    return Index == TabIndex() ? 2 : Index == FHotTab ? 1 : 0;
}

void TFSCustomTabControl::SetHotTab(int Index) {
    if (Index == FHotTab) return;
    FHotTab = Index;
    if (FSkinItem) InvalidateTabStrip(false);
}

void TFSCustomTabControl::InvalidateTabStrip(bool Erase) {
    if (!HandleAllocated()) return;
    TRect d = DisplayRect();
    TRect r(0, 0, Width(), Height());
    switch (TabPosition()) {
    case tpTop:
        r.Bottom = Height() - d.Height() - 5;
        break;
    case tpBottom:
        r.Top = d.Height() - 5;
        break;
    case tpLeft:
        r.Right = Width() - d.Width() - 5;
        break;
    case tpRight:
        r.Left = d.Width() - 5;
        break;
    }
    RECT rc = r;
    InvalidateRect(Handle(), &rc, Erase);
}

void TFSCustomTabControl::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomTabControl::MouseMove(Shift, X, Y);
    SetHotTab(IndexOfTabAt(X, Y));
}

void TFSCustomTabControl::EraseBackground(TMessage& M) {
    HDC dc = reinterpret_cast<HDC>(M.WParam);
    if (FTransparent) {
        if (!(DoubleBuffered && M.WParam != static_cast<WPARAM>(M.LParam))) {
            int saved = SaveDC(dc);
            TRect d = DisplayRect();
            ExcludeClipRect(dc, d.Left, d.Top, d.Right, d.Bottom);
            PaintParentBackground(this, dc);
            RestoreDC(dc, saved);
        }
        M.Result = 1;
        return;
    }
    if (Tabs()->Count() > 0) {
        int saved = SaveDC(dc);
        TRect d = DisplayRect();
        ExcludeClipRect(dc, d.Left, d.Top, d.Right, d.Bottom);
        TCustomTabControl::WndProc(M);
        RestoreDC(dc, saved);
        return;
    }
    TCustomTabControl::WndProc(M);
}

void TFSCustomTabControl::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_PAINT:
        // With a skin item the control paints itself (PaintWindow); without one the native
        // control does.
        if (FSkinItem) {
            ControlState.Include(csCustomPaint);
            TCustomTabControl::WndProc(M);
            ControlState.Exclude(csCustomPaint);
            return;
        }
        break;
    case WM_ERASEBKGND:
        EraseBackground(M);
        return;
    case WM_HSCROLL:
    case WM_VSCROLL:
        TCustomTabControl::WndProc(M);
        InvalidateTabStrip(true);
        return;
    case TCM_SETIMAGELIST:
        TCustomTabControl::WndProc(M);
        if (HandleAllocated())
            RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
        return;
    case CM_MOUSELEAVE:
        TCustomTabControl::WndProc(M);
        SetHotTab(-1);
        return;
    case CM_SKINCHANGED:
        TCustomTabControl::WndProc(M);
        FSkinItem = nullptr;
        ResolveSkin();
        return;
    default:
        break;
    }
    TCustomTabControl::WndProc(M);
}

void TFSCustomTabControl::PaintWindow(HDC DC) {
    if (!FSkinItem) {
        TCustomTabControl::PaintWindow(DC);
        return;
    }
    TCanvasOnDC on(FCanvas, DC);
    Paint();
}

void TFSCustomTabControl::Paint() {
    HDC dc = FCanvas.GetHandle();
    const int selected = TabIndex();
    if (!FTransparent) {
        // The strip around the tabs; a page control's page area is its pages' own, a bare tab
        // strip has nothing else to fill it.
        int saved = SaveDC(dc);
        if (PagesFillDisplay()) {
            TRect d = DisplayRect();
            ExcludeClipRect(dc, d.Left, d.Top, d.Right, d.Bottom);
        }
        FCanvas.Brush()->SetStyle(bsSolid);
        FCanvas.Brush()->SetColor(Color());
        FCanvas.FillRect(ClientRect());
        RestoreDC(dc, saved);
    }
    // The selected tab opens into the page: the frame is not drawn under it.
    int saved = SaveDC(dc);
    if (selected >= 0) {
        TRect t = TabRect(selected);
        ExcludeClipRect(dc, t.Left - 2, t.Top - 2, t.Right - 2, t.Bottom + 2);
    }
    TRect frame = DisplayRect();
    frame = TRect(frame.Left - 4, frame.Top - 4, frame.Right + 4, frame.Bottom + 4);
    switch (TabPosition()) {
    case tpTop:
        frame.Top += 1;
        break;
    case tpBottom:
        frame.Bottom -= 1;
        break;
    case tpLeft:
        frame.Left += 1;
        break;
    case tpRight:
        frame.Right -= 1;
        break;
    }
    if (frame.Height() >= 3)
        if (TSkinItemState* s = FramePart() ? FramePart()->GetState(0) : nullptr) s->Draw(&FCanvas, frame);
    RestoreDC(dc, saved);

    const int count = Tabs()->Count();
    if (!MultiLine()) {
        for (int i = 0; i < count; ++i) {
            TRect t = TabRect(i);
            DrawTab(i, TRect(t.Left - 2, t.Top - 2, t.Right - 2, t.Bottom + 2), i == selected);
        }
        return;
    }
    // Rows from the top down; inside a row from the highest index to the lowest, so that the
    // overlapping edges fall as the native control lays them.
    std::vector<int> order;
    for (int i = 0; i < count; ++i)
        order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int A, int B) { return TabRect(A).Top > TabRect(B).Top; });
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        TRect t = TabRect(*it);
        DrawTab(*it, TRect(t.Left - 2, t.Top - 2, t.Right, t.Bottom + 2), *it == selected);
    }
}

void TFSCustomTabControl::DrawTab(int Index, const TRect& R, bool Active) {
    TSkinItemPart* part = TabPart();
    if (TSkinItemState* s = part ? part->GetState(Active ? 2 : Index == FHotTab ? 1 : 0) : nullptr)
        s->Draw(&FCanvas, R);
    if (OwnerDraw()) {
        TCustomTabControl::DrawTab(Index, R, Active);
        return;
    }
    TCanvas* c = &FCanvas;
    c->Font()->Assign(Font());
    c->Brush()->SetStyle(bsClear);
    // Side tabs read upwards (left) or downwards (right).
    if (TabPosition() == tpLeft) c->Font()->SetOrientation(900);
    if (TabPosition() == tpRight) c->Font()->SetOrientation(2700);
    TRect content = R;
    switch (TabPosition()) {
    case tpTop:
        content.Top += 2;
        break;
    case tpBottom:
        content.Bottom -= 2;
        break;
    case tpLeft:
        content.Left += 2;
        break;
    case tpRight:
        content.Right -= 2;
        break;
    }
    std::string caption = Tabs()->Get(Index);
    TSize text = c->TextExtent(caption);
    int w = content.Width(), h = content.Height();
    int iw = 0, ih = 0, gap = 0, image = -1;
    if (Images()) {
        image = GetImageIndex(Index);
        iw = Images()->Width();
        ih = Images()->Height();
        gap = 4;
    }
    TPoint img, txt;
    switch (TabPosition()) {
    case tpTop:
    case tpBottom:
        img = TPoint(content.Left + (w - text.cx - iw - gap) / 2, content.Top + (h - ih) / 2);
        txt = TPoint(img.X + iw + gap, content.Top + (h - text.cy) / 2);
        break;
    case tpLeft:
        txt = TPoint(content.Left + (w - text.cy) / 2, content.Top + text.cx + (h - text.cx - ih - gap) / 2);
        img = TPoint(content.Left + (w - iw) / 2, txt.Y + gap);
        break;
    case tpRight:
        img = TPoint(content.Left + (w - iw) / 2, content.Top + (h - text.cx - ih - gap) / 2);
        txt = TPoint(content.Left + text.cy + (w - text.cy) / 2, img.Y + ih + gap);
        break;
    }
    if (Images() && image >= 0) Images()->Draw(c, img.X, img.Y, image, true);
    c->TextRect(content, txt.X, txt.Y, caption);
    if (Active && Focused() && HandleAllocated() && IsFocusVisible(Handle())) {
        bool across = TabPosition() == tpTop || TabPosition() == tpBottom;
        TRect f = across ? TRect(content.Left + 3, content.Top + 1, content.Right - 3, content.Bottom - 1)
                         : TRect(content.Left + 1, content.Top + 3, content.Right - 1, content.Bottom - 3);
        c->Brush()->SetColor(Color());
        DrawFocusRectOn(c, f);
    }
}

// ---- tab sheet

TFSTabSheet::TFSTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    ControlStyle.Include(csAcceptsControls);
    SetAlign(alClient);
    SetVisible(false);
}

TFSTabSheet::~TFSTabSheet() {
    SetPageControl(nullptr);
}

void TFSTabSheet::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.WindowClassStyle |= CS_PARENTDC;
}

bool TFSCustomTabControl::CanShowTab(int) const {
    return true;
}

bool TFSPageControl::CanShowTab(int TabIndex) const {
    TFSTabSheet* page = PageForTab(TabIndex);
    return page && page->Enabled();
}

void TFSTabSheet::SetPageControl(TFSPageControl* Value) {
    if (Value == FPageControl) return;
    if (FPageControl) FPageControl->RemovePage(this);
    SetParent(Value);
    if (Value) Value->InsertPage(this);
}

void TFSTabSheet::SetParentComponent(TComponent* Value) {
    if (auto* pages = dynamic_cast<TFSPageControl*>(Value))
        SetPageControl(pages);
    else
        TWinControl::SetParentComponent(Value);
}

void TFSTabSheet::ReadState(TReader* Reader) {
    if (auto* pages = dynamic_cast<TFSPageControl*>(Reader->Parent())) SetPageControl(pages);
    TWinControl::ReadState(Reader);
}

int TFSTabSheet::PageIndex() const {
    if (!FPageControl) return -1;
    auto& pages = FPageControl->FPages;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TFSTabSheet::SetPageIndex(int Value) {
    if (!FPageControl) return;
    if (Value < 0 || Value >= FPageControl->PageCount())
        throw EListError(Format("List index out of bounds (%d)", {Value}));
    FPageControl->MovePage(this, Value);
}

int TFSTabSheet::TabIndex() const {
    if (!TabShowing()) return -1;
    int index = 0;
    for (TFSTabSheet* p : FPageControl->FPages) {
        if (p == this) return index;
        if (p->TabShowing()) ++index;
    }
    return -1;
}

void TFSTabSheet::SetTabVisible(bool Value) {
    if (Value == FTabVisible) return;
    if (FPageControl && FTabVisible) {
        FPageControl->Tabs()->Delete(TabIndex());
    }
    FTabVisible = Value;
    if (FPageControl && Value) FPageControl->Tabs()->InsertObject(TabIndex(), Caption(), this);
    if (FPageControl) FPageControl->SetActivePage(FPageControl->ActivePage());
}

void TFSTabSheet::SetHighlighted(bool Value) {
    if (!ComponentState().Contains(csLoading)) {
        if (!FPageControl) throw EInvalidOperation("Tab sheet has no page control");
        if (FPageControl->HandleAllocated() && TabIndex() >= 0)
            SendMessage(FPageControl->Handle(), TCM_HIGHLIGHTITEM, static_cast<WPARAM>(TabIndex()),
                        Value ? 1 : 0);
    }
    FHighlighted = Value;
}

void TFSTabSheet::SetImageIndex(int Value) {
    if (Value == FImageIndex) return;
    FImageIndex = Value;
    if (FPageControl) FPageControl->UpdateTab(this);
}

void TFSTabSheet::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_ERASEBKGND:
        if (FPageControl && !FPageControl->SkinItem()) break;
        EraseSeeThrough(this, M);
        M.Result = 1;
        return;
    case CM_TEXTCHANGED:
        TWinControl::WndProc(M);
        if (FPageControl) FPageControl->UpdateTab(this);
        return;
    case CM_VISIBLECHANGED:
        TWinControl::WndProc(M);
        if (Visible() && OnShow) OnShow(this);
        if (!Visible() && OnHide) OnHide(this);
        return;
    default:
        break;
    }
    TWinControl::WndProc(M);
}

// ---- page control

TFSPageControl::TFSPageControl(TComponent* AOwner) : TFSCustomTabControl(AOwner) {
    static bool registered = false;
    if (!registered) {
        RegisterClass(TFSTabSheet::StaticClassInfo());
        registered = true;
    }
}

TFSPageControl::~TFSPageControl() {
    ReleaseDocked();
    for (TFSTabSheet* p : FPages)
        p->FPageControl = nullptr;
}

void TFSPageControl::InsertPage(TFSTabSheet* Page) {
    FPages.push_back(Page);
    Page->FPageControl = this;
    if (Page->TabShowing()) Tabs()->InsertObject(Page->TabIndex(), Page->Caption(), Page);
    SetActivePage(FActivePage);
}

void TFSPageControl::RemovePage(TFSTabSheet* Page) {
    TFSTabSheet* next = FindNextPage(Page, true, true);
    if (next == Page) next = nullptr;
    if (Page->TabShowing()) Tabs()->Delete(Page->TabIndex());
    FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
    Page->FPageControl = nullptr;
    if (FActivePage == Page) FActivePage = nullptr;
    SetActivePage(next);
}

void TFSPageControl::MovePage(TFSTabSheet* Page, int NewIndex) {
    int tab = Page->TabIndex();
    if (tab >= 0) Tabs()->Delete(tab);
    FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
    FPages.insert(FPages.begin() + NewIndex, Page);
    if (Page->TabShowing()) Tabs()->InsertObject(Page->TabIndex(), Page->Caption(), Page);
    SetActivePage(FActivePage);
}

void TFSPageControl::UpdateTab(TFSTabSheet* Page) {
    int tab = Page->TabIndex();
    if (tab < 0) return;
    Tabs()->Put(tab, Page->Caption());
    Invalidate();
}

TFSTabSheet* TFSPageControl::FindNextPage(TFSTabSheet* Current, bool GoForward, bool CheckTabVisible) const {
    if (FPages.empty()) return nullptr;
    int n = PageCount();
    int start = Current ? Current->PageIndex() : -1;
    if (start < 0) start = GoForward ? n - 1 : 0;
    int i = start;
    for (int k = 0; k < n; ++k) {
        i = GoForward ? (i + 1) % n : (i + n - 1) % n;
        TFSTabSheet* p = FPages[static_cast<size_t>(i)];
        if (!CheckTabVisible || p->TabVisible()) return p;
    }
    return nullptr;
}

int TFSPageControl::ActivePageIndex() const {
    return FActivePage ? FActivePage->PageIndex() : -1;
}

void TFSPageControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    for (TFSTabSheet* p : FPages)
        if (p->Owner() == Root) Proc(p);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->Owner() == Root && !dynamic_cast<TFSTabSheet*>(c)) Proc(c);
    }
}

void TFSPageControl::SetActivePageIndex(int Index) {
    SetActivePage(Index >= 0 && Index < PageCount() ? Pages(Index) : nullptr);
}

void TFSPageControl::SetCurrentTabIndex(int Index) {
    SetActivePage(PageForTab(Index));
}

void TFSPageControl::SetActivePage(TFSTabSheet* Page) {
    if (Page && Page->PageControl() != this) return;
    if (FChanging) return;
    FChanging = true;
    ChangeActivePage(Page);
    SetTabIndex(Page ? Page->TabIndex() : -1);
    FChanging = false;
}

void TFSPageControl::ChangeActivePage(TFSTabSheet* Page) {
    if (Page == FActivePage) {
        if (Page && !Page->Visible()) Page->SetVisible(true);
        return;
    }
    TFSTabSheet* old = FActivePage;
    TCustomForm* form = GetParentForm();
    bool hadFocus = form && old && form->ActiveControl() && old->ContainsControl(form->ActiveControl());
    if (hadFocus) form->SetActiveControl(old);
    FActivePage = Page;
    if (Page) {
        Page->BringToFront();
        Page->SetVisible(true);
    }
    if (old) old->SetVisible(false);
    if (hadFocus && Page) {
        if (TWinControl* first = Page->FindNextControl(nullptr, sdForward, true, false))
            if (first->CanFocus()) first->SetFocus();
    }
}

TFSTabSheet* TFSPageControl::PageForTab(int TabIndex) const {
    if (TabIndex < 0 || TabIndex >= GetTabs()->Count()) return nullptr;
    return static_cast<TFSTabSheet*>(GetTabs()->Objects(TabIndex));
}

void TFSPageControl::SelectTab(int Index) {
    if (Index == TabIndex() || !CanChange()) return;
    SetTabIndex(Index);
    Change();
}

bool TFSPageControl::CanChange() {
    return TFSCustomTabControl::CanChange();
}

void TFSPageControl::Change() {
    if (!FChanging) {
        FChanging = true;
        ChangeActivePage(PageForTab(TabIndex()));
        FChanging = false;
    }
    TFSCustomTabControl::Change();
}

void TFSPageControl::SelectNextPage(bool GoForward) {
    TFSTabSheet* next = FindNextPage(FActivePage, GoForward, true);
    if (!next || next == FActivePage || !CanChange()) return;
    SetTabIndex(next->TabIndex());
    Change();
}

void TFSPageControl::Loaded() {
    TFSCustomTabControl::Loaded();
    for (TFSTabSheet* p : FPages)
        p->SetHighlighted(p->Highlighted());
}

int TFSPageControl::GetImageIndex(int TabIndex) {
    if (OnGetImageIndex) return TFSCustomTabControl::GetImageIndex(TabIndex);
    TFSTabSheet* p = PageForTab(TabIndex);
    return p ? p->ImageIndex() : -1;
}

void TFSPageControl::WndProc(TMessage& M) {
    if (DockMessage(M)) return;
    if (M.Msg == CM_DIALOGKEY && M.WParam == VK_TAB && GetShiftState().Contains(ssCtrl)) {
        TCustomForm* form = GetParentForm();
        TWinControl* active = form ? form->ActiveControl() : nullptr;
        if (active && (active == this || ContainsControl(active))) {
            SelectNextPage(!GetShiftState().Contains(ssShift));
            M.Result = 1;
            return;
        }
    }
    TFSCustomTabControl::WndProc(M);
}
