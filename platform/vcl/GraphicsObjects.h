#pragma once
// Fonts, pens and brushes: the framework's wrappers of the drawing layer's objects, made on
// first use and remade after a change.
#include "vcl/GraphicsTypes.h"

class TGraphicsObject : public TPersistent {
    VC_CLASS(TGraphicsObject, TPersistent)
public:
    TNotifyEvent OnChange;

protected:
    void Changed();
};

class TFont : public TGraphicsObject {
    VC_CLASS(TFont, TGraphicsObject)
public:
    ~TFont() override;
    void Assign(TPersistent* Source) override;
    HFONT GetHandle();
    const std::string& Name() const { return FName; }
    void SetName(const std::string& v);
    int Height() const { return FHeight; }
    void SetHeight(int v);
    int Size() const { return -MulDiv(FHeight, 72, 96); }
    void SetSize(int v) { SetHeight(-MulDiv(v, 96, 72)); }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    int Orientation() const { return FOrientation; }
    void SetOrientation(int v);

private:
    void Reset();
    std::string FName = "Sans";
    int FHeight = -11;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    int FOrientation = 0;
    HFONT FHandle = nullptr;
};

class TPen : public TGraphicsObject {
    VC_CLASS(TPen, TGraphicsObject)
public:
    ~TPen() override;
    void Assign(TPersistent* Source) override;
    HPEN GetHandle();
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    int Width() const { return FWidth; }
    void SetWidth(int v);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle v);

private:
    void Reset();
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    HPEN FHandle = nullptr;
};

class TBrush : public TGraphicsObject {
    VC_CLASS(TBrush, TGraphicsObject)
public:
    ~TBrush() override;
    void Assign(TPersistent* Source) override;
    HBRUSH GetHandle();
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle v);

private:
    void Reset();
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    HBRUSH FHandle = nullptr;
};
