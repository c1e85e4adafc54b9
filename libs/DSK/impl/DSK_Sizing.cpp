#include "DSK_Sizing.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "DSK_BootRecord.h"
#include "DSK_DirectoryRecord.h"
#include "DSK_Exception.h"
#include "DSK_Sector.h"

namespace dsk {
namespace {

constexpr std::uint64_t cMaxBlocks = UINT16_MAX;
constexpr std::uint64_t cMaxBlocksPerFile = gcMaxBlocksPerEntry * gcMaxRecordsPerFile;

// The counts at one block size, before they are known to fit.
struct Need_t {
    std::uint64_t totalBlocks = 0;
    std::uint64_t rootDirBlocks = 0;
    std::uint64_t longestFile = 0;
};

std::uint8_t FloorLog2(std::uint64_t number) {
    return static_cast<std::uint8_t>(std::bit_width(number | 1) - 1);
}

std::uint16_t CastToBlocks(std::uint64_t count) {
    if (count > cMaxBlocks) throw DiskFull_t();
    return static_cast<std::uint16_t>(count);
}

// The blocks that a file of `bytes` takes, at `sectorsPerBlock` sectors a block.
std::uint64_t BytesToBlocks(std::uint64_t bytes, std::uint64_t sectorsPerBlock) {
    return DivideUp(bytes, sectorsPerBlock * gcSectorSize);
}

// The root directory lists its own blocks, so a larger one may need one more record.
std::uint64_t RootDirBlocks(std::uint64_t fileRecords, std::uint64_t sectorsPerBlock) {
    std::uint64_t const sectors = BootRecord_t::mcBootRecordCount + fileRecords;
    std::uint64_t blocks = DivideUp(sectors, sectorsPerBlock);
    while (blocks * sectorsPerBlock < sectors + RecordsForBlocks(blocks)) ++blocks;
    return blocks;
}

Need_t NeedOf(std::vector<std::uint32_t> const& sizes, std::uint8_t exponent) {
    glo::Assert(exponent <= FloorLog2(theMaxSectors));
    std::uint64_t const sectorsPerBlock = std::uint64_t{1} << exponent;
    Need_t need;
    std::uint64_t records = 0;
    for (std::uint32_t const size : sizes) {
        std::uint64_t const blocks = BytesToBlocks(size, sectorsPerBlock);
        need.totalBlocks += blocks;
        need.longestFile = std::max(need.longestFile, blocks);
        records += RecordsForBlocks(blocks);
    }
    need.rootDirBlocks = RootDirBlocks(records, sectorsPerBlock);
    need.totalBlocks += need.rootDirBlocks;
    need.longestFile = std::max(need.longestFile, need.rootDirBlocks);
    return need;
}

// The sectors that the files take; nothing when they cannot be stored in blocks of that size.
std::optional<std::uint64_t> SectorsAt(std::vector<std::uint32_t> const& sizes, std::uint8_t exponent) {
    Need_t const need = NeedOf(sizes, exponent);
    if (need.totalBlocks > cMaxBlocks || need.longestFile > cMaxBlocksPerFile) return std::nullopt;
    return need.totalBlocks << exponent;
}

// A tie goes to the largest blocks of which an image holds one for each file and the root, then to the smallest.
std::uint8_t BestExponent(std::vector<std::uint32_t> const& sizes) {
    std::uint8_t const largest = FloorLog2(theMaxSectors / (sizes.size() + 1));
    std::uint8_t best = largest;
    auto least = SectorsAt(sizes, largest);
    if (!least) throw DiskFull_t();

    for (std::uint8_t exponent = 0; exponent < largest; ++exponent) {
        if (auto const sectors = SectorsAt(sizes, exponent); sectors && *sectors < *least) {
            best = exponent;
            least = sectors;
        }
    }
    if (*least > theMaxSectors) throw ExceededMaxDiskSize_t();
    return best;
}

}  // namespace

UsedBlocks_t::UsedBlocks_t(std::vector<std::uint32_t> const& sizes) : UsedBlocks_t(sizes, BestExponent(sizes)) {}

UsedBlocks_t::UsedBlocks_t(std::vector<std::uint32_t> const& sizes, std::uint8_t exponent) : blockExponent(exponent) {
    Need_t const need = NeedOf(sizes, exponent);
    totalBlocks = CastToBlocks(need.totalBlocks);
    rootDirBlocks = CastToBlocks(need.rootDirBlocks);
}

UsedBlocks_t::UsedBlocks_t(std::vector<std::uint32_t> const& sizes, std::uint32_t blockSizeBytes)
    : UsedBlocks_t(sizes, FloorLog2(blockSizeBytes / gcSectorSize)) {}

PartitionParams_t::PartitionParams_t(std::uint32_t sectors) {
    while (sectors >> blockExponent > cMaxBlocks) ++blockExponent;
    blockCount = CastToBlocks(sectors >> blockExponent);
}

}  // namespace dsk
