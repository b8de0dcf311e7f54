#include <gtest/gtest.h>

#include <memory>

#include "TestComponents.h"
#include "rtl/SysUtils.h"

namespace {
std::vector<std::string> Names(const TClassInfo* c) {
    std::vector<std::string> v;
    for (const TPropInfo* p : GetPropList(c))
        v.push_back(p->Name);
    return v;
}
} // namespace

TEST(TypInfoTest, ClassInfoChainAndFactory) {
    const TClassInfo* c = TTestButton::StaticClassInfo();
    EXPECT_STREQ(c->Name, "TTestButton");
    EXPECT_EQ(c->Parent, TTestControl::StaticClassInfo());
    EXPECT_TRUE(c->InheritsFrom(TComponent::StaticClassInfo()));
    EXPECT_FALSE(TComponent::StaticClassInfo()->InheritsFrom(c));
    TTestForm owner(nullptr);
    TObject* obj = c->Create(&owner);
    auto* b = dynamic_cast<TTestButton*>(obj);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Owner(), &owner);
    EXPECT_EQ(b->ClassName(), "TTestButton");
    EXPECT_TRUE(b->InheritsFrom<TTestControl>());
    std::unique_ptr<TObject> plain(TPersistent::StaticClassInfo()->Create(nullptr));
    EXPECT_NE(dynamic_cast<TPersistent*>(plain.get()), nullptr);
    EXPECT_EQ(TObject::StaticClassInfo()->Create, nullptr);
    // b is owned: freed with the owner.
}

TEST(TypInfoTest, PropListIsBaseFirstInDeclarationOrder) {
    std::vector<std::string> expected = {"Name",    "Tag",    "Left",      "Color",  "Visible", "Align",
                                         "Accel",   "Ratio",  "Scale",     "Price",  "Stamp",   "Caption",
                                         "Hint",    "Secret", "Big",       "Font",   "Buddy",   "OnClick",
                                         "Columns", "Items",  "ItemCount", "Default"};
    EXPECT_EQ(Names(TTestButton::StaticClassInfo()), expected);
    EXPECT_EQ(GetPropInfo(TTestButton::StaticClassInfo(), "left")->Name, "Left");
    EXPECT_EQ(GetPropInfo(TTestControl::StaticClassInfo(), "Default"), nullptr);
}

TEST(TypInfoTest, EveryKindByName) {
    RegisterTestColors();
    TTestForm form(nullptr);
    auto* b = new TTestButton(&form);
    auto* other = new TTestControl(&form);

    struct Kind {
        const char* Name;
        TTypeKind Kind;
    } kinds[] = {{"Left", tkInteger},        {"Accel", tkChar},         {"Align", tkEnumeration},
                 {"Visible", tkEnumeration}, {"Font.Style", tkSet},     {"Ratio", tkFloat},
                 {"Caption", tkLString},     {"Buddy", tkClass},        {"OnClick", tkMethod},
                 {"Big", tkInt64},           {"Default", tkEnumeration}};
    for (const Kind& k : kinds) {
        TObject* target = nullptr;
        const TPropInfo* p = nullptr;
        ASSERT_TRUE(FindPropPath(b, k.Name, target, p)) << k.Name;
        EXPECT_EQ(p->Kind(), k.Kind) << k.Name;
    }

    SetOrdProp(b, "Left", 42);
    SetOrdProp(b, "Accel", 'x');
    SetEnumProp(b, "Align", "taClient");
    SetEnumProp(b, "Visible", "False");
    SetSetProp(b, "Font.Style", "[tfsBold, tfsUnderline]");
    SetFloatProp(b, "Ratio", 1.25);
    SetFloatProp(b, "Scale", 0.5);
    SetStrProp(b, "Caption", "Hello");
    SetStrProp(b, "Font.Name", "Serif");
    SetObjectProp(b, "Buddy", other);
    SetInt64Prop(b, "Big", int64_t(1) << 40);
    SetOrdProp(b, "Default", 1); // inherited list, own property
    SetOrdProp(b, "Tag", 7);     // property of the base class
    SetMethodProp(b, "OnClick", MethodByName(&form, "ButtonClick"));

    EXPECT_EQ(b->FLeft, 42);
    EXPECT_EQ(GetOrdProp(b, "Left"), 42);
    EXPECT_EQ(GetOrdProp(b, "Accel"), 'x');
    EXPECT_EQ(GetEnumProp(b, "Align"), "taClient");
    EXPECT_EQ(GetEnumProp(b, "Visible"), "False");
    EXPECT_FALSE(b->FVisible);
    EXPECT_EQ(GetSetProp(b, "Font.Style"), "[tfsBold,tfsUnderline]");
    EXPECT_TRUE(b->FFont->FStyle.Contains(tfsUnderline));
    EXPECT_EQ(GetFloatProp(b, "Ratio"), 1.25);
    EXPECT_EQ(GetFloatProp(b, "Scale"), 0.5);
    EXPECT_EQ(GetStrProp(b, "Caption"), "Hello");
    EXPECT_EQ(GetStrProp(b, "font.name"), "Serif");
    EXPECT_EQ(GetObjectProp(b, "Buddy"), other);
    EXPECT_EQ(GetInt64Prop(b, "Big"), int64_t(1) << 40);
    EXPECT_TRUE(b->FDefault);
    EXPECT_EQ(b->Tag(), 7);
    ASSERT_TRUE(b->FOnClick);
    b->FOnClick(b);
    EXPECT_EQ(form.Clicks, 1);
    EXPECT_EQ(form.LastSender, b);
    EXPECT_EQ(form.MethodName(GetMethodProp(b, "OnClick").Code), "ButtonClick");
}

