#include "controls/SkinImageList.h"

#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"
#include "skin/SkinSlice.h"
#include "vcl/Bitmap.h"

// The images always come from the skin: a form file carries only the name.
VC_PUBLISH(TSkinImageList) {
    using T = TSkinImageList;
    P.Prop("SkinName", &T::SkinName, &T::SetSkinName);
    // The size is the skin's: read only.
    P.Prop("Width", &T::Width);
    P.Prop("Height", &T::Height);
    P.Prop("BlendColor", &T::BlendColor, &T::BlendColor).Type(ColorTypeInfo()).Default(clNone);
    P.Prop("AllocBy", &T::AllocBy, &T::AllocBy).Default(4);
    P.Prop("DrawingStyle", &T::DrawingStyle, &T::DrawingStyle).Default(dsNormal);
    P.Prop("ImageType", &T::ImageType, &T::ImageType).Default(itImage);
    P.Prop("ShareImages", &T::ShareImages, &T::ShareImages).Default(0);
}

TSkinImageList::TSkinImageList(TComponent* AOwner) : TDragImageList(AOwner) {}

TSkinImageList::~TSkinImageList() {
    if (FListening && SkinEngine) SkinEngine->RemoveListener(MakeEvent<&TSkinImageList::SkinChanged>(this));
}

void TSkinImageList::SetSkinName(const TSkinName& Value) {
    if (Value == FItemName) return;
    int part = 0;
    ParseSkinName(Value, FItemName, part);
    Resolve();
}

void TSkinImageList::Resolve() {
    FSkinItem = SkinEngine && !FItemName.empty() ? SkinEngine->FindItem(FItemName) : nullptr;
    if (FSkinItem && !FListening)
        FListening = SkinEngine->AddListener(MakeEvent<&TSkinImageList::SkinChanged>(this));
    Rebuild();
}

void TSkinImageList::SkinChanged(TObject*, int Phase) {
    if (Phase == 1) Resolve();
}

// A name that resolves to nothing leaves the images as they were.
void TSkinImageList::Rebuild() {
    if (!FSkinItem) return;
    Clear();
    if (TSkinItemSlice* first = FSkinItem->GetSlice(0)) {
        SetWidth(first->GetWidth());
        SetHeight(first->GetHeight());
    }
    for (int i = 0; TSkinItemSlice* slice = FSkinItem->GetSlice(i); ++i) {
        TBitmap b;
        b.Assign(slice);
        // A slice with a transparent colour leaves that colour out.
        if (b.TransparentMode == tmFixed)
            AddMasked(&b, b.TransparentColor());
        else
            Add(&b, nullptr);
    }
    Change();
}
