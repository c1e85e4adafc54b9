#include "DSK_PartitionRecord.h"

#include "DSK_Sector.h"
#include "GLO_Cast.h"

namespace dsk {
namespace {

constexpr std::uint32_t cDescriptorSize = 16;
constexpr std::uint8_t cNotBootable = 0;
constexpr std::uint8_t cPartitionType = 0;

// The middle byte of an address holds the sector, counted from 1, below the two high bits of the cylinder.
constexpr int cSectorBits = 6;
constexpr std::uint32_t cSectorMask = (1 << cSectorBits) - 1;

}  // namespace

void PartitionDescriptor_t::Resize(std::uint32_t sectorCount) {
    glo::Assert(sectorCount != 0 && std::uint64_t{mStartSector} + sectorCount <= mGeometry.UsableSectors());
    Position_t const first = PositionOf(mStartSector);
    mLast = PositionOf(mStartSector + sectorCount - 1);
    mFirst = first;
    mSectorCount = sectorCount;
}

void PartitionDescriptor_t::Write(bin::ostream& out) const {
    out.put(cNotBootable).write(mFirst).put(cPartitionType).write(mLast) << mStartSector << mSectorCount;
}

void PartitionDescriptor_t::Read(bin::istream& in) {
    Require(in.get() == cNotBootable);
    in.BinInput(mFirst.data(), sizeof mFirst);
    Require(in.get() == cPartitionType);
    in.BinInput(mLast.data(), sizeof mLast);
    in >> mStartSector >> mSectorCount;
    if (mSectorCount == 0) return;

    std::int64_t const end = std::int64_t{mStartSector} + mSectorCount;
    Require(SectorAt(mFirst) == mStartSector && SectorAt(mLast) + 1 == end);
    Require(end <= mGeometry.UsableSectors());
}

PartitionDescriptor_t::Position_t PartitionDescriptor_t::PositionOf(std::uint32_t sector) const {
    std::uint32_t const cylinder = sector / mGeometry.SectorsPerCylinder();
    std::uint32_t const head = sector % mGeometry.SectorsPerCylinder() / mGeometry.SectorsPerTrack();
    std::uint32_t const inTrack = sector % mGeometry.SectorsPerTrack() + 1;
    if (inTrack > cSectorMask) throw glo::OutOfRange_t();
    return {glo::small_cast<std::uint8_t>(head), glo::small_cast<std::uint8_t>(cylinder >> 8 << cSectorBits | inTrack),
            static_cast<std::uint8_t>(cylinder)};
}

std::int64_t PartitionDescriptor_t::SectorAt(Position_t const& position) const {
    auto const [head, middle, low] = position;
    std::int64_t const cylinder = middle >> cSectorBits << 8 | low;
    return cylinder * mGeometry.SectorsPerCylinder() + head * mGeometry.SectorsPerTrack() + (middle & cSectorMask) - 1;
}

std::uint32_t PartitionRecord_t::EndSector() const {
    return mDescriptors.empty() ? 0 : mDescriptors.back().StartSector() + mDescriptors.back().SectorCount();
}

PartitionDescriptor_t& PartitionRecord_t::Descriptor(std::size_t index) {
    glo::Assert(index < Count());
    return mDescriptors[index];
}

void PartitionRecord_t::Append(std::uint32_t sectorCount, Geometry_t const& geometry) {
    glo::Assert(Count() < gcMaxPartitions);
    PartitionDescriptor_t descriptor(geometry, EndSector());
    descriptor.Resize(sectorCount);
    mDescriptors.push_back(descriptor);
}

void PartitionRecord_t::Write(bin::ostream& out) const {
    out.fill(0, mcReservedSize);
    for (PartitionDescriptor_t const& descriptor : mDescriptors) descriptor.Write(out);
    out.fill(0, static_cast<std::uint32_t>(gcMaxPartitions - Count()) * cDescriptorSize) << mcSignature;
}

void PartitionRecord_t::Read(bin::istream& in, Geometry_t const& geometry) {
    mDescriptors.clear();
    in.ignore(mcReservedSize);
    for (std::size_t slot = 0; slot < gcMaxPartitions; ++slot) {
        PartitionDescriptor_t descriptor(geometry);
        descriptor.Read(in);
        if (descriptor.SectorCount() == 0) continue;
        Require(descriptor.StartSector() == EndSector());
        mDescriptors.push_back(descriptor);
    }
    std::uint16_t signature = 0;
    in >> signature;
    Require(signature == mcSignature);
}

}  // namespace dsk
