#include "DSK_Disk.h"

#include <optional>
#include <utility>

#include "DSK_FirstSector.h"
#include "DSK_PrivPartition.h"

namespace dsk {

struct DiskImpl_t {
    PrivPartition_t& Partition(std::uint32_t index);
    void WriteBack();
    // Of partition 0, which is the image's first sector: straight to the medium, not through the cache. A later
    // partition's first sector lies in its block 0 and is written through its cache.
    void Write1stSectorOfPartition(std::uint8_t blockChecksum);

    MediaPtr_t media;
    std::uint32_t cacheSize;
    FirstImageSector_t firstSector;
    std::array<std::unique_ptr<PrivPartition_t>, gcMaxPartitions> partitions;

    std::optional<std::uint8_t> replacedSum;  // Of the first sector that our first rewrite found on the medium.
    std::optional<Sector_t> writtenSector;
};

PrivPartition_t& DiskImpl_t::Partition(std::uint32_t index) {
    PartitionDescriptor_t const& place = firstSector.partitions.Descriptor(index);
    auto& slot = partitions[index];
    if (!slot) slot = std::make_unique<PrivPartition_t>(media, cacheSize, place, firstSector.enigma);
    return *slot;
}

// The first sector goes last: block 0 holds an older copy of it, and the checksum covers all the blocks.
void DiskImpl_t::WriteBack() {
    bool isModified = false;
    std::uint8_t checksum = 0;
    for (auto const& partition : partitions) {
        if (!partition || !partition->Cache().IsModified()) continue;
        partition->Cache().Flush();
        checksum += partition->Cache().Checksum();
        isModified = true;
    }
    if (!isModified) return;
    Write1stSectorOfPartition(checksum);
    media->Flush();
}

void DiskImpl_t::Write1stSectorOfPartition(std::uint8_t blockChecksum) {
    if (!replacedSum) replacedSum = ByteSum(ReadSector(*media, 0, firstSector.enigma));
    std::uint8_t& checksum = firstSector.header.checksum;
    checksum = 0;
    checksum = static_cast<std::uint8_t>(blockChecksum + *replacedSum - ByteSum(firstSector.Bytes()));

    // Closing after a flush must not touch the medium, which would consume a cancel that nobody hears of.
    Sector_t const plain = firstSector.Bytes();
    if (plain == writtenSector) return;

    Sector_t stored = plain;
    firstSector.enigma.Apply(stored);
    writtenSector.reset();
    if (partitions[0]) partitions[0]->Cache().Forget(0);
    media->Seek(0);
    media->Write(stored.data(), gcSectorSize);
    writtenSector = plain;
}

Disk_t::Disk_t(MediaPtr_t media, std::uint32_t cacheSize)
    : mImpl(std::make_unique<DiskImpl_t>(media, cacheSize, FirstImageSector_t(*media))) {}

Disk_t::Disk_t(MediaPtr_t media, std::uint32_t cacheSize, Geometry_t const& geometry)
    : mImpl(std::make_unique<DiskImpl_t>(std::move(media), cacheSize, FirstImageSector_t(geometry))) {}

Disk_t::~Disk_t() {
    try {
        mImpl->WriteBack();
    } catch (...) {
        // Whoever needs to know has called Flush().
    }
}

Partition_t* Disk_t::CreatePartition(std::wstring const& label, PartitionParams_t const& params,
                                     bool notPreprogrammed) {
    if (params.blockExponent > gcMaxBlockExponent) throw DiskFull_t();
    FirstImageSector_t sector = mImpl->firstSector;  // A copy, so that a failure changes nothing.
    BootRecord_t const bootRecord{.label = label,
                                  .heads = sector.header.geometry.Heads(),
                                  .sectorsPerTrack = sector.header.geometry.SectorsPerTrack(),
                                  .blockExponent = params.blockExponent,
                                  .blockCount = params.blockCount};
    std::uint32_t const index = PartitionCount();
    std::uint32_t const startSector = sector.partitions.EndSector();
    sector.AppendPartition(bootRecord.Sectors(), notPreprogrammed);
    if (index == 0) sector.bootRecord = bootRecord;

    Sector_t const bytes = index == 0 ? sector.Bytes() : FirstPartitionSector_t(bootRecord).Bytes();
    auto& slot = mImpl->partitions[index];
    slot = std::make_unique<PrivPartition_t>(Media(), mImpl->cacheSize, startSector, sector.enigma, bootRecord, bytes);
    mImpl->firstSector = std::move(sector);
    return slot.get();
}

Partition_t* Disk_t::GetPartition(std::uint32_t index) {
    return &mImpl->Partition(index);
}

std::uint32_t Disk_t::PartitionCount() const {
    return static_cast<std::uint32_t>(mImpl->firstSector.partitions.Count());
}

std::uint32_t Disk_t::UnpartitionedSectors() const {
    return mImpl->firstSector.UnpartitionedSectors();
}

void Disk_t::PartitionMagic() {
    std::uint32_t const index = PartitionCount() - 1;
    PrivPartition_t& partition = mImpl->Partition(index);
    BootRecord_t shrunk = partition.BootRecord();
    shrunk.blockCount = partition.BlocksUpToLastUsed();
    if (shrunk.blockCount == partition.BootRecord().blockCount) throw DiskFull_t();

    // What can fail comes first, so that the table and the boot record change together or not at all.
    partition.Cache().RequireWritable();
    partition.Cache().Flush();
    FirstImageSector_t sector = mImpl->firstSector;
    sector.partitions.Descriptor(index).Resize(static_cast<std::uint32_t>(shrunk.Sectors()));
    if (index == 0) {
        sector.bootRecord = shrunk;
    } else {
        partition.WriteBlock(0, 0, FirstPartitionSector_t(shrunk).Bytes());
    }
    partition.Shrink(shrunk.blockCount);
    mImpl->firstSector = std::move(sector);
    mImpl->WriteBack();
}

void Disk_t::Flush() {
    for (auto const& partition : mImpl->partitions) {
        if (partition) partition->FlushDirectories();
    }
    mImpl->WriteBack();
}

std::uint64_t Disk_t::Size() const {
    return mImpl->firstSector.header.geometry.Size();
}

MediaPtr_t const& Disk_t::Media() const {
    return mImpl->media;
}

void Disk_t::Version(std::uint16_t hundredths) {
    mImpl->firstSector.header.Version(hundredths);
}

void Disk_t::PartNumber(std::wstring const& text) {
    mImpl->firstSector.header.PartNumber(text);
}

std::wstring Disk_t::Version() const {
    return mImpl->firstSector.header.Version();
}

std::wstring Disk_t::PartNumber() const {
    return mImpl->firstSector.header.PartNumber();
}

std::wstring Disk_t::Date() const {
    return mImpl->firstSector.header.Date();
}

bool Disk_t::IsPreprogrammed() const {
    return (mImpl->firstSector.header.flags & ImageHeader_t::mcNotPreprogrammed) == 0;
}

}  // namespace dsk
