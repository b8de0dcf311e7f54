#include "controls/FSSkinButton.h"

#include "controls/SkinLookup.h"
#include "skin/CommonFuncs.h"
#include "skin/SkinAnimator.h"
#include "skin/SkinItem.h"
#include "vcl/ActnList.h"

VC_PUBLISH(TFSSkinButton) {
    P.Prop("SkinName", &TFSSkinButton::SkinName, &TFSSkinButton::SetSkinName).NoDefault();
    P.Prop("GlyphSkinName", &TFSSkinButton::GlyphSkinName, &TFSSkinButton::SetGlyphSkinName).NoDefault();
    P.Prop("GroupIndex", &TFSSkinButton::GroupIndex, &TFSSkinButton::SetGroupIndex).Default(0);
    P.Prop("Down", &TFSSkinButton::Down, &TFSSkinButton::SetDown).Default(0);
    P.Prop("AllowAllUp", &TFSSkinButton::AllowAllUp, &TFSSkinButton::SetAllowAllUp).Default(0);
    P.Prop("Exclusive", &TFSSkinButton::Exclusive, &TFSSkinButton::SetExclusive).Default(0);
    P.Prop("Layout", &TFSSkinButton::Layout, &TFSSkinButton::SetLayout).Default(blGlyphLeft);
    P.Prop("Spacing", &TFSSkinButton::Spacing, &TFSSkinButton::SetSpacing).Default(4);
    P.Prop("Margin", &TFSSkinButton::Margin, &TFSSkinButton::SetMargin).Default(4);
    P.Prop("Transparent", &TFSSkinButton::Transparent, &TFSSkinButton::SetTransparent).Default(1);
    P.Prop("DownOffset", &TFSSkinButton::DownOffset, &TFSSkinButton::SetDownOffset).Default(1);
    P.Prop("ThemedFrame", &TFSSkinButton::ThemedFrame, &TFSSkinButton::SetThemedFrame).Default(0);
    P.Prop("WordWrap", &TFSSkinButton::WordWrap, &TFSSkinButton::SetWordWrap).Default(0);
    P.Prop("Glyph", &TFSSkinButton::Glyph, &TFSSkinButton::SetGlyph);
    P.Prop("Alignment", &TFSSkinButton::Alignment, &TFSSkinButton::SetAlignment).Default(taCenter);
    P.Prop("VerticalAlignment", &TFSSkinButton::VerticalAlignment, &TFSSkinButton::SetVerticalAlignment)
        .Default(taVerticalCenter);
    P.Prop("Stretch", &TFSSkinButton::Stretch, &TFSSkinButton::SetStretch).Default(1);
    P.Prop("ModalResult", &TFSSkinButton::ModalResult, &TFSSkinButton::ModalResult).Default(mrNone);
}

VC_PUBLISH(TAssociateSkinButton) {
    P.Prop("SkinName", &TAssociateSkinButton::SkinName, &TAssociateSkinButton::SetSkinName).NoDefault();
    P.Prop("ThemedFrame", &TAssociateSkinButton::ThemedFrame, &TAssociateSkinButton::SetThemedFrame)
        .Default(0);
    P.Prop("OnPaint", &TAssociateSkinButton::OnPaint, &TAssociateSkinButton::OnPaint);
    P.Prop("Alignment", &TAssociateSkinButton::Alignment, &TAssociateSkinButton::SetAlignment)
        .Default(taCenter);
    P.Prop("VerticalAlignment", &TAssociateSkinButton::VerticalAlignment,
           &TAssociateSkinButton::SetVerticalAlignment)
        .Default(taVerticalCenter);
    P.Prop("WordWrap", &TAssociateSkinButton::WordWrap, &TAssociateSkinButton::SetWordWrap).Default(0);
    P.Prop("DownOffset", &TAssociateSkinButton::DownOffset, &TAssociateSkinButton::SetDownOffset).Default(1);
    P.Prop("Margin", &TAssociateSkinButton::Margin, &TAssociateSkinButton::SetMargin).Default(4);
    P.Prop("RepeatClk", &TAssociateSkinButton::RepeatClk, &TAssociateSkinButton::RepeatClk).Default(0);
}

