#include "foundation/XFormReader.h"

#include <libxml/tree.h>

#include <algorithm>

#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "rtl/ClassesText.h"
#include "rtl/ScopeGuard.h"

namespace {
std::vector<xmlNode*> Kids(xmlNode* Node) {
    return XmlChildElements(Node);
}

// Attributes are matched exactly by name.
bool HasNonEmpty(xmlNode* Node, const char* Name) {
    return !XmlAttr(Node, Name).empty();
}

xmlNode* FindChildText(xmlNode* Node, std::string_view Name) {
    for (xmlNode* c : Kids(Node))
        if (SameText(XmlName(c), Name)) return c;
    return nullptr;
}

// Floats in "." or the locale's form; the letter marks of single, currency and date values
// written by the form-stream conversion are accepted.
double TextToFloat(std::string Text) {
    Text = Trim(Text);
    if (!Text.empty() && (Text.back() == 's' || Text.back() == 'c' || Text.back() == 'd' ||
                          Text.back() == 'S' || Text.back() == 'C' || Text.back() == 'D'))
        Text.pop_back();
    double v = 0;
    if (!TryStrToFloat(Text, v)) throw EConvertError(Format(RtlText::InvalidFloat, {Text}));
    return v;
}

// Pairs of hex digits; blanks, line breaks and characters above 255 between them are skipped;
// the first pair that is not hex ends the data.
std::string HexToBytes(const std::string& Text) {
    std::u16string t = Utf8ToUtf16(Text);
    std::string out;
    auto hexval = [](char16_t c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    auto skip = [](char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c > 255; };
    size_t i = 0;
    while (true) {
        while (i < t.size() && skip(t[i]))
            ++i;
        if (i >= t.size()) break;
        int hi = hexval(t[i]);
        size_t j = i + 1;
        while (j < t.size() && skip(t[j]))
            ++j;
        if (j >= t.size() || hi < 0) break;
        int lo = hexval(t[j]);
        if (lo < 0) break;
        out += static_cast<char>(hi * 16 + lo);
        i = j + 1;
    }
    return out;
}

enum class TVKind {
    Null,
    Integer,
    String,
    Ident,
    Boolean,
    Float,
    Single,
    Double,
    Currency,
    Int64,
    Date,
    Set,
    Binary,
    List,
    Collection,
    Nil
};

TVKind ValueKind(std::string_view Name, TVKind Empty) {
    static const std::pair<const char*, TVKind> names[] = {
        {"Integer", TVKind::Integer}, {"String", TVKind::String},
        {"Ident", TVKind::Ident},     {"Boolean", TVKind::Boolean},
        {"Float", TVKind::Float},     {"Single", TVKind::Single},
        {"Double", TVKind::Double},   {"Currency", TVKind::Currency},
        {"Int64", TVKind::Int64},     {"Date", TVKind::Date},
        {"Set", TVKind::Set},         {"Binary", TVKind::Binary},
        {"List", TVKind::List},       {"Collection", TVKind::Collection},
        {"nil", TVKind::Nil},         {"Null", TVKind::Null}};
    for (auto& [n, k] : names)
        if (SameText(Name, n)) return k;
    return Empty;
}

// Writes one value of a kind in the binary form, for an object's own reader.
void EncodeValue(TWriter& W, TVKind Kind, const std::string& Text, xmlNode* Element) {
    switch (Kind) {
    case TVKind::Integer:
    case TVKind::Int64:
        W.WriteInteger(StrToInt64(Trim(Text)));
        break;
    case TVKind::String:
        W.WriteString(Text);
        break;
    case TVKind::Ident:
        W.WriteIdent(Trim(Text));
        break;
    case TVKind::Boolean:
        W.WriteBoolean(SameText(Trim(Text), "True"));
        break;
    case TVKind::Float:
        W.WriteFloat(TextToFloat(Text));
        break;
    case TVKind::Double:
        W.WriteDouble(TextToFloat(Text));
        break;
    case TVKind::Single:
        W.WriteSingle(static_cast<float>(TextToFloat(Text)));
        break;
    case TVKind::Currency:
        W.WriteCurrency(TextToFloat(Text));
        break;
    case TVKind::Date:
        W.WriteDate(TextToFloat(Text));
        break;
    case TVKind::Set: {
        W.WriteValue(vaSet);
        std::string t = Trim(Text);
        if (!t.empty() && t.front() == '[') t.erase(0, 1);
        if (!t.empty() && t.back() == ']') t.pop_back();
        size_t p = 0;
        while (p <= t.size()) {
            size_t c = t.find(',', p);
            std::string n = Trim(t.substr(p, c == std::string::npos ? std::string::npos : c - p));
            if (!n.empty()) W.WriteStr(n);
            if (c == std::string::npos) break;
            p = c + 1;
        }
        W.WriteStr("");
        break;
    }
    case TVKind::Binary: {
        std::string bytes = HexToBytes(Text);
        auto n = static_cast<uint32_t>(bytes.size());
        uint8_t len[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        W.WriteValue(vaBinary);
        W.Write(len, 4);
        W.Write(bytes.data(), n);
        break;
    }
    case TVKind::List: {
        TVKind entry = ValueKind(XmlAttr(Element, "DataType"), TVKind::String);
        W.WriteListBegin();
        if (XmlHasOnlyText(Element)) {
            TStringList lines;
            lines.SetText(XmlText(Element));
            for (int32_t i = 0; i < lines.Count(); ++i)
                EncodeValue(W, entry, lines[i], nullptr);
        } else {
            for (xmlNode* c : XmlChildElements(Element))
                EncodeValue(W, entry, XmlText(c), c);
        }
        W.WriteListEnd();
        break;
    }
    case TVKind::Collection:
        W.WriteValue(vaCollection);
        W.WriteListEnd();
        break;
    case TVKind::Nil:
        W.WriteValue(vaNil);
        break;
    case TVKind::Null:
        W.WriteValue(vaNull);
        break;
    }
}

std::string ErrorName(TPersistent* Instance, TComponent* Owner) {
    TComponent* c = dynamic_cast<TComponent*>(Instance);
    if (!c) c = Owner;
    if (!c) return Instance->ClassName();
    return c->Name().empty() ? c->ClassName() : c->Name();
}
} // namespace

TXMLReader::TXMLReader(xmlDoc* Doc) : TFiler(nullptr), FDoc(Doc) {}

TXMLReader::~TXMLReader() = default;

void TXMLReader::SetRoot(TComponent* Value) {
    FRoot = Value;
    FLookupRoot = Value;
}

void TXMLReader::DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc, bool) {
    if (!FStoredNode || !ReadData) return;
    if (!FStoredOnly.empty() && !SameText(FStoredOnly, Name)) return;
    FStoredFound = true;
    xmlNode* e = FStoredElement ? FStoredElement : FindChildText(FStoredNode, Name);
    if (!e) return;
    if (auto* strings = dynamic_cast<TStrings*>(FStoredObject)) {
        if (XmlHasOnlyText(e)) {
            strings->SetText(XmlText(e));
        } else {
            WithUpdate(*strings, [&] {
                strings->Clear();
                for (xmlNode* c : Kids(e))
                    strings->Add(XmlText(c));
            });
        }
        return;
    }
    std::string vt = XmlAttr(e, "ValueType");
    if (vt.empty()) return;
    TMemoryStream m;
    {
        TWriter w(&m);
        EncodeValue(w, ValueKind(vt, TVKind::Null), XmlText(e), e);
    }
    m.SetPosition(0);
    TReader r(&m);
    r.SetRoot(FRoot);
    ReadData(&r);
}

void TXMLReader::DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc, bool) {
    if (!FStoredNode || !ReadData) return;
    if (!FStoredOnly.empty() && !SameText(FStoredOnly, Name)) return;
    FStoredFound = true;
    xmlNode* e = FStoredElement ? FStoredElement : FindChildText(FStoredNode, Name);
    if (!e) return;
    std::string bytes = HexToBytes(XmlText(e));
    TMemoryStream m;
    if (!bytes.empty()) m.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    m.SetPosition(0);
    ReadData(&m);
}

