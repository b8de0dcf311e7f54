#include "controls/FSButton.h"

#include "controls/SkinLookup.h"
#include "skin/BitmapUtils.h"
#include "skin/GPGraphic.h"
#include "skin/SkinItem.h"
#include "vcl/Icon.h"
#include "vcl/Themes.h"

VC_DEFINE_ENUM(TFSButtonLayout, "blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom")

VC_PUBLISH(TFSCustomButton) {}

VC_PUBLISH(TFSButton) {
    P.Prop("SkinName", &TFSButton::SkinName, &TFSButton::SetSkinName).Stored(&TFSButton::SkinNameStored);
    P.Prop("GlyphSkinName", &TFSButton::GlyphSkinName, &TFSButton::SetGlyphSkinName).NoDefault();
    P.Prop("Alignment", &TFSButton::Alignment, &TFSButton::SetAlignment).Default(taCenter);
    P.Prop("Cancel", &TFSButton::Cancel, &TFSButton::SetCancel).Default(0);
    P.Prop("Default", &TFSButton::Default, &TFSButton::SetDefault).Default(0);
    P.Prop("Glyph", &TFSButton::Glyph, &TFSButton::SetGlyph);
    P.Prop("ModalResult", &TFSButton::ModalResult, &TFSButton::SetModalResult).Default(0);
    P.Prop("Layout", &TFSButton::Layout, &TFSButton::SetLayout).Default(blGlyphLeft);
    P.Prop("DownOffset", &TFSButton::DownOffset, &TFSButton::SetDownOffset).Default(1);
    P.Prop("Transparent", &TFSButton::Transparent, &TFSButton::SetTransparent).Default(0);
    P.Prop("Margin", &TFSButton::Margin, &TFSButton::SetMargin).Default(4);
    P.Prop("Spacing", &TFSButton::Spacing, &TFSButton::SetSpacing).Default(4);
    P.Prop("VerticalAlignment", &TFSButton::VerticalAlignment, &TFSButton::SetVerticalAlignment)
        .Default(taVerticalCenter);
}

TFSCustomButton::TFSCustomButton(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle.Include(csOpaque);
    FWidth = 75;
    FHeight = 25;
    SetTabStop(true);
    FSkin.Init(this);
    FGlyphSkin.Init(this);
    FSkin.SetSkinName(DefaultSkinItem);
    ResolveSkin();
    FGlyph = std::make_unique<TPicture>();
    FGlyph->OnChange = MakeEvent<&TFSCustomButton::GlyphChanged>(this);
}

TFSCustomButton::~TFSCustomButton() {
    FAnimator.reset();
    FSkin.Done();
    FGlyphSkin.Done();
    FGlyph.reset();
}

bool TFSCustomButton::SkinNameStored() const {
    return SkinName() != DefaultSkinItem;
}

void TFSCustomButton::GlyphChanged(TObject*) {
    Invalidate();
}

void TFSCustomButton::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.WindowClassStyle |= CS_PARENTDC;
    // A fast second click is a second click, not a double click.
    if (!ComponentState().Contains(csDesigning)) Params.WindowClassStyle &= ~CS_DBLCLKS;
}

void TFSCustomButton::CreateWnd() {
    TCustomControl::CreateWnd();
    Perform(WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, 0), 0);
}

void TFSCustomButton::Loaded() {
    TCustomControl::Loaded();
    ResolveSkin();
    ResolveGlyphSkin();
}

void TFSCustomButton::ResolveSkin() {
    if (!FSkin.Resolve()) LogMissingSkin(this, SkinName());
    if (FSkin.Part) {
        FSkin.ApplyToControl(this);
        // The skin decides transparency, whatever the form stored.
        SetTransparent(FSkin.Part->IsTransparent());
        if (FTransparent) DoubleBuffered = true;
    }
    Invalidate();
}

void TFSCustomButton::ResolveGlyphSkin() {
    if (!FGlyphSkin.Resolve()) LogMissingSkin(this, GlyphSkinName());
    FGlyphSkin.ApplyToControl(this);
    Invalidate();
}

void TFSCustomButton::SetSkinName(const TSkinName& Value) {
    FSkin.SetSkinName(Value);
    ResolveSkin();
}

