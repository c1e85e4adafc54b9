// Which states and countries of the index the kept maps keep, by name and spelled.
#include <algorithm>

#include "MDB_MdrOpen.h"
#include "MDB_MdrRecords.h"
#include "MDR_Trimmer.h"

namespace {

constexpr char const* cFile = "libs/MDR/impl/MDR_Regions.cpp";

constexpr std::size_t cStatesByName = 328;
constexpr std::size_t cCountriesByName = 342;
constexpr std::size_t cSpelledStates = 398;
constexpr std::size_t cSpelledCountries = 412;
constexpr std::size_t cCities = 85;
constexpr std::size_t cCountryCities = 356;
constexpr std::size_t cCountryStates = 370;
constexpr std::size_t cStateCities = 384;

void Fail(bool ok, unsigned short line) {
    mdr::Check(ok, cFile, line);
}

std::uint32_t Count(mdr::Header_t const& h, std::size_t descriptor) {
    std::uint32_t const size = h.U16(descriptor + 8);
    return size == 0 ? 0 : h.U32(descriptor + 4) / size;
}

// The first kept by-name record at or above `start` lies below `end`.
bool KeepsRun(std::vector<std::uint32_t> const& kept, std::uint32_t start, std::uint32_t end) {
    auto const first = std::lower_bound(kept.begin(), kept.end(), start);
    return first != kept.end() && *first < end;
}

}  // namespace

namespace mdr {

std::uint32_t Trimmer_t::get_feat_city_rnum(std::uint32_t oldCity) const {
    auto const found = mCityRnumMap.find(oldCity);
    Assert(found != mCityRnumMap.end(), cFile, __LINE__);
    return found->second;
}

int Trimmer_t::fill_state_rnum_list() {
    if (!mLists.firstLlocRnums || !mLists.stateRnums || !mLists.stateRnums2) return 1;
    std::uint32_t const byName = Count(mOldHdr, cStatesByName);
    for (std::uint32_t i = 1; i <= byName; ++i) {
        MDB_mdr_ustate_alpha_type state{};
        if (MDB_mdr_get_state_alpha(&mWorkArea, &state, i) != 0) return 1;
        if (have_map(state.map_rnum)) mLists.stateRnums->push_back(i);
    }
    std::uint32_t const spelled = Count(mOldHdr, cSpelledStates);
    MDB_mdr_ustate_alpha_spl_type next{};
    if (spelled != 0 && MDB_mdr_get_state_alpha_spl(&mWorkArea, &next, 1) != 0) return 1;
    for (std::uint32_t i = 1; i <= spelled; ++i) {
        MDB_mdr_ustate_alpha_spl_type const record = next;
        if (i < spelled && MDB_mdr_get_state_alpha_spl(&mWorkArea, &next, i + 1) != 0) return 1;
        std::uint32_t const end = i < spelled ? next.first_state_alpha : byName + 1;
        if (!KeepsRun(*mLists.stateRnums, record.first_state_alpha, end)) continue;
        mLists.stateRnums2->push_back(i);
        mLists.firstLlocRnums->push_back(record.first_state_lloc);
    }
    return 0;
}

int Trimmer_t::fill_cntry_rnum_list() {
    if (!mLists.firstLlocRnums || !mLists.firstLlocRnums2 || !mLists.cntryRnums || !mLists.cntryRnums2) return 1;
    std::uint32_t const byName = Count(mOldHdr, cCountriesByName);
    for (std::uint32_t i = 1; i <= byName; ++i) {
        MDB_mdr_ucntry_alpha_type country{};
        if (MDB_mdr_get_cntry_alpha(&mWorkArea, &country, i) != 0) return 1;
        if (have_map(country.map_rnum)) mLists.cntryRnums->push_back(i);
    }
    std::uint32_t const spelled = Count(mOldHdr, cSpelledCountries);
    MDB_mdr_ucntry_alpha_spl_type next{};
    if (spelled != 0 && MDB_mdr_get_cntry_alpha_spl(&mWorkArea, &next, 1) != 0) return 1;
    for (std::uint32_t i = 1; i <= spelled; ++i) {
        MDB_mdr_ucntry_alpha_spl_type const record = next;
        if (i < spelled && MDB_mdr_get_cntry_alpha_spl(&mWorkArea, &next, i + 1) != 0) return 1;
        std::uint32_t const end = i < spelled ? next.first_cntry_alpha : byName + 1;
        if (!KeepsRun(*mLists.cntryRnums, record.first_cntry_alpha, end)) continue;
        mLists.cntryRnums2->push_back(i);
        mLists.firstLlocRnums->push_back(record.first_cntry_lloc);
        mLists.firstLlocRnums2->push_back(record.second_first_cntry_lloc);
    }
    return 0;
}

}  // namespace mdr