void TXMLReader::ReadStoredData(TPersistent* Instance, xmlNode* Node) {
    TemporaryChange node(FStoredNode, Node);
    TemporaryChange object(FStoredObject, Instance);
    Instance->DefineProperties(this);
}

void TXMLReader::SetPropertyValue(TPersistent* Target, const TPropInfo* Prop, const std::string& Text,
                                  xmlNode* Element, const std::string& ValueType) {
    if (Prop->Kind() == tkClass && Element && SameText(ValueType, "Collection")) {
        if (auto* coll = dynamic_cast<TCollection*>(GetObjectProp(Target, Prop))) {
            ReadCollection(coll, Element);
            return;
        }
    }
    if (!Prop->IsWritable()) {
        // A sub-component of its owner is read in place, not replaced.
        auto* held =
            Prop->Kind() == tkClass ? dynamic_cast<TComponent*>(GetObjectProp(Target, Prop)) : nullptr;
        if (held && held->ComponentStyle().Contains(csSubComponent)) return;
        throw EPropertyError(ClassesText::ReadOnlyProperty);
    }
    std::string t = Text;
    switch (Prop->Kind()) {
    case tkInteger: {
        int32_t v = 0;
        if (!TypeIdentToInt(Prop->PropType, Trim(t), v)) v = StrToInt(Trim(t));
        SetOrdProp(Target, Prop, v);
        break;
    }
    case tkChar:
    case tkWChar:
        SetOrdProp(Target, Prop, t.empty() ? 0 : static_cast<unsigned char>(t[0]));
        break;
    case tkEnumeration: {
        int32_t v = GetEnumValue(Prop->PropType, Trim(t));
        if (v < 0) throw EPropertyError(ClassesText::InvalidPropertyValue);
        SetOrdProp(Target, Prop, v);
        break;
    }
    case tkFloat:
        SetFloatProp(Target, Prop, TextToFloat(t));
        break;
    case tkString:
    case tkLString:
    case tkWString:
        SetStrProp(Target, Prop, t);
        break;
    case tkSet:
        SetOrdProp(Target, Prop, StringToSet(Prop->PropType, t));
        break;
    case tkInt64:
        SetInt64Prop(Target, Prop, StrToInt64(Trim(t)));
        break;
    case tkClass: {
        std::string name = Trim(t);
        if (name.empty() || SameText(name, "nil")) {
            SetObjectProp(Target, Prop, nullptr);
            break;
        }
        if (OnReferenceName) OnReferenceName(nullptr, name);
        FFixups.push_back({Target, Prop, name});
        break;
    }
    case tkMethod: {
        std::string name = Trim(t);
        if (name.empty()) {
            SetMethodProp(Target, Prop, TMethod());
            break;
        }
        TMethod m = MethodByName(FRoot, name);
        if (!m.Code && OnFindMethod) {
            bool error = true;
            OnFindMethod(nullptr, name, m, error);
        }
        if (!m.Code) throw EPropertyError(ClassesText::InvalidPropertyValue);
        SetMethodProp(Target, Prop, m);
        break;
    }
    default:
        break;
    }
}

