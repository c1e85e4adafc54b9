/*
 * Builds and queries the type filter of a feature search, a list of group types with subtype
 * masks, through the list helpers that the map filter uses as well. It has no mode: what is listed
 * is wanted.
 */
#include "MPB_MdrFilter.h"

#include "GLO_Assert.h"
#include "MPB_TypeMaskSet.h"

namespace mpl {

namespace tms = type_mask_set;

MdrFilterElement_t::MdrFilterElement_t(std::uint8_t group, std::uint8_t const* subtypes, std::uint32_t count)
    : MdrFilterElement_t(group, std::uint32_t{0}) {
    for (std::uint32_t i = 0; i < count; ++i) subtype_mask |= Bit(subtypes[i]);
}

MdrFilterElement_t MdrFilterElement_t::operator+=(MdrFilterElement_t const& other) {
    glo::Assert(type == other.type);
    subtype_mask |= other.subtype_mask;
    return *this;
}

MdrFilter_t::MdrFilter_t(MdrFilterElement_t const* elements, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) tms::InsertNew(mElements, elements[i]);
}

MdrFilter_t::MdrFilter_t(std::uint8_t first, std::uint8_t last) {
    // The counter is wider than a type, as an 8-bit one would wrap from 255 to 0 and not end.
    for (std::uint32_t type = first; type <= last; ++type) insert(static_cast<std::uint8_t>(type));
}

bool MdrFilter_t::has(std::uint8_t type) const {
    // An empty filter has no type, unlike an empty Filter_t, which admits all.
    return tms::Find(mElements, type) != end();
}

bool MdrFilter_t::has(std::uint8_t type, std::uint8_t subtype) const {
    auto const found = tms::Find(mElements, type);
    return found != end() && found->has(subtype);
}

std::pair<MdrFilter_t::const_iterator, bool> MdrFilter_t::insert(MdrFilterElement_t const& element) {
    return {tms::InsertMerged(mElements, element), true};
}

void MdrFilter_t::erase(MdrFilterElement_t const& element) {
    tms::EraseBits(mElements, element);
}

MdrFilter_t MdrFilter_t::operator+=(MdrFilter_t const& other) {
    mElements = tms::Union(mElements, other.mElements);
    return *this;
}

MdrFilter_t MdrFilter_t::operator+(MdrFilter_t const& other) const {
    MdrFilter_t sum(*this);
    sum += other;
    return sum;
}

}  // namespace mpl
