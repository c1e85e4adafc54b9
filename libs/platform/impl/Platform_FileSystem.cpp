/*
 * Inspects, lists, creates, copies, removes and measures files and folders through POSIX calls and
 * std::filesystem, converting wide paths to native ones on the way. Failures come back as values,
 * with the system's reason in an error field or in errno. Listings are read in one place, sorted
 * by case-folded name, so that a name can be found whatever its case. FindName() keeps such
 * listings in a cache per thread and trusts one only while the folder's stamp is unchanged.
 * MakeFolders() syncs the parent of each folder it makes before it goes on to the next.
 */
#include "Platform_FileSystem.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "Platform_Encoding.h"
#include "Platform_Stamp.h"
#include "Platform_Unicode.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Link can only come of a mode that lstat() filled in, as stat() follows links. Sockets, pipes and
// devices are Other.
EntryKind_t KindOf(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind_t::File;
    if (S_ISDIR(mode)) return EntryKind_t::Folder;
    return S_ISLNK(mode) ? EntryKind_t::Link : EntryKind_t::Other;
}

// The entry's path, whether or not the folder is given with a slash at its end.
std::wstring EntryPath(std::wstring const& folder, std::wstring const& name) {
    return folder.ends_with(L'/') ? folder + name : folder + L'/' + name;
}

// The query is stat() or lstat(), which decides whether links are followed. ENOENT and ENOTDIR
// prove that nothing is there; another failure, such as EACCES, leaves that open and gives
// Unknown.
EntryInfo_t InspectWith(decltype(&stat) query, std::wstring const& path) {
    struct stat status {};
    if (query(ToNative(path).c_str(), &status) != 0) {
        bool const isMissing = errno == ENOENT || errno == ENOTDIR;
        return {.kind = isMissing ? EntryKind_t::Missing : EntryKind_t::Unknown, .error = errno};
    }
    return {KindOf(status.st_mode), static_cast<std::uint64_t>(status.st_size), status.st_mtim.tv_sec};
}

// A folder's entries. Only an index with a settled stamp answers for the folder.
struct NameIndex_t {
    // Empty when the listing failed or the stamp had not settled, which makes IndexOf() list again
    // at the next call.
    std::optional<Stamp_t> stamp;
    FolderNames_t names;
    int error = 0;  // Why the folder could not be listed, when it could not.
};

using NameIndexes_t = std::map<std::wstring, NameIndex_t>;

// One cache per thread, so it needs no lock, and the references handed out stay within the thread.
NameIndexes_t& NameIndexes() {
    thread_local NameIndexes_t cache;
    return cache;
}

NameIndex_t const& IndexOf(std::wstring const& folder) {
    constexpr std::size_t cMostFolders = 16;
    NameIndexes_t& cache = NameIndexes();
    // A seventeenth folder empties the whole cache, while one that is already held leaves it
    // alone. References that IndexOf() gave earlier do not outlive the clearing.
    if (cache.size() >= cMostFolders && !cache.contains(folder)) cache.clear();

    NameIndex_t& index = cache[folder];
    // Taken before the listing, so that a change in the midst of it shows as a differing stamp
    // next time. Taken afterwards, the stamp could vouch for names that were never read.
    auto const stamp = Stamp_t::Of(folder);
    // The first test is needed because two empty stamps compare equal, and a folder without a
    // stamp would then pass as unchanged.
    if (!stamp || stamp != index.stamp) {
        auto listed = FolderNames_t::List(folder);
        // Must not be 0 after a failure, as NameIn() takes 0 for a listing that worked.
        int const error = listed ? 0 : (errno != 0 ? errno : EIO);
        index = {.stamp = stamp && stamp->IsSettled() && listed ? stamp : std::nullopt,
                 .names = std::move(listed).value_or(FolderNames_t()),
                 .error = error};
    }
    return index;
}

// The index of a folder that was listed before and has not changed since, which answers without a further look.
NameIndex_t const* QuietIndexOf(std::wstring const& folder) {
    // A plain find() adds nothing, so asking after an unlisted folder does not bring the cache
    // nearer its limit.
    auto const found = NameIndexes().find(folder);
    if (found == NameIndexes().end() || !found->second.stamp) return nullptr;
    return Stamp_t::Of(folder) == found->second.stamp ? &found->second : nullptr;
}

// A result with neither name nor error means that the folder holds no such entry. A found name is
// spelled as in the folder, which may differ in case from the one asked for.
FoundName_t NameIn(NameIndex_t const& index, std::wstring const& name) {
    if (index.error == ENOENT || index.error == ENOTDIR) return {};  // No folder, so no entry.
    if (index.error != 0) return {.error = index.error};
    FolderEntry_t const* const entry = index.names.Find(name);
    return {entry ? std::optional(entry->name) : std::nullopt};
}

