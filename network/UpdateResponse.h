#pragma once
// The update server's answer: the installer's address and digest, and the release notes per
// version, newest first.
#include <cstdint>
#include <libxml/tree.h>
#include <memory>
#include <string>
#include <vector>

#include "rtl/Object.h"

class TUpdateVersionItem : public TObject {
public:
    std::string Version;
    std::string Text; // release notes, lines separated by line breaks
    void LoadFromNode(xmlNodePtr Element);
};

class TUpdateVersionList;

class TUpdateVersionListEnumerator {
public:
    explicit TUpdateVersionListEnumerator(const TUpdateVersionList* List) : FList(List) {}
    bool MoveNext();
    TUpdateVersionItem* GetCurrent() const;

private:
    const TUpdateVersionList* FList;
    int32_t FIndex = -1;
};

// Owns its items.
class TUpdateVersionList : public TObject {
public:
    TUpdateVersionItem* Add();
    void Clear() { FItems.clear(); }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TUpdateVersionItem* GetItem(int32_t Index) const;
    TUpdateVersionListEnumerator GetEnumerator() const { return TUpdateVersionListEnumerator(this); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<TUpdateVersionItem>> FItems;
};

class TUpdateResponse : public TObject {
public:
    std::string ExeUrl;
    // The installer's SHA-256 as 64 hexadecimal digits ("ExeSha256" of the root); a download
    // that does not match it, or an answer without one, is refused.
    std::string ExeSha256;
    TUpdateVersionList Versions;

    // Nothing changes without a root.
    void LoadFromXML(xmlNodePtr Root);
    void Reset();
    int32_t ReadVersionItems(xmlNodePtr Node);
    std::string GetLatestVersion() const;
    std::string GetWhatsNewHtml() const;
};

// True for 64 hexadecimal digits.
bool IsSha256Hex(const std::string& Text);
