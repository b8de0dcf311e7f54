#include "workspace/options/SkinChoice.h"

#include "foundation/IniConfig.h"
#include "foundation/WideFileUtils.h"
#include "rtl/SysUtils.h"
#include "skin/ControlSkin.h"
#include "skin/SkinEngine.h"
#include "vcl/Forms.h"
#include "vcl/Screen.h"

bool ApplySkinChoice(const std::string& Before, const std::string& Chosen) {
    if (Chosen.empty() || SameText(Before, Chosen) || !SkinEngine) return true;
    std::string folder, skinFolder;
    GetAppSubFileNameW(MainConfig.ReadString("System", "SkinPath", "Skin"), Chosen, folder, skinFolder);
    if (!WideDirectoryExists(skinFolder)) return false;
    SkinEngine->SetSkinFolder(skinFolder);
    const bool whole = SkinEngine->Reload();
    for (int i = 0; i < Screen->FormCount(); ++i)
        NotifySkinChanged(Screen->Forms(i));
    return whole;
}