void TXMLReader::ReadPropertyText(TPersistent* Instance, const std::string& Path, const std::string& Text,
                                  xmlNode* Element, const std::string& ValueType) {
    // An element without a value type can only hold list data (Items.Strings as the form-stream
    // conversion writes it); one that names anything else is left out.
    const bool listDataOnly = Element && ValueType.empty();
    try {
        TPersistent* obj = Instance;
        size_t start = 0;
        while (true) {
            size_t dot = Path.find('.', start);
            std::string step = Path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            const TPropInfo* p = GetPropInfo(obj, step);
            if (dot == std::string::npos) {
                if (p) {
                    if (!listDataOnly) SetPropertyValue(obj, p, Text, Element, ValueType);
                    return;
                }
                if (Element) {
                    // A stored-data property of the object.
                    FStoredOnly = step;
                    FStoredFound = false;
                    ScopeGuard clearStep([&] { FStoredOnly.clear(); });
                    // A path element (Items.Strings) holds the data itself.
                    TemporaryChange element(FStoredElement, Element);
                    ReadStoredData(obj, Element->parent);
                    if (FStoredFound) return;
                }
                // The value has nowhere to go; the log tells the form's author.
                WriteLog("Form file: " + ErrorName(Instance, FOwner) + "." + Path +
                         " is not a published property; ignored");
                return;
            }
            if (!p) {
                if (listDataOnly) return;
                throw EPropertyError(Format(ClassesText::PropertyNotFound, {step}));
            }
            auto* next = p->Kind() == tkClass ? dynamic_cast<TPersistent*>(GetObjectProp(obj, p)) : nullptr;
            if (!next) {
                if (listDataOnly) return;
                throw EPropertyError(ClassesText::InvalidPropertyPath);
            }
            obj = next;
            start = dot + 1;
        }
    } catch (const Exception& e) {
        throw EReadError(
            Format(ClassesText::PropertyException, {ErrorName(Instance, FOwner), ".", Path, e.Message()}));
    }
}

