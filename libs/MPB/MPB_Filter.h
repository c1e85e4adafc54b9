// Which feature types and subtypes an iteration or a nearest search of a map returns.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace mpl {

// A feature type with a set of its subtypes: bit s stands for subtype s modulo 32, so subtype 32 is subtype 0.
// Elements order by type alone: two of one type with different masks compare equal.
class FilterElement_t {
public:
    static constexpr std::uint32_t cAllSubtypes = 0xFFFFFFFF;

    explicit FilterElement_t(std::uint16_t type) : mType(type), mSubtypes(cAllSubtypes) {}
    FilterElement_t(std::uint16_t type, std::uint8_t subtype) : mType(type), mSubtypes(Bit(subtype)) {}
    FilterElement_t(std::uint16_t type, std::uint8_t const* subtypes, std::uint32_t count);
    static FilterElement_t WithMask(std::uint16_t type, std::uint32_t mask) {
        FilterElement_t element(type);
        element.mSubtypes = mask;
        return element;
    }

    static constexpr std::uint32_t Bit(std::uint8_t subtype) { return std::uint32_t{1} << (subtype & 31); }

    std::uint16_t Type() const { return mType; }
    std::uint32_t Subtypes() const { return mSubtypes; }
    void insert(std::uint32_t mask) { mSubtypes |= mask; }
    void erase(std::uint32_t mask) { mSubtypes &= ~mask; }
    bool has(std::uint8_t subtype) const { return (mSubtypes & Bit(subtype)) != 0; }
    bool empty() const { return mSubtypes == 0; }
    FilterElement_t& All() {
        mSubtypes = cAllSubtypes;
        return *this;
    }
    FilterElement_t& operator+=(FilterElement_t const& other);  // Both of one type.
    bool LessThan(FilterElement_t const& other) const { return mType < other.mType; }

private:
    std::uint16_t mType;
    std::uint32_t mSubtypes;
};

inline bool operator<(FilterElement_t const& left, FilterElement_t const& right) {
    return left.LessThan(right);
}

// A set of elements, at most one of each type, that is inclusive (only what it lists passes) or exclusive (what it
// lists is rejected). An empty filter passes everything in either mode. No element is ever left with an empty mask.
class Filter_t {
public:
    enum Clusive_t { Exclusive = 0, Inclusive = 1 };
    using const_iterator = std::vector<FilterElement_t>::const_iterator;

    explicit Filter_t(Clusive_t mode = Exclusive) : mMode(mode) {}
    Filter_t(FilterElement_t const& element, Clusive_t mode);
    Filter_t(std::uint16_t first, std::uint16_t last, Clusive_t mode);  // Every subtype of each type of the range.
    // In array order; of several elements of one type only the first counts.
    Filter_t(FilterElement_t const* elements, std::uint32_t count, Clusive_t mode);

    bool exclusive() const { return mMode == Exclusive; }
    void make_inclusive() { mMode = Inclusive; }
    void make_exclusive() { mMode = Exclusive; }

    bool empty() const { return mElements.empty(); }
    std::uint32_t size() const { return static_cast<std::uint32_t>(mElements.size()); }
    const_iterator begin() const { return mElements.begin(); }
    const_iterator end() const { return mElements.end(); }
    void clear() { mElements.clear(); }  // Keeps the mode.

    // Merges the masks of an element of the same type.
    std::pair<const_iterator, bool> insert(FilterElement_t const& element);
    std::pair<const_iterator, bool> insert(std::uint16_t type, std::uint8_t subtype) {
        return insert(FilterElement_t(type, subtype));
    }
    std::pair<const_iterator, bool> insert(std::uint16_t type) { return insert(FilterElement_t(type)); }

    void erase(FilterElement_t const& element);  // The element's bits; the element goes when none is left.
    void erase(std::uint16_t type, std::uint8_t subtype) { erase(FilterElement_t(type, subtype)); }
    void erase(std::uint16_t type) { erase(FilterElement_t(type)); }

    bool has(std::uint16_t type, std::uint8_t subtype) const;
    // On the type as a whole: an exclusive filter rejects a type of which it lists only some subtypes.
    bool has(std::uint16_t type) const;

    // Adds the types that this filter lacks; a type that both hold keeps this filter's mask. Both of one mode.
    Filter_t operator+=(Filter_t const& other);
    Filter_t operator+(Filter_t const& other) const;

    bool operator==(Filter_t const& other) const;

private:
    const_iterator Find(std::uint16_t type) const;

    Clusive_t mMode;
    std::vector<FilterElement_t> mElements;  // In type order.
};

// Inclusive filters built once, and shared by every thread.
Filter_t const& CityPointFilter();
Filter_t const& BoundingPolyFilter();
Filter_t const& ClipRegionFilter();
Filter_t const& AllContourLineFilter();

}  // namespace mpl

// The reader's own interface on its filters.
// Empties the filter, makes it inclusive and inserts the types, each with its listed subtype, or every subtype when
// `subtypes` is null.
void MDB_vts_init(mpl::Filter_t& filter, std::uint16_t const* types, std::uint8_t const* subtypes, std::uint32_t count);
void MDB_vts_clear(mpl::Filter_t& filter);  // Makes it exclusive and empty, so it passes everything.
void MDB_vts_get(mpl::Filter_t const& filter, mpl::Filter_t::const_iterator element, std::uint16_t& type,
                 std::uint32_t& subtypes);
