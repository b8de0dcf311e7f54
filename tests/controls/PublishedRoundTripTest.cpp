// Every property and event the framework's forms, list views, combo boxes and tab controls
// publish is found published, and a value set on it comes back from the binary form stream and
// from the XML form file alike.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "ControlsFixture.h"
#include "controls/FSComboBox.h"
#include "controls/FSListView.h"
#include "controls/FSPhotoView.h"
#include "controls/FSTabControl.h"
#include "foundation/FormXML.h"
#include "foundation/XFormReader.h"
#include "foundation/XmlDoc.h"
#include "rtl/Writer.h"
#include "skin/SkinForm.h"

namespace {

class TProbeForm : public TSkinForm {
    VC_CLASS(TProbeForm, TSkinForm)
public:
    using TSkinForm::TSkinForm;
};

} // namespace

VC_PUBLISH(TProbeForm) {}

namespace {

// A method of the probe form for each event signature: the writer names it, the reader finds it.
const TMethodCode* ProbeMethod(const TPropInfo& P) {
    static std::map<std::string, std::unique_ptr<TMethodCode>> codes;
    const std::string key = P.Name + P.PropType->Signature->name();
    auto& code = codes[key];
    if (!code) {
        code = std::make_unique<TMethodCode>(TMethodCode{P.PropType->Signature, nullptr});
        auto* info = const_cast<TClassInfo*>(TProbeForm::StaticClassInfo());
        info->Methods.push_back(TMethodEntry{"Probe" + P.Name + std::to_string(codes.size()), code.get(),
                                             [](TObject* O) -> void* { return O; }});
    }
    return code.get();
}

// A value other than the one the property holds, set; false when the property has none to take.
bool SetOtherValue(TObject* Target, const TPropInfo& P) {
    switch (P.Kind()) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar:
        P.SetOrd(Target, P.GetOrd(Target) + 3);
        return true;
    case tkEnumeration: {
        int64_t n = P.PropType->EnumNames.empty() ? 2 : static_cast<int64_t>(P.PropType->EnumNames.size());
        P.SetOrd(Target, (P.GetOrd(Target) + 1) % n);
        return true;
    }
    case tkSet:
        P.SetOrd(Target, P.GetOrd(Target) ^ 0x2);
        return true;
    case tkFloat:
        P.SetFloat(Target, P.GetFloat(Target) + 1.5);
        return true;
    case tkString:
    case tkLString:
    case tkWString:
        P.SetStr(Target, "Probe" + P.Name);
        return true;
    case tkMethod:
        P.SetMethod(Target, TMethod{ProbeMethod(P), nullptr});
        return true;
    default:
        return false;
    }
}

std::string ValueOf(TObject* Target, const TPropInfo& P) {
    switch (P.Kind()) {
    case tkFloat:
        return std::to_string(P.GetFloat(Target));
    case tkString:
    case tkLString:
    case tkWString:
        return P.GetStr(Target);
    case tkMethod: {
        const TMethodCode* c = P.GetMethod(Target).Code;
        return c ? "method " + std::to_string(reinterpret_cast<uintptr_t>(c)) : "none";
    }
    default:
        return std::to_string(P.GetOrd(Target));
    }
}

struct TProbeSet {
    const char* Name;
    // Makes the probed object on the form; Find finds it again in a form read back.
    std::function<TPersistent*(TProbeForm&Form)> Make, Find;
    const char* Names; // blank-separated, "Sub.Name" for a property of a published object
    // Published, but given by the skin item a control resolves when made: not looked for back.
    const char* FromSkin = "";
};

TComponent* Named(TProbeForm& F) {
    return F.FindComponent("Probed");
}
template <class T> TPersistent* Place(TProbeForm& F) {
    auto* c = new T(&F);
    c->SetName("Probed");
    c->SetParent(&F);
    return c;
}

#define WIN_EVENTS                                                                                           \
    "OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress " \
    "OnKeyUp OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp OnStartDrag "

