#pragma once
// Address splitting, path encoding and the zlib decoders of the HTTP client.
#include <cstdint>
#include <string>

#include "rtl/SysUtils.h"

class TStream;

VC_DECLARE_EXCEPTION(EZCompressionError, Exception)

struct TSplitURL {
    std::string HostAndPort;
    std::string Path;
    std::string Port;
    std::string Host;
    std::string LastSegment;
};

bool SplitURL(const std::string& URL, TSplitURL& Out);
// Blanks and control characters become %XX, so a path can never end a request line.
std::string URLEncodePath(const std::string& Path);
// True when the text holds a byte that may not appear inside a header line.
bool HasHeaderBreak(const std::string& Text);
// Drops spaces and tabs (not other control bytes) at both ends, as header values are folded.
std::string TrimBlanks(const std::string& s);

enum class TZResult { Ok, Corrupt, TooLarge };

// Inflates Source (from its position) into Target: gzip members with their CRC and length
// checked, zlib streams, or raw deflate. At most MaxOutput bytes are written.
TZResult DecodeGzipStream(TStream& Source, TStream& Target, int64_t MaxOutput);
TZResult DecodeDeflateStream(TStream& Source, TStream& Target, int64_t MaxOutput);
