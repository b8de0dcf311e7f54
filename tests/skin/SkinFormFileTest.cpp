// Skinned forms read from form files: the client size a file gives whatever follows it, the
// form's own skin file, what a written form stores, and the skinned client band following
// activation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/FormXML.h"
#include "rtl/Writer.h"
#include "skin/SkinEngine.h"
#include "skin/SkinForm.h"
#include "tests/skin/HeadlessSkinFixture.h"
#include "tools/formc/FormText.h"
#include "vcl/Application.h"
#include "vcl/Screen.h"

namespace {

class TFileReadForm : public TSkinForm {
    VC_CLASS(TFileReadForm, TSkinForm)
public:
    explicit TFileReadForm(TComponent* Owner) : TSkinForm(Owner) {}
    int Paints = 0;
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_PAINT) ++Paints;
        TSkinForm::WndProc(M);
    }
};

} // namespace

VC_PUBLISH(TFileReadForm) {}

namespace {

class SkinFormFileTest : public HeadlessSkinTest {
protected:
    // A form read from the text of a form file, constructed and shown as the program does.
    static std::unique_ptr<TFileReadForm> Read(const std::string& Body,
                                               const std::string& Name = "FileForm") {
        std::string text = "object " + Name + ": TFileReadForm\n  Left = 100\n  Top = 80\n" + Body + "end\n";
        TMemoryStream s;
        std::string cls;
        FormTextToBinary(text, s, cls);
        s.SetPosition(0);
        auto f = std::make_unique<TFileReadForm>(nullptr);
        ReadFormStream(s, f.get());
        f->AfterConstruction();
        f->Show();
        Application->ProcessMessages();
        return f;
    }
    // What a form writes, as the text of its XML form file.
    static std::string Written(TSkinForm& Form) {
        TMemoryStream ms;
        TWriter(&ms).WriteRootComponent(&Form);
        ms.SetPosition(0);
        return FormStreamToXMLText(ms, TFormXMLMode::Form);
    }
};

TEST_F(SkinFormFileTest, TheClientSizeHoldsWhateverTheFileListsAfterIt) {
    // The same form with its client size listed first and last: one size either way.
    struct TCase {
        const char* Rest;
    };
    const TCase cases[] = {{"  BorderStyle = bsNone\n"},
                           {"  BorderStyle = bsDialog\n  NCMetrics.CaptionHeight = 40\n"},
                           {"  BorderStyle = bsSingle\n  NCMetrics.Left = 9\n  NCMetrics.Right = 9\n"}};
    const std::string size = "  ClientHeight = 180\n  ClientWidth = 320\n";
    for (const TCase& c : cases) {
        auto first = Read(size + c.Rest);
        auto last = Read(c.Rest + size);
        EXPECT_EQ(first->ClientWidth(), last->ClientWidth()) << c.Rest;
        EXPECT_EQ(first->ClientHeight(), last->ClientHeight()) << c.Rest;
    }
    // The skin's frame takes the place of the system's and the client keeps the file's size.
    for (const char* bs : {"bsSingle", "bsSizeable", "bsDialog"}) {
        auto framed = Read(size + "  BorderStyle = " + bs + "\n");
        ASSERT_TRUE(framed->SkinActive()) << bs;
        EXPECT_EQ(framed->ClientWidth(), 320) << bs;
        EXPECT_EQ(framed->ClientHeight(), 180) << bs;
    }
    // Without a frame the client is the window.
    auto none = Read(size + "  BorderStyle = bsNone\n");
    EXPECT_EQ(none->ClientWidth(), 320);
    EXPECT_EQ(none->ClientHeight(), 180);
    // A file written at twice the screen's pixels per inch: half the size here.
    auto scaled =
        Read("  ClientHeight = 400\n  ClientWidth = 600\n  BorderStyle = bsNone\n  PixelsPerInch = 192\n");
    EXPECT_EQ(scaled->ClientWidth(), 300);
    EXPECT_EQ(scaled->ClientHeight(), 200);
}

TEST_F(SkinFormFileTest, AFormNameReadsTheSkinFileOfThatName) {
    ASSERT_LT(SkinEngine->SkinFileNames().IndexOf("AboutBanner"), 0);
    auto f = Read("  ClientHeight = 100\n  ClientWidth = 200\n", "AboutBanner");
    EXPECT_GE(SkinEngine->SkinFileNames().IndexOf("AboutBanner"), 0);
    // A name without a skin file of its own is no fault and is not looked for again.
    auto g = Read("  ClientHeight = 100\n  ClientWidth = 200\n", "NoSkinFileForThis");
    EXPECT_TRUE(g->SkinActive()) << "the form's skin name stands in";
    EXPECT_EQ(g->SkinName(), "SkinForm");
}

TEST_F(SkinFormFileTest, WhatAWrittenFormStores) {
    TFileReadForm f(nullptr);
    f.SetName("Stored");
    f.SetBounds(0, 0, 400, 300);
    std::string plain = Written(f);
    EXPECT_EQ(plain.find("SkinName"), std::string::npos) << plain;
    EXPECT_NE(plain.find("ClientWidth"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("\"Width\""), std::string::npos) << plain;
    f.SetSkinName("Other");
    f.KeepingSize = kstWindow;
    std::string window = Written(f);
    EXPECT_NE(window.find("SkinName"), std::string::npos) << window;
    EXPECT_EQ(window.find("ClientWidth"), std::string::npos) << window;
    EXPECT_NE(window.find("Width"), std::string::npos) << window;
    EXPECT_NE(window.find("Height"), std::string::npos) << window;
}

TEST_F(SkinFormFileTest, OwnPropertiesArePublishedInTheirOrder) {
    const char* order[] = {"SkinName",     "FormShape",   "SkinEnabled",  "FullSkin",    "TaskIcon",
                           "ShowAnimate",  "AnimateTime", "KeepingSize",  "AutoDock",    "DockPos",
                           "OnBeforeDock", "OnAfterDock", "OnLoadSkin",   "CloseButton", "RestoreButton",
                           "MaxButton",    "MinButton",   "CustomButton", "SysMenuIcon", "NCMetrics",
                           "ExtendFrame"};
    int last = -1;
    for (const char* name : order) {
        const TPropInfo* p = GetPropInfo(TSkinForm::StaticClassInfo(), name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_GT(p->NameIndex, last) << name;
        last = p->NameIndex;
    }
}

TEST_F(SkinFormFileTest, ActivationRedrawsTheSkinnedClientBand) {
    auto f = Read("  ClientHeight = 200\n  ClientWidth = 300\n  ExtendFrame.Top = 20\n");
    ASSERT_TRUE(f->IsSelfDrawn());
    TSkinItemPart* frame = f->SkinItem()->FindPartById(0);
    ASSERT_NE(frame, nullptr);
    ASSERT_GT(frame->GetStateCount(), 1) << "the frame has an inactive look";
    for (WPARAM active : {WPARAM(0), WPARAM(1)}) {
        int before = f->Paints;
        SendMessage(f->Handle(), WM_NCACTIVATE, active, 0);
        EXPECT_GT(f->Paints, before) << "the band under the frame image is painted again";
    }
}

TEST_F(SkinFormFileTest, ABorderedFormLeavesFadingToACompositingDesktop) {
    // The headless desktop composites, as a desktop with a compositing manager does.
    ASSERT_TRUE(IsDesktopComposited());
    EXPECT_FALSE(Read("  ClientHeight = 100\n  ClientWidth = 200\n")->ShowAnimate);
    EXPECT_TRUE(Read("  ClientHeight = 100\n  ClientWidth = 200\n  BorderStyle = bsNone\n")->ShowAnimate);
}

TEST_F(SkinFormFileTest, AFormMadeMaximisedGetsItsWindowAgain) {
    TFileReadForm f(nullptr);
    SetProp(f.Handle(), "first", reinterpret_cast<HANDLE>(1));
    f.SetWindowState(wsMaximized);
    f.AfterConstruction();
    EXPECT_EQ(GetProp(f.Handle(), "first"), nullptr) << "a window of its own again";
    EXPECT_TRUE(f.IsSelfDrawn());
}

} // namespace
