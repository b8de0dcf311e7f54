#include <gtest/gtest.h>

#include <random>

#include "LangTestComponents.h"
#include "LangTestUtil.h"
#include "foundation/BuiltInForms.h"
#include "foundation/FSClasses.h"
#include "foundation/FormXML.h"
#include "foundation/XFormReader.h"

void RegisterLangTestForms();

namespace {
class XFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterLtClasses();
        RegisterLangTestForms();
    }
    std::string Xfm(const std::string& Body) {
        return "<?xml version=\"1.0\"?>\n<xform>" + Body + "</xform>";
    }
    std::string ErrorOf(const std::string& Body) {
        Folder.Write("TLtForm.xfm", Xfm(Body));
        TLtForm f(nullptr);
        try {
            ReadXFormFile(Folder.Path("TLtForm.xfm"), &f);
        } catch (const Exception& e) {
            return e.Message();
        }
        return "";
    }
    TTempProgramFolder Folder;
};

TLtControl* Ctl(TComponent* Form, const char* Name) {
    return dynamic_cast<TLtControl*>(Form->FindComponent(Name));
}
} // namespace

// Built-in form → binary stream → XML (form mode) → ".xfm" → the same components and values.
TEST_F(XFormTest, RoundTripFromTheBuiltInForm) {
    const TBuiltInForm* bf = FindBuiltInForm("TLTFORM");
    ASSERT_NE(nullptr, bf);
    TLtForm direct(nullptr);
    {
        TTempMemoryStream s(bf->Data, static_cast<int64_t>(bf->Size));
        TReader r(&s);
        r.ReadRootComponent(&direct);
    }
    TTempMemoryStream s(bf->Data, static_cast<int64_t>(bf->Size));
    std::string xml = FormStreamToXMLText(s, TFormXMLMode::Form);
    Folder.Write("TLtForm.xfm", Xfm(xml));
    direct.SetName("");
    TLtForm f(nullptr);
    std::string file;
    LtLoaded().clear();
    ASSERT_TRUE(LoadXFormComponent(&f, nullptr, "", file));
    // Each component after the components read inside it, as the binary reader does.
    EXPECT_EQ((std::vector<std::string>{"MainForm", "btnOK", "lvTasks", "Panel1", "lblEmpty"}), LtLoaded());
    EXPECT_FALSE(f.ComponentState().Contains(csLoading));
    EXPECT_EQ(Folder.Path("TLtForm.xfm"), file);
    EXPECT_EQ("MainForm", f.Name());
    // The conversion writes every line break as one "&#10;".
    EXPECT_EQ("Video & \"Converter\"\nit's", f.FCaption);
    EXPECT_EQ("Video & \"Converter\"\r\nit's", direct.FCaption);
    EXPECT_EQ(8, f.FLeft);
    EXPECT_EQ(0.5, f.FRatio);
    EXPECT_EQ(1.5f, f.FScale); // the letter mark of a single value is read back
    EXPECT_EQ(12345678901LL, f.FBig);
    EXPECT_FALSE(f.FVisible);
    EXPECT_EQ(ltclRed, f.FColor);
    ASSERT_EQ(direct.ComponentCount(), f.ComponentCount());
    for (int32_t i = 0; i < f.ComponentCount(); ++i) {
        auto* a = dynamic_cast<TLtControl*>(direct.Components(i));
        auto* b = dynamic_cast<TLtControl*>(f.Components(i));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->Name(), b->Name());
        EXPECT_EQ(a->FCaption, b->FCaption);
        EXPECT_EQ(a->FHint, b->FHint);
        EXPECT_EQ(a->FLeft, b->FLeft);
        EXPECT_EQ(a->FFont->FSize, b->FFont->FSize);
        auto parent = [](TLtControl* c, TComponent* root) {
            return c->FParent == root ? std::string("<root>") : c->FParent ? c->FParent->Name() : "";
        };
        EXPECT_EQ(parent(a, &direct), parent(b, &f));
    }
    EXPECT_EQ(f.btnOK, f.FindComponent("btnOK"));
    TLtControl* lv = Ctl(&f, "lvTasks");
    EXPECT_EQ(f.btnOK, lv->FBuddy);
    EXPECT_TRUE(f.btnOK->FOnClick.Assigned());
    // The conversion's list and collection elements are read back.
    TLtControl* directLv = Ctl(&direct, "lvTasks");
    EXPECT_EQ(directLv->FItems->Text(), lv->FItems->Text());
    EXPECT_EQ(directLv->FColumns->Count(), lv->FColumns->Count());
    EXPECT_GT(lv->FItems->Count() + lv->FColumns->Count(), 0);
}

