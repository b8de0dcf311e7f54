#pragma once
// A label that can act as a web or mail link and can carry a second, link-styled trailing text
// with its own click event.
#include <string>

#include "vcl/Label.h"

enum THyperLinkUnderlineType { hlNever, hlAlways, hlCover };
VC_DECLARE_ENUM(THyperLinkUnderlineType)

class TFSLabel : public TCustomLabel {
    VC_CLASS(TFSLabel, TCustomLabel)
public:
    explicit TFSLabel(TComponent* AOwner);

    const std::string& HyperLink() const { return FHyperLink; }
    void SetHyperLink(const std::string& Value);
    bool IsHyperLink() const { return FIsHyperLink; }
    void SetIsHyperLink(bool Value);
    THyperLinkUnderlineType UnderLineType() const { return FUnderLineType; }
    void SetUnderLineType(THyperLinkUnderlineType Value);
    TColor ActiveFontColor() const { return FActiveFontColor; }
    void SetActiveFontColor(TColor Value);
    TColor InactiveFontColor() const { return FInactiveFontColor; }
    void SetInactiveFontColor(TColor Value);
    const std::string& TrailLabel() const { return FTrailLabel; }
    void SetTrailLabel(const std::string& Value);
    int TrailSpacing() const { return FTrailSpacing; }
    void SetTrailSpacing(int Value);
    TNotifyEvent OnTrailLabelClick;

    bool MouseInControl() const { return FMouseIn; }
    bool MouseOverTrail() const { return FOverTrail; }
    // Only web and mail addresses are opened; true when the opener started.
    static bool OpenAddress(const std::string& Address);

    void Click() override;
    void WndProc(TMessage& Message) override;
    // A link is a stop of Tab: Enter or Space opens it as a click does.
    bool TakesTabFocus() const override { return FIsHyperLink && Enabled(); }

protected:
    void Paint() override;
    // Draws (or with DT_CALCRECT measures) caption and trailing text in R.
    void DoDrawText(TCanvas* C, TRect& R, uint32_t Flags) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;

private:
    void StyleFont(TCanvas* Canvas, bool Hot);
    void DrawOne(TCanvas* Canvas, const std::string& Text, TRect& R, UINT Flags);
    void MeasureTrail();
    bool HyperLinkStored() const { return FHyperLink != Caption(); }

    std::string FHyperLink;
    bool FIsHyperLink = false;
    THyperLinkUnderlineType FUnderLineType = hlCover;
    TColor FActiveFontColor = 0x0000CC;
    TColor FInactiveFontColor = 0x990000;
    std::string FTrailLabel;
    int FTrailSpacing = 10;
    bool FMouseIn = false;
    bool FOverTrail = false;
    TSize FTrailSize;
};
