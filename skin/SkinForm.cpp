// The skinned form: binding to a skin item, frame and caption painting, window shape, skin
// changes and reading from form files.
#include "skin/SkinForm.h"

#include "foundation/BuiltInForms.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "foundation/XFormReader.h"
#include "gdi/Gdi.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "skin/CommonFuncs.h"
#include "skin/ControlSkin.h"
#include "skin/SkinEngine.h"

VC_DEFINE_ENUM(TKeepingSizeType, "kstUndefine", "kstClient", "kstWindow")
VC_DEFINE_ENUM(TControlShapeType, "fstNormal", "fstRect", "fstRoundRect", "fstEllipse", "fstAuto")

VC_PUBLISH(TSkinFormShape) {
    P.Prop("ShapeType", &TSkinFormShape::ShapeType, &TSkinFormShape::SetShapeType).Default(fstNormal);
    P.Prop("Value1", &TSkinFormShape::Value1, &TSkinFormShape::SetValue1).Default(0);
    P.Prop("Value2", &TSkinFormShape::Value2, &TSkinFormShape::SetValue2).Default(0);
}

void TSkinFormShape::SetShapeType(TControlShapeType V) {
    if (V == FShapeType) return;
    FShapeType = V;
    Changed();
}
void TSkinFormShape::SetValue1(int V) {
    if (V == FValue1) return;
    FValue1 = V;
    Changed();
}
void TSkinFormShape::SetValue2(int V) {
    if (V == FValue2) return;
    FValue2 = V;
    Changed();
}
void TSkinFormShape::Changed() {
    if (FForm) FForm->UpdateFormRegion(TRepaint::Yes);
}
void TSkinFormShape::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TSkinFormShape*>(Source)) {
        SetShapeType(s->FShapeType);
        SetValue1(s->FValue1);
        SetValue2(s->FValue2);
        return;
    }
    TPersistent::Assign(Source);
}
void TSkinFormShape::AssignShape(const TSkinControlShape& Shape) {
    SetShapeType(Shape.Type);
    SetValue1(Shape.Width);
    SetValue2(Shape.Height);
}

VC_PUBLISH(TExtendFrame) {
    P.Prop("Left", &TExtendFrame::Left, &TExtendFrame::SetLeft).Default(0);
    P.Prop("Top", &TExtendFrame::Top, &TExtendFrame::SetTop).Default(0);
    P.Prop("Right", &TExtendFrame::Right, &TExtendFrame::SetRight).Default(0);
    P.Prop("Bottom", &TExtendFrame::Bottom, &TExtendFrame::SetBottom).Default(0);
}

void TExtendFrame::Set(int& Field, int V) {
    if (Field == V) return;
    Field = V;
    if (FForm) FForm->RedrawFormPublic();
}
void TExtendFrame::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TExtendFrame*>(Source)) {
        FLeft = s->FLeft, FTop = s->FTop, FRight = s->FRight, FBottom = s->FBottom;
        if (FForm) FForm->RedrawFormPublic();
        return;
    }
    TPersistent::Assign(Source);
}
void TExtendFrame::AssignMargins(const TBorderMargins& M) {
    FLeft = M.Left, FTop = M.Top, FRight = M.Right, FBottom = M.Bottom;
    if (FForm) FForm->RedrawFormPublic();
}
void TExtendFrame::Clear() {
    AssignMargins(TBorderMargins{});
}

