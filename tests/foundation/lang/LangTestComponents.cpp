#include "LangTestComponents.h"

#include <algorithm>

#include "foundation/LangTranslate.h"

const TTypeInfo* LtColorType() {
    static const TTypeInfo t = MakeIntegerType("TColor");
    static const TIdentMapEntry map[] = {{ltclRed, "clRed"}, {ltclBtnFace, "clBtnFace"}};
    static bool once = (RegisterIntegerConsts(&t, map, 2), true);
    (void)once;
    return &t;
}

VC_DEFINE_ENUM(TLtFontStyle, "fsBold", "fsItalic", "fsUnderline")

VC_PUBLISH(TLtFont) {
    P.Prop("Style", &TLtFont::FStyle, &TLtFont::FStyle);
    P.Prop("Charset", &TLtFont::FCharset, &TLtFont::FCharset).Default(1);
    P.Prop("Name", &TLtFont::FName, &TLtFont::FName);
    P.Prop("Size", &TLtFont::FSize, &TLtFont::FSize).Default(8);
}

VC_PUBLISH(TLtColumn) {
    P.Prop("Caption", &TLtColumn::FCaption, &TLtColumn::FCaption);
    P.Prop("Width", &TLtColumn::FWidth, &TLtColumn::FWidth).Default(50);
}

TLtControl::TLtControl(TComponent* AOwner) : TComponent(AOwner) {
    FFont = new TLtFont();
    FItems = new TStringList();
    FColumns = new TOwnedCollection(this, TLtColumn::StaticClassInfo());
}

TLtControl::~TLtControl() {
    SetParentComponent(nullptr);
    for (TComponent* c : FControls)
        if (auto* lc = dynamic_cast<TLtControl*>(c)) lc->FParent = nullptr;
    delete FFont;
    delete FItems;
    delete FColumns;
}

void TLtControl::SetParentComponent(TComponent* Value) {
    if (auto* old = dynamic_cast<TLtControl*>(FParent)) std::erase(old->FControls, this);
    FParent = Value;
    if (auto* p = dynamic_cast<TLtControl*>(Value)) p->FControls.push_back(this);
}

void TLtControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    for (TComponent* c : FControls)
        if (c->Owner() == Root) Proc(c);
}

void TLtControl::ReadState(TReader* Reader) {
    if (HasParent() && Reader->Parent() && Reader->Parent() != this) SetParentComponent(Reader->Parent());
    TComponent::ReadState(Reader);
}

void TLtControl::Loaded() {
    TComponent::Loaded();
    LtLoaded().push_back(Name());
}

std::vector<std::string>& LtLoaded() {
    static std::vector<std::string> v;
    return v;
}

void TLtControl::DefineProperties(TFiler* Filer) {
    TComponent::DefineProperties(Filer);
    Filer->DefineBinaryProperty("Blob", MakeEvent<&TLtControl::ReadBlob>(this),
                                MakeEvent<&TLtControl::WriteBlob>(this), !FBlob.empty());
}

void TLtControl::ReadBlob(TStream* S) {
    FBlob.resize(static_cast<size_t>(S->Size()));
    if (!FBlob.empty()) S->ReadBuffer(FBlob.data(), static_cast<int32_t>(FBlob.size()));
}

void TLtControl::WriteBlob(TStream* S) {
    S->WriteBuffer(FBlob.data(), static_cast<int32_t>(FBlob.size()));
}

intptr_t TLtControl::Perform(uint32_t Msg, uintptr_t WParam, intptr_t) {
    LtMessages().push_back({Name(), Msg});
    if (Msg == WM_TRANSLATECONTROL && FSkipTranslation &&
        reinterpret_cast<TObject*>(WParam) == FSkipTranslation)
        return 1;
    if (Msg == WM_TRANSLATECONTROL && FTranslateItself &&
        reinterpret_cast<TObject*>(WParam) == FTranslateItself) {
        TranslateComponent(FTranslateItself);
        FTranslateItself->SetTag(FTranslateItself->Tag() + 1);
        return 1;
    }
    if (Msg == WM_LANGUAGECHANGED && FHandlesLanguage) return 1;
    return 0;
}

VC_PUBLISH(TLtControl) {
    P.Prop("Left", &TLtControl::FLeft, &TLtControl::FLeft).Default(0);
    P.Prop("Color", &TLtControl::FColor, &TLtControl::FColor).Type(LtColorType()).Default(ltclBtnFace);
    P.Prop("Caption", &TLtControl::FCaption, &TLtControl::FCaption);
    P.Prop("Hint", &TLtControl::FHint, &TLtControl::FHint);
    P.Prop("Big", &TLtControl::FBig, &TLtControl::FBig).Default(0);
    P.Prop("Ratio", &TLtControl::FRatio, &TLtControl::FRatio);
    P.Prop("Scale", &TLtControl::FScale, &TLtControl::FScale);
    P.Prop("Visible", &TLtControl::FVisible, &TLtControl::FVisible).Default(1);
    P.Prop("Font", &TLtControl::FFont, &TLtControl::SetFont);
    P.Prop("Items", &TLtControl::FItems, &TLtControl::SetItems);
    P.Prop("Columns", &TLtControl::FColumns, nullptr);
    P.Prop("Buddy", &TLtControl::FBuddy, &TLtControl::FBuddy);
    P.Prop("OnClick", &TLtControl::FOnClick, &TLtControl::FOnClick);
}

TLtForm::TLtForm(TComponent* AOwner) : TLtControl(AOwner) {
    FScrolling = true;
}

void TLtForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    for (int32_t i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (!c->GetParentComponent() || c->GetParentComponent() == this) Proc(c);
    }
    (void)Root;
}

void TLtForm::ButtonClick(TObject*) {}

VC_PUBLISH(TLtForm) {
    P.Field("btnOK", &TLtForm::btnOK);
    P.Method<&TLtForm::ButtonClick>("ButtonClick");
}

std::vector<TLtMessage>& LtMessages() {
    static std::vector<TLtMessage> m;
    return m;
}

namespace {
std::vector<TComponent*>* GForms = nullptr;
}

void InstallLtHooks(std::vector<TComponent*>* Forms) {
    GForms = Forms;
    auto& h = TranslationHooks();
    h.GetForms = [](std::vector<TComponent*>& out) {
        if (!GForms) return false;
        out = *GForms;
        return true;
    };
    h.GetControls = [](TComponent* c, std::vector<TComponent*>& out) {
        if (auto* lc = dynamic_cast<TLtControl*>(c)) out = lc->FControls;
    };
    h.IsScrollingWinControl = [](TComponent* c) {
        auto* lc = dynamic_cast<TLtControl*>(c);
        return lc && lc->FScrolling;
    };
    h.IsForm = [](TComponent* c) { return dynamic_cast<TLtForm*>(c) != nullptr; };
    h.SendMessage = [](TComponent* c, uint32_t msg, uintptr_t w, intptr_t l) -> intptr_t {
        auto* lc = dynamic_cast<TLtControl*>(c);
        return lc ? lc->Perform(msg, w, l) : 0;
    };
}

void RegisterLtClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterClasses({TLtControl::StaticClassInfo(), TLtForm::StaticClassInfo(), TLtFont::StaticClassInfo()});
}
