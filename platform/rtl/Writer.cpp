#include "Writer.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "Collection.h"
#include "ScopeGuard.h"
#include "SysUtils.h"

// ---- 80-bit floats ----------------------------------------------------------------------------

void DoubleToExtended(double Value, uint8_t Out[10]) {
    uint64_t bits = std::bit_cast<uint64_t>(Value);
    uint16_t sign = static_cast<uint16_t>(bits >> 63);
    uint32_t exp = static_cast<uint32_t>((bits >> 52) & 0x7FF);
    uint64_t frac = bits & ((uint64_t(1) << 52) - 1);
    uint64_t mant = 0;
    uint32_t eexp = 0;
    if (exp == 0x7FF) {
        eexp = 0x7FFF;
        mant = frac == 0 ? (uint64_t(1) << 63) : (uint64_t(3) << 62) | (frac << 11);
    } else if (exp == 0) {
        if (frac != 0) {
            // A subnormal double is a normal extended.
            int p = 63 - std::countl_zero(frac);
            mant = frac << (63 - p);
            eexp = static_cast<uint32_t>(p - 1074 + 16383);
        }
    } else {
        mant = (uint64_t(1) << 63) | (frac << 11);
        eexp = exp - 1023 + 16383;
    }
    for (int i = 0; i < 8; ++i)
        Out[i] = static_cast<uint8_t>(mant >> (8 * i));
    uint16_t se = static_cast<uint16_t>(eexp | (sign << 15));
    Out[8] = static_cast<uint8_t>(se);
    Out[9] = static_cast<uint8_t>(se >> 8);
}

double ExtendedToDouble(const uint8_t In[10]) {
    uint64_t mant = 0;
    for (int i = 0; i < 8; ++i)
        mant |= uint64_t(In[i]) << (8 * i);
    uint16_t se = static_cast<uint16_t>(In[8] | (In[9] << 8));
    bool negative = se & 0x8000;
    int eexp = se & 0x7FFF;
    double v;
    if (eexp == 0x7FFF)
        v = (mant << 1) == 0 ? HUGE_VAL : std::nan("");
    else if (mant == 0)
        v = 0.0;
    else
        v = std::ldexp(static_cast<double>(mant), (eexp == 0 ? 1 : eexp) - 16383 - 63);
    return negative ? -v : v;
}

// ---- TWriter ----------------------------------------------------------------------------------

void TWriter::Write(const void* Buf, int64_t Count) {
    const char* p = static_cast<const char*>(Buf);
    while (Count > 0) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(Count, 0x40000000));
        FStream->WriteBuffer(p, n);
        p += n;
        Count -= n;
    }
}

namespace {
template <class T> void PutLE(TWriter& w, T v) {
    uint8_t b[sizeof(T)];
    auto u = std::bit_cast<std::make_unsigned_t<T>>(v);
    for (size_t i = 0; i < sizeof(T); ++i)
        b[i] = static_cast<uint8_t>(u >> (8 * i));
    w.Write(b, sizeof(T));
}
} // namespace

void TWriter::WriteValue(TValueType Value) {
    uint8_t b = Value;
    Write(&b, 1);
}

void TWriter::WriteSignature() {
    Write(FilerSignature, 4);
}

void TWriter::WritePrefix(TFilerFlags Flags, int32_t ChildPos) {
    if (Flags.Empty()) return;
    uint8_t prefix = static_cast<uint8_t>(0xF0 | Flags.Bits());
    Write(&prefix, 1);
    if (Flags.Contains(ffChildPos)) WriteInteger(ChildPos);
}

void TWriter::WriteInteger(int64_t Value) {
    if (Value >= INT8_MIN && Value <= INT8_MAX) {
        WriteValue(vaInt8);
        PutLE(*this, static_cast<int8_t>(Value));
    } else if (Value >= INT16_MIN && Value <= INT16_MAX) {
        WriteValue(vaInt16);
        PutLE(*this, static_cast<int16_t>(Value));
    } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
        WriteValue(vaInt32);
        PutLE(*this, static_cast<int32_t>(Value));
    } else {
        WriteValue(vaInt64);
        PutLE(*this, Value);
    }
}

void TWriter::WriteFloat(double Value) {
    uint8_t ext[10];
    DoubleToExtended(Value, ext);
    WriteValue(vaExtended);
    Write(ext, 10);
}

void TWriter::WriteSingle(float Value) {
    WriteValue(vaSingle);
    PutLE(*this, std::bit_cast<int32_t>(Value));
}

void TWriter::WriteDouble(double Value) {
    WriteValue(vaDouble);
    PutLE(*this, std::bit_cast<int64_t>(Value));
}

void TWriter::WriteCurrency(double Value) {
    // Currency is a 64-bit count of ten-thousandths.
    double scaled = std::nearbyint(Value * 10000.0);
    if (!(scaled > -9.2e18 && scaled < 9.2e18)) scaled = 0;
    WriteValue(vaCurrency);
    PutLE(*this, static_cast<int64_t>(scaled));
}

