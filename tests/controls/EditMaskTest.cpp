// The mask engine: parsing, formatting, the Text rules, validation and the editing rules.
#include <gtest/gtest.h>

#include "controls/EditMask.h"
#include "rtl/SysUtils.h"

namespace {
std::u16string U(const char* S) {
    return Utf8ToUtf16(S);
}
std::string A(const std::u16string& S) {
    return Utf16ToUtf8(S);
}
} // namespace

TEST(EditMask, ParsesFieldsDirectivesAndLiterals) {
    struct TCase {
        const char* Mask;
        int MaxChars;
        bool Save;
        char Blank;
        const char* Empty; // the edit text of an empty value
    } cases[] = {
        {"!99/99/00;1;_", 8, true, '_', "__/__/__"},
        {"000;0;_", 3, false, '_', "___"},
        {">LL-00;1;*", 5, true, '*', "**-**"},
        {"\\(999\\) 000;0; ", 9, false, ' ', "(   )    "},
        {"99:99", 5, true, '_', "__:__"},
        {"0;;", 1, true, '_', "_"},       // empty fields keep the defaults
        {"00\\", 3, true, '_', "__\\"},   // a trailing "\" stands for itself
        {">l<l<>l", 3, true, '_', "___"}, // directives take no position
        {"", 0, true, '_', ""},
    };
    for (const TCase& c : cases) {
        TEditMaskEngine m(c.Mask);
        EXPECT_EQ(m.MaxChars(), c.MaxChars) << c.Mask;
        EXPECT_EQ(m.SaveLiterals(), c.Save) << c.Mask;
        EXPECT_EQ(m.Blank(), static_cast<char16_t>(c.Blank)) << c.Mask;
        EXPECT_EQ(A(m.EditTextFromText(u"")), c.Empty) << c.Mask;
    }
    EXPECT_FALSE(TEditMaskEngine("").Masked());
    EXPECT_TRUE(TEditMaskEngine("!99/99/00;1;_").Reverse());
}

TEST(EditMask, TextReadAndWrite) {
    struct TCase {
        const char* Mask;
        const char* EditText;
        const char* Text; // read back
    } reads[] = {
        {"000;0;_", "12_", "12"},
        {"000;1;_", "1_3", "1 3"},
        {"99/99/00;1;_", "12/__/__", "12/  /  "},
        {"!99/99/00;0;_", "__/_5/07", "507"},
        {"LL-00;0;_", "AB-12", "AB12"},
    };
    for (const TCase& c : reads)
        EXPECT_EQ(A(TEditMaskEngine(c.Mask).TextFromEditText(U(c.EditText))), c.Text) << c.Mask;
    struct TWrite {
        const char* Mask;
        const char* Text;
        const char* EditText;
    } writes[] = {
        {"99/99/00;1;_", "12/05/07", "12/05/07"},
        {"99/99/00;1;_", "1205", "12/05/__"}, // missing literals are put in
        {"99/99/00;0;_", "120507", "12/05/07"},
        {"!99/99/00;0;_", "507", "__/_5/07"}, // reversed: an incomplete value ends at the end
        {"000;0;_", "12345", "123"},          // a value longer than the mask is cut
    };
    for (const TWrite& c : writes)
        EXPECT_EQ(A(TEditMaskEngine(c.Mask).EditTextFromText(U(c.Text))), c.EditText)
            << c.Mask << " " << c.Text;
}

TEST(EditMask, ValidateFindsTheFirstEmptyRequiredPosition) {
    struct TCase {
        const char* Mask;
        const char* EditText;
        int Failing;
    } cases[] = {
        {"000;0;_", "12_", 2}, {"000;0;_", "123", -1}, {"999;0;_", "___", -1}, {"00/00;1;_", "12/_4", 3},
        {"0;1;_", " ", 0},     {"C;1;_", " ", -1},     {"LL;1;_", "A", 1}, // a short edit text is empty at
                                                                           // its end
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TEditMaskEngine(c.Mask).Validate(U(c.EditText)), c.Failing) << c.Mask << " " << c.EditText;
}

