#include "DSK_Geometry.h"

#include <algorithm>

#include "DSK_Constants.h"
#include "GLO_Exception.h"

namespace dsk {
namespace {

constexpr std::uint8_t cMaxSectorsPerTrack = 32;
constexpr std::uint16_t cMaxHeads = 256;
constexpr std::uint16_t cMaxCylinders = 1024;

constexpr Geometry_t cStandardGeometries[] = {
    {4, 16, 16},   {4, 16, 32},    {8, 16, 24},    {8, 16, 32},    {16, 16, 20},    {16, 16, 24},
    {16, 16, 28},  {16, 16, 32},   {32, 16, 32},   {32, 16, 64},   {32, 16, 128},   {32, 16, 256},
    {32, 16, 512}, {32, 16, 1024}, {32, 32, 1024}, {32, 64, 1024}, {32, 128, 1024}, {32, 256, 1024},
};

}  // namespace

std::uint32_t Geometry_t::UsableSectors() const {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(Size(), theMaxSectors));
}

Geometry_t& Geometry_t::operator++() {
    if (mCylinders < cMaxCylinders) {
        ++mCylinders;
        return *this;
    }
    if (mSectorsPerTrack < cMaxSectorsPerTrack) {
        mSectorsPerTrack *= 2;
    } else if (mHeads < cMaxHeads) {
        mHeads *= 2;
    } else {
        throw glo::OutOfRange_t();
    }
    mCylinders = cMaxCylinders / 2 + 1;
    return *this;
}

Geometry_t& Geometry_t::operator--() {
    if (mCylinders > 1) {
        --mCylinders;
        return *this;
    }
    if (mSectorsPerTrack > 1) {
        mSectorsPerTrack /= 2;
    } else if (mHeads > 1) {
        mHeads /= 2;
    } else {
        throw glo::OutOfRange_t();
    }
    mCylinders = cMaxCylinders;
    return *this;
}

Geometry_t LargestGeometryFittingIn(std::uint32_t bytes) {
    std::uint32_t const sectors = bytes / gcSectorSize;
    Geometry_t geometry(1, 1, 1);
    while (geometry.Size() < sectors) ++geometry;
    if (geometry.Size() > sectors) --geometry;
    return geometry;
}

std::span<Geometry_t const> GeometryConstants() {
    return cStandardGeometries;
}

Geometry_t BestGeometry(std::uint32_t sectors) {
    // The last one is never chosen: its size in bytes does not fit in 32 bits.
    for (Geometry_t const& geometry : GeometryConstants().first(GeometryConstants().size() - 1)) {
        if (geometry.Size() >= sectors) return geometry;
    }
    glo::FailAssertion();
}

}  // namespace dsk