struct CloseListing_t {
    void operator()(DIR* listing) const { closedir(listing); }
};

// As Inspect() would tell it. Only a link, or an entry of a kind that the listing does not tell, costs a look.
FolderEntry_t EntryOf(dirent const& entry, std::wstring const& folder, std::wstring name) {
    if (entry.d_type == DT_REG) return {std::move(name), EntryKind_t::File};
    if (entry.d_type == DT_DIR) return {std::move(name), EntryKind_t::Folder};
    // A link gets the kind of its target, and Missing if it dangles. The path is built before the
    // name is moved into the result.
    EntryInfo_t const look = Inspect(EntryPath(folder, name));
    return {std::move(name), look.kind, look.error};
}

// Each entry with its folded name, sorted by that and then by name.
struct Listed_t {
    // The two lists run in parallel: folded[i] belongs to entries[i], so both must be reordered
    // together.
    std::vector<FolderEntry_t> entries;
    std::vector<std::wstring> folded;
};

// Gives nothing, with the reason in errno, if the folder cannot be opened or the reading breaks
// off; a partial listing is not passed on.
std::optional<Listed_t> ListSorted(std::wstring const& folder) {
    std::unique_ptr<DIR, CloseListing_t> listing(opendir(ToNative(folder).c_str()));
    if (!listing) return std::nullopt;
    Listed_t listed;
    for (;;) {
        // Needed on every turn, as the look that EntryOf() takes at a dangling link leaves ENOENT
        // behind, which would pass for a failed readdir().
        errno = 0;  // The end of the listing leaves it so; a failure sets it.
        dirent const* const entry = readdir(listing.get());
        if (!entry) break;
        std::string_view const native = entry->d_name;
        if (native == "." || native == "..") continue;
        std::wstring name = FromNative(native);
        listed.folded.push_back(FoldCase(name));
        listed.entries.push_back(EntryOf(*entry, folder, std::move(name)));
    }
    if (int const error = errno; error != 0) {
        listing.reset();
        errno = error;  // For the caller, past the closing.
        return std::nullopt;
    }

    // Places move faster than names.
    std::vector<std::size_t> order(listed.entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts places instead of entries: folded names {b, a} turn the order 0, 1 into 1, 0. The name
    // as second key settles the order of entries that fold alike, whatever order the system lists
    // them in.
    std::ranges::sort(order, {}, [&](std::size_t at) { return std::tie(listed.folded[at], listed.entries[at].name); });
    Listed_t sorted;
    sorted.entries.reserve(order.size());
    sorted.folded.reserve(order.size());
    // Each place occurs once in the order, so nothing is moved from twice.
    for (std::size_t const at : order) {
        sorted.entries.push_back(std::move(listed.entries[at]));
        sorted.folded.push_back(std::move(listed.folded[at]));
    }
    return sorted;
}

// Empty until OverrideFreeSpace() fills it, and shared by all threads, unlike the name cache.
std::function<std::uint64_t()>& FreeSpaceOverride() {
    static std::function<std::uint64_t()> answer;
    return answer;
}

}  // namespace

// Follows links, so a link to a folder is a Folder and a dangling one is Missing.
EntryInfo_t Inspect(std::wstring const& path) {
    return InspectWith(stat, path);
}

// Tells of the link itself, so a dangling one still counts as there.
EntryInfo_t InspectLink(std::wstring const& path) {
    return InspectWith(lstat, path);
}

std::wstring SystemReason(int error) {
    std::array<char, 256> buffer{};
    // This strerror_r() returns the text's address, which need not be the buffer, so the result is
    // used and not the buffer.
    return FromNative(strerror_r(error, buffer.data(), buffer.size()));
}

std::optional<std::wstring> ResolvePath(std::wstring const& path) {
    std::error_code error;
    // Made absolute first, because weakly_canonical() leaves a relative path relative when no part
    // of it exists. It resolves links in the part that exists and tidies the rest as text, so the
    // path need not exist.
    fs::path resolved = fs::absolute(ToNative(path), error);
    if (!error) resolved = fs::weakly_canonical(resolved, error);
    if (error) return std::nullopt;
    return FromNative(resolved.native());
}

std::optional<std::vector<FolderEntry_t>> ListFolderEntries(std::wstring const& folder) {
    auto listed = ListSorted(folder);
    if (!listed) return std::nullopt;
    return std::move(listed->entries);
}

