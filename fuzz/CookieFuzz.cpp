// Set-Cookie values: the first line is the host, the rest the header's value.
#include "FuzzInput.h"
#include "network/Cookies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string host, value;
    SplitFirstLine(Data, Size, host, value);
    TCookieManager m;
    m.ParseSetCookie(host, value, "/a/b");
    m.GetCookieHeader(host, "/a/b/c", TCookieChannel::Secure);
    m.GetCookieHeader(host, "/", TCookieChannel::Plain);
    return 0;
}
