// The masked edit driven by keys: typing, refusing, jumping literals, deleting, validating on
// leaving and Enter, Escape back to the value from entering, and pasting.
#include "controls/FSMaskEdit.h"
#include "ControlsFixture.h"

namespace {
struct TMaskForm {
    TForm Form{nullptr};
    TFSMaskEdit* Edit;
    TFSEdit* Other;
    explicit TMaskForm(const char* Mask) {
        Form.SetBounds(50, 50, 300, 200);
        Edit = new TFSMaskEdit(&Form);
        Edit->SetBounds(10, 10, 150, 24);
        Edit->SetParent(&Form);
        Other = new TFSEdit(&Form);
        Other->SetBounds(10, 50, 150, 24);
        Other->SetParent(&Form);
        Edit->SetEditMask(Mask);
        Form.Show();
        Application->ProcessMessages();
        Edit->SetFocus();
        Application->ProcessMessages();
    }
    void Sel(int& S, int& E) {
        DWORD s = 0, e = 0;
        SendMessage(Edit->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        S = static_cast<int>(s);
        E = static_cast<int>(e);
    }
};
} // namespace

TEST_F(SkinnedControlTest, MaskEditTypesIntoPositionsAndSkipsLiterals) {
    TMaskForm f("!99/99/00;1;_");
    EXPECT_EQ(f.Edit->EditText(), "__/__/__");
    EXPECT_EQ(f.Edit->MaxLength(), 8);
    int s = 0, e = 0;
    f.Sel(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 8) << "entering selects all";
    Key('1', U'1');
    EXPECT_EQ(f.Edit->EditText(), "1_/__/__");
    f.Sel(s, e);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(e, 2);
    Key('X', U'x');
    EXPECT_EQ(f.Edit->EditText(), "1_/__/__") << "a letter is refused";
    Key(VK_OEM_2, U'/');
    f.Sel(s, e);
    EXPECT_EQ(s, 3) << "the separator jumps past the next separator";
    Key('0', U'0');
    Key('5', U'5');
    f.Sel(s, e);
    EXPECT_EQ(s, 6) << "the literal is skipped";
    Key(VK_BACK);
    EXPECT_EQ(f.Edit->EditText(), "1_/0_/__");
    Key(VK_BACK);
    EXPECT_EQ(f.Edit->EditText(), "1_/__/__");
    f.Sel(s, e);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(e, 4) << "one position is always selected";
    Key(VK_HOME);
    Key(VK_BACK);
    EXPECT_EQ(f.Edit->EditText(), "1_/__/__") << "Backspace at the first position does nothing";
    EXPECT_TRUE(f.Edit->Modified());
}

TEST_F(SkinnedControlTest, MaskEditValidatesOnLeavingAndEscapeRestores) {
    TMaskForm f("000;0;_");
    f.Edit->SetMaskedText("9");
    EXPECT_EQ(f.Edit->EditText(), "9__");
    f.Edit->Perform(CM_EXIT, 0, 0);
    f.Edit->Perform(CM_ENTER, 0, 0);
    Key('1', U'1');
    Key('2', U'2');
    EXPECT_EQ(f.Edit->Text(), "12") << "literals and trailing blanks are not in the value";
    EXPECT_THROW(f.Edit->Perform(CM_EXIT, 0, 0), EDBEditError);
    EXPECT_EQ(f.Edit->CaretPosition(), 2) << "the caret goes to the empty required position";
    EXPECT_EQ(f.Edit->EditText(), "12_") << "the text stays as typed";
    try {
        f.Edit->ValidateEdit();
        ADD_FAILURE() << "no error";
    } catch (const EDBEditError& E) {
        EXPECT_EQ(E.Message(), "Invalid input value.  Use escape key to abandon changes");
    }
    Key(VK_ESCAPE, U'\x1b');
    EXPECT_EQ(f.Edit->EditText(), "9__") << "Escape restores the value from entering";
    EXPECT_FALSE(f.Edit->Modified());
}

TEST_F(SkinnedControlTest, MaskEditUpperCaseDeleteOnLiteralAndPaste) {
    TMaskForm f(">LL-00;1;_");
    Key('A', U'a');
    Key('B', U'b');
    EXPECT_EQ(f.Edit->EditText(), "AB-__");
    SendMessage(f.Edit->Handle(), EM_SETSEL, 2, 3);
    Key(VK_DELETE);
    int s = 0, e = 0;
    f.Sel(s, e);
    EXPECT_EQ(f.Edit->EditText(), "AB-__") << "Delete on a literal only moves the caret";
    EXPECT_EQ(s, 3);
    // Paste: characters the mask refuses become blanks, literals stay.
    f.Other->SetText("x1y");
    f.Other->SelectAll();
    f.Other->CopyToClipboard();
    SendMessage(f.Edit->Handle(), EM_SETSEL, 0, 5);
    f.Edit->PasteFromClipboard();
    EXPECT_EQ(f.Edit->EditText(), "X_-__");
}

TEST_F(SkinnedControlTest, MaskEditWithoutMaskIsAnOrdinaryEditAndMaskChangesKeepTheValue) {
    TMaskForm f("");
    EXPECT_FALSE(f.Edit->IsMasked());
    Key('Q', U'q');
    Key('1', U'1');
    EXPECT_EQ(f.Edit->Text(), "q1");
    f.Edit->SetMaskedText("1234");
    f.Edit->SetEditMask("00-00;1;_");
    EXPECT_EQ(f.Edit->EditText(), "12-34");
    EXPECT_EQ(f.Edit->Text(), "12-34");
    f.Edit->SetEditMask("");
    EXPECT_EQ(f.Edit->EditText(), "1234");
    EXPECT_EQ(f.Edit->MaxLength(), 0);
}
