#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "TestComponents.h"
#include "rtl/SysUtils.h"

namespace {
// Builds a form whose first control refers to one created after it.
TTestForm* MakeForm() {
    RegisterTestClasses();
    auto* form = new TTestForm(nullptr);
    form->SetName("MainForm");
    auto* b = new TTestButton(form);
    b->SetName("Button1");
    b->FLeft = -70000;
    b->FColor = tclRed;
    b->FVisible = false;
    b->FAlign = taClient;
    b->FAccel = 'k';
    b->FRatio = 1.0 / 3.0;
    b->FScale = 2.5f;
    b->FPrice = 12.3456;
    b->FStamp = 45000.75;
    b->FCaption = "Caf\xC3\xA9 & more";
    b->FHint = std::string(300, 'h');
    b->FSecret = "not stored";
    b->FBig = int64_t(-1) << 40;
    b->FFont->FName = "Mono";
    b->FFont->FSize = 12;
    b->FFont->FStyle = {tfsBold, tfsItalic};
    b->FDefault = true;
    b->SetTag(300);
    b->FOnClick = MakeEvent<&TTestForm::ButtonClick>(form);
    b->FItems->SetText("first\nsecond");
    b->FData = std::string("\x00\x01\xFF", 3);
    auto* i1 = static_cast<TTestItem*>(b->FColumns->Add());
    i1->FCaption = "Name";
    i1->FWidth = 120;
    static_cast<TTestItem*>(b->FColumns->Add())->FCaption = "Size";
    auto* panel = new TTestControl(form);
    panel->SetName("Panel");
    b->SetBuddy(panel);
    panel->SetBuddy(b);
    return form;
}

std::string Write(TComponent* root) {
    TStringStream s;
    TWriter w(&s);
    w.WriteRootComponent(root);
    return s.DataString();
}

TComponent* Read(const std::string& data, TComponent* root = nullptr) {
    TStringStream s(data);
    TReader r(&s);
    return r.ReadRootComponent(root);
}

std::string ReadError(const std::string& data) {
    try {
        std::unique_ptr<TComponent> c(Read(data));
    } catch (const EReadError& e) {
        return e.Message();
    }
    return "(no error)";
}

// A form stream by hand: header, then property bytes, then the lists' ends.
std::string Stream(const std::string& props, const std::string& children = "") {
    std::string s = "TPF0";
    s += '\x09';
    s += "TTestForm";
    s += '\x02';
    s += "F1";
    s += '\0'; // no properties on the form
    s += '\x0C';
    s += "TTestControl";
    s += '\x02';
    s += "C1";
    s += props;
    s += '\0';
    s += '\0';
    s += children;
    s += '\0';
    return s;
}
std::string ShortStr(const std::string& v) {
    return std::string(1, static_cast<char>(v.size())) + v;
}
} // namespace

