#include "SysUtils.h"

#include "MathUtils.h"
#include "NaturalOrder.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <locale.h>

// ---- Format ----------------------------------------------------------------------------------

namespace {

struct FormatFault {};

std::string Pad(std::string s, int width, bool left) {
    if (width > 0 && static_cast<int>(s.size()) < width) {
        std::string fill(static_cast<size_t>(width) - s.size(), ' ');
        s = left ? s + fill : fill + s;
    }
    return s;
}

std::string WithThousands(const std::string& digits) {
    // digits: optional '-', integer part, optional fraction starting with '.'
    size_t start = (!digits.empty() && digits[0] == '-') ? 1 : 0;
    size_t dot = digits.find('.');
    size_t intEnd = dot == std::string::npos ? digits.size() : dot;
    std::string out = digits.substr(0, start);
    std::string intPart = digits.substr(start, intEnd - start);
    for (size_t i = 0; i < intPart.size(); ++i) {
        if (i > 0 && (intPart.size() - i) % 3 == 0) out += ',';
        out += intPart[i];
    }
    out += digits.substr(intEnd);
    return out;
}

std::string FormatOne(char type, const TVarRec& a, int prec) {
    char buf[512];
    switch (type) {
    case 'd': {
        if (a.VType != TVarRec::Kind::Int && a.VType != TVarRec::Kind::UInt && a.VType != TVarRec::Kind::Bool)
            throw FormatFault{};
        int64_t v = a.VInt;
        std::string digits = std::to_string(v < 0 ? -static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
        if (prec > 0 && static_cast<int>(digits.size()) < prec) digits.insert(0, prec - digits.size(), '0');
        return (v < 0 ? "-" : "") + digits;
    }
    case 'u': {
        if (a.VType != TVarRec::Kind::Int && a.VType != TVarRec::Kind::UInt && a.VType != TVarRec::Kind::Bool)
            throw FormatFault{};
        // Negative values are shown as their 32-bit unsigned form, as on the framework.
        uint64_t v = a.VType == TVarRec::Kind::Int && a.VInt < 0 && a.VInt >= INT32_MIN
                         ? static_cast<uint32_t>(a.VInt)
                         : static_cast<uint64_t>(a.VInt);
        std::string digits = std::to_string(v);
        if (prec > 0 && static_cast<int>(digits.size()) < prec) digits.insert(0, prec - digits.size(), '0');
        return digits;
    }
    case 'x': {
        if (a.VType != TVarRec::Kind::Int && a.VType != TVarRec::Kind::UInt && a.VType != TVarRec::Kind::Bool)
            throw FormatFault{};
        uint64_t v = a.VInt < 0 && a.VInt >= INT32_MIN ? static_cast<uint32_t>(a.VInt) : static_cast<uint64_t>(a.VInt);
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
        std::string digits = buf;
        if (prec > 0 && static_cast<int>(digits.size()) < prec) digits.insert(0, prec - digits.size(), '0');
        return digits;
    }
    case 'e': case 'f': case 'g': case 'n': case 'm': {
        double v;
        if (a.VType == TVarRec::Kind::Float) v = a.VFloat;
        else throw FormatFault{};
        if (std::isnan(v)) return "NAN";
        if (std::isinf(v)) return v > 0 ? "INF" : "NEG_INF";
        if (type == 'e') {
            std::snprintf(buf, sizeof buf, "%.*E", prec < 0 ? 14 : Min(prec, 18) - 1 < 0 ? 0 : Min(prec, 18) - 1, v);
            return buf;
        }
        if (type == 'g') {
            std::snprintf(buf, sizeof buf, "%.*G", prec < 0 ? 15 : Max(1, Min(prec, 18)), v);
            return buf;
        }
        std::snprintf(buf, sizeof buf, "%.*f", prec < 0 ? 2 : Min(prec, 18), v);
        if (type == 'n' || type == 'm') return WithThousands(buf);
        return buf;
    }
    case 's':
        if (a.VType == TVarRec::Kind::String || a.VType == TVarRec::Kind::Char) {
            if (prec >= 0 && static_cast<size_t>(prec) < a.VString.size()) return a.VString.substr(0, prec);
            return a.VString;
        }
        throw FormatFault{};
    case 'p':
        if (a.VType != TVarRec::Kind::Pointer) throw FormatFault{};
        std::snprintf(buf, sizeof buf, "%016llX",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(a.VPointer)));
        return buf;
    default:
        throw FormatFault{};
    }
}

std::string DoFormat(std::string_view fmt, const std::vector<TVarRec>& args) {
    std::string out;
    size_t argIndex = 0;
    size_t i = 0;
    while (i < fmt.size()) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= fmt.size()) throw FormatFault{};
        if (fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        auto readNumber = [&](int& value) -> bool {
            if (i < fmt.size() && fmt[i] == '*') {
                if (argIndex >= args.size() || args[argIndex].VType != TVarRec::Kind::Int) throw FormatFault{};
                value = static_cast<int>(args[argIndex++].VInt);
                ++i;
                return true;
            }
            bool any = false;
            value = 0;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                value = value * 10 + (fmt[i] - '0');
                if (value > 100000) throw FormatFault{};
                ++i;
                any = true;
            }
            return any;
        };
        int n = 0;
        size_t save = i;
        if (readNumber(n) && i < fmt.size() && fmt[i] == ':') {
            argIndex = static_cast<size_t>(n);
            ++i;
        } else {
            i = save;
        }
        bool left = false;
        if (i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        int width = 0;
        readNumber(width);
        int prec = -1;
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            if (!readNumber(prec)) prec = 0;
        }
        if (i >= fmt.size()) throw FormatFault{};
        char type = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
        ++i;
        if (argIndex >= args.size()) throw FormatFault{};
        out += Pad(FormatOne(type, args[argIndex++], prec), width, left);
    }
    return out;
}

} // namespace

