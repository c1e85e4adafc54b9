/*
 * Maps a file's bytes to the numbered blocks of its partition and counts who has it open. Reads
 * and writes are split by ForEachBlock(), Reserve() and Grow() add blocks, and Cut() gives them
 * back. Changes to size or blocks set mIsChanged, which makes the parent directory rewrite its
 * records when a writer closes the file.
 */
#include "DSK_FileBuffer.h"

#include <algorithm>
#include <utility>

#include "DSK_Directory.h"
#include "DSK_PrivPartition.h"
#include "FIL_Exception.h"

namespace dsk {

FileBuffer_t::FileBuffer_t(FileInfo_t info, PrivPartition_t& partition, Directory_t* parent)
    : mInfo(std::move(info)), mPartition(partition), mParent(parent) {
    // Spare blocks are allowed, but too few would let reads index past the list.
    Require(DivideUp(Size(), BlockSize()) <= Blocks().size());
    for (std::uint16_t const number : Blocks()) mPartition.AllocateBlock(number);
}

void FileBuffer_t::Open(AccessMode_t mode) {
    // If the file is already open, Enter() reports that instead.
    if (!IsOpen() && IsReadOnly() && mode == AccessMode_t::Write) throw fil::BadFile_t(Name());
    Enter(mode);
}

void FileBuffer_t::Close() {
    RequireOpen();
    // Leaves before flushing, so that the file counts as closed even if the flush throws.
    Leave();
    if (mAccessMode == AccessMode_t::Write && mIsChanged && !IsRoot()) mParent->Flush();
}

void FileBuffer_t::Read(void* buffer, std::uint32_t count, std::uint32_t& position) {
    RequireOpen();
    if (count == 0) return;
    std::uint32_t const start = Advance(position, count);
    if (position > Size()) throw fil::BadFilePosition_t(Name(), position);
    ForEachBlock(start, static_cast<std::uint8_t*>(buffer), count, &PrivPartition_t::ReadBlock);
}

void FileBuffer_t::Write(void const* data, std::uint32_t count, std::uint32_t& position) {
    RequireOpen();
    if (count == 0) return;
    std::uint32_t const start = Advance(position, count);
    // Blocks come first and the size last, so a lack of room or a failed transfer leaves the size
    // as it was.
    Reserve(position);
    ForEachBlock(start, static_cast<std::uint8_t const*>(data), count, &PrivPartition_t::WriteBlock);
    Extend(position);
}

void FileBuffer_t::Truncate(std::uint32_t size) {
    RequireOpen();
    if (IsReadOnly()) throw fil::BadFile_t(Name());
    if (size > Size()) throw fil::BadFilePosition_t(Name(), size);
    Cut(size);
}

void FileBuffer_t::Grow(std::uint32_t blockCount) {
    mPartition.Cache().RequireWritable();
    for (; blockCount > 0; --blockCount) {
        // The root must occupy blocks 0, 1, 2 and so on without a gap: with three blocks it can
        // only grow into block 3.
        if (IsRoot() && mPartition.LowestFreeBlock() != Blocks().size()) throw RootDirFull_t();
        mInfo.blocks.push_back(mPartition.AllocateBlock());
        mIsChanged = true;
    }
}

std::uint32_t FileBuffer_t::BlockSize() const {
    return mPartition.BootRecord().BlockSize();
}

void FileBuffer_t::RequireOpen() const {
    if (!IsOpen()) throw fil::FileNotOpen_t(Name());
}

void FileBuffer_t::RequireClosed() const {
    if (IsOpen()) throw fil::FileIsOpen_t(Name());
}

void FileBuffer_t::Enter(AccessMode_t mode) {
    // Allows several readers or a single writer.
    if (mode == AccessMode_t::Write || mAccessMode == AccessMode_t::Write) RequireClosed();
    mAccessMode = mode;
    ++mOpenCount;
}

// Gives the position as it was.
std::uint32_t FileBuffer_t::Advance(std::uint32_t& position, std::uint32_t count) const {
    // Compares without adding, since the sum could wrap: 10 bytes from UINT32_MAX - 10 still fit,
    // 11 don't.
    if (count <= UINT32_MAX - position) return std::exchange(position, position + count);
    position = UINT32_MAX;
    throw fil::BadFilePosition_t(Name(), position);
}

void FileBuffer_t::Reserve(std::uint32_t size) {
    std::uint64_t const needed = DivideUp(size, BlockSize());
    if (needed > Blocks().size()) Grow(static_cast<std::uint32_t>(needed - Blocks().size()));
}

void FileBuffer_t::Extend(std::uint32_t size) {
    if (size <= Size()) return;
    Reserve(size);
    mInfo.size = size;
    mIsChanged = true;
}

void FileBuffer_t::Cut(std::uint32_t size) {
    if (size < Size()) {
        mPartition.Cache().RequireWritable();
        // Clears the tail of the last block that is kept. With blocks of 2048 bytes, a cut to 5000
        // erases block 2 of the file from offset 904.
        if (size % BlockSize() != 0) mPartition.EraseBlock(Blocks()[size / BlockSize()], size % BlockSize());
        mInfo.size = size;
        mIsChanged = true;
    }
    // Runs even if the size stays the same, and so also releases blocks reserved by a write that
    // failed.
    while (Blocks().size() > DivideUp(size, BlockSize())) {
        mPartition.ReleaseBlock(Blocks().back());
        mInfo.blocks.pop_back();
        mIsChanged = true;
    }
}

void FileBuffer_t::ChangeReadOnly(bool readOnly) {
    RequireClosed();
    if (readOnly == IsReadOnly()) return;
    // The root's record stands in the root directory itself, any other file's in its parent.
    Directory_t& listing = IsRoot() ? *mPartition.RootDirectory() : *mParent;
    listing.RequireWritable();
    mInfo.readOnly = readOnly;
    mIsChanged = true;
    listing.Flush();
}

template <class Byte, class Transfer>
void FileBuffer_t::ForEachBlock(std::uint32_t position, Byte* bytes, std::uint32_t count, Transfer transfer) {
    std::uint32_t const blockSize = BlockSize();
    for (std::uint32_t done = 0; done < count;) {
        // With blocks of 2048 bytes, 3000 bytes from position 2000 become pieces of 48, 2048 and
        // 904. The blocks must exist already.
        std::uint32_t const offset = (position + done) % blockSize;
        std::uint32_t const piece = std::min(count - done, blockSize - offset);
        (mPartition.*transfer)(Blocks()[(position + done) / blockSize], offset, {bytes + done, piece});
        done += piece;
    }
}

}  // namespace dsk
