#include "ProfilePane.h"

#include "controls/FSSkinButton.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "foundation/XmlDoc.h"
#include "skin/CommonFuncs.h"
#include "skin/ControlSkin.h"
#include "skin/NCScrollBar.h"
#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"
#include "skin/SkinSlice.h"
#include "vcl/ControlMessages.h"
#include "vcl/Forms.h"

#include <libxml/tree.h>

#include <algorithm>

namespace workspace {

VC_PUBLISH(TProfilePane) {
    P.Prop("ShowCategory", &TProfilePane::ShowCategory, &TProfilePane::SetShowCategory).Default(1);
    P.Prop("AutoWidth", &TProfilePane::AutoWidth, &TProfilePane::SetAutoWidth).Default(1);
    P.Prop("CategorySpacing", &TProfilePane::CategorySpacing, &TProfilePane::SetCategorySpacing).Default(10);
    P.Prop("ItemSpacing", &TProfilePane::ItemSpacing, &TProfilePane::SetItemSpacing).Default(6);
    P.Prop("CateIconWidth", &TProfilePane::CateIconWidth, &TProfilePane::SetCateIconWidth).Default(16);
    P.Prop("ItemIconWidth", &TProfilePane::ItemIconWidth, &TProfilePane::SetItemIconWidth).Default(35);
    P.Prop("IconSpacing", &TProfilePane::IconSpacing, &TProfilePane::SetIconSpacing).Default(6);
    P.Prop("Margin", &TProfilePane::Margin, &TProfilePane::SetMargin).Default(4);
    P.Prop("BorderColor", &TProfilePane::BorderColor, &TProfilePane::SetBorderColor)
        .Type(ColorTypeInfo())
        .Default(0);
    P.Prop("ActiveCateColor", &TProfilePane::ActiveCateColor, &TProfilePane::SetActiveCateColor)
        .Type(ColorTypeInfo())
        .Default(8943725);
    P.Prop("ActiveItemColor", &TProfilePane::ActiveItemColor, &TProfilePane::SetActiveItemColor)
        .Type(ColorTypeInfo())
        .Default(8943725);
    P.Prop("FocusItemColor", &TProfilePane::FocusItemColor, &TProfilePane::SetFocusItemColor)
        .Type(ColorTypeInfo())
        .Default(16048082);
    P.Prop("CateImagesSkin", &TProfilePane::CateImagesSkin, &TProfilePane::SetCateImagesSkin).NoDefault();
    P.Prop("ItemImagesSkin", &TProfilePane::ItemImagesSkin, &TProfilePane::SetItemImagesSkin).NoDefault();
}

TProfilePane::TProfilePane(TComponent* AOwner) : TCustomControl(AOwner) {
    // The pane captures the mouse and tells double clicks itself.
    ControlStyle.Exclude(csCaptureMouse);
    ControlStyle.Exclude(csDoubleClicks);
    FAllCategory = std::make_unique<TProfileCategory>(&FCatalogue);
    FAllCategory->CateType = TCategoryType::All;
    SetVisible(false);
    SetTabStop(false);
    DoubleBuffered = true;
    Constraints()->SetMinHeight(212);
    Constraints()->SetMaxWidth(640);
    Constraints()->SetMinWidth(200);
    SetBounds(Left(), Top(), 400, 212);
    SetColor(clWhite);
    FCatalogue.OnLayoutChanged = MakeEvent<&TProfilePane::CatalogueLayoutChanged>(this);

    FDeleteButton = new TAssociateSkinButton(this);
    FDeleteButton->SetBounds(0, 0, 20, 20);
    FDeleteButton->SetVisible(false);
    FDeleteButton->SetCaptionKind(TAssociateSkinButton::ckClose);
    FDeleteButton->SetParent(this);
    FDeleteButton->OnClick = MakeEvent<&TProfilePane::DeleteButtonClick>(this);
    FCateUpButton = new TAssociateSkinButton(this);
    FCateUpButton->SetBounds(0, 0, 20, 20);
    FCateUpButton->SetThemedFrame(true);
    FCateUpButton->RepeatClk = true;
    FCateUpButton->SetVisible(false);
    FCateUpButton->SetParent(this);
    FCateUpButton->OnClick = MakeEvent<&TProfilePane::CateUpClick>(this);
    FCateDownButton = new TAssociateSkinButton(this);
    FCateDownButton->SetBounds(0, 0, 20, 20);
    FCateDownButton->SetThemedFrame(true);
    FCateDownButton->RepeatClk = true;
    FCateDownButton->SetVisible(false);
    FCateDownButton->SetParent(this);
    FCateDownButton->OnClick = MakeEvent<&TProfilePane::CateDownClick>(this);
    FCustomButton = new TAssociateSkinButton(this);
    FCustomButton->SetBounds(0, 0, 60, 20);
    FCustomButton->SetCaption("Custom...");
    FCustomButton->SetThemedFrame(true);
    FCustomButton->SetVisible(false);
    FCustomButton->SetParent(this);
    // The pane holds the mouse while open: its buttons must not take it away.
    for (TAssociateSkinButton* b : {FDeleteButton, FCateUpButton, FCateDownButton, FCustomButton})
        b->ControlStyle.Exclude(csCaptureMouse);
    FScrollBar = std::make_unique<TNCScrollBar>(this, SkinEngine);
}

TProfilePane::~TProfilePane() {
    Destroying();
    if (FMouseControl) FMouseControl->RemoveFreeNotification(this);
    FMouseControl = nullptr;
    FCatalogue.OnLayoutChanged = nullptr;
    FCatalogue.ShownCategory = nullptr;
    DestroyHandle();
    FScrollBar.reset();
}

void TProfilePane::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FMouseControl) FMouseControl = nullptr;
}

