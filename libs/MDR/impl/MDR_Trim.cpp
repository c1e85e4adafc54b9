// The run of the trimmer: the sections in their order behind a placeholder header, then the finished header.
#include "MDR_Trimmer.h"

namespace {

constexpr char const* cFile = "libs/MDR/impl/MDR_Trim.cpp";

constexpr std::size_t cMaps = 29;
constexpr std::size_t cSurvey = 660;
constexpr std::uint8_t cTypeListOrder[] = {0, 4, 2, 3, 5};

}  // namespace

namespace mdr {

void Trimmer_t::FreeLists() {
    mLists = {};
}

void Trimmer_t::PackFirstForm() {
    auto const report = [&] { UpdateCallback(mOutPosition); };
    Lists_t& l = mLists;
    // Cities and their localities.
    l.cityLlocRnums.emplace();
    fetch_rnums(*l.cityLlocRnums, Rnums_t::cityLocalities, 0);
    if (!mNoCountries) l.cntryFirstCityMap.emplace();
    if (!mNoStates) l.stateFirstCityMap.emplace();
    l.firstLlocRnums.emplace();
    if (!l.firstLlocRnums2) l.firstLlocRnums2.emplace();
    pack_addr_city_tbl();
    report();
    pack_addr_lloc_tbl(Rnums_t::cityLocalities);
    report();
    l.cityLlocRnums.reset();
    l.firstLlocRnums->clear();

    // States. The kept spelled states stay until the country-states list is written.
    l.stateLlocRnums.emplace();
    if (!mNoStates) {
        l.stateRnums.emplace();
        l.stateRnums2.emplace();
        Assert(fill_state_rnum_list() == 0, cFile, __LINE__);
    }
    pack_addr_lloc_tbl(Rnums_t::stateLocalities);
    report();
    if (!mNoStates) {
        l.cntryStateMap.emplace();
        l.statePairs.emplace();
    }
    std::uint32_t byName = 0, spelled = 0;
    pack_state_alpha_tbls(byName, spelled);
    l.stateRnums.reset();
    l.statePcodeFndrRnums.reset();
    pack_state_city_tbl();
    report();
    l.stateLlocRnums.reset();
    l.stateFirstCityMap.reset();
    l.statePairs.reset();
    l.firstLlocRnums->clear();

    // Countries.
    if (!mNoCountries) {
        l.cntryRnums.emplace();
        l.cntryRnums2.emplace();
        l.cntryLlocRnums.emplace();
        l.cntryCityRnums.emplace();
        Assert(fill_cntry_rnum_list() == 0, cFile, __LINE__);
    }
    pack_addr_lloc_tbl(Rnums_t::countryLocalities);
    report();
    pack_cntry_alpha_tbls(byName, spelled);
    l.cntryRnums.reset();
    l.cntryRnums2.reset();
    l.cntryPcodeFndrRnums.reset();
    l.regionAccCounts.reset();
    pack_cntry_city_tbl();
    report();
    l.cntryFirstCityMap.reset();
    pack_cntry_state_tbl();
    report();
    FreeLists();

    // Features.
    l.featRnums.emplace();
    pack_feat_tbl();
    report();
    pack_feat_ndx();
    report();
    std::uint32_t groups = 0, headers = 0;
    pack_feat_grp_and_hdr_tbls(groups, headers);
    report();
    l.featRnums.reset();
}

void Trimmer_t::TrimMdr(std::wstring const& path, std::vector<std::uint32_t> const& mapIds, ProgressCallback_t callback,
                        void* context) {
    try {
        std::uint32_t const estimate = EstimateSize(mapIds);
        OpenOutput(path);
        SetProgress(callback, context, estimate);
        UpdateCallback(0);
        auto const report = [&] { UpdateCallback(mOutPosition); };
        UpdateHeader();
        WriteFileBytes(0, mNewHdr.bytes.data(), Header_t::cSize);
        report();

        mNewHdr.Set32(cMaps, static_cast<std::uint32_t>(mOutPosition));
        mNewHdr.Set32(cMaps + 4, pack_map_id_tbl(mapIds, false));
        report();
        pack_addr_pcode_tbl();
        Lists_t& l = mLists;
        l.streetRnums.emplace();
        l.regionAccCounts.emplace();
        pack_addr_lloc_tbl(Rnums_t::streets);
        report();
        pack_addr_lloc_ndx();
        report();
        l.streetRnums.reset();

        if (mV2) {
            do_v2_packing();
        } else {
            PackFirstForm();
        }
        std::uint32_t byType = 0, typeOrdered = 0;
        pack_feat_flist_tbls(byType, typeOrdered);
        report();
        for (std::uint8_t kind : cTypeListOrder) pack_feat_list_tbl(kind);
        pack_phone_num_tbls();
        report();

        pack_prefix_token_tbls();
        pack_suffix_token_tbls();
        pack_accel_tbls();
        pack_japan_addr_tbls();
        report();
        // No land survey is carried.
        mNewHdr.Clear(cSurvey, 8);

        WriteFileBytes(0, mNewHdr.bytes.data(), Header_t::cSize);
        UpdateCallback(0xFFFFFFFF);
        FreeLists();
        CloseOutput();
    } catch (...) {
        FreeLists();
        if (mOutFile.is_open()) mOutFile.close();
        throw;
    }
}

}  // namespace mdr
