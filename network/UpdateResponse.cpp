#include "network/UpdateResponse.h"

#include "foundation/LangMgr.h"
#include "rtl/SysUtils.h"

namespace {

std::string Attribute(xmlNodePtr Node, const char* Name) {
    xmlChar* v = xmlGetProp(Node, reinterpret_cast<const xmlChar*>(Name));
    if (!v) return {};
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < Text.size(); ++i) {
        char c = Text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
        } else {
            line.push_back(c);
        }
    }
    lines.push_back(line);
    return lines;
}

} // namespace

bool IsSha256Hex(const std::string& Text) {
    if (Text.size() != 64) return false;
    for (char c : Text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

void TUpdateVersionItem::LoadFromNode(xmlNodePtr Element) {
    Version = Attribute(Element, "Version");
    Text = Attribute(Element, "Text");
}

bool TUpdateVersionListEnumerator::MoveNext() {
    if (FIndex + 1 >= FList->Count()) return false;
    ++FIndex;
    return true;
}

TUpdateVersionItem* TUpdateVersionListEnumerator::GetCurrent() const {
    return FList->GetItem(FIndex);
}

TUpdateVersionItem* TUpdateVersionList::Add() {
    FItems.push_back(std::make_unique<TUpdateVersionItem>());
    return FItems.back().get();
}

TUpdateVersionItem* TUpdateVersionList::GetItem(int32_t Index) const {
    return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)].get() : nullptr;
}

void TUpdateResponse::LoadFromXML(xmlNodePtr Root) {
    if (!Root) return;
    ExeUrl = Attribute(Root, "ExeUrl");
    ExeSha256 = Attribute(Root, "ExeSha256");
    Versions.Clear();
    for (xmlNodePtr n = Root->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE &&
            xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>("WhatNews")) == 0) {
            ReadVersionItems(n);
            break;
        }
}

void TUpdateResponse::Reset() {
    ExeUrl.clear();
    ExeSha256.clear();
    Versions.Clear();
}

int32_t TUpdateResponse::ReadVersionItems(xmlNodePtr Node) {
    int32_t added = 0;
    for (xmlNodePtr n = Node ? Node->children : nullptr; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        Versions.Add()->LoadFromNode(n);
        ++added;
    }
    return added;
}

std::string TUpdateResponse::GetLatestVersion() const {
    return Versions.Count() > 0 ? Versions.GetItem(0)->Version : std::string();
}

// The server's texts go into the page escaped, the version as well as the notes.
std::string TUpdateResponse::GetWhatsNewHtml() const {
    std::string html;
    for (const auto& item : Versions) {
        std::string items;
        for (const std::string& line : SplitLines(item->Text))
            if (!line.empty()) items += Format("<li>%s</li>", {XmlEscape(line)});
        std::string label = GetLangStringDef("INF_UpdateVersion", "Version:");
        html += Format("<b>%s %s</b>\r\n<b><br>What's new:<br></b>\r\n<ul>%s</ul>",
                       {label, XmlEscape(item->Version), items});
    }
    return html;
}
