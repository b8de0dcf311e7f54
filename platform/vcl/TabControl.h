#pragma once
// The framework's tab control over the system tab control: tab captions as a string list, the
// selected tab, the page area its children align in, and the change events (OnChanging may
// refuse a new tab).
#include <memory>

#include "rtl/StringList.h"
#include "vcl/WinControl.h"

class TCustomImageList;

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
VC_DECLARE_ENUM(TTabPosition)
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };
VC_DECLARE_ENUM(TTabStyle)

class TCustomTabControl;
using TTabChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;
using TDrawTabEvent = TEvent<void(TCustomTabControl* Control, int TabIndex, const TRect& Rect, bool Active)>;
using TTabGetImageEvent = TEvent<void(TObject* Sender, int TabIndex, int& ImageIndex)>;

class TCustomTabControl : public TWinControl {
    VC_CLASS(TCustomTabControl, TWinControl)
public:
    explicit TCustomTabControl(TComponent* AOwner);
    ~TCustomTabControl() override;

    TStrings* Tabs() { return FTabs.get(); }
    TStrings* GetTabs() const { return FTabs.get(); }
    void SetTabs(TStrings* v) { FTabs->Assign(v); }
    int TabIndex() const;
    void SetTabIndex(int v);
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool v);
    TTabPosition TabPosition() const { return FTabPosition; }
    void SetTabPosition(TTabPosition v);
    TTabStyle Style() const { return FStyle; }
    void SetStyle(TTabStyle v);
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool v);
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool v);
    bool RaggedRight() const { return FRaggedRight; }
    void SetRaggedRight(bool v);
    bool ScrollOpposite() const { return FScrollOpposite; }
    void SetScrollOpposite(bool v);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool v);
    int TabHeight() const { return FTabHeight; }
    void SetTabHeight(int v);
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int v);
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* v);

    // The page area in client coordinates.
    TRect DisplayRect();
    TRect TabRect(int Index);
    int IndexOfTabAt(int X, int Y);
    int RowCount();
    void AdjustClientRect(TRect& Rect) override;
    void WndProc(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual int GetImageIndex(int TabIndex);

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;
    TDrawTabEvent OnDrawTab;
    TTabGetImageEvent OnGetImageIndex;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    virtual bool CanChange();
    virtual void Change();
    virtual void DrawTab(int TabIndex, const TRect& Rect, bool Active);

private:
    void TabsChanged(TObject* Sender);
    void SendTabs();
    std::unique_ptr<TStringList> FTabs;
    int FSavedIndex = -1;
    bool FMultiLine = false, FHotTrack = false, FOwnerDraw = false, FRaggedRight = false,
         FScrollOpposite = false, FMultiSelect = false;
    TTabPosition FTabPosition = tpTop;
    TTabStyle FStyle = tsTabs;
    int FTabHeight = 0, FTabWidth = 0;
    TCustomImageList* FImages = nullptr;
    TCanvas FCanvas;
};

class TTabControl : public TCustomTabControl {
    VC_CLASS(TTabControl, TCustomTabControl)
public:
    using TCustomTabControl::TCustomTabControl;
};
