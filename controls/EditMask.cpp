#include "controls/EditMask.h"

#include <cwctype>

#include "rtl/SysUtils.h"

namespace {
bool IsLetter(char16_t C) {
    return std::iswalpha(static_cast<wint_t>(C)) != 0;
}
bool IsDigit(char16_t C) {
    return C >= u'0' && C <= u'9';
}

// The mask's fields split at ";" that no "\" escapes.
std::vector<std::u16string> SplitFields(const std::u16string& Mask) {
    std::vector<std::u16string> fields(1);
    for (size_t i = 0; i < Mask.size(); ++i) {
        char16_t c = Mask[i];
        if (c == u'\\' && i + 1 < Mask.size()) {
            fields.back() += c;
            fields.back() += Mask[++i];
        } else if (c == u';' && fields.size() < 3) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}
} // namespace

void TEditMaskEngine::SetMask(const TEditMask& Mask) {
    FPositions.clear();
    FSaveLiterals = true;
    FReverse = false;
    FBlank = u'_';
    std::vector<std::u16string> fields = SplitFields(Utf8ToUtf16(Mask));
    if (fields.size() > 1) FSaveLiterals = fields[1] != u"0";
    if (fields.size() > 2 && !fields[2].empty()) FBlank = fields[2][0];
    const std::u16string& m = fields[0];
    TMaskCase caseNow = TMaskCase::None;
    for (size_t i = 0; i < m.size(); ++i) {
        char16_t c = m[i];
        TMaskPosition p;
        p.Case = caseNow;
        switch (c) {
        case u'!':
            FReverse = true;
            continue;
        case u'>':
            if (i + 1 < m.size() && m[i + 1] == u'<') {
                caseNow = TMaskCase::None;
                ++i;
            } else {
                caseNow = TMaskCase::Upper;
            }
            continue;
        case u'<':
            if (i + 1 < m.size() && m[i + 1] == u'>') {
                caseNow = TMaskCase::None;
                ++i;
            } else {
                caseNow = TMaskCase::Lower;
            }
            continue;
        case u'\\':
            // A "\" that ends the mask stands for itself.
            p.Literal = i + 1 < m.size() ? m[++i] : c;
            break;
        case u'L':
            p = {TMaskKind::Required, TMaskClass::Letter, caseNow, 0};
            break;
        case u'l':
            p = {TMaskKind::Optional, TMaskClass::Letter, caseNow, 0};
            break;
        case u'A':
            p = {TMaskKind::Required, TMaskClass::LetterOrDigit, caseNow, 0};
            break;
        case u'a':
            p = {TMaskKind::Optional, TMaskClass::LetterOrDigit, caseNow, 0};
            break;
        case u'C':
            p = {TMaskKind::Required, TMaskClass::Any, caseNow, 0};
            break;
        case u'c':
            p = {TMaskKind::Optional, TMaskClass::Any, caseNow, 0};
            break;
        case u'0':
            p = {TMaskKind::Required, TMaskClass::Digit, caseNow, 0};
            break;
        case u'9':
            p = {TMaskKind::Optional, TMaskClass::Digit, caseNow, 0};
            break;
        case u'#':
            p = {TMaskKind::Optional, TMaskClass::DigitOrSign, caseNow, 0};
            break;
        case u'/':
            p.Literal = DateSeparator;
            break;
        case u':':
            p.Literal = TimeSeparator;
            break;
        default:
            p.Literal = c;
            break;
        }
        FPositions.push_back(p);
    }
}

bool TEditMaskEngine::IsLiteral(int P) const {
    return P < 0 || P >= MaxChars() || FPositions[P].Kind == TMaskKind::Literal;
}

std::optional<char16_t> TEditMaskEngine::Accept(int P, char16_t Ch) const {
    if (IsLiteral(P)) return std::nullopt;
    const TMaskPosition& p = FPositions[P];
    bool ok = false;
    switch (p.Class) {
    case TMaskClass::Letter:
        ok = IsLetter(Ch);
        break;
    case TMaskClass::LetterOrDigit:
        ok = IsLetter(Ch) || IsDigit(Ch);
        break;
    case TMaskClass::Any:
        ok = Ch >= u' ';
        break;
    case TMaskClass::Digit:
        ok = IsDigit(Ch);
        break;
    case TMaskClass::DigitOrSign:
        ok = IsDigit(Ch) || Ch == u' ' || Ch == u'+' || Ch == u'-';
        break;
    case TMaskClass::None:
        break;
    }
    if (!ok) return std::nullopt;
    if (p.Case == TMaskCase::Upper) return static_cast<char16_t>(std::towupper(Ch));
    if (p.Case == TMaskCase::Lower) return static_cast<char16_t>(std::towlower(Ch));
    return Ch;
}

int TEditMaskEngine::NextEditable(int P) const {
    if (P < 0) P = 0;
    while (P < MaxChars() && IsLiteral(P))
        ++P;
    return P;
}

int TEditMaskEngine::PrevEditable(int P) const {
    if (P >= MaxChars()) P = MaxChars() - 1;
    for (int i = P; i >= 0; --i)
        if (!IsLiteral(i)) return i;
    return NextEditable(P < 0 ? 0 : P);
}

std::u16string TEditMaskEngine::FormatValue(const std::u16string& Value, char16_t Fill) const {
    int editable = 0;
    for (const TMaskPosition& p : FPositions)
        editable += p.Kind != TMaskKind::Literal;
    // An incomplete value of a reversed mask fills the positions from the end.
    int skip =
        FReverse && static_cast<int>(Value.size()) < editable ? editable - static_cast<int>(Value.size()) : 0;
    std::u16string out;
    size_t v = 0;
    for (const TMaskPosition& p : FPositions) {
        if (p.Kind == TMaskKind::Literal) {
            out += p.Literal;
        } else if (skip > 0) {
            --skip;
            out += Fill;
        } else {
            out += v < Value.size() ? Value[v++] : Fill;
        }
    }
    return out;
}

std::u16string TEditMaskEngine::PadLiterals(const std::u16string& Value, char16_t Fill) const {
    std::u16string out;
    size_t v = 0;
    for (const TMaskPosition& p : FPositions) {
        if (p.Kind == TMaskKind::Literal) {
            if (v < Value.size() && Value[v] == p.Literal) ++v;
            out += p.Literal;
        } else {
            out += v < Value.size() ? Value[v++] : Fill;
        }
    }
    return out;
}

std::u16string TEditMaskEngine::Unformatted(const std::u16string& EditText) const {
    std::u16string out;
    for (int i = 0; i < MaxChars() && i < static_cast<int>(EditText.size()); ++i)
        if (!IsLiteral(i)) out += EditText[i];
    return out;
}

std::u16string TEditMaskEngine::TextFromEditText(const std::u16string& EditText) const {
    if (!Masked()) return EditText;
    std::u16string raw = Unformatted(EditText);
    if (FReverse) {
        size_t first = raw.find_first_not_of(FBlank);
        raw = first == std::u16string::npos ? std::u16string() : raw.substr(first);
    } else {
        size_t last = raw.find_last_not_of(FBlank);
        raw = last == std::u16string::npos ? std::u16string() : raw.substr(0, last + 1);
    }
    for (char16_t& c : raw)
        if (c == FBlank) c = u' ';
    return FSaveLiterals ? FormatValue(raw, u' ') : raw;
}

std::u16string TEditMaskEngine::EditTextFromText(const std::u16string& Text) const {
    if (!Masked()) return Text;
    return FSaveLiterals ? PadLiterals(Text, FBlank) : FormatValue(Text, FBlank);
}

int TEditMaskEngine::Validate(const std::u16string& EditText) const {
    for (int i = 0; i < MaxChars(); ++i) {
        const TMaskPosition& p = FPositions[i];
        if (p.Kind != TMaskKind::Required) continue;
        char16_t c = i < static_cast<int>(EditText.size()) ? EditText[i] : FBlank;
        if (c == FBlank || (c == u' ' && p.Class != TMaskClass::Any)) return i;
    }
    return -1;
}

std::u16string TEditMaskEngine::Fit(const std::u16string& EditText) const {
    // An edit text shorter than the mask (set through the window) is completed, never cut.
    std::u16string t = EditText;
    for (int i = static_cast<int>(t.size()); i < MaxChars(); ++i)
        t += IsLiteral(i) ? FPositions[i].Literal : FBlank;
    return t;
}

TMaskEditResult TEditMaskEngine::Delete(const std::u16string& EditText, TMaskSelection Sel,
                                        TDeleteKey Key) const {
    TMaskEditResult r{Fit(EditText), Sel.Start, TMaskTyped::Accepted};
    if (Sel.End < Sel.Start) std::swap(Sel.Start, Sel.End);
    if (Key == TDeleteKey::Backspace && Sel.End - Sel.Start <= 1) {
        int p = PrevEditable(Sel.Start - 1);
        if (Sel.Start <= 0 || p >= Sel.Start) {
            r.Typed = TMaskTyped::Refused;
            return r;
        }
        Sel = {p, p + 1};
    }
    if (Sel.End == Sel.Start) Sel.End = Sel.Start + 1;
    for (int i = Sel.Start; i < Sel.End && i < MaxChars(); ++i)
        if (!IsLiteral(i)) r.Text[i] = FBlank;
    bool single = Sel.End - Sel.Start == 1 && !IsLiteral(Sel.Start);
    r.Caret = single ? Sel.Start : NextEditable(Sel.Start);
    return r;
}

TMaskEditResult TEditMaskEngine::Type(const std::u16string& EditText, TMaskSelection Sel, char16_t Ch) const {
    TMaskEditResult r{Fit(EditText), Sel.Start, TMaskTyped::Accepted};
    if (Sel.End < Sel.Start) std::swap(Sel.Start, Sel.End);
    if (Sel.End - Sel.Start > 1) {
        r = Delete(r.Text, Sel, TDeleteKey::Delete);
        r.Caret = NextEditable(Sel.Start);
        r.Typed = TMaskTyped::Accepted;
    }
    int p = r.Caret;
    std::optional<char16_t> c = Accept(p, Ch);
    if (!c) {
        // A position that takes a character lets the next literal be typed to jump past it.
        if (!IsLiteral(p))
            for (int i = p + 1; i < MaxChars(); ++i)
                if (IsLiteral(i)) {
                    if (FPositions[i].Literal == Ch) {
                        r.Caret = NextEditable(i + 1);
                        r.Typed = TMaskTyped::JumpedLiteral;
                        return r;
                    }
                    break;
                }
        r.Typed = TMaskTyped::Refused;
        return r;
    }
    r.Text[p] = *c;
    int next = NextEditable(p + 1);
    r.Caret = next < MaxChars() ? next : p;
    return r;
}

TMaskEditResult TEditMaskEngine::Paste(const std::u16string& EditText, TMaskSelection Sel,
                                       const std::u16string& Clip) const {
    if (Sel.End < Sel.Start) std::swap(Sel.Start, Sel.End);
    TMaskEditResult r{Fit(EditText), Sel.Start, TMaskTyped::Accepted};
    for (int i = Sel.Start; i < Sel.End && i < MaxChars(); ++i)
        if (!IsLiteral(i)) r.Text[i] = FBlank;
    int p = Sel.Start;
    for (char16_t ch : Clip) {
        if (p >= MaxChars()) break;
        if (IsLiteral(p)) {
            // Literals of the mask stay; one typed in the clip text is taken as matching.
            bool same = FPositions[p].Literal == ch;
            p = NextEditable(p);
            if (same) continue;
            if (p >= MaxChars()) break;
        }
        std::optional<char16_t> c = Accept(p, ch);
        if (!c) r.Typed = TMaskTyped::Refused;
        r.Text[p] = c ? *c : FBlank;
        ++p;
    }
    r.Caret = p;
    return r;
}
