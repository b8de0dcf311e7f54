#pragma once
// XML form files (".xfm", root "xform"): a form's components and properties read from XML
// instead of the built-in form, with the same rules and messages as the binary form reader.
// Files are read only from the program folder and its folder "xforms".
#include <string>
#include <vector>

#include "foundation/XmlDoc.h"
#include "rtl/Classes.h"

class TXMLReader : public TFiler {
public:
    // The document is not owned.
    explicit TXMLReader(xmlDoc* Doc);
    ~TXMLReader() override;

    void SetRoot(TComponent* Value) override;
    void DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc WriteData,
                              bool HasData) override;
    void FlushBuffer() override {}

    // Reads the document's form element into Instance (the root).
    void ReadRootComponent(TComponent* Instance);

    TReaderError OnError;
    TFindMethodEvent OnFindMethod;
    TSetNameEvent OnSetName;
    TReferenceNameEvent OnReferenceName;
    TFindComponentClassEvent OnFindComponentClass;
    TCreateComponentEvent OnCreateComponent;

private:
    void ReadComponentData(TComponent* Instance, xmlNode* Node);
    void ReadObjectProperties(TPersistent* Instance, xmlNode* Node, TComponent* ErrorOwner);
    void ReadPropertyText(TPersistent* Instance, const std::string& Path, const std::string& Text,
                          xmlNode* Element, const std::string& ValueType);
    void SetPropertyValue(TPersistent* Target, const TPropInfo* Prop, const std::string& Text,
                          xmlNode* Element, const std::string& ValueType);
    void ReadCollection(TCollection* Collection, xmlNode* Node);
    void ReadStoredData(TPersistent* Instance, xmlNode* Node);
    void ReadChildComponent(xmlNode* Node);
    const TClassInfo* FindComponentClass(const std::string& ClassName);
    void FixupReferences();

    struct TFixup {
        TPersistent* Instance;
        const TPropInfo* Prop;
        std::string Name;
    };
    xmlDoc* FDoc;
    xmlNode* FStoredNode = nullptr;    // element whose stored-data children are being read
    xmlNode* FStoredElement = nullptr; // the element holding the data, when read by its path
    TPersistent* FStoredObject = nullptr;
    std::string FStoredOnly; // when set, only this stored name is read
    bool FStoredFound = false;
    TComponent* FOwner = nullptr;
    TComponent* FParent = nullptr;
    std::vector<TComponent*> FLoaded;
    std::vector<TFixup> FFixups;
    int FDepth = 0;
};

// Reads one file into Instance. False when the file does not exist, cannot be parsed or has
// another root than "xform"; errors in a valid file raise.
bool ReadXFormFile(const std::string& FileName, TComponent* Instance);
// Reads the ".xfm" files of Instance's class chain (below TComponent and RootAncestor, the
// base class first) from Folder (the program folder when empty; only the program folder and
// its folder "xforms" are accepted). True when at least one was read; FileName is then the
// file of the instance's own class.
bool LoadXFormComponent(TComponent* Instance, const TClassInfo* RootAncestor, const std::string& Folder,
                        std::string& FileName);

// Why the components read into Instance cannot make its window: a component that the class
// chain below RootAncestor names (a published field) is missing, or is of another class. Empty
// when every one is there.
std::string XFormMissingComponent(const TComponent* Instance, const TClassInfo* RootAncestor);
