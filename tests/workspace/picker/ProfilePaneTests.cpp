// The profile picker on the headless window layer: row layout and hit testing, scrolling,
// browsing by keyboard and mouse, choosing, deleting recent and custom rows, and where the
// edit opens it.
#include "PickerTestUtil.h"

#include "controls/FSSkinButton.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "rtl/Classes.h"
#include "rtl/Writer.h"

using namespace workspace;
using namespace pickertest;

namespace {
int VideoIndex(TProfilePane* p) {
    return p->Categories()->IndexOfID(2);
}
} // namespace

TEST_F(PickerTest, RowsAreMeasuredOnceAndLaidOutOneBelowTheOther) {
    Pane->SetCurrentID(1);
    Open();
    ASSERT_EQ(Pane->ActiveCategoryIndex(), VideoIndex(Pane));
    // Name only: the icon box's 35 pixels and 6 above and below.
    EXPECT_EQ(Pane->ItemRect(0).Height(), 47);
    for (int row = 1; row < 8; ++row) {
        EXPECT_EQ(Pane->ItemRect(row).Top, Pane->ItemRect(row - 1).Bottom) << row;
        EXPECT_GT(Pane->ItemRect(row).Height(), 47) << "two lines of description";
    }
    EXPECT_TRUE(Pane->ItemRect(8).IsEmpty());
    EXPECT_EQ(Pane->ItemRect(0).Left, Pane->CategoryColumnWidth() + Pane->Margin());
    EXPECT_EQ(Pane->Width(), 500);
    EXPECT_TRUE(Pane->ScrollBarShown()) << "eight rows do not fit";
}

TEST_F(PickerTest, HitTestingTellsRowsCategoriesAndOutside) {
    Pane->SetCurrentID(1);
    Open();
    TRect r1 = Pane->ItemRect(1);
    TRect cat = Pane->CategoryRect(CategoryIndex(3));
    struct {
        TPoint At;
        TPaneZone Zone;
        int Hot;
    } cases[] = {
        {{r1.Left + 5, r1.Top}, TPaneZone::Item, 1},
        {{r1.Left + 5, r1.Bottom - 1}, TPaneZone::Item, 1},
        {{r1.Left + 5, r1.Bottom}, TPaneZone::Item, 2},
        {{(cat.Left + cat.Right) / 2, (cat.Top + cat.Bottom) / 2}, TPaneZone::Category, -1},
        {{-1, 5}, TPaneZone::Outside, -1},
        {{5, Pane->Height()}, TPaneZone::Outside, -1},
    };
    for (const auto& c : cases) {
        Pane->SetHotRow(4);
        EXPECT_EQ(Pane->HitTest(c.At.X, c.At.Y, THotUpdate::Yes), c.Zone) << c.At.X << "," << c.At.Y;
        EXPECT_EQ(Pane->HotRow(), c.Hot) << c.At.X << "," << c.At.Y;
    }
    Pane->SetHotRow(4);
    Pane->HitTest(r1.Left + 5, r1.Top, THotUpdate::No);
    EXPECT_EQ(Pane->HotRow(), 4) << "without update the hot row stays";
}

TEST_F(PickerTest, AShortCategoryShowsNoScrollBarAndTheWheelScrollsALongOne) {
    Pane->SetCurrentID(20);
    Open();
    EXPECT_FALSE(Pane->ScrollBarShown());
    Pane->SetActiveCategory(VideoIndex(Pane));
    ASSERT_TRUE(Pane->ScrollBarShown());
    const int top = Pane->ItemRect(3).Top;
    TPoint p = RowCentre(1);
    WinInjectMouseWheel(-120, p.X, p.Y);
    Pump();
    EXPECT_EQ(Pane->ScrollPos(), 120);
    EXPECT_EQ(Pane->ItemRect(3).Top, top - 120);
    WinInjectMouseWheel(-12000, p.X, p.Y);
    Pump();
    const TRect area = Pane->GetItemsRect();
    EXPECT_EQ(Pane->ItemRect(7).Bottom, area.Bottom) << "scrolled no further than the last row";
}

