// The public land survey of a family's search index: states, their townships, ranges and sections, and the survey
// objects, each a map and a box in which a section's polygon lies. The map directory runs these searches; each walks
// a parent's range of child records, and the area search opens the object's map to find the polygon.
#pragma once

#include <cstdint>
#include <string>

#include "MPL_Features.h"
#include "features/MDB_Extended.h"
#include "index/MDB_MdrSurvey.h"

namespace mpl {

class MapDirectory_t;

// The designation of a surveyed polygon, compared field by field with a map's survey data. Its section number takes
// 16 bits, as the index and the maps store it.
using MDB_pls_info_input_type = MDB_pls_type;

struct PlsStateCriteria_t {};
struct PlsTownshipCriteria_t {
    std::uint32_t state = 0;
};
struct PlsRangeCriteria_t {
    std::uint32_t township = 0;
};
struct PlsSectionCriteria_t {
    std::uint32_t range = 0;
};
struct PlsAreaCriteria_t {
    std::uint32_t section = 0;
    MDB_pls_info_input_type designation;
};

// A walk over records current to last.
struct PlsWalk_t {
    std::uint32_t current = 0;
    std::uint32_t last = 0;
    bool FindNext() { return ++current <= last; }
};

struct FoundPlsState_t {
    std::uint32_t record = 0xFFFFFFFF;
    MDB_mdr_pls_ustate_type state{};

    // Its label, or the label of its map's state where it has none.
    std::wstring Name(MapDirectory_t const& directory, std::uint32_t flags) const;
    std::wstring DisplayName(MapDirectory_t const& directory) const;  // With its meridian.
};

struct FoundPlsTownship_t {
    std::uint32_t record = 0xFFFFFFFF;
    MDB_mdr_pls_utownship_type township{};

    std::wstring Name(MapDirectory_t const&, std::uint32_t) const { return std::to_wstring(township.number); }
    std::wstring DisplayName(MapDirectory_t const& directory) const;  // "12½N ": number, fraction, direction.
};

struct FoundPlsRange_t {
    std::uint32_t record = 0xFFFFFFFF;
    MDB_mdr_pls_urange_type range{};

    std::wstring Name(MapDirectory_t const&, std::uint32_t) const { return std::to_wstring(range.number); }
    std::wstring DisplayName(MapDirectory_t const& directory) const;  // "3W Alt." or "3W ".
};

struct FoundPlsSection_t {
    std::uint32_t record = 0xFFFFFFFF;
    MDB_mdr_pls_usection_type section{};

    std::wstring Name(MapDirectory_t const&, std::uint32_t) const { return std::to_wstring(section.number); }
    std::wstring DisplayName(MapDirectory_t const& directory) const;
};

struct FoundPlsArea_t {
    std::uint32_t productId = 0;
    std::uint32_t regionId = 0;
    Area_t area{};
};

struct PlsStateSearch_t : PlsWalk_t {
    void AcceptCriteria(PlsStateCriteria_t const&) { current = last = 0; }
    void ProduceResult(FoundPlsState_t*& result, MapDirectory_t const& directory) const;
};

template <class Criteria, std::uint32_t Criteria::*cParent>
struct PlsChildSearch_t : PlsWalk_t {
    std::uint32_t parent = 0;
    void AcceptCriteria(Criteria const& criteria) {
        current = last = 0;
        parent = criteria.*cParent;
    }
};

struct PlsTownshipSearch_t : PlsChildSearch_t<PlsTownshipCriteria_t, &PlsTownshipCriteria_t::state> {
    void ProduceResult(FoundPlsTownship_t*& result, MapDirectory_t const& directory) const;
};
struct PlsRangeSearch_t : PlsChildSearch_t<PlsRangeCriteria_t, &PlsRangeCriteria_t::township> {
    void ProduceResult(FoundPlsRange_t*& result, MapDirectory_t const& directory) const;
};
struct PlsSectionSearch_t : PlsChildSearch_t<PlsSectionCriteria_t, &PlsSectionCriteria_t::range> {
    void ProduceResult(FoundPlsSection_t*& result, MapDirectory_t const& directory) const;
};

struct PlsAreaSearch_t : PlsChildSearch_t<PlsAreaCriteria_t, &PlsAreaCriteria_t::section> {
    MDB_pls_info_input_type designation;
    void AcceptCriteria(PlsAreaCriteria_t const& criteria) {
        PlsChildSearch_t::AcceptCriteria(criteria);
        designation = criteria.designation;
    }
    // Opens the object's map and keeps the first area of its box that carries the designation; none ends the search.
    void ProduceResult(FoundPlsArea_t*& result, MapDirectory_t const& directory);
};

}  // namespace mpl