namespace {
UINT CaptionFlags(TAlignment A, TVerticalAlignment V, bool WordWrap) {
    UINT f = WordWrap ? DT_WORDBREAK : 0;
    f |= A == taLeftJustify ? DT_LEFT : A == taRightJustify ? DT_RIGHT : DT_CENTER;
    f |= V == taAlignTop ? DT_TOP : V == taAlignBottom ? DT_BOTTOM : DT_VCENTER;
    return f;
}

// The caption as drawn and its size in Bounds. A wrapped caption too tall for the rectangle is
// cut before its last blank (else its last character) until it fits.
std::string FitCaption(TCanvas* C, const std::string& Caption, TRect Bounds, UINT Flags, TSize& Size) {
    std::string text = Caption;
    auto measure = [&](const std::string& T) {
        TRect r(0, 0, Bounds.Width(), 0);
        std::string m = T.empty() || T == "&" ? " " : T;
        DrawText(C->GetHandle(), m, &r, Flags | DT_CALCRECT);
        return r;
    };
    TRect r = measure(text);
    if (Flags & DT_WORDBREAK) {
        int fontHeight = C->Font()->Height() < 0 ? -C->Font()->Height() : C->Font()->Height();
        while (!text.empty() && r.Height() > Bounds.Height() && r.Height() > fontHeight) {
            size_t cut = text.find_last_of(" \t");
            if (cut == std::string::npos) {
                size_t n = text.size() - 1;
                while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
                    --n;
                cut = n;
            }
            text.resize(cut);
            r = measure(text);
        }
    }
    Size = TSize(r.Width(), r.Height());
    return text;
}
} // namespace

TFSSkinButton::TFSSkinButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    ControlStyle = {csCaptureMouse};
    FWidth = 75;
    FHeight = 25;
    SetColor(clBtnFace);
    FSkin.Init(this);
    FGlyphSkin.Init(this);
    FGlyph = std::make_unique<TPicture>();
    FGlyph->OnChange = MakeEvent<&TFSSkinButton::GlyphChanged>(this);
}

TFSSkinButton::~TFSSkinButton() {
    FAnimator.reset();
    FSkin.Done();
    FGlyphSkin.Done();
}

void TFSSkinButton::SetSkinName(const TSkinName& Value) {
    FSkin.SetSkinName(Value);
    ResolveSkin();
}

void TFSSkinButton::SetGlyphSkinName(const TSkinName& Value) {
    FGlyphSkin.SetSkinName(Value);
    ResolveGlyphSkin();
}

void TFSSkinButton::ResolveSkin() {
    if (!FSkin.Resolve()) LogMissingSkin(this, SkinName());
    if (TSkinItemPart* p = FSkin.Part) {
        FSkin.ApplyToControl(this);
        if (p->FFillMode == fmNone) FFaceStretched = false;
        if (p->FFillMode == fmStretch) FFaceStretched = true;
    }
    SetTransparent(!FSkin.Part || FSkin.Part->IsTransparent() || !FFaceStretched);
    Invalidate();
}

void TFSSkinButton::ResolveGlyphSkin() {
    if (!FGlyphSkin.Resolve()) LogMissingSkin(this, GlyphSkinName());
    if (TSkinItemPart* p = FGlyphSkin.Part) {
        FGlyphSkin.ApplyToControl(this);
        if (p->FFillMode == fmNone) FStretch = false;
        if (p->FFillMode == fmStretch) FStretch = true;
    }
    Invalidate();
}

void TFSSkinButton::Loaded() {
    TGraphicControl::Loaded();
    ResolveSkin();
    ResolveGlyphSkin();
}

void TFSSkinButton::SetGlyph(TPicture* Value) {
    AssignGlyph(FGlyph, Value, MakeEvent<&TFSSkinButton::GlyphChanged>(this),
                ComponentState().Contains(csDesigning));
    Invalidate();
}