TEST_F(PickerTest, ALongNameWidensThePickerUpToItsLimit) {
    Pane->SetCurrentID(20);
    Open();
    EXPECT_EQ(Pane->Width(), 500);
    Pane->SetActiveCategory(CategoryIndex(4));
    EXPECT_EQ(Pane->Width(), 640) << "no wider than the main window lets it be";
    EXPECT_EQ(Pane->ItemRect(0).Right, Pane->GetItemsRect().Right);
    // Scrolling is measured for the client width: the narrower one when the bar shows.
    Pane->SetActiveCategory(VideoIndex(Pane));
    ASSERT_TRUE(Pane->ScrollBarShown());
    EXPECT_EQ(Pane->GetActiveCategory()->Items.GetItem(1)->LayoutCache[0][0], Pane->GetItemsRect().Width());
}

TEST_F(PickerTest, ALanguageChangeRenamesAndMeasuresAgain) {
    Pane->SetCurrentID(1);
    Open();
    const int before = Pane->ItemRect(0).Height();
    WriteFile(Dir + "/lang.xml", R"(<LanguageResource LangID="1031" name="Test">
  <Formats><FormatInfo ID="1"><name>MP4-Video</name><description>Ein langer Text, der in dieser schmalen Liste auf mehr als eine Zeile umbrechen muss, damit die Zeile waechst</description></FormatInfo></Formats>
  <Profiles><category ID="2" title="Filme"/></Profiles>
</LanguageResource>)");
    TLanguageItem item(nullptr, Dir + "/lang.xml");
    ASSERT_TRUE(item.Load());
    Edit->Perform(WM_LANGUAGECHANGED, 1031, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(Edit->GetText(), "MP4-Video");
    EXPECT_EQ(Pane->Categories()->FindByID(2)->Title, "Filme");
    EXPECT_GT(Pane->ItemRect(0).Height(), before) << "the row is measured again for the longer text";
    EXPECT_EQ(Pane->Width(), 500);
}

TEST_F(PickerTest, ACategoryColumnTooLongScrollsWithItsButtons) {
    Pane->Constraints()->SetMinHeight(100);
    Pane->Constraints()->SetMaxHeight(120);
    Pane->SetCurrentID(1);
    Open();
    ASSERT_EQ(Pane->Height(), 120);
    TAssociateSkinButton* down = Pane->CateDownButton();
    ASSERT_TRUE(down->Visible());
    ASSERT_TRUE(Pane->CateUpButton()->Visible());
    EXPECT_FALSE(Pane->CustomButton()->Visible()) << "nothing handles it";
    EXPECT_LE(down->Left() + down->Width(), Pane->CategoryColumnWidth());
    const int top = Pane->CategoryRect(2).Top;
    Click(OnPane(down->Left() + 10, down->Top() + 10));
    EXPECT_EQ(Pane->CategoryRect(2).Top, top - Pane->CategoryPitch());
    EXPECT_TRUE(Pane->Visible());
    Click(OnPane(Pane->CateUpButton()->Left() + 10, down->Top() + 10));
    EXPECT_EQ(Pane->CategoryRect(2).Top, top);
}

TEST_F(PickerTest, KeysBrowseCategoriesAndRows) {
    Pane->SetCurrentID(1);
    Edit->SetFocus();
    Key(VK_DOWN, VK_MENU);
    ASSERT_TRUE(Pane->Visible()) << "Alt+Down opens";
    const int video = VideoIndex(Pane);
    Key(VK_LEFT);
    Key(VK_DOWN);
    EXPECT_EQ(Pane->ActiveCategoryIndex(), video + 1) << "Down without a hot row: the next category";
    Key(VK_UP);
    Key(VK_RIGHT);
    EXPECT_EQ(Pane->ActiveCategoryIndex(), video);
    EXPECT_EQ(Pane->HotRow(), 0) << "Right enters the first row";
    Key(VK_UP);
    EXPECT_EQ(Pane->HotRow(), 0) << "Up on the first row";
    for (int i = 0; i < 10; ++i)
        Key(VK_DOWN);
    EXPECT_EQ(Pane->HotRow(), 7) << "Down stops on the last row";
    const TRect area = Pane->GetItemsRect();
    EXPECT_LE(Pane->ItemRect(7).Bottom, area.Bottom) << "the hot row is brought into view";
    Key(VK_RETURN);
    EXPECT_FALSE(Pane->Visible());
    EXPECT_EQ(Selects, 1);
    EXPECT_EQ(Pane->GetCurrentID(), 8);
    EXPECT_EQ(Edit->GetText(), "Video 8");
    EXPECT_EQ(Pane->GetRecentList(), "8,");
}

TEST_F(PickerTest, EnterWithoutAHotRowAndEscapeChooseNothing) {
    Pane->SetCurrentID(1);
    Edit->SetFocus();
    for (UINT key : {UINT(VK_RETURN), UINT(VK_ESCAPE)}) {
        Key(VK_RETURN);
        ASSERT_TRUE(Pane->Visible()) << "Enter opens the closed picker";
        Key(VK_LEFT);
        Key(key);
        EXPECT_FALSE(Pane->Visible());
    }
    Key(VK_DOWN);
    EXPECT_FALSE(Pane->Visible()) << "Down without Alt does not open";
    EXPECT_EQ(Selects, 0);
    EXPECT_EQ(Pane->GetCurrentID(), 1);
    EXPECT_EQ(Pane->GetRecentList(), "");
}

TEST_F(PickerTest, PressAndReleaseOnOneRowChoosesIt) {
    Pane->SetCurrentID(1);
    Open();
    Press(RowCentre(2));
    Release(RowCentre(3));
    EXPECT_TRUE(Pane->Visible()) << "released on another row";
    EXPECT_EQ(Selects, 0);
    Click(RowCentre(2));
    EXPECT_FALSE(Pane->Visible());
    EXPECT_EQ(Selects, 1);
    EXPECT_EQ(Pane->GetCurrentID(), 3);
    EXPECT_EQ(Pane->GetRecentList(), "3,");
    EXPECT_EQ(Edit->GetText(), "Video 3");
}

TEST_F(PickerTest, ClickingACategoryShowsItsFormatsAndAClickOutsideCloses) {
    Pane->SetCurrentID(1);
    Open();
    TRect audio = Pane->CategoryRect(CategoryIndex(3));
    Click(OnPane(audio.Left + 20, (audio.Top + audio.Bottom) / 2));
    EXPECT_TRUE(Pane->Visible());
    EXPECT_EQ(Pane->ActiveCategoryIndex(), CategoryIndex(3));
    EXPECT_EQ(Pane->GetCurrentID(), 1) << "showing a category chooses nothing";
    Click(RowCentre(1));
    EXPECT_EQ(Pane->GetCurrentID(), 21);
    Open();
    Click(OnPane(-20, -20));
    EXPECT_FALSE(Pane->Visible());
    EXPECT_EQ(Selects, 1);
}

TEST_F(PickerTest, PointingAtACategoryForAMomentShowsIt) {
    Pane->SetCurrentID(1);
    Open();
    TRect audio = Pane->CategoryRect(CategoryIndex(3));
    Move(OnPane(audio.Left + 20, (audio.Top + audio.Bottom) / 2));
    EXPECT_EQ(Pane->ActiveCategoryIndex(), VideoIndex(Pane));
    Clock.Now += CategoryHoverMs + 10;
    Pump();
    EXPECT_EQ(Pane->ActiveCategoryIndex(), CategoryIndex(3));
}

TEST_F(PickerTest, DeletingRecentRowsMovesTheCurrentFormat) {
    Pane->SetRecentList("3,4,5,");
    Pane->SetCurrentID(4);
    const int recent = CategoryIndex(1);
    Pane->SetActiveCategory(recent);
    Pane->SetCurrentID(4);
    Pane->SetItemIndex(1);
    Pane->DeleteItem(1);
    EXPECT_EQ(Deletes, 1);
    EXPECT_EQ(DeletedId, 4);
    EXPECT_EQ(Pane->GetRecentList(), "3,5,");
    EXPECT_EQ(Pane->GetCurrentID(), 5) << "the next row becomes current";
    Pane->SetActiveCategory(recent);
    Pane->SetItemIndex(1);
    Pane->DeleteItem(1);
    EXPECT_EQ(Pane->GetCurrentID(), 3) << "the new last row";
    Pane->SetActiveCategory(recent);
    Pane->SetItemIndex(0);
    Pane->DeleteItem(0);
    EXPECT_EQ(Pane->GetRecentList(), "");
    EXPECT_EQ(Pane->GetCurrentID(), 1) << "the first format of the list";
    Pane->SetActiveCategory(VideoIndex(Pane));
    Pane->DeleteItem(0);
    EXPECT_EQ(Deletes, 3) << "ordinary rows are not deleted";
}

TEST_F(PickerTest, TheDeleteButtonDeletesTheHotRowWithoutChoosingIt) {
    Pane->SetRecentList("3,4,");
    Pane->SetCurrentID(3);
    Pane->SetActiveCategory(CategoryIndex(1));
    Pane->SetItemIndex(0);
    Open();
    ASSERT_EQ(Pane->ActiveCategoryIndex(), CategoryIndex(2)) << "opens on the current format's category";
    Pane->SetActiveCategory(CategoryIndex(1));
    Move(RowCentre(1));
    ASSERT_EQ(Pane->HotRow(), 1);
    TAssociateSkinButton* del = Pane->DeleteButton();
    ASSERT_TRUE(del->Visible());
    const TRect row = Pane->ItemRect(1);
    EXPECT_GE(del->Top(), row.Top);
    EXPECT_LE(del->Top() + del->Height(), row.Bottom);
    TPoint at = OnPane(del->Left() + del->Width() / 2, del->Top() + del->Height() / 2);
    Click(at);
    EXPECT_EQ(Pane->GetRecentList(), "3,");
    EXPECT_EQ(Selects, 0);
    EXPECT_EQ(Pane->GetCurrentID(), 3);
    EXPECT_TRUE(Pane->Visible());
}

TEST_F(PickerTest, DeletingACustomRowFreesTheUserFormat) {
    TProfileItem* base = Pane->Formats()->FindByID(2);
    ASSERT_TRUE(base);
    TProfileItem* mine = Pane->AddUserFormat(*base, "Mine");
    const int id = mine->GetEffectiveID();
    Pane->SetCurrentID(id);
    Pane->AddRecentFormat();
    EXPECT_EQ(Pane->ActiveCategoryIndex(), CategoryIndex(98));
    EXPECT_EQ(Pane->ItemIndex(), 0);
    Pane->DeleteItem(0);
    EXPECT_EQ(Deletes, 1);
    EXPECT_EQ(DeletedCategory, Pane->Categories()->GetItem(CategoryIndex(98)));
    EXPECT_EQ(Pane->UserFormats()->GetCount(), 0);
    EXPECT_EQ(Pane->GetRecentList(), "") << "the freed format left the recent list";
    EXPECT_EQ(Pane->GetCurrentID(), 1);
}

TEST_F(PickerTest, SavedUserFormatsComeBackInTheCustomCategory) {
    TProfileItem* base = Pane->Formats()->FindByID(2);
    ASSERT_TRUE(base);
    const int id = Pane->AddUserFormat(*base, "Mine")->GetEffectiveID();
    Pane->SetCurrentID(id);
    Open();
    Pane->SaveUserFormats();
    Pane->ReloadUserFormats();
    TProfileCategory* custom = Pane->GetActiveCategory();
    ASSERT_EQ(custom->CateType, TCategoryType::Custom);
    ASSERT_EQ(custom->Items.GetCount(), 1);
    EXPECT_EQ(custom->Items.GetItem(0)->Name, "Mine");
    EXPECT_EQ(Pane->ItemIndex(), 0) << "the current row follows the reloaded format";
    EXPECT_EQ(Pane->GetCurrentItem(), custom->Items.GetItem(0));
    EXPECT_EQ(Pane->ItemRect(0).Height(), 61) << "measured again while open";
}

TEST_F(PickerTest, AFormatOfNoCategoryShowsInTheAllCategory) {
    Pane->SetCurrentID(30);
    EXPECT_EQ(Pane->ActiveCategoryIndex(), CategoryIndex(99));
    ASSERT_GE(Pane->ItemIndex(), 0);
    EXPECT_EQ(Pane->GetActiveCategory()->Items.GetItem(Pane->ItemIndex())->ID, 30);
    EXPECT_EQ(Edit->GetText(), "Loose");
    EXPECT_EQ(Edit->IconName(), "") << "no category of that id: no icon";
}

TEST_F(PickerTest, TheEditShowsTheAudioOrVideoIcon) {
    Pane->SetCurrentID(20);
    EXPECT_EQ(Edit->GetText(), "MP3");
    EXPECT_EQ(Edit->IconName(), "MenuCommonAudio");
    EXPECT_EQ(Edit->IconWidth(), 16);
    Pane->SetCurrentID(2);
    EXPECT_EQ(Edit->IconName(), "MenuCommonVideo");
    EXPECT_EQ(Pane->Categories()->FindByID(2)->Icon, "GeneralVideo") << "the category keeps its own icon";
}

TEST_F(PickerTest, APopupBelowTheDesktopOpensHigher) {
    Pane->Popup(100, 700, 500, 300);
    EXPECT_EQ(Pane->Top(), 768 - 300);
    EXPECT_EQ(Pane->Left(), 100);
    Pane->CloseUp();
    Pane->Popup(900, -50, 500, 300);
    EXPECT_EQ(Pane->Left(), 1024 - 500);
    EXPECT_EQ(Pane->Top(), 0);
}

TEST_F(PickerTest, TheEditOpensThePickerAboveOrBelow) {
    auto below = [&] { return Form->ClientToScreen(TPoint{Edit->Left(), Edit->Top() + Edit->Height()}); };
    Form->SetBounds(100, 600, 600, 200);
    Edit->DropDown();
    EXPECT_EQ(Pane->Left(), below().X);
    EXPECT_EQ(Pane->Top() + Pane->Height(), below().Y - Edit->Height()) << "above by default";
    EXPECT_EQ(Pane->Width(), 500) << "a narrower edit opens the picker at its own width";
    Pane->CloseUp();
    Edit->SetPopupDirection(qpdDown);
    Edit->DropDown();
    EXPECT_EQ(Pane->Top() + Pane->Height(), below().Y - Edit->Height()) << "too little room below";
    Pane->CloseUp();
    Form->SetBounds(100, 50, 800, 200);
    Edit->SetBounds(10, 10, 700, 26);
    Edit->DropDown();
    EXPECT_EQ(Pane->Top(), below().Y) << "room below";
    EXPECT_EQ(Pane->Width(), 640) << "no wider than the picker may be";
    Pane->CloseUp();
    Edit->SetPopupDirection(qpdUp);
    Edit->DropDown();
    EXPECT_EQ(Pane->Top(), 0) << "above even without room, moved onto the desktop";
}

namespace {
class TPickerForm : public TForm {
    VC_CLASS(TPickerForm, TForm)
public:
    explicit TPickerForm(TComponent* AOwner) : TForm(AOwner) {}
    TQZProfileEdit* cbProfile = nullptr;
};
TMemoryStream* GPickerStream = nullptr;
bool LoadPickerForm(TComponent* Instance, const TClassInfo* Class) {
    if (Class != TPickerForm::StaticClassInfo() || !GPickerStream) return false;
    GPickerStream->SetPosition(0);
    ReadFormStream(*GPickerStream, Instance);
    return true;
}
} // namespace

VC_PUBLISH(TPickerForm) {
    P.Field("cbProfile", &TPickerForm::cbProfile);
}

TEST_F(PickerTest, TheEditStreamsItsPickerAsItsChild) {
    TMemoryStream stream;
    {
        TPickerForm design(nullptr);
        design.SetName("PickerForm");
        auto* e = new TQZProfileEdit(&design);
        e->SetName("cbProfile");
        e->SetParent(&design);
        e->SetPopupDirection(qpdDown);
        e->Pane()->SetItemSpacing(8);
        e->Pane()->SetItemImagesSkin("ProfileIcons");
        TWriter w(&stream);
        w.WriteRootComponent(&design);
    }
    GPickerStream = &stream;
    RegisterFormLoader(&LoadPickerForm);
    TPickerForm* f = CreateForm<TPickerForm>(nullptr);
    ASSERT_NE(f->cbProfile, nullptr);
    EXPECT_EQ(f->cbProfile->PopupDirection(), qpdDown);
    TProfilePane* pane = f->cbProfile->Pane();
    EXPECT_EQ(pane->Owner(), f->cbProfile);
    EXPECT_EQ(pane->Name(), "ProfilePane");
    EXPECT_EQ(pane->ItemSpacing(), 8) << "the streamed picker is the edit's own";
    EXPECT_EQ(pane->ItemImagesSkin(), "ProfileIcons");
    EXPECT_EQ(pane->Parent(), nullptr) << "a pop-up of its own";
    int panes = 0;
    for (int i = 0; i < f->cbProfile->ComponentCount(); ++i)
        panes += dynamic_cast<TProfilePane*>(f->cbProfile->Components(i)) != nullptr;
    EXPECT_EQ(panes, 1);
    delete f;
    UnregisterFormLoader(&LoadPickerForm);
    GPickerStream = nullptr;
}
