#include "FormText.h"

#include <cctype>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

namespace {
enum class TTok { End, Ident, String, Integer, Float, Char, Binary };

class TParser {
public:
    explicit TParser(const std::string& Text) : FText(Text) { Next(); }

    void Object(TWriter& W, bool Root, std::string* RootClass) {
        std::string kw = Ident();
        TFilerFlags flags;
        if (SameText(kw, "inherited"))
            flags.Include(ffInherited);
        else if (SameText(kw, "inline"))
            flags.Include(ffInline);
        else if (!SameText(kw, "object"))
            Error("'object' expected");
        std::string name, cls = Ident();
        if (IsChar(':')) {
            Next();
            name = cls;
            cls = Ident();
        }
        int32_t pos = 0;
        if (IsChar('[')) {
            Next();
            pos = static_cast<int32_t>(Integer());
            flags.Include(ffChildPos);
            Expect(']');
        }
        if (Root && RootClass) *RootClass = cls;
        W.WritePrefix(flags, pos);
        W.WriteStr(cls);
        W.WriteStr(name);
        while (!IsKeyword("end") && !IsKeyword("object") && !IsKeyword("inherited") && !IsKeyword("inline"))
            Property(W);
        W.WriteListEnd();
        while (!IsKeyword("end"))
            Object(W, false, nullptr);
        W.WriteListEnd();
        Next(); // end
    }

    bool AtEnd() const { return FTok == TTok::End; }

private:
    void Property(TWriter& W) {
        std::string name = Ident();
        while (IsChar('.')) {
            Next();
            name += "." + Ident();
        }
        W.WriteStr(name);
        Expect('=');
        Value(W);
    }