TEST_F(XFormTest, SubObjectsCollectionsStringsAndReferences) {
    Folder.Write(
        "TLtForm.xfm",
        Xfm("<TLtForm Name=\"MainForm\" Caption=\"x\">"
            "<TLtControl Name=\"lvTasks\" Buddy=\"btnLater\" Font.Size=\"12\">"
            "<Items ClassName=\"TStringList\"><Strings>one\ntwo</Strings></Items>"
            "<Columns ClassName=\"TOwnedCollection\"><item Caption=\"A\"/><item Caption=\"B\" Width=\"$10\"/>"
            "<item/></Columns>"
            "<Hint ValueType=\"String\">from an element</Hint>"
            "<Left>99</Left><Stray/>"
            "</TLtControl>"
            "<TLtControl Name=\"btnLater\"/>"
            "</TLtForm>"));
    TLtForm f(nullptr);
    static_cast<TLtColumn*>(f.FColumns->Add());
    ASSERT_TRUE(ReadXFormFile(Folder.Path("TLtForm.xfm"), &f));
    TLtControl* lv = Ctl(&f, "lvTasks");
    ASSERT_NE(nullptr, lv);
    EXPECT_EQ(2, lv->FItems->Count());
    EXPECT_EQ(3, lv->FColumns->Count());
    EXPECT_EQ(16, static_cast<TLtColumn*>(lv->FColumns->Items(1))->FWidth);
    EXPECT_EQ("from an element", lv->FHint);
    EXPECT_EQ(0, lv->FLeft); // a property element without ValueType is ignored
    EXPECT_EQ(12, lv->FFont->FSize);
    EXPECT_EQ(Ctl(&f, "btnLater"), lv->FBuddy);
    EXPECT_EQ(&f, lv->FParent);
}

// A dotted element without a value type names no list data: it is left out, not read as empty
// text; an element with a value type of no known kind still carries its property's text.
TEST_F(XFormTest, DottedElementsWithoutAValueTypeAreIgnoredUnknownValueTypesStillRead) {
    struct TCase {
        const char* Element;
        int Size, Left;
        const char* Hint;
    };
    const TCase cases[] = {
        {"<Font.Size>12</Font.Size>", 8, 0, ""},
        {"<Font.Size ValueType=\"Integer\">12</Font.Size>", 12, 0, ""},
        {"<Left ValueType=\"Whatever\">5</Left>", 8, 5, ""},
        {"<Hint ValueType=\"Null\">plain</Hint>", 8, 0, "plain"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Element);
        Folder.Write("TLtForm.xfm", Xfm(std::string("<TLtForm Name=\"MainForm\" Caption=\"from file\">"
                                                    "<TLtControl Name=\"btnOK\" Caption=\"OK\">") +
                                        c.Element + "</TLtControl></TLtForm>"));
        TLtForm f(nullptr);
        std::string file;
        bool used = false;
        EXPECT_NO_THROW(used = LoadXFormComponent(&f, nullptr, "", file));
        EXPECT_TRUE(used);
        EXPECT_EQ("from file", f.FCaption);
        TLtControl* ok = Ctl(&f, "btnOK");
        if (!ok) {
            ADD_FAILURE() << "btnOK was not read";
            continue;
        }
        EXPECT_EQ("OK", ok->FCaption);
        EXPECT_EQ(c.Size, ok->FFont->FSize);
        EXPECT_EQ(c.Left, ok->FLeft);
        EXPECT_EQ(c.Hint, ok->FHint);
    }
}