void TFSCustomButton::SetGlyphSkinName(const TSkinName& Value) {
    FGlyphSkin.SetSkinName(Value);
    ResolveGlyphSkin();
}

namespace {
template <class T> void SetAndInvalidate(TControl* C, T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    C->Invalidate();
}

// A dotted line is lost on a coloured face: the focus is a solid ring, white inside a dark
// line, which one of the two shows against any face.
void DrawFocusRing(TCanvas* C, int Width, int Height) {
    C->Brush()->SetStyle(bsClear);
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    C->Pen()->SetColor(static_cast<TColor>(0x202020));
    C->Rectangle(3, 3, Width - 3, Height - 3);
    C->Pen()->SetColor(clWhite);
    C->Rectangle(4, 4, Width - 4, Height - 4);
}
} // namespace

void TFSCustomButton::SetAlignment(TAlignment Value) {
    SetAndInvalidate(this, FAlignment, Value);
}
void TFSCustomButton::SetLayout(TFSButtonLayout Value) {
    SetAndInvalidate(this, FLayout, Value);
}
void TFSCustomButton::SetVerticalAlignment(TVerticalAlignment Value) {
    SetAndInvalidate(this, FVerticalAlignment, Value);
}
void TFSCustomButton::SetDownOffset(bool Value) {
    SetAndInvalidate(this, FDownOffset, Value);
}
void TFSCustomButton::SetMargin(int Value) {
    SetAndInvalidate(this, FMargin, Value);
}
void TFSCustomButton::SetSpacing(int Value) {
    SetAndInvalidate(this, FSpacing, Value);
}

void TFSCustomButton::SetDefault(bool Value) {
    FDefault = Value;
    if (HandleAllocated())
        if (TCustomForm* f = GetParentForm())
            f->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(f->ActiveControl()));
    Invalidate();
}

void TFSCustomButton::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    SetSeeThroughStyle(this, Value);
    Invalidate();
}

void AssignGlyph(std::unique_ptr<TPicture>& Glyph, TPicture* Value, TNotifyEvent OnChange, bool Designing) {
    if (Value && Value->Graphic() && !Value->Graphic()->Empty()) {
        if (!Glyph) {
            Glyph = std::make_unique<TPicture>();
            Glyph->OnChange = OnChange;
        }
        Glyph->Assign(Value);
        return;
    }
    if (Glyph) {
        Glyph->SetGraphic(nullptr);
        if (!Designing) Glyph.reset();
    }
}

void TFSCustomButton::SetGlyph(TPicture* Value) {
    AssignGlyph(FGlyph, Value, MakeEvent<&TFSCustomButton::GlyphChanged>(this),
                ComponentState().Contains(csDesigning));
    Invalidate();
}

void TFSCustomButton::Click() {
    TCustomForm* f = GetParentForm();
    if (!ComponentState().Contains(csDesigning))
        while (f && f->Parent() && f->Parent()->GetParentForm())
            f = f->Parent()->GetParentForm();
    if (f) f->SetModalResult(FModalResult);
    TCustomControl::Click();
}

bool TFSCustomButton::FocusedButtonOtherThanThis() const {
    TCustomForm* f = GetParentForm();
    auto* focused = f ? dynamic_cast<TFSCustomButton*>(f->ActiveControl()) : nullptr;
    return focused && focused != this && focused->CanFocus();
}

bool TFSCustomButton::StateChangeShows() const {
    if (!Enabled()) return false;
    if (!FSkin.Part) return ThemedFrame;
    if (FSkin.Part->GetStateCount() > 1) return true;
    return FGlyphSkin.Part && FGlyphSkin.Part->GetStateCount() >= 2;
}

void TFSCustomButton::SetPressed(bool Value) {
    if (Value == FPressed) return;
    FPressed = Value;
    InvalidateIfShows();
}

TSkinItemState* TFSCustomButton::CurrentState() const {
    if (!FSkin.Part) return nullptr;
    bool hot = FMouseOver;
    return FSkin.Part->GetStateForEx(Enabled(), hot, hot && FPressed, Focused() || FDefault);
}

void TFSCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    if (CanFocus()) SetFocus();
    FActive = true;
    SetPressed(true);
}

