// Compressed bodies: gzip members, zlib and raw deflate, with the client's cap on the output.
#include "network/HttpUtil.h"
#include "rtl/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    for (int kind = 0; kind < 2; ++kind) {
        TMemoryStream in, out;
        in.WriteBuffer(Data, static_cast<int32_t>(Size));
        in.SetPosition(0);
        try {
            if (kind == 0)
                DecodeGzipStream(in, out, 1 << 20);
            else
                DecodeDeflateStream(in, out, 1 << 20);
        } catch (const Exception&) {
        }
        if (out.Size() > (1 << 20)) __builtin_trap(); // the cap holds
    }
    return 0;
}
