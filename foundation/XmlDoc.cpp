#include "foundation/XmlDoc.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <sys/stat.h>

#include "rtl/Profile.h"
#include "rtl/SysUtils.h"

namespace {
// No network, no entities substituted, no DTD fetched; errors are ours to report.
constexpr int ParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

struct TXPathContextDeleter {
    void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
};
struct TXPathObjectDeleter {
    void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); }
};

std::string FromXml(const xmlChar* s) {
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}
const xmlChar* ToXml(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

[[noreturn]] void RaiseParseError(xmlParserCtxt* Ctxt, const std::string& Name) {
    std::string msg = "Invalid XML";
    if (const xmlError* e = xmlCtxtGetLastError(Ctxt); e && e->message)
        msg = Format("%s (line %d)", {Trim(e->message), e->line});
    throw EXmlError(Format("%s: %s", {Name, msg}));
}

TXmlDocPtr Parse(std::string_view Text, const std::string& Name) {
    if (Text.size() > static_cast<size_t>(XmlMaxFileSize))
        throw EXmlError(Format("%s: file too large", {Name}));
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!ctxt) throw EXmlError(Format("%s: out of memory", {Name}));
    xmlDoc* doc = xmlCtxtReadMemory(ctxt.get(), Text.data(), static_cast<int>(Text.size()), nullptr, nullptr,
                                    ParseOptions);
    if (!doc) RaiseParseError(ctxt.get(), Name);
    return TXmlDocPtr(doc);
}
} // namespace

void TXmlDocDeleter::operator()(xmlDoc* Doc) const {
    xmlFreeDoc(Doc);
}

TXmlDocPtr XmlLoadFile(const std::string& FileName) {
    struct stat st {};
    if (stat(FileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > XmlMaxFileSize)
        return nullptr;
    FILE* f = std::fopen(FileName.c_str(), "rb");
    if (!f) return nullptr;
    std::string text(static_cast<size_t>(st.st_size), '\0');
    size_t n = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    text.resize(n);
    return Parse(text, FileName);
}

TXmlDocPtr XmlParseText(std::string_view Text, const std::string& Name) {
    return Parse(Text, Name);
}

TXmlDocPtr XmlNewDocument(const std::string& RootName) {
    TXmlDocPtr doc(xmlNewDoc(ToXml("1.0")));
    xmlNode* root = xmlNewDocNode(doc.get(), nullptr, ToXml(RootName.c_str()), nullptr);
    xmlDocSetRootElement(doc.get(), root);
    return doc;
}

void XmlSaveFile(xmlDoc* Doc, const std::string& FileName) {
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(Doc, &text, &size, "UTF-8", 1);
    if (!text) throw EFCreateError(Format(RtlText::FCreateError, {FileName, SysErrorMessage(ENOMEM)}));
    std::string content(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
    xmlFree(text);
    // Written beside and renamed over: a failed write keeps the old file whole.
    if (!ReplaceFileContent(FileName, content))
        throw EFCreateError(Format(RtlText::FCreateError, {FileName, SysErrorMessage(GetLastError())}));
}

xmlNode* XmlRoot(xmlDoc* Doc) {
    return Doc ? xmlDocGetRootElement(Doc) : nullptr;
}

std::string XmlName(const xmlNode* Node) {
    return Node ? FromXml(Node->name) : std::string();
}

bool XmlIsElement(const xmlNode* Node) {
    return Node && Node->type == XML_ELEMENT_NODE;
}

std::string XmlAttr(const xmlNode* Node, const char* Name) {
    if (!XmlIsElement(Node)) return {};
    xmlChar* v = xmlGetProp(Node, ToXml(Name));
    std::string s = FromXml(v);
    xmlFree(v);
    return s;
}

bool XmlHasAttr(const xmlNode* Node, const char* Name) {
    return XmlIsElement(Node) && xmlHasProp(Node, ToXml(Name)) != nullptr;
}

std::vector<std::pair<std::string, std::string>> XmlAttrs(const xmlNode* Node) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!XmlIsElement(Node)) return out;
    for (xmlAttr* a = Node->properties; a; a = a->next) {
        xmlChar* v = xmlNodeListGetString(Node->doc, a->children, 1);
        out.emplace_back(FromXml(a->name), FromXml(v));
        xmlFree(v);
    }
    return out;
}

std::string XmlText(const xmlNode* Node) {
    if (!Node) return {};
    xmlChar* v = xmlNodeGetContent(Node);
    std::string s = FromXml(v);
    xmlFree(v);
    return s;
}

std::vector<xmlNode*> XmlChildElements(const xmlNode* Node) {
    std::vector<xmlNode*> out;
    if (!Node) return out;
    for (xmlNode* c = Node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) out.push_back(c);
    return out;
}

xmlNode* XmlChild(const xmlNode* Node, std::string_view Name) {
    if (!Node) return nullptr;
    for (xmlNode* c = Node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && XmlName(c) == Name) return c;
    return nullptr;
}

bool XmlHasOnlyText(const xmlNode* Node) {
    if (!Node) return false;
    for (xmlNode* c = Node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) return false;
    return true;
}

xmlNode* XmlSelectNode(xmlDoc* Doc, xmlNode* Context, const std::string& XPath) {
    if (!Doc || XPath.empty()) return nullptr;
    std::unique_ptr<xmlXPathContext, TXPathContextDeleter> ctx(xmlXPathNewContext(Doc));
    if (!ctx) return nullptr;
    ctx->error = [](void*, xmlError*) {};
    ctx->node = Context ? Context : xmlDocGetRootElement(Doc);
    std::unique_ptr<xmlXPathObject, TXPathObjectDeleter> res(
        xmlXPathEvalExpression(ToXml(XPath.c_str()), ctx.get()));
    if (!res || res->type != XPATH_NODESET || !res->nodesetval || res->nodesetval->nodeNr == 0)
        return nullptr;
    return res->nodesetval->nodeTab[0];
}

xmlNode* XmlAppendCopy(xmlNode* Parent, const xmlNode* Node) {
    xmlNode* copy = xmlDocCopyNode(const_cast<xmlNode*>(Node), Parent->doc, 1);
    if (!copy) throw EXmlError("Out of memory");
    return xmlAddChild(Parent, copy);
}

void XmlRemoveBlankText(xmlNode* Node) {
    for (xmlNode* c = Node ? Node->children : nullptr; c;) {
        xmlNode* next = c->next;
        if (c->type == XML_TEXT_NODE && xmlIsBlankNode(c)) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        } else if (c->type == XML_ELEMENT_NODE) {
            XmlRemoveBlankText(c);
        }
        c = next;
    }
}

xmlNode* XmlAddChild(xmlNode* Parent, const std::string& Name) {
    return xmlNewChild(Parent, nullptr, ToXml(Name.c_str()), nullptr);
}
