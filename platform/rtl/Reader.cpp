#include "Reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "ClassesText.h"
#include "Collection.h"
#include "FormLoading.h"
#include "ScopeGuard.h"
#include "SysUtils.h"
#include "Writer.h"

namespace {

template <class T> T FromLE(const uint8_t* b) {
    std::make_unsigned_t<T> u = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        u |= static_cast<std::make_unsigned_t<T>>(b[i]) << (8 * i);
    return std::bit_cast<T>(u);
}
} // namespace

// Counts nesting of lists, collections and components, so a hostile stream cannot run the
// stack out.
struct TNesting {
    explicit TNesting(TReader& r) : R(r) {
        if (++R.FDepth > TReader::MaxDepth) {
            --R.FDepth;
            throw EReadError(ClassesText::InvalidImage);
        }
    }
    ~TNesting() { --R.FDepth; }
    TReader& R;
};

TReader::~TReader() {
    // Give back a byte looked at but not read, so the stream stands after what was read.
    if (FPeek >= 0 && FStream) FStream->Seek(-1, soCurrent);
}

// ---- Raw reading --------------------------------------------------------------------------------

void TReader::Read(void* Buf, int64_t Count) {
    auto* p = static_cast<uint8_t*>(Buf);
    if (Count > 0 && FPeek >= 0) {
        *p++ = static_cast<uint8_t>(FPeek);
        FPeek = -1;
        --Count;
    }
    while (Count > 0) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(Count, 0x40000000));
        FStream->ReadBuffer(p, n);
        p += n;
        Count -= n;
    }
}

int64_t TReader::ReadLength(int64_t Unit) {
    uint8_t b[4];
    Read(b, 4);
    int64_t len = FromLE<int32_t>(b);
    if (len < 0) throw EReadError(ClassesText::InvalidImage);
    // Never trust a length beyond what the stream holds.
    int64_t size = FStream->Size();
    int64_t pos = FStream->Position();
    if (size >= 0 && pos >= 0 && len * Unit > size - pos + (FPeek >= 0 ? 1 : 0))
        throw EReadError(RtlText::ReadError);
    return len;
}

std::string TReader::ReadBytes(int64_t Count) {
    std::string s;
    // Grow as the data arrives, for streams that cannot tell their size.
    while (static_cast<int64_t>(s.size()) < Count) {
        size_t chunk =
            static_cast<size_t>(std::min<int64_t>(Count - static_cast<int64_t>(s.size()), 1 << 20));
        size_t old = s.size();
        s.resize(old + chunk);
        Read(s.data() + old, static_cast<int64_t>(chunk));
    }
    return s;
}

void TReader::SkipBytes(int64_t Count) {
    char buf[4096];
    while (Count > 0) {
        int64_t n = std::min<int64_t>(Count, sizeof buf);
        Read(buf, n);
        Count -= n;
    }
}

TValueType TReader::ReadValue() {
    uint8_t b;
    Read(&b, 1);
    return static_cast<TValueType>(b);
}

TValueType TReader::NextValue() {
    if (FPeek < 0) {
        uint8_t b;
        FStream->ReadBuffer(&b, 1);
        FPeek = b;
    }
    return static_cast<TValueType>(FPeek);
}

void TReader::CheckValue(TValueType Value) {
    if (ReadValue() != Value) PropValueError();
}

void TReader::PropValueError() {
    throw EReadError(ClassesText::InvalidPropertyValue);
}

void TReader::PropertyError(const std::string& Name) {
    SkipValue();
    throw EReadError(Format(ClassesText::PropertyNotFound, {Name}));
}

void TReader::ReadSignature() {
    char sig[4];
    try {
        Read(sig, 4);
    } catch (const EReadError&) {
        throw EReadError(ClassesText::InvalidImage);
    }
    if (std::memcmp(sig, FilerSignature, 4) != 0) throw EReadError(ClassesText::InvalidImage);
}

void TReader::ReadPrefix(TFilerFlags& Flags, int32_t& ChildPos) {
    Flags = TFilerFlags();
    ChildPos = 0;
    uint8_t b = static_cast<uint8_t>(NextValue());
    if ((b & 0xF0) == 0xF0) {
        ReadValue();
        Flags = TFilerFlags::FromBits(b & 0x07);
        if (Flags.Contains(ffChildPos)) ChildPos = ReadInteger();
    }
}

std::string TReader::ReadStr() {
    uint8_t len;
    Read(&len, 1);
    std::string s(len, '\0');
    Read(s.data(), len);
    return s;
}

