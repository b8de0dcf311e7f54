#pragma once
// The desktop's icon of a file: its MIME type by name (shared-mime-info's globs2) and the icon
// theme's picture for that type (the type's own icon, its generic icon, the media kind's
// generic icon), searched in the XDG data folders' icon themes. Only PNG pictures are offered.
#include <string>

namespace shell {

// The MIME type by the file's name ("inode/directory" for a folder); empty when no pattern of
// the database matches.
std::string MimeTypeOf(const std::string& Path);
// The PNG file of the icon of the file at the size nearest to Size (a larger one before a
// smaller one) from the themes "Adwaita" and "hicolor"; a file of no known type gets the
// generic file icon. Empty when the themes have none.
std::string FileIconPath(const std::string& Path, int Size);

} // namespace shell
