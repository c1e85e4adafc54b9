#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "FIL_FileIntf.h"
#include "Platform_File.h"

namespace fil {

// An open disk file. A few stretches of it are held for reading and one for writing; never both at a time.
class FileImpl_t {
public:
    FileImpl_t(std::wstring path, FileIntf_t::OpenFor_t mode);
    ~FileImpl_t() { WriteOut(); }

    std::wstring const& Path() const { return mPath; }
    std::uint32_t Size() const { return mSize; }
    std::uint32_t Position() const { return mPosition; }
    void Seek(std::uint32_t position) { mPosition = position; }

    std::uint32_t Read(std::span<std::byte> bytes);
    void Write(std::span<std::byte const> bytes);
    void Flush();
    void Close();

    // The bytes from `start` on that one window holds.
    std::span<std::byte const> Window(std::uint32_t start, std::uint32_t size);

private:
    struct Stretch_t {
        bool Holds(std::uint32_t offset, std::size_t count) const {
            return offset >= start && offset - start + count <= size;
        }

        std::unique_ptr<std::byte[]> bytes;
        std::uint32_t start = 0;
        std::uint32_t size = 0;
        std::uint64_t used = 0;  // When it was last read from; 0 for never.
    };

    std::uint32_t ReadDirectly(std::uint32_t offset, std::span<std::byte> bytes);
    Stretch_t& Load(std::uint32_t offset);
    bool WriteOut();
    void WriteAt(std::uint32_t offset, std::span<std::byte const> bytes);

    std::wstring mPath;
    platform::File_t::Access_t mAccess;
    platform::File_t mFile;
    std::uint32_t mSize = 0;
    std::uint32_t mPosition = 0;
    // Readers of structured files go back and forth between a few tables; each keeps its own stretch.
    std::array<Stretch_t, 8> mLoaded;
    std::uint64_t mReads = 0;
    Stretch_t mPending;
    bool mHasLostData = false;
    int mWriteError = 0;  // The system's reason for the first write that failed.
};

}  // namespace fil