VC_PUBLISH(TSkinForm) {
    P.Prop("ClientHeight", &TSkinForm::ClientHeightProp, &TSkinForm::SetClientHeightProp)
        .Stored(&TSkinForm::ClientSizeStored);
    P.Prop("ClientWidth", &TSkinForm::ClientWidthProp, &TSkinForm::SetClientWidthProp)
        .Stored(&TSkinForm::ClientSizeStored);
    P.Prop("Width", &TSkinForm::Width, &TSkinForm::SetWidth).Stored(&TSkinForm::WindowSizeStored);
    P.Prop("Height", &TSkinForm::Height, &TSkinForm::SetHeight).Stored(&TSkinForm::WindowSizeStored);
    P.Prop("SkinName", &TSkinForm::SkinName, &TSkinForm::SetSkinName).Stored(&TSkinForm::SkinNameStored);
    P.Prop("FormShape", &TSkinForm::FormShape);
    P.Prop("SkinEnabled", &TSkinForm::SkinEnabled, &TSkinForm::SetSkinEnabled).Default(1);
    P.Prop("FullSkin", &TSkinForm::FullSkin, &TSkinForm::SetFullSkin).Default(0);
    P.Prop("DoubleBuffered", &TSkinForm::DoubleBuffered, &TSkinForm::DoubleBuffered).Default(0);
    P.Prop("TaskIcon", &TSkinForm::TaskIcon, &TSkinForm::SetTaskIcon).Default(0);
    P.Prop("Enabled", &TSkinForm::Enabled, &TSkinForm::SetEnabled).Default(1);
    P.Prop("ShowAnimate", &TSkinForm::ShowAnimate, &TSkinForm::ShowAnimate).Default(1);
    P.Prop("AnimateTime", &TSkinForm::AnimateTime, &TSkinForm::AnimateTime).Default(200);
    P.Prop("KeepingSize", &TSkinForm::KeepingSize, &TSkinForm::KeepingSize).Default(kstUndefine);
    P.Prop("AutoDock", &TSkinForm::AutoDock, &TSkinForm::SetAutoDock).Default(0);
    P.Prop("DockPos", &TSkinForm::DockPos, &TSkinForm::DockPos).Default(dpNone);
    P.Prop("OnBeforeDock", &TSkinForm::OnBeforeDock, &TSkinForm::OnBeforeDock);
    P.Prop("OnAfterDock", &TSkinForm::OnAfterDock, &TSkinForm::OnAfterDock);
    P.Prop("OnLoadSkin", &TSkinForm::OnLoadSkin, &TSkinForm::OnLoadSkin);
    P.Prop("CloseButton", &TSkinForm::ButtonOf<&TBaseForm::CloseButton>)
        .Stored(&TSkinForm::ButtonStored<&TBaseForm::CloseButton>);
    P.Prop("RestoreButton", &TSkinForm::ButtonOf<&TBaseForm::RestoreButton>)
        .Stored(&TSkinForm::ButtonStored<&TBaseForm::RestoreButton>);
    P.Prop("MaxButton", &TSkinForm::ButtonOf<&TBaseForm::MaxButton>)
        .Stored(&TSkinForm::ButtonStored<&TBaseForm::MaxButton>);
    P.Prop("MinButton", &TSkinForm::ButtonOf<&TBaseForm::MinButton>)
        .Stored(&TSkinForm::ButtonStored<&TBaseForm::MinButton>);
    P.Prop("CustomButton", &TSkinForm::ButtonOf<&TBaseForm::CustomButton>);
    P.Prop("SysMenuIcon", &TSkinForm::ButtonOf<&TBaseForm::SysMenuIcon>);
    P.Prop("NCMetrics", &TSkinForm::NCMetrics);
    P.Prop("ExtendFrame", &TSkinForm::ExtendFrame);
}

TSkinForm::TSkinForm(TComponent* AOwner) : TBaseForm(AOwner) {
    if (SkinEngine) SkinEngine->AddListener(MakeEvent<&TSkinForm::SkinChanged>(this));
}

TSkinForm::~TSkinForm() {
    if (SkinEngine) SkinEngine->RemoveListener(MakeEvent<&TSkinForm::SkinChanged>(this));
}

void TSkinForm::ReadForm() {
    std::string file;
    std::string app = WideIncludeTrailingBackslash(GetAppFileNameW(""));
    for (const std::string& folder : {app, app + "xforms"}) {
        try {
            if (LoadXFormComponent(this, TSkinForm::StaticClassInfo(), folder, file)) {
                // A file that reads well may still not make the window its code works with.
                const std::string why = UnusableReason();
                if (why.empty()) {
                    FFormFileName = file;
                    return;
                }
                WriteLog("Form file " + (file.empty() ? folder : file) + " of " + ClassInfo()->Name +
                         " not used: " + why + "; the built-in form is used");
                UseBuiltInForm();
                return;
            }
            std::string own = WideIncludeTrailingBackslash(folder) + ClassInfo()->Name + ".xfm";
            if (WideFileExists(own))
                WriteLog("Form file " + own + " not used: it is not a readable form file");
        } catch (const Exception& e) {
            // What the broken file made goes; the built-in form stands in for it.
            WriteLog("Form file of " + std::string(ClassInfo()->Name) + " not used: " + e.Message());
            UseBuiltInForm();
            return;
        }
    }
    // What the constructor made stays beside the built-in form.
    ReadInheritedStreams();
}

