#pragma once
// Filers: the readers and writers of form streams. The binary form stream ("TPF0") holds a
// tree of components, each a class name, a component name, its properties as typed values
// and its child components. Objects name their own stored data through DefineProperties.
#include <cstdint>
#include <string>

#include "Component.h"
#include "Events.h"
#include "Streams.h"
#include "Types.h"

class TReader;
class TWriter;

// The kinds of values in a form stream.
enum TValueType : uint8_t {
    vaNull,
    vaList,
    vaInt8,
    vaInt16,
    vaInt32,
    vaExtended,
    vaString,
    vaIdent,
    vaFalse,
    vaTrue,
    vaBinary,
    vaSet,
    vaLString,
    vaNil,
    vaCollection,
    vaSingle,
    vaCurrency,
    vaDate,
    vaWString,
    vaInt64,
    vaUTF8String,
    vaDouble
};
inline constexpr uint8_t vaLastValueType = vaDouble;

// Flags before a component's class name.
enum TFilerFlag { ffInherited, ffChildPos, ffInline };
using TFilerFlags = TSet<TFilerFlag>;

inline constexpr char FilerSignature[4] = {'T', 'P', 'F', '0'};

using TReaderProc = TEvent<void(TReader* Reader)>;
using TWriterProc = TEvent<void(TWriter* Writer)>;
using TStreamProc = TEvent<void(TStream* Stream)>;

class TFiler : public TObject {
public:
    // The stream is not owned; filers that read other sources (XML) pass nullptr.
    explicit TFiler(TStream* Stream) : FStream(Stream) {}

    // Stored data of an object: ReadData is called when the reader meets the name,
    // WriteData when the writer writes the object and HasData is true.
    virtual void DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc WriteData,
                                bool HasData) = 0;
    virtual void DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc WriteData,
                                      bool HasData) = 0;
    virtual void FlushBuffer() {}

    TComponent* Root() const { return FRoot; }
    virtual void SetRoot(TComponent* Value) { FRoot = Value; }
    TComponent* LookupRoot() const { return FLookupRoot; }
    TPersistent* Ancestor() const { return FAncestor; }
    void SetAncestor(TPersistent* Value) { FAncestor = Value; }
    bool IgnoreChildren = false;

protected:
    TStream* FStream;
    TComponent* FRoot = nullptr;
    TComponent* FLookupRoot = nullptr;
    TPersistent* FAncestor = nullptr;
};
