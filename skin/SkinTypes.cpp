#include "skin/SkinTypes.h"

#include <libxml/tree.h>

#include "foundation/Log.h"
#include "foundation/XmlDoc.h"
#include "skin/CommonFuncs.h"

namespace skinxml {
std::string Attr(const xmlNode* Node, const char* Name) {
    return XmlAttr(Node, Name);
}
bool HasAttr(const xmlNode* Node, const char* Name) {
    return XmlHasAttr(Node, Name);
}
bool IsNamed(const xmlNode* Node, std::string_view Name) {
    return SameText(XmlName(Node), Name);
}

int Int(const xmlNode* Node, const char* Name, int Default) {
    std::string s = Trim(Attr(Node, Name));
    int64_t v = 0;
    if (s.empty() || !TryStrToInt64(s, v)) return Default;
    if (v > MaxLength || v < -MaxLength) {
        SkinLog(
            Format("Skin: value %s of \"%s\" out of range, cut to %d", {s, std::string(Name), MaxLength}));
        return v > 0 ? MaxLength : -MaxLength;
    }
    return static_cast<int>(v);
}

bool Bool(const xmlNode* Node, const char* Name, bool Default) {
    std::string s = Trim(Attr(Node, Name));
    if (SameText(s, "True")) return true;
    if (SameText(s, "False")) return false;
    int32_t v = 0;
    if (!s.empty() && TryStrToInt(s, v)) return v != 0;
    return Default;
}

bool Color(const xmlNode* Node, const char* Name, TColor& Value) {
    std::string s = Trim(Attr(Node, Name));
    if (s.empty()) return false;
    Value = SkinStringToColor(s);
    return true;
}

std::vector<xmlNode*> Children(const xmlNode* Node) {
    return XmlChildElements(Node);
}
} // namespace skinxml

using namespace skinxml;

TColor SkinStringToColor(std::string_view Text) {
    TColor v = 0;
    if (TryStringToColor(Text, v)) return v;
    return StrToInt(Trim(Text)); // raises EConvertError with the text
}

int SkinScale(int Value) {
    return ScaleByDPI(Value);
}

void SkinLog(const std::string& Line) {
    WriteLog(Line);
}

void LoadMargins(TBorderMargins& M, const xmlNode* Node, bool DefaultScale) {
    M.Scaled = Bool(Node, "Scale", DefaultScale);
    M.Left = Int(Node, "Left", 0);
    M.Top = Int(Node, "Top", 0);
    M.Right = Int(Node, "Right", 0);
    M.Bottom = Int(Node, "Bottom", 0);
    if (M.Scaled) {
        M.Left = SkinScale(M.Left);
        M.Top = SkinScale(M.Top);
        M.Right = SkinScale(M.Right);
        M.Bottom = SkinScale(M.Bottom);
    }
}

// ---- Position --------------------------------------------------------------------------------

void TSkinItemPos::LoadFromXML(const xmlNode* Node) {
    std::string rel = Trim(Attr(Node, "RelPos"));
    int32_t r = 9;
    RelPos = rel.empty() ? 9 : (TryStrToInt(rel, r) ? r : -1);
    Scale = Bool(Node, "Scale", true);
    int* f[] = {&X, &Y, &X2, &Y2, &Width, &Height};
    const char* n[] = {"X", "Y", "X2", "Y2", "Width", "Height"};
    for (int i = 0; i < 6; ++i) {
        *f[i] = Int(Node, n[i], 0);
        if (Scale) *f[i] = SkinScale(*f[i]);
    }
}

