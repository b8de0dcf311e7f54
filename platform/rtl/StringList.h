#pragma once
// String lists: texts with an object each. TStrings is the abstract list (text, comma text,
// Name=Value pairs, files); TStringList stores the items, optionally sorted.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Persistent.h"
#include "Types.h"

class TReader;
class TWriter;
class TStream;

class TStrings : public TPersistent {
    VC_CLASS(TStrings, TPersistent)
public:
    TStrings() = default;

    virtual int32_t Count() const = 0;
    virtual std::string Get(int32_t Index) const = 0;
    virtual void Put(int32_t Index, const std::string& S);
    virtual TObject* GetObject(int32_t Index) const;
    virtual void PutObject(int32_t Index, TObject* AObject);
    virtual void Insert(int32_t Index, const std::string& S) = 0;
    virtual void Delete(int32_t Index) = 0;
    virtual void Clear() = 0;
    virtual int32_t Add(const std::string& S);
    virtual int32_t AddObject(const std::string& S, TObject* AObject);
    void InsertObject(int32_t Index, const std::string& S, TObject* AObject);
    void Append(const std::string& S) { Add(S); }
    virtual void AddStrings(TStrings* Strings);
    virtual void Exchange(int32_t Index1, int32_t Index2);
    virtual void Move(int32_t CurIndex, int32_t NewIndex);
    virtual int32_t IndexOf(std::string_view S) const;
    int32_t IndexOfName(std::string_view Name) const;
    int32_t IndexOfObject(const TObject* AObject) const;
    bool Equals(const TStrings* Strings) const;

    std::string Strings(int32_t Index) const { return Get(Index); }
    std::string operator[](int32_t Index) const { return Get(Index); }
    TObject* Objects(int32_t Index) const { return GetObject(Index); }

    // Items joined with LineBreak after each; setting splits on CR, LF and CR LF.
    virtual std::string Text() const;
    virtual void SetText(std::string_view Value);
    // Items separated by commas, quoted with '"' when they hold blanks, commas or quotes.
    std::string CommaText() const;
    void SetCommaText(std::string_view Value);
    // Name=Value pairs.
    std::string Names(int32_t Index) const;
    std::string Values(std::string_view Name) const;
    // An empty value deletes the pair.
    void SetValues(std::string_view Name, const std::string& Value);
    std::string ValueFromIndex(int32_t Index) const;
    char NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(char C) { FNameValueSeparator = C; }
    const std::string& LineBreak() const { return FLineBreak; }
    void SetLineBreak(std::string Value) { FLineBreak = std::move(Value); }

    // Changes are reported once, at the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int32_t UpdateCount() const { return FUpdateCount; }

    // Files are UTF-8; a byte-order mark is skipped when reading.
    virtual void LoadFromFile(const std::string& FileName);
    virtual void LoadFromStream(TStream& Stream);
    virtual void SaveToFile(const std::string& FileName) const;
    virtual void SaveToStream(TStream& Stream) const;

    void Assign(TPersistent* Source) override;
    void DefineProperties(TFiler* Filer) override;

protected:
    virtual void SetUpdateState(bool Updating);
    // Negative, zero or positive; without regard to case unless a derived list says so.
    virtual int CompareStrings(std::string_view S1, std::string_view S2) const;
    [[noreturn]] static void Error(const char* Msg, int32_t Data);
    void ReadData(TReader* Reader);
    void WriteData(TWriter* Writer);

private:
    int32_t FUpdateCount = 0;
    char FNameValueSeparator = '=';
    std::string FLineBreak = "\r\n";
};

using TStringListSortCompare = int (*)(class TStringList* List, int32_t Index1, int32_t Index2);

class TStringList : public TStrings {
    VC_CLASS(TStringList, TStrings)
public:
    TStringList() = default;
    ~TStringList() override;

    int32_t Count() const override { return static_cast<int32_t>(FList.size()); }
    std::string Get(int32_t Index) const override;
    void Put(int32_t Index, const std::string& S) override;
    TObject* GetObject(int32_t Index) const override;
    void PutObject(int32_t Index, TObject* AObject) override;
    int32_t Add(const std::string& S) override;
    int32_t AddObject(const std::string& S, TObject* AObject) override;
    void Insert(int32_t Index, const std::string& S) override;
    void Delete(int32_t Index) override;
    void Clear() override;
    void Exchange(int32_t Index1, int32_t Index2) override;
    int32_t IndexOf(std::string_view S) const override;
    // Binary search of a sorted list: true on a hit (the first equal item when duplicates
    // are accepted); Index is the hit or the insertion position.
    virtual bool Find(std::string_view S, int32_t& Index) const;
    virtual void Sort();
    virtual void CustomSort(TStringListSortCompare Compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    // Frees the objects when items are deleted or the list is freed.
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changed();
    virtual void Changing();
    void SetUpdateState(bool Updating) override;
    int CompareStrings(std::string_view S1, std::string_view S2) const override;
    void InsertItem(int32_t Index, const std::string& S, TObject* AObject);

private:
    struct TStringItem {
        std::string FString;
        TObject* FObject = nullptr;
    };
    std::vector<TStringItem> FList;
    bool FSorted = false;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
    TDuplicates FDuplicates = TDuplicates::dupIgnore;
};