const TProbeSet ProbeSets[] = {
    {"SkinForm", [](TProbeForm& F) -> TPersistent* { return &F; },
     [](TProbeForm& F) -> TPersistent* { return &F; },
     "ClientHeight ClientWidth SkinName SkinEnabled FullSkin DoubleBuffered TaskIcon Enabled ShowAnimate "
     "AnimateTime KeepingSize AutoDock DockPos OnBeforeDock OnAfterDock OnLoadSkin FormShape.ShapeType "
     "FormShape.Value1 FormShape.Value2 NCMetrics.CaptionHeight NCMetrics.Top NCMetrics.Left NCMetrics.Right "
     "NCMetrics.Bottom ExtendFrame.Left ExtendFrame.Top ExtendFrame.Right ExtendFrame.Bottom "
     "CloseButton.SkinName CloseButton.Hint RestoreButton.SkinName MaxButton.Hint MinButton.SkinName "
     "CustomButton.SkinName CustomButton.Hint SysMenuIcon.SkinName SysMenuIcon.Hint"},
    {"ComboBox", &Place<TFSComboBox>, [](TProbeForm& F) -> TPersistent* { return Named(F); },
     "SkinName DoubleBuffered Transparent EnableResizing NoIntegralHeight AutoComplete AutoCompleteDelay "
     "AutoDropDown AutoCloseUp BorderStyle Style CharCase Color Ctl3D DropDownCount Enabled ItemHeight "
     "MaxLength ParentColor ParentCtl3D ParentFont ParentShowHint ReadOnly ShowHint Sorted TabStop "
     "Text Visible OnChange OnClick OnCloseUp OnDblClick OnDrawItem OnDropDown OnEnter OnExit OnKeyDown "
     "OnKeyPress OnKeyUp OnMeasureItem OnMouseEnter OnMouseLeave OnSelect",
     " Transparent DoubleBuffered ParentFont "},
    {"ListView", &Place<TFSListView>, [](TProbeForm& F) -> TPersistent* { return Named(F); },
     "BorderColor HeadSkinName ProgressSkin AllocBy AllowColumnResize BorderStyle Checkboxes ColumnClick "
     "FlatScrollBars FullDrag GridLines GroupView HideSelection HotTrack HotTrackStyles HoverTime "
     "HeaderHeight "
     "MultiSelect OwnerData OwnerDraw ReadOnly RowSelect ShowColumnHeaders ShowWorkAreas SortType ViewStyle "
     "SysDoubleBuffered OwnerDrawHeader ProgLabelCenter ProgressColumn NoScroll Transparent BorderSelect "
     "ColLines RowLines LinesColor LinesWidth ShowSortMark DoubleBuffered Color Ctl3D Enabled ParentColor "
     "ParentFont ParentShowHint ShowHint TabStop Visible IconOptions.Arrangement "
     "IconOptions.AutoArrange IconOptions.WrapText OnAdvancedCustomDraw OnAdvancedCustomDrawItem "
     "OnAdvancedCustomDrawSubItem OnCustomDraw OnCustomDrawItem OnCustomDrawSubItem OnChange OnChanging "
     "OnColumnClick OnColumnRightClick OnColumnDragged OnCompare OnData OnDataFind OnDataHint "
     "OnDataStateChange OnDeletion OnInsert OnDrawItem OnEdited OnEditing OnGetImageIndex OnGetSubItemImage "
     "OnGetEditControl OnInfoTip OnSelectItem OnCheckItem OnSortMarkChange " WIN_EVENTS},
    {"PhotoView", &Place<TFSPhotoView>, [](TProbeForm& F) -> TPersistent* { return Named(F); },
     "AcceptDropFiles HideLabels ShowAnimate ThumbQuality ThumbBorderColor ViewStyle OnOrderChange "
     "OnSortFinished OnCheckAddFile OnBeforeBuildThumb OnAfterBuildThumb OnThumbSizeChange OnShowHide "
     "OnEmptyLabelClick"},
    {"ListGroup",
     [](TProbeForm& F) -> TPersistent* {
         return static_cast<TFSListView*>(Place<TFSListView>(F))->Groups()->Add();
     },
     [](TProbeForm& F) -> TPersistent* {
         auto* v = dynamic_cast<TFSListView*>(Named(F));
         return v && v->Groups()->Count() ? v->Groups()->Items(0) : nullptr;
     },
     "Header Footer GroupID State HeaderAlign FooterAlign Subtitle Task TopDescription BottomDescription "
     "TitleImage ExtendedImage SubsetTitle"},
    {"TabControl", &Place<TFSTabControl>, [](TProbeForm& F) -> TPersistent* { return Named(F); },
     "DoubleBuffered SkinName HotTrack MultiLine MultiSelect OwnerDraw RaggedRight ScrollOpposite Style "
     "TabHeight TabPosition TabWidth Transparent Enabled Visible ShowHint TabStop OnChange "
     "OnChanging OnDrawTab OnGetImageIndex " WIN_EVENTS},
    {"PageControl", &Place<TFSPageControl>, [](TProbeForm& F) -> TPersistent* { return Named(F); },
     "DoubleBuffered SkinName Color ParentColor HotTrack MultiLine OwnerDraw RaggedRight ScrollOpposite "
     "Style "
     "TabHeight TabPosition TabWidth Transparent OnChange OnChanging OnDrawTab OnGetImageIndex " WIN_EVENTS},
    {"TabSheet",
     [](TProbeForm& F) -> TPersistent* {
         auto* pages = new TFSPageControl(&F);
         pages->SetName("Pages");
         pages->SetParent(&F);
         auto* sheet = new TFSTabSheet(&F);
         sheet->SetName("Probed");
         sheet->SetPageControl(pages);
         return sheet;
     },
     [](TProbeForm& F) -> TPersistent* { return Named(F); },
     "DoubleBuffered BorderWidth Caption Highlighted ImageIndex TabVisible OnHide OnShow " WIN_EVENTS},
};