TEST_F(XFormTest, RootsAndFolders) {
    Folder.Write("TLtForm.xfm", "<XFORM><TLtForm Name=\"MainForm\" Caption=\"upper\"/></XFORM>");
    TLtForm f(nullptr);
    EXPECT_TRUE(ReadXFormFile(Folder.Path("TLtForm.xfm"), &f));
    EXPECT_EQ("upper", f.FCaption);
    Folder.Write("TLtForm.xfm", "<form><TLtForm Name=\"MainForm\" Caption=\"no\"/></form>");
    EXPECT_FALSE(ReadXFormFile(Folder.Path("TLtForm.xfm"), &f));
    Folder.Write("TLtForm.xfm", "<xform><TLtForm");
    EXPECT_FALSE(ReadXFormFile(Folder.Path("TLtForm.xfm"), &f));
    EXPECT_FALSE(ReadXFormFile(Folder.Path("missing.xfm"), &f));
    EXPECT_EQ("upper", f.FCaption);

    // Only the program folder and its "xforms" folder are read.
    Folder.Write("xforms/TLtForm.xfm", Xfm("<TLtForm Name=\"MainForm\" Caption=\"sub\"/>"));
    Folder.Write("elsewhere/TLtForm.xfm", Xfm("<TLtForm Name=\"MainForm\" Caption=\"evil\"/>"));
    std::string file;
    TLtForm g(nullptr);
    EXPECT_FALSE(LoadXFormComponent(&g, nullptr, Folder.Path("elsewhere"), file));
    EXPECT_FALSE(LoadXFormComponent(&g, nullptr, Folder.Path("xforms/../elsewhere"), file));
    EXPECT_TRUE(LoadXFormComponent(&g, nullptr, Folder.Path("xforms"), file));
    EXPECT_EQ("sub", g.FCaption);
}

TComponent* GFirstForm = nullptr;
TComponent* FindFirstForm(std::string_view n) {
    return GFirstForm && SameText(GFirstForm->Name(), n) ? GFirstForm : nullptr;
}

TEST_F(XFormTest, SecondInstanceGetsAUniqueName) {
    RegisterFindGlobalComponentProc(&FindFirstForm);
    Folder.Write("TLtForm.xfm", Xfm("<TLtForm Name=\"MainForm\"/>"));
    TLtForm a(nullptr), b(nullptr);
    ASSERT_TRUE(ReadXFormFile(Folder.Path("TLtForm.xfm"), &a));
    GFirstForm = &a;
    ASSERT_TRUE(ReadXFormFile(Folder.Path("TLtForm.xfm"), &b));
    EXPECT_EQ("MainForm", a.Name());
    EXPECT_EQ("MainForm_1", b.Name());
    GFirstForm = nullptr;
    UnRegisterFindGlobalComponentProc(&FindFirstForm);
}

