#pragma once
// An image list whose images are the slices of one skin item, rebuilt whenever the skin changes;
// the image size is the size of the first slice.
#include <string>

#include "skin/ControlSkin.h"
#include "vcl/DragImageList.h"

class TSkinItem;

class TSkinImageList : public TDragImageList {
    VC_CLASS(TSkinImageList, TDragImageList)
public:
    explicit TSkinImageList(TComponent* AOwner);
    ~TSkinImageList() override;

    TSkinName SkinName() const { return FItemName; }
    void SetSkinName(const TSkinName& Value);
    TSkinItem* SkinItem() const { return FSkinItem; }
    bool Listening() const { return FListening; }

private:
    void Resolve();
    void Rebuild();
    void SkinChanged(TObject* Sender, int Phase);

    std::string FItemName;
    TSkinItem* FSkinItem = nullptr; // the engine's
    bool FListening = false;
};