namespace {

// Writes, for each key in order, the values of `map` under it, in the order they were added.
template <typename Key_t>
std::uint32_t WriteLists(mdr::Trimmer_t& trimmer, std::vector<Key_t> const& keys,
                         std::multimap<Key_t, std::uint32_t> const& map, std::uint32_t width) {
    std::vector<std::uint8_t> out;
    for (Key_t const& key : keys) {
        auto const [from, to] = map.equal_range(key);
        for (auto at = from; at != to; ++at) {
            Fail(width >= 4 || at->second < (std::uint64_t{1} << (8 * width)), __LINE__);
            for (std::uint32_t b = 0; b < width; ++b) out.push_back(static_cast<std::uint8_t>(at->second >> (8 * b)));
        }
    }
    if (!out.empty()) trimmer.WriteFileBytes(-1, out.data(), static_cast<std::uint32_t>(out.size()));
    return static_cast<std::uint32_t>(out.size());
}

std::uint32_t WidthFor(std::size_t count) {
    std::uint8_t width = 0;
    Fail(mdb_mdr_get_rnum_fld_sz(static_cast<std::uint32_t>(count), &width) == 0, __LINE__);
    return width;
}

}  // namespace

namespace mdr {

std::uint32_t Trimmer_t::pack_state_city_tbl() {
    mNewHdr.Set32(cStateCities, static_cast<std::uint32_t>(mOutPosition));
    mNewHdr.Set32(cStateCities + 4, 0);
    if (mNoStates) return 0;
    Fail(mLists.statePairs && mLists.stateFirstCityMap, __LINE__);
    std::uint32_t const width = WidthFor(Count(mNewHdr, cCities));
    mNewHdr.Set16(cStateCities + 8, static_cast<std::uint16_t>(width));
    mNewHdr.Set32(cSpelledStates + 10, mNewHdr.U32(cSpelledStates + 10) | 0x4);
    std::uint32_t const bytes = WriteLists(*this, *mLists.statePairs, *mLists.stateFirstCityMap, width);
    mNewHdr.Set32(cStateCities + 4, bytes);
    return bytes;
}

std::uint32_t Trimmer_t::pack_cntry_city_tbl() {
    mNewHdr.Set32(cCountryCities, static_cast<std::uint32_t>(mOutPosition));
    mNewHdr.Set32(cCountryCities + 4, 0);
    if (mNoCountries) return 0;
    Fail(mLists.cntryCityRnums && mLists.cntryFirstCityMap, __LINE__);
    std::uint32_t const width = WidthFor(Count(mNewHdr, cCities));
    mNewHdr.Set16(cCountryCities + 8, static_cast<std::uint16_t>(width));
    mNewHdr.Set32(cSpelledCountries + 10, mNewHdr.U32(cSpelledCountries + 10) | 0x4);
    std::uint32_t const bytes = WriteLists(*this, *mLists.cntryCityRnums, *mLists.cntryFirstCityMap, width);
    mNewHdr.Set32(cCountryCities + 4, bytes);
    return bytes;
}

std::uint32_t Trimmer_t::pack_cntry_state_tbl() {
    mNewHdr.Set32(cCountryStates, static_cast<std::uint32_t>(mOutPosition));
    mNewHdr.Set32(cCountryStates + 4, 0);
    if (mNoCountries || mNoStates) return 0;
    Fail(mLists.cntryCityRnums && mLists.cntryStateMap && mLists.stateRnums2, __LINE__);
    std::uint32_t const width = WidthFor(mLists.stateRnums2->size());
    mNewHdr.Set16(cCountryStates + 8, static_cast<std::uint16_t>(width));
    mNewHdr.Set32(cSpelledCountries + 10, mNewHdr.U32(cSpelledCountries + 10) | 0x8);
    std::uint32_t const bytes = WriteLists(*this, *mLists.cntryCityRnums, *mLists.cntryStateMap, width);
    mNewHdr.Set32(cCountryStates + 4, bytes);
    return bytes;
}

}  // namespace mdr
