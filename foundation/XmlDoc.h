#pragma once
// The XML documents of language files, form files and converted form streams, over libxml2.
// Files come from outside: no network, no entity expansion, no DTD loading, bounded size.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/SysUtils.h"

VC_DECLARE_EXCEPTION(EXmlError, Exception)

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

struct TXmlDocDeleter {
    void operator()(xmlDoc* Doc) const;
};
using TXmlDocPtr = std::unique_ptr<xmlDoc, TXmlDocDeleter>;

// Larger files are refused as not being the small documents the program reads.
inline constexpr int64_t XmlMaxFileSize = 64 * 1024 * 1024;

// Parses a file or a text; raises EXmlError with the parser's message when the text is not
// well-formed XML. A missing or oversized file gives nullptr.
TXmlDocPtr XmlLoadFile(const std::string& FileName);
TXmlDocPtr XmlParseText(std::string_view Text, const std::string& Name);
// A new document with a root element of that name.
TXmlDocPtr XmlNewDocument(const std::string& RootName);
// UTF-8, indented. Raises EFCreateError when the file cannot be written.
void XmlSaveFile(xmlDoc* Doc, const std::string& FileName);

xmlNode* XmlRoot(xmlDoc* Doc);
std::string XmlName(const xmlNode* Node);
bool XmlIsElement(const xmlNode* Node);
// The attribute's value, "" when absent.
std::string XmlAttr(const xmlNode* Node, const char* Name);
bool XmlHasAttr(const xmlNode* Node, const char* Name);
// The attributes of an element in document order, as name and value.
std::vector<std::pair<std::string, std::string>> XmlAttrs(const xmlNode* Node);
// The text content of a node and its descendants.
std::string XmlText(const xmlNode* Node);
// The child elements in order, and the first child element of a name (exact), nullptr when none.
std::vector<xmlNode*> XmlChildElements(const xmlNode* Node);
xmlNode* XmlChild(const xmlNode* Node, std::string_view Name);
// Whether an element holds only text (no child elements).
bool XmlHasOnlyText(const xmlNode* Node);
// Evaluates XPath on Doc with Context as the context node; the first node found, or nullptr.
xmlNode* XmlSelectNode(xmlDoc* Doc, xmlNode* Context, const std::string& XPath);
// Appends a deep copy of Node (of any document) to Parent; returns the copy.
xmlNode* XmlAppendCopy(xmlNode* Parent, const xmlNode* Node);
// Drops the text nodes below Node that hold only white space (a text's own layout), so that a
// formatted save indents the tree evenly.
void XmlRemoveBlankText(xmlNode* Node);
xmlNode* XmlAddChild(xmlNode* Parent, const std::string& Name);