TEST(TypInfoTest, AccessErrors) {
    TTestForm form(nullptr);
    auto* b = new TTestButton(&form);
    struct Case {
        std::function<void()> Call;
        const char* Message;
    } cases[] = {
        {[&] { SetOrdProp(b, "Bogus", 1); }, "Property Bogus does not exist"},
        {[&] { SetStrProp(b, "Bogus.Name", "x"); }, "Property Bogus does not exist"},
        {[&] { SetOrdProp(b, "Left.Size", 1); }, "Invalid property path"},
        {[&] { SetOrdProp(b, "Buddy.Left", 1); }, "Invalid property path"}, // nil object
        {[&] { SetOrdProp(b, "ItemCount", 1); }, "Property is read-only"},
        {[&] { SetEnumProp(b, "Align", "taBottom"); }, "Invalid property value"},
        {[&] { SetSetProp(b, "Font.Style", "[tfsBold,tfsStrike]"); }, "Invalid property value"},
        {[&] { SetObjectProp(b, "Buddy", &form); }, "Invalid property value"},
        {[&] { SetMethodProp(b, "OnClick", MethodByName(&form, "WrongShape")); }, "Invalid property value"},
        {[&] { GetStrProp(b, "Left"); }, "Invalid property type: Integer"},
    };
    for (const Case& c : cases) {
        try {
            c.Call();
            ADD_FAILURE() << c.Message;
        } catch (const EPropertyError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    SetSetProp(b, "Font.Style", "tfsItalic, tfsBold"); // brackets may be left out
    EXPECT_EQ(b->FFont->FStyle, (TTestFontStyles{tfsBold, tfsItalic}));
}

TEST(TypInfoTest, StoredFlagsAndFunctions) {
    TTestControl c(nullptr);
    EXPECT_FALSE(IsStoredProp(&c, GetPropInfo(&c, "Hint")));
    c.FHint = "x";
    EXPECT_TRUE(IsStoredProp(&c, GetPropInfo(&c, "Hint")));
    EXPECT_FALSE(IsStoredProp(&c, GetPropInfo(&c, "Secret")));
    EXPECT_FALSE(IsStoredProp(&c, GetPropInfo(&c, "Name")));
    EXPECT_TRUE(IsStoredProp(&c, GetPropInfo(&c, "Left")));
}

TEST(TypInfoTest, IdentifierMapsPerIntegerType) {
    RegisterTestColors();
    int32_t v = 0;
    EXPECT_TRUE(TypeIdentToInt(TestColorType(), "TCLRED", v));
    EXPECT_EQ(v, tclRed);
    std::string s;
    EXPECT_TRUE(TypeIntToIdent(TestColorType(), tclBtnFace, s));
    EXPECT_EQ(s, "tclBtnFace");
    EXPECT_FALSE(TypeIntToIdent(TestColorType(), 12345, s));
    EXPECT_FALSE(TypeIdentToInt(TypeInfoOf(static_cast<int32_t*>(nullptr)), "tclRed", v));
}

TEST(TypInfoTest, ClassRegistry) {
    RegisterTestClasses();
    RegisterTestClasses(); // the same class twice is fine
    EXPECT_EQ(GetClass("ttestbutton"), TTestButton::StaticClassInfo());
    EXPECT_EQ(GetClass("TNoSuchThing"), nullptr);
    try {
        FindClass("TNoSuchThing");
        FAIL();
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "Class TNoSuchThing not found");
    }
}

TEST(TypInfoTest, PublishedMethodsByName) {
    TTestForm form(nullptr);
    const TMethodCode* code = form.MethodAddress("buttonclick");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code, MethodCode<&TTestForm::ButtonClick>());
    EXPECT_EQ(form.MethodName(code), "ButtonClick");
    EXPECT_EQ(form.MethodAddress("Nothing"), nullptr);
    EXPECT_EQ(form.MethodName(MethodCode<&TTestForm::WrongShape>()), "WrongShape");
    TNotifyEvent e(MethodByName(&form, "OtherClick"));
    ASSERT_TRUE(e);
    e(&form);
    EXPECT_EQ(form.Clicks, 100);
    EXPECT_EQ(e, MakeEvent<&TTestForm::OtherClick>(&form));
}