// ---- the catalogue ---------------------------------------------------------------------------

void TProfilePane::LoadDefaultProfiles() {
    FCatalogue.LoadDefaultProfiles();
    FAllCategory->Reload();
    UpdateLayout();
}

void TProfilePane::LoadProfiles(const std::string& categoryFile, const std::string& formatFile,
                                const std::string& userFormatFile) {
    FCatalogue.ShowCategoryColumn = FShowCategory;
    FCatalogue.LoadProfiles(categoryFile, formatFile, userFormatFile);
    FAllCategory->Reload();
    FHotRow = -1;
    FItemIndex = -1;
    if (TProfileCategory* c = GetActiveCategory()) {
        c->LoadItems();
        FItemIndex = c->Items.IndexOfID(GetCurrentID());
    }
    UpdateLayout();
}

void TProfilePane::ReloadUserFormats() {
    FCatalogue.ReloadUserFormats();
    if (!FShowCategory) FAllCategory->Reload();
    RecentChanged();
}

TProfileItem* TProfilePane::AddUserFormat(const TProfileItem& source, const std::string& name) {
    TProfileItem* f = FCatalogue.AddUserFormat(source, name);
    if (!FShowCategory) FAllCategory->Reload();
    return f;
}

void TProfilePane::AddRecentFormat() {
    FCatalogue.AddRecentFormat();
    TProfileCategory* recent = FCatalogue.RecentCategory();
    if (recent && recent == GetActiveCategory()) FItemIndex = 0;
    RecentChanged();
}

void TProfilePane::SetRecentList(const std::string& text) {
    FCatalogue.SetRecentList(text);
    RecentChanged();
}

// The recent rows changed in number: measured again, and laid out again when shown.
void TProfilePane::RecentChanged() {
    TProfileCategory* recent = FCatalogue.RecentCategory();
    if (!recent) return;
    recent->ResetView();
    if (recent == GetActiveCategory()) {
        if (FItemIndex >= recent->Items.GetCount()) FItemIndex = recent->Items.IndexOfID(GetCurrentID());
        if (FHotRow >= recent->Items.GetCount()) SetHotRow(-1);
        UpdateItemLayout();
        Invalidate();
    }
}

void TProfilePane::CatalogueLayoutChanged(TObject*) {
    if (FInLayout) return;
    if (!FShowCategory) FAllCategory->Reload();
    // The shown rows were refilled: the indexes follow the formats.
    if (TProfileCategory* c = GetActiveCategory()) {
        c->LoadItems();
        FItemIndex = c->Items.IndexOfID(GetCurrentID());
        if (FHotRow >= c->Items.GetCount()) FHotRow = -1;
    }
    UpdateLayout();
    Invalidate();
}

// ---- properties ------------------------------------------------------------------------------

void TProfilePane::SetShowCategory(bool value) {
    if (value == FShowCategory) return;
    FShowCategory = value;
    FCatalogue.ShowCategoryColumn = value;
    if (!value) FAllCategory->Reload();
    if (HandleAllocated()) UpdateLayout();
}

void TProfilePane::SetAutoWidth(bool value) {
    if (value == FAutoWidth) return;
    FAutoWidth = value;
    if (HandleAllocated()) UpdateLayout();
}

void TProfilePane::SetCategorySpacing(int value) {
    if (value == FCategorySpacing) return;
    FCategorySpacing = value;
    if (HandleAllocated()) UpdateLayout();
}

void TProfilePane::SetMargin(int value) {
    if (value == FMargin) return;
    FMargin = value;
    if (HandleAllocated()) UpdateLayout();
}

