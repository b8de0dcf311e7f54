#pragma once
// DVD menu pages built from a template: a page is a diagram panel with the template's background,
// its items are pictures, title-thumbnail frames, navigation buttons and text labels.
#include <memory>
#include <vector>

#include "dvd/DVDMenuRes.h"
#include "dvd/Diagrams.h"
#include "skin/GPGraphic.h"

namespace dvd {

class TDVDMenuPage;

class TDVDMenuItem : public TDiagramItem {
    VC_CLASS(TDVDMenuItem, TDiagramItem)
public:
    explicit TDVDMenuItem(TComponent* AOwner) : TDiagramItem(AOwner) {}
    virtual void LoadFromRes(TDVDMenuResItem* R);
    virtual void SaveToRes(TDVDMenuResItem* R);
    // The parent as a menu page; raises EInvalidCast for any other parent.
    TDVDMenuPage* Page() const;
    TColor FocusColor() const { return FFocusColor; }
    void SetFocusColor(TColor C);
    TColor PressColor() const { return FPressColor; }
    void SetPressColor(TColor C);

    TDVDMenuItemKind Kind = TDVDMenuItemKind::Base;
    std::string ImageFolder, ThumbFolder;

protected:
    // The tint over a hot or pressed frame or button of a page that is not editing.
    void PaintHighlight(GpGraphics* G);

private:
    TColor FFocusColor = 0x00FFFF, FPressColor = 0x0000FF;
};

class TDVDMenuImage : public TDVDMenuItem {
    VC_CLASS(TDVDMenuImage, TDVDMenuItem)
public:
    explicit TDVDMenuImage(TComponent* AOwner);
    void LoadFromRes(TDVDMenuResItem* R) override;
    void SaveToRes(TDVDMenuResItem* R) override;
    void PaintItem(GpGraphics* G) override;
    bool LoadPicture(const std::string& F);
    virtual void PictureChanged();
    void SetAutoSize(bool v) override;
    TGPGraphic* Picture() const { return FPicture.get(); }
    std::string FileName;

protected:
    void DrawPicture(GpGraphics* G);
    std::unique_ptr<TGPGraphic> FPicture;
};

class TDVDMenuFrame : public TDVDMenuImage {
    VC_CLASS(TDVDMenuFrame, TDVDMenuImage)
public:
    explicit TDVDMenuFrame(TComponent* AOwner);
    void PaintItem(GpGraphics* G) override;
    void PictureChanged() override;
    void WndProc(TMessage& Message) override;
    bool SetThumbFile(const std::string& F);
    // The frame alone, without thumbnail and highlight, as PNG.
    std::vector<uint8_t> SaveFrameToStream();
    int TitleNumber() const { return FTitleNumber; }
    void SetTitleNumber(int N);
    TGPGraphic* ThumbPicture() const { return FThumb.get(); }
    std::string ThumbFile, TitleFile;

private:
    void BuildComposite(int W, int H);
    std::unique_ptr<TGPGraphic> FThumb;
    TGPBitmapPtr FComposite;
    int FTitleNumber = 0;
    bool FExporting = false;
};

class TDVDMenuButton : public TDVDMenuImage {
    VC_CLASS(TDVDMenuButton, TDVDMenuImage)
public:
    explicit TDVDMenuButton(TComponent* AOwner);
    void LoadFromRes(TDVDMenuResItem* R) override;
    void SaveToRes(TDVDMenuResItem* R) override;
    void PaintItem(GpGraphics* G) override;
    uint8_t CaptionAlign() const { return FCaptionAlign; }
    void SetCaptionAlign(uint8_t A);
    TDVDMenuButtonKind ButtonKind = bkNone;
    int CaptionMargin = 4;

private:
    uint8_t FCaptionAlign = 2;
};

class TDVDMenuLabel : public TDVDMenuItem {
    VC_CLASS(TDVDMenuLabel, TDVDMenuItem)
public:
    explicit TDVDMenuLabel(TComponent* AOwner);
    void LoadFromRes(TDVDMenuResItem* R) override;
    void SaveToRes(TDVDMenuResItem* R) override;
    void PaintItem(GpGraphics* G) override;
    void WndProc(TMessage& Message) override;
    void SetAutoSize(bool v) override;
    // Measures (Flags with $400) or draws the caption in Rect.
    virtual void DrawLabelText(GpGraphics* G, TRectF& Rect, uint32_t Flags);
    void DoAutoSize();
    // Whether the label reads right to left (its own or its parents' mode).
    bool ReadsRightToLeft() const;

    TColor HalationColor = 0;
    int ShadowOpacity = 0, ArtwordId = 0, EffectStyle = 0, HalationValue = 0;
    TColor ShadowColor = 0;
    int ShadowOffsetX = 0, ShadowOffsetY = 0;
    uint8_t Alignment = 0; // 0 left, 1 right, 2 centred

private:
    void DrawGlow(GpGraphics* G, const TRectF& Rect, GpStringFormat* Format);
    bool FLabelAutoSize = true;
};

// Lists that do not own their entries.
class TDVDMenuItemList {
public:
    explicit TDVDMenuItemList(TDVDMenuPage* Page) : FPage(Page) {}
    void Add(TDVDMenuItem* Item);
    // Takes the item out without freeing it.
    void Remove(TDVDMenuItem* Item);
    // Frees every item.
    void Clear();
    int Count() const { return int(FItems.size()); }
    TDVDMenuItem* Items(int I) const { return FItems[size_t(I)]; }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    TDVDMenuPage* FPage;
    std::vector<TDVDMenuItem*> FItems;
};

class TDVDMenuPageList {
public:
    void Add(TDVDMenuPage* P) {
        if (IndexOf(P) < 0) FPages.push_back(P);
    }
    int IndexOf(const TDVDMenuPage* P) const;
    void Clear() { FPages.clear(); }
    int Count() const { return int(FPages.size()); }
    TDVDMenuPage* Items(int I) const { return FPages[size_t(I)]; }
    auto begin() const { return FPages.begin(); }
    auto end() const { return FPages.end(); }

private:
    std::vector<TDVDMenuPage*> FPages;
};

class TDVDMenuPage : public TDiagramPanel {
    VC_CLASS(TDVDMenuPage, TDiagramPanel)
public:
    explicit TDVDMenuPage(TComponent* AOwner);
    ~TDVDMenuPage() override;
    void LoadFromRes(TDVDMenuRes* Res);
    bool SetBackgroundFile(const std::string& F);
    void PaintBackground(GpGraphics* G) override;
    void WndProc(TMessage& Message) override;

    std::string TemplateName;
    TDVDMenuItemList Items{this};
    std::string BackgroundFile;
    uint8_t Kind = 1; // 1 the main page, 2 a title page
    TGPGraphic* Background() const { return FBackground.get(); }

private:
    std::unique_ptr<TGPGraphic> FBackground;
};

} // namespace dvd
