#pragma once
// The list box with skinned scroll bars in its non-client area and a one-pixel border of a
// chosen colour.
#include <memory>

#include "skin/CommonFuncs.h"
#include "vcl/ListControls.h"

class TNCScrollBar;

class TFSListBox : public TListBox {
    VC_CLASS(TFSListBox, TListBox)
public:
    explicit TFSListBox(TComponent* AOwner);
    ~TFSListBox() override;

    TNCScrollBar* ScrollBar() const { return FScrollBar.get(); }
    // Takes the given bar's settings; the list box keeps its own bar.
    void SetScrollBar(TNCScrollBar* Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    void WndProc(TMessage& Message) override;

protected:
    void CreateWnd() override;

private:
    void Print(TMessage& M);
    TInnerLine InnerLine() const;

    std::unique_ptr<TNCScrollBar> FScrollBar;
    TColor FBorderColor = clWindowFrame;
};
