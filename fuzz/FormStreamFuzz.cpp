// Binary form streams: read into a component, and turned into form and language XML.
#include "foundation/FormXML.h"
#include "rtl/Component.h"
#include "rtl/Reader.h"
#include "rtl/Streams.h"

namespace {
void Load(TMemoryStream& S, const uint8_t* Data, size_t Size) {
    S.WriteBuffer(Data, static_cast<int32_t>(Size));
    S.SetPosition(0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    {
        TMemoryStream s;
        Load(s, Data, Size);
        TComponent root(nullptr);
        try {
            TReader reader(&s);
            reader.ReadRootComponent(&root);
        } catch (const Exception&) {
        }
    }
    for (TFormXMLMode mode : {TFormXMLMode::Form, TFormXMLMode::Language}) {
        TMemoryStream s;
        Load(s, Data, Size);
        try {
            FormStreamToXMLText(s, mode);
        } catch (const Exception&) {
        }
    }
    return 0;
}
