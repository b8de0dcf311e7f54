#pragma once
// The mask engine of the masked edit, apart from any window: the mask text parsed into one
// entry per text position, and the editing rules (typing, deleting, pasting, validating) as
// pure functions over an edit text and its selection. Positions count UTF-16 units, as the
// edit window does.
#include <optional>
#include <string>
#include <vector>

// The mask text as set on the control: "mask[;save literals[;blank]]".
using TEditMask = std::string;

enum class TMaskKind { Literal, Required, Optional };
enum class TMaskClass { None, Letter, LetterOrDigit, Any, Digit, DigitOrSign };
enum class TMaskCase { None, Upper, Lower };

struct TMaskPosition {
    TMaskKind Kind = TMaskKind::Literal;
    TMaskClass Class = TMaskClass::None;
    TMaskCase Case = TMaskCase::None;
    char16_t Literal = 0;
};

// The selection of an edit: [Start, End).
struct TMaskSelection {
    int Start = 0;
    int End = 0;
};

enum class TMaskTyped { Accepted, JumpedLiteral, Refused };

struct TMaskEditResult {
    std::u16string Text;
    int Caret = 0;
    TMaskTyped Typed = TMaskTyped::Accepted;
};

class TEditMaskEngine {
public:
    static constexpr char16_t DateSeparator = u'/';
    static constexpr char16_t TimeSeparator = u':';

    TEditMaskEngine() = default;
    explicit TEditMaskEngine(const TEditMask& Mask) { SetMask(Mask); }
    void SetMask(const TEditMask& Mask);

    bool Masked() const { return !FPositions.empty(); }
    int MaxChars() const { return static_cast<int>(FPositions.size()); }
    bool SaveLiterals() const { return FSaveLiterals; }
    char16_t Blank() const { return FBlank; }
    bool Reverse() const { return FReverse; }
    const TMaskPosition& Position(int P) const { return FPositions[P]; }
    bool IsLiteral(int P) const;

    // The character as it is stored at P (case-converted), or nothing when P refuses it.
    std::optional<char16_t> Accept(int P, char16_t Ch) const;
    int NextEditable(int P) const;
    int PrevEditable(int P) const;

    // A value without literals placed into the editable positions, Fill at the empty ones.
    std::u16string FormatValue(const std::u16string& Value, char16_t Fill) const;
    // A value with its literals: literals of the value that match the mask are taken as they
    // stand, missing ones are put in.
    std::u16string PadLiterals(const std::u16string& Value, char16_t Fill) const;
    // Text as the control reads it from its edit text, and the edit text a written Text gives.
    std::u16string TextFromEditText(const std::u16string& EditText) const;
    std::u16string EditTextFromText(const std::u16string& Text) const;
    // The editable characters of an edit text, blanks included.
    std::u16string Unformatted(const std::u16string& EditText) const;
    // -1 when every required position is filled, else the first one that is not.
    int Validate(const std::u16string& EditText) const;

    TMaskEditResult Type(const std::u16string& EditText, TMaskSelection Sel, char16_t Ch) const;
    enum class TDeleteKey { Delete, Backspace };
    TMaskEditResult Delete(const std::u16string& EditText, TMaskSelection Sel, TDeleteKey Key) const;
    TMaskEditResult Paste(const std::u16string& EditText, TMaskSelection Sel,
                          const std::u16string& Clip) const;

private:
    std::u16string Fit(const std::u16string& EditText) const;
    std::vector<TMaskPosition> FPositions;
    bool FSaveLiterals = true;
    bool FReverse = false;
    char16_t FBlank = u'_';
};
