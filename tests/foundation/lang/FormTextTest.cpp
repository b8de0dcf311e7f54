#include <gtest/gtest.h>

#include "FormText.h"
#include "foundation/FormXML.h"

namespace {
std::string ToXml(const std::string& Text, std::string* Class = nullptr) {
    TStringStream out;
    std::string cls;
    FormTextToBinary(Text, out, cls);
    if (Class) *Class = cls;
    TStringStream in(out.DataString());
    return FormStreamToXMLText(in, TFormXMLMode::Form);
}
} // namespace

TEST(FormText, ValuesOfEveryKind) {
    std::string cls;
    std::string x = ToXml("inherited Main: TLtForm [2]\n"
                          "  A = -5\n  B = $FF\n  C = 'x' + \n  'y'#13#10'z'\n  D = [fsBold, fsItalic]\n"
                          "  E = {0A0B\n 0C}\n  F = -1.25\n  G = 2.5c\n  H = True\n  I = ( 1 'two' three )\n"
                          "  J = 'caf'#233\n"
                          "  inline Frame: TLtControl\n  end\n"
                          "end\n",
                          &cls);
    EXPECT_EQ("TLtForm", cls);
    EXPECT_NE(std::string::npos,
              x.find("<TLtForm FilerFlags=\"inherited\" ChildPos=\"2\" Name=\"Main\" A=\"-5\" "
                     "B=\"255\" C=\"xy&#10;z\" D=\"[fsBold, fsItalic]\" E=\"0A0B0C\" "
                     "F=\"-1.250000000000000000\" G=\"2.5c\" H=\"True\" J=\"caf\xC3\xA9\">"));
    EXPECT_NE(std::string::npos, x.find("<I>1&#10;two&#10;three&#10;</I>"));
    EXPECT_NE(std::string::npos, x.find("<TLtControl FilerFlags=\"inline\" Name=\"Frame\"/>"));
}

TEST(FormText, ErrorsNameTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"object A: TX\n  B = 'open\nend\n", "line 2: unterminated string"},
        {"object A: TX\n  B = ,\nend\n", "line 2: value expected"},
        {"thing A: TX\nend\n", "line 1: 'object' expected"},
        {"object A: TX\n  C = {ABC}\nend\n", "line 2: odd number of hex digits"},
        {"object A: TX\n", "line 2: identifier expected"},
    };
    for (const auto& [text, message] : cases) {
        TStringStream out;
        std::string cls;
        try {
            FormTextToBinary(text, out, cls);
            ADD_FAILURE() << text;
        } catch (const Exception& e) {
            EXPECT_EQ(message, e.Message()) << text;
        }
    }
}