void TFSCustomButton::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_LBUTTONUP:
        // Released before the click runs: a modal window the click opens would otherwise show
        // the button held down for as long as it stays open.
        if (FPressed) {
            SetPressed(false);
            if (HandleAllocated()) UpdateWindow(Handle());
        }
        TCustomControl::WndProc(M);
        return;
    case CN_KEYDOWN:
        TCustomControl::WndProc(M);
        if (M.WParam == VK_SPACE) SetPressed(true);
        return;
    case CN_KEYUP:
        TCustomControl::WndProc(M);
        if (M.WParam == VK_SPACE) {
            if (FPressed) Click();
            SetPressed(false);
        }
        return;
    case CN_COMMAND:
        if (HIWORD(M.WParam) == 0) Click();
        return;
    case CM_DIALOGKEY:
        // A default button yields Enter to another button that holds the focus.
        if (((M.WParam == VK_RETURN && (FActive || (FDefault && !FocusedButtonOtherThanThis()))) ||
             (M.WParam == VK_ESCAPE && FCancel)) &&
            KeyDataToShiftState(M.LParam).Empty() && CanFocus()) {
            Click();
            Invalidate();
            M.Result = 1;
            return;
        }
        break;
    case CM_DIALOGCHAR:
        if (IsAccel(static_cast<Word>(M.WParam), Caption()) && CanFocus()) {
            Click();
            M.Result = 1;
            return;
        }
        break;
    case CM_ENABLEDCHANGED:
        if (!Enabled()) {
            FActive = false;
            FPressed = false;
        }
        TCustomControl::WndProc(M);
        Invalidate();
        return;
    case CM_FOCUSCHANGED: {
        auto* focused = reinterpret_cast<TWinControl*>(M.LParam);
        if (dynamic_cast<TFSCustomButton*>(focused)) {
            bool active = focused == this;
            if (active != FActive) {
                FActive = active;
                Invalidate();
            }
        }
        break;
    }
    case WM_SETFOCUS:
        if (Enabled()) FActive = true;
        TCustomControl::WndProc(M);
        if (Focused()) Invalidate();
        return;
    case WM_KILLFOCUS:
        FActive = false;
        TCustomControl::WndProc(M);
        if (!Focused()) Repaint();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        // Only our own enter and leave; a child's arrive with the child as sender.
        bool own = IsOwnMouseNotice(this, M);
        TCustomControl::WndProc(M);
        if (!own) return;
        FMouseOver = M.Msg == CM_MOUSEENTER;
        if (!FMouseOver) FPressed = false;
        InvalidateIfShows();
        return;
    }
    case CM_TEXTCHANGED:
        TCustomControl::WndProc(M);
        // A fade blends looks painted with the old caption: the new one is painted whole.
        if (FAnimator) FAnimator->Stop();
        Invalidate();
        return;
    case WM_UPDATEUISTATE:
        TCustomControl::WndProc(M);
        if (LOWORD(M.WParam) == UIS_SET || LOWORD(M.WParam) == UIS_CLEAR) Invalidate();
        return;
    case WM_ERASEBKGND:
        if (!FSkin.Part && ThemeServices()->ThemesEnabled()) {
            M.Result = 1;
            return;
        }
        if (FTransparent) {
            EraseSeeThrough(this, M);
            M.Result = 1;
            return;
        }
        break;
    case CM_SKINCHANGED:
        TCustomControl::WndProc(M);
        ResolveSkin();
        ResolveGlyphSkin();
        return;
    default:
        break;
    }
    TCustomControl::WndProc(M);
}

TSize ButtonGlyphSize(TPicture* Glyph, TSkinItemPart* GlyphPart) {
    if (Glyph && Glyph->Graphic() && !Glyph->Graphic()->Empty()) {
        if (auto* icon = dynamic_cast<TIcon*>(Glyph->Graphic())) return GetIconSize(icon->Handle());
        return TSize(Glyph->Width(), Glyph->Height());
    }
    if (GlyphPart) return GlyphPart->GetSize();
    return TSize(0, 0);
}