TEST(FormStreamTest, WrittenFormReadsBackWithEveryKind) {
    std::unique_ptr<TTestForm> original(MakeForm());
    std::string data = Write(original.get());
    ASSERT_EQ(data.substr(0, 4), "TPF0");
    EXPECT_EQ(data.find("not stored"), std::string::npos);

    std::vector<std::string> loaded;
    TTestControl::SharedLog = &loaded;
    std::unique_ptr<TComponent> root(Read(data));
    TTestControl::SharedLog = nullptr;

    auto* form = dynamic_cast<TTestForm*>(root.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name(), "MainForm");
    ASSERT_EQ(form->ComponentCount(), 2);
    auto* b = form->Button1;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Owner(), form);
    EXPECT_EQ(b->ClassName(), "TTestButton");
    EXPECT_EQ(form->Panel, form->Components(1));
    EXPECT_EQ(b->FLeft, -70000);
    EXPECT_EQ(b->FColor, tclRed);
    EXPECT_FALSE(b->FVisible);
    EXPECT_EQ(b->FAlign, taClient);
    EXPECT_EQ(b->FAccel, 'k');
    EXPECT_DOUBLE_EQ(b->FRatio, 1.0 / 3.0);
    EXPECT_EQ(b->FScale, 2.5f);
    EXPECT_DOUBLE_EQ(b->FPrice, 12.3456);
    EXPECT_DOUBLE_EQ(b->FStamp, 45000.75);
    EXPECT_EQ(b->FCaption, "Caf\xC3\xA9 & more");
    EXPECT_EQ(b->FHint, std::string(300, 'h'));
    EXPECT_EQ(b->FSecret, "");
    EXPECT_EQ(b->FBig, int64_t(-1) << 40);
    EXPECT_EQ(b->FFont->FName, "Mono");
    EXPECT_EQ(b->FFont->FSize, 12);
    EXPECT_EQ(b->FFont->FStyle, (TTestFontStyles{tfsBold, tfsItalic}));
    EXPECT_TRUE(b->FDefault);
    EXPECT_EQ(b->Tag(), 300);
    EXPECT_EQ(b->FItems->Text(), "first\r\nsecond\r\n");
    EXPECT_EQ(b->FData, std::string("\x00\x01\xFF", 3));
    ASSERT_EQ(b->FColumns->Count(), 2);
    EXPECT_EQ(static_cast<TTestItem*>(b->FColumns->Items(0))->FCaption, "Name");
    EXPECT_EQ(static_cast<TTestItem*>(b->FColumns->Items(0))->FWidth, 120);
    EXPECT_EQ(static_cast<TTestItem*>(b->FColumns->Items(1))->FWidth, 50);
    // The reference to a component read later, fixed up at the end.
    EXPECT_EQ(b->FBuddy, form->Panel);
    EXPECT_EQ(form->Panel->FBuddy, b);
    // The event is bound to the new form's method by name.
    ASSERT_TRUE(b->FOnClick);
    b->FOnClick(b);
    EXPECT_EQ(form->Clicks, 1);
    EXPECT_EQ(original->Clicks, 0);
    // Loaded once each, root first, after everything was read.
    EXPECT_EQ(loaded, (std::vector<std::string>{"MainForm", "Button1", "Panel"}));
    EXPECT_FALSE(b->ComponentState().Contains(csLoading));
    EXPECT_FALSE(form->ComponentState().Contains(csReading));

    // Writing the read form again gives the same bytes.
    EXPECT_EQ(Write(form), data);
}

TEST(FormStreamTest, DefaultsAreNotWritten) {
    RegisterTestClasses();
    TTestForm form(nullptr);
    form.SetName("F");
    auto* c = new TTestControl(&form);
    c->SetName("C");
    std::string data = Write(&form);
    for (const char* p : {"Color", "Visible", "Align", "Hint", "Caption", "Ratio", "Tag", "Font.Size",
                          "Items", "OnClick", "Buddy", "Big", "Data"})
        EXPECT_EQ(data.find(p), std::string::npos) << p;
    EXPECT_NE(data.find("Left"), std::string::npos); // no default: always written
    EXPECT_NE(data.find("Font.Name"), std::string::npos);
    EXPECT_NE(data.find("Columns"), std::string::npos); // collections are written, even empty
}

TEST(FormStreamTest, ReadIntoGivenRootAndNameIsMadeUnique) {
    std::unique_ptr<TTestForm> original(MakeForm());
    std::string data = Write(original.get());
    static TComponent* global = nullptr;
    global = original.get();
    auto find = [](std::string_view n) -> TComponent* { return SameText(n, "MainForm") ? global : nullptr; };
    RegisterFindGlobalComponentProc(find);
    TTestForm second(nullptr);
    // A form-file reader holds the name space around the stream reader's own hold.
    GlobalNameSpace().BeginWrite();
    Read(data, &second);
    GlobalNameSpace().EndWrite();
    UnRegisterFindGlobalComponentProc(find);
    EXPECT_EQ(second.Name(), "MainForm_1");
    ASSERT_NE(second.Button1, nullptr);
    EXPECT_EQ(second.Button1->FBuddy, second.Panel);
}