TRect TSkinItemPos::GetRect(const TRect& B) const {
    switch (RelPos) {
    case 1:
        return Rect(B.Right - X - Width, B.Top + Y, B.Right - X, B.Top + Y + Height);
    case 2:
        return Rect(B.Left + X, B.Bottom - Y - Height, B.Left + X + Width, B.Bottom - Y);
    case 3:
        return Rect(B.Right - X - Width, B.Bottom - Y - Height, B.Right - X, B.Bottom - Y);
    case 4:
        return Rect(B.Left + X, B.Top + Y, B.Left + X + Width, B.Bottom - Y2);
    case 5:
        return Rect(B.Left + X, B.Top + Y, B.Right - X2, B.Top + Y + Height);
    case 6:
        return Rect(B.Right - X - Width, B.Top + Y, B.Right - X, B.Bottom - Y2);
    case 7:
        return Rect(B.Left + X, B.Bottom - Y - Height, B.Right - X2, B.Bottom - Y);
    case 8:
        return Rect(B.Left + X, B.Top + Y, B.Right - X2, B.Bottom - Y2);
    default:
        return Rect(B.Left + X, B.Top + Y, B.Left + X + Width, B.Top + Y + Height);
    }
}

void TSkinItemPos::ApplyToControl(TControl* C) const {
    if (!C) return;
    int l = C->Left(), t = C->Top(), w = C->Width(), h = C->Height();
    if (!C->Parent() || !IsDefined()) {
        if (!Width && !Height) return;
        C->SetBounds(l, t, Width ? Width : w, Height ? Height : h);
        return;
    }
    static const TAnchors Codes[9] = {{akLeft, akTop},
                                      {akTop, akRight},
                                      {akLeft, akBottom},
                                      {akRight, akBottom},
                                      {akLeft, akTop, akBottom},
                                      {akLeft, akTop, akRight},
                                      {akTop, akRight, akBottom},
                                      {akLeft, akRight, akBottom},
                                      {akLeft, akTop, akRight, akBottom}};
    if (Width) w = Width;
    if (Height) h = Height;
    if (RelPos >= 0 && RelPos < 9) {
        TAnchors a = Codes[RelPos];
        C->SetAnchors(a);
        int pw = C->Parent()->ClientWidth(), ph = C->Parent()->ClientHeight();
        if (a.Contains(akLeft)) l = X;
        if (a.Contains(akTop)) t = Y;
        if (a.Contains(akRight)) {
            if (a.Contains(akLeft)) {
                l = X;
                w = pw - X2 - X;
            } else {
                l = pw - w - X;
            }
        }
        if (a.Contains(akBottom)) {
            if (a.Contains(akTop)) {
                t = Y;
                h = ph - Y2 - Y;
            } else {
                t = ph - h - Y;
            }
        }
    }
    C->SetBounds(l, t, w, h);
}

// ---- Font, pen, brush ------------------------------------------------------------------------

void TSkinFont::LoadFromXML(const xmlNode* Node) {
    Name = Attr(Node, "Name");
    Size = Int(Node, "Size", 0);
    Color = clNone;
    skinxml::Color(Node, "Color", Color);
    std::string cs = Trim(Attr(Node, "Charset"));
    int32_t c = 0;
    Charset = 0;
    if (!cs.empty()) {
        if (TryStrToInt(cs, c))
            Charset = c;
        else if (SameText(cs, "ANSI_CHARSET"))
            Charset = 0;
        else if (SameText(cs, "DEFAULT_CHARSET"))
            Charset = 1;
        else if (SameText(cs, "SYMBOL_CHARSET"))
            Charset = 2;
    }
    std::string st = LowerCase(Attr(Node, "Style"));
    Style = {};
    if (st.find("bold") != std::string::npos) Style.Include(fsBold);
    if (st.find("italic") != std::string::npos) Style.Include(fsItalic);
    if (st.find("underline") != std::string::npos) Style.Include(fsUnderline);
    if (st.find("strikeout") != std::string::npos) Style.Include(fsStrikeOut);
    HasStyle = true;
    Loaded = true;
}

void TSkinFont::AssignToFont(TFont* F) const {
    if (!F) return;
    if (!Name.empty()) F->SetName(Name);
    if (Color != clNone) F->SetColor(Color);
    if (Size != 0) F->SetSize(Size);
    if (HasStyle) F->SetStyle(Style);
}

void TSkinFont::AssignFromFont(TFont* F) {
    Name = F->Name();
    Size = F->Size();
    Color = F->Color();
    Style = F->Style();
    HasStyle = true;
}

