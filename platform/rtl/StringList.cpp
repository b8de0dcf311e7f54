#include "StringList.h"

#include <algorithm>

#include "Lists.h"
#include "Reader.h"
#include "Streams.h"
#include "SysUtils.h"
#include "Writer.h"

VC_PUBLISH(TStrings) {}
VC_PUBLISH(TStringList) {}

// ---- TStrings ---------------------------------------------------------------------------------

void TStrings::Error(const char* Msg, int32_t Data) {
    throw EStringListError(Format(Msg, {Data}));
}

void TStrings::Put(int32_t Index, const std::string& S) {
    TObject* obj = GetObject(Index);
    Delete(Index);
    InsertObject(Index, S, obj);
}

TObject* TStrings::GetObject(int32_t) const {
    return nullptr;
}

void TStrings::PutObject(int32_t, TObject*) {}

int32_t TStrings::Add(const std::string& S) {
    int32_t result = Count();
    Insert(result, S);
    return result;
}

int32_t TStrings::AddObject(const std::string& S, TObject* AObject) {
    int32_t result = Add(S);
    PutObject(result, AObject);
    return result;
}

void TStrings::InsertObject(int32_t Index, const std::string& S, TObject* AObject) {
    Insert(Index, S);
    PutObject(Index, AObject);
}

void TStrings::AddStrings(TStrings* Strings) {
    WithUpdate(*this, [&] {
        for (int32_t i = 0; i < Strings->Count(); ++i)
            AddObject(Strings->Get(i), Strings->GetObject(i));
    });
}

void TStrings::Exchange(int32_t Index1, int32_t Index2) {
    WithUpdate(*this, [&] {
        std::string s = Get(Index1);
        TObject* o = GetObject(Index1);
        Put(Index1, Get(Index2));
        PutObject(Index1, GetObject(Index2));
        Put(Index2, s);
        PutObject(Index2, o);
    });
}

void TStrings::Move(int32_t CurIndex, int32_t NewIndex) {
    if (CurIndex == NewIndex) return;
    WithUpdate(*this, [&] {
        std::string s = Get(CurIndex);
        TObject* o = GetObject(CurIndex);
        Delete(CurIndex);
        InsertObject(NewIndex, s, o);
    });
}

int32_t TStrings::IndexOf(std::string_view S) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), S) == 0) return i;
    return -1;
}

int32_t TStrings::IndexOfName(std::string_view Name) const {
    for (int32_t i = 0; i < Count(); ++i) {
        std::string s = Get(i);
        size_t p = s.find(FNameValueSeparator);
        if (p != std::string::npos && CompareStrings(std::string_view(s).substr(0, p), Name) == 0) return i;
    }
    return -1;
}

int32_t TStrings::IndexOfObject(const TObject* AObject) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (GetObject(i) == AObject) return i;
    return -1;
}

bool TStrings::Equals(const TStrings* Strings) const {
    if (Count() != Strings->Count()) return false;
    for (int32_t i = 0; i < Count(); ++i)
        if (Get(i) != Strings->Get(i)) return false;
    return true;
}

std::string TStrings::Text() const {
    std::string result;
    for (int32_t i = 0; i < Count(); ++i) {
        result += Get(i);
        result += FLineBreak;
    }
    return result;
}

void TStrings::SetText(std::string_view Value) {
    WithUpdate(*this, [&] {
        Clear();
        size_t i = 0;
        while (i < Value.size()) {
            size_t start = i;
            while (i < Value.size() && Value[i] != '\r' && Value[i] != '\n')
                ++i;
            Add(std::string(Value.substr(start, i - start)));
            if (i < Value.size() && Value[i] == '\r') ++i;
            if (i < Value.size() && Value[i] == '\n') ++i;
        }
    });
}

std::string TStrings::CommaText() const {
    std::string result;
    for (int32_t i = 0; i < Count(); ++i) {
        std::string s = Get(i);
        bool quote = s.empty() || std::any_of(s.begin(), s.end(), [](char c) {
                         return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',';
                     });
        if (i > 0) result += ',';
        if (quote) {
            result += '"';
            for (char c : s) {
                if (c == '"') result += '"';
                result += c;
            }
            result += '"';
        } else {
            result += s;
        }
    }
    return result;
}