std::string Format(std::string_view fmt, const std::vector<TVarRec>& args) {
    try {
        return DoFormat(fmt, args);
    } catch (const FormatFault&) {
        std::string msg = "Format '";
        msg += fmt;
        msg += "' invalid or incompatible with argument";
        throw EConvertError(msg);
    }
}

std::string SafeFormat(std::string_view fmt, const std::vector<TVarRec>& args) noexcept {
    try {
        return DoFormat(fmt, args);
    } catch (...) {
        try {
            return std::string(fmt);
        } catch (...) {
            return {};
        }
    }
}

// ---- Strings ---------------------------------------------------------------------------------

namespace {

locale_t Utf8Locale() {
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l) l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
        return l;
    }();
    return loc;
}

// Decodes one code point; invalid bytes come back as themselves (0xDC80 + byte) so that nothing is lost.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    auto cont = [&](size_t k) -> int {
        if (i + k >= s.size()) return -1;
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        return (d & 0xC0) == 0x80 ? (d & 0x3F) : -1;
    };
    if (c < 0x80) {
        ++i;
        return c;
    }
    if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
        int c1 = cont(1);
        if (c1 >= 0) {
            i += 2;
            return ((c & 0x1F) << 6) | c1;
        }
    } else if ((c & 0xF0) == 0xE0) {
        int c1 = cont(1), c2 = cont(2);
        if (c1 >= 0 && c2 >= 0) {
            char32_t cp = ((c & 0x0F) << 12) | (c1 << 6) | c2;
            if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
                i += 3;
                return cp;
            }
        }
    } else if ((c & 0xF8) == 0xF0) {
        int c1 = cont(1), c2 = cont(2), c3 = cont(3);
        if (c1 >= 0 && c2 >= 0 && c3 >= 0) {
            char32_t cp = ((c & 0x07) << 18) | (c1 << 12) | (c2 << 6) | c3;
            if (cp >= 0x10000 && cp <= 0x10FFFF) {
                i += 4;
                return cp;
            }
        }
    }
    ++i;
    return 0xDC80 + c; // lone byte, kept distinct
}

void EncodeUtf8(char32_t cp, std::string& out) {
    if (cp >= 0xDC80 && cp <= 0xDCFF) { // lone byte round trip
        out += static_cast<char>(cp - 0xDC80);
    } else if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

template <typename F> std::string MapCase(std::string_view s, F f) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = DecodeUtf8(s, i);
        if (cp < 0xDC80 || cp > 0xDCFF) cp = static_cast<char32_t>(f(static_cast<wint_t>(cp), Utf8Locale()));
        EncodeUtf8(cp, out);
    }
    return out;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

} // namespace

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = AsciiUpper(c);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = AsciiLower(c);
    return r;
}

std::string WideUpperCase(std::string_view s) { return MapCase(s, towupper_l); }
std::string WideLowerCase(std::string_view s) { return MapCase(s, towlower_l); }

