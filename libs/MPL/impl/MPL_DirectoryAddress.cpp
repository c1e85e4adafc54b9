// The directory's address and intersection searches: whole result lists from the reader, handed out one by one.
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "FIL_Exception.h"
#include "GEO_Constants.h"
#include "GLO_Assert.h"
#include "GLO_Cast.h"
#include "MPL_Databases.h"
#include "MPL_MapDetail.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapFactory.h"
#include "address/MDB_NearestAddress.h"
#include "index/MDB_MdrAddressSearch.h"
#include "index/MDB_MdrStreetMatch.h"
#include "labels/MDB_PostcodeFinders.h"

namespace mpl {
namespace {

// A city criterion with this value means that no city was given.
constexpr std::uint32_t gcNone = 0xFFFFFFFF;
constexpr std::uint8_t gcNoKind = 0;
constexpr std::uint8_t gcCityKind = 1;
constexpr double gcPlacement = 512;  // Semicircles off the road.
constexpr std::uint32_t gcScratchBytes = 102400;
// An intersection with this key is not a result but ends the list.
constexpr std::uint8_t gcEmptyIntersection = 0xFF;
constexpr std::uint32_t gcRegionsAreCountries = 0x20;  // Of the finder places' flags.
// The most characters taken from the reader's text as a postal code.
constexpr std::size_t gcPostalCodeText = 32;

MDB_csc_type CityFilter(std::uint32_t city) {
    // City 7 becomes {7, 1}; no city becomes {0xFFFFFFFF, 0}.
    return city == gcNone ? MDB_csc_type{gcNone, gcNoKind} : MDB_csc_type{city, gcCityKind};
}

// The maps in which a street occurs, restricted to `maps` (empty: all): empty when there are none, or the reader
// fails; as many as the list holds when it fills.
std::vector<MDB_mdr_strt_mtch_type> StreetMatches(MDB_mdr_work_area_type& wa, std::uint32_t street,
                                                  std::size_t capacity, std::vector<std::uint32_t> const& maps,
                                                  MDB_csc_type const& filter) {
    std::vector<MDB_mdr_strt_mtch_type> matches(capacity);
    std::uint32_t count = 0;
    int const status =
        MDB_mdr_get_street_mtch_list(&wa, street, matches.data(), &count, static_cast<std::uint32_t>(capacity),
                                     maps.data(), static_cast<std::uint32_t>(maps.size()), false, &filter, true);
    // Status 2 is not treated as a failure: with room for 10 matches it gives exactly 10, whatever
    // count was reported. The second test keeps the resize below from growing the list with blank
    // entries.
    if (status == 2 || count > capacity) {
        count = static_cast<std::uint32_t>(capacity);
    } else if (status != 0) {
        count = 0;
    }
    matches.resize(count);
    return matches;
}

// Runs a first step that fills the whole list; a missing medium gives no result.
template <class Result, class Search, class Fill>
Result* Filled(Search& search, Fill fill, void (MapDirectory_t::*next)(Result*&, Search&) const,
               MapDirectory_t const& directory) {
    try {
        // The list has to be sized before the search starts, as its size is the capacity given to
        // the reader and its first entry is written without a check.
        glo::Assert(!search.Results().empty());
        if (!fill()) return nullptr;
        // Back to the first entry, because filling an address list moves the index along while it
        // adjusts the positions.
        search.ClearIndex();
        // The next step fills this object from the first entry. If the list begins with its end
        // mark, that step deletes the object and sets the pointer to null, so an empty list also
        // returns null.
        auto* result = new Result();  // NOLINT(cppcoreguidelines-owning-memory): the caller's.
        (directory.*next)(result, search);
        return result;
    } catch (fil::MediaUnavailable_t const&) {
        return nullptr;
    }
}

}  // namespace

// Moves a position 512 semicircles at a right angle to the road's heading, to the side given. With
// heading 0 and `side` true the angle is pi / 2, so the latitude stays and the longitude grows by
// 512; with `side` false it shrinks by 512.
scposn_type PlacedOffRoad(scposn_type position, std::int32_t heading, bool side) {
    double const angle = heading / geo::gcSemisPerRadian + (side ? std::numbers::pi / 2 : -std::numbers::pi / 2);
    // Added in 64 bits, so a sum beyond the 32-bit range is still correct when it is clamped to
    // the valid latitudes.
    auto const lat =
        static_cast<std::int64_t>(position.lat) + static_cast<std::int64_t>(std::trunc(std::cos(angle) * gcPlacement));
    // Longitudes wrap around instead of being clamped. Unsigned arithmetic makes that well
    // defined: 2147483647 plus 512 becomes -2147483137 once cast back, where a signed sum would
    // overflow.
    auto const lon = static_cast<std::uint32_t>(position.lon) +
                     static_cast<std::uint32_t>(static_cast<std::int32_t>(std::trunc(std::sin(angle) * gcPlacement)));
    return {static_cast<std::int32_t>(std::clamp<std::int64_t>(lat, geo::gcMinLat, geo::gcMaxLat)),
            static_cast<std::int32_t>(lon)};
}

MapDirectory_t::Items_t<MDB_mdr_ainfo_type, AddressSearch_t, AddressCriteria_t> MapDirectory_t::FindAddresses(
    AddressCriteria_t const& criteria) const {
    // Only ties the criteria to a first and a next step; the searching itself is in those two.
    return {criteria, *this, &MapDirectory_t::FindFirstAddress, &MapDirectory_t::FindNextAddress};
}

MapDirectory_t::Items_t<MDB_mdr_ainfo_type, AddressSearch_t, EuroAddressCriteria_t> MapDirectory_t::FindEuroAddresses(
    EuroAddressCriteria_t const& criteria) const {
    // Shares the next step with FindAddresses, as both first steps leave the same kind of list
    // behind.
    return {criteria, *this, &MapDirectory_t::FindFirstEuroAddress, &MapDirectory_t::FindNextAddress};
}

MapDirectory_t::Items_t<MDB_mdr_iinfo_type, IntersectionSearch_t, IntersectionCriteria_t>
MapDirectory_t::FindIntersections(IntersectionCriteria_t const& criteria) const {
    return {criteria, *this, &MapDirectory_t::FindFirstIntersection, &MapDirectory_t::FindNextIntersection};
}

MDB_mdr_ainfo_type* MapDirectory_t::FindFirstAddress(AddressSearch_t& search, AddressCriteria_t const& criteria) const {
    glo::Assert(IsOpen());
    return Filled<MDB_mdr_ainfo_type>(
        search,
        [&] {
            MDB_csc_type const filter = CityFilter(criteria.city);
            std::vector<MDB_mdr_strt_mtch_type> const matches =
                StreetMatches(mWorkArea, criteria.street, HeldMapCount(), criteria.maps, filter);
            // Without a street match there is nothing to pass on, and the search ends with a null
            // result.
            if (matches.empty()) return false;
            std::vector<MDB_mdr_ainfo_type>& results = search.Results();
            // Working room for this one call, sized like the result list and dropped afterwards.
            std::vector<MDB_uline_type> lines(results.size());
            std::vector<MDB_ainfo_type> oneMap(results.size());
            results.front() = MDB_mdr_ainfo_type{};
            int const status =
                MDB_mdr_adr_srch(&mWorkArea, matches.data(), static_cast<std::uint32_t>(matches.size()),
                                 criteria.text.c_str(), &filter, static_cast<std::int32_t>(criteria.postcode),
                                 results.data(), glo::small_cast<std::uint16_t>(results.size()), lines.data(),
                                 glo::small_cast<std::uint16_t>(lines.size()), oneMap.data(),
                                 glo::small_cast<std::uint16_t>(oneMap.size()), 0, nullptr, 0);
            // The positions are adjusted only after a successful search; a failure in either step
            // gives no result at all.
            return status == 0 && ProcessAddressResults(search);
        },
        &MapDirectory_t::FindNextAddress, *this);
}

MDB_mdr_ainfo_type* MapDirectory_t::FindFirstEuroAddress(AddressSearch_t& search,
                                                         EuroAddressCriteria_t const& criteria) const {
    glo::Assert(IsOpen());
    return Filled<MDB_mdr_ainfo_type>(
        search,
        [&] {
            // No street matching is needed here: the postcode finder itself tells the reader where
            // to look, and the reader needs a second address list to work in.
            std::vector<MDB_mdr_ainfo_type>& results = search.Results();
            std::vector<MDB_mdr_ainfo_type> street(results.size());
            std::vector<MDB_uline_type> lines(results.size());
            std::vector<MDB_ainfo_type> oneMap(results.size());
            results.front() = MDB_mdr_ainfo_type{};
            int const status =
                MDB_mdr_pcode_fndr_adr_srch(&mWorkArea, criteria.text.c_str(), criteria.finder, results.data(),
                                            glo::small_cast<std::uint16_t>(results.size()), street.data(),
                                            glo::small_cast<std::uint16_t>(street.size()), lines.data(),
                                            glo::small_cast<std::uint16_t>(lines.size()), oneMap.data(),
                                            glo::small_cast<std::uint16_t>(oneMap.size()));
            return status == 0 && ProcessAddressResults(search);
        },
        &MapDirectory_t::FindNextAddress, *this);
}

// Walks the filled list, asks each entry's map for the road's heading at that address, and moves
// the position off the road. It must run once per filled list, since a second run would move each
// position again.
bool MapDirectory_t::ProcessAddressResults(AddressSearch_t& search) const {
    search.ClearIndex();
    std::optional<Map_t> map;
    std::uint32_t mapId = 0;
    for (MDB_mdr_ainfo_type& entry : search.Results()) {
        // A negative number marks the end of the entries in use; the rest of the list is not
        // looked at.
        if (entry.ainfo.num < 0) break;
        mdb_extract_adr_type request;
        request.lnk = entry.ainfo.lnk;
        request.extract = {entry.ainfo.dist, entry.ainfo.rng, entry.ainfo.lbl_ndx, 0, entry.ainfo.aux_ndx};
        std::uint32_t const id = ConvertMapRNumToId(entry.map_rnum);
        // A map stays open as long as neighbouring entries share it: ids 5, 5, 9 open two maps, 5,
        // 9, 5 open three.
        if (!map || id != mapId) {
            // Lets go of the old map before the next is opened, so that no two are held at once.
            map.reset();
            map.emplace(OpenMdrMap(FamilyId(), id));
            mapId = id;
        }
        MDB_nrst_adrs_type answer;
        // One address that cannot be extracted ends the whole search without a result, even if
        // earlier entries succeeded.
        if (!map->ExtractAddress(false, request, answer)) return false;
        entry.ainfo.pos = PlacedOffRoad(entry.ainfo.pos, answer.heading, entry.ainfo.side != 0);
        // Moves the search's own index in step with the loop, which is why Filled resets it before
        // handing out results.
        search.Increment();
    }
    return true;
}

// Overwrites the caller's object with the next entry. At the end it deletes the object and sets
// the pointer to null, so the caller must keep no other pointer to it.
void MapDirectory_t::FindNextAddress(MDB_mdr_ainfo_type*& result, AddressSearch_t& search) const {
    if (!search.AtEnd() && search.Current().ainfo.num >= 0) {
        *result = search.Current();
        search.Increment();
        return;
    }
    delete result;  // NOLINT(cppcoreguidelines-owning-memory): the search's item ends with it.
    result = nullptr;
}

MDB_mdr_iinfo_type* MapDirectory_t::FindFirstIntersection(IntersectionSearch_t& search,
                                                          IntersectionCriteria_t const& criteria) const {
    glo::Assert(IsOpen());
    return Filled<MDB_mdr_iinfo_type>(
        search,
        [&] {
            // Both street lookups run without a city; the city filter is applied only in the
            // intersection search itself.
            MDB_csc_type const none{gcNone, gcNoKind};
            std::vector<MDB_mdr_strt_mtch_type> const first =
                StreetMatches(mWorkArea, criteria.first, HeldMapCount(), criteria.maps, none);
            // This test also protects the next lookup: an empty map list there would mean all
            // maps, not none.
            if (first.empty()) return false;
            std::vector<std::uint32_t> maps;
            for (MDB_mdr_strt_mtch_type const& match : first) maps.push_back(match.map_rnum);
            std::vector<MDB_mdr_strt_mtch_type> const second =
                StreetMatches(mWorkArea, criteria.second, maps.size(), maps, none);
            if (second.empty()) return false;
            std::vector<MDB_mdr_iinfo_type>& results = search.Results();
            std::vector<MDB_uline_type> lineA(results.size()), lineB(results.size());
            std::vector<MDB_iinfo_type> oneMap(results.size());
            // Scratch memory for the reader, on the heap because of its size and freed when the
            // step ends.
            std::vector<std::uint8_t> scratch(gcScratchBytes);
            MDB_csc_type const filter = CityFilter(criteria.city);
            return MDB_mdr_intrsctn_srch(
                       &mWorkArea, first.data(), static_cast<std::uint32_t>(first.size()), second.data(),
                       static_cast<std::uint32_t>(second.size()), &filter, static_cast<std::int32_t>(criteria.postcode),
                       lineA.data(), lineB.data(), glo::small_cast<std::uint16_t>(lineA.size()), results.data(),
                       glo::small_cast<std::uint16_t>(results.size()), oneMap.data(),
                       glo::small_cast<std::uint16_t>(oneMap.size()), scratch.data(), gcScratchBytes) == 0;
        },
        &MapDirectory_t::FindNextIntersection, *this);
}

void MapDirectory_t::FindNextIntersection(MDB_mdr_iinfo_type*& result, IntersectionSearch_t& search) const {
    // Three things end the results: the end of the list, an entry without a map, and the empty
    // key.
    if (!search.AtEnd() && search.Current().map_rnum != 0 && search.Current().iinfo.key != gcEmptyIntersection) {
        *result = search.Current();
        search.Increment();
        return;
    }
    delete result;  // NOLINT(cppcoreguidelines-owning-memory): the search's item ends with it.
    result = nullptr;
}

// Goes from the finder's index record to the map that holds it, and reads position and text there.
// On a false return `position.map` may already have been replaced, so the other fields should not
// be read together with it.
bool MapDirectory_t::FindEuroPostalCodePosition(std::uint32_t finder, EuroPostalCodePosition_t& position) const {
    MDB_mdr_upcode_fndr_type record{};
    if (MDB_mdr_get_pcode_fndr(&mWorkArea, &record, finder) != 0) return false;
    std::uint32_t const mapId = ConvertMapRNumToId(record.map_rnum);
    position.map = OpenMdrMap(FamilyId(), mapId);
    scposn_type at{};
    wchar_t text[gcIndexText] = {};
    // The text comes back through a byte pointer, so the length passed is the buffer's size in
    // bytes, not in characters.
    if (MDB_get_pcode_fndr_info(position.map.WorkArea(), record.fndr_ndx, record.code, &at, nullptr, nullptr,
                                reinterpret_cast<char*>(text), sizeof text, 0, nullptr) != 0) {
        return false;
    }
    // FindMapInFamily throws when the map is not in the family's index, so this error leaves as an
    // exception, not as false.
    position.productId = FindMapInFamily(FamilyId(), mapId).productId;
    position.latitude = at.lat;
    position.longitude = at.lon;
    position.altitude = {};
    // Takes the text up to its terminator but at most 32 characters, so a longer text is cut.
    position.postalCode.assign(text, wcsnlen(text, gcPostalCodeText));
    position.region.clear();
    // Finds the region by its record number and puts a separator in front, so it can follow other
    // text: "Bavaria" becomes ", Bavaria". Without a match the result is empty.
    auto const name = [&](auto const& regions) {
        for (auto const& region : regions) {
            if (region.Record() == record.region) return L", " + region.Name(*this, 0);
        }
        return std::wstring();
    };
    // The same record number means a country or a state depending on this flag, so it has to be
    // searched in the right table.
    if (Table(MDB_MDR_PCODE_FNDR_PLACES).flags & gcRegionsAreCountries) {
        // The tables are built on first use; an empty one is taken as not built yet.
        if (mCountryNames.empty()) BuildCountryTables();
        position.region = name(mCountryNames);
    } else {
        if (mStateNames.empty()) BuildStateTables();
        position.region = name(mStateNames);
    }
    return true;
}

}  // namespace mpl
