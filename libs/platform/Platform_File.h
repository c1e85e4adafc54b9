#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// An open file without a buffer or a position: each transfer names its offset. Failures are results, not exceptions.
class File_t {
public:
    struct Access_t {
        bool read = false;
        bool write = false;
        bool create = false;
        bool truncate = false;
        bool append = false;     // Every write lands at the end, whatever its offset.
        bool exclusive = false;  // Fails when anything, even a dangling link, has the name already.
        bool ownerOnly = false;  // A new file gets the mode 0600.
    };

    File_t() = default;
    File_t(File_t const&) = delete;
    File_t& operator=(File_t const&) = delete;
    ~File_t() { Close(); }

    bool Open(std::wstring const& path,
              Access_t access);  // Refuses a folder, and does not wait for a pipe's other end.
    bool IsOpen() const { return mDescriptor >= 0; }
    bool Close();

    std::optional<std::uint64_t> Size() const;  // Nothing for what cannot seek.
    // A regular file's size as Open() found it, which costs no further look; nothing for any other kind of file.
    std::optional<std::uint64_t> SizeWhenOpened() const { return mSizeWhenOpened; }
    std::optional<std::size_t> Read(std::uint64_t offset, std::span<std::byte> bytes) const;  // Short only at the end.
    bool Write(std::uint64_t offset, std::span<std::byte const> bytes);
    bool Sync();  // Waits until the medium has the data.

    // Takes the lock that tells others that the file is in use, without waiting; it goes with the descriptor.
    bool Lock();
    bool KeepModeOf(std::wstring const& path);  // Takes the permissions of that file, if it is one; false if unknown.
    bool SetPermissions(std::uint32_t bits);    // As 07777 masks them.

private:
    int mDescriptor = -1;
    std::optional<std::uint64_t> mSizeWhenOpened;
};

// New content for a path, written beside it as ".draft-PID-N". Whatever happens, the path holds the old content or the
// new, whole; the new takes the permissions of the old.
class Replacement_t {
public:
    explicit Replacement_t(std::wstring path);
    ~Replacement_t();  // Discards what was not committed.

    bool Append(std::span<std::byte const> bytes);
    // Where the draft lies, for content written through a file of its own that is closed before Commit(); empty
    // when no draft could be made.
    std::wstring const& DraftPath() const { return mDraftPath; }

    // Syncs, renames and syncs the folder; false when that or anything before it failed. After a failed sync of the
    // folder the new content is in place, though the medium may not have it yet.
    bool Commit();
    bool IsInPlace() const { return mIsInPlace; }
    // The system's reason, as an errno, for the first step that failed; 0 while none has.
    int SystemError() const { return mError; }

private:
    bool Holds(bool isDone);  // Keeps the reason of the first step that was not done.

    std::wstring mPath;
    std::wstring mDraftPath;
    File_t mDraft;
    std::uint64_t mSize = 0;
    bool mIsSound = false;
    bool mIsInPlace = false;
    int mError = 0;
};

// Puts a whole file in place of the path by renaming it, when both lie on one file system: synced, with the
// permissions of the old file or of a new one, and the folder synced. A folder that gives its group to new files is not
// one, as the file would keep its own. Nothing changes unless it is in place. After InPlaceUnsynced, LastError() tells
// why the folder could not be synced.
enum class Moved_t { No, InPlace, InPlaceUnsynced };
Moved_t MoveInPlace(std::wstring const& file, std::wstring const& path);

// Whether a file that one of these processes made is left over: none of them runs on this host, and nobody holds the
// file's lock.
bool IsAbandoned(std::wstring const& path, std::span<std::uint32_t const> owners);

// Removes the drafts that ended processes left in the folder. The first draft that stays for a failure, or the folder
// when it cannot be listed, with the system's reason; nothing when none did.
struct Stayed_t {
    std::wstring path;
    int error = 0;
};
std::optional<Stayed_t> RemoveAbandonedDrafts(std::wstring const& folder);

// The content of a regular file.
std::optional<std::string> ReadFile(std::wstring const& path);

// Unlinks a name that is known to be a file's, without a look first, which could fail where the unlink would not: true
// when it is gone, also when it was gone already.
bool Unlink(std::wstring const& path);

// The system's number for why the last call on this thread that failed did, as these calls leave it; read it at once.
// platform::SystemReason words it.
int LastError();

}  // namespace platform
