#pragma once
// The pop-up list from which the user picks an output format: a column of categories at the
// left and the formats of the active category as owner-drawn rows (icon, bold name, wrapped
// description). It owns the format catalogue and is dropped down by TQZProfileEdit.
//
// Geometry, in client coordinates (the window has a 1-pixel border around the client area):
// category row i spans x 0 .. CategoryColumnWidth() and y Margin + i * CategoryPitch() down
// by one pitch; the format rows start at GetItemsRect().TopLeft() and follow one another with
// their measured heights (ItemRect). The window's caption is "ProfilePane".
#include "vcl/CustomControl.h"
#include "workspace/profiles/ProfileCatalogue.h"

#include <memory>
#include <string>

class TAssociateSkinButton;
class TNCScrollBar;
class TSkinItem;

namespace workspace {

using TDeleteItemEvent = TEvent<void(TObject* Sender, TProfileCategory* ACate, TProfileItem* AItem)>;

// What lies under a client point.
enum class TPaneZone { Outside = 0, Inside = 1, Category = 2, Item = 3 };
enum class THotUpdate { No, Yes };

// The hover time after which a pointed category becomes active.
inline constexpr UINT CategoryHoverTimer = 11;
inline constexpr UINT CategoryHoverMs = 250;

class TProfilePane : public TCustomControl {
    VC_CLASS(TProfilePane, TCustomControl)
public:
    explicit TProfilePane(TComponent* AOwner);
    ~TProfilePane() override;

    // ---- the catalogue ----
    TProfileCatalogue* Catalogue() { return &FCatalogue; }
    TProfileCategoryList* Categories() { return FCatalogue.Categories(); }
    TProfileItemList* Formats() { return FCatalogue.Formats(); }
    TProfileItemList* UserFormats() { return FCatalogue.UserFormats(); }
    void LoadDefaultProfiles();
    void LoadProfiles(const std::string& categoryFile, const std::string& formatFile,
                      const std::string& userFormatFile);
    void ReloadUserFormats();
    void SaveUserFormats() { FCatalogue.SaveUserFormats(); }
    TProfileItem* AddUserFormat(const TProfileItem& source, const std::string& name);
    TProfileItem* GetCurrentItem() const { return FCatalogue.GetCurrentItem(); }
    int32_t GetCurrentID() const { return FCatalogue.GetCurrentID(); }
    void SetCurrentID(int32_t id);
    void AddRecentFormat();
    std::string GetRecentList() const { return FCatalogue.GetRecentList(); }
    void SetRecentList(const std::string& text);
    void SetFormatFilter(const std::string& text) { FCatalogue.SetFormatFilter(text); }

