#pragma once
// The reader of binary form streams.
#include <cstdint>
#include <string>
#include <vector>

#include "Filer.h"

class TCollection;

// Hooks the form layers fill: a read error may be handled (the value is then skipped), a
// method may be found elsewhere, names may be changed on the way in.
using TReaderError = TEvent<void(TReader* Reader, const std::string& Message, bool& Handled)>;
using TFindMethodEvent =
    TEvent<void(TReader* Reader, const std::string& MethodName, TMethod& Method, bool& Error)>;
using TSetNameEvent = TEvent<void(TReader* Reader, TComponent* Component, std::string& Name)>;
using TReferenceNameEvent = TEvent<void(TReader* Reader, std::string& Name)>;
using TFindComponentClassEvent =
    TEvent<void(TReader* Reader, const std::string& ClassName, const TClassInfo*& ComponentClass)>;
using TCreateComponentEvent =
    TEvent<void(TReader* Reader, const TClassInfo* ComponentClass, TComponent*& Component)>;

// A component reference read by name, set once the whole root has been read.
struct TReferenceFixup {
    TPersistent* Instance;
    const TPropInfo* Prop;
    std::string Name;
};

class TReader : public TFiler {
public:
    explicit TReader(TStream* Stream) : TFiler(Stream) {}
    ~TReader() override;

    void DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc WriteData,
                              bool HasData) override;
    void SetRoot(TComponent* Value) override;

    // Reads the stream's root into Root (Root nullptr: creates it from the registered class,
    // without owner). Malformed streams raise EReadError.
    TComponent* ReadRootComponent(TComponent* Root);
    // Reads one component (Component nullptr: creates it with the current owner).
    TComponent* ReadComponent(TComponent* Component);
    // A component's properties and children, as its ReadState runs them.
    void ReadData(TComponent* Instance);
    void ReadProperty(TPersistent* Instance);
    void ReadCollection(TCollection* Collection);

    // Values.
    TValueType ReadValue();
    TValueType NextValue();
    bool EndOfList() { return NextValue() == vaNull; }
    void ReadListBegin() { CheckValue(vaList); }
    void ReadListEnd() { CheckValue(vaNull); }
    void CheckValue(TValueType Value);
    int32_t ReadInteger();
    int64_t ReadInt64();
    bool ReadBoolean();
    char ReadChar();
    double ReadFloat(); // any float kind, or an integer
    float ReadSingle();
    double ReadCurrency();
    TDateTime ReadDate();
    double ReadDouble();
    // Any string kind, as UTF-8.
    std::string ReadString();
    std::string ReadWideString() { return ReadString(); }
    std::string ReadIdent();
    uint32_t ReadSet(const TTypeInfo* SetType);
    // Values read without a property type, for converters of whole streams: the element
    // names of a vaSet value as stored, and the bytes of a vaBinary value.
    std::vector<std::string> ReadSetNames();
    std::string ReadBinary();
    // A short string (length byte and bytes).
    std::string ReadStr();
    void ReadSignature();
    void ReadPrefix(TFilerFlags& Flags, int32_t& ChildPos);
    void SkipValue();
    void SkipProperty();
    void SkipComponent(bool SkipHeader);
    void Read(void* Buf, int64_t Count);

    TComponent* Owner() const { return FOwner; }
    void SetOwner(TComponent* Value) { FOwner = Value; }
    TComponent* Parent() const { return FParent; }
    void SetParent(TComponent* Value) { FParent = Value; }
    const std::string& PropName() const { return FPropName; }

    // References met while reading; resolved at the end of the root (or of ReadData when
    // there is no root read around it).
    void AddFixup(TPersistent* Instance, const TPropInfo* Prop, const std::string& Name);
    void FixupReferences();

    TReaderError OnError;
    TFindMethodEvent OnFindMethod;
    TSetNameEvent OnSetName;
    TReferenceNameEvent OnReferenceName;
    TFindComponentClassEvent OnFindComponentClass;
    TCreateComponentEvent OnCreateComponent;

    // Nesting deeper than this is taken for a broken stream.
    static constexpr int MaxDepth = 200;

protected:
    virtual bool Error(const std::string& Message);
    virtual TMethod FindMethod(TComponent* Root, const std::string& MethodName);
    virtual const TClassInfo* FindComponentClass(const std::string& ClassName);
    virtual void ReferenceName(std::string& Name);
    virtual void SetName(TComponent* Component, std::string& Name);

private:
    void ReadDataInner(TComponent* Instance);
    void ReadPropValue(TPersistent* Instance, const TPropInfo* Prop);
    void ReadBinaryInto(TMemoryStream& Stream);
    // A 32-bit length of Unit-byte units that the rest of the stream can hold.
    int64_t ReadLength(int64_t Unit);
    std::string ReadBytes(int64_t Count);
    void SkipBytes(int64_t Count);
    void SkipValueBody(TValueType Value);
    int64_t ReadIntegerBody(TValueType Value);
    std::string ReadStringBody(TValueType Value);
    [[noreturn]] void PropValueError();
    [[noreturn]] void PropertyError(const std::string& Name);
    void EnterNesting();

    std::string FPropName;
    TComponent* FOwner = nullptr;
    TComponent* FParent = nullptr;
    std::vector<TComponent*>* FLoaded = nullptr;
    std::vector<TReferenceFixup>* FFixups = nullptr;
    bool FCanHandleExcepts = false;
    int FDepth = 0;
    int FPeek = -1; // a value byte looked at by NextValue
    friend struct TNesting;
};