// ---- Values -------------------------------------------------------------------------------------

int64_t TReader::ReadIntegerBody(TValueType Value) {
    uint8_t b[8];
    switch (Value) {
    case vaInt8:
        Read(b, 1);
        return static_cast<int8_t>(b[0]);
    case vaInt16:
        Read(b, 2);
        return FromLE<int16_t>(b);
    case vaInt32:
        Read(b, 4);
        return FromLE<int32_t>(b);
    case vaInt64:
        Read(b, 8);
        return FromLE<int64_t>(b);
    default:
        PropValueError();
    }
}

int32_t TReader::ReadInteger() {
    TValueType v = ReadValue();
    if (v != vaInt8 && v != vaInt16 && v != vaInt32) PropValueError();
    return static_cast<int32_t>(ReadIntegerBody(v));
}

int64_t TReader::ReadInt64() {
    TValueType v = ReadValue();
    if (v != vaInt8 && v != vaInt16 && v != vaInt32 && v != vaInt64) PropValueError();
    return ReadIntegerBody(v);
}

bool TReader::ReadBoolean() {
    TValueType v = ReadValue();
    if (v != vaTrue && v != vaFalse) PropValueError();
    return v == vaTrue;
}

char TReader::ReadChar() {
    std::string s = ReadString();
    return s.empty() ? '\0' : s[0];
}

double TReader::ReadFloat() {
    TValueType v = ReadValue();
    uint8_t b[10];
    switch (v) {
    case vaExtended:
        Read(b, 10);
        return ExtendedToDouble(b);
    case vaDouble:
    case vaDate:
        Read(b, 8);
        return std::bit_cast<double>(FromLE<int64_t>(b));
    case vaSingle:
        Read(b, 4);
        return std::bit_cast<float>(FromLE<int32_t>(b));
    case vaCurrency:
        Read(b, 8);
        return static_cast<double>(FromLE<int64_t>(b)) / 10000.0;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
        return static_cast<double>(ReadIntegerBody(v));
    default:
        PropValueError();
    }
}

float TReader::ReadSingle() {
    return static_cast<float>(ReadFloat());
}
double TReader::ReadCurrency() {
    return ReadFloat();
}
TDateTime TReader::ReadDate() {
    return ReadFloat();
}
double TReader::ReadDouble() {
    return ReadFloat();
}

std::string TReader::ReadStringBody(TValueType Value) {
    switch (Value) {
    case vaString:
        return ReadStr();
    case vaLString:
    case vaUTF8String:
        return ReadBytes(ReadLength(1));
    case vaWString: {
        int64_t n = ReadLength(2);
        std::string raw = ReadBytes(n * 2);
        std::u16string w(static_cast<size_t>(n), u'\0');
        for (int64_t i = 0; i < n; ++i)
            w[static_cast<size_t>(i)] =
                FromLE<uint16_t>(reinterpret_cast<const uint8_t*>(raw.data()) + 2 * i);
        return Utf16ToUtf8(w);
    }
    default:
        PropValueError();
    }
}

std::string TReader::ReadString() {
    return ReadStringBody(ReadValue());
}

std::string TReader::ReadIdent() {
    switch (ReadValue()) {
    case vaIdent:
        return ReadStr();
    case vaFalse:
        return "False";
    case vaTrue:
        return "True";
    case vaNil:
        return "nil";
    case vaNull:
        return "Null";
    default:
        PropValueError();
    }
}

uint32_t TReader::ReadSet(const TTypeInfo* SetType) {
    if (ReadValue() != vaSet) PropValueError();
    const TTypeInfo* comp = SetType ? SetType->CompType : nullptr;
    uint32_t result = 0;
    bool bad = false;
    // Read to the end of the set even past a bad name, so the stream stays in step.
    while (true) {
        std::string name = ReadStr();
        if (name.empty()) break;
        int32_t e = GetEnumValue(comp, name);
        if (e < 0 || e > 31)
            bad = true;
        else
            result |= 1u << e;
    }
    if (bad) PropValueError();
    return result;
}

std::vector<std::string> TReader::ReadSetNames() {
    if (ReadValue() != vaSet) PropValueError();
    std::vector<std::string> names;
    while (true) {
        std::string name = ReadStr();
        if (name.empty()) break;
        names.push_back(std::move(name));
    }
    return names;
}

std::string TReader::ReadBinary() {
    if (ReadValue() != vaBinary) PropValueError();
    return ReadBytes(ReadLength(1));
}

