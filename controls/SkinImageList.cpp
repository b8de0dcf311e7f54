#include "controls/SkinImageList.h"

#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"
#include "skin/SkinSlice.h"
#include "vcl/Bitmap.h"

// The images always come from the skin: a form file carries only the name.
VC_PUBLISH(TSkinImageList) {
    P.Prop("SkinName", &TSkinImageList::SkinName, &TSkinImageList::SetSkinName);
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
        Add(&b, nullptr);
    }
    Change();
}
