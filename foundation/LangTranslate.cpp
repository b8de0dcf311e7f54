#include "foundation/LangTranslate.h"

#include <libxml/tree.h>

#include "foundation/LangMgr.h"
#include "rtl/Classes.h"
#include "rtl/SyncObjs.h"

namespace {
const char* const Root = "LanguageResource";

// Raised counter for the life of a scope.
class TCounterGuard {
public:
    explicit TCounterGuard(int32_t& C) : FC(C) { InterlockedIncrement(FC); }
    ~TCounterGuard() { InterlockedDecrement(FC); }

private:
    int32_t& FC;
};

std::string ElementKey(TLanguageItem* Item, const xmlNode* Node) {
    if (Item->AttributeStyle()) {
        std::string n = XmlAttr(Node, "name");
        if (!n.empty()) return n;
    }
    return XmlName(Node);
}

// Depth first below Container, each container's controls in its order.
void CollectControls(TComponent* Container, std::vector<TComponent*>& Out) {
    auto& h = TranslationHooks();
    if (!h.GetControls) return;
    std::vector<TComponent*> kids;
    h.GetControls(Container, kids);
    for (TComponent* c : kids) {
        Out.push_back(c);
        CollectControls(c, Out);
    }
}

bool IsScrolling(TComponent* C) {
    auto& h = TranslationHooks();
    return h.IsScrollingWinControl && h.IsScrollingWinControl(C);
}

intptr_t Send(TComponent* C, uint32_t Msg, uintptr_t W, intptr_t L) {
    auto& h = TranslationHooks();
    return h.SendMessage ? h.SendMessage(C, Msg, W, L) : 0;
}

// True when a form, frame or scroll box takes the object over (or wants it skipped).
bool AskTranslateControl(TLanguageItem* Item, TComponent* Owner, TPersistent* Obj) {
    if (Item->TranslateControlCount() > 0) return false;
    TCounterGuard guard(Item->TranslateControlCount());
    auto w = reinterpret_cast<uintptr_t>(Obj);
    auto l = reinterpret_cast<intptr_t>(Item);
    if (IsScrolling(Owner) && Send(Owner, WM_TRANSLATECONTROL, w, l) != 0) return true;
    std::vector<TComponent*> controls;
    CollectControls(Owner, controls);
    for (TComponent* c : controls)
        if (IsScrolling(c) && Send(c, WM_TRANSLATECONTROL, w, l) != 0) return true;
    return false;
}

void ApplyAttribute(TPersistent* Obj, const std::string& Name, const std::string& Text) {
    const TPropInfo* p = GetPropInfo(Obj, Name);
    if (!p || !p->IsWritable()) return;
    switch (p->Kind()) {
    case tkInteger: {
        int32_t v = 0;
        if (!TryStrToInt(Text, v)) {
            if (StartsText("cl", Text)) {
                if (!TypeIdentToInt(p->PropType, Trim(Text), v) && !LangStringToColor(Text, v))
                    throw EConvertError(Format(RtlText::InvalidInteger, {Text}));
            } else {
                v = 0;
            }
        }
        SetOrdProp(Obj, p, v);
        break;
    }
    case tkString:
    case tkLString:
    case tkWString:
        SetStrProp(Obj, p, Text);
        break;
    case tkInt64:
        SetInt64Prop(Obj, p, StrToInt64(Text));
        break;
    default:
        break;
    }
}

// Whether the element's child elements are applied to the object's children as well.
enum class TDescend { No, Yes };
void ApplyElement(TLanguageItem* Item, TComponent* Owner, TPersistent* Obj, xmlNode* Node, TDescend Descend);

// A child element's object: a property path ending in an object, else a component of the
// form, else one of the current object.
TPersistent* ResolveChild(TComponent* Owner, TPersistent* Obj, const std::string& Name) {
    try {
        TObject* target = nullptr;
        const TPropInfo* prop = nullptr;
        if (FindPropPath(Obj, Name, target, prop) && prop->Kind() == tkClass)
            if (auto* p = dynamic_cast<TPersistent*>(GetObjectProp(target, prop))) return p;
        // "Items.Strings": the stored lines of a string list property.
        if (size_t dot = Name.rfind('.');
            dot != std::string::npos && SameText(Name.substr(dot + 1), "Strings"))
            if (FindPropPath(Obj, Name.substr(0, dot), target, prop) && prop->Kind() == tkClass)
                if (auto* s = dynamic_cast<TStrings*>(GetObjectProp(target, prop))) return s;
        if (TComponent* c = Owner->FindComponent(Name)) return c;
        if (auto* oc = dynamic_cast<TComponent*>(Obj))
            if (TComponent* c = oc->FindComponent(Name)) return c;
    } catch (const Exception&) {
    }
    return nullptr;
}

void ApplyChild(TLanguageItem* Item, TComponent* Owner, TPersistent* Obj, xmlNode* Node) {
    TPersistent* target = ResolveChild(Owner, Obj, ElementKey(Item, Node));
    if (!target) return;
    if (auto* coll = dynamic_cast<TCollection*>(target)) {
        std::vector<xmlNode*> kids = XmlChildElements(Node);
        for (int32_t i = 0; i < coll->Count() && i < static_cast<int32_t>(kids.size()); ++i)
            ApplyElement(Item, Owner, coll->Items(i), kids[static_cast<size_t>(i)], TDescend::Yes);
    } else if (auto* strings = dynamic_cast<TStrings*>(target)) {
        strings->SetText(XmlText(Node));
    } else {
        ApplyElement(Item, Owner, target, Node, TDescend::Yes);
    }
}

void ApplyElement(TLanguageItem* Item, TComponent* Owner, TPersistent* Obj, xmlNode* Node, TDescend Descend) {
    if (!Owner || !Node || !Obj) return;
    if (AskTranslateControl(Item, Owner, Obj)) return;
    try {
        for (const auto& [name, value] : XmlAttrs(Node)) {
            if (SameText(name, "Name")) continue;
            ApplyAttribute(Obj, name, value);
        }
    } catch (const Exception&) {
        // A value that cannot be applied ends this object only.
        return;
    }
    if (Descend == TDescend::No) return;
    for (xmlNode* child : XmlChildElements(Node))
        ApplyChild(Item, Owner, Obj, child);
}

xmlNode* FindFormNode(TLanguageItem* Item, TComponent* Form) {
    std::string cls = Form->ClassName();
    // By name first, whatever style earlier forms of this file were found in.
    if (xmlNode* n = Item->SelectNode(Format("/%s/Forms/%s", {Root, Form->Name()}))) return n;
    xmlNode* n = Item->SelectNode(Format("/%s/Forms/%s[@name=\"%s\"]", {Root, cls, Form->Name()}));
    if (n) Item->SetAttributeStyle();
    return n;
}

xmlNode* FindComponentNode(TLanguageItem* Item, TComponent* Form, const std::string& ClassName,
                           const std::string& Name) {
    if (xmlNode* n = Item->SelectNode(Format("/%s/Forms/%s/%s", {Root, Form->Name(), Name}))) return n;
    std::string cls = ClassName.empty() ? "*" : ClassName;
    xmlNode* n = Item->SelectNode(Format("/%s/Forms/%s[@name=\"%s\"]/%s[@name=\"%s\"]",
                                         {Root, Form->ClassName(), Form->Name(), cls, Name}));
    if (n) Item->SetAttributeStyle();
    return n;
}

// Names go into XPath texts: only identifiers can be looked up.
bool UsableName(const std::string& Name) {
    return IsValidIdent(Name);
}

void SendLanguageChanged(TLanguageItem* Item, TComponent* Form) {
    if (Item->LanguageChangedCount() > 0) return;
    TCounterGuard guard(Item->LanguageChangedCount());
    auto w = static_cast<uintptr_t>(static_cast<uint32_t>(Item->LangID()));
    auto l = reinterpret_cast<intptr_t>(Item);
    Send(Form, WM_LANGUAGECHANGED, w, l);
    std::vector<TComponent*> controls;
    CollectControls(Form, controls);
    auto& h = TranslationHooks();
    for (TComponent* c : controls) {
        intptr_t result = Send(c, WM_LANGUAGECHANGED, w, l);
        if (result == 0 && !(h.IsForm && h.IsForm(c))) Send(c, CM_SKINCHANGED, 0, 0);
    }
}

void ApplyFormFont(TLanguageItem* Item, TComponent* Form) {
    const TLanguageFont& f = Item->Font();
    auto set = [&](const char* path, auto apply) {
        try {
            TObject* target = nullptr;
            const TPropInfo* p = nullptr;
            if (FindPropPath(Form, path, target, p) && p->IsWritable()) apply(target, p);
        } catch (const Exception&) {
        }
    };
    set("Font.Charset", [&](TObject* t, const TPropInfo* p) { SetOrdProp(t, p, f.Charset); });
    set("Font.Name", [&](TObject* t, const TPropInfo* p) { SetStrProp(t, p, f.Name); });
    set("Font.Size", [&](TObject* t, const TPropInfo* p) { SetOrdProp(t, p, f.Size); });
}

TLanguageItem* CurrentItem() {
    TLanguageMgr* m = TLanguageMgr::Instance();
    TLanguageItem* item = m ? m->Current() : nullptr;
    return item && item->GetDocument() ? item : nullptr;
}
} // namespace

