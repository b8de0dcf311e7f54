// Every skinned control publishes the properties its forms may set, its own and those it
// inherits from the framework's classes, so a form naming any of them loads.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "controls/FSButton.h"
#include "controls/FSButtonEdit.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComCtrls.h"
#include "controls/FSComboBox.h"
#include "controls/FSEdit.h"
#include "controls/FSGaugeBar.h"
#include "controls/FSImage.h"
#include "controls/FSLabel.h"
#include "controls/FSListBox.h"
#include "controls/FSListView.h"
#include "controls/FSMaskEdit.h"
#include "controls/FSPanel.h"
#include "controls/FSPhotoView.h"
#include "controls/FSProgressBar.h"
#include "controls/FSRadioButton.h"
#include "controls/FSRadioListView.h"
#include "controls/FSSkinButton.h"
#include "controls/FSSkinImage.h"
#include "controls/FSSpinEdit.h"
#include "controls/FSTabControl.h"
#include "controls/FSToolBar.h"
#include "controls/FSTrackBar.h"
#include "controls/FSTreeListView.h"
#include "controls/SkinImageList.h"
#include "skin/SkinForm.h"
#include "vcl/ComboBoxes.h"
#include "vcl/Edits.h"
#include "vcl/ListView.h"

namespace {

struct TPublishedSet {
    const TClassInfo* (*Class)();
    const char* Names; // separated by blanks
};

// The standard set every windowed control shows in the designer.
#define WINCONTROL_SET                                                                                       \
    "Action Align Anchors BiDiMode Constraints DragCursor DragKind DragMode Enabled Font ParentBiDiMode "    \
    "ParentFont ParentShowHint PopupMenu ShowHint TabOrder TabStop Visible Hint Color ParentColor "          \
    "OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver OnEndDrag OnEnter "                             \
    "OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter OnMouseLeave "                             \
    "OnMouseMove OnMouseUp OnStartDrag OnResize "
#define GRAPHIC_SET                                                                                          \
    "Action Align Anchors BiDiMode Constraints DragCursor DragKind DragMode Enabled Font ParentBiDiMode "    \
    "ParentFont ParentShowHint PopupMenu ShowHint Visible Hint Color ParentColor OnClick OnContextPopup "    \
    "OnDblClick OnDragDrop OnDragOver OnEndDrag OnMouseDown OnMouseEnter "                                   \
    "OnMouseLeave OnMouseMove OnMouseUp OnStartDrag "
#define MASKEDIT_SET                                                                                         \
    WINCONTROL_SET "BorderColor SkinName DoubleBuffered AutoSelect AutoSize BorderStyle CharCase "           \
                   "HideSelection MaxLength PasswordChar ReadOnly Text OnChange "
#define EDIT_SET MASKEDIT_SET "Alignment Transparent "
#define LISTVIEW_SET                                                                                         \
    WINCONTROL_SET                                                                                           \
    "BorderColor HeadSkinName ProgressSkin AllowColumnResize BorderStyle Checkboxes Columns "                \
    "HideSelection "                                                                                         \
    "HeaderHeight IconOptions Items MultiSelect ReadOnly ShowColumnHeaders "                                 \
    "SmallImages SortType StateImages OwnerDrawHeader ProgLabelCenter ProgressColumn "                       \
    "ColLines RowLines LinesColor LinesWidth DoubleBuffered BorderWidth "                                    \
    "OnAdvancedCustomDraw OnAdvancedCustomDrawItem OnAdvancedCustomDrawSubItem OnCustomDraw "                \
    "OnCustomDrawItem OnCustomDrawSubItem OnChange OnChanging OnColumnClick "                                \
    "OnCompare OnData OnDeletion OnInsert "                                                                  \
    "OnEdited OnEditing OnGetImageIndex OnGetSubItemImage OnGetEditControl OnInfoTip "                       \
    "OnSelectItem OnCheckItem "
#define LISTVIEW_ONLY_SET                                                                                    \
    "Groups GroupView OwnerData RowSelect ViewStyle ShowSortMark "                                           \
    "OnSortMarkChange "
#define TAB_SET                                                                                              \
    WINCONTROL_SET "DoubleBuffered SkinName HotTrack OwnerDraw Transparent Images MultiLine RaggedRight "    \
                   "ScrollOpposite "                                                                         \
                   "Style TabHeight TabIndex TabPosition TabWidth OnChange OnChanging OnDrawTab "            \
                   "OnGetImageIndex "

const TPublishedSet PublishedSets[] = {
    // The framework's classes the skinned ones build on.
    {&TComboBox::StaticClassInfo,
     "Style Items ItemIndex Text Sorted DropDownCount AutoComplete OnChange OnSelect"},
    {&TCustomComboBox::StaticClassInfo,
     "Style Items ItemIndex Text Sorted DropDownCount AutoComplete OnChange OnSelect"},
    {&TCustomEdit::StaticClassInfo, "Text ReadOnly MaxLength PasswordChar BorderStyle OnChange"},
    {&TListView::StaticClassInfo, "Columns Items MultiSelect SmallImages HideSelection"},
    // The skinned controls.
    {&TFSListView::StaticClassInfo, LISTVIEW_SET LISTVIEW_ONLY_SET},
    {&TFSTreeListView::StaticClassInfo,
     LISTVIEW_SET "CheckBoxAtFirst CheckBoxSpacing DblClickExpand Indent ShowButtons ShowLines ShowRoot"},
    {&TFSPhotoView::StaticClassInfo,
     LISTVIEW_SET "CanDragPhoto CanChangeOrder AcceptDropFiles IconMargins HideLabels "
                  "ThumbnailSize ThumbQuality ThumbBorder ThumbBorderColor ViewStyle"},
    {&TFSRadioListView::StaticClassInfo,
     LISTVIEW_SET LISTVIEW_ONLY_SET "FavoriteSkin PlaySkin RecordSkin OnListButtonClick "
                                    "OnListButtonStateChanging OnListButtonStateChanged ButtonColumnIdx "
                                    "ButtonSpinState"},
    {&TFSToolBar::StaticClassInfo, "DoubleBuffered"},
    {&TFSPanel::StaticClassInfo,
     WINCONTROL_SET "DoubleBuffered SkinName Transparent AutoSize BorderWidth Caption "
                    "Padding "
                    ""},
    {&TFSGroupBox::StaticClassInfo, WINCONTROL_SET "SkinName DoubleBuffered Transparent Caption Padding "
                                                   ""},
    {&TFSLabel::StaticClassInfo,
     GRAPHIC_SET "Caption HyperLink IsHyperLink UnderLineType ActiveFontColor InactiveFontColor TrailLabel "
                 "TrailSpacing OnTrailLabelClick ShowAccelChar"},
    {&TFSSkinImage::StaticClassInfo, "SkinName Center Stretch Proportional Transparent AutoSize OnResize"},
    {&TFSImage::StaticClassInfo,
     "Picture Center Stretch Proportional Transparent IncrementalDisplay Zoom Rotation AutoSize Color "
     "DoubleBuffered Padding Font OnScroll OnZoomChange OnResize "
     ""},
    {&TFSTabControl::StaticClassInfo, TAB_SET "MultiSelect Tabs"},
    {&TFSTabSheet::StaticClassInfo,
     "DoubleBuffered BorderWidth Caption Highlighted ImageIndex PageIndex TabVisible Left Top Width Height "
     "OnHide OnShow Enabled Font Hint ShowHint PopupMenu Visible"},
    {&TFSPageControl::StaticClassInfo, TAB_SET "Color ParentColor ActivePage"},
    {&TFSVideoTrackBar::StaticClassInfo,
     GRAPHIC_SET "SkinName Min Max Position SlideVisible CutRangeSlide ShowCuts CutStartPos CutEndPos "
                 "CutRangeColor ShowTicks TickStyle TickColor TickStep OnDrawTick OnChanging OnChange "
                 "OnCutRangeChanging OnCutRangeChange OnCutButtonDown OnCutButtonUp OnTrackButtonDown "
                 "OnTrackButtonUp AutoSize"},
    {&TFSGaugeBar::StaticClassInfo, GRAPHIC_SET
     "Position GaugeMode SkinName D5LineColor D9LineColor BarColor D5Hint D9Hint OutHint BarHint"},
    {&TFSProgressBar::StaticClassInfo,
     GRAPHIC_SET "SkinName Max Min Position Transparent ShowPercent OnChange"},
    {&TSkinImageList::StaticClassInfo, "SkinName Width Height BkColor Masked OnChange"},
    {&TFSListBox::StaticClassInfo,
     WINCONTROL_SET "BorderStyle ExtendedSelect ItemHeight Items ItemIndex MultiSelect Sorted Style "
                    "OnDrawItem OnMeasureItem OnData BorderColor"},
    {&TFSRadioButton::StaticClassInfo,
     WINCONTROL_SET "DoubleBuffered SkinName AutoSize Alignment Caption Checked Spacing GroupIndex Layout "
                    "Shadow Transparent WordWrap"},
    {&TFSCheckBox::StaticClassInfo,
     WINCONTROL_SET "SkinName DoubleBuffered AutoSize Alignment Caption Spacing Layout Checked Shadow "
                    "Transparent WordWrap"},
    {&TFSButton::StaticClassInfo,
     WINCONTROL_SET "SkinName GlyphSkinName DoubleBuffered Alignment Caption Cancel Default Height "
                    "ModalResult Glyph Layout DownOffset Transparent Margin Spacing VerticalAlignment"},
    {&TFSEdit::StaticClassInfo, EDIT_SET "NumberOnly"},
    {&TFSButtonEdit::StaticClassInfo,
     EDIT_SET "ButtonMode ButtonCaption ButtonWidth OnButtonClick OnButtonMouseDown OnButtonMouseUp"},
    {&TFSSpinEdit::StaticClassInfo,
     EDIT_SET "NumberOnly Increment MinValue MaxValue Value OnChanging OnChangingEx"},
    {&TFSMaskEdit::StaticClassInfo, MASKEDIT_SET "EditMask"},
    {&TFSComboBox::StaticClassInfo,
     WINCONTROL_SET "SkinName DoubleBuffered Transparent EnableResizing NoIntegralHeight AutoComplete "
                    "AutoCompleteDelay AutoDropDown AutoCloseUp BorderStyle Style CharCase DropDownCount "
                    "ItemHeight ItemIndex MaxLength ReadOnly Sorted Text Items OnChange "
                    "OnCloseUp OnDrawItem OnDropDown OnMeasureItem OnSelect"},
    {&TFSSkinButton::StaticClassInfo,
     "SkinName GlyphSkinName Alignment VerticalAlignment DownOffset Exclusive AllowAllUp GroupIndex Down "
     "Caption Enabled Font Layout Margin Glyph ParentFont ParentShowHint PopupMenu ShowHint Spacing "
     "Transparent ThemedFrame WordWrap Visible Stretch OnClick OnMouseDown OnMouseEnter OnMouseLeave "
     "OnMouseMove OnMouseUp Align Anchors Constraints ModalResult"},
    {&TAssociateSkinButton::StaticClassInfo,
     "Alignment VerticalAlignment WordWrap DownOffset Margin RepeatClk Caption Enabled Font ParentFont "
     "ParentShowHint PopupMenu ShowHint Visible ThemedFrame SkinName OnClick OnMouseDown OnMouseEnter "
     "OnMouseLeave OnMouseMove OnMouseUp OnPaint"},
    {&TSkinForm::StaticClassInfo,
     "ClientHeight ClientWidth Width Height SkinName FormShape SkinEnabled FullSkin DoubleBuffered TaskIcon "
     "Enabled ShowAnimate AnimateTime KeepingSize AutoDock DockPos OnBeforeDock OnAfterDock OnLoadSkin "
     "CloseButton RestoreButton MaxButton MinButton CustomButton SysMenuIcon NCMetrics ExtendFrame"},
};

class PublishedPropertiesTest : public ::testing::TestWithParam<TPublishedSet> {};

TEST_P(PublishedPropertiesTest, EveryNameIsPublished) {
    const TClassInfo* info = GetParam().Class();
    ASSERT_NE(info, nullptr);
    std::istringstream names(GetParam().Names);
    std::string missing;
    for (std::string name; names >> name;)
        if (!GetPropInfo(info, name)) missing += " " + name;
    EXPECT_EQ(missing, "") << info->Name << " does not publish these";
}

INSTANTIATE_TEST_SUITE_P(Controls, PublishedPropertiesTest, ::testing::ValuesIn(PublishedSets),
                         [](const ::testing::TestParamInfo<TPublishedSet>& I) {
                             return std::string(I.param.Class()->Name);
                         });

} // namespace
