#include <gtest/gtest.h>

#include "LangTestComponents.h"
#include "foundation/BuiltInForms.h"
#include "foundation/FSClasses.h"
#include "foundation/FormXML.h"

void RegisterLangTestForms();

namespace {
std::string Convert(TFormXMLMode Mode) {
    RegisterLangTestForms();
    const TBuiltInForm* f = FindBuiltInForm("TLTFORM");
    EXPECT_NE(nullptr, f);
    TTempMemoryStream s(f->Data, static_cast<int64_t>(f->Size));
    return FormStreamToXMLText(s, Mode);
}

// A stream written by hand: one object with a collection whose items carry order values.
std::string OrderedStream() {
    TMemoryStream m;
    TWriter w(&m);
    w.WriteSignature();
    w.WritePrefix({}, 0);
    w.WriteStr("TLtControl");
    w.WriteStr("lv");
    w.WriteStr("Columns");
    w.WriteValue(vaCollection);
    w.WriteInteger(3);
    w.WriteListBegin();
    w.WriteStr("Caption");
    w.WriteString("x");
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteListEnd();
    return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
}
} // namespace

TEST(FormXML, BuiltInFormIsRegisteredByClassName) {
    RegisterLangTestForms();
    const TBuiltInForm* f = FindBuiltInForm("TLtForm");
    ASSERT_NE(nullptr, f);
    EXPECT_TRUE(IsBuiltInFormStream(*f));
    TBuiltInForm bad{"TBAD", reinterpret_cast<const uint8_t*>("XXXX...."), 8};
    TBuiltInForm lower{"xform", f->Data, f->Size};
    EXPECT_FALSE(IsBuiltInFormStream(bad));
    EXPECT_FALSE(IsBuiltInFormStream(lower));
}

TEST(FormXML, LanguageModeKeepsOnlyStrings) {
    std::string x = Convert(TFormXMLMode::Language);
    EXPECT_NE(std::string::npos,
              x.find("<MainForm Caption=\"Video &amp; &quot;Converter&quot;&#10;it&apos;s\">"));
    EXPECT_NE(std::string::npos, x.find("<btnOK Caption=\"OK\" Hint=\"Start\"/>"));
    EXPECT_NE(std::string::npos, x.find("<Items.Strings>a&#10;b&#10;</Items.Strings>"));
    EXPECT_NE(std::string::npos, x.find("<item Caption=\"Name\"/>"));
    EXPECT_NE(std::string::npos, x.find("<lblEmpty/>"));
    EXPECT_EQ(std::string::npos, x.find("Left="));
    EXPECT_EQ(std::string::npos, x.find("Width="));
    EXPECT_NE(std::string::npos, x.find("\r\n"));
    EXPECT_NO_THROW(XmlParseText(x, "x"));
}

TEST(FormXML, FormModeKeepsEveryValue) {
    std::string x = Convert(TFormXMLMode::Form);
    EXPECT_NE(std::string::npos, x.find("<TLtForm Name=\"MainForm\" Left=\"8\" Caption="));
    EXPECT_NE(std::string::npos, x.find("Ratio=\"0.500000000000000000\" Scale=\"1.5s\" Big=\"12345678901\" "
                                        "Visible=\"False\" Color=\"clRed\""));
    EXPECT_NE(std::string::npos, x.find("<TLtControl Name=\"btnOK\" Left=\"8\" Caption=\"OK\" Hint=\"Start\" "
                                        "OnClick=\"ButtonClick\"/>"));
    EXPECT_NE(std::string::npos, x.find("<item Caption=\"Name\" Width=\"120\"/>"));
    EXPECT_NE(std::string::npos, x.find("Font.Size=\"10\" Buddy=\"btnOK\""));
    TXmlDocPtr doc = XmlParseText(x, "x");
    EXPECT_EQ("TLtForm", XmlName(XmlRoot(doc.get())));
}

TEST(FormXML, OrderValuesBecomeAnAttribute) {
    TStringStream s(OrderedStream());
    TXmlDocPtr doc = FormStreamToXML(s, TFormXMLMode::Form);
    xmlNode* item = XmlChild(XmlChild(XmlRoot(doc.get()), "Columns"), "item");
    ASSERT_NE(nullptr, item);
    EXPECT_EQ("3", XmlAttr(item, FormXMLItemOrderAttr));
    EXPECT_EQ("x", XmlAttr(item, "Caption"));
}

TEST(FormXML, BadStreamsRaiseTheReadersErrors) {
    TStringStream noSig("XPF0abc");
    EXPECT_THROW(FormStreamToXMLText(noSig, TFormXMLMode::Form), EReadError);
    std::string bad = OrderedStream();
    bad[bad.find("Caption") + 7] = 0x7F; // an unknown value kind
    TStringStream s(bad);
    try {
        FormStreamToXMLText(s, TFormXMLMode::Form);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ("Error reading lv.Caption: 127", e.Message());
    }
    // Truncations anywhere fail cleanly.
    std::string good = OrderedStream();
    for (size_t n = 0; n < good.size(); ++n) {
        TStringStream t(good.substr(0, n));
        EXPECT_THROW(FormStreamToXMLText(t, TFormXMLMode::Form), Exception);
    }
}
