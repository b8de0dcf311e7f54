#include "workspace/batch/OutputFolders.h"

#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "workspace/services/PrjUtils.h"

std::string ClearRowText() {
    return GetLangStringDef("INF_Clear", "Clear");
}

int LoadOutputFolderRows(TStrings& Rows) {
    Rows.Clear();
    const std::string path = MainConfig.ReadString("Output", "OutputPath", "");
    const std::string list = MainConfig.ReadString("Output", "OutPutPathList", "");
    if (!path.empty() && !WideDirectoryExists(path)) WideCreateDir(path);
    if (path.empty() || !WideDirectoryExists(path)) {
        Rows.Add(GetDefaultOutputPath());
        return 0;
    }
    Rows.Add(path);
    // From the end: the most recent folder is the last one written.
    size_t end = list.size();
    while (end > 0) {
        size_t bar = list.rfind('|', end - 1);
        if (bar == std::string::npos) break; // text before the first "|" is no folder
        const std::string folder = list.substr(bar + 1, end - bar - 1);
        if (!folder.empty() && Rows.IndexOf(folder) < 0) Rows.Add(folder);
        end = bar;
    }
    if (Rows.Count() > 1) Rows.Add("Clear");
    const int at = Rows.IndexOf(path);
    return at >= 0 ? at : 0;
}

std::string OutputFolderHistoryText(const TStrings& Rows, const std::string& Text) {
    if (Rows.Count() <= 1) return "|" + Text;
    std::string history;
    for (int i = Rows.Count() - 2; i >= 0; --i) {
        const std::string folder = Rows.Get(i);
        if (history.find(folder) == std::string::npos) history += "|" + folder;
    }
    return history;
}

bool AddOutputFolderRow(TStrings& Rows, const std::string& Folder, int& Selected) {
    const int at = Rows.IndexOf(Folder);
    if (at >= 0) {
        Selected = at;
        return false;
    }
    const int before = Rows.Count();
    Rows.Insert(0, Folder);
    if (before < 3) Rows.Add(ClearRowText());
    Selected = 0;
    return true;
}

bool AddDefaultFolderRow(TStrings& Rows, int& Selected) {
    const std::string def = GetDefaultOutputPath();
    const int at = Rows.IndexOf(def);
    if (at >= 0) {
        Selected = at;
        return false;
    }
    Rows.Insert(0, def);
    Selected = 0;
    return true;
}