int CompareStr(std::string_view a, std::string_view b) {
    int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CompareText(std::string_view a, std::string_view b) {
    size_t n = Min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        unsigned char cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int WideCompareText(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca = DecodeUtf8(a, i);
        char32_t cb = DecodeUtf8(b, j);
        if (ca < 0xDC80 || ca > 0xDCFF) ca = static_cast<char32_t>(towlower_l(static_cast<wint_t>(ca), Utf8Locale()));
        if (cb < 0xDC80 || cb > 0xDCFF) cb = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cb), Utf8Locale()));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i == a.size() && j == b.size()) return 0;
    return i == a.size() ? -1 : 1;
}

bool WideSameText(std::string_view a, std::string_view b) { return WideCompareText(a, b) == 0; }

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Compares two digit runs by value; leading zeros only break a tie, fewer first.
int CompareDigitRuns(std::string_view a, std::string_view b) {
    size_t za = 0, zb = 0;
    while (za + 1 < a.size() && a[za] == '0') ++za;
    while (zb + 1 < b.size() && b[zb] == '0') ++zb;
    std::string_view va = a.substr(za), vb = b.substr(zb);
    if (va.size() != vb.size()) return va.size() < vb.size() ? -1 : 1;
    if (int c = va.compare(vb)) return c < 0 ? -1 : 1;
    if (za != zb) return za < zb ? -1 : 1;
    return 0;
}
} // namespace

int CompareNatural(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && IsDigit(a[ei])) ++ei;
            while (ej < b.size() && IsDigit(b[ej])) ++ej;
            if (int c = CompareDigitRuns(a.substr(i, ei - i), b.substr(j, ej - j))) return c;
            i = ei;
            j = ej;
            continue;
        }
        size_t ni = i, nj = j;
        char32_t ca = DecodeUtf8(a, ni), cb = DecodeUtf8(b, nj);
        if (ca < 0xDC80 || ca > 0xDCFF) ca = static_cast<char32_t>(towlower_l(static_cast<wint_t>(ca), Utf8Locale()));
        if (cb < 0xDC80 || cb > 0xDCFF) cb = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cb), Utf8Locale()));
        if (ca != cb) return ca < cb ? -1 : 1;
        i = ni;
        j = nj;
    }
    if (i < a.size() || j < b.size()) return i == a.size() ? -1 : 1;
    // Equal but for case or leading zeros: a fixed order all the same.
    return CompareStr(a, b);
}

std::string Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    return std::string(s.substr(0, n));
}

bool StartsText(std::string_view sub, std::string_view s) {
    return s.size() >= sub.size() && CompareText(s.substr(0, sub.size()), sub) == 0;
}

bool EndsText(std::string_view sub, std::string_view s) {
    return s.size() >= sub.size() && CompareText(s.substr(s.size() - sub.size()), sub) == 0;
}

int Pos(std::string_view sub, std::string_view s) {
    if (sub.empty()) return 0;
    size_t p = s.find(sub);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(s);
    std::string out;
    size_t i = 0;
    while (true) {
        size_t p = s.find(from, i);
        if (p == std::string_view::npos) break;
        out.append(s.substr(i, p - i));
        out.append(to);
        i = p + from.size();
    }
    out.append(s.substr(i));
    return out;
}

std::string QuotedStr(std::string_view s) { return "'" + StringReplaceAll(s, "'", "''") + "'"; }

// ---- Numbers ---------------------------------------------------------------------------------

std::string IntToStr(int64_t v) { return std::to_string(v); }
std::string UIntToStr(uint64_t v) { return std::to_string(v); }

std::string IntToHex(int64_t v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*llX", Max(0, Min(digits, 16)), static_cast<unsigned long long>(v));
    return buf;
}

std::string XmlEscape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '\r':
        case '\n':
            // A CR LF or LF CR pair is one line break.
            if (i + 1 < s.size() && (s[i + 1] == '\r' || s[i + 1] == '\n') && s[i + 1] != c) ++i;
            out += "&#10;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool TryStrToInt64(std::string_view sv, int64_t& v) {
    std::string s = Trim(sv);
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    uint64_t acc = 0;
    auto [p, ec] = std::from_chars(s.data() + i, s.data() + s.size(), acc, base);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    if (base == 16) {
        // Hex texts give the bit pattern, so "$FFFFFFFF" reads as a full 64-bit value.
        v = neg ? -static_cast<int64_t>(acc) : static_cast<int64_t>(acc);
        return true;
    }
    if (neg) {
        if (acc > static_cast<uint64_t>(INT64_MAX) + 1) return false;
        v = static_cast<int64_t>(0 - acc);
    } else {
        if (acc > static_cast<uint64_t>(INT64_MAX)) return false;
        v = static_cast<int64_t>(acc);
    }
    return true;
}