    // ---- properties ----
    bool ShowCategory() const { return FShowCategory; }
    void SetShowCategory(bool value);
    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool value);
    int CategorySpacing() const { return FCategorySpacing; }
    void SetCategorySpacing(int value);
    int ItemSpacing() const { return FItemSpacing; }
    void SetItemSpacing(int value);
    int CateIconWidth() const { return FCateIconWidth; }
    void SetCateIconWidth(int value);
    int ItemIconWidth() const { return FItemIconWidth; }
    void SetItemIconWidth(int value);
    int IconSpacing() const { return FIconSpacing; }
    void SetIconSpacing(int value);
    int Margin() const { return FMargin; }
    void SetMargin(int value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    TColor ActiveCateColor() const { return FActiveCateColor; }
    void SetActiveCateColor(TColor value);
    TColor ActiveItemColor() const { return FActiveItemColor; }
    void SetActiveItemColor(TColor value);
    TColor FocusItemColor() const { return FFocusItemColor; }
    void SetFocusItemColor(TColor value);
    std::string CateImagesSkin() const { return FCateImagesSkin; }
    void SetCateImagesSkin(const std::string& value);
    std::string ItemImagesSkin() const { return FItemImagesSkin; }
    void SetItemImagesSkin(const std::string& value);
    TSkinItem* CateImages() const { return FCateImages; }
    TSkinItem* ItemImages() const { return FItemImages; }
    TAssociateSkinButton* DeleteButton() const { return FDeleteButton; }
    TAssociateSkinButton* CateUpButton() const { return FCateUpButton; }
    TAssociateSkinButton* CateDownButton() const { return FCateDownButton; }
    TAssociateSkinButton* CustomButton() const { return FCustomButton; }

    // ---- state ----
    int ActiveCategoryIndex() const { return FActiveCategory; }
    TProfileCategory* GetActiveCategory();
    int HotRow() const { return FHotRow; }
    int ItemIndex() const { return FItemIndex; }
    int PressedRow() const { return FPressedRow; }
    int HotCategory() const { return FHotCategory; }
    void SetActiveCategory(int index);
    void SetItemIndex(int row);
    void SetHotRow(int row);
    void SelectDefaultItem();
    void DeleteItem(int row);
    TPaneZone HitTest(int x, int y, THotUpdate update);
    void Popup(int x, int y, int width, int height);
    void CloseUp();

    // ---- layout and scrolling ----
    void UpdateLayout();
    void UpdateItemLayout();
    TRect GetItemsRect();
    void ScrollBy(int dy);
    void ScrollToItem(int index);
    void PositionDeleteButton();
    void InvalidateItems();
    int ScrollPos() const { return FScrollY; }
    int TallestRow() const { return FTallestRow; }
    int WidestRow() const { return FWidestRow; }
    bool ScrollBarShown();
    int CategoryColumnWidth() const { return FCateColumnWidth; }
    int CategoryPitch() const { return FCatePitch; }
    // Where a row is drawn now (client coordinates); empty for a row that does not exist.
    TRect ItemRect(int row);
    TRect CategoryRect(int index);
    // The category row under a client point, -1 for none.
    int CategoryAt(int x, int y);

    TNotifyEvent OnSelect;
    TNotifyEvent OnChange;
    TNotifyEvent OnCloseUp;
    TDeleteItemEvent OnDeleteItem;

    void WndProc(TMessage& Message) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Resize() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // ProfilePane.cpp: measuring and drawing.
    void MeasureItem(TProfileItem* item, TRect& rect, int cateType);
    void MeasureCategories();
    void DrawItem(int index, const TRect& row);
    void DrawEmptyNote(TProfileCategory* c, const TRect& area);
    void DrawCategories();
    void PlaceCategoryButtons();
    int RowHeight(int row);
    void ResolveImages();
    void CatalogueLayoutChanged(TObject* sender);
    void DeleteButtonClick(TObject* sender);
    void CateUpClick(TObject* sender);
    void CateDownClick(TObject* sender);
    void ScrollCategories(int rows);
    void VScroll(TMessage& M);
    void ApplyLanguage(TMessage& M);
    void RecentChanged();

    // ProfilePaneInput.cpp: selection, mouse and keys.
    bool RouteToChild(TMessage& M);
    void MouseButton(TMessage& M);
    void MouseMoved(TMessage& M);
    void MouseWheel(TMessage& M);
    void CategoryHover(int index);

    TProfileCatalogue FCatalogue;
    std::unique_ptr<TProfileCategory> FAllCategory; // the active one without ShowCategory
    std::unique_ptr<TNCScrollBar> FScrollBar;
    TAssociateSkinButton* FDeleteButton = nullptr;
    TAssociateSkinButton* FCateUpButton = nullptr;
    TAssociateSkinButton* FCateDownButton = nullptr;
    TAssociateSkinButton* FCustomButton = nullptr;

    bool FShowCategory = true;
    bool FAutoWidth = true;
    int FCategorySpacing = 10;
    int FItemSpacing = 6;
    int FCateIconWidth = 16;
    int FItemIconWidth = 35;
    int FIconSpacing = 6;
    int FMargin = 4;
    TColor FBorderColor = 0;
    TColor FActiveCateColor = 8943725;
    TColor FActiveItemColor = 8943725;
    TColor FFocusItemColor = 16048082;
    std::string FCateImagesSkin, FItemImagesSkin;
    TSkinItem* FCateImages = nullptr;
    TSkinItem* FItemImages = nullptr;

    int FCateColumnWidth = 0;
    int FCateWidest = 0;
    int FCateTallest = 0;
    int FCatePitch = 20;
    int FCateScroll = 0; // first category row shown
    int FHotCategory = -1;
    int FTallestRow = 0;
    int FWidestRow = 0;
    int FScrollX = 0, FScrollY = 0;
    TPoint FLastCursor{-1, -1};
    int FHotRow = -1;
    int FItemIndex = -1;
    int FPressedRow = -1;
    int FActiveCategory = 0;
    int32_t FLastLanguage = 0;
    bool FPendingScroll = false;
    bool FMouseInside = false;
    bool FNCPress = false;
    bool FLeaveTracking = false;
    bool FInLayout = false;
    TControl* FMouseControl = nullptr;
};

// The main window's settings of its pane: size and constraints, the skins of the icons and
// buttons, and the colours of the Default skin.
void ConfigureMainWindowPane(TProfilePane* pane);

} // namespace workspace
