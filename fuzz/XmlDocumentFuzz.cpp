// XML documents: parsing and the walks the readers make.
#include "foundation/XmlDoc.h"

namespace {
void Walk(const xmlNode* Node, int Depth) {
    if (!Node || Depth > 64) return;
    XmlName(Node);
    XmlAttrs(Node);
    XmlHasOnlyText(Node);
    for (xmlNode* c : XmlChildElements(Node))
        Walk(c, Depth + 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    try {
        TXmlDocPtr doc =
            XmlParseText(std::string_view(reinterpret_cast<const char*>(Data), Size), "fuzz.xml");
        xmlNode* root = XmlRoot(doc.get());
        Walk(root, 0);
        if (root) {
            XmlText(root);
            XmlSelectNode(doc.get(), root, "//*[@Id]");
        }
    } catch (const Exception&) {
    }
    return 0;
}