TEST_F(XFormTest, ErrorsCarryTheReadersMessages) {
    struct TCase {
        const char* Body;
        const char* Message;
    };
    const TCase cases[] = {
        {"<TLtForm Name=\"F\"><TLtControl Name=\"btnOK\" OnClick=\"NoSuchMethod\"/></TLtForm>",
         "Error reading btnOK.OnClick: Invalid property value"},
        {"<TLtForm Name=\"F\"><TLtControl Name=\"c\" Nope.Size=\"1\"/></TLtForm>",
         "Error reading c.Nope.Size: Property Nope does not exist"},
        {"<TLtForm Name=\"F\"><TLtControl Name=\"c\" Caption.Size=\"1\"/></TLtForm>",
         "Error reading c.Caption.Size: Invalid property path"},
        {"<TLtForm Name=\"F\"><TLtControl Name=\"c\" Visible=\"Maybe\"/></TLtForm>",
         "Error reading c.Visible: Invalid property value"},
        {"<TLtForm Name=\"F\"><TLtControl Name=\"c\" Columns=\"x\"/></TLtForm>",
         "Error reading c.Columns: Property is read-only"},
        {"<TLtForm Name=\"F\"><TNoSuchClass Name=\"c\"/></TLtForm>", "Class TNoSuchClass not found"},
        {"<TLtForm Name=\"F\"><TLtControl Name=\"c\" FilerFlags=\"inline\" ChildPos=\"2\"/></TLtForm>", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Message, ErrorOf(c.Body)) << c.Body;
}

TEST_F(XFormTest, SetsAndRawBytes) {
    Folder.Write("TLtForm.xfm", Xfm("<TLtForm Name=\"F\" Font.Style=\"[fsBold]\">"
                                    "<TLtControl Name=\"a\" Font.Style=\"fsBold, fsItalic\">"
                                    "<Blob>  0A 0b\n      FF\u0100 7\n0 zz 11</Blob></TLtControl>"
                                    "</TLtForm>"));
    TLtForm f(nullptr);
    ASSERT_TRUE(ReadXFormFile(Folder.Path("TLtForm.xfm"), &f));
    EXPECT_EQ(TLtFontStyles({ltfsBold}), f.FFont->FStyle);
    TLtControl* a = Ctl(&f, "a");
    EXPECT_EQ(TLtFontStyles({ltfsBold, ltfsItalic}), a->FFont->FStyle);
    EXPECT_EQ(std::string("\x0a\x0b\xff\x70", 4), a->FBlob);
    EXPECT_EQ("Error reading a.Font.Style: Invalid property value",
              ErrorOf("<TLtForm Name=\"F\"><TLtControl Name=\"a\" Font.Style=\"[fsHeavy]\"/></TLtForm>"));
}

// Random damage to a form file: read, refused or an error raised, never a crash.
TEST_F(XFormTest, DamagedFilesFailCleanly) {
    std::string seed = Xfm("<TLtForm Name=\"F\" Caption=\"c\" Left=\"3\"><TLtControl Name=\"a\" Buddy=\"b\" "
                           "Font.Style=\"[fsBold]\"><Columns ClassName=\"x\"><item Caption=\"1\"/></Columns>"
                           "<Blob>0A0B</Blob><Hint ValueType=\"String\">h</Hint></TLtControl>"
                           "<TLtControl Name=\"b\"/></TLtForm>");
    std::mt19937 rng(11);
    for (int i = 0; i < 400; ++i) {
        std::string s = seed;
        for (int k = 0; k < 3; ++k)
            s[rng() % s.size()] = "<>\"=/ aZ.[]0"[rng() % 13];
        Folder.Write("TLtForm.xfm", s);
        TLtForm f(nullptr);
        try {
            ReadXFormFile(Folder.Path("TLtForm.xfm"), &f);
        } catch (const Exception&) {
        }
    }
}

// Every class of the chain has its file, the base class first.
TEST_F(XFormTest, ClassChainFiles) {
    Folder.Write("TLtControl.xfm", Xfm("<TLtControl Name=\"Base\" Caption=\"base\" Hint=\"base hint\"/>"));
    Folder.Write("TLtForm.xfm", Xfm("<TLtForm Name=\"Derived\" Hint=\"own hint\"/>"));
    TLtForm f(nullptr);
    std::string file;
    ASSERT_TRUE(LoadXFormComponent(&f, nullptr, "", file));
    EXPECT_EQ("base", f.FCaption);
    EXPECT_EQ("own hint", f.FHint);
    EXPECT_EQ("Derived", f.Name());
    EXPECT_EQ(Folder.Path("TLtForm.xfm"), file);
    // Below the root ancestor nothing is read.
    TLtForm g(nullptr);
    file.clear();
    ASSERT_TRUE(LoadXFormComponent(&g, TLtControl::StaticClassInfo(), "", file));
    EXPECT_EQ("", g.FCaption);
    EXPECT_EQ("own hint", g.FHint);
}