// Why the form as a form file made it cannot serve as the window: a component its code needs is
// missing, or its size is none the screen can show (X sizes end at 32767). Empty when it can.
std::string TSkinForm::UnusableReason() {
    std::string why = XFormMissingComponent(this, TSkinForm::StaticClassInfo());
    constexpr int MostSide = 32767;
    const int w = Width(), h = Height(), cw = ClientWidth(), ch = ClientHeight();
    if (why.empty() && (w < 1 || h < 1 || w > MostSide || h > MostSide || cw < 1 || ch < 1))
        why = "its size (" + std::to_string(w) + " x " + std::to_string(h) + ", client " +
              std::to_string(cw) + " x " + std::to_string(ch) + ") cannot be shown";
    return why;
}

void TSkinForm::UseBuiltInForm() {
    FFormFileName.clear();
    DestroyComponents();
    ReadInheritedStreams();
}

bool LoadBuiltInForm(TComponent* Instance, const TClassInfo* Class) {
    const TBuiltInForm* f = FindBuiltInForm(Class->Name);
    if (!f || !IsBuiltInFormStream(*f)) return false;
    TMemoryStream s;
    s.WriteBuffer(f->Data, static_cast<int32_t>(f->Size));
    s.SetPosition(0);
    ReadFormStream(s, Instance);
    return true;
}

void TSkinForm::SkinChanged(TObject*, int Phase) {
    if (Phase == 1) NotifySkinChanged(this);
}

bool TSkinForm::FullSkin() const {
    return FFullSkin || BorderStyle() == bsNone || FExtendFrame.AnyMinusOne();
}

void TSkinForm::SetFullSkin(bool V) {
    if (V == FFullSkin) return;
    FFullSkin = V;
    RedrawForm();
}

bool TSkinForm::HasSkinnedClient() const {
    return FFullSkin || BorderStyle() == bsNone || FExtendFrame.AnyNonZero();
}

TRect TSkinForm::GetSkinClientRect(bool WindowRelative) {
    if (FullSkin() || BorderStyle() == bsNone || !HandleAllocated()) return TRect();
    RECT cr;
    GetClientRect(Handle(), &cr);
    TRect r(cr);
    if (WindowRelative) GetClientRectInWindow(Handle(), r);
    r = TRect(r.Left + FExtendFrame.Left(), r.Top + FExtendFrame.Top(), r.Right - FExtendFrame.Right(),
              r.Bottom - FExtendFrame.Bottom());
    return r.IsEmpty() ? TRect() : r;
}

void TSkinForm::SetSkinName(const std::string& Name) {
    if (Name == FSkinName) return;
    FSkinName = Name;
    if (ComponentState().Contains(csLoading)) return;
    SetSkinItem(Name, false);
    if (!SkinActive()) SetColor(clBtnFace);
    if (HandleAllocated()) {
        RecalcFrame(TFrameChange::Yes);
        RedrawForm();
    }
}

void TSkinForm::SetName(const std::string& NewName) {
    TBaseForm::SetName(NewName);
    if (ComponentState().Contains(csLoading) && !NewName.empty() && SkinEngine)
        SkinEngine->LoadSkinFileIfPresent(NewName);
}

void TSkinForm::SetClientWidthProp(int Value) {
    if (ComponentState().Contains(csReading))
        FPendingClientWidth = Value;
    else
        SetClientWidth(Value);
}

void TSkinForm::SetClientHeightProp(int Value) {
    if (ComponentState().Contains(csReading))
        FPendingClientHeight = Value;
    else
        SetClientHeight(Value);
}