void TXMLReader::ReadCollection(TCollection* Collection, xmlNode* Node) {
    WithUpdate(*Collection, [&] {
        Collection->Clear();
        for (xmlNode* c : Kids(Node))
            ReadObjectProperties(Collection->Add(), c, nullptr);
    });
}

void TXMLReader::ReadObjectProperties(TPersistent* Instance, xmlNode* Node, TComponent*) {
    if (++FDepth > TReader::MaxDepth) {
        --FDepth;
        throw EReadError(ClassesText::InvalidImage);
    }
    bool isComponent = dynamic_cast<TComponent*>(Instance) != nullptr;
    for (const auto& [name, value] : XmlAttrs(Node)) {
        if (name == "ClassName") continue;
        if (name == "Name" && isComponent) continue;
        ReadPropertyText(Instance, name, value, nullptr, "");
    }
    for (xmlNode* c : Kids(Node)) {
        std::string name = XmlName(c);
        if (HasNonEmpty(c, "ClassName")) {
            const TPropInfo* p = GetPropInfo(Instance, name);
            if (!p || p->Kind() != tkClass)
                throw EReadError(
                    Format(ClassesText::PropertyException, {ErrorName(Instance, FOwner), ".", name,
                                                            Format(ClassesText::PropertyNotFound, {name})}));
            TObject* sub = GetObjectProp(Instance, p);
            if (auto* coll = dynamic_cast<TCollection*>(sub))
                ReadCollection(coll, c);
            else if (auto* ps = dynamic_cast<TPersistent*>(sub))
                ReadObjectProperties(ps, c, nullptr);
        } else if (HasNonEmpty(c, "ValueType") && XmlHasOnlyText(c)) {
            // A value type of no known kind still marks a property element.
            ReadPropertyText(Instance, name, XmlText(c), c, XmlAttr(c, "ValueType"));
        } else if (SameText(XmlAttr(c, "ValueType"), "Collection")) {
            ReadPropertyText(Instance, name, "", c, "Collection");
        } else if (!HasNonEmpty(c, "Name")) {
            // Lists (Items.Strings) and collections (Columns with its items) as the form-stream
            // conversion writes them, so a converted form reads back whole.
            if (name.find('.') != std::string::npos) {
                ReadPropertyText(Instance, name, "", c, "");
            } else if (const TPropInfo* p = GetPropInfo(Instance, name); p && p->Kind() == tkClass) {
                if (auto* coll = dynamic_cast<TCollection*>(GetObjectProp(Instance, p)))
                    ReadCollection(coll, c);
            }
        }
    }
    ReadStoredData(Instance, Node);
    --FDepth;
}