TTranslationHooks& TranslationHooks() {
    static TTranslationHooks h;
    return h;
}

bool TranslateForm(TComponent* Form) {
    return TranslateFormWith(CurrentItem(), Form);
}

bool TranslateFormWith(TLanguageItem* Item, TComponent* Form) {
    TLanguageItem* item = Item && Item->GetDocument() ? Item : nullptr;
    if (!item || !Form) return false;
    ApplyFormFont(item, Form);
    if (xmlNode* node = UsableName(Form->Name()) ? FindFormNode(item, Form) : nullptr) {
        ApplyElement(item, Form, Form, node, TDescend::No);
        for (xmlNode* child : XmlChildElements(node))
            if (TComponent* c = Form->FindComponent(ElementKey(item, child)))
                ApplyElement(item, Form, c, child, TDescend::Yes);
    }
    SendLanguageChanged(item, Form);
    return true;
}

bool TranslateAllForms() {
    auto& h = TranslationHooks();
    std::vector<TComponent*> forms;
    if (!h.GetForms || !h.GetForms(forms)) return false;
    bool all = true;
    for (TComponent* f : forms)
        all = TranslateForm(f) && all;
    return all;
}

bool TranslateComponent(TComponent* Component) {
    TLanguageItem* item = CurrentItem();
    if (!item || !Component || !Component->Owner()) return false;
    TComponent* form = Component->Owner();
    if (!UsableName(form->Name()) || !UsableName(Component->Name())) return true;
    xmlNode* node = FindComponentNode(item, form, Component->ClassName(), Component->Name());
    ApplyElement(item, form, Component, node, TDescend::Yes);
    return true;
}

bool TranslateComponentAs(TComponent* Component, const std::string& Name) {
    TLanguageItem* item = CurrentItem();
    if (!item || !Component || !Component->Owner()) return false;
    TComponent* form = Component->Owner();
    if (!UsableName(form->Name()) || !UsableName(Name)) return true;
    xmlNode* node = FindComponentNode(item, form, "", Name);
    ApplyElement(item, form, Component, node, TDescend::Yes);
    return true;
}