void TReader::SkipValueBody(TValueType Value) {
    switch (Value) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        break;
    case vaList: {
        TNesting nest(*this);
        while (!EndOfList())
            SkipValue();
        ReadValue();
        break;
    }
    case vaInt8:
        SkipBytes(1);
        break;
    case vaInt16:
        SkipBytes(2);
        break;
    case vaInt32:
    case vaSingle:
        SkipBytes(4);
        break;
    case vaInt64:
    case vaDouble:
    case vaDate:
    case vaCurrency:
        SkipBytes(8);
        break;
    case vaExtended:
        SkipBytes(10);
        break;
    case vaString:
    case vaIdent:
        ReadStr();
        break;
    case vaBinary:
    case vaLString:
    case vaUTF8String:
        SkipBytes(ReadLength(1));
        break;
    case vaWString:
        SkipBytes(ReadLength(2) * 2);
        break;
    case vaSet:
        while (!ReadStr().empty()) {
        }
        break;
    case vaCollection: {
        TNesting nest(*this);
        while (!EndOfList()) {
            TValueType n = NextValue();
            if (n == vaInt8 || n == vaInt16 || n == vaInt32) ReadInteger();
            CheckValue(vaList);
            while (!EndOfList())
                SkipProperty();
            ReadListEnd();
        }
        ReadListEnd();
        break;
    }
    default:
        PropValueError();
    }
}

void TReader::SkipValue() {
    SkipValueBody(ReadValue());
}

void TReader::SkipProperty() {
    ReadStr();
    SkipValue();
}

void TReader::SkipComponent(bool SkipHeader) {
    TNesting nest(*this);
    if (SkipHeader) {
        TFilerFlags flags;
        int32_t pos;
        ReadPrefix(flags, pos);
        ReadStr();
        ReadStr();
    }
    while (!EndOfList())
        SkipProperty();
    ReadListEnd();
    while (!EndOfList())
        SkipComponent(true);
    ReadListEnd();
}

void TReader::ReadBinaryInto(TMemoryStream& Stream) {
    int64_t len = ReadLength(1);
    Stream.SetSize(len);
    if (len > 0) Read(Stream.Memory(), len);
    Stream.SetPosition(0);
}

// ---- Hooks --------------------------------------------------------------------------------------

bool TReader::Error(const std::string& Message) {
    bool handled = false;
    if (OnError) OnError(this, Message, handled);
    return handled;
}

TMethod TReader::FindMethod(TComponent* Root, const std::string& MethodName) {
    TMethod m = MethodByName(Root, MethodName);
    bool error = !m.Code;
    if (OnFindMethod) OnFindMethod(this, MethodName, m, error);
    if (error) PropValueError();
    return m;
}

const TClassInfo* TReader::FindComponentClass(const std::string& ClassName) {
    const TClassInfo* result = nullptr;
    // The classes of the root's published fields come first, as a form names its controls.
    if (FRoot) result = FindFieldClass(FRoot->ClassInfo(), ClassName);
    if (!result && FLookupRoot && FLookupRoot != FRoot)
        result = FindFieldClass(FLookupRoot->ClassInfo(), ClassName);
    if (OnFindComponentClass) OnFindComponentClass(this, ClassName, result);
    if (!result) result = GetClass(ClassName);
    if (!result || !result->InheritsFrom(TComponent::StaticClassInfo()))
        throw EReadError(Format(ClassesText::ClassNotFound, {ClassName}));
    return result;
}

void TReader::ReferenceName(std::string& Name) {
    if (OnReferenceName) OnReferenceName(this, Name);
}

void TReader::SetName(TComponent* Component, std::string& Name) {
    if (OnSetName) OnSetName(this, Component, Name);
    Component->SetName(Name);
}

void TReader::SetRoot(TComponent* Value) {
    FRoot = Value;
}

// ---- Stored data ----------------------------------------------------------------------------------

void TReader::DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc, bool) {
    if (!FPropName.empty() && SameText(Name, FPropName) && ReadData) {
        ReadData(this);
        FPropName.clear();
    }
}

void TReader::DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc, bool) {
    if (FPropName.empty() || !SameText(Name, FPropName) || !ReadData) return;
    TValueType v = ReadValue();
    if (v != vaBinary) {
        SkipValueBody(v);
        FCanHandleExcepts = true;
        PropValueError();
    }
    TMemoryStream m;
    ReadBinaryInto(m);
    FCanHandleExcepts = true;
    ReadData(&m);
    FPropName.clear();
}

