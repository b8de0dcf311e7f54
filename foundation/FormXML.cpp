#include "foundation/FormXML.h"

#include <cmath>
#include <cstdio>

#include "rtl/Classes.h"
#include "rtl/ClassesText.h"

namespace {
enum class TPropKind { Simple, String, List, Collection };

struct TItem;
struct TProp {
    std::string Name;
    TPropKind Kind = TPropKind::Simple;
    std::string Text;               // escaped or plain value text
    std::vector<std::string> Lists; // list entries, already as value texts
    std::vector<TItem> Items;       // collection items
};
struct TItem {
    bool HasOrder = false;
    int64_t Order = 0;
    std::vector<TProp> Props;
};
struct TObj {
    TFilerFlags Flags;
    int32_t ChildPos = 0;
    std::string ClassName, Name;
    std::vector<TProp> Props;
    std::vector<TObj> Children;
};


// Fixed point, 18 decimals, from the value's 16 significant digits.
std::string ExtendedText(double v) {
    if (!std::isfinite(v)) return FloatToStr(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15e", v);
    std::string s(buf);
    bool neg = s[0] == '-';
    if (neg) s.erase(0, 1);
    size_t e = s.find('e');
    int exp = std::stoi(s.substr(e + 1));
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2); // 16 digits
    std::string intPart, frac;
    if (exp >= 0) {
        if (static_cast<size_t>(exp + 1) >= digits.size()) {
            intPart = digits + std::string(exp + 1 - digits.size(), '0');
        } else {
            intPart = digits.substr(0, exp + 1);
            frac = digits.substr(exp + 1);
        }
    } else {
        intPart = "0";
        frac = std::string(-exp - 1, '0') + digits;
    }
    if (frac.size() < 18)
        frac += std::string(18 - frac.size(), '0');
    else
        frac.resize(18);
    bool zero = intPart.find_first_not_of('0') == std::string::npos &&
                frac.find_first_not_of('0') == std::string::npos;
    return (neg && !zero ? "-" : "") + intPart + "." + frac;
}

std::string HexText(const std::string& bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes.size() >= 32 && i % 32 == 0) out += "\r\n";
        auto b = static_cast<unsigned char>(bytes[i]);
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

class TConverter {
public:
    TConverter(TStream& Stream, TFormXMLMode Mode)
        : FReader(&Stream), FLang(Mode == TFormXMLMode::Language) {}

    std::string Run() {
        FReader.ReadSignature();
        TObj root = ReadObject(0);
        WriteObject(root, 0);
        return FOut;
    }

private:
    TObj ReadObject(int Depth) {
        if (Depth > TReader::MaxDepth) throw EReadError(ClassesText::InvalidImage);
        TObj o;
        FReader.ReadPrefix(o.Flags, o.ChildPos);
        o.ClassName = FReader.ReadStr();
        o.Name = FReader.ReadStr();
        while (!FReader.EndOfList())
            o.Props.push_back(ReadProp(o.Name, Depth));
        FReader.ReadListEnd();
        while (!FReader.EndOfList())
            o.Children.push_back(ReadObject(Depth + 1));
        FReader.ReadListEnd();
        return o;
    }

    TProp ReadProp(const std::string& ObjName, int Depth) {
        TProp p;
        p.Name = FReader.ReadStr();
        TValueType v = FReader.NextValue();
        if (v == vaList) {
            p.Kind = TPropKind::List;
            FReader.ReadListBegin();
            while (!FReader.EndOfList()) {
                TProp entry;
                entry.Name = p.Name;
                ReadValueText(ObjName, entry);
                p.Lists.push_back(entry.Text);
            }
            FReader.ReadListEnd();
        } else if (v == vaCollection) {
            if (Depth > TReader::MaxDepth) throw EReadError(ClassesText::InvalidImage);
            p.Kind = TPropKind::Collection;
            FReader.ReadValue();
            while (!FReader.EndOfList()) {
                TItem item;
                TValueType n = FReader.NextValue();
                if (n == vaInt8 || n == vaInt16 || n == vaInt32) {
                    item.HasOrder = true;
                    item.Order = FReader.ReadInteger();
                }
                FReader.ReadListBegin();
                while (!FReader.EndOfList())
                    item.Props.push_back(ReadProp(ObjName, Depth + 1));
                FReader.ReadListEnd();
                p.Items.push_back(std::move(item));
            }
            FReader.ReadListEnd();
        } else {
            ReadValueText(ObjName, p);
        }
        return p;
    }

