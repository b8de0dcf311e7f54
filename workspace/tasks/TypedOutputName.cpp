#include "workspace/tasks/TypedOutputName.h"

#include "foundation/LangMgr.h"
#include "rtl/SysUtils.h"

TTypedNameCheck CheckTypedOutputName(const std::string& Text) {
    const std::string name = Trim(Text);
    if (name.empty()) return TTypedNameCheck::Empty;
    if (name.find_first_of(std::string("/\0", 2)) != std::string::npos) return TTypedNameCheck::Separator;
    if (name == "." || name == "..") return TTypedNameCheck::Dots;
    if (Utf16Length(name) > static_cast<size_t>(TypedNameMaxChars) || name.size() > TypedNameMaxBytes)
        return TTypedNameCheck::TooLong;
    return TTypedNameCheck::Ok;
}

std::string TypedNameRefusal(TTypedNameCheck Check) {
    switch (Check) {
    case TTypedNameCheck::Separator:
        return GetLangStringDef("INF_NameSeparator",
                                "A file name cannot hold \"/\". The name was not changed.");
    case TTypedNameCheck::Dots:
        return GetLangStringDef("INF_NameDots",
                                "A file name cannot be \".\" or \"..\". The name was not changed.");
    case TTypedNameCheck::TooLong:
        return GetLangStringDef("INF_NameTooLong",
                                "The name is too long for a file name. The name was not changed.");
    default:
        return {};
    }
}