const TClassInfo* TXMLReader::FindComponentClass(const std::string& ClassName) {
    const TClassInfo* cls = nullptr;
    if (FRoot) cls = FindFieldClass(FRoot->ClassInfo(), ClassName);
    if (!cls) cls = GetClass(ClassName);
    if (OnFindComponentClass) OnFindComponentClass(nullptr, ClassName, cls);
    if (!cls || !cls->InheritsFrom(TComponent::StaticClassInfo()))
        throw EClassNotFound(Format(ClassesText::ClassNotFound, {ClassName}));
    return cls;
}

void TXMLReader::ReadChildComponent(xmlNode* Node) {
    const TClassInfo* cls = FindComponentClass(XmlName(Node));
    TComponent* c = nullptr;
    if (OnCreateComponent) OnCreateComponent(nullptr, cls, c);
    if (!c) {
        TObject* obj = cls->Create ? cls->Create(FOwner) : nullptr;
        c = dynamic_cast<TComponent*>(obj);
        if (!c) {
            delete obj;
            throw EClassNotFound(Format(ClassesText::ClassNotFound, {XmlName(Node)}));
        }
    }
    try {
        c->IncludeState(csLoading);
        c->IncludeState(csReading);
        std::string name = XmlAttr(Node, "Name");
        if (OnSetName) OnSetName(nullptr, c, name);
        c->SetName(name);
        // Sub-components it made itself load with it.
        for (int32_t i = 0; i < c->ComponentCount(); ++i)
            if (c->Components(i)->ComponentStyle().Contains(csSubComponent))
                c->Components(i)->IncludeState(csLoading);
        // The read-state step of a control: its parent is the reader's child parent.
        if (c->HasParent() && FParent) c->SetParentComponent(FParent);
        {
            TemporaryChange root(FRoot, c->ComponentState().Contains(csInline) ? c : FRoot);
            ReadComponentData(c, Node);
        }
        c->ExcludeState(csReading);
    } catch (...) {
        delete c;
        throw;
    }
    FLoaded.push_back(c);
    for (int32_t i = 0; i < c->ComponentCount(); ++i)
        if (c->Components(i)->ComponentStyle().Contains(csSubComponent)) FLoaded.push_back(c->Components(i));
}

void TXMLReader::ReadComponentData(TComponent* Instance, xmlNode* Node) {
    TemporaryChange owner(FOwner, FOwner);
    TemporaryChange parent(FParent, FParent);
    FOwner = Instance->GetChildOwner();
    if (!FOwner) FOwner = FRoot;
    ReadObjectProperties(Instance, Node, Instance);
    FParent = Instance->GetChildParent();
    for (xmlNode* c : Kids(Node))
        if (!HasNonEmpty(c, "ClassName") && HasNonEmpty(c, "Name")) ReadChildComponent(c);
}

void TXMLReader::FixupReferences() {
    std::vector<TFixup> fixups;
    fixups.swap(FFixups);
    for (const TFixup& f : fixups) {
        if (TComponent* c = FindNestedComponent(FRoot, f.Name)) {
            SetObjectProp(f.Instance, f.Prop, c);
            continue;
        }
        // Another form: waits until the group of forms has been loaded.
        size_t dot = f.Name.find('.');
        size_t arrow = f.Name.find("->");
        size_t cut = std::min(dot, arrow);
        std::string rootName = f.Name.substr(0, cut);
        std::string rest = cut == std::string::npos ? "" : f.Name.substr(cut + (cut == arrow ? 2 : 1));
        AddGlobalFixup(f.Instance, FRoot, f.Prop, rootName, rest);
    }
}

