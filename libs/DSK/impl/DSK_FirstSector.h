// The sectors that start an image and its further partitions. They are written plain; scrambling is the caller's.
#pragma once

#include <cstdint>

#include "DSK_BootRecord.h"
#include "DSK_ImageHeader.h"
#include "DSK_PartitionRecord.h"
#include "DSK_Sector.h"

namespace dsk {

// It is the first sector of partition 0 too.
struct FirstImageSector_t {
    explicit FirstImageSector_t(Geometry_t const& geometry) : header{.geometry = geometry} {}
    explicit FirstImageSector_t(Media_t& media) : FirstImageSector_t(ReadSector(media, 0, Enigma_t())) {}
    explicit FirstImageSector_t(Sector_t stored);

    void Write(bin::ostream& out) const;
    Sector_t Bytes() const;

    std::uint32_t UnpartitionedSectors() const { return header.geometry.UsableSectors() - partitions.EndSector(); }
    void AppendPartition(std::uint64_t sectorCount, bool notPreprogrammed);

    ImageHeader_t header;
    BootRecord_t bootRecord;
    PartitionRecord_t partitions;
    Enigma_t enigma;
};

// The boot record alone, in the same place.
struct FirstPartitionSector_t {
    explicit FirstPartitionSector_t(BootRecord_t const& record) : bootRecord(record) {}
    FirstPartitionSector_t(Media_t& media, std::uint32_t startSector, Enigma_t enigma);

    void Write(bin::ostream& out) const { out.write(Bytes()); }
    Sector_t Bytes() const;

    BootRecord_t bootRecord;
};

}  // namespace dsk
