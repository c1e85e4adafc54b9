// The standard folders, after XDG. They follow the environment at each call; none ends in a slash.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

std::wstring ConfigHome();
std::wstring SharedConfigFolder();
std::wstring StateHome();
std::wstring DataHome();
std::vector<std::wstring> SharedDataFolders();

std::wstring ExecutableFolder();

// QUILLMARK_RESOURCES if it is set, else share/quillmark beside the executable's folder.
std::wstring ResourceFolder();

// Where this user's temporary files belong. MakePrivateFolder() must vouch for it before it is used.
std::wstring TemporaryFolder();

// Creates the folder if need be. True when it is a real folder that belongs to this user and is closed to all others.
// Otherwise `systemError`, if given, is the system's reason when it could not be made or looked at, and 0 when it is
// there but not such a folder.
bool MakePrivateFolder(std::wstring const& path, int* systemError = nullptr);

}  // namespace platform