bool CanList(std::wstring const& folder) {
    return ListingError(folder) == 0;
}

// Only opens the folder and reads no entry, so a failure in the midst of a listing does not show
// here.
int ListingError(std::wstring const& folder) {
    std::unique_ptr<DIR, CloseListing_t> const listing(opendir(ToNative(folder).c_str()));
    return listing ? 0 : errno;
}

// An empty folder gives an empty list and an unreadable one gives nothing; Remove() relies on the
// difference.
std::optional<std::vector<std::wstring>> ListFolder(std::wstring const& folder) {
    auto entries = ListFolderEntries(folder);
    if (!entries) return std::nullopt;
    std::vector<std::wstring> names;
    names.reserve(entries->size());
    for (FolderEntry_t& entry : *entries) names.push_back(std::move(entry.name));
    return names;
}

// Needs both lists sorted by folded name and equally long, so that entries that fold alike stand
// side by side as one run.
FolderNames_t::FolderNames_t(std::vector<FolderEntry_t> entries, std::vector<std::wstring> folded)
    : mEntries(std::move(entries)) {
    mRuns.reserve(mEntries.size());
    for (std::size_t at = 0; at < mEntries.size(); ++at) {
        // A new folded name starts a run at this place with count 0, and each entry adds one: a,
        // a, b gives a {0, 2} and b {2, 1}.
        ++mRuns.try_emplace(std::move(folded[at]), Run_t{at, 0}).first->second.count;
    }
}

std::optional<FolderNames_t> FolderNames_t::List(std::wstring const& folder) {
    auto listed = ListSorted(folder);
    if (!listed) return std::nullopt;
    return FolderNames_t(std::move(listed->entries), std::move(listed->folded));
}

// The exact spelling wins, else the first of the run: with README and Readme folding alike, readme
// finds README. A run holds at least one entry, so front() is valid. The pointer lives no longer
// than this object's entries.
FolderEntry_t const* FolderNames_t::Find(std::wstring_view name) const {
    auto const run = mRuns.find(FoldCase(name));
    if (run == mRuns.end()) return nullptr;
    auto const entries = std::span(mEntries).subspan(run->second.first, run->second.count);
    auto const exact = std::ranges::find(entries, name, &FolderEntry_t::name);
    return exact == entries.end() ? &entries.front() : &*exact;
}

FoundName_t FindName(std::wstring const& folder, std::wstring const& name) {
    if (NameIndex_t const* const index = QuietIndexOf(folder)) return NameIn(*index, name);
    // Tries the exact name first, which spares listing the folder when it is there. Only a miss or
    // a failed look pays for the index.
    EntryInfo_t const look = InspectLink(EntryPath(folder, name));
    if (look.kind != EntryKind_t::Missing && look.kind != EntryKind_t::Unknown) return {name};
    // A look that failed tells nothing of the name: the listing may, and else the look's own reason stands.
    FoundName_t found = NameIn(IndexOf(folder), name);
    if (found.error != 0 && look.kind == EntryKind_t::Unknown) found.error = look.error;
    return found;
}

// The process's umask narrows the mode. Anything already at the path, even a folder, makes this
// fail with EEXIST.
bool MakeFolder(std::wstring const& path) {
    return mkdir(ToNative(path).c_str(), 0777) == 0;
}

namespace {

// False with the system's reason in errno: where the look failed, its own, as something may be there already.
bool MakeFolderIfNeeded(std::wstring const& folder) {
    EntryInfo_t const look = Inspect(folder);
    if (look.kind == EntryKind_t::Folder) return true;
    // A failed sync gives false although the folder now exists.
    if (MakeFolder(folder)) return SyncFolderOf(folder);
    if (look.kind == EntryKind_t::Unknown) errno = look.error;
    return false;
}

}  // namespace

bool MakeFolders(std::wstring const& path) {
    // Starts at 1 to pass over the root's slash: /a/b makes /a, then /a/b after the loop. Folders
    // made before a failure stay.
    for (auto at = path.find(L'/', 1); at != std::wstring::npos; at = path.find(L'/', at + 1)) {
        if (!MakeFolderIfNeeded(path.substr(0, at))) return false;
    }
    return MakeFolderIfNeeded(path);
}

