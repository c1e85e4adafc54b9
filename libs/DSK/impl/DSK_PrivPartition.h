#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "DSK_BootRecord.h"
#include "DSK_Cache.h"
#include "DSK_Partition.h"
#include "DSK_PartitionRecord.h"

namespace dsk {

class FileBuffer_t;

// A partition as its files see it. The medium holds no allocation map: a block is in use if a directory lists it.
class PrivPartition_t final : public Partition_t, glo::NonCopyable_t {
public:
    // A new one, with that sector at the start of its block 0.
    PrivPartition_t(MediaPtr_t const& media, std::uint32_t cacheSize, std::uint32_t startSector, Enigma_t enigma,
                    BootRecord_t const& bootRecord, Sector_t const& firstSector);

    // One that the medium holds. This reads its whole tree of directories.
    PrivPartition_t(MediaPtr_t const& media, std::uint32_t cacheSize, PartitionDescriptor_t const& place,
                    Enigma_t enigma);
    ~PrivPartition_t() override;

    void Format(std::uint16_t rootDirBlocks) override;
    void Format(std::vector<std::uint32_t> const& fileSizes) override;
    void FormatForUserData() override;

    Directory_t* RootDirectory() const override;
    std::uint32_t AvailableSpace() const override { return SpaceOf(true); }
    std::uint32_t UsedSpace() const override { return SpaceOf(false); }
    std::wstring Label() const override { return mBootRecord.label; }

    BootRecord_t const& BootRecord() const { return mBootRecord; }
    Cache_t& Cache() { return mCache; }

    std::uint16_t LowestFreeBlock();  // DiskFull_t when there is none.
    std::uint16_t AllocateBlock();
    void AllocateBlock(std::uint16_t number);  // One that a directory lists: BadStream_t unless it is there and free.
    void ReleaseBlock(std::uint16_t number);
    bool BlockIsAllocated(std::uint16_t number) const;

    // The block must be allocated.
    void ReadBlock(std::uint16_t number, std::uint32_t offset, std::span<std::uint8_t> bytes);
    void WriteBlock(std::uint16_t number, std::uint32_t offset, std::span<std::uint8_t const> bytes);
    void EraseBlock(std::uint16_t number, std::uint32_t offset);  // From there to its end.

    std::uint16_t BlocksUpToLastUsed() const;
    void Shrink(std::uint16_t blockCount);
    void FlushDirectories();

private:
    void Format(std::uint16_t rootDirBlocks, bool readOnly);
    std::unique_ptr<FileBuffer_t> ReadRootFile();
    void FreeAllBlocks();
    std::uint32_t SpaceOf(bool isFree) const;

    BootRecord_t mBootRecord;
    Cache_t mCache;
    std::vector<bool> mIsFree;
    std::uint16_t mSearchStart = 0;  // No block before it is free.
    std::unique_ptr<Directory_t> mRootDirectory;
};

}  // namespace dsk
