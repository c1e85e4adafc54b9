/*
 * Reads and writes files at given offsets, replaces a file as a whole, and clears away what ended
 * processes left behind. A Replacement_t writes to a draft in the target's folder, and Commit
 * syncs it and renames it over the target; without a commit the destructor removes it. The draft's
 * name holds the process ID and the draft is locked while open, and RemoveAbandonedDrafts goes by
 * both. Failures are results, with the reason mostly in errno, so it must be fetched before
 * another system call changes it.
 */
#include "Platform_File.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform_Encoding.h"
#include "Platform_FileSystem.h"
#include "Platform_Process.h"

namespace platform {
namespace {

int OpenFlags(File_t::Access_t access) {
    // Without O_NONBLOCK, opening a named pipe to read would hang until somebody writes to it;
    // O_NOCTTY keeps a terminal from becoming the process's controlling one.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    flags |= !access.write ? O_RDONLY : access.read ? O_RDWR : O_WRONLY;
    if (access.create) flags |= O_CREAT;
    if (access.truncate) flags |= O_TRUNC;
    if (access.append) flags |= O_APPEND;
    if (access.exclusive) flags |= O_EXCL;
    return flags;
}

constexpr wchar_t cDraftStart[] = L".draft-";

// A call that a signal interrupts is tried again, but not for ever: a medium that only ever says so is failing.
constexpr int cMostInterruptions = 100;

// What cannot be synced, such as a device, has nothing to wait for.
bool SyncDescriptor(int descriptor) {
    return fsync(descriptor) == 0 || errno == EINVAL;
}

// With its slash; empty for the working folder.
std::wstring FolderOf(std::wstring const& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, which makes the result empty.
    return path.substr(0, path.rfind(L'/') + 1);
}

std::optional<std::uint32_t> NumberOf(std::wstring_view digits) {
    std::uint32_t number = 0;
    // Nine digits are at most 999,999,999, so the sum below cannot overflow.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of(L"0123456789") != digits.npos) return {};
    for (wchar_t const digit : digits) number = number * 10 + (digit - L'0');
    return number;
}

// The process of a draft's name ".draft-PID-N".
std::optional<std::uint32_t> DraftOwner(std::wstring_view name) {
    if (!name.starts_with(cDraftStart)) return {};
    // The array's size includes the ending zero, which is no part of the name. ".draft-812-0"
    // gives 812; ".draft-812-x" gives nothing.
    name.remove_prefix(std::size(cDraftStart) - 1);
    std::size_t const dash = name.find(L'-');
    if (dash == name.npos || !NumberOf(name.substr(dash + 1))) return {};
    return NumberOf(name.substr(0, dash));
}

// The permissions that a new file gets from the process's mask.
std::optional<mode_t> NewFileMode() {
    // The mask cannot be read without being set, which other threads would see; the kernel tells it near the top.
    std::string status(4096, '\0');
    File_t file;
    auto const count = file.Open(L"/proc/self/status", {.read = true})
                           ? file.Read(0, std::as_writable_bytes(std::span(status)))
                           : std::nullopt;
    constexpr std::string_view cField = "\nUmask:\t";
    std::size_t const start = count ? std::string_view(status).substr(0, *count).find(cField) : std::string::npos;
    if (start == std::string::npos) return std::nullopt;
    mode_t mask = 0;
    std::string_view const digits = std::string_view(status).substr(start + cField.size(), 4);
    if (std::from_chars(digits.data(), digits.data() + digits.size(), mask, 8).ec != std::errc()) return std::nullopt;
    // A mask of 0022 gives 0644.
    return 0666 & ~mask & 0777;
}

}  // namespace

bool File_t::Open(std::wstring const& path, Access_t access) {
    Close();
    mDescriptor = open(ToNative(path).c_str(), OpenFlags(access), access.ownerOnly ? 0600 : 0666);
    struct stat status {};
    // The system lets a folder be opened for reading, so the kind is checked afterwards.
    if (IsOpen() && (fstat(mDescriptor, &status) != 0 || S_ISDIR(status.st_mode))) {
        // Kept aside because Close and unlink may change errno. If fstat failed, the status is
        // still all zero, which is no folder, and errno holds the reason.
        int const error = S_ISDIR(status.st_mode) ? EISDIR : errno;
        Close();
        // A file that this call made, and that cannot be used, goes at once: nobody else knows of it.
        if (access.create && access.exclusive) unlink(ToNative(path).c_str());
        errno = error;
    }
    // Pipes and devices get no size, which is how ReadFile comes to refuse them.
    if (IsOpen() && S_ISREG(status.st_mode)) mSizeWhenOpened = static_cast<std::uint64_t>(status.st_size);
    return IsOpen();
}

bool File_t::Close() {
    mSizeWhenOpened.reset();
    // The descriptor is forgotten even if close fails, so it is never closed twice, when its
    // number might already belong to another file.
    return !IsOpen() || close(std::exchange(mDescriptor, -1)) == 0;
}

std::optional<std::uint64_t> File_t::Size() const {
    // This moves the descriptor's own position, which does not matter to Read and Write, as they
    // pass their offsets.
    off_t const size = lseek(mDescriptor, 0, SEEK_END);
    if (size < 0) return std::nullopt;
    return size;
}

std::optional<std::size_t> File_t::Read(std::uint64_t offset, std::span<std::byte> bytes) const {
    std::size_t done = 0;
    for (int interruptions = 0; done < bytes.size();) {
        ssize_t const count = pread(mDescriptor, bytes.data() + done, bytes.size() - done, offset + done);
        // The end of the file is no failure: the count is then smaller than the span, or 0.
        if (count == 0) break;
        if (count < 0 && (errno != EINTR || ++interruptions > cMostInterruptions)) return std::nullopt;
        if (count > 0) done += count;
    }
    return done;
}

bool File_t::Write(std::uint64_t offset, std::span<std::byte const> bytes) {
    for (int interruptions = 0; !bytes.empty();) {
        ssize_t const count = pwrite(mDescriptor, bytes.data(), bytes.size(), offset);
        if (count < 0 && errno == EINTR && ++interruptions <= cMostInterruptions) continue;
        // A write of nothing counts as a failure too, or the loop might never end.
        if (count <= 0) return false;
        bytes = bytes.subspan(count);
        offset += count;
    }
    return true;
}

bool File_t::Sync() {
    return SyncDescriptor(mDescriptor);
}

bool File_t::Lock() {
    // Does not wait: false at once when another open file holds the lock.
    return flock(mDescriptor, LOCK_EX | LOCK_NB) == 0;
}

bool File_t::KeepModeOf(std::wstring const& path) {
    struct stat status {};
    // Without a file there is no mode to keep, which is a success; any other reason is a failure.
    if (stat(ToNative(path).c_str(), &status) != 0) return errno == ENOENT || errno == ENOTDIR;
    return !S_ISREG(status.st_mode) || SetPermissions(status.st_mode);
}

bool File_t::SetPermissions(std::uint32_t bits) {
    return fchmod(mDescriptor, bits & 07777) == 0;
}

// Tries ".draft-PID-0", then 1 and so on, while the names are taken; any other error ends the
// attempt and leaves mIsSound unset. The draft lies in the target's folder because a rename cannot
// cross file systems.
Replacement_t::Replacement_t(std::wstring path) : mPath(std::move(path)) {
    std::wstring const stem = FolderOf(mPath) + cDraftStart + std::to_wstring(ProcessId()) + L"-";
    for (int attempt = 0; !mDraft.IsOpen(); ++attempt) {
        std::wstring const draftPath = stem + std::to_wstring(attempt);
        if (mDraft.Open(draftPath, {.write = true, .create = true, .exclusive = true})) {
            mDraftPath = draftPath;
        } else if (errno != EEXIST) {
            mError = errno;
            return;
        }
    }
    mDraft.Lock();  // Tells a later process that the draft is in use; where locks are not kept, the name does.
    mIsSound = Holds(mDraft.KeepModeOf(mPath));
}

// Takes the result of a system call and keeps the reason of the first failure only. It must
// directly follow the call, while errno still belongs to it.
bool Replacement_t::Holds(bool isDone) {
    if (!isDone && mError == 0) mError = errno;
    return isDone;
}

Replacement_t::~Replacement_t() {
    // The path is empty when no draft was made or when Commit has renamed it.
    if (!mDraftPath.empty()) Remove(mDraftPath);
}

bool Replacement_t::Append(std::span<std::byte const> bytes) {
    // After one failure nothing more is written, so a draft with a gap can never be committed.
    mIsSound = mIsSound && Holds(mDraft.Write(mSize, bytes));
    mSize += bytes.size();
    return mIsSound;
}

bool Replacement_t::Commit() {
    // The exchange lets Commit succeed once at most. The sync must come before the rename, or a
    // crash could leave the new name with content that never reached the disk.
    if (!std::exchange(mIsSound, false) || !Holds(mDraft.Sync()) || !Holds(mDraft.Close())) return false;
    if (!Holds(std::rename(ToNative(mDraftPath).c_str(), ToNative(mPath).c_str()) == 0)) return false;
    mDraftPath.clear();
    mIsInPlace = true;
    // False here means only that the folder could not be synced; mIsInPlace tells that the new
    // file is there all the same.
    return Holds(SyncFolderOf(mPath));
}

Moved_t MoveInPlace(std::wstring const& file, std::wstring const& path) {
    std::string const from = ToNative(file);
    std::string const to = ToNative(path);
    std::wstring const folder = FolderOf(path);
    struct stat source {};
    struct stat place {};
    struct stat old {};
    // A rename needs both on one device. In a folder with the set-group-ID bit new files take the
    // folder's group, which a moved file would not, so that case is refused.
    if (stat(from.c_str(), &source) != 0 || !S_ISREG(source.st_mode) ||
        stat(ToNative(folder.empty() ? L"." : folder).c_str(), &place) != 0 || source.st_dev != place.st_dev ||
        (place.st_mode & S_ISGID) != 0) {
        return Moved_t::No;
    }
    bool const hasOld = stat(to.c_str(), &old) == 0;
    if (!hasOld && errno != ENOENT && errno != ENOTDIR) return Moved_t::No;  // Its mode is not known.
    if (hasOld && !S_ISREG(old.st_mode)) return Moved_t::No;
    // The moved file takes on the mode of the one it replaces, or the mode of a newly created
    // file, such as 0644.
    std::optional<mode_t> const mode = hasOld ? std::optional<mode_t>(old.st_mode & 07777) : NewFileMode();
    if (!mode) return Moved_t::No;

    File_t moving;
    // Mode and content are settled and synced before the rename, so that nobody sees the file
    // under its new name half done.
    if (!moving.Open(file, {.read = true}) || !moving.SetPermissions(*mode) || !moving.Sync() || !moving.Close() ||
        std::rename(from.c_str(), to.c_str()) != 0) {
        return Moved_t::No;
    }
    return SyncFolderOf(path) ? Moved_t::InPlace : Moved_t::InPlaceUnsynced;
}

namespace {

bool HaveEnded(std::span<std::uint32_t const> owners) {
    return std::ranges::none_of(owners, [](std::uint32_t owner) {
        // Signal 0 only asks whether the process exists. ESRCH alone proves that it has ended;
        // EPERM means that it runs as another user. 0 and numbers that turn negative as pid_t
        // would address process groups, so they count as still running.
        return owner == 0 || owner > INT_MAX || kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH;
    });
}

}  // namespace

bool IsAbandoned(std::wstring const& path, std::span<std::uint32_t const> owners) {
    File_t file;
    // The lock is tried as well, since a process other than the named owners may have the file in
    // use.
    return HaveEnded(owners) && file.Open(path, {.read = true}) && file.Lock();
}

// Goes on after a failure and reports the first draft that could not be dealt with; nothing when
// there was none.
std::optional<Stayed_t> RemoveAbandonedDrafts(std::wstring const& folder) {
    auto const names = ListFolder(folder.empty() ? L"." : folder);
    if (!names) return Stayed_t{folder, errno};
    std::optional<Stayed_t> stayed;
    for (std::wstring const& name : *names) {
        auto const owner = DraftOwner(name);
        if (!owner || !HaveEnded(std::span(&*owner, 1))) continue;
        std::wstring const path = folder.empty() || folder.ends_with(L'/') ? folder + name : folder + L'/' + name;
        EntryInfo_t const entry = InspectLink(path);
        int error = entry.kind == EntryKind_t::Unknown ? entry.error : 0;
        if (entry.kind == EntryKind_t::File) {
            File_t draft;
            if (!draft.Open(path, {.read = true})) {
                error = errno;
            } else if (draft.Lock() && !Remove(path)) {
                error = errno;
            }
        }
        if (error != 0 && !stayed) stayed = Stayed_t{path, error};
    }
    return stayed;
}

std::optional<std::string> ReadFile(std::wstring const& path) {
    File_t file;
    if (!file.Open(path, {.read = true}) || !file.SizeWhenOpened()) return std::nullopt;
    std::string content(*file.SizeWhenOpened(), '\0');
    auto const count = file.Read(0, std::as_writable_bytes(std::span(content)));
    if (!count) return std::nullopt;
    // Cuts the content if the file has shrunk since it was opened; what was added since is not
    // read.
    content.resize(*count);
    return content;
}

bool Unlink(std::wstring const& path) {
    // A file that is already gone is as good as removed.
    return unlink(ToNative(path).c_str()) == 0 || errno == ENOENT;
}

int LastError() {
    return errno;
}

}  // namespace platform