// An empty path means the current folder. O_DIRECTORY makes anything but a folder fail.
bool SyncFolder(std::wstring const& folder) {
    int const descriptor = open(ToNative(folder.empty() ? L"." : folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return errno == EACCES;  // A drop box may be written but not opened.
    // What cannot be synced, such as a folder on some file systems, has nothing to wait for.
    bool const isSynced = fsync(descriptor) == 0 || errno == EINVAL;
    int const error = errno;
    close(descriptor);
    errno = error;  // For the caller, past the closing.
    return isSynced;
}

// Syncs the folder that holds the path: /a/b/ syncs /a, /a syncs / and a bare name syncs the
// current folder. Untrimmed, /a/b/ would sync /a/b itself.
bool SyncFolderOf(std::wstring const& path) {
    std::wstring trimmed = path;
    while (trimmed.size() > 1 && trimmed.ends_with(L'/')) trimmed.pop_back();
    std::size_t const slash = trimmed.rfind(L'/');
    if (slash == std::wstring::npos) return SyncFolder(L".");
    return SyncFolder(slash == 0 ? L"/" : trimmed.substr(0, slash));
}

// Removes a file, link or whole tree. The look does not follow links, so a link to a folder is
// unlinked and its target left alone. A missing path gives false.
bool Remove(std::wstring const& path) {
    std::string const native = ToNative(path);
    struct stat status {};
    bool const isLooked = lstat(native.c_str(), &status) == 0;
    if (!isLooked && (errno == ENOENT || errno == ENOTDIR)) return false;
    // Where the look failed, the unlink tells whether it is a folder.
    if (!isLooked || !S_ISDIR(status.st_mode)) {
        if (unlink(native.c_str()) == 0) return true;
        // EISDIR and EPERM are how unlink() refuses a folder, so after a failed look they lead on
        // to the folder's removal.
        if (isLooked || (errno != EISDIR && errno != EPERM)) return false;
    }

    // The names are gathered in full before the first removal, so deleting does not disturb the
    // reading.
    auto const names = ListFolder(path);
    bool isEmptied = names.has_value();
    for (std::wstring const& name : names.value_or(std::vector<std::wstring>())) {
        // Remove() stands first so that the remaining entries are still tried after one has
        // failed.
        isEmptied = Remove(path + L'/' + name) && isEmptied;
    }
    return isEmptied && rmdir(native.c_str()) == 0;
}

// Links are copied as links. A file that already exists at the target is an error, and what was
// copied before a failure stays.
bool CopyTree(std::wstring const& from, std::wstring const& to) {
    std::error_code error;
    fs::copy(ToNative(from), ToNative(to), fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    return !error;
}

// Links are not followed, so a loop of links cannot trap the recursion. Folders add only their
// contents, and one that cannot be listed adds nothing.
std::uint64_t TreeSize(std::wstring const& folder) {
    std::uint64_t size = 0;
    for (auto const& name : ListFolder(folder).value_or(std::vector<std::wstring>())) {
        std::wstring const path = folder + L'/' + name;
        EntryInfo_t const info = InspectLink(path);
        size += info.kind == EntryKind_t::Folder ? TreeSize(path) : info.size;
    }
    return size;
}

std::optional<std::uint64_t> FreeSpace(std::wstring const& path) {
    struct statvfs volume {};
    if (statvfs(ToNative(path).c_str(), &volume) != 0) return std::nullopt;
    // The override answers only where statvfs() succeeded, so a bad path still gives nothing.
    // f_bavail counts what unprivileged users may fill, in units of f_frsize.
    return FreeSpaceOverride() ? FreeSpaceOverride()() : std::uint64_t{volume.f_bavail} * volume.f_frsize;
}

// Climbs to the nearest existing ancestor, then on while the device stays the same. With a disk
// mounted at /mnt/disk, /mnt/disk/a/new leads to /mnt/disk/a, then to /mnt/disk, and stops as /mnt
// is on another device.
std::optional<std::wstring> MountPoint(std::wstring const& path) {
    auto const resolved = ResolvePath(path);
    if (!resolved) return std::nullopt;
    // The path must be resolved, as parent_path() only cuts text and would mistake the parent
    // where links remain.
    fs::path place = ToNative(*resolved);
    struct stat entry {};
    while (stat(place.c_str(), &entry) != 0) {  // The path itself need not exist.
        if (!place.has_relative_path()) return std::nullopt;
        place = place.parent_path();
    }
    dev_t const device = entry.st_dev;
    while (place.has_relative_path()) {
        struct stat above {};
        if (stat(place.parent_path().c_str(), &above) != 0 || above.st_dev != device) break;
        place = place.parent_path();
    }
    return FromNative(place.native());
}

// An empty function brings back the system's own figure.
void OverrideFreeSpace(std::function<std::uint64_t()> answer) {
    FreeSpaceOverride() = std::move(answer);
}

}  // namespace platform
