#include "skin/CaptionButton.h"

#include "gdi/Gdi.h"
#include "skin/BaseForm.h"
#include "skin/SkinItem.h"

VC_PUBLISH(TCaptionButton) {
    P.Prop("SkinName", &TCaptionButton::SkinName, &TCaptionButton::SetSkinName);
    P.Prop("Hint", &TCaptionButton::Hint, &TCaptionButton::Hint).Stored(&TCaptionButton::HintStored);
}

TCaptionButton::TCaptionButton(TBaseForm* Form) : Bounds(0, 0, 20, 20), FForm(Form) {
    FSkin.Init(nullptr);
}

TCaptionButton::~TCaptionButton() {
    if (FIcon) DestroyIcon(FIcon);
}

TPoint TCaptionButton::ToWindow(LPARAM ScreenPoint) const {
    TPoint p(GET_X_LPARAM(ScreenPoint), GET_Y_LPARAM(ScreenPoint));
    RECT wr;
    if (FForm->HandleAllocated() && GetWindowRect(FForm->Handle(), &wr))
        p = TPoint(p.X - wr.Left, p.Y - wr.Top);
    return p;
}

bool TCaptionButton::Contains(TPoint WindowPoint) const {
    return FVisible && Bounds.Contains(WindowPoint);
}

bool TCaptionButton::HitTest(TMessage& M) {
    if (!Contains(ToWindow(M.LParam))) return false;
    M.Result = FEnabled ? HitCode : (IsSysMenuIcon() ? HTCAPTION : HTOBJECT);
    return true;
}

bool TCaptionButton::MouseDown(TMessage& M) {
    TPoint at = ToWindow(M.LParam);
    if (!Contains(at)) return false;
    if (FEnabled) {
        SetPressed(true);
        if (OnMouseDown) OnMouseDown(FForm, mbLeft, GetShiftState(), at.X, at.Y);
    }
    // A disabled caption button swallows the press; the disabled icon lets the caption have it.
    return FEnabled || !IsSysMenuIcon();
}

bool TCaptionButton::MouseUp(TMessage& M) {
    bool was = FPressed;
    SetPressed(false);
    TPoint at = ToWindow(M.LParam);
    if (!Contains(at) || !FEnabled) return false;
    if (was) {
        if (OnMouseUp) OnMouseUp(FForm, mbLeft, GetShiftState(), at.X, at.Y);
        if (Command)
            FForm->Perform(WM_SYSCOMMAND, Command, M.LParam);
        else
            Click();
    }
    return true;
}

bool TCaptionButton::MouseMove(TMessage& M) {
    bool inside = Contains(ToWindow(M.LParam));
    // Any button under the mouse answers, a disabled one too: the form then tracks the leave.
    if (inside) M.Result = 1;
    bool hot = inside && FEnabled;
    if (hot && FPressed && GetKeyState(VK_LBUTTON) >= 0) SetPressed(false);
    SetHot(hot);
    return hot;
}

void TCaptionButton::Click() {
    if (OnClick) OnClick(FForm);
}

void TCaptionButton::SetHot(bool Value) {
    if (FHot == Value) return;
    FHot = Value;
    Changed();
}

void TCaptionButton::SetPressed(bool Value) {
    if (FPressed == Value) return;
    FPressed = Value;
    Changed();
}

void TCaptionButton::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Changed();
}

void TCaptionButton::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    Changed();
}

void TCaptionButton::Changed() {
    FForm->RecalcFrame(TFrameChange::Yes);
}

void TCaptionButton::SetDefaultPart(TSkinItem* Item, int Id) {
    // Kept even while the button's own part is in use, so no part of a freed item lingers.
    FDefaultPart = Item ? Item->FindPartById(Id) : nullptr;
    if (FSkin.Name.empty()) ApplyDefaultPart();
}

void TCaptionButton::ApplyDefaultPart() {
    FPart = FDefaultPart;
    ShowPart();
}

void TCaptionButton::SetSkinName(const TSkinName& Value) {
    FSkin.SetSkinName(Value);
    RefreshSkin();
}

void TCaptionButton::RefreshSkin() {
    if (!FSkin.Name.empty() && FSkin.Resolve()) {
        FPart = FSkin.Part;
        ShowPart();
    } else {
        FSkin.Part = nullptr;
        ApplyDefaultPart();
    }
    Changed();
}