void TFSSkinButton::SetLayout(TFSButtonLayout Value) {
    if (Value == FLayout) return;
    FLayout = Value;
    Invalidate();
}
void TFSSkinButton::SetSpacing(int Value) {
    if (Value == FSpacing) return;
    FSpacing = Value;
    Invalidate();
}
void TFSSkinButton::SetMargin(int Value) {
    if (Value == FMargin || Value < -1) return;
    FMargin = Value;
    Invalidate();
}
void TFSSkinButton::SetWordWrap(bool Value) {
    if (Value == FWordWrap) return;
    FWordWrap = Value;
    Invalidate();
}
void TFSSkinButton::SetThemedFrame(bool Value) {
    if (Value == FThemedFrame) return;
    FThemedFrame = Value;
    if (!FSkin.Part) Invalidate();
}
void TFSSkinButton::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    SetOpaqueStyle(this, !Value);
    Invalidate();
}

void TFSSkinButton::SetDown(bool Value) {
    if (Value == FDown) return;
    FDown = Value;
    SetState(Value ? bsExclusive : bsUp);
    if (Value) AnnounceToGroup();
}

void TFSSkinButton::SetGroupIndex(int Value) {
    if (Value == FGroupIndex) return;
    FGroupIndex = Value;
    AnnounceToGroup();
}

void TFSSkinButton::SetAllowAllUp(bool Value) {
    if (Value == FAllowAllUp) return;
    FAllowAllUp = Value;
    AnnounceToGroup();
}

void TFSSkinButton::AnnounceToGroup() {
    if (FGroupIndex == 0 || !Parent()) return;
    TMessage m{CM_BUTTONPRESSED, static_cast<WPARAM>(FGroupIndex), reinterpret_cast<LPARAM>(this), 0};
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (Parent()->Controls(i) != this) Parent()->Controls(i)->WindowProc(m);
}

bool TFSSkinButton::StateChangeShows() const {
    if (!Enabled()) return false;
    if (!FSkin.Part) return FThemedFrame;
    if (FSkin.Part->GetStateCount() > 1) return true;
    return FGlyphSkin.Part && FGlyphSkin.Part->GetStateCount() >= 2;
}

void TFSSkinButton::SetState(TButtonState Value) {
    if (Value == FState) return;
    FState = Value;
    if (StateChangeShows()) Invalidate();
}

void TFSSkinButton::SetHot(bool Value) {
    if (Value == FHot) return;
    FHot = Value;
    if (StateChangeShows()) Invalidate();
}

TSkinItemState* TFSSkinButton::FaceState() const {
    return FSkin.Part ? FSkin.Part->GetStateFor(Enabled(), FHot, DrawnDown()) : nullptr;
}

void TFSSkinButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) return;
    if (!FDown) SetState(bsDown);
    FDragging = true;
}

void TFSSkinButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    if (Inside(X, Y))
        SetState(FDown ? bsExclusive : bsDown);
    else
        SetState(FDown ? bsExclusive : bsUp);
}

void TFSSkinButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging) return;
    FDragging = false;
    bool inside = Inside(X, Y);
    if (FExclusive && FGroupIndex != 0) {
        if (inside)
            SetDown(true);
        else if (FDown)
            SetState(bsExclusive);
        else
            SetState(bsUp);
    } else if (inside && FExclusive) {
        SetDown(!FDown);
    } else {
        FDown = false;
        SetState(bsUp);
    }
    if (inside) Click();
}

void TFSSkinButton::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CM_BUTTONPRESSED: {
        auto* sender = reinterpret_cast<TFSSkinButton*>(M.LParam);
        if (static_cast<int>(M.WParam) == FGroupIndex && sender != this &&
            dynamic_cast<TFSSkinButton*>(sender)) {
            if (sender->Down() && FDown) {
                FDown = false;
                SetState(bsUp);
                if (auto* action = dynamic_cast<TCustomAction*>(Action())) action->SetChecked(false);
            }
            FAllowAllUp = sender->AllowAllUp();
        }
        return;
    }
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        bool own = IsOwnMouseNotice(this, M);
        TGraphicControl::WndProc(M);
        if (own) SetHot(M.Msg == CM_MOUSEENTER);
        return;
    }
    case CM_ENABLEDCHANGED:
        TGraphicControl::WndProc(M);
        FHot = false;
        if (!Enabled()) FState = bsDisabled;
        Invalidate();
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(static_cast<Word>(M.WParam), Caption()) && Enabled() && Visible() && Parent() &&
            Parent()->Showing()) {
            Click();
            M.Result = 1;
            return;
        }
        break;
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
    case CM_SYSCOLORCHANGE:
        TGraphicControl::WndProc(M);
        Invalidate();
        return;
    case CM_SKINCHANGED:
        TGraphicControl::WndProc(M);
        ResolveSkin();
        ResolveGlyphSkin();
        return;
    default:
        break;
    }
    TGraphicControl::WndProc(M);
}

