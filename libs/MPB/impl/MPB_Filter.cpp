/*
 * Decides which map feature types and subtypes pass a filter, and holds the ready-made filters for
 * a few kinds of feature. A filter is a list of types, each with a mask of subtypes, and a mode
 * that says whether the list admits or shuts out. The list work is left to the type_mask_set
 * helpers, which the search index filter uses too. The MDB_vts functions at the end give the
 * reader access to the same objects.
 */
#include "MPB_Filter.h"

#include <array>
#include <iterator>

#include "GLO_Assert.h"
#include "MPB_TypeMaskSet.h"

namespace mpl {

namespace tms = type_mask_set;

FilterElement_t::FilterElement_t(std::uint16_t type, std::uint8_t const* subtypes, std::uint32_t count)
    : mType(type), mSubtypes(0) {
    // The subtypes may come in any order and repeat; a count of 0 leaves the mask empty.
    for (std::uint32_t i = 0; i < count; ++i) mSubtypes |= Bit(subtypes[i]);
}

FilterElement_t& FilterElement_t::operator+=(FilterElement_t const& other) {
    // Masks of two types cannot be joined, as the result has room for one type.
    glo::Assert(mType == other.mType);
    mSubtypes |= other.mSubtypes;
    return *this;
}

Filter_t::Filter_t(FilterElement_t const& element, Clusive_t mode) : mMode(mode) {
    insert(element);
}

Filter_t::Filter_t(std::uint16_t first, std::uint16_t last, Clusive_t mode) : mMode(mode) {
    // Counted wider than a type, so that a range up to 0xFFFF ends.
    for (std::uint32_t type = first; type <= last; ++type) {
        // Ascending types can be appended as they come and the list stays in type order. When
        // first is above last the list stays empty, and an empty filter admits everything.
        mElements.emplace_back(static_cast<std::uint16_t>(type));
    }
}

Filter_t::Filter_t(FilterElement_t const* elements, std::uint32_t count, Clusive_t mode) : mMode(mode) {
    // Of several elements with one type the first counts, whereas insert() merges their masks.
    for (std::uint32_t i = 0; i < count; ++i) tms::InsertNew(mElements, elements[i]);
}

std::pair<Filter_t::const_iterator, bool> Filter_t::insert(FilterElement_t const& element) {
    // The flag is true even when the element was merged into one already listed.
    return {tms::InsertMerged(mElements, element), true};
}

void Filter_t::erase(FilterElement_t const& element) {
    tms::EraseBits(mElements, element);
}

Filter_t::const_iterator Filter_t::Find(std::uint16_t type) const {
    return tms::Find(mElements, type);
}

bool Filter_t::has(std::uint16_t type, std::uint8_t subtype) const {
    // An empty filter admits everything in either mode, so an empty inclusive filter does not mean
    // "nothing".
    if (mElements.empty()) return true;
    auto const found = Find(type);
    bool const listed = found != end() && found->has(subtype);
    // With 0x8D listed for subtype 0, an inclusive filter admits 0x8D/0 and not 0x8D/1; an
    // exclusive one does the reverse.
    return exclusive() ? !listed : listed;
}

// Looks at the type alone, whatever its mask. An exclusive filter that lists 0x8D for subtype 0
// answers false here, yet has(0x8D, 1) is true.
bool Filter_t::has(std::uint16_t type) const {
    if (mElements.empty()) return true;
    bool const listed = Find(type) != end();
    return exclusive() ? !listed : listed;
}

Filter_t Filter_t::operator+=(Filter_t const& other) {
    // One list cannot hold both types to admit and types to shut out, so the modes must agree.
    glo::Assert(mMode == other.mMode);
    mElements = tms::Union(mElements, other.mElements);
    return *this;
}

Filter_t Filter_t::operator+(Filter_t const& other) const {
    Filter_t sum(*this);
    sum += other;
    return sum;
}

bool Filter_t::operator==(Filter_t const& other) const {
    // Compares the lists, not their effect: two empty filters of different modes are unequal
    // although both admit everything.
    return mMode == other.mMode &&
           std::equal(begin(), end(), other.begin(), other.end(), [](auto const& left, auto const& right) {
               return left.Type() == right.Type() && left.Subtypes() == right.Subtypes();
           });
}

namespace {

template <std::size_t N>
Filter_t Inclusive(std::array<FilterElement_t, N> const& elements) {
    return Filter_t(elements.data(), static_cast<std::uint32_t>(N), Filter_t::Inclusive);
}

FilterElement_t Subtypes(std::uint16_t type, std::initializer_list<std::uint8_t> subtypes) {
    return FilterElement_t(type, std::data(subtypes), static_cast<std::uint32_t>(subtypes.size()));
}

}  // namespace

// Built on the first call and then shared by reference for the life of the process, as are the
// filters below.
Filter_t const& CityPointFilter() {
    static Filter_t const filter = [] {
        std::array<FilterElement_t, 14> elements{FilterElement_t(0x01), FilterElement_t(0x02), FilterElement_t(0x03),
                                                 FilterElement_t(0x04), FilterElement_t(0x05), FilterElement_t(0x06),
                                                 FilterElement_t(0x07), FilterElement_t(0x08), FilterElement_t(0x09),
                                                 FilterElement_t(0x0A), FilterElement_t(0x0B), FilterElement_t(0x0C),
                                                 FilterElement_t(0x0D), FilterElement_t(0x114)};
        return Inclusive(elements);
    }();
    return filter;
}

// Type 0x8D serves this filter and ClipRegionFilter; subtype 0 belongs here and subtype 1 there,
// so neither may take the whole type.
Filter_t const& BoundingPolyFilter() {
    static Filter_t const filter = Inclusive(std::array{FilterElement_t(0x4A), Subtypes(0x8D, {0})});
    return filter;
}

Filter_t const& ClipRegionFilter() {
    static Filter_t const filter = Inclusive(std::array{FilterElement_t(0x4B), Subtypes(0x8D, {1})});
    return filter;
}

Filter_t const& AllContourLineFilter() {
    static Filter_t const filter = Inclusive(
        std::array{FilterElement_t(0x20), FilterElement_t(0x21), FilterElement_t(0x22), Subtypes(0x49, {0, 1, 2})});
    return filter;
}

}  // namespace mpl

void MDB_vts_init(mpl::Filter_t& filter, std::uint16_t const* types, std::uint8_t const* subtypes,
                  std::uint32_t count) {
    // Emptied first, so nothing of an earlier use remains. With a count of 0 the filter stays
    // empty and admits everything.
    filter.clear();
    filter.make_inclusive();
    for (std::uint32_t i = 0; i < count; ++i) {
        // Without a subtype array each type is entered without naming a subtype. Repeated types
        // add up, so {0x8D, 0x8D} with {0, 1} gives one element with both subtypes.
        if (subtypes) {
            filter.insert(types[i], subtypes[i]);
        } else {
            filter.insert(types[i]);
        }
    }
}

void MDB_vts_clear(mpl::Filter_t& filter) {
    // Exclusive and empty: nothing is shut out.
    filter.make_exclusive();
    filter.clear();
}

void MDB_vts_get(mpl::Filter_t const& /*filter*/, mpl::Filter_t::const_iterator element, std::uint16_t& type,
                 std::uint32_t& subtypes) {
    // The element is read directly, so it must not be the end iterator.
    type = element->Type();
    subtypes = element->Subtypes();
}