TEST(FormStreamTest, ClassesOfPublishedFieldsNeedNoRegistration) {
    RegisterTestClasses();
    ASSERT_EQ(GetClass("TTestLabel"), nullptr);
    TTestForm form(nullptr);
    form.SetName("F");
    (new TTestLabel(&form))->SetName("Label1");
    std::string data = Write(&form);
    std::unique_ptr<TComponent> back(Read(data));
    auto* label = static_cast<TTestForm*>(back.get())->Label1;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->ClassName(), "TTestLabel");
}

TEST(FormStreamTest, SubComponentsStreamWithTheirOwner) {
    RegisterTestClasses();
    TTestForm form(nullptr);
    form.SetName("F");
    auto* combo = new TTestCombo(&form);
    combo->SetName("Combo");
    combo->FInner->FLeft = 17;
    combo->FInner->FCaption = "inside";
    std::string data = Write(&form);
    EXPECT_NE(data.find("Inner.Caption"), std::string::npos);

    std::vector<std::string> loaded;
    TTestControl::SharedLog = &loaded;
    std::unique_ptr<TComponent> back(Read(data));
    TTestControl::SharedLog = nullptr;
    auto* c = dynamic_cast<TTestCombo*>(back->FindComponent("Combo"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FInner->FLeft, 17);
    EXPECT_EQ(c->FInner->FCaption, "inside");
    EXPECT_EQ(back->ComponentCount(), 1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"F", "Combo", "Inner"}));
}

TEST(FormStreamTest, ReferencesAcrossFormsWaitForTheGroup) {
    RegisterTestClasses();
    static std::vector<TComponent*> forms;
    forms.clear();
    auto find = [](std::string_view n) -> TComponent* {
        for (TComponent* f : forms)
            if (SameText(f->Name(), n)) return f;
        return nullptr;
    };
    RegisterFindGlobalComponentProc(find);

    TTestForm a(nullptr), b(nullptr);
    a.SetName("FormA");
    b.SetName("FormB");
    auto* ca = new TTestControl(&a);
    ca->SetName("Link");
    auto* cb = new TTestControl(&b);
    cb->SetName("Target");
    ca->SetBuddy(cb);
    std::string dataA = Write(&a), dataB = Write(&b);
    EXPECT_NE(dataA.find("FormB.Target"), std::string::npos);

    std::vector<std::string> loaded;
    TTestControl::SharedLog = &loaded;
    BeginGlobalLoading();
    TTestForm ra(nullptr), rb(nullptr);
    forms.push_back(&ra);
    Read(dataA, &ra);
    auto* link = static_cast<TTestControl*>(ra.FindComponent("Link"));
    EXPECT_EQ(link->FBuddy, nullptr);
    EXPECT_EQ(PendingFixupCount(), 1u);
    EXPECT_TRUE(loaded.empty());
    forms.push_back(&rb);
    Read(dataB, &rb);
    EXPECT_EQ(PendingFixupCount(), 0u);
    EXPECT_EQ(link->FBuddy, rb.FindComponent("Target"));
    NotifyGlobalLoading();
    EndGlobalLoading();
    TTestControl::SharedLog = nullptr;
    UnRegisterFindGlobalComponentProc(find);
    EXPECT_EQ(loaded, (std::vector<std::string>{"FormA", "Link", "FormB", "Target"}));
}