namespace {
int WordIndex(const std::string& W, std::initializer_list<const char*> Words, int Default) {
    int i = 0;
    for (const char* w : Words) {
        if (SameText(W, w)) return i;
        ++i;
    }
    return Default;
}
} // namespace

void TSkinPen::LoadFromXML(const xmlNode* Node) {
    Color = clNone;
    skinxml::Color(Node, "Color", Color);
    Style = WordIndex(
        Trim(Attr(Node, "Style")),
        {"solid", "dash", "dot", "dashdot", "dashdotdot", "clear", "insideframe", "userstyle", "alternate"},
        0);
    Width = Int(Node, "Width", 1);
    if (Width < 0) Width = 0;
    if (Width > 256) Width = 256;
}

void TSkinPen::AssignToPen(TPen* P) const {
    if (Color != clNone) P->SetColor(Color);
    P->SetStyle(Style <= psInsideFrame ? static_cast<TPenStyle>(Style) : psSolid);
    P->SetWidth(Width);
}

void TSkinBrush::LoadFromXML(const xmlNode* Node) {
    Color = clNone;
    skinxml::Color(Node, "Color", Color);
    Style = WordIndex(
        Trim(Attr(Node, "Style")),
        {"solid", "clear", "horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"}, 0);
}

void TSkinBrush::AssignToBrush(TBrush* B) const {
    if (Color != clNone) B->SetColor(Color);
    B->SetStyle(static_cast<TBrushStyle>(Style));
}

void TSkinFrames::LoadFromXML(const xmlNode* Node) {
    Left = Bool(Node, "left", false);
    Top = Bool(Node, "top", false);
    Right = Bool(Node, "right", false);
    Bottom = Bool(Node, "bottom", false);
}

void TSkinShadow::LoadFromXML(const xmlNode* Node) {
    std::string s = Trim(Attr(Node, "style"));
    Style = s.empty() ? shsOffset : WordIndex(s, {"", "offset", "double"}, shsNone);
    X = Int(Node, "X", 0);
    Y = Int(Node, "Y", 0);
    X2 = Int(Node, "X2", 0);
    Y2 = Int(Node, "Y2", 0);
    Color = Color2 = clNone;
    skinxml::Color(Node, "Color", Color);
    skinxml::Color(Node, "Color2", Color2);
}

void TSkinControlShape::LoadFromXML(const xmlNode* Node) {
    Type = static_cast<TControlShapeType>(
        WordIndex(Trim(Attr(Node, "type")), {"", "Rect", "RoundRect", "Ellipse", "Auto"}, fstNormal));
    if (Type == fstRoundRect) {
        Width = Int(Node, "width", 0);
        Height = Int(Node, "height", 0);
    }
}

void TSkinAnimation::LoadFromXML(const xmlNode* Node) {
    FrameCount = Int(Node, "FrameCount", 1);
    FrameDelay = Int(Node, "FrameDelay", 10);
    std::string a = Trim(Attr(Node, "Arrange"));
    Horizontal = a.empty() || SameText(a, "Horizontal");
}

TRect TSkinAnimation::GetFrameRect(int I, const TRect& R) const {
    if (FrameCount < 2 || I < 0 || I >= FrameCount) return R;
    if (Horizontal) return Rect(R.Left + I * R.Width(), R.Top, R.Right + I * R.Width(), R.Bottom);
    return Rect(R.Left, R.Top + I * R.Height(), R.Right, R.Bottom + I * R.Height());
}

void TSkinMapList::LoadFromXML(const xmlNode* Node) {
    Items.clear();
    for (xmlNode* c : Children(Node))
        Items.push_back({Int(c, "Id", 0), Int(c, "LangId", 0), Int(c, "Mapto", 0)});
}

int TSkinMapList::MapId(int Id, int LangId) const {
    for (const TSkinMapItem& m : Items)
        if (m.Id == Id && m.LangId == LangId) return m.Mapto;
    if (LangId == 0) return Id;
    for (const TSkinMapItem& m : Items)
        if (m.Id == Id && m.LangId == 0) return m.Mapto;
    return Id;
}
