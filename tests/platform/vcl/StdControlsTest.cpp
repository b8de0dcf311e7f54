// The framework's edit, list box and combo box on a form, driven by synthetic input.
#include <string>
#include <vector>

#include "VclFixture.h"
#include "rtl/TypInfo.h"
#include "vcl/StdCtrls.h"

namespace {
struct TSink {
    std::vector<std::string> Log;
    void Change(TObject*) { Log.push_back("change"); }
    void Click(TObject*) { Log.push_back("click"); }
    void Select(TObject*) { Log.push_back("select"); }
    void DropDown(TObject*) { Log.push_back("dropdown"); }
    void CloseUp(TObject*) { Log.push_back("closeup"); }
    void Data(TWinControl*, int Index, std::string& Text) { Text = "row " + std::to_string(Index); }
    void Draw(TWinControl*, int Index, TRect, TOwnerDrawState State) {
        Log.push_back("draw " + std::to_string(Index) + (State.Contains(odSelected) ? " sel" : ""));
    }
};

void Pump() {
    Application->ProcessMessages();
}
void Type(const std::string& Text) {
    for (char c : Text) {
        VclTestKey(static_cast<UINT>(c >= 'a' && c <= 'z' ? c - 32 : c), static_cast<unsigned char>(c));
        Pump();
    }
}

class StdControlsTest : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        Form = new TForm(Application);
        Form->SetBounds(50, 50, 400, 300);
        Form->Show();
        Pump();
    }
    TForm* Form = nullptr;
    TSink Sink;
};
} // namespace

TEST_F(StdControlsTest, EditFiresChangeForTypingAndForTextSetByTheProgram) {
    auto* e = new TEdit(Form);
    e->SetParent(Form);
    e->SetBounds(10, 10, 150, 0);
    e->HandleNeeded();
    e->OnChange = MakeEvent<&TSink::Change>(&Sink);
    e->SetText("abc");
    EXPECT_EQ(Sink.Log.size(), 1u);
    EXPECT_GT(e->Height(), 10) << "the height follows the font";
    e->SetFocus();
    Pump();
    EXPECT_EQ(e->SelLength(), 3) << "entering selects all";
    Type("xy");
    EXPECT_EQ(e->GetText(), "xy");
    EXPECT_EQ(Sink.Log.size(), 3u);
    EXPECT_TRUE(e->Modified());
    e->SetSelStart(1);
    e->SetSelLength(1);
    EXPECT_EQ(e->SelText(), "y");
    e->SetSelText("Z");
    EXPECT_EQ(e->GetText(), "xZ");
    EXPECT_FALSE(e->CanUndo()) << "text set by the program is not undone";
    e->SetSelStart(2);
    Type("w");
    e->Undo();
    EXPECT_EQ(e->GetText(), "xZ");
    e->SetSelStart(1);
    e->SetSelLength(1);
    e->SetSelText("y");
    e->SetMaxLength(2);
    e->SetSelStart(2);
    Type("q");
    EXPECT_EQ(e->GetText(), "xy");
    // The text survives a new window.
    e->SetPasswordChar('*');
    e->SetCharCase(ecUpperCase);
    EXPECT_EQ(e->GetText(), "xy");
}

TEST_F(StdControlsTest, ListBoxKeepsItemsAcrossItsWindowAndDrawsVirtualRows) {
    auto* l = new TListBox(Form);
    l->Items()->Add("b");
    l->Items()->Add("a");
    l->SetItemIndex(1);
    l->SetParent(Form);
    l->SetBounds(10, 10, 150, 120);
    EXPECT_EQ(l->GetCount(), 2);
    EXPECT_EQ(l->ItemIndex(), 1);
    l->SetSorted(true);
    EXPECT_EQ(l->Items()->Get(0), "a") << "a new window sorts the saved items";
    EXPECT_THROW(l->Selected(9), EListError);
    l->OnClick = MakeEvent<&TSink::Click>(&Sink);
    l->SetFocus();
    VclTestKey(VK_HOME);
    Pump();
    EXPECT_EQ(Sink.Log, std::vector<std::string>{"click"});

    auto* v = new TListBox(Form);
    v->SetStyle(lbVirtual);
    v->SetParent(Form);
    v->SetBounds(200, 10, 150, 120);
    v->OnData = MakeEvent<&TSink::Data>(&Sink);
    v->SetCount(100000);
    EXPECT_EQ(v->GetCount(), 100000);
    v->SetTopIndex(99990);
    v->SetItemIndex(99995);
    v->Repaint();
    EXPECT_EQ(v->TopIndex(), 99990);
    EXPECT_EQ(v->ItemIndex(), 99995);
}