// ---- Properties -----------------------------------------------------------------------------------

void TReader::ReadProperty(TPersistent* AInstance) {
    std::string propPath;
    try {
        try {
            propPath = ReadStr();
            FCanHandleExcepts = true;
            if (propPath.empty()) PropertyError(propPath);
            TPersistent* instance = AInstance;
            size_t i = 0;
            while (true) {
                size_t dot = propPath.find('.', i);
                FPropName = propPath.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
                if (dot == std::string::npos) break;
                const TPropInfo* p = GetPropInfo(instance, FPropName);
                if (!p) PropertyError(FPropName);
                TObject* value = p->Kind() == tkClass && p->GetObj ? p->GetObj(instance) : nullptr;
                auto* next = dynamic_cast<TPersistent*>(value);
                if (!next) {
                    SkipValue();
                    throw EReadError(ClassesText::InvalidPropertyPath);
                }
                instance = next;
                i = dot + 1;
            }
            if (const TPropInfo* p = FPropName.empty() ? nullptr : GetPropInfo(instance, FPropName)) {
                ReadPropValue(instance, p);
            } else {
                // Stored data cannot be skipped reliably once its reader has started.
                FCanHandleExcepts = false;
                instance->DefineProperties(this);
                FCanHandleExcepts = true;
                if (!FPropName.empty()) PropertyError(FPropName);
            }
        } catch (const Exception& e) {
            std::string name;
            if (auto* c = dynamic_cast<TComponent*>(AInstance)) name = c->Name();
            if (name.empty()) name = AInstance->ClassName();
            throw EReadError(Format(ClassesText::PropertyException, {name, ".", propPath, e.Message()}));
        }
    } catch (const Exception& e) {
        if (!FCanHandleExcepts || !Error(e.Message())) throw;
    }
}

void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo* Prop) {
    const TTypeInfo* type = Prop->PropType;
    TTypeKind kind = Prop->Kind();
    if (kind != tkClass && !Prop->IsWritable()) {
        SkipValue();
        throw EReadError(ClassesText::ReadOnlyProperty);
    }
    switch (kind) {
    case tkInteger:
        if (NextValue() == vaIdent) {
            std::string ident = ReadIdent();
            int32_t v = 0;
            if (!TypeIdentToInt(type, ident, v)) PropValueError();
            Prop->SetOrd(Instance, v);
        } else {
            Prop->SetOrd(Instance, ReadInteger());
        }
        break;
    case tkChar:
    case tkWChar:
        Prop->SetOrd(Instance, static_cast<uint8_t>(ReadChar()));
        break;
    case tkEnumeration: {
        int32_t v = GetEnumValue(type, ReadIdent());
        if (v < 0) PropValueError();
        Prop->SetOrd(Instance, v);
        break;
    }
    case tkFloat:
        Prop->SetFloat(Instance, ReadFloat());
        break;
    case tkString:
    case tkLString:
    case tkWString:
        Prop->SetStr(Instance, ReadString());
        break;
    case tkSet:
        Prop->SetOrd(Instance, ReadSet(type));
        break;
    case tkInt64:
        Prop->SetOrd(Instance, ReadInt64());
        break;
    case tkClass: {
        TValueType next = NextValue();
        if (next == vaCollection) {
            ReadValue();
            auto* collection = dynamic_cast<TCollection*>(Prop->GetObj ? Prop->GetObj(Instance) : nullptr);
            if (!collection) {
                SkipValueBody(vaCollection);
                PropValueError();
            }
            ReadCollection(collection);
        } else if (!Prop->SetObj) {
            SkipValue();
            throw EReadError(ClassesText::ReadOnlyProperty);
        } else if (next == vaNil) {
            ReadValue();
            Prop->SetObj(Instance, nullptr);
        } else {
            std::string ident = ReadIdent();
            AddFixup(Instance, Prop, ident);
        }
        break;
    }
    case tkMethod:
        if (NextValue() == vaNil) {
            ReadValue();
            Prop->SetMethod(Instance, TMethod{});
        } else {
            Prop->SetMethod(Instance, FindMethod(FRoot, ReadIdent()));
        }
        break;
    default:
        SkipValue();
        PropValueError();
    }
}

