#pragma once
// Converts a binary form stream into XML that mirrors its tree of objects. The language mode
// keeps what a translator changes (string values; elements named after the components); the
// form mode keeps every value (elements named after the classes).
#include <string>

#include "foundation/XmlDoc.h"

class TStream;

enum class TFormXMLMode { Form, Language };

// The attribute that carries a collection item's order value.
inline constexpr const char* FormXMLItemOrderAttr = "ItemOrder";

// The XML text of the stream's root object (CR LF line ends). Raises the reader's errors
// (EReadError) for a stream without the signature or with an unknown value kind.
std::string FormStreamToXMLText(TStream& Stream, TFormXMLMode Mode);
// The same text parsed into a document.
TXmlDocPtr FormStreamToXML(TStream& Stream, TFormXMLMode Mode);