TEST_F(StdControlsTest, ComboBoxSelectsFromItsListAndTypesAhead) {
    auto* c = new TComboBox(Form);
    c->SetStyle(csDropDownList);
    c->SetParent(Form);
    c->SetBounds(10, 10, 150, 24);
    for (const char* s : {"apple", "banana", "blueberry", "cherry"})
        c->Items()->Add(s);
    c->OnSelect = MakeEvent<&TSink::Select>(&Sink);
    c->OnDropDown = MakeEvent<&TSink::DropDown>(&Sink);
    c->OnCloseUp = MakeEvent<&TSink::CloseUp>(&Sink);
    c->SetFocus();
    Pump();
    TPoint field = c->ClientToScreen(TPoint(20, 10));
    VclTestClick(field.X, field.Y);
    Pump();
    ASSERT_TRUE(c->DroppedDown()) << "a click on the field drops the list and it stays";
    RECT item{};
    SendMessage(c->ListHandle(), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    POINT o{0, 0};
    ClientToScreen(c->ListHandle(), &o);
    VclTestClick(o.X + 5, o.Y + item.Top + 2);
    Pump();
    EXPECT_EQ(Sink.Log, (std::vector<std::string>{"dropdown", "closeup", "select"}));
    EXPECT_EQ(c->ItemIndex(), 2);
    EXPECT_EQ(c->GetText(), "blueberry");
    Type("c");
    EXPECT_EQ(c->GetText(), "cherry") << "a typed letter picks the first item it starts";
    VclTestAdvanceClock(600);
    Type("ba");
    EXPECT_EQ(c->GetText(), "banana") << "letters typed together build one prefix";

    auto* d = new TComboBox(Form);
    d->SetParent(Form);
    d->SetBounds(10, 60, 150, 24);
    d->SetColor(static_cast<TColor>(RGB(255, 255, 0)));
    d->Items()->Add("Monday");
    d->Items()->Add("Tuesday");
    d->OnChange = MakeEvent<&TSink::Change>(&Sink);
    d->SetFocus();
    Pump();
    Sink.Log.clear();
    Type("tu");
    EXPECT_EQ(d->GetText(), "Tuesday") << "the edit completes from the first match";
    EXPECT_EQ(Form->ActiveControl(), d) << "the combo is the focused control while its edit has the focus";
    d->Repaint();
    UpdateWindow(d->EditHandle());
    EXPECT_EQ(VclTestPixel(d->EditHandle(), 1, 1), 0xFFFF00u) << "the edit takes the combo's colour";
    EXPECT_EQ(d->SelLength(), 5);
    EXPECT_FALSE(Sink.Log.empty());
}

TEST_F(StdControlsTest, OwnerDrawnComboAsksItsOwnerToDraw) {
    auto* c = new TComboBox(Form);
    c->SetStyle(csOwnerDrawFixed);
    c->SetItemHeight(20);
    c->SetParent(Form);
    c->SetBounds(10, 10, 150, 24);
    c->Items()->Add("x");
    c->SetItemIndex(0);
    c->OnDrawItem = MakeEvent<&TSink::Draw>(&Sink);
    c->Repaint();
    ASSERT_FALSE(Sink.Log.empty());
    EXPECT_EQ(Sink.Log.back().rfind("draw 0", 0), 0u);
    EXPECT_EQ(SendMessage(c->Handle(), CB_GETITEMHEIGHT, 0, 0), 20);
}

TEST_F(StdControlsTest, PublishedPropertiesReachTheControls) {
    auto* c = new TComboBox(Form);
    c->SetParent(Form);
    c->Items()->Add("zero");
    c->Items()->Add("one");
    SetOrdProp(c, "ItemIndex", 1);
    EXPECT_EQ(c->ItemIndex(), 1);
    EXPECT_EQ(GetOrdProp(c, "ItemIndex"), 1);
    SetOrdProp(c, "MaxLength", 5);
    EXPECT_EQ(c->MaxLength(), 5);
    auto* e = new TEdit(Form);
    e->SetParent(Form);
    SetOrdProp(e, "ReadOnly", 1);
    EXPECT_TRUE(e->ReadOnly());
    auto* l = new TListBox(Form);
    l->SetParent(Form);
    l->Items()->Add("a");
    SetOrdProp(l, "ItemIndex", 0);
    EXPECT_EQ(l->ItemIndex(), 0);
}