// The client size a form file gave holds whatever came after it (border style, frame metrics);
// the framework's loading then scales it with the rest from the file's pixels per inch.
void TSkinForm::Loaded() {
    if (FPendingClientWidth > 0) SetClientWidth(FPendingClientWidth);
    if (FPendingClientHeight > 0) SetClientHeight(FPendingClientHeight);
    FPendingClientWidth = FPendingClientHeight = 0;
    TBaseForm::Loaded();
}

void TSkinForm::LoadSkin() {
    if (Name() != FSkinName) {
        // An item of the window's own name counts when a file the skin read holds one; the
        // name itself is no file to look for (a missing file would be logged as a fault).
        const bool own = !Name().empty() && SkinEngine && SkinEngine->ItemByName(Name());
        if (!own || !SetSkinItem(Name(), true)) SetSkinItem(FSkinName, false);
    } else {
        SetSkinItem(Name(), false);
    }
    FSkinLoaded = true;
    if (OnLoadSkin) OnLoadSkin(this);
    TBaseForm::LoadSkin();
}

bool TSkinForm::SetSkinItem(const std::string& Name, bool MustExist) {
    TSkinItem* item = SkinEngine && !Name.empty() ? SkinEngine->FindItem(Name) : nullptr;
    // The caller falls back to the form's skin name, which replaces an item a reload freed.
    if (!item && MustExist) return false;
    FItem = item;
    if (item) {
        if (!item->FInheritFrom.empty())
            if (TSkinItem* base = SkinEngine->FindItem(item->FInheritFrom)) item->AssignBase(base);
        FSkinName = Name;
    }
    bool was = SkinActive();
    ApplySkinItem(item);
    bool usable = item && item->GetPartCount() > 0 && item->GetPart(0)->GetStateCount() > 0;
    SetSkinActive(usable);
    if (was == SkinActive() && HandleAllocated()) {
        SaveFormSize();
        RecalcFrame(TFrameChange::Yes);
        RestoreFormSize(1);
    }
    return SkinActive();
}

void TSkinForm::ApplySkinItem(TSkinItem* Item) {
    TSkinItemPart* frame = Item ? Item->FindPartById(0) : nullptr;
    if (frame) {
        if (!frame->FEmpty) frame->FIgnoreTransparency = true;
        if (frame->FKeepingSize != kstUndefine) KeepingSize = frame->FKeepingSize;
        FFormShape.AssignShape(frame->FShape);
        const TBorderMargins& pad = frame->FPadding;
        if (pad.Left || pad.Top || pad.Right || pad.Bottom) FExtendFrame.AssignMargins(pad);
        const TBorderMargins& m = frame->FMargins;
        FNCMetrics.BeginUpdate();
        int top = SystemMetrics().Top();
        FNCMetrics.SetAll(m.Top - top, top, m.Left, m.Right, m.Bottom);
        FNCMetrics.EndUpdate();
        // The frame part's colour is the client's background, so the client matches the frame.
        frame->ApplyToControl(this);
    } else if (!Item && SkinActive()) {
        FExtendFrame.Clear();
        FNCMetrics.BeginUpdate();
        FNCMetrics.Reset();
        FNCMetrics.EndUpdate();
    }
    const std::pair<TCaptionButton*, int> defaults[] = {
        {&SysMenuIcon, 2}, {&RestoreButton, 3}, {&MinButton, 4}, {&MaxButton, 5}, {&CloseButton, 6}};
    for (auto [button, id] : defaults)
        button->SetDefaultPart(Item, id);
    // Buttons naming their own part find it again in the skin now loaded.
    for (int i = 0; i < 6; ++i)
        if (!Buttons(i)->SkinName().empty()) Buttons(i)->RefreshSkin();
    UpdateCaptionButtons();
    LayoutCaptionButtons();
    if (!Item) return;
    for (int i = 0; i < Item->GetPartCount(); ++i) {
        TSkinItemPart* p = Item->GetPart(i);
        if (p->FId < 7 || p->FName.empty() || p->GetStateCount() > 0) continue;
        if (auto* c = dynamic_cast<TControl*>(FindComponent(p->FName))) p->ApplyToControl(c);
    }
}

