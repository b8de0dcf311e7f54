#include "controls/FSSkinImage.h"
#include "controls/SkinLookup.h"

#include "rtl/SysUtils.h"
#include "skin/CommonFuncs.h"
#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"

VC_PUBLISH(TFSSkinImage) {
    using T = TFSSkinImage;
    P.Prop("SkinName", &T::SkinName, &T::SetSkinName);
    P.Prop("Center", &T::Center, &T::SetCenter).Default(1);
    P.Prop("Stretch", &T::Stretch, &T::SetStretch).Default(0);
    P.Prop("Proportional", &T::Proportional, &T::SetProportional).Default(0);
    P.Prop("Transparent", &T::Transparent, &T::SetTransparent).Default(1);
}

TFSSkinImage::TFSSkinImage(TComponent* AOwner) : TGraphicControl(AOwner) {
    ControlStyle.Exclude(csOpaque);
    ResolveSkin();
}

TFSSkinImage::~TFSSkinImage() = default;

TSkinName TFSSkinImage::SkinName() const {
    return Format("%s(%d)", {FItemName, FPartId});
}

void TFSSkinImage::SetSkinName(const TSkinName& Value) {
    std::string item;
    int part = 0;
    ParseSkinName(Value, item, part);
    SetSkin(item, part);
}

void TFSSkinImage::SetSkin(const std::string& ItemName, int PartId) {
    FItemName = ItemName;
    FPartId = PartId;
    FSkinPart = nullptr;
    ResolveSkin();
}

void TFSSkinImage::SetFlag(bool& Field, bool Value) {
    if (Field == Value) return;
    Field = Value;
    Invalidate();
}

void TFSSkinImage::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    SetOpaqueStyle(this, !Value);
    Invalidate();
}

void TFSSkinImage::ResolveSkin() {
    FSkinPart = SkinEngine && !FItemName.empty() ? SkinEngine->FindPart(FItemName, FPartId) : nullptr;
    FSelfFilling = false;
    if (!FSkinPart) {
        SetTransparent(true);
        Invalidate();
        return;
    }
    TSize size = FSkinPart->GetSize();
    if (AutoSize() && size.cx > 0 && size.cy > 0) SetBounds(Left(), Top(), size.cx, size.cy);
    FSkinPart->ApplyToControl(this);
    switch (FSkinPart->FFillMode) {
    case fmNone:
        FStretch = false;
        break;
    case fmStretch:
        FStretch = true;
        break;
    case fmCenter:
        FCenter = true;
        FStretch = false;
        break;
    case fmTile:
        FSelfFilling = true;
        break;
    default:
        break;
    }
    SetTransparent(FSkinPart->FTransparentMode != tmNone || !FStretch);
    Invalidate();
}

void TFSSkinImage::Loaded() {
    TGraphicControl::Loaded();
    ResolveSkin();
}

void TFSSkinImage::WndProc(TMessage& Message) {
    TGraphicControl::WndProc(Message);
    if (Message.Msg == CM_SKINCHANGED) {
        FSkinPart = nullptr;
        ResolveSkin();
    }
}

bool TFSSkinImage::CanAutoSize(int& NewWidth, int& NewHeight) {
    if (!FSkinPart) return false;
    TSize size = FSkinPart->GetSize();
    if (ComponentState().Contains(csDesigning) && (size.cx <= 0 || size.cy <= 0)) return true;
    if (Align() == alNone || Align() == alLeft || Align() == alRight) NewWidth = size.cx;
    if (Align() == alNone || Align() == alTop || Align() == alBottom) NewHeight = size.cy;
    return true;
}

TRect TFSSkinImage::DrawRect() const {
    TRect client(0, 0, Width(), Height());
    TSkinItemState* s = FSkinPart ? FSkinPart->GetState(0) : nullptr;
    if (!s) return client;
    int w = s->GetWidth(), h = s->GetHeight();
    if (FSelfFilling || w == 0 || h == 0) return client;
    int cw = client.Width(), ch = client.Height();
    if (FStretch) {
        w = cw;
        h = ch;
    } else if (FProportional && (w > cw || h > ch)) {
        if (cw >= 1 && ch >= 1) {
            TRect fit = CalcImageRect(client, w, h, TImageFit::Stretch, TImageAspect::Proportional);
            w = fit.Width();
            h = fit.Height();
        }
    }
    TRect r(0, 0, w, h);
    if (FCenter) r = TRect((cw - w) / 2, (ch - h) / 2, (cw - w) / 2 + w, (ch - h) / 2 + h);
    return r;
}

void TFSSkinImage::Paint() {
    TSkinItemState* s = FSkinPart ? FSkinPart->GetState(0) : nullptr;
    if (!s) {
        if (ComponentState().Contains(csDesigning)) DrawDesignFrame(this, Canvas());
        return;
    }
    if (!FAnimator) FAnimator = std::make_unique<TControlSkinFrameAnimator>(this, TAnimatorActive::Yes);
    FAnimator->SetState(s);
    FAnimator->SetActive(true);
    TStateDrawParams p;
    p.Frame = FAnimator->Frame();
    s->Draw(Canvas(), DrawRect(), p);
}