bool DrawPictureGlyph(TCanvas* Canvas, TPicture* Glyph, const TRect& R, bool Enabled) {
    if (!Glyph || !Glyph->Graphic() || Glyph->Graphic()->Empty()) return false;
    TGraphic* g = Glyph->Graphic();
    if (!Enabled && !dynamic_cast<TIcon*>(g))
        DrawGrayGraphic(Canvas, g, R);
    else
        Canvas->Draw(R.Left, R.Top, g);
    return true;
}

void TFSCustomButton::DrawGlyph(const TRect& R) {
    TCanvas* c = Canvas();
    if (DrawPictureGlyph(c, FGlyph.get(), R, Enabled()) || !FGlyphSkin.Part) return;
    bool hot = FMouseOver;
    TSkinItemState* s =
        FGlyphSkin.Part->GetStateForEx(Enabled(), hot, hot && FPressed, Focused() || FDefault);
    FGlyphSkin.SetAnimState(s, TAnimatorActive::Yes);
    if (!s) return;
    s->FFont.AssignToFont(c->Font());
    s->DrawAt(c, R.Left, R.Top, FGlyphSkin.Animator ? FGlyphSkin.Animator->Frame() : 0);
}

void TFSCustomButton::Paint() {
    if (!FAnimator) FAnimator = std::make_unique<TControlSkinFadeAnimator>(this, TAnimatorActive::Yes);
    bool hot = FMouseOver;
    FAnimator->UpdateState(Enabled(), hot, FPressed, Focused());
    TRect r = ClientRect();
    TCanvas* c = Canvas();
    if (!FAnimator->BeginPaint(c, r)) return;
    int offset = hot && FPressed && FDownOffset ? 1 : 0;
    c->Font()->Assign(Font());
    TSkinItemState* state = CurrentState();
    FSkin.SetAnimState(state, TAnimatorActive::Yes);
    if (state) {
        state->FFont.AssignToFont(c->Font());
        TStateDrawParams p;
        p.Frame = FSkin.Animator ? FSkin.Animator->Frame() : 0;
        state->Draw(c, r, p);
        if (state->IsEmpty() && ComponentState().Contains(csDesigning)) DrawDesignFrame(this, c);
    } else {
        if (ThemedFrame)
            DrawButtonFrame(this, c->GetHandle(), r, Enabled(), hot, hot && FPressed, Focused(), FDefault,
                            FTransparent);
        if (!Enabled()) c->Font()->SetColor(clGrayText);
    }
    UINT flags = DT_EXPANDTABS;
    flags |= FAlignment == taLeftJustify ? DT_LEFT : FAlignment == taRightJustify ? DT_RIGHT : DT_CENTER;
    flags |= FVerticalAlignment == taAlignTop      ? DT_TOP
             : FVerticalAlignment == taAlignBottom ? DT_BOTTOM
                                                   : DT_VCENTER;
    if (HandleAllocated() && !IsAccelVisible(Handle())) flags |= DT_HIDEPREFIX;
    TRect text(0, 0, 0, 0);
    if (!Caption().empty()) {
        text = TRect(0, 0, r.Width(), 0);
        DrawText(c->GetHandle(), Caption(), &text, flags | DT_CALCRECT);
    }
    TSize glyph = ButtonGlyphSize(FGlyph.get(), FGlyphSkin.Part);
    int spacing = !Caption().empty() && glyph.cx >= 1 && glyph.cy >= 1 ? FSpacing : 0;
    TButtonLayoutResult at =
        CalcButtonLayout(FLayout, FAlignment, FVerticalAlignment, r.Width(), r.Height(), glyph.cx, glyph.cy,
                         text.Width(), text.Height(), offset, FMargin, spacing);
    if (glyph.cx > 0 && glyph.cy > 0)
        DrawGlyph(TRect(at.Glyph.X, at.Glyph.Y, at.Glyph.X + glyph.cx, at.Glyph.Y + glyph.cy));
    c->Brush()->SetStyle(bsClear);
    TRect caption(at.Caption.X, at.Caption.Y, at.Caption.X + text.Width(), at.Caption.Y + text.Height());
    if (!Caption().empty()) DrawText(c->GetHandle(), Caption(), &caption, flags);
    if (Focused() && HandleAllocated() && IsFocusVisible(Handle())) DrawFocusRing(c, Width(), Height());
    FAnimator->EndPaint(true);
}
