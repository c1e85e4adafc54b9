#include "DSK_PrivPartition.h"

#include <algorithm>
#include <utility>

#include "BIN_MemoryStream.h"
#include "DSK_Directory.h"
#include "DSK_DirectoryRecord.h"
#include "DSK_FileBuffer.h"
#include "DSK_FirstSector.h"
#include "DSK_Sizing.h"
#include "GLO_Cast.h"

namespace dsk {
namespace {

constexpr std::uint32_t cUserRootSectors = 240;
constexpr std::uint32_t cUserBlocksPerRootBlock = 10;

}  // namespace

PrivPartition_t::PrivPartition_t(MediaPtr_t const& media, std::uint32_t cacheSize, std::uint32_t startSector,
                                 Enigma_t enigma, BootRecord_t const& bootRecord, Sector_t const& firstSector)
    : mBootRecord(bootRecord), mCache(media, cacheSize, mBootRecord, startSector, enigma) {
    mCache.FillBlock(0, 0, 0);
    mCache.WriteBlock(0, 0, firstSector);
}

PrivPartition_t::PrivPartition_t(MediaPtr_t const& media, std::uint32_t cacheSize, PartitionDescriptor_t const& place,
                                 Enigma_t enigma)
    : mBootRecord(FirstPartitionSector_t(*media, place.StartSector(), enigma).bootRecord),
      mCache(media, cacheSize, mBootRecord, place.StartSector(), enigma) {
    Require(mBootRecord.Sectors() <= place.SectorCount());
    Require(mCache.StoredBlocks() > 0);  // Or a few bytes could ask for blocks of 2 GiB.
    FreeAllBlocks();
    mRootDirectory = std::make_unique<Directory_t>(ReadRootFile());
    mRootDirectory->ReadEntries();
}

PrivPartition_t::~PrivPartition_t() = default;

void PrivPartition_t::Format(std::uint16_t rootDirBlocks) {
    glo::Assert(rootDirBlocks != 0);
    Format(rootDirBlocks, true);
}

void PrivPartition_t::Format(std::vector<std::uint32_t> const& fileSizes) {
    Format(UsedBlocks_t(fileSizes, mBootRecord.BlockSize()).rootDirBlocks);
}

void PrivPartition_t::FormatForUserData() {
    std::uint64_t const wanted = DivideUp(cUserRootSectors * gcSectorSize, mBootRecord.BlockSize());
    std::uint64_t const allowed = mBootRecord.blockCount / cUserBlocksPerRootBlock;
    Format(static_cast<std::uint16_t>(std::min(wanted, allowed)), false);
}

Directory_t* PrivPartition_t::RootDirectory() const {
    glo::Assert(mRootDirectory != nullptr);
    return mRootDirectory.get();
}

std::uint16_t PrivPartition_t::LowestFreeBlock() {
    while (mSearchStart < mIsFree.size() && !mIsFree[mSearchStart]) ++mSearchStart;
    if (mSearchStart == mIsFree.size()) throw DiskFull_t();
    return mSearchStart;
}

std::uint16_t PrivPartition_t::AllocateBlock() {
    std::uint16_t const number = LowestFreeBlock();
    mIsFree[number] = false;
    return number;
}

// That no block has two owners also keeps the directories a tree.
void PrivPartition_t::AllocateBlock(std::uint16_t number) {
    Require(number < mIsFree.size() && mIsFree[number]);
    mIsFree[number] = false;
}

void PrivPartition_t::ReleaseBlock(std::uint16_t number) {
    EraseBlock(number, 0);
    mIsFree[number] = true;
    mSearchStart = std::min(mSearchStart, number);
}

bool PrivPartition_t::BlockIsAllocated(std::uint16_t number) const {
    glo::Assert(number < mIsFree.size());
    return !mIsFree[number];
}

void PrivPartition_t::ReadBlock(std::uint16_t number, std::uint32_t offset, std::span<std::uint8_t> bytes) {
    glo::Assert(BlockIsAllocated(number));
    mCache.ReadBlock(number, offset, bytes);
}

void PrivPartition_t::WriteBlock(std::uint16_t number, std::uint32_t offset, std::span<std::uint8_t const> bytes) {
    glo::Assert(BlockIsAllocated(number));
    mCache.WriteBlock(number, offset, bytes);
}

void PrivPartition_t::EraseBlock(std::uint16_t number, std::uint32_t offset) {
    glo::Assert(BlockIsAllocated(number));
    mCache.FillBlock(number, offset, gcNoData);
}

std::uint16_t PrivPartition_t::BlocksUpToLastUsed() const {
    glo::Assert(mRootDirectory != nullptr);
    return static_cast<std::uint16_t>(mIsFree.rend() - std::find(mIsFree.rbegin(), mIsFree.rend(), false));
}

void PrivPartition_t::Shrink(std::uint16_t blockCount) {
    mCache.Shrink(blockCount);
    mBootRecord.blockCount = blockCount;
    mIsFree.resize(blockCount);
}

void PrivPartition_t::FlushDirectories() {
    if (mRootDirectory) mRootDirectory->FlushChanges();
}

void PrivPartition_t::Format(std::uint16_t rootDirBlocks, bool readOnly) {
    mCache.RequireWritable();
    if (rootDirBlocks > mBootRecord.blockCount) throw DiskFull_t();
    auto const size = glo::small_cast<std::uint32_t>(std::uint64_t{rootDirBlocks} << mBootRecord.BlockShift());
    std::uint64_t const ownRecords = RecordsForBlocks(rootDirBlocks);
    if (ownRecords > gcMaxRecordsPerFile || size < mBootRecord.DirectoryStart() + ownRecords * gcSectorSize) {
        throw glo::OutOfRange_t();
    }

    mRootDirectory.reset();
    FreeAllBlocks();
    FileInfo_t info{.size = size, .isDirectory = true, .readOnly = readOnly};
    for (std::uint16_t number = 0; number < rootDirBlocks; ++number) info.blocks.push_back(number);
    auto root = std::make_unique<FileBuffer_t>(std::move(info), *this, nullptr);

    for (std::uint32_t position = gcSectorSize; position < mBootRecord.DirectoryStart(); position += gcSectorSize) {
        auto const number = static_cast<std::uint16_t>(position >> mBootRecord.BlockShift());
        WriteBlock(number, position % mBootRecord.BlockSize(), Sector_t{});
    }
    mRootDirectory = std::make_unique<Directory_t>(std::move(root));
    mRootDirectory->Flush();
}

// The root directory lies in one piece at the start and lists itself first, so it is found without a block list.
std::unique_ptr<FileBuffer_t> PrivPartition_t::ReadRootFile() {
    std::vector<DirectoryRecord_t> records;
    std::uint32_t position = mBootRecord.DirectoryStart();
    for (; position / gcSectorSize < mBootRecord.Sectors(); position += gcSectorSize) {
        auto const block = mCache.GetBlockData(static_cast<std::uint16_t>(position >> mBootRecord.BlockShift()));
        bin::imemstream in(&block[position % block.size()]);
        DirectoryRecord_t record;
        record.Read(in);
        if (!record.IsInUse() || record.Name() != gcRootDirName) break;
        Require(record.Extension() == records.size());
        records.push_back(std::move(record));
    }
    std::vector<FileInfo_t> files = JoinRecords(records);
    Require(!files.empty());

    FileInfo_t& root = files.front();
    Require(root.size >= position);
    for (std::size_t index = 0; index < root.blocks.size(); ++index) Require(root.blocks[index] == index);
    root.isDirectory = true;
    return std::make_unique<FileBuffer_t>(std::move(root), *this, nullptr);
}

void PrivPartition_t::FreeAllBlocks() {
    mIsFree.assign(mBootRecord.blockCount, true);
    mSearchStart = 0;
}

std::uint32_t PrivPartition_t::SpaceOf(bool isFree) const {
    glo::Assert(mRootDirectory != nullptr);
    return glo::small_cast<std::uint32_t>(std::count(mIsFree.begin(), mIsFree.end(), isFree)
                                          << mBootRecord.BlockShift());
}

}  // namespace dsk
