#pragma once
// The user's folders as the desktop names them (user-dirs.dirs), the home and the runtime
// folder.
#include <string>

namespace shell {

enum class TUserFolder { Desktop, Documents, Download, Music, Pictures, Videos };
enum class TCreateFolder { No, Yes };

// $HOME, else the password database's home; empty when neither is known.
std::string HomeFolder();
// The folder without a trailing "/": the user-dirs.dirs entry ("$HOME/..." or absolute) of
// $XDG_CONFIG_HOME (default ~/.config), else the home itself, as the desktop does. With
// TCreateFolder::Yes the folder and its parents are made when missing. Empty when there is
// no home or the folder can be neither found nor made.
std::string GetUserFolder(TUserFolder Folder, TCreateFolder Create = TCreateFolder::No);
// $XDG_RUNTIME_DIR when it is a folder of this user only; else a private folder of this user
// under the temporary folder, made with mode 0700. Empty when neither can be had.
std::string GetRuntimeFolder();

} // namespace shell