void TWriter::WriteDate(TDateTime Value) {
    WriteValue(vaDate);
    PutLE(*this, std::bit_cast<int64_t>(Value));
}

void TWriter::WriteString(const std::string& Value) {
    bool ascii = true;
    for (char c : Value)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        WriteUTF8Str(Value);
    } else if (Value.size() <= 255) {
        WriteValue(vaString);
        uint8_t len = static_cast<uint8_t>(Value.size());
        Write(&len, 1);
        Write(Value.data(), static_cast<int64_t>(Value.size()));
    } else {
        WriteValue(vaLString);
        PutLE(*this, static_cast<int32_t>(Value.size()));
        Write(Value.data(), static_cast<int64_t>(Value.size()));
    }
}

void TWriter::WriteUTF8Str(const std::string& Value) {
    WriteValue(vaUTF8String);
    PutLE(*this, static_cast<int32_t>(Value.size()));
    Write(Value.data(), static_cast<int64_t>(Value.size()));
}

void TWriter::WriteWideString(const std::string& Value) {
    std::u16string w = Utf8ToUtf16(Value);
    WriteValue(vaWString);
    PutLE(*this, static_cast<int32_t>(w.size()));
    for (char16_t c : w)
        PutLE(*this, static_cast<uint16_t>(c));
}

void TWriter::WriteStr(const std::string& Value) {
    size_t n = std::min<size_t>(Value.size(), 255);
    uint8_t len = static_cast<uint8_t>(n);
    Write(&len, 1);
    Write(Value.data(), static_cast<int64_t>(n));
}

void TWriter::WriteIdent(const std::string& Ident) {
    if (SameText(Ident, "False"))
        WriteValue(vaFalse);
    else if (SameText(Ident, "True"))
        WriteValue(vaTrue);
    else if (SameText(Ident, "nil"))
        WriteValue(vaNil);
    else if (SameText(Ident, "Null"))
        WriteValue(vaNull);
    else {
        WriteValue(vaIdent);
        WriteStr(Ident);
    }
}

void TWriter::WriteSet(const TTypeInfo* SetType, uint32_t Value) {
    WriteValue(vaSet);
    for (int i = 0; i < 32; ++i)
        if (Value & (1u << i)) WriteStr(GetEnumName(SetType ? SetType->CompType : nullptr, i));
    WriteStr("");
}

void TWriter::WriteBinary(const TStreamProc& WriteData) {
    TMemoryStream m;
    if (WriteData) WriteData(&m);
    WriteValue(vaBinary);
    PutLE(*this, static_cast<int32_t>(m.Size()));
    Write(m.Memory(), m.Size());
}

void TWriter::WritePropName(const std::string& PropName) {
    WriteStr(FPropPath + PropName);
}

void TWriter::DefineProperty(const std::string& Name, TReaderProc, TWriterProc WriteData, bool HasData) {
    if (HasData && WriteData) {
        WritePropName(Name);
        WriteData(this);
    }
}

void TWriter::DefineBinaryProperty(const std::string& Name, TStreamProc, TStreamProc WriteData,
                                   bool HasData) {
    if (HasData && WriteData) {
        WritePropName(Name);
        WriteBinary(WriteData);
    }
}

void TWriter::WriteDescendent(TComponent* Root, TComponent* AAncestor) {
    FRootAncestor = AAncestor;
    FAncestor = AAncestor;
    FRoot = Root;
    FLookupRoot = Root;
    WriteSignature();
    WriteComponent(Root);
}

void TWriter::WriteComponent(TComponent* Component) {
    bool wasWriting = Component->ComponentState().Contains(csWriting);
    Component->IncludeState(csWriting);
    ScopeGuard endWriting([&] {
        if (!wasWriting) Component->ExcludeState(csWriting);
    });
    WriteData(Component);
}

void TWriter::WriteData(TComponent* Instance) {
    TFilerFlags flags;
    if (Instance != FRoot && Instance->ComponentState().Contains(csInline)) flags.Include(ffInline);
    WritePrefix(flags, 0);
    WriteStr(Instance->ClassName());
    WriteStr(Instance->Name());
    std::string oldPath = FPropPath;
    FPropPath.clear();
    WriteProperties(Instance);
    FPropPath = oldPath;
    WriteListEnd();
    TComponent* oldLookup = FLookupRoot;
    if (flags.Contains(ffInline)) FLookupRoot = Instance;
    if (!IgnoreChildren) Instance->GetChildren([this](TComponent* c) { WriteComponent(c); }, FRoot);
    FLookupRoot = oldLookup;
    WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* Instance) {
    for (const TPropInfo* p : GetPropList(Instance))
        if (IsStoredProp(Instance, p)) WriteProperty(Instance, p);
    Instance->DefineProperties(this);
}