void TReader::ReadCollection(TCollection* Collection) {
    TNesting nest(*this);
    Collection->BeginUpdate();
    ScopeGuard endUpdate([&] { Collection->EndUpdate(); });
    if (!EndOfList()) Collection->Clear();
    while (!EndOfList()) {
        TValueType n = NextValue();
        if (n == vaInt8 || n == vaInt16 || n == vaInt32) ReadInteger(); // order value, unused
        TCollectionItem* item = Collection->Add();
        ReadListBegin();
        while (!EndOfList())
            ReadProperty(item);
        ReadListEnd();
    }
    ReadListEnd();
}

// ---- References -----------------------------------------------------------------------------------

void TReader::AddFixup(TPersistent* Instance, const TPropInfo* Prop, const std::string& Name) {
    if (FFixups)
        FFixups->push_back({Instance, Prop, Name});
    else
        AddGlobalFixup(Instance, FRoot, Prop, Name, "");
}

void TReader::FixupReferences() {
    if (!FFixups) return;
    std::vector<TReferenceFixup> fixups;
    fixups.swap(*FFixups);
    for (TReferenceFixup& f : fixups) {
        std::string name = f.Name;
        ReferenceName(name);
        if (TComponent* ref = FindNestedComponent(FRoot, name)) {
            try {
                f.Prop->SetObj(f.Instance, ref);
            } catch (const Exception& e) {
                std::string owner;
                if (auto* c = dynamic_cast<TComponent*>(f.Instance)) owner = c->Name();
                if (owner.empty()) owner = f.Instance->ClassName();
                throw EReadError(
                    Format(ClassesText::PropertyException, {owner, ".", f.Prop->Name, e.Message()}));
            }
            continue;
        }
        // Not loaded yet: wait for the root named by the first step.
        size_t dot = name.find('.');
        size_t arrow = name.find("->");
        size_t cut = std::min(dot, arrow);
        std::string rootName = name.substr(0, cut);
        std::string rest =
            cut == std::string::npos ? std::string() : name.substr(cut + (cut == arrow ? 2 : 1));
        AddGlobalFixup(f.Instance, FRoot, f.Prop, rootName, rest);
    }
}

// ---- Components -----------------------------------------------------------------------------------

void TReader::ReadData(TComponent* Instance) {
    if (FFixups) {
        ReadDataInner(Instance);
        return;
    }
    std::vector<TReferenceFixup> fixups;
    TemporaryChange useFixups(FFixups, &fixups);
    ReadDataInner(Instance);
    FixupReferences();
}

void TReader::ReadDataInner(TComponent* Instance) {
    TemporaryChange parent(FParent, Instance->GetChildParent());
    TemporaryChange owner(FOwner, FOwner);
    FOwner = Instance->GetChildOwner();
    if (!FOwner) FOwner = FRoot;
    while (!EndOfList())
        ReadProperty(Instance);
    ReadListEnd();
    while (!EndOfList())
        ReadComponent(nullptr);
    ReadListEnd();
}

namespace {
enum class TReadingState { Enter, Leave };

void ForSubComponents(TComponent* c, TReadingState change) {
    for (int32_t i = 0; i < c->ComponentCount(); ++i) {
        TComponent* s = c->Components(i);
        if (!s->ComponentStyle().Contains(csSubComponent)) continue;
        if (change == TReadingState::Enter) {
            s->IncludeState(csLoading);
            s->IncludeState(csReading);
        } else {
            s->ExcludeState(csReading);
        }
    }
}
} // namespace