void TProfilePane::SetItemSpacing(int value) {
    if (value == FItemSpacing) return;
    FItemSpacing = value;
    if (HandleAllocated()) UpdateItemLayout();
}

void TProfilePane::SetCateIconWidth(int value) {
    if (value == FCateIconWidth) return;
    FCateIconWidth = value;
    Invalidate();
}

void TProfilePane::SetItemIconWidth(int value) {
    if (value == FItemIconWidth) return;
    FItemIconWidth = value;
    Invalidate();
}

void TProfilePane::SetIconSpacing(int value) {
    if (value == FIconSpacing) return;
    FIconSpacing = value;
    Invalidate();
}

void TProfilePane::SetBorderColor(TColor value) {
    if (value == FBorderColor) return;
    FBorderColor = value;
    if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

void TProfilePane::SetActiveCateColor(TColor value) {
    if (value == FActiveCateColor) return;
    FActiveCateColor = value;
    Invalidate();
}

void TProfilePane::SetActiveItemColor(TColor value) {
    if (value == FActiveItemColor) return;
    FActiveItemColor = value;
    Invalidate();
}

void TProfilePane::SetFocusItemColor(TColor value) {
    if (value == FFocusItemColor) return;
    FFocusItemColor = value;
    InvalidateItems();
}

namespace {
TSkinItem* FindImages(const std::string& skinName) {
    std::string item;
    int part = 0;
    ParseSkinName(skinName, item, part);
    return SkinEngine && !item.empty() ? SkinEngine->FindItem(item) : nullptr;
}
} // namespace

void TProfilePane::SetCateImagesSkin(const std::string& value) {
    if (value == FCateImagesSkin) return;
    FCateImagesSkin = value;
    FCateImages = FindImages(value);
    Invalidate();
}

void TProfilePane::SetItemImagesSkin(const std::string& value) {
    if (value == FItemImagesSkin) return;
    FItemImagesSkin = value;
    FItemImages = FindImages(value);
    if (!FCateImages) FCateImages = FindImages(FCateImagesSkin);
    Invalidate();
}

void TProfilePane::ResolveImages() {
    FCateImages = FindImages(FCateImagesSkin);
    FItemImages = FindImages(FItemImagesSkin);
}

// ---- window ----------------------------------------------------------------------------------

void TProfilePane::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Caption = "ProfilePane";
    if (ComponentState().Contains(csDesigning)) return;
    Params.Style = (Params.Style | WS_POPUP | WS_VSCROLL) & ~(WS_CHILD | WS_VISIBLE);
    Params.ExStyle |= WS_EX_TOOLWINDOW;
    Params.WndParent = GetDesktopWindow();
}

void TProfilePane::CreateWnd() {
    TCustomControl::CreateWnd();
    FScrollBar->Attach(this, TTrackThumb::Yes);
    ShowScrollBar(Handle(), SB_VERT, FALSE);
    UpdateLayout();
}

TProfileCategory* TProfilePane::GetActiveCategory() {
    if (!FShowCategory) return FAllCategory.get();
    return Categories()->GetItem(FActiveCategory);
}

TRect TProfilePane::GetItemsRect() {
    TRect r = HandleAllocated() ? ClientRect() : TRect(0, 0, Width() - 2, Height() - 2);
    r.Left = FCateColumnWidth;
    return TRect(r.Left + FMargin, r.Top + FMargin, r.Right - FMargin, r.Bottom - FMargin);
}

void TProfilePane::InvalidateItems() {
    if (!HandleAllocated()) return;
    TRect r = GetItemsRect();
    InvalidateRect(Handle(), &r, FALSE);
}

bool TProfilePane::ScrollBarShown() {
    return HandleAllocated() && (GetWindowLong(Handle(), GWL_STYLE) & WS_VSCROLL);
}

int TProfilePane::RowHeight(int row) {
    TProfileCategory* c = GetActiveCategory();
    TProfileItem* f = c ? c->Items.GetItem(row) : nullptr;
    return f ? f->LayoutCache[static_cast<int>(c->CateType)][1] : 0;
}

TRect TProfilePane::ItemRect(int row) {
    TProfileCategory* c = GetActiveCategory();
    if (!c || row < 0 || row >= c->Items.GetCount()) return TRect();
    TRect area = GetItemsRect();
    int y = area.Top - FScrollY;
    for (int i = 0; i < row; ++i)
        y += RowHeight(i);
    return TRect(area.Left - FScrollX, y, area.Right, y + RowHeight(row));
}

TRect TProfilePane::CategoryRect(int index) {
    if (!FShowCategory || FCateColumnWidth <= 0 || index < 0 || index >= Categories()->GetCount())
        return TRect();
    int top = FMargin + (index - FCateScroll) * FCatePitch;
    return TRect(0, top, FCateColumnWidth, top + FCatePitch);
}

