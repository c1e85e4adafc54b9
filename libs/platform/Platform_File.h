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
    std::optional<std::size_t> Read(std::uint64_t offset, std::span<std::byte> bytes) const;  // Short only at the end.
    bool Write(std::uint64_t offset, std::span<std::byte const> bytes);
    bool Sync();  // Waits until the medium has the data.

private:
    int mDescriptor = -1;
};

// New content for a path, written beside it. Whatever happens, the path holds the old content or the new, whole.
class Replacement_t {
public:
    explicit Replacement_t(std::wstring path);
    ~Replacement_t();  // Discards what was not committed.

    bool Append(std::span<std::byte const> bytes);
    bool Commit();  // Syncs and renames; false when that or anything before it failed.

private:
    std::wstring mPath;
    std::wstring mDraftPath;
    File_t mDraft;
    std::uint64_t mSize = 0;
    bool mIsSound = false;
};

// The content of a regular file.
std::optional<std::string> ReadFile(std::wstring const& path);

}  // namespace platform
