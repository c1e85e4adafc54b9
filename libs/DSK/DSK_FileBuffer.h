#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GLO_NonCopyable.h"

namespace dsk {

class Directory_t;
class PrivPartition_t;

// What a directory knows of a file.
struct FileInfo_t {
    std::wstring name;
    std::uint32_t size = 0;
    bool isDirectory = false;
    bool readOnly = false;
    std::vector<std::uint16_t> blocks;  // After a failed write there may be more than the size needs.
};

// The one object for a file or directory of a partition; each File_t on it brings a position of its own.
// It is closed, open for any number of readers, or open for one writer.
class FileBuffer_t : glo::NonCopyable_t {
public:
    enum class AccessMode_t { Read, Write };

    // Takes the listed blocks: BadStream_t unless they are free and hold the size. Only the root has no parent.
    FileBuffer_t(FileInfo_t info, PrivPartition_t& partition, Directory_t* parent);

    std::wstring const& Name() const { return mInfo.name; }
    std::uint32_t Size() const { return mInfo.size; }
    bool IsDirectory() const { return mInfo.isDirectory; }
    bool IsReadOnly() const { return mInfo.readOnly; }
    std::vector<std::uint16_t> const& Blocks() const { return mInfo.blocks; }
    Directory_t* Directory() const { return mParent; }

    void Open(AccessMode_t mode);
    bool IsOpen() const { return mOpenCount > 0; }
    void Close();  // A writer's close records the changes in the directory. The file is closed even when that raises.

    // These move the position first, so it has moved even when they raise. Reading past the end reads nothing and
    // raises fil::BadFilePosition_t.
    void Read(void* buffer, std::uint32_t count, std::uint32_t& position);
    void Write(void const* data, std::uint32_t count, std::uint32_t& position);

    void Truncate(std::uint32_t size);  // fil::BadFilePosition_t beyond the present size.
    void Grow(std::uint32_t blockCount);

    void SetReadOnly() { ChangeReadOnly(true); }
    void ClearReadOnly() { ChangeReadOnly(false); }

private:
    friend Directory_t;

    bool IsRoot() const { return mParent == nullptr; }
    std::uint32_t BlockSize() const;
    void RequireOpen() const;
    void RequireClosed() const;
    void Enter(AccessMode_t mode);
    void Leave() { --mOpenCount; }
    std::uint32_t Advance(std::uint32_t& position, std::uint32_t count) const;
    void Reserve(std::uint32_t size);
    void Extend(std::uint32_t size);
    void Cut(std::uint32_t size);
    void ChangeReadOnly(bool readOnly);

    template <class Byte, class Transfer>
    void ForEachBlock(std::uint32_t position, Byte* bytes, std::uint32_t count, Transfer transfer);

    FileInfo_t mInfo;
    PrivPartition_t& mPartition;
    Directory_t* mParent;
    bool mIsChanged = false;  // Since the directory wrote its records.
    std::uint32_t mOpenCount = 0;
    AccessMode_t mAccessMode = AccessMode_t::Read;
};

}  // namespace dsk
