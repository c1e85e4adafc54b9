// Which states and countries of the index the kept maps keep, by name and spelled.
#include <algorithm>

#include "MDB_MdrRecords.h"
#include "MDR_Trimmer.h"

namespace {

constexpr char const* cFile = "libs/MDR/impl/MDR_Regions.cpp";

constexpr std::size_t cStatesByName = 328;
constexpr std::size_t cCountriesByName = 342;
constexpr std::size_t cSpelledStates = 398;
constexpr std::size_t cSpelledCountries = 412;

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
