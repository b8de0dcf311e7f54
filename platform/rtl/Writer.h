#pragma once
// The writer of binary form streams.
#include <cstdint>
#include <string>

#include "Filer.h"

class TCollection;

class TWriter : public TFiler {
public:
    explicit TWriter(TStream* Stream) : TFiler(Stream) {}

    void DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc WriteData,
                              bool HasData) override;

    // Signature, then the root with its children as the root's GetChildren names them.
    void WriteRootComponent(TComponent* Root) { WriteDescendent(Root, nullptr); }
    // As WriteRootComponent; the ancestor is offered to the objects' DefineProperties.
    // Properties are filtered by their defaults and stored flags only.
    void WriteDescendent(TComponent* Root, TComponent* AAncestor);
    void WriteComponent(TComponent* Component);
    void WriteData(TComponent* Instance);
    void WriteProperties(TPersistent* Instance);
    void WriteProperty(TPersistent* Instance, const TPropInfo* Prop);
    void WriteCollection(TCollection* Value);

    void WriteSignature();
    void WritePrefix(TFilerFlags Flags, int32_t ChildPos);
    void WriteValue(TValueType Value);
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    // The smallest of vaInt8, vaInt16, vaInt32, vaInt64 that holds the value.
    void WriteInteger(int64_t Value);
    void WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }
    void WriteChar(char Value) { WriteString(std::string(1, Value)); }
    void WriteFloat(double Value); // vaExtended, 80 bits
    void WriteSingle(float Value);
    void WriteDouble(double Value);
    void WriteCurrency(double Value);
    void WriteDate(TDateTime Value);
    // ASCII text as vaString or vaLString; other UTF-8 text as vaUTF8String.
    void WriteString(const std::string& Value);
    void WriteWideString(const std::string& Value); // vaWString (UTF-16)
    void WriteUTF8Str(const std::string& Value);
    void WriteIdent(const std::string& Ident);
    void WriteSet(const TTypeInfo* SetType, uint32_t Value);
    void WriteBinary(const TStreamProc& WriteData);
    // A short string (length byte and at most 255 bytes).
    void WriteStr(const std::string& Value);
    void Write(const void* Buf, int64_t Count);

    const std::string& PropPath() const { return FPropPath; }

private:
    void WritePropName(const std::string& PropName);
    bool IsDefaultValue(TPersistent* Instance, const TPropInfo* Prop);

    std::string FPropPath;
    TComponent* FRootAncestor = nullptr;
};

// 80-bit extended floats of form streams, little-endian.
void DoubleToExtended(double Value, uint8_t Out[10]);
double ExtendedToDouble(const uint8_t In[10]);