int TProfilePane::CategoryAt(int x, int y) {
    if (!FShowCategory || x < 0 || x >= FCateColumnWidth || y < FMargin) return -1;
    int index = FCateScroll + (y - FMargin) / std::max(1, FCatePitch);
    TRect r = CategoryRect(index);
    if (r.IsEmpty() || !r.Contains(TPoint{x, y})) return -1;
    // Rows under the column's buttons are not pointed at.
    if (FCateUpButton->Visible() && y >= FCateUpButton->Top()) return -1;
    return index;
}

// ---- measuring ---------------------------------------------------------------------------------

namespace {
// Measurements need a device context even when the window is not painting.
class TMeasureDC {
public:
    explicit TMeasureDC(TCanvas* canvas) : FCanvas(canvas) {
        if (!FCanvas->HandleAllocated() || !FCanvas->GetHandle()) {
            FScreenDC = CreateCompatibleDC(nullptr);
            FCanvas->SetHandle(FScreenDC);
        }
    }
    ~TMeasureDC() {
        if (FScreenDC) {
            FCanvas->SetHandle(nullptr);
            DeleteDC(FScreenDC);
        }
    }

private:
    TCanvas* FCanvas;
    HDC FScreenDC = nullptr;
};

TSize TextSize(TCanvas* canvas, const std::string& text, UINT flags, int width = 0) {
    TRect r(0, 0, width, 0);
    DrawText(canvas->GetHandle(), text.empty() ? std::string(" ") : text, &r,
             flags | DT_CALCRECT | DT_NOPREFIX);
    return TSize{r.Width(), r.Height()};
}

void SetBold(TFont* font, bool bold) {
    TFontStyles s = font->Style();
    if (bold)
        s.Include(fsBold);
    else
        s.Exclude(fsBold);
    font->SetStyle(s);
}
} // namespace

void TProfilePane::MeasureItem(TProfileItem* item, TRect& rect, int cateType) {
    TCanvas* cv = Canvas();
    cv->Font()->Assign(Font());
    SetBold(cv->Font(), true);
    const int iconSpan = FItemIconWidth > 0 ? FItemIconWidth + FIconSpacing : FItemIconWidth;
    int w = rect.Width();
    TSize name = TextSize(cv, item->Name, DT_SINGLELINE | DT_EXPANDTABS);
    // The row's text starts 2 pixels in, after the icon span.
    if (FAutoWidth) w = std::max(w, name.cx + iconSpan + 2);
    int textHeight = name.cy;
    if (!item->Description.empty()) {
        SetBold(cv->Font(), false);
        TSize d =
            TextSize(cv, item->Description, DT_WORDBREAK | DT_EXPANDTABS, std::max(1, w - iconSpan - 2));
        textHeight = name.cy + 4 + d.cy;
    }
    int h = std::max(textHeight, FItemIconWidth) + 2 * FItemSpacing;
    item->LayoutCache[cateType] = {w, h, name.cy};
    rect = TRect(rect.Left, rect.Top, rect.Left + w, rect.Top + h);
}

void TProfilePane::MeasureCategories() {
    TCanvas* cv = Canvas();
    cv->Font()->Assign(Font());
    FCateWidest = 0;
    FCateTallest = 0;
    for (const auto& c : *Categories()) {
        TSize s = TextSize(cv, c->Title, DT_SINGLELINE | DT_EXPANDTABS);
        if (FCateIconWidth > 0) {
            s.cx += FCateIconWidth + FIconSpacing;
            s.cy = std::max<int>(s.cy, FCateIconWidth);
        }
        FCateWidest = std::max<int>(FCateWidest, s.cx);
        FCateTallest = std::max<int>(FCateTallest, s.cy);
    }
    FCatePitch = FCateTallest + FCategorySpacing;
    if (Categories()->GetCount() == 0 || FCatePitch <= 0) FCatePitch = 20;
}

void TProfilePane::UpdateLayout() {
    if (FInLayout) return;
    FInLayout = true;
    TMeasureDC dc(Canvas());
    UpdateItemLayout();
    int height = Height();
    if (FShowCategory) {
        MeasureCategories();
        int n = Categories()->GetCount();
        // The column is shown: its natural width, the rows and one more pitch for its buttons.
        FCateColumnWidth = n > 0 ? 2 * FMargin + FCateWidest + 20 + FCateTallest : 0;
        height = 2 * FMargin + (n + 1) * FCatePitch;
        height = std::max(height, Constraints()->MinHeight());
        if (Constraints()->MaxHeight() > 0) height = std::min(height, Constraints()->MaxHeight());
    } else {
        FCateColumnWidth = 0;
    }
    int width = Width();
    int client = HandleAllocated() ? ClientRect().Width() : Width() - 2;
    int room = client - FCateColumnWidth - 2 * FMargin;
    bool grew = false;
    if (FAutoWidth && room < FWidestRow) {
        width += FWidestRow - room;
        grew = true;
    }
    if (!ComponentState().Contains(csDesigning)) SetBounds(Left(), Top(), width, height);
    if (grew) UpdateItemLayout();
    PlaceCategoryButtons();
    FInLayout = false;
}