void TFSSkinButton::Paint() {
    if (!FAnimator) FAnimator = std::make_unique<TControlSkinFadeAnimator>(this, TAnimatorActive::Yes);
    bool down = DrawnDown();
    FAnimator->UpdateState(Enabled(), FHot, down, false);
    TRect client = ClientRect();
    TCanvas* c = Canvas();
    if (!FAnimator->BeginPaint(c, client)) return;
    if (ComponentState().Contains(csDesigning) && !FThemedFrame && !(FGlyphSkin.Part && FTransparent))
        DrawDesignFrame(this, c);
    c->Font()->Assign(Font());
    TSkinItemState* face = FaceState();
    FSkin.SetAnimState(face, TAnimatorActive::Yes);
    if (face) {
        TRect r = client;
        if (!FFaceStretched) {
            int w = face->GetWidth(), h = face->GetHeight();
            r = TRect((Width() - w) / 2, (Height() - h) / 2, (Width() - w) / 2 + w, (Height() - h) / 2 + h);
        }
        face->FFont.AssignToFont(c->Font());
        TStateDrawParams p;
        p.Frame = FSkin.Animator ? FSkin.Animator->Frame() : 0;
        face->Draw(c, r, p);
    } else if (TSkinItemState* g =
                   FGlyphSkin.Part ? FGlyphSkin.Part->GetStateFor(Enabled(), FHot, down) : nullptr) {
        g->FFont.AssignToFont(c->Font());
    } else if (FThemedFrame) {
        DrawButtonFrame(this, c->GetHandle(), client, Enabled(), FHot, down, false, false, true);
    }
    TSize glyph = ButtonGlyphSize(FGlyph.get(), FGlyphSkin.Part);
    TRect textBounds = client;
    if (FWordWrap && glyph.cx > 0 && glyph.cy > 0) {
        if (FLayout == blGlyphLeft || FLayout == blGlyphRight)
            textBounds.Right -= glyph.cx + FSpacing;
        else
            textBounds.Bottom -= glyph.cy + FSpacing;
    }
    UINT flags = CaptionFlags(FAlignment, FVerticalAlignment, FWordWrap);
    TSize text;
    std::string caption = FitCaption(c, Caption(), textBounds, flags, text);
    if (Caption().empty()) text = TSize(0, 0);
    int spacing = !Caption().empty() && glyph.cx >= 1 && glyph.cy >= 1 ? FSpacing : 0;
    TButtonLayoutResult at =
        CalcButtonLayout(FLayout, FAlignment, FVerticalAlignment, Width(), Height(), glyph.cx, glyph.cy,
                         text.cx, text.cy, down ? FDownOffset : 0, FMargin, spacing);
    TRect glyphR(at.Glyph.X, at.Glyph.Y, at.Glyph.X + glyph.cx, at.Glyph.Y + glyph.cy);
    if (!DrawPictureGlyph(c, FGlyph.get(), glyphR, Enabled()) && FGlyphSkin.Part) {
        TSkinItemState* g = FGlyphSkin.Part->GetStateFor(Enabled(), FHot, down);
        FGlyphSkin.SetAnimState(g, TAnimatorActive::Yes);
        if (g) {
            g->FFont.AssignToFont(c->Font());
            g->DrawAt(c, glyphR.Left, glyphR.Top, FGlyphSkin.Animator ? FGlyphSkin.Animator->Frame() : 0);
        }
    }
    c->Brush()->SetStyle(bsClear);
    TRect captionR(at.Caption.X, at.Caption.Y, at.Caption.X + text.cx, at.Caption.Y + text.cy);
    if (!caption.empty()) DrawText(c->GetHandle(), caption, &captionR, flags);
    if (KeyboardFocused()) {
        c->Brush()->SetColor(Color());
        DrawFocusRectOn(c, TRect(client.Left + 1, client.Top + 1, client.Right - 1, client.Bottom - 1));
    }
    FAnimator->EndPaint(true);
}