void TXMLReader::ReadRootComponent(TComponent* Instance) {
    xmlNode* root = XmlRoot(FDoc);
    std::vector<xmlNode*> kids = Kids(root);
    if (kids.empty()) throw EReadError(ClassesText::InvalidImage);
    xmlNode* form = kids.front();
    GlobalNameSpace().BeginWrite();
    try {
        std::string name = XmlAttr(form, "Name");
        std::string unique = name;
        for (int i = 1; !unique.empty(); ++i) {
            TComponent* g = FindGlobalComponent(unique);
            if (!g || g == Instance) break;
            unique = Format("%s_%d", {name, i});
        }
        if (OnSetName) OnSetName(nullptr, Instance, unique);
        Instance->SetName(unique);
        SetRoot(Instance);
        FOwner = Instance;
        Instance->IncludeState(csLoading);
        Instance->IncludeState(csReading);
        FLoaded.push_back(Instance);
        ReadComponentData(Instance, form);
        Instance->ExcludeState(csReading);
        FixupReferences();
        if (std::vector<TComponent*>* group = GlobalLoaded()) {
            for (TComponent* c : FLoaded)
                if (std::find(group->begin(), group->end(), c) == group->end()) group->push_back(c);
        } else {
            for (TComponent* c : FLoaded)
                c->Loaded();
        }
        FLoaded.clear();
        GlobalFixupReferences();
    } catch (...) {
        FLoaded.clear();
        FFixups.clear();
        RemoveFixupReferences(Instance, "");
        Instance->ExcludeState(csReading);
        GlobalNameSpace().EndWrite();
        throw;
    }
    GlobalNameSpace().EndWrite();
}

bool ReadXFormFile(const std::string& FileName, TComponent* Instance) {
    TXmlDocPtr doc;
    try {
        doc = XmlLoadFile(FileName);
    } catch (const EXmlError&) {
        return false;
    }
    xmlNode* root = XmlRoot(doc.get());
    if (!root || !SameText(XmlName(root), "xform") || XmlChildElements(root).empty()) return false;
    TXMLReader reader(doc.get());
    reader.ReadRootComponent(Instance);
    return true;
}

namespace {
// Form files can create any registered class and bind any published method: only the
// program's own folders are read.
bool AllowedFormFolder(const std::string& Folder) {
    std::string app = WideExcludeTrailingBackslash(WideExpandFileName(GetAppFileNameW("")));
    std::string f = WideExcludeTrailingBackslash(WideExpandFileName(WideNormalizePath(Folder)));
    return f == app || f == app + "/xforms";
}
} // namespace

bool LoadXFormComponent(TComponent* Instance, const TClassInfo* RootAncestor, const std::string& Folder,
                        std::string& FileName) {
    std::string folder = Folder.empty() ? GetAppFileNameW("") : Folder;
    if (!AllowedFormFolder(folder)) return false;
    folder = WideIncludeTrailingBackslash(WideNormalizePath(folder));
    std::vector<const TClassInfo*> chain;
    for (const TClassInfo* c = Instance->ClassInfo(); c; c = c->Parent) {
        if (c == TComponent::StaticClassInfo() || c == RootAncestor) break;
        chain.insert(chain.begin(), c);
    }
    bool inlined = Instance->ComponentState().Contains(csInline);
    bool any = false;
    GlobalNameSpace().BeginWrite();
    if (!inlined) BeginGlobalLoading();
    ScopeGuard endLoading([&] {
        if (!inlined) EndGlobalLoading();
        GlobalNameSpace().EndWrite();
    });
    for (const TClassInfo* c : chain) {
        std::string name = folder + c->Name + ".xfm";
        if (!WideFileExists(name)) continue;
        if (ReadXFormFile(name, Instance)) {
            any = true;
            if (c == Instance->ClassInfo()) FileName = name;
        }
    }
    if (!inlined) NotifyGlobalLoading();
    return any;
}

std::string XFormMissingComponent(const TComponent* Instance, const TClassInfo* RootAncestor) {
    for (const TClassInfo* c = Instance->ClassInfo(); c && c != RootAncestor; c = c->Parent)
        for (const TFieldEntry& f : c->Fields) {
            const TComponent* found = Instance->FindComponent(f.Name);
            const TClassInfo* wanted = f.ClassTypeFn ? f.ClassTypeFn() : nullptr;
            if (!found) return "it has no component \"" + f.Name + "\"";
            if (wanted && !found->ClassInfo()->InheritsFrom(wanted))
                return "its component \"" + f.Name + "\" is a " + found->ClassInfo()->Name + ", not a " +
                       wanted->Name;
        }
    return {};
}