TComponent* TReader::ReadComponent(TComponent* Component) {
    TNesting nest(*this);
    TFilerFlags flags;
    int32_t position = 0;
    ReadPrefix(flags, position);
    std::string compClass = ReadStr();
    std::string compName = ReadStr();
    TComponent* result = Component;
    bool created = false;
    if (!result) {
        if (flags.Contains(ffInherited)) {
            result = FLookupRoot ? FLookupRoot->FindComponent(compName) : nullptr;
            if (!result && FOwner) result = FOwner->FindComponent(compName);
            if (!result) throw EReadError(Format(ClassesText::AncestorNotFound, {compName}));
        } else {
            try {
                const TClassInfo* cls = FindComponentClass(compClass);
                if (OnCreateComponent) OnCreateComponent(this, cls, result);
                if (!result) {
                    TObject* obj = cls->Create ? cls->Create(FOwner) : nullptr;
                    result = dynamic_cast<TComponent*>(obj);
                    if (!result) {
                        delete obj;
                        throw EReadError(Format(ClassesText::ClassNotFound, {compClass}));
                    }
                }
                created = true;
                if (flags.Contains(ffInline)) result->SetInline(true);
                result->IncludeState(csLoading);
            } catch (const Exception& e) {
                if (created) delete result;
                SkipComponent(false);
                if (!Error(e.Message())) {
                    if (dynamic_cast<const EReadError*>(&e)) throw;
                    throw EReadError(e.Message());
                }
                return nullptr;
            }
        }
    }
    size_t loadedMark = FLoaded ? FLoaded->size() : 0;
    TComponent* oldLookup = FLookupRoot;
    try {
        result->IncludeState(csLoading);
        if (!flags.Contains(ffInherited)) SetName(result, compName);
        if (result->ComponentState().Contains(csInline)) FLookupRoot = result;
        result->IncludeState(csReading);
        ForSubComponents(result, TReadingState::Enter);
        result->ReadState(this);
        result->ExcludeState(csReading);
        ForSubComponents(result, TReadingState::Leave);
        FLookupRoot = oldLookup;
        if (flags.Contains(ffChildPos) && FParent) FParent->SetChildOrder(result, position);
        if (FLoaded) {
            bool unique = flags.Contains(ffInherited) || result->ComponentState().Contains(csInline);
            if (!unique || std::find(FLoaded->begin(), FLoaded->end(), result) == FLoaded->end())
                FLoaded->push_back(result);
            for (int32_t i = 0; i < result->ComponentCount(); ++i) {
                TComponent* s = result->Components(i);
                if (s->ComponentStyle().Contains(csSubComponent) &&
                    std::find(FLoaded->begin(), FLoaded->end(), s) == FLoaded->end())
                    FLoaded->push_back(s);
            }
        }
    } catch (...) {
        FLookupRoot = oldLookup;
        // Components read below a failed one are not told Loaded: some may go with it.
        if (FLoaded && FLoaded->size() > loadedMark) FLoaded->resize(loadedMark);
        if (created) delete result;
        throw;
    }
    return result;
}

TComponent* TReader::ReadRootComponent(TComponent* Root) {
    ReadSignature();
    TComponent* result = nullptr;
    GlobalNameSpace().BeginWrite();
    std::vector<TComponent*>* global = GlobalLoaded();
    size_t globalMark = global ? global->size() : 0;
    std::vector<TComponent*> local;
    try {
        try {
            TFilerFlags flags;
            int32_t position;
            ReadPrefix(flags, position);
            if (!Root) {
                std::string cls = ReadStr();
                const TClassInfo* ci = GetClass(cls);
                if (!ci || !ci->InheritsFrom(TComponent::StaticClassInfo()))
                    throw EReadError(Format(ClassesText::ClassNotFound, {cls}));
                TObject* obj = ci->Create ? ci->Create(nullptr) : nullptr;
                result = dynamic_cast<TComponent*>(obj);
                if (!result) {
                    delete obj;
                    throw EReadError(Format(ClassesText::ClassNotFound, {cls}));
                }
                std::string name = ReadStr();
                SetName(result, name);
            } else {
                result = Root;
                ReadStr(); // the class name of a given root is not checked
                std::string name = ReadStr();
                if (!result->ComponentState().Contains(csDesigning)) {
                    result->IncludeState(csLoading);
                    result->IncludeState(csReading);
                    // A second instance of a form gets a name of its own.
                    std::string unique = name;
                    for (int i = 1; !unique.empty(); ++i) {
                        TComponent* g = FindGlobalComponent(unique);
                        if (!g || g == result) break;
                        unique = Format("%s_%d", {name, i});
                    }
                    SetName(result, unique);
                }
            }
            FRoot = result;
            FLookupRoot = result;
            FLoaded = global ? global : &local;
            if (std::find(FLoaded->begin(), FLoaded->end(), FRoot) == FLoaded->end())
                FLoaded->push_back(FRoot);
            FOwner = FRoot;
            FRoot->IncludeState(csLoading);
            FRoot->IncludeState(csReading);
            FRoot->ReadState(this);
            FRoot->ExcludeState(csReading);
        } catch (const EReadError&) {
            throw;
        } catch (const Exception& e) {
            throw EReadError(e.Message());
        }
        FLoaded = nullptr;
        if (!global)
            for (TComponent* c : local)
                c->Loaded();
        GlobalFixupReferences();
    } catch (...) {
        FLoaded = nullptr;
        if (global && global->size() > globalMark) global->resize(globalMark);
        if (result) RemoveFixupReferences(result, "");
        if (!Root) delete result;
        GlobalNameSpace().EndWrite();
        throw;
    }
    GlobalNameSpace().EndWrite();
    return result;
}