TEST(EditMask, TypingFillsJumpsAndRefuses) {
    struct TCase {
        const char* Mask;
        const char* EditText;
        int SelStart, SelEnd;
        char Ch;
        TMaskTyped Typed;
        const char* After;
        int Caret;
    } cases[] = {
        // A digit fills the first position and the caret selects the second.
        {"!99/99/00;1;_", "__/__/__", 0, 1, '5', TMaskTyped::Accepted, "5_/__/__", 1},
        // The last position of a group moves over the literal.
        {"!99/99/00;1;_", "5_/__/__", 1, 2, '1', TMaskTyped::Accepted, "51/__/__", 3},
        // A letter in a digit position changes nothing.
        {"99/99/00;1;_", "__/__/__", 0, 1, 'x', TMaskTyped::Refused, "__/__/__", 0},
        // The separator typed at a digit position jumps past the next separator.
        {"99/99/00;1;_", "1_/__/__", 1, 2, '/', TMaskTyped::JumpedLiteral, "1_/__/__", 3},
        // ">" turns letters to upper case, "<" to lower case.
        {">LL<ll;1;_", "____", 0, 1, 'q', TMaskTyped::Accepted, "Q___", 1},
        {">LL<ll;1;_", "QW__", 2, 3, 'Z', TMaskTyped::Accepted, "QWz_", 3},
        // The last position keeps the caret.
        {"000;0;_", "12_", 2, 3, '3', TMaskTyped::Accepted, "123", 2},
        // A wider selection is blanked first.
        {"000;0;_", "123", 0, 3, '9', TMaskTyped::Accepted, "9__", 1},
        // A literal position takes nothing.
        {"00-00;1;_", "12-__", 2, 3, '5', TMaskTyped::Refused, "12-__", 2},
        {"#;1;_", "_", 0, 1, '-', TMaskTyped::Accepted, "-", 0},
        {"A;1;_", "_", 0, 1, '%', TMaskTyped::Refused, "_", 0},
        {"C;1;_", "_", 0, 1, '%', TMaskTyped::Accepted, "%", 0},
    };
    for (const TCase& c : cases) {
        TMaskEditResult r = TEditMaskEngine(c.Mask).Type(U(c.EditText), {c.SelStart, c.SelEnd}, c.Ch);
        EXPECT_EQ(r.Typed, c.Typed) << c.Mask << " " << c.Ch;
        EXPECT_EQ(A(r.Text), c.After) << c.Mask << " " << c.Ch;
        EXPECT_EQ(r.Caret, c.Caret) << c.Mask << " " << c.Ch;
    }
}

TEST(EditMask, DeleteAndBackspace) {
    using K = TEditMaskEngine::TDeleteKey;
    struct TCase {
        const char* EditText;
        int SelStart, SelEnd;
        K Key;
        const char* After;
        int Caret;
    } cases[] = {
        {"12/34/56", 0, 1, K::Backspace, "12/34/56", 0}, // nothing before the first position
        {"12/34/56", 3, 4, K::Backspace, "1_/34/56", 1}, // moves over the literal, then blanks
        {"12/34/56", 2, 3, K::Delete, "12/34/56", 3},    // on a literal only the caret moves
        {"12/34/56", 1, 2, K::Delete, "1_/34/56", 1},
        {"12/34/56", 1, 7, K::Delete, "1_/__/_6", 1}, // literals stay
    };
    TEditMaskEngine m("99/99/99;1;_");
    for (const TCase& c : cases) {
        TMaskEditResult r = m.Delete(U(c.EditText), {c.SelStart, c.SelEnd}, c.Key);
        EXPECT_EQ(A(r.Text), c.After) << c.SelStart << "-" << c.SelEnd;
        EXPECT_EQ(r.Caret, c.Caret) << c.SelStart << "-" << c.SelEnd;
    }
}

TEST(EditMask, PasteTestsEachCharacterAndKeepsLiterals) {
    TEditMaskEngine m("99/99/00;1;_");
    TMaskEditResult r = m.Paste(u"__/__/__", {0, 8}, u"12/05/07");
    EXPECT_EQ(A(r.Text), "12/05/07");
    EXPECT_EQ(r.Typed, TMaskTyped::Accepted);
    r = m.Paste(u"__/__/__", {0, 0}, u"1x0507");
    EXPECT_EQ(A(r.Text), "1_/05/07") << "a refused character becomes a blank";
    EXPECT_EQ(r.Typed, TMaskTyped::Refused);
    EXPECT_EQ(r.Caret, 8);
    r = m.Paste(u"11/11/11", {3, 5}, u"999999");
    EXPECT_EQ(A(r.Text), "11/99/99") << "a clip longer than the mask stops at its end";
}