bool TWriter::IsDefaultValue(TPersistent* Instance, const TPropInfo* Prop) {
    switch (Prop->Kind()) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
        return Prop->Default != NoDefault && Prop->GetOrd(Instance) == Prop->Default;
    case tkInt64:
        return Prop->GetOrd(Instance) == (Prop->Default != NoDefault ? Prop->Default : 0);
    case tkFloat:
        return Prop->GetFloat(Instance) == 0.0;
    case tkString:
    case tkLString:
    case tkWString:
        return Prop->GetStr(Instance).empty();
    case tkMethod:
        return !Prop->GetMethod(Instance).Code;
    default:
        return false;
    }
}

namespace {
std::string ReferenceText(TComponent* Component, TComponent* LookupRoot) {
    if (Component->Owner() == LookupRoot) return Component->Name();
    if (Component == LookupRoot) return "Owner";
    if (Component->Owner() && !Component->Owner()->Name().empty() && !Component->Name().empty())
        return Component->Owner()->Name() + "." + Component->Name();
    if (!Component->Name().empty()) return Component->Name() + ".Owner";
    return {};
}
} // namespace

void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo* Prop) {
    TTypeKind kind = Prop->Kind();
    if (kind == tkClass) {
        TObject* value = Prop->GetObj ? Prop->GetObj(Instance) : nullptr;
        if (!value) return;
        auto* component = dynamic_cast<TComponent*>(value);
        if (component && !component->ComponentStyle().Contains(csSubComponent)) {
            if (!Prop->SetObj) return;
            std::string ref = ReferenceText(component, FLookupRoot);
            if (ref.empty()) return;
            WritePropName(Prop->Name);
            WriteIdent(ref);
        } else if (auto* collection = dynamic_cast<TCollection*>(value)) {
            WritePropName(Prop->Name);
            std::string oldPath = FPropPath;
            FPropPath.clear();
            WriteCollection(collection);
            FPropPath = oldPath;
        } else if (auto* persistent = dynamic_cast<TPersistent*>(value)) {
            // Sub-objects write their own properties under dotted names ("Font.Name").
            std::string oldPath = FPropPath;
            FPropPath += Prop->Name + ".";
            WriteProperties(persistent);
            FPropPath = oldPath;
        }
        return;
    }
    if (!Prop->IsWritable() || IsDefaultValue(Instance, Prop)) return;
    switch (kind) {
    case tkInteger: {
        int64_t v = Prop->GetOrd(Instance);
        std::string ident;
        WritePropName(Prop->Name);
        if (TypeIntToIdent(Prop->PropType, static_cast<int32_t>(v), ident))
            WriteIdent(ident);
        else
            WriteInteger(static_cast<int32_t>(v));
        break;
    }
    case tkChar:
    case tkWChar:
        WritePropName(Prop->Name);
        WriteChar(static_cast<char>(Prop->GetOrd(Instance)));
        break;
    case tkEnumeration: {
        int64_t v = Prop->GetOrd(Instance);
        WritePropName(Prop->Name);
        if (Prop->PropType == TypeInfoOf(static_cast<bool*>(nullptr)))
            WriteBoolean(v != 0);
        else
            WriteIdent(GetEnumName(Prop->PropType, v));
        break;
    }
    case tkSet:
        WritePropName(Prop->Name);
        WriteSet(Prop->PropType, static_cast<uint32_t>(Prop->GetOrd(Instance)));
        break;
    case tkInt64:
        WritePropName(Prop->Name);
        WriteInteger(Prop->GetOrd(Instance));
        break;
    case tkFloat: {
        double v = Prop->GetFloat(Instance);
        WritePropName(Prop->Name);
        if (Prop->PropType->FloatType == ftSingle)
            WriteSingle(static_cast<float>(v));
        else if (Prop->PropType->FloatType == ftCurr)
            WriteCurrency(v);
        else if (Prop->PropType == DateTimeTypeInfo() || Prop->PropType->Name == "TDateTime")
            WriteDate(v);
        else
            WriteFloat(v);
        break;
    }
    case tkString:
    case tkLString:
        WritePropName(Prop->Name);
        WriteString(Prop->GetStr(Instance));
        break;
    case tkWString:
        WritePropName(Prop->Name);
        WriteWideString(Prop->GetStr(Instance));
        break;
    case tkMethod: {
        TMethod m = Prop->GetMethod(Instance);
        // Only methods published by the root can be bound again when reading.
        std::string name = FLookupRoot ? FLookupRoot->MethodName(m.Code) : std::string();
        if (name.empty()) return;
        WritePropName(Prop->Name);
        WriteIdent(name);
        break;
    }
    default:
        break;
    }
}

void TWriter::WriteCollection(TCollection* Value) {
    WriteValue(vaCollection);
    if (Value)
        for (int32_t i = 0; i < Value->Count(); ++i) {
            WriteListBegin();
            WriteProperties(Value->Items(i));
            WriteListEnd();
        }
    WriteListEnd();
}