    void ReadValueText(const std::string& ObjName, TProp& p) {
        TValueType v = FReader.NextValue();
        switch (v) {
        case vaIdent:
        case vaFalse:
        case vaTrue:
        case vaNil:
        case vaNull:
            p.Text = FReader.ReadIdent();
            break;
        case vaInt8:
        case vaInt16:
        case vaInt32:
        case vaInt64:
            p.Text = IntToStr(FReader.ReadInt64());
            break;
        case vaExtended:
        case vaDouble:
            p.Text = ExtendedText(FReader.ReadFloat());
            break;
        case vaSingle:
            p.Text = FloatToStr(FReader.ReadSingle()) + "s";
            break;
        case vaCurrency:
            p.Text = FloatToStr(FReader.ReadCurrency()) + "c";
            break;
        case vaDate:
            p.Text = FloatToStr(FReader.ReadDate()) + "d";
            break;
        case vaString:
        case vaLString:
        case vaWString:
        case vaUTF8String:
            p.Kind = TPropKind::String;
            p.Text = XmlEscape(FReader.ReadString());
            break;
        case vaSet: {
            std::string s = "[";
            std::vector<std::string> names = FReader.ReadSetNames();
            for (size_t i = 0; i < names.size(); ++i)
                s += (i ? ", " : "") + names[i];
            p.Text = s + "]";
            break;
        }
        case vaBinary:
            p.Text = HexText(FReader.ReadBinary());
            break;
        default:
            throw EReadError(Format(ClassesText::PropertyException, {ObjName, ".", p.Name, IntToStr(v)}));
        }
    }

    static std::string Indent(int Level) { return std::string(static_cast<size_t>(Level) * 2, ' '); }

    bool Writes(const TProp& p) const {
        if (p.Kind == TPropKind::List || p.Kind == TPropKind::Collection) return false;
        return !FLang || p.Kind == TPropKind::String;
    }

    void WriteAttr(const std::string& Name, const std::string& Text, bool Lead = true) {
        FOut += (Lead ? " " : "") + Name + "=\"" + Text + "\"";
    }

    void WriteObject(const TObj& o, int Level) {
        std::string tag;
        FOut += Indent(Level) + "<";
        if (FLang) {
            tag = o.Name.empty() ? o.ClassName : o.Name;
            FOut += tag;
        } else {
            tag = o.ClassName;
            FOut += tag;
            if (o.Flags.Contains(ffInherited))
                WriteAttr("FilerFlags", "inherited");
            else if (o.Flags.Contains(ffInline))
                WriteAttr("FilerFlags", "inline");
            if (o.Flags.Contains(ffChildPos)) WriteAttr("ChildPos", IntToStr(o.ChildPos));
            if (!o.Name.empty()) WriteAttr("Name", o.Name);
        }
        int nested = 0;
        for (const TProp& p : o.Props) {
            if (Writes(p)) WriteAttr(p.Name, p.Text);
            if (p.Kind == TPropKind::List || p.Kind == TPropKind::Collection) ++nested;
        }
        bool open = false;
        if (nested) {
            FOut += ">\r\n";
            open = true;
            for (const TProp& p : o.Props) {
                if (p.Kind == TPropKind::List) {
                    FOut += "<" + p.Name + ">";
                    for (const std::string& e : p.Lists)
                        FOut += e + "&#10;";
                    FOut += "</" + p.Name + ">";
                } else if (p.Kind == TPropKind::Collection) {
                    FOut += Indent(Level + 1) + "<" + p.Name + ">";
                    for (const TItem& item : p.Items) {
                        FOut += "\r\n" + Indent(Level + 2) + "<item";
                        // The order value goes into an attribute of its own so the text parses.
                        if (item.HasOrder) WriteAttr(FormXMLItemOrderAttr, IntToStr(item.Order));
                        for (const TProp& ip : item.Props)
                            if (Writes(ip)) WriteAttr(ip.Name, ip.Text);
                        FOut += "/>";
                    }
                    FOut += "\r\n" + Indent(Level + 1) + "</" + p.Name + ">";
                }
            }
        }
        for (const TObj& c : o.Children) {
            if (!open) {
                FOut += ">\r\n";
                open = true;
            }
            WriteObject(c, Level + 1);
        }
        if (!open)
            FOut += "/>\r\n";
        else
            FOut += "\r\n" + Indent(Level) + "</" + tag + ">\r\n";
    }

    TReader FReader;
    bool FLang;
    std::string FOut;
};
} // namespace

std::string FormStreamToXMLText(TStream& Stream, TFormXMLMode Mode) {
    TConverter c(Stream, Mode);
    return c.Run();
}

TXmlDocPtr FormStreamToXML(TStream& Stream, TFormXMLMode Mode) {
    return XmlParseText(FormStreamToXMLText(Stream, Mode), "form stream");
}
