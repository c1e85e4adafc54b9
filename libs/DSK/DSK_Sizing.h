// From the sizes of files to the size of a partition, before anything is written.
#pragma once

#include <cstdint>
#include <vector>

namespace dsk {

// The space that files of the given sizes in bytes take in a root directory. A count beyond 16 bits is DiskFull_t.
struct UsedBlocks_t {
    // With the block size that takes the least space; ExceededMaxDiskSize_t when even that is more than an image holds.
    explicit UsedBlocks_t(std::vector<std::uint32_t> const& sizes);

    // With a given block size. The type of the argument tells which is meant.
    UsedBlocks_t(std::vector<std::uint32_t> const& sizes, std::uint8_t exponent);
    UsedBlocks_t(std::vector<std::uint32_t> const& sizes, std::uint32_t blockSizeBytes);

    std::uint64_t Sectors() const { return std::uint64_t{totalBlocks} << blockExponent; }

    std::uint16_t totalBlocks = 0;    // With those of the root directory.
    std::uint16_t rootDirBlocks = 0;  // With the boot sectors.
    std::uint8_t blockExponent = 0;
};

inline bool operator<(UsedBlocks_t const& left, UsedBlocks_t const& right) {
    return left.Sectors() < right.Sectors();
}

// The size of a partition to create.
struct PartitionParams_t {
    PartitionParams_t(std::uint16_t count, std::uint8_t exponent) : blockCount(count), blockExponent(exponent) {}
    explicit PartitionParams_t(UsedBlocks_t const& used) : PartitionParams_t(used.totalBlocks, used.blockExponent) {}
    explicit PartitionParams_t(std::uint32_t sectors);  // As much of them as the smallest possible blocks cover.

    std::uint16_t blockCount = 0;
    std::uint8_t blockExponent = 0;
};

}  // namespace dsk
