#pragma once
// The small attribute groups of skin files (margins, position, font, pen, brush, frame sides,
// shadow, window shape, animation strip, language map) and the rules for reading their values.
// Every reader keeps its defaults for what is absent or not understood; only a colour that is
// neither a name nor a number raises (EConvertError), which ends the reading of that file.
#include <string>
#include <string_view>
#include <vector>

#include "skin/BorderMargins.h"
#include "vcl/Controls.h"

typedef struct _xmlNode xmlNode;

namespace skinxml {
// Lengths and counts beyond this are not skin geometry: they are cut to it (and logged).
inline constexpr int MaxLength = 16384;

std::string Attr(const xmlNode* Node, const char* Name);
bool HasAttr(const xmlNode* Node, const char* Name);
bool IsNamed(const xmlNode* Node, std::string_view Name); // case-insensitive
// Absent, empty or not a number: Default.
int Int(const xmlNode* Node, const char* Name, int Default);
bool Bool(const xmlNode* Node, const char* Name, bool Default);
// False when absent or empty; raises EConvertError for a value that is no colour.
bool Color(const xmlNode* Node, const char* Name, TColor& Value);
std::vector<xmlNode*> Children(const xmlNode* Node);
} // namespace skinxml

// A colour name ("clBtnFace", "clNone") or a number ("$00BBGGRR" or decimal).
TColor SkinStringToColor(std::string_view Text);
// Scaled skin lengths: value x screen DPI / 96.
int SkinScale(int Value);

// Margins groups ("Margins", "Padding", "Spaces"); DefaultScale is the use's default of "Scale".
void LoadMargins(TBorderMargins& M, const xmlNode* Node, bool DefaultScale);
inline bool MarginsEmpty(const TBorderMargins& M) {
    return M.Left == 0 && M.Right == 0 && M.Top == 0 && M.Bottom == 0;
}
inline TBorderMargins ScaledMargins() {
    TBorderMargins m;
    m.Scaled = true;
    return m;
}

// Anchor codes of a part's position.
enum TSkinRelPos {
    rpTopLeft0,
    rpTopRight,
    rpBottomLeft,
    rpBottomRight,
    rpLeftEdge,
    rpTopEdge,
    rpRightEdge,
    rpBottomEdge,
    rpFill,
    rpTopLeft
};

struct TSkinItemPos {
    int RelPos = 9;
    bool Scale = true;
    int X = 0, Y = 0, X2 = 0, Y2 = 0, Width = 0, Height = 0;
    void LoadFromXML(const xmlNode* Node);
    bool IsDefined() const { return (RelPos >= 0 && RelPos < 9) || X || Y || X2 || Y2 || Width || Height; }
    TRect GetRect(const TRect& Bounds) const;
    void ApplyToControl(TControl* Control) const;
};

struct TSkinFont {
    std::string Name;
    int Size = 0;
    TColor Color = clNone;
    int Charset = 0;
    bool HasStyle = false; // read or assigned: the style below applies (even when empty)
    TFontStyles Style;
    bool Loaded = false; // read from a "Font" element (copied by assignment)
    void LoadFromXML(const xmlNode* Node);
    void AssignToFont(TFont* Font) const;
    void AssignFromFont(TFont* Font);
};

struct TSkinPen {
    TColor Color = clNone;
    int Style = 0; // solid, dash, dot, dashdot, dashdotdot, clear, insideframe, userstyle, alternate
    int Width = 1;
    void LoadFromXML(const xmlNode* Node);
    bool IsSet() const { return Color != clNone || Style != 0; }
    void AssignToPen(TPen* Pen) const;
};

struct TSkinBrush {
    TColor Color = clNone;
    int Style = 0; // solid, clear, horizontal, vertical, fdiagonal, bdiagonal, cross, diagcross
    void LoadFromXML(const xmlNode* Node);
    bool IsSet() const { return Color != clNone; }
    void AssignToBrush(TBrush* Brush) const;
};

struct TSkinFrames {
    bool Left = true, Top = true, Right = true, Bottom = true;
    void LoadFromXML(const xmlNode* Node);
    bool IsAll() const { return Left && Top && Right && Bottom; }
};

enum TSkinShadowStyle { shsNone, shsOffset, shsDouble };
struct TSkinShadow {
    int Style = shsOffset;
    int X = 0, Y = 0, X2 = 0, Y2 = 0;
    TColor Color = clNone, Color2 = clNone;
    void LoadFromXML(const xmlNode* Node);
    // A double shadow with only its second offset also draws.
    bool IsSet() const { return Style != shsNone && (X || Y || (Style == shsDouble && (X2 || Y2))); }
};

enum TControlShapeType { fstNormal, fstRect, fstRoundRect, fstEllipse, fstAuto };
struct TSkinControlShape {
    TControlShapeType Type = fstNormal;
    int Width = 0, Height = 0;
    void LoadFromXML(const xmlNode* Node);
};

struct TSkinAnimation {
    int FrameCount = 1;
    int FrameDelay = 10;
    bool Horizontal = true;
    void LoadFromXML(const xmlNode* Node);
    TRect GetFrameRect(int Index, const TRect& Rect) const;
};

struct TSkinMapItem {
    int Id = 0, LangId = 0, Mapto = 0;
};
struct TSkinMapList {
    std::vector<TSkinMapItem> Items;
    void LoadFromXML(const xmlNode* Node);
    int MapId(int Id, int LangId) const;
};

// Writes a line about a skin file to the program's log.
void SkinLog(const std::string& Line);