void TStrings::SetCommaText(std::string_view Value) {
    auto blank = [](char c) { return c != 0 && static_cast<unsigned char>(c) <= ' '; };
    WithUpdate(*this, [&] {
        Clear();
        size_t i = 0, n = Value.size();
        while (i < n && blank(Value[i]))
            ++i;
        while (i < n) {
            std::string s;
            if (Value[i] == '"') {
                ++i;
                while (i < n) {
                    if (Value[i] == '"') {
                        if (i + 1 < n && Value[i + 1] == '"') {
                            s += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    s += Value[i++];
                }
            } else {
                size_t start = i;
                while (i<n&& static_cast<unsigned char>(Value[i])> ' ' && Value[i] != ',')
                    ++i;
                s.assign(Value.substr(start, i - start));
            }
            Add(s);
            while (i < n && blank(Value[i]))
                ++i;
            if (i < n && Value[i] == ',') {
                if (i + 1 == n) Add("");
                do
                    ++i;
                while (i < n && blank(Value[i]));
            }
        }
    });
}

std::string TStrings::Names(int32_t Index) const {
    std::string s = Get(Index);
    size_t p = s.find(FNameValueSeparator);
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStrings::Values(std::string_view Name) const {
    int32_t i = IndexOfName(Name);
    return i >= 0 ? ValueFromIndex(i) : std::string();
}

std::string TStrings::ValueFromIndex(int32_t Index) const {
    std::string s = Get(Index);
    size_t p = s.find(FNameValueSeparator);
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

void TStrings::SetValues(std::string_view Name, const std::string& Value) {
    int32_t i = IndexOfName(Name);
    if (!Value.empty()) {
        std::string line = std::string(Name) + FNameValueSeparator + Value;
        if (i < 0)
            Add(line);
        else
            Put(i, line);
    } else if (i >= 0) {
        Delete(i);
    }
}

void TStrings::BeginUpdate() {
    if (FUpdateCount == 0) SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    if (FUpdateCount <= 0) return;
    --FUpdateCount;
    if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(std::string_view S1, std::string_view S2) const {
    return WideCompareText(S1, S2);
}

void TStrings::LoadFromFile(const std::string& FileName) {
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

void TStrings::LoadFromStream(TStream& Stream) {
    int64_t size = Stream.Size() - Stream.Position();
    std::string data;
    if (size > 0) {
        data.resize(static_cast<size_t>(size));
        Stream.ReadBuffer(data.data(), static_cast<int32_t>(size));
    }
    std::string_view v = data;
    if (v.size() >= 3 && v.substr(0, 3) == "\xEF\xBB\xBF") v.remove_prefix(3);
    SetText(v);
}

void TStrings::SaveToFile(const std::string& FileName) const {
    TFileStream f(FileName, fmCreate);
    SaveToStream(f);
}

void TStrings::SaveToStream(TStream& Stream) const {
    std::string s = Text();
    Stream.WriteBuffer(s.data(), static_cast<int32_t>(s.size()));
}

void TStrings::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TStrings*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    WithUpdate(*this, [&] {
        Clear();
        FNameValueSeparator = src->FNameValueSeparator;
        AddStrings(src);
    });
}

void TStrings::DefineProperties(TFiler* Filer) {
    bool hasData = Count() > 0;
    if (auto* ancestor = dynamic_cast<TStrings*>(Filer->Ancestor())) hasData = !Equals(ancestor);
    Filer->DefineProperty("Strings", MakeEvent<&TStrings::ReadData>(this),
                          MakeEvent<&TStrings::WriteData>(this), hasData);
}

void TStrings::ReadData(TReader* Reader) {
    Reader->ReadListBegin();
    WithUpdate(*this, [&] {
        Clear();
        while (!Reader->EndOfList())
            Add(Reader->ReadString());
    });
    Reader->ReadListEnd();
}

void TStrings::WriteData(TWriter* Writer) {
    Writer->WriteListBegin();
    for (int32_t i = 0; i < Count(); ++i)
        Writer->WriteString(Get(i));
    Writer->WriteListEnd();
}

// ---- TStringList ------------------------------------------------------------------------------

TStringList::~TStringList() {
    OnChange = nullptr;
    OnChanging = nullptr;
    if (FOwnsObjects)
        for (TStringItem& i : FList)
            delete i.FObject;
}

std::string TStringList::Get(int32_t Index) const {
    if (Index < 0 || Index >= Count()) Error(RtlText::ListIndexError, Index);
    return FList[static_cast<size_t>(Index)].FString;
}

TObject* TStringList::GetObject(int32_t Index) const {
    if (Index < 0 || Index >= Count()) Error(RtlText::ListIndexError, Index);
    return FList[static_cast<size_t>(Index)].FObject;
}

void TStringList::Put(int32_t Index, const std::string& S) {
    if (FSorted) Error(RtlText::SortedListError, 0);
    if (Index < 0 || Index >= Count()) Error(RtlText::ListIndexError, Index);
    Changing();
    FList[static_cast<size_t>(Index)].FString = S;
    Changed();
}

void TStringList::PutObject(int32_t Index, TObject* AObject) {
    if (Index < 0 || Index >= Count()) Error(RtlText::ListIndexError, Index);
    Changing();
    FList[static_cast<size_t>(Index)].FObject = AObject;
    Changed();
}

int32_t TStringList::Add(const std::string& S) {
    return AddObject(S, nullptr);
}

int32_t TStringList::AddObject(const std::string& S, TObject* AObject) {
    int32_t result;
    if (!FSorted) {
        result = Count();
    } else if (Find(S, result)) {
        switch (FDuplicates) {
        case TDuplicates::dupIgnore:
            return result;
        case TDuplicates::dupError:
            throw EStringListError(RtlText::DuplicateString);
        case TDuplicates::dupAccept:
            break;
        }
    }
    InsertItem(result, S, AObject);
    return result;
}

void TStringList::Insert(int32_t Index, const std::string& S) {
    if (FSorted) Error(RtlText::SortedListError, 0);
    if (Index < 0 || Index > Count()) Error(RtlText::ListIndexError, Index);
    InsertItem(Index, S, nullptr);
}

void TStringList::InsertItem(int32_t Index, const std::string& S, TObject* AObject) {
    Changing();
    FList.insert(FList.begin() + Index, TStringItem{S, AObject});
    Changed();
}

void TStringList::Delete(int32_t Index) {
    if (Index < 0 || Index >= Count()) Error(RtlText::ListIndexError, Index);
    Changing();
    TObject* obj = FList[static_cast<size_t>(Index)].FObject;
    FList.erase(FList.begin() + Index);
    if (FOwnsObjects) delete obj;
    Changed();
}

void TStringList::Clear() {
    if (FList.empty()) return;
    Changing();
    std::vector<TStringItem> old;
    old.swap(FList);
    if (FOwnsObjects)
        for (TStringItem& i : old)
            delete i.FObject;
    Changed();
}

void TStringList::Exchange(int32_t Index1, int32_t Index2) {
    if (Index1 < 0 || Index1 >= Count()) Error(RtlText::ListIndexError, Index1);
    if (Index2 < 0 || Index2 >= Count()) Error(RtlText::ListIndexError, Index2);
    Changing();
    std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
    Changed();
}

int32_t TStringList::IndexOf(std::string_view S) const {
    if (!FSorted) return TStrings::IndexOf(S);
    int32_t i;
    return Find(S, i) ? i : -1;
}

bool TStringList::Find(std::string_view S, int32_t& Index) const {
    bool result = false;
    int32_t l = 0, h = Count() - 1;
    while (l <= h) {
        int32_t i = l + (h - l) / 2;
        int c = CompareStrings(FList[static_cast<size_t>(i)].FString, S);
        if (c < 0) {
            l = i + 1;
        } else {
            h = i - 1;
            if (c == 0) {
                result = true;
                if (FDuplicates != TDuplicates::dupAccept) l = i;
            }
        }
    }
    Index = l;
    return result;
}

void TStringList::Sort() {
    Changing();
    std::stable_sort(FList.begin(), FList.end(), [this](const TStringItem& a, const TStringItem& b) {
        return CompareStrings(a.FString, b.FString) < 0;
    });
    Changed();
}

void TStringList::CustomSort(TStringListSortCompare Compare) {
    if (FSorted || !Compare || Count() < 2) return;
    Changing();
    // Sort a permutation so that the compare function sees the list as it stands.
    std::vector<int32_t> order(FList.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int32_t>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return Compare(this, a, b) < 0; });
    std::vector<TStringItem> sorted;
    sorted.reserve(FList.size());
    for (int32_t i : order)
        sorted.push_back(FList[static_cast<size_t>(i)]);
    FList.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool Value) {
    if (FSorted == Value) return;
    if (Value) Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
    if (FCaseSensitive == Value) return;
    FCaseSensitive = Value;
    if (FSorted) Sort();
}

int TStringList::CompareStrings(std::string_view S1, std::string_view S2) const {
    return FCaseSensitive ? CompareStr(S1, S2) : WideCompareText(S1, S2);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool Updating) {
    if (Updating)
        Changing();
    else
        Changed();
}
