#pragma once
// The image list a control drags with: the cursor shown during the drag and the drag picture
// hidden while the target repaints under it.
#include "vcl/Controls.h"
#include "vcl/ImgList.h"

class TDragImageList : public TCustomImageList {
    VC_CLASS(TDragImageList, TCustomImageList)
public:
    explicit TDragImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}
    TCursor DragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor v) { FDragCursor = v; }
    // Hides and shows the picture of a drag in progress; false when none is.
    bool HideDragImage();
    bool ShowDragImage();

private:
    TCursor FDragCursor = crNone;
};