TAssociateSkinButton::TAssociateSkinButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    ControlStyle.Exclude(csCaptureMouse);
    SetSubComponent(true);
    FWidth = 16;
    FHeight = 16;
    FSkin.Init(this);
}

TAssociateSkinButton::~TAssociateSkinButton() {
    StopRepeat();
    FAnimator.reset();
    FSkin.Done();
}

void TAssociateSkinButton::SetSkinName(const TSkinName& Value) {
    FSkin.SetSkinName(Value);
    if (FSkin.Resolve())
        FSkin.ApplyToControl(this);
    else
        LogMissingSkin(this, SkinName());
    Invalidate();
}

void TAssociateSkinButton::SetCaptionKind(TCaptionKind Value) {
    if (Value == FCaptionKind) return;
    FCaptionKind = Value;
    Invalidate();
}

void TAssociateSkinButton::SetThemedFrame(bool Value) {
    if (Value == FThemedFrame) return;
    FThemedFrame = Value;
    Invalidate();
}

void TAssociateSkinButton::SetHot(bool Value) {
    if (Value == FHot) return;
    FHot = Value;
    Invalidate();
}

void TAssociateSkinButton::SetPressed(bool Value) {
    if (Value == FPressed) return;
    FPressed = Value;
    Invalidate();
}

void TAssociateSkinButton::MoveBy(int DX, int DY) {
    if (DX == 0 && DY == 0) return;
    SetBounds(Left() + DX, Top() + DY, Width(), Height());
}

void TAssociateSkinButton::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TAssociateSkinButton*>(Source);
    if (!s) {
        TGraphicControl::Assign(Source);
        return;
    }
    SetBoundsRect(s->BoundsRect());
    SetHint(s->Hint());
    SetCaption(s->Caption());
    SetEnabled(s->Enabled());
    SetVisible(s->Visible());
    FHot = s->FHot;
    FPressed = s->FPressed;
    FDefaultLook = s->FDefaultLook;
    OnClick = s->OnClick;
    OnDblClick = s->OnDblClick;
    OnMouseDown = s->OnMouseDown;
    OnMouseUp = s->OnMouseUp;
    OnMouseMove = s->OnMouseMove;
    OnMouseEnter = s->OnMouseEnter;
    OnMouseLeave = s->OnMouseLeave;
    OnResize = s->OnResize;
    FSkin.Name = s->FSkin.Name;
    FSkin.PartId = s->FSkin.PartId;
    FSkin.Part = s->FSkin.Part;
    FCaptionKind = s->FCaptionKind;
    FThemedFrame = s->FThemedFrame;
    Invalidate();
}

void TAssociateSkinButton::StopRepeat() {
    if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

void TAssociateSkinButton::RepeatTick(TObject*) {
    FRepeatTimer->SetInterval(50);
    Click();
}

void TAssociateSkinButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    SetPressed(true);
    if (!RepeatClk) return;
    if (!FRepeatTimer) {
        FRepeatTimer = std::make_unique<TFSTimer>(nullptr);
        FRepeatTimer->SetOnTimer(MakeEvent<&TAssociateSkinButton::RepeatTick>(this));
    }
    FRepeatTimer->SetInterval(GetDoubleClickTime());
    FRepeatTimer->SetEnabled(true);
}

void TAssociateSkinButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    StopRepeat();
    SetPressed(false);
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TAssociateSkinButton::WndProc(TMessage& M) {
    if (M.Msg == CM_MOUSEENTER || M.Msg == CM_MOUSELEAVE) {
        bool own = IsOwnMouseNotice(this, M);
        TGraphicControl::WndProc(M);
        if (!own) return;
        SetHot(M.Msg == CM_MOUSEENTER);
        if (M.Msg == CM_MOUSELEAVE) StopRepeat();
        return;
    }
    TGraphicControl::WndProc(M);
}

void TAssociateSkinButton::Paint() {
    if (!FAnimator) FAnimator = std::make_unique<TControlSkinFadeAnimator>(this, TAnimatorActive::Yes);
    FAnimator->UpdateState(Enabled(), FHot, FPressed, FDefaultLook);
    TRect client = ClientRect();
    TCanvas* c = Canvas();
    if (!FAnimator->BeginPaint(c, client)) return;
    c->Font()->Assign(Font());
    TSkinItemState* s =
        FSkin.Part ? FSkin.Part->GetStateForEx(Enabled(), FHot, FPressed, FDefaultLook) : nullptr;
    FSkin.SetAnimState(s, TAnimatorActive::Yes);
    if (s) {
        s->FFont.AssignToFont(c->Font());
        TStateDrawParams p;
        p.Frame = FSkin.Animator ? FSkin.Animator->Frame() : 0;
        s->Draw(c, client, p);
    } else {
        if (FThemedFrame)
            DrawButtonFrame(this, c->GetHandle(), client, Enabled(), FHot, FPressed, FDefaultLook, false,
                            true);
        if (FCaptionKind != ckNone) {
            static const UINT kinds[] = {0,
                                         DFCS_CAPTIONCLOSE,
                                         DFCS_CAPTIONHELP,
                                         DFCS_CAPTIONMAX,
                                         DFCS_CAPTIONMIN,
                                         DFCS_CAPTIONRESTORE};
            UINT state = kinds[FCaptionKind] | DFCS_TRANSPARENT | DFCS_FLAT;
            state |= !Enabled() ? DFCS_INACTIVE : FPressed ? DFCS_PUSHED : FHot ? DFCS_HOT : 0;
            TRect r = client;
            DrawFrameControl(c->GetHandle(), &r, DFC_CAPTION, state);
        }
    }
    UINT flags = CaptionFlags(FAlignment, FVerticalAlignment, FWordWrap);
    TSize text;
    std::string caption = FitCaption(c, Caption(), client, flags, text);
    TButtonLayoutResult at = CalcButtonLayout(blGlyphLeft, FAlignment, FVerticalAlignment, Width(), Height(),
                                              0, 0, text.cx, text.cy, FPressed ? FDownOffset : 0, FMargin, 0);
    c->Brush()->SetStyle(bsClear);
    TRect captionR(at.Caption.X, at.Caption.Y, at.Caption.X + text.cx, at.Caption.Y + text.cy);
    if (!Caption().empty()) DrawText(c->GetHandle(), caption, &captionR, flags);
    FAnimator->EndPaint(true);
    if (OnPaint) OnPaint(this);
}

void TFSSkinButton::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Invalidate();
}

void TFSSkinButton::SetVerticalAlignment(TVerticalAlignment Value) {
    if (Value == FVerticalAlignment) return;
    FVerticalAlignment = Value;
    Invalidate();
}

void TFSSkinButton::SetStretch(bool Value) {
    if (Value == FStretch) return;
    FStretch = Value;
    Invalidate();
}

void TFSSkinButton::Click() {
    if (TCustomForm* f = GetParentForm(); f && ModalResult != mrNone) f->SetModalResult(ModalResult);
    TGraphicControl::Click();
}

void TAssociateSkinButton::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Invalidate();
}

void TAssociateSkinButton::SetVerticalAlignment(TVerticalAlignment Value) {
    if (Value == FVerticalAlignment) return;
    FVerticalAlignment = Value;
    Invalidate();
}

void TAssociateSkinButton::SetMargin(int Value) {
    if (Value == FMargin || Value < -1) return;
    FMargin = Value;
    Invalidate();
}

void TAssociateSkinButton::SetWordWrap(bool Value) {
    if (Value == FWordWrap) return;
    FWordWrap = Value;
    Invalidate();
}
