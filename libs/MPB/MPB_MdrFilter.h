// Which feature groups and subtypes a feature search of a search index returns.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "MPB_MdrFeatureGroup.h"

namespace mpl {

// The reader's record, zero-filled but for its group and subtypes. A subtype counts modulo 32: bit s stands for
// subtype s.
class MdrFilterElement_t : public MDB_mdr_feat_grp_sws_type {
public:
    static constexpr std::uint32_t cAllSubtypes = 0xFFFFFFFF;

    MdrFilterElement_t(std::uint8_t group, std::uint8_t one) : MdrFilterElement_t(group, Bit(one)) {}
    MdrFilterElement_t(std::uint8_t group, std::uint32_t mask) : MDB_mdr_feat_grp_sws_type{} {
        type = group;
        subtype_mask = mask;
    }
    MdrFilterElement_t(std::uint8_t group, std::uint8_t const* subtypes, std::uint32_t count);

    static constexpr std::uint32_t Bit(std::uint8_t one) { return std::uint32_t{1} << (one & 31); }

    std::uint8_t Type() const { return type; }
    std::uint32_t Subtypes() const { return subtype_mask; }
    bool has(std::uint8_t one) const { return (subtype_mask & Bit(one)) != 0; }
    bool empty() const { return subtype_mask == 0; }
    void insert(std::uint32_t mask) { subtype_mask |= mask; }
    void erase(std::uint32_t mask) { subtype_mask &= ~mask; }
    MdrFilterElement_t& All() {
        subtype_mask = cAllSubtypes;
        return *this;
    }
    MdrFilterElement_t operator+=(MdrFilterElement_t const& other);  // Both of one type.
    bool LessThan(MdrFilterElement_t const& other) const { return type < other.type; }
};

inline bool operator<(MdrFilterElement_t const& left, MdrFilterElement_t const& right) {
    return left.LessThan(right);
}

// A set of elements, at most one of each group type, in type order.
class MdrFilter_t {
public:
    using const_iterator = std::vector<MdrFilterElement_t>::const_iterator;

    MdrFilter_t() = default;
    MdrFilter_t(MdrFilterElement_t const* elements, std::uint32_t count);  // Of one type only the first counts.
    explicit MdrFilter_t(MdrFilterElement_t const& element) { insert(element); }
    MdrFilter_t(std::uint8_t first, std::uint8_t last);  // Every subtype of each type of the range.

    const_iterator begin() const { return mElements.begin(); }
    const_iterator end() const { return mElements.end(); }
    bool empty() const { return mElements.empty(); }
    std::uint32_t size() const { return static_cast<std::uint32_t>(mElements.size()); }

    bool has(std::uint8_t type) const;
    bool has(std::uint8_t type, std::uint8_t subtype) const;

    std::pair<const_iterator, bool> insert(MdrFilterElement_t const& element);  // Merges the masks of one type.
    std::pair<const_iterator, bool> insert(std::uint8_t type, std::uint8_t subtype) {
        return insert(MdrFilterElement_t(type, subtype));
    }
    std::pair<const_iterator, bool> insert(std::uint8_t type) {
        return insert(MdrFilterElement_t(type, MdrFilterElement_t::cAllSubtypes));
    }

    void erase(MdrFilterElement_t const& element);  // Its bits; an element left without any goes.
    void erase(std::uint8_t type, std::uint8_t subtype) { erase(MdrFilterElement_t(type, subtype)); }
    void erase(std::uint8_t type) { erase(MdrFilterElement_t(type, MdrFilterElement_t::cAllSubtypes)); }

    // Adds the types that this filter lacks; a type that both hold keeps this filter's mask.
    MdrFilter_t operator+=(MdrFilter_t const& other);
    MdrFilter_t operator+(MdrFilter_t const& other) const;

private:
    std::vector<MdrFilterElement_t> mElements;
};

}  // namespace mpl