class PublishedRoundTripTest : public SkinnedControlTest, public ::testing::WithParamInterface<TProbeSet> {
protected:
    void SetUp() override {
        SkinnedControlTest::SetUp();
        for (const TClassInfo* c : {TFSComboBox::StaticClassInfo(), TFSListView::StaticClassInfo(),
                                    TFSPhotoView::StaticClassInfo(), TFSTabControl::StaticClassInfo(), TFSPageControl::StaticClassInfo(),
                                    TFSTabSheet::StaticClassInfo()})
            RegisterClass(c);
    }
    static std::string Stream(TProbeForm& F) {
        TMemoryStream ms;
        TWriter(&ms).WriteRootComponent(&F);
        return std::string(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
    }
    static std::unique_ptr<TProbeForm> FromBinary(const std::string& S) {
        TMemoryStream s;
        s.WriteBuffer(S.data(), static_cast<int32_t>(S.size()));
        s.SetPosition(0);
        auto f = std::make_unique<TProbeForm>(nullptr);
        ReadFormStream(s, f.get());
        return f;
    }
    static std::unique_ptr<TProbeForm> FromXml(const std::string& S) {
        TTempMemoryStream ts(reinterpret_cast<const uint8_t*>(S.data()), static_cast<int64_t>(S.size()));
        const std::string xml =
            "<?xml version=\"1.0\"?>\n<xform>" + FormStreamToXMLText(ts, TFormXMLMode::Form) + "</xform>";
        TXmlDocPtr doc = XmlParseText(xml, "TProbeForm.xfm");
        auto f = std::make_unique<TProbeForm>(nullptr);
        if (doc) TXMLReader(doc.get()).ReadRootComponent(f.get());
        return f;
    }
};

TEST_P(PublishedRoundTripTest, EachOneIsPublishedAndComesBack) {
    const TProbeSet& set = GetParam();
    TProbeForm form(nullptr);
    form.SetName("ProbeForm");
    TPersistent* probed = set.Make(form);
    ASSERT_NE(probed, nullptr);
    std::istringstream names(set.Names);
    std::map<std::string, std::string> wanted;
    std::string missing, unchanged;
    for (std::string name; names >> name;) {
        TObject* target = nullptr;
        const TPropInfo* p = nullptr;
        if (!FindPropPath(probed, name, target, p) || !p || !p->IsWritable()) {
            missing += " " + name;
            continue;
        }
        std::string before = ValueOf(target, *p);
        bool set = false;
        try {
            set = SetOtherValue(target, *p);
        } catch (const Exception& e) {
            unchanged += " " + name + " (" + e.Message() + ")";
            continue;
        }
        if (!set || ValueOf(target, *p) == before) {
            unchanged += " " + name;
            continue;
        }
        wanted[name];
    }
    // One value may move another (Color and ParentColor): what the form writes is the last state.
    for (auto& [name, value] : wanted) {
        TObject* target = nullptr;
        const TPropInfo* p = nullptr;
        FindPropPath(probed, name, target, p);
        value = ValueOf(target, *p);
        // A value the form does not store (a colour taken from the parent) is not looked for.
        if (!p->StoredConst || (p->StoredFn && !p->StoredFn(target))) value = "not stored";
    }
    EXPECT_EQ(missing, "") << set.Name << " does not publish these";
    EXPECT_EQ(unchanged, "") << set.Name << ": these take no other value";
    const std::string stream = Stream(form);
    for (auto& [how, read] : {std::pair{"binary", FromBinary(stream)}, std::pair{"XML", FromXml(stream)}}) {
        TPersistent* back = set.Find(*read);
        ASSERT_NE(back, nullptr) << set.Name << " from the " << how << " form";
        std::string lost;
        for (const auto& [name, value] : wanted) {
            if (value == "not stored" ||
                std::string(set.FromSkin).find(" " + name + " ") != std::string::npos)
                continue;
            TObject* target = nullptr;
            const TPropInfo* p = nullptr;
            if (!FindPropPath(back, name, target, p) || ValueOf(target, *p) != value)
                lost += " " + name + (p && target ? "=" + ValueOf(target, *p) + " (not " + value + ")" : "");
        }
        EXPECT_EQ(lost, "") << set.Name << " from the " << how << " form";
    }
}

INSTANTIATE_TEST_SUITE_P(Framework, PublishedRoundTripTest, ::testing::ValuesIn(ProbeSets),
                         [](const ::testing::TestParamInfo<TProbeSet>& I) {
                             return std::string(I.param.Name);
                         });

} // namespace
