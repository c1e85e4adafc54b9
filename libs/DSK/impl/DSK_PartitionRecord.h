#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BIN_Stream.h"
#include "DSK_Geometry.h"

namespace dsk {

// One slot of the partition table: a run of sectors, given both by number and by cylinder, head and sector.
class PartitionDescriptor_t {
public:
    explicit PartitionDescriptor_t(Geometry_t const& geometry, std::uint32_t startSector = 0)  // An empty slot.
        : mGeometry(geometry), mStartSector(startSector) {}

    std::uint32_t StartSector() const { return mStartSector; }
    std::uint32_t SectorCount() const { return mSectorCount; }

    // glo::OutOfRange_t, and no change, when the geometry of an image that was read has no address for an end.
    void Resize(std::uint32_t sectorCount);

    void Write(bin::ostream& out) const;
    void Read(bin::istream& in);

private:
    using Position_t = std::array<std::uint8_t, 3>;

    Position_t PositionOf(std::uint32_t sector) const;
    std::int64_t SectorAt(Position_t const& position) const;

    Geometry_t mGeometry;
    std::uint32_t mStartSector;
    std::uint32_t mSectorCount = 0;
    Position_t mFirst{};
    Position_t mLast{};
};

// The partition table, which ends the first sector. Partitions follow one another from sector 0 without gaps.
class PartitionRecord_t {
public:
    static constexpr std::uint32_t mcReservedSize = 315;
    static constexpr std::uint16_t mcSignature = 0xAA55;

    std::size_t Count() const { return mDescriptors.size(); }
    std::uint32_t EndSector() const;
    PartitionDescriptor_t& Descriptor(std::size_t index);
    void Append(std::uint32_t sectorCount, Geometry_t const& geometry);

    void Write(bin::ostream& out) const;
    void Read(bin::istream& in, Geometry_t const& geometry);

private:
    std::vector<PartitionDescriptor_t> mDescriptors;
};

}  // namespace dsk