TEST(FormStreamTest, HandAssembledValuesOfEveryKind) {
    RegisterTestClasses();
    uint8_t ext[10];
    DoubleToExtended(0.5, ext);
    std::string props;
    auto prop = [&](const char* name, const std::string& value) { props += ShortStr(name) + value; };
    prop("Left", std::string("\x03\x34\x12", 3));                                 // vaInt16
    prop("Color", "\x07" + ShortStr("tclBtnFace"));                               // vaIdent through the map
    prop("Ratio", "\x05" + std::string(reinterpret_cast<char*>(ext), 10));        // vaExtended
    prop("Scale", std::string("\x15\x00\x00\x00\x00\x00\x00\xF0\x3F", 9));        // vaDouble 1.0
    prop("Price", std::string("\x10\x10\x27\x00\x00\x00\x00\x00\x00", 9));        // vaCurrency 1.0
    prop("Caption", std::string("\x12\x02\x00\x00\x00\x48\x00\xE9\x00", 9));      // vaWString "Hé"
    prop("Hint", std::string("\x14\x02\x00\x00\x00\xC3\xA9", 7));                 // vaUTF8String
    prop("Secret", std::string("\x0C\x01\x00\x00\x00Z", 6));                      // vaLString
    prop("Big", std::string("\x13\x00\x00\x00\x00\x01\x00\x00\x00", 9));          // vaInt64
    prop("Visible", "\x08");                                                      // vaFalse
    prop("Font.Style", "\x0B" + ShortStr("tfsUnderline") + std::string(1, '\0')); // vaSet
    prop("OnClick", "\x07" + ShortStr("OtherClick"));
    prop("Buddy", "\x0D");                                               // vaNil
    prop("Items.Strings", std::string("\x01\x06\x01x\x06\x01y\x00", 8)); // vaList of strings
    std::unique_ptr<TComponent> root(Read(Stream(props)));
    auto* c = static_cast<TTestControl*>(root->FindComponent("C1"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FLeft, 0x1234);
    EXPECT_EQ(c->FColor, tclBtnFace);
    EXPECT_EQ(c->FRatio, 0.5);
    EXPECT_EQ(c->FScale, 1.0f);
    EXPECT_EQ(c->FPrice, 1.0);
    EXPECT_EQ(c->FCaption, "H\xC3\xA9");
    EXPECT_EQ(c->FHint, "\xC3\xA9");
    EXPECT_EQ(c->FSecret, "Z");
    EXPECT_EQ(c->FBig, int64_t(1) << 32);
    EXPECT_FALSE(c->FVisible);
    EXPECT_EQ(c->FFont->FStyle, TTestFontStyles{tfsUnderline});
    EXPECT_EQ(c->FItems->Count(), 1 + 1);
    c->FOnClick(c);
    EXPECT_EQ(static_cast<TTestForm*>(root.get())->Clicks, 100);
}

TEST(FormStreamTest, ValuesReadWithoutAPropertyType) {
    TStringStream s;
    {
        TWriter w(&s);
        w.WriteSet(TypeInfoOf(static_cast<TTestFontStyles*>(nullptr)), 0b101);
        w.WriteBinary(TStreamProc()); // no writer: empty data
        w.WriteListBegin();
        w.WriteInteger(-129);
        w.WriteInteger(int64_t(1) << 35);
        w.WriteSingle(0.25f);
        w.WriteCurrency(-1.5);
        w.WriteDate(2.0);
        w.WriteDouble(3.5);
        w.WriteWideString("\xE2\x82\xAC");
        w.WriteIdent("nil");
        w.WriteListEnd();
    }
    s.SetPosition(0);
    TReader r(&s);
    EXPECT_EQ(r.ReadSetNames(), (std::vector<std::string>{"tfsBold", "tfsUnderline"}));
    EXPECT_EQ(r.ReadBinary(), "");
    r.ReadListBegin();
    EXPECT_EQ(r.NextValue(), vaInt16);
    EXPECT_EQ(r.ReadInteger(), -129);
    EXPECT_EQ(r.NextValue(), vaInt64);
    EXPECT_EQ(r.ReadInt64(), int64_t(1) << 35);
    EXPECT_EQ(r.NextValue(), vaSingle);
    EXPECT_EQ(r.ReadSingle(), 0.25f);
    EXPECT_EQ(r.NextValue(), vaCurrency);
    EXPECT_EQ(r.ReadCurrency(), -1.5);
    EXPECT_EQ(r.NextValue(), vaDate);
    EXPECT_EQ(r.ReadDate(), 2.0);
    EXPECT_EQ(r.NextValue(), vaDouble);
    EXPECT_EQ(r.ReadDouble(), 3.5);
    EXPECT_EQ(r.NextValue(), vaWString);
    EXPECT_EQ(r.ReadString(), "\xE2\x82\xAC");
    EXPECT_EQ(r.ReadIdent(), "nil");
    EXPECT_TRUE(r.EndOfList());
    r.ReadListEnd();
    EXPECT_THROW(r.ReadValue(), EReadError);
}

TEST(FormStreamTest, PrefixFlagsOfChildren) {
    RegisterTestClasses();
    // Child position 3 and inline: flags byte $F6, then the position as an integer value.
    std::string s = Stream("");
    size_t at = s.find('\x0C');
    s.insert(at, std::string("\xF6\x02\x03", 3));
    std::unique_ptr<TComponent> root(Read(s));
    auto* form = static_cast<TTestForm*>(root.get());
    ASSERT_EQ(form->ChildOrders.size(), 1u);
    EXPECT_EQ(form->ChildOrders[0], (std::pair<std::string, int32_t>{"C1", 3}));
    EXPECT_TRUE(form->FindComponent("C1")->ComponentState().Contains(csInline));
    // An inherited child must already exist.
    std::string inherited = Stream("");
    inherited.insert(inherited.find('\x0C'), 1, '\xF1');
    EXPECT_EQ(ReadError(inherited), "Ancestor for 'C1' not found");
}

TEST(FormStreamTest, ExtendedFloatsConvert) {
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -2.5,
                             1e300,
                             -1e-300,
                             4.9e-324,
                             1.0 / 3.0,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::max()};
    for (double v : values) {
        uint8_t ext[10];
        DoubleToExtended(v, ext);
        double back = ExtendedToDouble(ext);
        EXPECT_EQ(back, v);
        EXPECT_EQ(std::signbit(back), std::signbit(v));
    }
    uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}; // 1.0 as the framework stores it
    EXPECT_EQ(ExtendedToDouble(one), 1.0);
    uint8_t nan[10];
    DoubleToExtended(std::nan(""), nan);
    EXPECT_TRUE(std::isnan(ExtendedToDouble(nan)));
    uint8_t huge[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F}; // beyond a double
    EXPECT_TRUE(std::isinf(ExtendedToDouble(huge)));
}

