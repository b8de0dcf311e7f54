#pragma once
#include "vcl/Graphic.h"

class TIcon : public TGraphic {
    VC_CLASS(TIcon, TGraphic)
public:
    TIcon() = default;
    ~TIcon() override;
    void Assign(TPersistent* Source) override;
    bool GetEmpty() override { return !FHandle; }
    int GetHeight() override;
    int GetWidth() override;
    void SetHeight(int) override {}
    void SetWidth(int) override {}
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    void Draw(TCanvas* canvas, const TRect& rect) override;
    HICON Handle() const { return FHandle; }
    // Takes ownership of an icon handle.
    void SetHandle(HICON h);
    HICON ReleaseHandle();

private:
    HICON FHandle = nullptr;
};