bool TryStrToInt(std::string_view s, int32_t& v) {
    int64_t w;
    if (!TryStrToInt64(s, w)) return false;
    std::string t = Trim(s);
    bool hex = t.find('$') != std::string::npos || t.find("0x") != std::string::npos ||
               t.find("0X") != std::string::npos;
    if (hex) {
        if (w > UINT32_MAX || w < -static_cast<int64_t>(UINT32_MAX)) return false;
        v = static_cast<int32_t>(static_cast<uint32_t>(w));
        return true;
    }
    if (w > INT32_MAX || w < INT32_MIN) return false;
    v = static_cast<int32_t>(w);
    return true;
}

int32_t StrToInt(std::string_view s) {
    int32_t v;
    if (!TryStrToInt(s, v)) throw EConvertError(Format(RtlText::InvalidInteger, {std::string(s)}));
    return v;
}

int64_t StrToInt64(std::string_view s) {
    int64_t v;
    if (!TryStrToInt64(s, v)) throw EConvertError(Format(RtlText::InvalidInteger, {std::string(s)}));
    return v;
}

int32_t StrToIntDef(std::string_view s, int32_t def) {
    int32_t v;
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
    int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

char DecimalSeparator() {
    const lconv* lc = std::localeconv();
    return (lc && lc->decimal_point && lc->decimal_point[0]) ? lc->decimal_point[0] : '.';
}

std::string FloatToStr(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "NEG_INF";
    char buf[64];
    // 15 significant digits as the framework, shortest form that reads back.
    for (int prec = 15; prec <= 17; ++prec) {
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, prec);
        *p = 0;
        double back = 0;
        std::from_chars(buf, p, back);
        if (back == v) break;
    }
    std::string s = buf;
    // Drop "e+" noise only where to_chars produced an exponent; keep it otherwise.
    return s;
}

bool TryStrToFloat(std::string_view sv, double& v) {
    std::string s = Trim(sv);
    if (s.empty()) return false;
    // The special values FloatToStr writes.
    if (SameText(s, "INF")) return v = HUGE_VAL, true;
    if (SameText(s, "NEG_INF")) return v = -HUGE_VAL, true;
    if (SameText(s, "NAN")) return v = NAN, true;
    char sep = DecimalSeparator();
    if (sep != '.') {
        for (auto& c : s)
            if (c == sep) c = '.';
    }
    const char* b = s.data();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), v, std::chars_format::general);
    return ec == std::errc() && p == s.data() + s.size();
}

double StrToFloat(std::string_view s) {
    double v;
    if (!TryStrToFloat(s, v)) throw EConvertError(Format(RtlText::InvalidFloat, {std::string(s)}));
    return v;
}

double StrToFloatDef(std::string_view s, double def) {
    double v;
    return TryStrToFloat(s, v) ? v : def;
}

std::string BoolToStr(bool b, bool useBoolStrs) {
    if (useBoolStrs) return b ? "True" : "False";
    return b ? "-1" : "0";
}

// ---- Unicode ---------------------------------------------------------------------------------

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = DecodeUtf8(s, i);
        if (cp >= 0xDC80 && cp <= 0xDCFF) cp = 0xFFFD;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        EncodeUtf8(cp, out);
    }
    return out;
}

size_t Utf16Length(std::string_view s) { return Utf8ToUtf16(s).size(); }

std::string CutToUtf16Units(std::string_view s, size_t maxUnits) {
    size_t units = 0, i = 0;
    while (i < s.size()) {
        size_t start = i;
        char32_t cp = DecodeUtf8(s, i);
        size_t need = cp >= 0x10000 && !(cp >= 0xDC80 && cp <= 0xDCFF) ? 2 : 1;
        if (units + need > maxUnits) return std::string(s.substr(0, start));
        units += need;
    }
    return std::string(s);
}

// ---- System errors ---------------------------------------------------------------------------

int GetLastError() { return errno; }
void SetLastError(int code) { errno = code; }

std::string SysErrorMessage(int code) {
    char buf[256];
    const char* m = strerror_r(code, buf, sizeof buf);
    return m ? m : "";
}

void RaiseLastOSError() { RaiseLastOSError(errno); }

void RaiseLastOSError(int code) {
    if (code != 0)
        throw EOSError(Format(RtlText::OSError, {code, SysErrorMessage(code)}), static_cast<uint32_t>(code));
    throw EOSError(RtlText::UnknownOSError, 0);
}
