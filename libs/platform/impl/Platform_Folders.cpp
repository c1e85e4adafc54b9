/*
 * Works out where settings, state, data, resources and temporary files belong, from environment
 * variables with fallbacks. A variable counts only where its path is absolute, and slashes at the
 * end are trimmed. MakePrivateFolder() alone touches the disk to create something; the others only
 * name folders.
 */
#include "Platform_Folders.h"

#include <cerrno>
#include <filesystem>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform_Encoding.h"
#include "Platform_Environment.h"

namespace platform {
namespace {

std::wstring AsFolder(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    return FromNative(path);
}

// XDG has relative paths ignored.
std::wstring FolderFrom(char const* variable, std::string const& fallback) {
    std::string const path = Environment({variable});
    return AsFolder(path.starts_with('/') ? path : fallback);
}

// Relative entries are dropped singly, and the fallback serves when none is left, so front() in
// SharedConfigFolder() has an entry to give.
std::vector<std::wstring> FoldersFrom(char const* variable, std::vector<std::wstring> const& fallback) {
    std::vector<std::wstring> folders;
    for (std::string const& path : SplitAtColons(Environment({variable}))) {
        if (path.starts_with('/')) folders.push_back(AsFolder(path));
    }
    return folders.empty() ? fallback : folders;
}

std::string Home() {
    if (std::string home = Environment({"HOME"}); !home.empty()) return home;
    passwd const* const user = getpwuid(getuid());
    return user ? user->pw_dir : "/nonexistent";
}

std::filesystem::path const& ExecutablePath() {
    // Read once and kept; if the link cannot be read, the path stays empty.
    static std::filesystem::path const path = [] {
        std::error_code error;
        return std::filesystem::read_symlink("/proc/self/exe", error);
    }();
    return path;
}

}  // namespace

std::wstring ConfigHome() {
    return FolderFrom("XDG_CONFIG_HOME", Home() + "/.config");
}

std::wstring SharedConfigFolder() {
    return FoldersFrom("XDG_CONFIG_DIRS", {L"/etc/xdg"}).front();
}

std::wstring StateHome() {
    return FolderFrom("XDG_STATE_HOME", Home() + "/.local/state");
}

std::wstring DataHome() {
    return FolderFrom("XDG_DATA_HOME", Home() + "/.local/share");
}

std::vector<std::wstring> SharedDataFolders() {
    return FoldersFrom("XDG_DATA_DIRS", {L"/usr/local/share", L"/usr/share"});
}

std::wstring ExecutableFolder() {
    return AsFolder(ExecutablePath().parent_path().native());
}

std::wstring ResourceFolder() {
    // An executable at /opt/q/bin/app gives /opt/q/share/quillmark.
    return FolderFrom("QUILLMARK_RESOURCES", ExecutablePath().parent_path().parent_path() / "share/quillmark");
}

std::wstring TemporaryFolder() {
    return FolderFrom("TMPDIR", "/tmp") + L"/taldex-" + std::to_wstring(geteuid());
}

// An existing folder will do if the effective user owns it and group and others have no rights.
// False with a system error of 0 means that something is there but does not meet this.
bool MakePrivateFolder(std::wstring const& path, int* systemError) {
    std::string const native = ToNative(path);
    int const making = mkdir(native.c_str(), S_IRWXU) == 0 ? 0 : errno;
    struct stat status {};
    int error = 0;
    // Not following links has a link judged as itself and thus refused, even if it leads to a
    // private folder.
    if (lstat(native.c_str(), &status) != 0) {
        // A folder that is missing after all tells why it could not be made.
        error = errno == ENOENT && making != 0 && making != EEXIST ? making : errno;
    } else if (!S_ISDIR(status.st_mode) && making != 0 && making != EEXIST) {
        error = making;
    }
    if (systemError) *systemError = error;
    return error == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace platform
