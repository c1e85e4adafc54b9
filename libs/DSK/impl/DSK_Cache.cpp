/*
 * Serves a partition's blocks from memory, loading each on first use and delaying writes. Changes
 * pass through Change, which marks the block dirty; WriteBack stores it when it is evicted or at a
 * flush, and adjusts the running checksum.
 */
#include "DSK_Cache.h"

#include <algorithm>
#include <utility>

#include "FIL_Exception.h"

namespace dsk {
namespace {

constexpr std::uint32_t cGapChunkSize = 64 * 1024;

}  // namespace

Cache_t::Cache_t(MediaPtr_t media, std::uint32_t capacity, BootRecord_t const& bootRecord, std::uint32_t startSector,
                 Enigma_t enigma)
    : mMedia(std::move(media)),
      mBlocks(capacity),
      mBlockLimit(bootRecord.blockCount),
      mBlockSize(bootRecord.BlockSize()),
      mBase(startSector * gcSectorSize),
      mEnigma(enigma) {}

void Cache_t::ReadBlock(std::uint16_t number, std::uint32_t offset, std::span<std::uint8_t> bytes) {
    Admit(number);
    std::copy_n(GetBlockData(number).subspan(offset, bytes.size()).data(), bytes.size(), bytes.data());
}

void Cache_t::WriteBlock(std::uint16_t number, std::uint32_t offset, std::span<std::uint8_t const> bytes) {
    std::copy_n(bytes.data(), bytes.size(), Change(number).subspan(offset, bytes.size()).data());
}

void Cache_t::FillBlock(std::uint16_t number, std::uint32_t offset, std::uint8_t byte) {
    std::fill_n(Change(number).subspan(offset).data(), mBlockSize - offset, byte);
}

void Cache_t::Flush() {
    // In the order of the medium, so that no gap is filled only to be overwritten.
    std::vector<Block_t*> blocks;
    for (auto& [number, block] : mBlocks) blocks.push_back(&block);
    std::ranges::sort(blocks, {}, &Block_t::position);
    for (Block_t* const block : blocks) WriteBack(*block);
}

// Dropped blocks are not written back, even when dirty. Going from 10 to 8 forgets block 9, then
// block 8.
void Cache_t::Shrink(std::uint16_t blockLimit) {
    while (mBlockLimit > blockLimit) Forget(static_cast<std::uint16_t>(--mBlockLimit));
    mIsModified = true;
}

void Cache_t::RequireWritable() const {
    if (mMedia->IsReadOnly()) throw fil::BadFile_t(L"");
}

std::uint32_t Cache_t::StoredBlocks() const {
    // The maximum keeps a medium that ends before the partition from wrapping the subtraction; it
    // gives 0. A partly stored last block is not counted.
    return (std::max(mMedia->Size(), mBase) - mBase) / mBlockSize;
}

Cache_t::Block_t& Cache_t::GetBlock(std::uint16_t number) {
    if (auto const found = mBlocks.find(number); found != mBlocks.end()) return found->second;

    Block_t block{.position = mBase + number * mBlockSize};
    if (mBlocks.IsFull()) {
        auto& [oldestNumber, oldest] = mBlocks.Oldest();
        // Comes before the move and the erase: if it raises, the oldest block is still cached with
        // its changes.
        WriteBack(oldest);
        block.data = std::move(oldest.data);
        mBlocks.erase(oldestNumber);
    }
    // Loading before inserting means that a failed read leaves no half-filled entry behind.
    Load(block);
    return mBlocks.insert(number, std::move(block))->second;
}

std::span<std::uint8_t> Cache_t::Change(std::uint16_t number) {
    // Checked first, so a refused change leaves the limit and the flags as they were.
    RequireWritable();
    Admit(number);
    Block_t& block = GetBlock(number);
    block.isDirty = true;
    mIsModified = true;
    return block.data;
}

// With a limit of 5, block 4 passes, block 5 raises the limit to 6, and block 6 fails the
// assertion. Reading at the limit also needs a writable medium.
void Cache_t::Admit(std::uint16_t number) {
    glo::Assert(number <= mBlockLimit);
    if (number < mBlockLimit) return;
    RequireWritable();
    ++mBlockLimit;
}

void Cache_t::Load(Block_t& block) {
    // Filled beforehand, so what a short read does not reach holds gcNoData.
    block.data.assign(mBlockSize, gcNoData);
    if (block.position >= mMedia->Size()) return;
    mMedia->Seek(block.position);
    std::uint32_t const count = mMedia->Read(block.data.data(), mBlockSize);
    mEnigma.Apply(std::span(block.data).first(count));
    block.storedSum = ByteSum(block.data);
}

void Cache_t::WriteBack(Block_t& block) {
    if (!block.isDirty) return;
    std::vector<std::uint8_t> scrambled;
    // Works on a copy, because the cached block stays in use unscrambled.
    if (!mEnigma.IsPlain()) mEnigma.Apply(scrambled = block.data);

    FillGapBefore(block.position);
    mMedia->Seek(block.position);
    mMedia->Write(mEnigma.IsPlain() ? block.data.data() : scrambled.data(), mBlockSize);

    std::uint8_t const sum = ByteSum(block.data);
    // Runs only after the write has succeeded, so a failed block stays dirty and uncounted. A sum
    // going from 10 to 4 adds 6; from 10 to 12 it adds 254, which is -2 in 8 bits.
    mChecksum += static_cast<std::uint8_t>(std::exchange(block.storedSum, sum) - sum);
    block.isDirty = false;
}

// Whole sectors of one byte sum to zero, so the fill leaves the checksum alone.
void Cache_t::FillGapBefore(std::uint32_t position) {
    std::uint32_t end = mMedia->Size();
    if (end >= position) return;
    // One buffer of at most a chunk serves the whole gap: 150 KiB go out as 64, 64 and 22.
    std::vector<std::uint8_t> const fill(std::min(position - end, cGapChunkSize), gcNoData);
    mMedia->Seek(end);
    while (end < position) {
        std::uint32_t const count = std::min(position - end, cGapChunkSize);
        mMedia->Write(fill.data(), count);
        end += count;
    }
}

}  // namespace dsk
