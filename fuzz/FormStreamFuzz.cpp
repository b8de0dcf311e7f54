// Binary form streams, turned into form and language XML.
#include "foundation/FormXML.h"
#include "rtl/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    for (TFormXMLMode mode : {TFormXMLMode::Form, TFormXMLMode::Language}) {
        TMemoryStream s;
        s.WriteBuffer(Data, static_cast<int32_t>(Size));
        s.SetPosition(0);
        try {
            FormStreamToXMLText(s, mode);
        } catch (const Exception&) {
        }
    }
    return 0;
}
