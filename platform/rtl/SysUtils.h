#pragma once
// Exceptions, string helpers, Format and number conversions of the run-time library.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "Types.h"

// ---- Exceptions ------------------------------------------------------------------------------

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    ~Exception() override = default;
    const std::string& Message() const { return FMessage; }
    void SetMessage(std::string m) { FMessage = std::move(m); }
    const char* what() const noexcept override { return FMessage.c_str(); }
    // Class name for messages and tests ("EListError").
    virtual const char* ClassName() const { return "Exception"; }

private:
    std::string FMessage;
};

#define VC_DECLARE_EXCEPTION(Name, Base)                                                                  \
    class Name : public Base {                                                                            \
    public:                                                                                               \
        using Base::Base;                                                                                 \
        const char* ClassName() const override { return #Name; }                                          \
    };

VC_DECLARE_EXCEPTION(EAbort, Exception)
VC_DECLARE_EXCEPTION(EListError, Exception)
VC_DECLARE_EXCEPTION(EStringListError, Exception)
VC_DECLARE_EXCEPTION(EOutOfResources, Exception)
VC_DECLARE_EXCEPTION(EThread, Exception)
VC_DECLARE_EXCEPTION(EStreamError, Exception)
VC_DECLARE_EXCEPTION(EFCreateError, EStreamError)
VC_DECLARE_EXCEPTION(EFOpenError, EStreamError)
VC_DECLARE_EXCEPTION(EReadError, EStreamError)
VC_DECLARE_EXCEPTION(EWriteError, EStreamError)
VC_DECLARE_EXCEPTION(EFilerError, EStreamError)
VC_DECLARE_EXCEPTION(EClassNotFound, EFilerError)
VC_DECLARE_EXCEPTION(EConvertError, Exception)
VC_DECLARE_EXCEPTION(EInvalidOperation, Exception)
VC_DECLARE_EXCEPTION(EInvalidPointer, Exception)
VC_DECLARE_EXCEPTION(EResNotFound, Exception)
VC_DECLARE_EXCEPTION(EPropertyError, Exception)
VC_DECLARE_EXCEPTION(EComponentError, Exception)
VC_DECLARE_EXCEPTION(EVariantError, Exception)
VC_DECLARE_EXCEPTION(EIntfCastError, Exception)

class EInOutError : public Exception {
public:
    EInOutError(std::string message, int errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
    const char* ClassName() const override { return "EInOutError"; }
    int ErrorCode;
};

class EOSError : public Exception {
public:
    EOSError(std::string message, uint32_t errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
    const char* ClassName() const override { return "EOSError"; }
    uint32_t ErrorCode;
};

// Standard texts quoted by callers.
namespace RtlText {
inline constexpr const char* ListIndexError = "List index out of bounds (%d)";
inline constexpr const char* ListCapacityError = "List capacity out of bounds (%d)";
inline constexpr const char* ListCountError = "List count out of bounds (%d)";
inline constexpr const char* DuplicateString = "String list does not allow duplicates";
inline constexpr const char* SortedListError = "Operation not allowed on sorted list";
inline constexpr const char* NoTimers = "Not enough timers available";
inline constexpr const char* ThreadCreateError = "Thread creation error: %s";
inline constexpr const char* FCreateError = "Cannot create file \"%s\". %s";
inline constexpr const char* FOpenError = "Cannot open file \"%s\". %s";
inline constexpr const char* ReadError = "Stream read error";
inline constexpr const char* WriteError = "Stream write error";
inline constexpr const char* InvalidInteger = "'%s' is not a valid integer value";
inline constexpr const char* InvalidFloat = "'%s' is not a valid floating point value";
inline constexpr const char* InvalidFormat = "Format '%s' invalid or incompatible with argument";
inline constexpr const char* ArgumentMissing = "No argument for format '%s'";
inline constexpr const char* OSError = "System Error.  Code: %d.\r\n%s";
inline constexpr const char* UnknownOSError = "A call to an OS function failed";
} // namespace RtlText

// ---- Format ----------------------------------------------------------------------------------

// One argument of Format: an integer, a float, a text, a character or a pointer.
struct TVarRec {
    enum class Kind { Int, UInt, Float, String, Char, Pointer, Bool };
    Kind VType = Kind::Int;
    int64_t VInt = 0;
    double VFloat = 0;
    std::string VString;
    const void* VPointer = nullptr;

    TVarRec(int v) : VType(Kind::Int), VInt(v) {}
    TVarRec(long v) : VType(Kind::Int), VInt(v) {}
    TVarRec(long long v) : VType(Kind::Int), VInt(v) {}
    TVarRec(unsigned v) : VType(Kind::UInt), VInt(static_cast<int64_t>(v)) {}
    TVarRec(unsigned long v) : VType(Kind::UInt), VInt(static_cast<int64_t>(v)) {}
    TVarRec(unsigned long long v) : VType(Kind::UInt), VInt(static_cast<int64_t>(v)) {}
    TVarRec(short v) : VType(Kind::Int), VInt(v) {}
    TVarRec(unsigned short v) : VType(Kind::UInt), VInt(v) {}
    TVarRec(double v) : VType(Kind::Float), VFloat(v) {}
    TVarRec(float v) : VType(Kind::Float), VFloat(v) {}
    TVarRec(bool v) : VType(Kind::Bool), VInt(v ? 1 : 0) {}
    TVarRec(char v) : VType(Kind::Char), VString(1, v) {}
    TVarRec(const char* v) : VType(Kind::String), VString(v ? v : "") {}
    TVarRec(std::string v) : VType(Kind::String), VString(std::move(v)) {}
    TVarRec(std::string_view v) : VType(Kind::String), VString(v) {}
    TVarRec(const void* v) : VType(Kind::Pointer), VPointer(v) {}
};

// The framework's Format: %[index:][-][width][.prec]type with d u e f g n m p s x, and %%.
// A specifier that does not fit its argument raises EConvertError with a readable text.
std::string Format(std::string_view fmt, const std::vector<TVarRec>& args);
// Never raises: when the format does not fit its arguments the format text is returned as is.
// For formats that come from outside (language files).
std::string SafeFormat(std::string_view fmt, const std::vector<TVarRec>& args) noexcept;

// ---- Strings ---------------------------------------------------------------------------------

std::string UpperCase(std::string_view s);  // ASCII letters only
std::string LowerCase(std::string_view s);  // ASCII letters only
std::string WideUpperCase(std::string_view s); // full Unicode case mapping of UTF-8 text
std::string WideLowerCase(std::string_view s);
int CompareStr(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b); // ASCII case-insensitive
bool SameText(std::string_view a, std::string_view b);
// The one case-insensitive comparison for UTF-8 texts (names, keys, sections, paths).
int WideCompareText(std::string_view a, std::string_view b);
bool WideSameText(std::string_view a, std::string_view b);
std::string Trim(std::string_view s);      // drops characters up to ' ' at both ends
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
bool StartsText(std::string_view sub, std::string_view s);
bool EndsText(std::string_view sub, std::string_view s);
// 1-based position of sub in s, 0 when absent (the framework's Pos).
int Pos(std::string_view sub, std::string_view s);
std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to);
std::string QuotedStr(std::string_view s);
// Text for an XML attribute or element (or a quoted header value): & < > " ' as entities, and
// a line break (LF, CR, or a CR LF or LF CR pair) as one "&#10;".
std::string XmlEscape(std::string_view s);

// ---- Numbers ---------------------------------------------------------------------------------

std::string IntToStr(int64_t v);
std::string UIntToStr(uint64_t v);
std::string IntToHex(int64_t v, int digits);
// Accepts decimal, "$" hex, "0x"/"0X" hex and a sign; raises EConvertError otherwise.
int32_t StrToInt(std::string_view s);
int64_t StrToInt64(std::string_view s);
int32_t StrToIntDef(std::string_view s, int32_t def);
int64_t StrToInt64Def(std::string_view s, int64_t def);
bool TryStrToInt(std::string_view s, int32_t& v);
bool TryStrToInt64(std::string_view s, int64_t& v);
// Floats: written with "." whatever the locale; read with "." or the locale's separator.
std::string FloatToStr(double v);
double StrToFloat(std::string_view s);
double StrToFloatDef(std::string_view s, double def);
bool TryStrToFloat(std::string_view s, double& v);
// The locale's decimal separator (from the C library's locale).
char DecimalSeparator();
std::string BoolToStr(bool b, bool useBoolStrs = false);

// ---- Unicode ---------------------------------------------------------------------------------

// UTF-16 appears only inside fixed binary records.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);
// Number of UTF-16 units the text needs (what a fixed record field counts).
size_t Utf16Length(std::string_view s);
// Cuts a UTF-8 text to at most maxUnits UTF-16 units without splitting a character.
std::string CutToUtf16Units(std::string_view s, size_t maxUnits);

// ---- System errors ---------------------------------------------------------------------------

// errno of the last failed call on this thread, and its text.
int GetLastError();
void SetLastError(int code);
std::string SysErrorMessage(int code);
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(int code);
