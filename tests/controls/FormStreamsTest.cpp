// A form of skinned controls written as a binary form stream and read back both from the stream
// and from its XML form file: pages join their page control, and every value comes back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ControlsFixture.h"
#include "controls/FSComboBox.h"
#include "controls/FSEdit.h"
#include "controls/FSSkinButton.h"
#include "controls/FSSpinEdit.h"
#include "controls/FSTabControl.h"
#include "foundation/FormXML.h"
#include "foundation/XFormReader.h"
#include "rtl/Writer.h"
#include "skin/SkinForm.h"

namespace {

class TPagesForm : public TSkinForm {
    VC_CLASS(TPagesForm, TSkinForm)
public:
    using TSkinForm::TSkinForm;
};
VC_PUBLISH(TPagesForm) {}

class FormStreamsTest : public SkinnedControlTest {
protected:
    void SetUp() override {
        SkinnedControlTest::SetUp();
        for (const TClassInfo* c : {TFSPageControl::StaticClassInfo(), TFSTabSheet::StaticClassInfo(),
                                    TFSComboBox::StaticClassInfo(), TFSEdit::StaticClassInfo(),
                                    TFSSpinEdit::StaticClassInfo(), TFSSkinButton::StaticClassInfo()})
            RegisterClass(c);
    }

    // The model: three pages (the second active), a drop-down list with items, a read-only edit.
    static std::string ModelStream() {
        TPagesForm f(nullptr);
        f.SetName("PagesForm");
        f.SetCaption("Pages");
        auto* pages = new TFSPageControl(&f);
        pages->SetName("Pages");
        pages->SetParent(&f);
        for (const char* n : {"One", "Two", "Three"}) {
            auto* sheet = new TFSTabSheet(&f);
            sheet->SetName(std::string("Sheet") + n);
            sheet->SetCaption(n);
            sheet->SetPageControl(pages);
        }
        pages->SetActivePageIndex(1);
        auto* combo = new TFSComboBox(&f);
        combo->SetName("Kind");
        combo->SetParent(pages->Pages(0));
        combo->SetStyle(csDropDownList);
        combo->SetReadOnly(true);
        combo->SetNoIntegralHeight(false);
        combo->GetItems()->SetText("Audio\nVideo\nPicture\n");
        combo->SetItemIndex(2);
        auto* edit = new TFSEdit(&f);
        edit->SetName("Path");
        edit->SetParent(pages->Pages(1));
        edit->SetText("/media/clip.mp4");
        edit->SetReadOnly(true);
        edit->SetMaxLength(200);
        auto* spin = new TFSSpinEdit(&f);
        spin->SetName("Count");
        spin->SetParent(pages->Pages(2));
        spin->SetMaxValue(500);
        spin->SetValue(42);
        auto* ok = new TFSSkinButton(&f);
        ok->SetName("OK");
        ok->SetParent(&f);
        ok->ModalResult = mrOk;
        ok->SetAlignment(taLeftJustify);
        TMemoryStream ms;
        TWriter(&ms).WriteRootComponent(&f);
        return std::string(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
    }

    static void ExpectModel(TPagesForm& F) {
        auto* pages = dynamic_cast<TFSPageControl*>(F.FindComponent("Pages"));
        ASSERT_NE(pages, nullptr);
        ASSERT_EQ(pages->PageCount(), 3);
        EXPECT_EQ(pages->Pages(2)->Caption(), "Three");
        EXPECT_EQ(pages->Pages(0)->PageControl(), pages);
        EXPECT_EQ(pages->ActivePageIndex(), 1);
        EXPECT_EQ(pages->Tabs()->Count(), 3);
        auto* combo = dynamic_cast<TFSComboBox*>(F.FindComponent("Kind"));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->Style(), csDropDownList);
        EXPECT_TRUE(combo->ReadOnly());
        EXPECT_FALSE(combo->NoIntegralHeight());
        EXPECT_EQ(combo->GetItems()->Count(), 3);
        EXPECT_EQ(combo->ItemIndex(), 2);
        EXPECT_EQ(combo->Parent(), pages->Pages(0));
        auto* edit = dynamic_cast<TFSEdit*>(F.FindComponent("Path"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetText(), "/media/clip.mp4");
        EXPECT_TRUE(edit->ReadOnly());
        EXPECT_EQ(edit->MaxLength(), 200);
        auto* spin = dynamic_cast<TFSSpinEdit*>(F.FindComponent("Count"));
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->MaxValue(), 500);
        EXPECT_EQ(spin->Value(), 42);
        auto* ok = dynamic_cast<TFSSkinButton*>(F.FindComponent("OK"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->ModalResult, mrOk);
        EXPECT_EQ(ok->Alignment(), taLeftJustify);
    }
};

TEST_F(FormStreamsTest, PagesComboAndEditComeBackFromTheBinaryForm) {
    const std::string stream = ModelStream();
    TMemoryStream s;
    s.WriteBuffer(stream.data(), static_cast<int32_t>(stream.size()));
    s.SetPosition(0);
    TPagesForm f(nullptr);
    ReadFormStream(s, &f);
    ExpectModel(f);
}

TEST_F(FormStreamsTest, PagesComboAndEditComeBackFromTheXmlFormFile) {
    const std::string stream = ModelStream();
    TTempMemoryStream ts(reinterpret_cast<const uint8_t*>(stream.data()),
                         static_cast<int64_t>(stream.size()));
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<xform>" + FormStreamToXMLText(ts, TFormXMLMode::Form) + "</xform>";
    TXmlDocPtr doc = XmlParseText(xml, "TPagesForm.xfm");
    ASSERT_TRUE(doc) << xml;
    TPagesForm f(nullptr);
    TXMLReader(doc.get()).ReadRootComponent(&f);
    ExpectModel(f);
}

TEST_F(FormStreamsTest, WritingTheTabIndexShowsThatPage) {
    TPagesForm f(nullptr);
    auto* pages = new TFSPageControl(&f);
    pages->SetParent(&f);
    for (int i = 0; i < 3; ++i)
        (new TFSTabSheet(&f))->SetPageControl(pages);
    const TPropInfo* tabIndex = GetPropInfo(pages, "TabIndex");
    ASSERT_NE(tabIndex, nullptr);
    for (int i : {2, 0, 1}) {
        SetOrdProp(pages, tabIndex, i);
        EXPECT_EQ(pages->ActivePage(), pages->Pages(i));
        EXPECT_TRUE(pages->Pages(i)->Visible());
    }
    pages->SetActivePageIndex(7);
    EXPECT_EQ(pages->ActivePage(), nullptr);
}

} // namespace