void TProfilePane::UpdateItemLayout() {
    TProfileCategory* c = GetActiveCategory();
    if (!HandleAllocated() || !c) return;
    FCatalogue.ShownCategory = c;
    TMeasureDC dc(Canvas());
    const int type = static_cast<int>(c->CateType);
    for (int pass = 0; pass < 3; ++pass) {
        const bool barShown = ScrollBarShown();
        if (c->ContentHeight == 0) {
            FTallestRow = 0;
            TRect area = GetItemsRect();
            FWidestRow = area.Width();
            bool again = true;
            while (again) {
                again = false;
                int sum = 0;
                TRect r = area;
                r.Right = r.Left + FWidestRow;
                for (TProfileItem* f : c->Items) {
                    TRect m(r.Left, r.Top, r.Left + FWidestRow, r.Bottom);
                    MeasureItem(f, m, type);
                    FTallestRow = std::max(FTallestRow, m.Height());
                    sum += m.Height();
                    if (m.Width() > FWidestRow) {
                        FWidestRow = m.Width();
                        again = true;
                    }
                }
                c->ContentHeight = sum;
            }
        }
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        si.nMax = std::max(0, c->ContentHeight - 1);
        si.nPage = static_cast<UINT>(std::max(0, ClientRect().Height() - 2 * FMargin));
        si.nPos = 0;
        FScrollX = FScrollY = 0;
        const bool show = static_cast<int>(si.nPage) < c->ContentHeight;
        SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
        ShowScrollBar(Handle(), SB_VERT, show ? TRUE : FALSE);
        FScrollBar->SetVertLineStep(std::max(1, FTallestRow));
        if (show == barShown) break;
        c->ContentHeight = 0; // the client width changed
    }
    PositionDeleteButton();
    Invalidate();
}

void TProfilePane::PlaceCategoryButtons() {
    if (!FCustomButton) return; // sized while being made
    const bool column = FShowCategory && FCateColumnWidth > 0;
    const int n = Categories()->GetCount();
    const int bottom = (HandleAllocated() ? ClientRect().Height() : Height() - 2) - FMargin;
    const int y = bottom - 20;
    const bool overflow = column && FMargin + n * FCatePitch > y;
    int x = FCateColumnWidth - FMargin;
    FCateDownButton->SetVisible(overflow);
    FCateUpButton->SetVisible(overflow);
    if (overflow) {
        x -= 20;
        FCateDownButton->SetBounds(x, y, 20, 20);
        x -= 20;
        FCateUpButton->SetBounds(x, y, 20, 20);
    }
    // The custom formats button means something only when the owner handles it.
    const bool custom = column && FCustomButton->OnClick;
    FCustomButton->SetVisible(custom);
    if (custom) FCustomButton->SetBounds(x - 4 - FCustomButton->Width(), y, FCustomButton->Width(), 20);
    if (!overflow) FCateScroll = 0;
}

void TProfilePane::ScrollCategories(int rows) {
    const int n = Categories()->GetCount();
    const int visible = std::max(1, (FCateUpButton->Top() - FMargin) / std::max(1, FCatePitch));
    FCateScroll = std::clamp(FCateScroll + rows, 0, std::max(0, n - visible));
    Invalidate();
}

void TProfilePane::CateUpClick(TObject*) {
    ScrollCategories(-1);
}

void TProfilePane::CateDownClick(TObject*) {
    ScrollCategories(1);
}

void TProfilePane::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const bool sized = AWidth != Width() || AHeight != Height();
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (!sized) return;
    if (FShowCategory)
        for (const auto& c : *Categories())
            c->ResetView();
    else
        FAllCategory->ResetView();
    UpdateItemLayout();
}

void TProfilePane::Resize() {
    TCustomControl::Resize();
    if (!FInLayout) PlaceCategoryButtons();
}

// ---- drawing ---------------------------------------------------------------------------------