    void Value(TWriter& W) {
        switch (FTok) {
        case TTok::Integer:
            W.WriteInteger(Integer());
            return;
        case TTok::Float: {
            double v = StrToFloat(FTokText);
            char suffix = FSuffix;
            Next();
            if (suffix == 's')
                W.WriteSingle(static_cast<float>(v));
            else if (suffix == 'c')
                W.WriteCurrency(v);
            else if (suffix == 'd')
                W.WriteDate(v);
            else
                W.WriteFloat(v);
            return;
        }
        case TTok::String:
            W.WriteString(Strings());
            return;
        case TTok::Ident:
            W.WriteIdent(Ident());
            return;
        case TTok::Binary: {
            std::string bytes = FTokText;
            Next();
            W.WriteValue(vaBinary);
            uint32_t n = static_cast<uint32_t>(bytes.size());
            uint8_t len[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
            W.Write(len, 4);
            W.Write(bytes.data(), n);
            return;
        }
        case TTok::Char:
            break;
        case TTok::End:
            Error("value expected");
        }
        if (IsChar('-')) {
            Next();
            if (FTok == TTok::Integer) {
                W.WriteInteger(-Integer());
                return;
            }
            if (FTok == TTok::Float) {
                W.WriteFloat(-StrToFloat(FTokText));
                Next();
                return;
            }
            Error("number expected");
        }
        if (IsChar('[')) {
            Next();
            W.WriteValue(vaSet);
            while (!IsChar(']')) {
                W.WriteStr(Ident());
                if (IsChar(',')) Next();
            }
            Next();
            W.WriteStr("");
            return;
        }
        if (IsChar('(')) {
            Next();
            W.WriteListBegin();
            while (!IsChar(')'))
                Value(W);
            Next();
            W.WriteListEnd();
            return;
        }
        if (IsChar('<')) {
            Next();
            W.WriteValue(vaCollection);
            while (!IsChar('>')) {
                if (!SameText(Ident(), "item")) Error("'item' expected");
                if (IsChar('[')) {
                    Next();
                    W.WriteInteger(Integer());
                    Expect(']');
                }
                W.WriteListBegin();
                while (!IsKeyword("end"))
                    Property(W);
                Next();
                W.WriteListEnd();
            }
            Next();
            W.WriteListEnd();
            return;
        }
        Error("value expected");
    }

    std::string Strings() {
        std::string s;
        while (true) {
            s += FTokText;
            Next();
            if (!IsChar('+')) break;
            Next();
            if (FTok != TTok::String) Error("string expected");
        }
        return s;
    }

    int64_t Integer() {
        if (FTok != TTok::Integer) Error("integer expected");
        int64_t v = StrToInt64(FTokText);
        Next();
        return v;
    }

    std::string Ident() {
        if (FTok != TTok::Ident) Error("identifier expected");
        std::string s = FTokText;
        Next();
        return s;
    }

    bool IsChar(char C) const { return FTok == TTok::Char && FTokText[0] == C; }
    bool IsKeyword(const char* K) const { return FTok == TTok::Ident && SameText(FTokText, K); }
    void Expect(char C) {
        if (!IsChar(C)) Error(Format("'%s' expected", {std::string(1, C)}));
        Next();
    }
    [[noreturn]] void Error(const std::string& Msg) const {
        throw Exception(Format("line %d: %s", {FLine, Msg}));
    }

    void Next() {
        const std::string& t = FText;
        FSuffix = 0;
        while (FPos < t.size() && std::isspace(static_cast<unsigned char>(t[FPos]))) {
            if (t[FPos] == '\n') ++FLine;
            ++FPos;
        }
        FTokText.clear();
        if (FPos >= t.size()) {
            FTok = TTok::End;
            return;
        }
        char c = t[FPos];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t b = FPos;
            while (FPos < t.size() && (std::isalnum(static_cast<unsigned char>(t[FPos])) || t[FPos] == '_'))
                ++FPos;
            FTok = TTok::Ident;
            FTokText = t.substr(b, FPos - b);
        } else if (c == '\'' || c == '#') {
            // Quoted parts and character codes (UTF-8 for codes above 127) run together.
            FTok = TTok::String;
            while (FPos < t.size() && (t[FPos] == '\'' || t[FPos] == '#')) {
                if (t[FPos] == '\'') {
                    ++FPos;
                    while (true) {
                        if (FPos >= t.size() || t[FPos] == '\n') Error("unterminated string");
                        if (t[FPos] == '\'') {
                            if (FPos + 1 < t.size() && t[FPos + 1] == '\'') {
                                FTokText += '\'';
                                FPos += 2;
                                continue;
                            }
                            ++FPos;
                            break;
                        }
                        FTokText += t[FPos++];
                    }
                } else {
                    size_t b = ++FPos;
                    while (FPos < t.size() && std::isdigit(static_cast<unsigned char>(t[FPos])))
                        ++FPos;
                    int32_t code = StrToInt(t.substr(b, FPos - b));
                    FTokText += Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(code)));
                }
            }
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '$') {
            size_t b = FPos++;
            bool flt = false;
            if (c == '$') {
                while (FPos < t.size() && std::isxdigit(static_cast<unsigned char>(t[FPos])))
                    ++FPos;
            } else {
                while (FPos < t.size()) {
                    char d = t[FPos];
                    bool sign = (d == '+' || d == '-') && (t[FPos - 1] == 'e' || t[FPos - 1] == 'E');
                    if (!std::isdigit(static_cast<unsigned char>(d)) && d != '.' && d != 'e' && d != 'E' &&
                        !sign)
                        break;
                    if (d == '.' || d == 'e' || d == 'E') flt = true;
                    ++FPos;
                }
            }
            FTokText = t.substr(b, FPos - b);
            FTok = flt ? TTok::Float : TTok::Integer;
            if (flt && FPos < t.size() && (t[FPos] == 's' || t[FPos] == 'c' || t[FPos] == 'd'))
                FSuffix = t[FPos++];
        } else if (c == '{') {
            size_t e = t.find('}', FPos);
            if (e == std::string::npos) Error("'}' expected");
            std::string hex;
            for (size_t i = FPos + 1; i < e; ++i)
                if (std::isxdigit(static_cast<unsigned char>(t[i])))
                    hex += t[i];
                else if (t[i] == '\n')
                    ++FLine;
            if (hex.size() % 2) Error("odd number of hex digits");
            for (size_t i = 0; i < hex.size(); i += 2)
                FTokText += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            FPos = e + 1;
            FTok = TTok::Binary;
        } else {
            FTok = TTok::Char;
            FTokText = std::string(1, c);
            ++FPos;
        }
    }

    const std::string& FText;
    size_t FPos = 0;
    int FLine = 1;
    TTok FTok = TTok::End;
    std::string FTokText;
    char FSuffix = 0;
};
} // namespace

void FormTextToBinary(const std::string& Text, TStream& Out, std::string& Class) {
    TWriter w(&Out);
    w.WriteSignature();
    TParser p(Text);
    p.Object(w, true, &Class);
    if (!p.AtEnd()) throw Exception("text after the root object's end");
}
