#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "DSK_BootRecord.h"
#include "DSK_Media.h"
#include "DSK_Sector.h"
#include "GLO_MRUCache.h"

namespace dsk {

// The blocks of a partition that are in memory, unscrambled. They reach the medium when they make room for others and
// at Flush(), never from a destructor. So a failure always has a caller to go to, and the block stays for a next try.
class Cache_t {
public:
    Cache_t(MediaPtr_t media, std::uint32_t capacity, BootRecord_t const& bootRecord, std::uint32_t startSector,
            Enigma_t enigma);

    // A transfer lies within one block. The block at the limit raises the limit by one.
    std::span<std::uint8_t const> GetBlockData(std::uint16_t number) { return GetBlock(number).data; }
    void ReadBlock(std::uint16_t number, std::uint32_t offset, std::span<std::uint8_t> bytes);
    void WriteBlock(std::uint16_t number, std::uint32_t offset, std::span<std::uint8_t const> bytes);
    void FillBlock(std::uint16_t number, std::uint32_t offset, std::uint8_t byte);  // To its end.

    void Flush();
    void Forget(std::uint16_t number) { mBlocks.erase(number); }  // For a flushed block that is written around us.
    void Shrink(std::uint16_t blockLimit);                        // Forgets the blocks from there on.

    void RequireWritable() const;  // fil::BadFile_t on a read-only medium.
    bool IsModified() const { return mIsModified; }
    std::uint32_t StoredBlocks() const;  // Those that the medium holds whole.

    // By how much the write-backs so far have lowered the byte sum of the medium.
    std::uint8_t Checksum() const { return mChecksum; }

private:
    struct Block_t {
        std::uint32_t position = 0;
        std::vector<std::uint8_t> data;
        std::uint8_t storedSum = 0;  // Of what the medium holds.
        bool isDirty = false;
    };

    Block_t& GetBlock(std::uint16_t number);
    std::span<std::uint8_t> Change(std::uint16_t number);
    void Admit(std::uint16_t number);
    void Load(Block_t& block);
    void WriteBack(Block_t& block);
    void FillGapBefore(std::uint32_t position);

    MediaPtr_t mMedia;
    glo::MRUCache_t<std::uint16_t, Block_t> mBlocks;
    std::uint32_t mBlockLimit;
    std::uint32_t mBlockSize;
    std::uint32_t mBase;
    Enigma_t mEnigma;
    std::uint8_t mChecksum = 0;
    bool mIsModified = false;
};

}  // namespace dsk