void TProfilePane::Paint() {
    TCanvas* cv = Canvas();
    DrawDesignFrame(this, cv);
    cv->Pen()->SetColor(FBorderColor);
    cv->Brush()->SetColor(Color());
    cv->FillRect(ClientRect());
    DrawCategories();
    TProfileCategory* c = GetActiveCategory();
    if (!c) return;
    TRect area = GetItemsRect();
    if (c->Items.GetCount() == 0) {
        DrawEmptyNote(c, area);
        return;
    }
    HDC dc = cv->GetHandle();
    int saved = SaveDC(dc);
    IntersectClipRect(dc, area.Left, area.Top, area.Right, area.Bottom);
    int y = area.Top - FScrollY;
    bool drawn = false;
    for (int i = 0; i < c->Items.GetCount(); ++i) {
        int h = RowHeight(i);
        TRect row(area.Left - FScrollX, y, area.Right, y + h);
        if (row.Bottom > area.Top && row.Top < area.Bottom) {
            DrawItem(i, row);
            drawn = true;
        } else if (drawn) {
            break;
        }
        y += h;
    }
    RestoreDC(dc, saved);
}

// An empty recent or custom category says so instead of showing a blank pane.
void TProfilePane::DrawEmptyNote(TProfileCategory* c, const TRect& area) {
    std::string note;
    if (c->CateType == TCategoryType::Recent)
        note = GetLangStringDef("INF_NoRecentFormats",
                                "No recent formats yet: the formats you choose appear here.");
    else if (c->CateType == TCategoryType::Custom)
        note = GetLangStringDef("INF_NoCustomFormats", "No custom formats yet.");
    if (note.empty()) return;
    TCanvas* cv = Canvas();
    cv->Font()->Assign(Font());
    cv->Font()->SetColor(TColor(0x006A6057)); // the secondary text colour of the rows
    cv->Brush()->SetStyle(bsClear);
    TRect r(area.Left + 8, area.Top + 8, area.Right - 8, area.Bottom - 8);
    DrawText(cv->GetHandle(), note, &r, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    cv->Brush()->SetStyle(bsSolid);
}

void TProfilePane::DrawItem(int index, const TRect& row) {
    TProfileCategory* c = GetActiveCategory();
    TProfileItem* f = c->Items.GetItem(index);
    if (!f) return;
    TCanvas* cv = Canvas();
    HDC dc = cv->GetHandle();
    cv->Font()->Assign(Font());
    TColor text = Font()->Color();
    TColor secondary = TColor(0x006A6057); // #57606A
    bool filled = false;
    if (f->GetEffectiveID() == GetCurrentID()) {
        cv->Brush()->SetColor(FActiveItemColor);
        filled = true;
    } else if (index == FHotRow) {
        cv->Brush()->SetColor(FFocusItemColor);
        filled = true;
    }
    if (filled) {
        cv->Brush()->SetStyle(bsSolid);
        cv->FillRect(row);
        text = secondary = TextColorOn(cv->Brush()->Color());
    }
    // Icon: a slice of that name, else the state of a part of that name.
    TRect box(row.Left + 2, row.Top, row.Left + 2 + FItemIconWidth, row.Bottom);
    if (FItemImages && !f->Icon.empty() && FItemIconWidth > 0) {
        if (TSkinItemSlice* s = FItemImages->FindSlice(f->Icon)) {
            cv->StretchDraw(CalcImageRect(box, s->GetWidth(), s->GetHeight(), TImageFit::Stretch,
                                          TImageAspect::Proportional),
                            s);
        } else if (TSkinItemState* st = FItemImages->GetPartState(f->Icon, 0)) {
            st->Draw(cv, CalcImageRect(box, st->GetWidth(), st->GetHeight(), TImageFit::Stretch,
                                       TImageAspect::Proportional));
        }
    }
    // The text block sits in the middle of the row's content, beside the icon box.
    TRect t(row.Left + 2 + FItemIconWidth + FIconSpacing, row.Top + FItemSpacing, row.Right, row.Bottom);
    const int nameHeight = f->LayoutCache[static_cast<int>(c->CateType)][2];
    if ((c->CateType == TCategoryType::Recent || c->CateType == TCategoryType::Custom) && index == FHotRow)
        t.Right -= FDeleteButton->Width() + 10;
    cv->Brush()->SetStyle(bsClear);
    SetBkMode(dc, TRANSPARENT);
    cv->Font()->SetColor(text);
    int textHeight = nameHeight;
    TRect d = t;
    if (!f->Description.empty()) {
        SetBold(cv->Font(), false);
        TRect m(0, 0, std::max(1, t.Width()), 0);
        dc = cv->GetHandle();
        DrawText(dc, f->Description, &m, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_CALCRECT);
        textHeight += 4 + m.Height();
    }
    const int content = std::max(textHeight, FItemIconWidth);
    t.Top += std::max(0, (content - textHeight) / 2);
    SetBold(cv->Font(), true);
    TRect n = t;
    dc = cv->GetHandle();
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, f->Name, &n, DT_SINGLELINE | DT_EXPANDTABS | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (!f->Description.empty()) {
        SetBold(cv->Font(), false);
        cv->Font()->SetColor(secondary);
        d = t;
        d.Top = t.Top + nameHeight + 4;
        dc = cv->GetHandle();
        DrawText(dc, f->Description, &d, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    }
    cv->Brush()->SetStyle(bsSolid);
}

// The category column: icon and title per row, the active row filled, a chevron at its end.
void TProfilePane::DrawCategories() {
    if (!FShowCategory || FCateColumnWidth <= 0) return;
    TCanvas* cv = Canvas();
    HDC dc = cv->GetHandle();
    TRect client = ClientRect();
    cv->Brush()->SetColor(TColor(0x00F8F6F5)); // the window background
    cv->FillRect(TRect(0, 0, FCateColumnWidth, client.Bottom));
    cv->Pen()->SetColor(TColor(0x00DDD5D0)); // separators
    cv->MoveTo(FCateColumnWidth - 1, 0);
    cv->LineTo(FCateColumnWidth - 1, client.Bottom);
    int saved = SaveDC(dc);
    int limit = FCateUpButton->Visible() ? FCateUpButton->Top() : client.Bottom;
    IntersectClipRect(dc, 0, 0, FCateColumnWidth - 1, limit);
    cv->Font()->Assign(Font());
    for (int i = FCateScroll; i < Categories()->GetCount(); ++i) {
        TProfileCategory* c = Categories()->GetItem(i);
        TRect r = CategoryRect(i);
        r.Left += FMargin;
        r.Right -= FMargin + 1;
        if (r.Top >= limit) break;
        TColor text = Font()->Color();
        if (i == FActiveCategory || i == FHotCategory) {
            TColor back = i == FActiveCategory ? FActiveCateColor : FFocusItemColor;
            cv->Brush()->SetColor(back);
            cv->Brush()->SetStyle(bsSolid);
            TRect f(r.Left, r.Top + 2, r.Right, r.Bottom - 2);
            cv->FillRect(f);
            text = TextColorOn(back);
        }
        int x = r.Left + 4;
        if (FCateIconWidth > 0) {
            TRect box(x, r.Top + (r.Height() - FCateIconWidth) / 2, x + FCateIconWidth,
                      r.Top + (r.Height() - FCateIconWidth) / 2 + FCateIconWidth);
            if (TSkinItemSlice* s = FCateImages ? FCateImages->FindSlice(c->Icon) : nullptr)
                cv->StretchDraw(CalcImageRect(box, s->GetWidth(), s->GetHeight(), TImageFit::Stretch,
                                              TImageAspect::Proportional),
                                s);
            x += FCateIconWidth + FIconSpacing;
        }
        cv->Brush()->SetStyle(bsClear);
        SetBkMode(dc, TRANSPARENT);
        cv->Font()->SetColor(text);
        TRect t(x, r.Top, r.Right - 14, r.Bottom);
        dc = cv->GetHandle();
        SetBkMode(dc, TRANSPARENT);
        DrawText(dc, c->Title, &t,
                 DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | DT_END_ELLIPSIS | DT_NOPREFIX);
        // A small chevron pointing at the formats.
        cv->Pen()->SetColor(text);
        const int cx = r.Right - 8, cy = r.Top + r.Height() / 2;
        cv->MoveTo(cx - 2, cy - 4);
        cv->LineTo(cx + 2, cy);
        cv->LineTo(cx - 3, cy + 5);
        cv->Brush()->SetStyle(bsSolid);
    }
    RestoreDC(dc, saved);
}

// ---- scrolling -------------------------------------------------------------------------------

void TProfilePane::ScrollBy(int dy) {
    if (dy == 0 || !HandleAllocated()) return;
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(Handle(), SB_VERT, &si);
    const int maxPos = std::max(si.nMin, si.nMax - static_cast<int>(si.nPage) + 1);
    const int pos = std::clamp(FScrollY + dy, si.nMin, maxPos);
    const int moved = pos - FScrollY;
    if (moved == 0) return;
    FScrollY = pos;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
    if (FDeleteButton->Visible()) FDeleteButton->MoveBy(0, -moved);
    TRect area = GetItemsRect();
    if (std::abs(moved) < area.Height() / 2) {
        ScrollWindowEx(Handle(), 0, -moved, &area, &area, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
    } else {
        InvalidateRect(Handle(), &area, TRUE);
    }
    UpdateWindow(Handle());
}

void TProfilePane::ScrollToItem(int index) {
    TProfileCategory* c = GetActiveCategory();
    if (index < 0 || !c || !HandleAllocated()) return;
    int top = 0;
    for (int i = 0; i < index; ++i)
        top += RowHeight(i);
    const int bottom = top + RowHeight(index);
    const int height = GetItemsRect().Height();
    if (bottom - FScrollY > height)
        ScrollBy(bottom - FScrollY - height);
    else if (top - FScrollY < 0)
        ScrollBy(top - FScrollY);
}

void TProfilePane::VScroll(TMessage& M) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(Handle(), SB_VERT, &si);
    const int maxPos = std::max(si.nMin, si.nMax - static_cast<int>(si.nPage) + 1);
    int target = FScrollY;
    switch (LOWORD(M.WParam)) {
    case SB_LINEUP:
        target -= std::max(1, FTallestRow);
        break;
    case SB_LINEDOWN:
        target += std::max(1, FTallestRow);
        break;
    case SB_PAGEUP:
        target -= static_cast<int>(si.nPage);
        break;
    case SB_PAGEDOWN:
        target += static_cast<int>(si.nPage);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        target = si.nMax < 65536 ? si.nMin + static_cast<int>(HIWORD(M.WParam)) : si.nTrackPos;
        break;
    case SB_TOP:
        target = si.nMin;
        break;
    case SB_BOTTOM:
        target = si.nMax;
        break;
    default:
        return;
    }
    target = std::clamp(target, si.nMin, maxPos);
    ScrollBy(target - FScrollY);
}

void TProfilePane::PositionDeleteButton() {
    if (!FDeleteButton) return;
    TProfileCategory* c = GetActiveCategory();
    const bool show =
        FHotRow >= 0 && c && (c->CateType == TCategoryType::Recent || c->CateType == TCategoryType::Custom);
    if (!show) {
        FDeleteButton->SetVisible(false);
        return;
    }
    TRect row = ItemRect(FHotRow);
    TRect area = GetItemsRect();
    const int w = FDeleteButton->Width(), h = FDeleteButton->Height();
    FDeleteButton->SetBounds(area.Right - FScrollX - 10 - w, row.Top + (row.Height() - h) / 2, w, h);
    FDeleteButton->SetVisible(true);
}

void TProfilePane::DeleteButtonClick(TObject*) {
    DeleteItem(FHotRow);
}

// ---- language --------------------------------------------------------------------------------

void TProfilePane::ApplyLanguage(TMessage& M) {
    auto* item = reinterpret_cast<TLanguageItem*>(M.LParam);
    xmlDoc* doc = item ? item->GetDocument() : nullptr;
    if (xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr) {
        ApplyFormatTranslations(*Formats(), XmlChild(root, "Formats"));
        ApplyFormatTranslations(*UserFormats(), XmlChild(root, "Formats"));
        ApplyCategoryTranslations(*Categories(), XmlChild(root, "Profiles"));
    }
    const int32_t id = static_cast<int32_t>(M.WParam);
    if (id != FLastLanguage) {
        if (FAutoWidth) SetBounds(Left(), Top(), 1, Height());
        FLastLanguage = id;
    }
    for (const auto& c : *Categories())
        c->ResetView();
    FAllCategory->ResetView();
    UpdateLayout();
}

void ConfigureMainWindowPane(TProfilePane* pane) {
    pane->Constraints()->SetMaxHeight(470);
    pane->Constraints()->SetMaxWidth(640);
    pane->Constraints()->SetMinHeight(212);
    pane->Constraints()->SetMinWidth(500);
    pane->SetBounds(pane->Left(), pane->Top(), 500, 212);
    pane->SetCateImagesSkin("ProfileMenuIcons");
    pane->SetItemImagesSkin("ProfileIcons");
    pane->CateUpButton()->SetSkinName("CustomProfileButton(2)");
    pane->CateDownButton()->SetSkinName("CustomProfileButton(1)");
    pane->CustomButton()->SetSkinName("CustomProfileButton");
    pane->DeleteButton()->SetSkinName("CustomProfileButton(3)");
    pane->CustomButton()->SetCaption("Custom");
    // The Default skin's look: light rows, the selection as every list shows it.
    pane->SetColor(clWhite);
    pane->SetBorderColor(TColor(0x00CABFB8));
    pane->SetActiveCateColor(TColor(0x00FFD7B3));
    pane->SetActiveItemColor(TColor(0x00FFD7B3));
    pane->SetFocusItemColor(TColor(0x00F7F3F0));
    pane->Font()->SetName("DejaVu Sans");
    pane->Font()->SetSize(9);
    pane->Font()->SetColor(TColor(0x0028231F));
}

} // namespace workspace
