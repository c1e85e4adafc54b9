#pragma once

#include <cstdint>
#include <span>

#include "GLO_Assert.h"

namespace dsk {

// The shape of the little hard disk that an image pretends to be. No field is ever zero.
class Geometry_t {
public:
    constexpr Geometry_t(std::uint8_t sectorsPerTrack, std::uint16_t heads, std::uint16_t cylinders)
        : mSectorsPerTrack(sectorsPerTrack), mHeads(heads), mCylinders(cylinders) {
        glo::Assert(sectorsPerTrack != 0 && heads != 0 && cylinders != 0);
    }

    std::uint8_t SectorsPerTrack() const { return mSectorsPerTrack; }
    std::uint16_t Heads() const { return mHeads; }
    std::uint16_t Cylinders() const { return mCylinders; }

    std::uint32_t SectorsPerCylinder() const { return std::uint32_t{mSectorsPerTrack} * mHeads; }
    std::uint64_t Size() const { return std::uint64_t{mCylinders} * SectorsPerCylinder(); }  // In sectors.
    std::uint32_t UsableSectors() const;  // The size, up to that of the largest image.

    // A cylinder more or less. Where the cylinders run out the tracks, then the heads, double or halve;
    // glo::OutOfRange_t beyond (1, 1, 1) and (32, 256, 1024).
    Geometry_t& operator++();
    Geometry_t& operator--();

    bool operator==(Geometry_t const&) const = default;

private:
    std::uint8_t mSectorsPerTrack;
    std::uint16_t mHeads;
    std::uint16_t mCylinders;
};

// glo::OutOfRange_t below one sector.
Geometry_t LargestGeometryFittingIn(std::uint32_t bytes);

// The standard geometries, from the smallest up.
std::span<Geometry_t const> GeometryConstants();

// The smallest standard geometry of at least that many sectors, which must not exceed 2 GiB.
Geometry_t BestGeometry(std::uint32_t sectors);

}  // namespace dsk