void TCaptionButton::Assign(TPersistent* Source) {
    auto* b = dynamic_cast<TCaptionButton*>(Source);
    if (!b) return TPersistent::Assign(Source);
    Bounds = b->Bounds;
    Command = b->Command;
    HitCode = b->HitCode;
    OnClick = b->OnClick;
    OnMouseDown = b->OnMouseDown;
    OnMouseUp = b->OnMouseUp;
    FEnabled = b->FEnabled;
    FVisible = b->FVisible;
    FSkin.Name = b->FSkin.Name;
    FSkin.PartId = b->FSkin.PartId;
    FSkin.Part = b->FSkin.Part;
    FDefaultPart = b->FDefaultPart;
    FPart = b->FPart;
    Hint = b->Hint;
    DefaultHint = b->DefaultHint;
    Changed();
}

void TCaptionButton::ShowPart() {
    if (!FPart) {
        FVisible = FEnabled = false;
        return;
    }
    FVisible = FPart->FPos.IsDefined() && FPart->FVisible;
    FEnabled = FPart->FEnabled;
    SetBoundsFromPart();
}

void TCaptionButton::SetBoundsFromPart() {
    if (!FPart) return;
    TRect r = FPart->FPos.GetRect(TRect(0, 0, FForm->Width(), FForm->Height()));
    if (r.Right < r.Left) r.Right = r.Left + r.Right;
    if (r.Bottom < r.Top) r.Bottom = r.Top + r.Bottom;
    Bounds = r;
}

void TCaptionButton::Paint(HDC DC) {
    if (!FVisible || Bounds.IsEmpty()) return;
    // The system-menu icon is never drawn hot or pressed: its states are cleared.
    bool icon = IsSysMenuIcon(), enabled = icon || FEnabled;
    if (icon) FHot = FPressed = false;
    bool hot = FHot, down = hot && FPressed;
    TSkinItemState* state = FPart ? FPart->GetStateFor(enabled, hot, down) : nullptr;
    if (!FPart || FPart->GetStateCount() == 0) return DrawLook(DC, state);
    if (!FFade)
        FFade = std::make_unique<TSkinFadeAnimator>(this, TAnimatorActive::Yes,
                                                    MakeEvent<&TCaptionButton::AnimationChanged>(this));
    FFade->UpdateState(enabled, hot, down, false);
    HDC into = nullptr;
    // Declined: the animator has drawn the blended frame itself.
    if (!FFade->BeginPaint(DC, Bounds, into)) return;
    DrawLook(into ? into : DC, state);
    FFade->EndPaint(true);
}

void TCaptionButton::DrawLook(HDC DC, TSkinItemState* State) {
    if (FPart) {
        FSkin.SetAnimState(State, TAnimatorActive::Yes);
        if (!FSkin.Animator->OnChange)
            FSkin.Animator->OnChange = MakeEvent<&TCaptionButton::AnimationChanged>(this);
    }
    if (State) {
        TStateDrawParams p;
        p.Frame = FSkin.Animator ? FSkin.Animator->Frame() : 0;
        State->DrawDC(DC, Bounds, p);
        return;
    }
    if (FPart && FPart->GetStateCount() > 0) return;
    if (!IsSysMenuIcon()) return;
    // A 16 by 16 copy of the form's icon, made once and freed with the button.
    if (!FIcon)
        if (HICON formIcon = FForm->FormIcon())
            FIcon =
                static_cast<HICON>(CopyImage(formIcon, IMAGE_ICON, 16, 16, LR_COPYFROMRESOURCE | LR_COLOR));
    if (FIcon) DrawIconEx(DC, Bounds.Left, Bounds.Top, FIcon, 16, 16, 0, nullptr, DI_NORMAL);
}

// A new fade frame or strip frame: only the frame is painted again, at once, not the whole window.
void TCaptionButton::AnimationChanged(TObject*) {
    FForm->PaintNonClient(nullptr, true, true);
}

void TCaptionButton::StopFade() {
    if (FFade) FFade->Stop();
}

bool TCaptionButton::GetHintInfo(THintInfo& Info) {
    if (Hint.empty() || !FForm->HandleAllocated()) return false;
    POINT p{Info.CursorPos.X, Info.CursorPos.Y};
    ClientToScreen(FForm->Handle(), &p);
    RECT wr;
    GetWindowRect(FForm->Handle(), &wr);
    if (!Contains(TPoint(p.X - wr.Left, p.Y - wr.Top))) return false;
    Info.HintStr = Hint;
    // The bounds in the form's client coordinates.
    POINT tl{wr.Left + Bounds.Left, wr.Top + Bounds.Top}, br{wr.Left + Bounds.Right, wr.Top + Bounds.Bottom};
    ScreenToClient(FForm->Handle(), &tl);
    ScreenToClient(FForm->Handle(), &br);
    Info.CursorRect = TRect(tl.X, tl.Y, br.X, br.Y);
    return true;
}