TEST(FormStreamTest, MalformedStreamsRaiseReadError) {
    RegisterTestClasses();
    const std::string bigLen = std::string("\x0C\xFF\xFF\xFF\x7F", 5) + "abc";
    struct Case {
        std::string Data;
        std::string Message;
    } cases[] = {
        {"", "Invalid stream format"},
        {"TPF1" + Stream("").substr(4), "Invalid stream format"},
        {Stream(ShortStr("Bogus") + std::string("\x02\x01", 2)),
         "Error reading C1.Bogus: Property Bogus does not exist"},
        {Stream(ShortStr("Left") + std::string("\x63", 1)), "Error reading C1.Left: Invalid property value"},
        {Stream(ShortStr("Caption") + bigLen), "Error reading C1.Caption: Stream read error"},
        {Stream(ShortStr("Align") + "\x07" + ShortStr("taNowhere")),
         "Error reading C1.Align: Invalid property value"},
        {Stream(ShortStr("Color") + "\x07" + ShortStr("clNothing")),
         "Error reading C1.Color: Invalid property value"},
        {Stream(ShortStr("OnClick") + "\x07" + ShortStr("NoSuchMethod")),
         "Error reading C1.OnClick: Invalid property value"},
        {Stream(ShortStr("OnClick") + "\x07" + ShortStr("WrongShape")),
         "Error reading C1.OnClick: Invalid property value"},
        {Stream(ShortStr("ItemCount") + std::string("\x02\x01", 2)),
         "Error reading C1.ItemCount: Property is read-only"},
        {Stream(ShortStr("Left.X") + std::string("\x02\x01", 2)),
         "Error reading C1.Left.X: Invalid property path"},
        {Stream(ShortStr("Columns") + std::string("\x02\x01", 2)),
         "Error reading C1.Columns: Property is read-only"},
        {Stream(ShortStr("Buddy") + "\x07" + ShortStr("Nobody")),
         "(no error)"}, // waits as a pending reference
        {Stream(""), "(no error)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadError(c.Data), c.Message) << c.Message;
    RemoveFixupReferences(nullptr, "");

    std::string unknownClass = Stream("");
    unknownClass.replace(unknownClass.find("TTestControl"), 12, "TTestXontrol");
    EXPECT_EQ(ReadError(unknownClass), "Class TTestXontrol not found");

    // Lists nested past any sane depth.
    std::string deep = ShortStr("Items.Strings") + std::string(5000, '\x01');
    EXPECT_EQ(ReadError(Stream(deep)), "Error reading C1.Items.Strings: Invalid property value");
    std::string deepSkip = ShortStr("Bogus") + std::string(5000, '\x01');
    EXPECT_EQ(ReadError(Stream(deepSkip)), "Error reading C1.Bogus: Invalid stream format");
}

TEST(FormStreamTest, EveryTruncationRaisesReadError) {
    std::unique_ptr<TTestForm> original(MakeForm());
    std::string data = Write(original.get());
    for (size_t n = 0; n < data.size(); ++n) {
        try {
            std::unique_ptr<TComponent> c(Read(data.substr(0, n)));
            ADD_FAILURE() << "read " << n << " bytes without error";
        } catch (const EReadError&) {
        }
    }
}

TEST(FormStreamTest, OnErrorSkipsABadProperty) {
    RegisterTestClasses();
    struct TErrorSink : TObject {
        std::vector<std::string> Messages;
        void Handle(TReader*, const std::string& m, bool& handled) {
            Messages.push_back(m);
            handled = true;
        }
    } sink;
    TStringStream s(Stream(ShortStr("Bogus") + "\x06" + ShortStr("x") + ShortStr("Left") + "\x02\x05"));
    TReader r(&s);
    r.OnError = MakeEvent<&TErrorSink::Handle>(&sink);
    std::unique_ptr<TComponent> root(r.ReadRootComponent(nullptr));
    EXPECT_EQ(sink.Messages,
              (std::vector<std::string>{"Error reading C1.Bogus: Property Bogus does not exist"}));
    EXPECT_EQ(static_cast<TTestControl*>(root->FindComponent("C1"))->FLeft, 5);
}

TEST(FormStreamTest, MutatedStreamsNeverCrash) {
    std::unique_ptr<TTestForm> original(MakeForm());
    const std::string seed = Write(original.get());
    std::mt19937 rng(20240611);
    int ok = 0, failed = 0;
    for (int iter = 0; iter < 3000; ++iter) {
        std::string data = seed;
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = rng() % data.size();
            switch (rng() % 4) {
            case 0:
                data[at] = static_cast<char>(rng());
                break;
            case 1:
                data[at] = static_cast<char>(data[at] ^ (1 << (rng() % 8)));
                break;
            case 2:
                data.erase(at, 1 + rng() % 8);
                break;
            case 3:
                data.insert(at, 1, static_cast<char>(rng() % 23));
                break;
            }
            if (data.empty()) data = "T";
        }
        try {
            std::unique_ptr<TComponent> c(Read(data));
            ++ok;
        } catch (const EReadError&) {
            ++failed;
        }
    }
    RemoveFixupReferences(nullptr, "");
    EXPECT_GT(failed, 0);
    EXPECT_EQ(ok + failed, 3000);
}