void TSkinForm::UpdateCaptionButtons() {
    // The buttons the border style and icons allow; the window state picks maximise or restore.
    TFormBorderStyle bs = BorderStyle();
    bool sysMenu = BorderIcons().Contains(biSystemMenu) && bs != bsNone;
    bool captioned = bs == bsSingle || bs == bsSizeable;
    bool zoomed = HandleAllocated() ? IsZoomed(Handle()) : WindowState() == wsMaximized;
    auto show = [](TCaptionButton& b, bool v) { b.SetVisible(v && b.Part() && b.Part()->FPos.IsDefined()); };
    show(CloseButton, sysMenu);
    show(MinButton, sysMenu && captioned && BorderIcons().Contains(biMinimize));
    show(MaxButton, sysMenu && captioned && BorderIcons().Contains(biMaximize) && !zoomed);
    show(RestoreButton, sysMenu && captioned && BorderIcons().Contains(biMaximize) && zoomed);
}

TSkinItemState* TSkinForm::FrameState() {
    TSkinItemPart* frame = FItem ? FItem->FindPartById(0) : nullptr;
    return frame ? frame->GetStateFor(true, NCActive(), false) : nullptr;
}

void TSkinForm::PaintSkin(HDC DC) {
    TRect whole(0, 0, Width(), Height());
    if (TSkinItemState* s = FrameState()) s->DrawDC(DC, whole);
    if (ScrollBar()->Active()) ScrollBar()->Paint(DC, whole);
    if (BorderStyle() == bsNone || !FItem) return;
    TSkinItemPart* text = FItem->FindPartById(1);
    TSkinItemState* ts = text && text->FVisible ? text->GetStateFor(true, NCActive(), false) : nullptr;
    TFormBorderStyle bs = BorderStyle();
    bool captioned = bs == bsSingle || bs == bsSizeable;
    if (ts) {
        TRect r = text->FPos.GetRect(whole);
        r.Right -=
            captioned && (BorderIcons().Contains(biMinimize) || BorderIcons().Contains(biMaximize)) ? 50 : 25;
        if ((!SysMenuIcon.Visible() && !SysMenuIcon.Bounds.IsEmpty()) || !captioned)
            if (SysMenuIcon.Bounds.Top >= r.Top && SysMenuIcon.Bounds.Right <= r.Left)
                r.Left = (SysMenuIcon.Bounds.Left + SysMenuIcon.Bounds.Right) / 2;
        FFrameCanvas.Font()->Assign(Font());
        ts->FFont.AssignToFont(FFrameCanvas.Font());
        FFrameCanvas.TextExtent("Wg"); // selects the font into the DC
        HDC dc = FFrameCanvas.GetHandle();
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(FFrameCanvas.Font()->Color()));
        UINT align = ts->FAlignment == 1 ? DT_RIGHT : ts->FAlignment == 2 ? DT_CENTER : DT_LEFT;
        RECT rr = r;
        DrawText(dc, Caption(), &rr, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        FFrameCanvas.Font()->Assign(Font());
    }
    if (!BorderIcons().Contains(biSystemMenu)) return;
    if (captioned) SysMenuIcon.Paint(DC);
    for (TCaptionButton* b : {&MaxButton, &RestoreButton, &MinButton, &CloseButton, &CustomButton})
        b->Paint(DC);
}

HRGN TSkinForm::GetFormRegion() {
    if (!HandleAllocated() || IsIconic(Handle()) || !SkinEnabled() || !SkinActive()) return nullptr;
    int w = Width(), h = Height();
    switch (FFormShape.ShapeType()) {
    case fstRect:
        return CreateRectRgn(0, 0, w + 1, h + 1);
    case fstRoundRect:
        return CreateRoundRectRgn(0, 0, w + 1, h + 1, FFormShape.Value1(), FFormShape.Value2());
    case fstEllipse:
        return CreateEllipticRgn(0, 0, w + 1, h + 1);
    case fstAuto:
        if (TSkinItemState* s = FrameState()) return s->CreateRegion(w, h);
        return nullptr;
    default:
        return nullptr;
    }
}

