// Entries, folders and volumes. Names are taken literally. Failures are results, not exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// Unknown: the look itself failed, so the entry may well be there.
enum class EntryKind_t { Missing, File, Folder, Link, Other, Unknown };

struct EntryInfo_t {
    EntryKind_t kind = EntryKind_t::Missing;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // Seconds since 1970.
    int error = 0;              // The system's error number when the look failed: the kind is Missing or Unknown.
};

// Only "no such entry" and "not a folder" on the way make an entry Missing; any other failure of the look, such as a
// disk error, makes it Unknown.
EntryInfo_t Inspect(std::wstring const& path);      // Follows symbolic links.
EntryInfo_t InspectLink(std::wstring const& path);  // Reports a symbolic link as such.

// The system's wording of an error number, such as "Input/output error".
std::wstring SystemReason(int error);

// True also when it could not be looked at.
inline bool Exists(std::wstring const& path) {
    return Inspect(path).kind != EntryKind_t::Missing;
}
inline bool IsFile(std::wstring const& path) {
    return Inspect(path).kind == EntryKind_t::File;
}
inline bool IsFolder(std::wstring const& path) {
    return Inspect(path).kind == EntryKind_t::Folder;
}
// A file, or an entry that could not be looked at: what opening it tells, and a failed open is a failed read.
inline bool MayBeFile(std::wstring const& path) {
    EntryKind_t const kind = Inspect(path).kind;
    return kind == EntryKind_t::File || kind == EntryKind_t::Unknown;
}

// The absolute path without links, "." and "..". Its last components need not exist.
std::optional<std::wstring> ResolvePath(std::wstring const& path);

// The names in a folder, sorted ignoring case and then by code point. Where a listing gives nothing, errno holds the
// system's reason.
std::optional<std::vector<std::wstring>> ListFolder(std::wstring const& folder);
bool CanList(std::wstring const& folder);      // Without listing it.
int ListingError(std::wstring const& folder);  // The system's error number when it cannot be listed, else 0.

struct FolderEntry_t {
    std::wstring name;
    EntryKind_t kind = EntryKind_t::Missing;  // As Inspect() tells it, which follows links,
    int error = 0;                            // and its error number when that look failed.
};

// The same with the kind of each entry. The listing tells most kinds itself: only a link is looked at further.
std::optional<std::vector<FolderEntry_t>> ListFolderEntries(std::wstring const& folder);

// The entries of a folder as they were listed, looked up by name as FindName() does, without asking the system.
class FolderNames_t {
public:
    FolderNames_t() = default;
    static std::optional<FolderNames_t> List(std::wstring const& folder);  // Nothing if it cannot be listed.

    FolderEntry_t const* Find(std::wstring_view name) const;  // Null when no entry has the name in any case.

private:
    struct Run_t {
        std::size_t first;
        std::size_t count;
    };

    // Sorted by their folded names, which come beside them.
    FolderNames_t(std::vector<FolderEntry_t> entries, std::vector<std::wstring> folded);

    std::vector<FolderEntry_t> mEntries;            // In listing order, which puts the names that fold alike together.
    std::unordered_map<std::wstring, Run_t> mRuns;  // By folded name.
};

// The name itself if the folder has it, else the first that differs only in case; none when neither is there. A look at
// the name that fails is no answer: the folder is listed instead. What the folder holds is not known when it cannot be
// listed, and the name itself was not found or could not be looked at: the error is then the system's number (the
// look's, where it failed), and there is no name. A quiet folder is listed only once.
struct FoundName_t {
    std::optional<std::wstring> name;
    int error = 0;
};
FoundName_t FindName(std::wstring const& folder, std::wstring const& name);

bool MakeFolder(std::wstring const& path);  // False also when it exists.

// With its parents, each synced into the folder that holds it; true when it exists afterwards, else LastError() tells
// why.
bool MakeFolders(std::wstring const& path);

// Waits until the medium has the folder's entries; SyncFolderOf() syncs the folder that holds the path.
bool SyncFolder(std::wstring const& folder);
bool SyncFolderOf(std::wstring const& path);

// A file is unlinked, a folder emptied and then removed; a link is removed, not followed. False when anything stays,
// and when there was nothing.
bool Remove(std::wstring const& path);
bool CopyTree(std::wstring const& from, std::wstring const& to);
std::uint64_t TreeSize(std::wstring const& folder);  // The sum of its files' sizes.

// The bytes that the user may still write to the volume that holds the path.
std::optional<std::uint64_t> FreeSpace(std::wstring const& path);

// Where the file system that holds the path is mounted: the highest folder above it on the same device.
std::optional<std::wstring> MountPoint(std::wstring const& path);

// Lets a test decide what FreeSpace() reports; an empty function asks the system again.
void OverrideFreeSpace(std::function<std::uint64_t()> answer);

}  // namespace platform
