#pragma once
// The label: a caption painted on its parent, aligned in its box, wrapped or sized to its text,
// with an accelerator that gives the focus to FocusControl.
#include "vcl/Controls.h"

// Where a caption too wide for its box is cut with "...".
enum TEllipsisPosition { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };
VC_DECLARE_ENUM(TEllipsisPosition)

class TCustomLabel : public TGraphicControl {
    VC_CLASS(TCustomLabel, TGraphicControl)
public:
    explicit TCustomLabel(TComponent* AOwner);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout v);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);
    TEllipsisPosition EllipsisPosition() const { return FEllipsisPosition; }
    void SetEllipsisPosition(TEllipsisPosition v);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool v);
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* v);
    void SetAutoSize(bool v) override;
    void WndProc(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    void Paint() override;
    // The flags of DrawText for the label's look (the ellipsis is added while drawing).
    virtual uint32_t TextFlags() const;
    // With AutoSize the label takes the size that DoDrawText measures.
    virtual void AdjustBounds();
    // Draws the caption in R on C, or with DT_CALCRECT measures it into R.
    virtual void DoDrawText(TCanvas* C, TRect& R, uint32_t Flags);
    // The ellipsis of a fixed-size label: the text as drawn in R, with Flags taking the flag of
    // the ellipsis position in place of the single-line flag.
    std::string EllipsisText(TCanvas* C, const std::string& Text, const TRect& R, uint32_t& Flags);

private:
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FWordWrap = false;
    bool FTransparent = false;
    bool FShowAccelChar = true;
    TEllipsisPosition FEllipsisPosition = epNone;
    TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
    VC_CLASS(TLabel, TCustomLabel)
public:
    using TCustomLabel::TCustomLabel;
};
