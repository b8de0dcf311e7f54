#pragma once
// The text form format into the binary form stream:
//
//   object Name: TClass            (or "inherited" / "inline", optionally "[n]" after the class)
//     Left = 8                      integers, floats (1.5), identifiers, True/False
//     Caption = 'O''K'#13#10'x'     strings, "+" joins lines
//     Font.Style = [fsBold]         sets
//     Items.Strings = ('a' 'b')     lists
//     Columns = <item Width = 5 end>  collections; "item [n]" gives an order value
//     Data = {0A0B}                 binary
//     object Child: TClass ... end
//   end
#include <string>

#include "rtl/Streams.h"

// Writes the binary stream ("TPF0" and the root) for Text; Class is the root's class name.
// Raises EParserError-like Exceptions with "line %d: ..." texts.
void FormTextToBinary(const std::string& Text, TStream& Out, std::string& Class);