void TSkinForm::UpdateFormRegion(TRepaint Repaint) {
    if (FUpdatingRegion || !HandleAllocated()) return;
    FUpdatingRegion = true;
    if (!IsIconic(Handle())) {
        HRGN rgn = GetFormRegion();
        if (rgn || FRegionSet) {
            if (!SetWindowRgn(Handle(), rgn, Repaint == TRepaint::Yes) && rgn) DeleteObject(rgn);
            if (Repaint == TRepaint::Yes && HasSkinnedClient()) InvalidateRect(Handle(), nullptr, TRUE);
        } else {
            InvalidateRect(Handle(), nullptr, TRUE);
        }
        FRegionSet = rgn != nullptr;
    } else if (FRegionSet) {
        SetWindowRgn(Handle(), nullptr, Repaint == TRepaint::Yes);
        FRegionSet = false;
    }
    FUpdatingRegion = false;
}

void TSkinForm::PaintSkinnedClient(HDC DC) {
    // The frame image is laid over the whole window; the client shows it in the band outside
    // the skin client rectangle.
    RECT cr;
    GetClientRect(Handle(), &cr);
    TRect inWindow(cr);
    GetClientRectInWindow(Handle(), inWindow);
    const TRect plain = GetSkinClientRect(false);
    const int saved = SaveDC(DC);
    if (!plain.IsEmpty()) ExcludeClipRect(DC, plain.Left, plain.Top, plain.Right, plain.Bottom);
    POINT origin;
    GetWindowOrgEx(DC, &origin);
    SetWindowOrgEx(DC, origin.X + inWindow.Left, origin.Y + inWindow.Top, nullptr);
    PaintFrame(DC, inWindow, false, false);
    RestoreDC(DC, saved);
}

void TSkinForm::PaintWindow(HDC DC) {
    if (IsSelfDrawn() && HasSkinnedClient()) PaintSkinnedClient(DC);
    TBaseForm::PaintWindow(DC);
}

void TSkinForm::EraseSkinnedClient(TMessage& M) {
    M.Result = 1;
    // Buffered: the window's own erase is left out, the buffer's is done.
    if (DoubleBuffered && static_cast<LPARAM>(M.WParam) != M.LParam) return;
    const TRect plain = GetSkinClientRect(false);
    if (FullSkin() || plain.IsEmpty()) return;
    // Only the part the skin leaves is erased as usual: the band is the paint's.
    HDC dc = reinterpret_cast<HDC>(M.WParam);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, plain.Left, plain.Top, plain.Right, plain.Bottom);
    TBaseForm::WndProc(M);
    RestoreDC(dc, saved);
    M.Result = 1;
}

void TSkinForm::RedrawSkinnedClient() {
    TSkinItemPart* frame = FItem ? FItem->FindPartById(0) : nullptr;
    RECT cr;
    GetClientRect(Handle(), &cr);
    const TRect client(cr);
    if (HasSkinnedClient() && frame && frame->GetStateCount() > 1) {
        // The skin's active and inactive looks reach into the client: its band follows.
        RedrawRegionExcept(Handle(), client, GetSkinClientRect(false),
                           RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_NOFRAME);
    } else {
        // Where the system frame is wider than the skin's, the strip it would cover is the client's.
        const TNCMetrics& sys = SystemMetrics();
        const TNCMetrics& own = *NCMetrics();
        TRect inner(client.Left + std::max(0, sys.Left() - own.Left()),
                    client.Top +
                        std::max(0, sys.Top() + sys.CaptionHeight() - own.Top() - own.CaptionHeight()),
                    client.Right - std::max(0, sys.Right() - own.Right()),
                    client.Bottom - std::max(0, sys.Bottom() - own.Bottom()));
        if (inner == client) return;
        RedrawRegionExcept(Handle(), client, inner, RDW_INVALIDATE | RDW_ERASE);
    }
    UpdateWindow(Handle());
}

void TSkinForm::WndProc(TMessage& M) {
    if (M.Msg == WM_ERASEBKGND && IsSelfDrawn() && HasSkinnedClient()) {
        EraseSkinnedClient(M);
        return;
    }
    if (M.Msg == WM_NCACTIVATE) {
        TBaseForm::WndProc(M);
        if (IsSelfDrawn()) RedrawSkinnedClient();
        return;
    }
    if (M.Msg == CM_SKINCHANGED) {
        TBaseForm::WndProc(M);
        LoadSkin();
        RecalcFrame(TFrameChange::Yes);
        RedrawForm();
        return;
    }
    TBaseForm::WndProc(M);
}
