// The region level of an index of the second form, with its order: the spelled states or countries with their
// ranges of kept localities and finder entries, their blocks of street-name keys, their records, and the zones.
#include <algorithm>

#include "MDR_Bytes.h"
#include "MDR_Trimmer.h"
#include "core/MDB_Collation.h"
#include "index/MDB_MdrLabels.h"
#include "index/MDB_MdrLocalities.h"
#include "index/MDB_MdrOpen.h"
#include "index/MDB_MdrRecords.h"

namespace {

constexpr char const* cFile = "libs/MDR/impl/MDR_V2Packing.cpp";

void Fail(bool ok, unsigned short line) {
    mdr::Check(ok, cFile, line);
}

constexpr std::size_t cCities = 85;
constexpr std::size_t cCityLocalities = 286;
constexpr std::size_t cStateLocalities = 300;
constexpr std::size_t cCountryLocalities = 314;
constexpr std::size_t cStatesByName = 328;
constexpr std::size_t cCountriesByName = 342;
constexpr std::size_t cCountryCities = 356;
constexpr std::size_t cCountryStates = 370;
constexpr std::size_t cStateCities = 384;
constexpr std::size_t cSpelledStates = 398;
constexpr std::size_t cSpelledCountries = 412;
constexpr std::size_t cFinders = 512;
constexpr std::size_t cAddressFormats = 624;
constexpr std::size_t cSecondRangeEnd = 640;
constexpr std::size_t cZones = 644;
constexpr std::uint32_t cNoLabel = 0xFFFFFFFF;
constexpr std::uint8_t cNameHolder = 0x80;
constexpr std::uint32_t cBodyOption = 0x800006;
constexpr std::uint16_t cNameBuffer = 151;
constexpr std::uint32_t cMaxSpelledRecord = 29;
constexpr std::uint32_t cMaxKeyLength = 15;
constexpr std::uint16_t cRegionBlocks = 0x8000;

std::uint32_t WidthFor(std::size_t count) {
    std::uint8_t width = 0;
    Fail(mdb_mdr_get_rnum_fld_sz(static_cast<std::uint32_t>(std::min<std::size_t>(count, 0xFFFFFFFF)), &width) == 0,
         __LINE__);
    return width;
}

std::uint32_t Count(mdr::Header_t const& h, std::size_t descriptor) {
    std::uint32_t const size = h.U16(descriptor + 8);
    return size == 0 ? 0 : h.U32(descriptor + 4) / size;
}

void Put(std::vector<std::uint8_t>& out, std::uint64_t value, std::uint32_t width, unsigned short line) {
    mdr::PutWidth(out, value, width, cFile, line);
}

// A region's kept records: those of the sorted `kept` list from `cursor` on that lie in [start, start + count),
// skipping any below it. Ranges must ascend without overlap; `end` is where the previous one stopped.
void KeptRange(std::vector<std::uint32_t> const& kept, std::size_t& cursor, std::uint64_t& end, std::uint32_t start,
               std::uint32_t count, std::uint32_t& newStart, std::uint32_t& newCount) {
    Fail(start >= end, __LINE__);
    end = std::uint64_t{start} + count;
    while (cursor < kept.size() && kept[cursor] < start) ++cursor;
    std::size_t const first = cursor;
    while (cursor < kept.size() && kept[cursor] < end) ++cursor;
    newCount = static_cast<std::uint32_t>(cursor - first);
    newStart = newCount == 0 ? 0 : static_cast<std::uint32_t>(first + 1);
}

using Spelled_t = mdr::Trimmer_t::v2_sc_spell_type;

// Each region's kept localities from the list's cursor on, and the offset width of its cities' blocks.
void SetLocalityRanges(std::vector<Spelled_t>& spelled, std::vector<std::uint32_t> const& kept, std::size_t& cursor,
                       std::uint64_t& end) {
    for (Spelled_t& e : spelled) {
        if (e.lloc_cnt == 0) continue;
        KeptRange(kept, cursor, end, e.lloc_start, e.lloc_cnt, e.new_lloc_start, e.new_lloc_cnt);
        if (e.new_lloc_cnt != 0) e.lloc_ofs_bits = static_cast<std::uint8_t>(mdr::BitsOf(e.new_lloc_cnt - 1));
    }
}

// Each region's kept finder entries, and each alias's position of the name holder it names (0 when not kept).
void SetFinderRangesAndAliases(std::vector<Spelled_t>& spelled, std::vector<std::uint32_t> const& finders) {
    std::size_t cursor = 0;
    std::uint64_t end = 0;
    for (Spelled_t& e : spelled) {
        if (e.fndr_cnt == 0) continue;
        KeptRange(finders, cursor, end, e.fndr_start, e.fndr_cnt, e.new_fndr_start, e.new_fndr_cnt);
    }
    for (Spelled_t& e : spelled) {
        if (e.alias_rnum == 0) continue;
        auto const target = std::find_if(spelled.begin(), spelled.end(), [&](Spelled_t const& t) {
            return t.old_spl_rnum == e.alias_rnum && t.alias_rnum == 0;
        });
        e.alias_ndx = target == spelled.end() ? 0 : static_cast<std::uint32_t>(target - spelled.begin() + 1);
    }
}

// The first kept by-name record of a run that starts at old record `start`, as a new number.
std::uint32_t FirstOfRun(std::vector<std::uint32_t> const& kept, std::uint32_t start) {
    auto const first = std::lower_bound(kept.begin(), kept.end(), start);
    Fail(first != kept.end(), __LINE__);
    return static_cast<std::uint32_t>(first - kept.begin() + 1);
}

}  // namespace

namespace mdr {

void Trimmer_t::do_v2_packing() {
    Fail(mNoStates != mNoCountries, __LINE__);
    Lists_t& l = mLists;
    auto const report = [&] { UpdateCallback(mOutPosition); };
    l.firstLlocRnums.emplace();
    l.firstLlocRnums2.emplace();
    if (!l.regionAccCounts) l.regionAccCounts.emplace();
    StartSection(cCountryStates);
    bool const countries = mNoStates;
    // The other level's sections are empty.
    for (std::size_t d : countries
                             ? std::array{cStatesByName, cSpelledStates, cStateLocalities, cStateCities}
                             : std::array{cCountriesByName, cSpelledCountries, cCountryLocalities, cCountryCities}) {
        StartSection(d);
    }
    mNewHdr.Set16((countries ? cStateLocalities : cCountryLocalities) + 8, 0);
    if (countries) {
        l.cntryFirstCityMap.emplace();
        l.cntryRnums.emplace();
        l.cntryRnums2.emplace();
        l.cntryLlocRnums.emplace();
        l.cntryCityRnums.emplace();
        Fail(fill_cntry_rnum_list(true) == 0, __LINE__);
        pack_addr_lloc_tbl(Rnums_t::countryLocalities);
    } else {
        l.stateRnums.emplace();
        l.stateRnums2.emplace();
        l.stateLlocRnums.emplace();
        l.stateFirstCityMap.emplace();
        l.statePairs.emplace();
        Fail(fill_state_rnum_list(true) == 0, __LINE__);
        pack_addr_lloc_tbl(Rnums_t::stateLocalities);
    }
    report();

    pack_pcode_fndr_blk_tbl();
    report();
    l.pcodeFndrRnums.emplace();
    pack_pcode_fndr_tbl();
    report();
    l.cntryPcodeFndrRnums.emplace();
    l.statePcodeFndrRnums.emplace();
    pack_cntry_pcode_fndr_tbl();
    pack_state_pcode_fndr_tbl();
    report();
    l.pcodeFndrRnums.reset();

    if (countries) {
        set_v2_cntry_ranges();
    } else {
        set_v2_state_ranges();
    }
    mV2SpellSize = create_blocked_sc_accel_tbl();

    auto const localities = static_cast<std::uint32_t>(mOutPosition);
    std::uint32_t citySize = 0;
    std::uint32_t const localitySize = pack_v2_city_and_city_lloc_tbls(citySize);
    mNewHdr.Set32(cCityLocalities, localities);
    mNewHdr.Set32(cCityLocalities + 4, localitySize);
    mNewHdr.Set16(cCityLocalities + 8, 0);
    mNewHdr.Set32(cCities, localities + localitySize);
    mNewHdr.Set32(cCities + 4, citySize);
    report();

    std::uint32_t byName = 0, spelled = 0;
    if (countries) {
        pack_v2_cntry_alpha_and_spell_tbls(byName, spelled);
        report();
        pack_cntry_city_tbl();
    } else {
        pack_v2_state_alpha_and_spell_tbls(byName, spelled);
        report();
        pack_state_city_tbl();
    }
    report();
    pack_v2_feature_tbls();
    report();
    // The state level has no zones: none of the source's may stay.
    mNewHdr.Set32(cZones, static_cast<std::uint32_t>(mOutPosition));
    for (std::size_t at : {4, 8, 12}) mNewHdr.Set32(cZones + at, 0);
    if (countries) {
        std::uint32_t const zones = pack_cntry_zone_tbl();
        mNewHdr.Set32(cZones + 4, zones);
        report();
    }
    l.cntryFirstCityMap.reset();
    l.cntryRnums.reset();
    l.cntryRnums2.reset();
    l.cntryLlocRnums.reset();
    l.cntryCityRnums.reset();
    l.cntryPcodeFndrRnums.reset();
    l.statePcodeFndrRnums.reset();
    l.stateRnums.reset();
    l.stateRnums2.reset();
    l.stateLlocRnums.reset();
    l.stateFirstCityMap.reset();
    l.statePairs.reset();
    l.firstLlocRnums2.reset();
    pack_word_delim_str();
    report();
    pack_addr_frmt_tbl();
    report();
}

void Trimmer_t::set_v2_state_ranges() {
    Fail(mLists.stateLlocRnums && mLists.statePcodeFndrRnums, __LINE__);
    std::size_t cursor = 0;
    std::uint64_t end = 0;
    SetLocalityRanges(mV2ScSpell, *mLists.stateLlocRnums, cursor, end);
    SetFinderRangesAndAliases(mV2ScSpell, *mLists.statePcodeFndrRnums);
}

void Trimmer_t::set_v2_cntry_ranges() {
    Fail(mLists.cntryLlocRnums && mLists.cntryPcodeFndrRnums, __LINE__);
    std::vector<std::uint32_t> const& kept = *mLists.cntryLlocRnums;
    std::size_t cursor = 0;
    std::uint64_t end = 0;
    std::uint32_t seconds = 0;
    for (v2_sc_spell_type& e : mV2ScSpell) {
        if (e.lloc2_cnt == 0) continue;
        KeptRange(kept, cursor, end, e.lloc2_start, e.lloc2_cnt, e.new_lloc2_start, e.new_lloc2_cnt);
        seconds += e.new_lloc2_cnt;
    }
    mNewHdr.Set32(cSecondRangeEnd, seconds);
    // The first ranges follow the second ones in the same list.
    SetLocalityRanges(mV2ScSpell, kept, cursor, end);
    SetFinderRangesAndAliases(mV2ScSpell, *mLists.cntryPcodeFndrRnums);
}

std::uint32_t Trimmer_t::create_blocked_sc_accel_tbl() {
    std::vector<std::uint32_t> const* kept = mNoStates ? &*mLists.cntryLlocRnums : nullptr;
    if (!mNoStates) {
        Fail(mLists.stateLlocRnums.has_value(), __LINE__);
        kept = &*mLists.stateLlocRnums;
    }
    std::uint8_t const kind = mNoStates ? MDB_LLOC_COUNTRIES : MDB_LLOC_STATES;
    pckd_acc_tbl_t table{.flags = cRegionBlocks, .second = 1, .kind = static_cast<std::uint8_t>(mNoStates ? 7 : 6)};
    std::uint64_t offset = 0;
    for (v2_sc_spell_type& e : mV2ScSpell) {
        std::uint32_t start = e.new_lloc_start, count = e.new_lloc_cnt;
        if (count == 0 && e.new_lloc2_cnt != 0) {
            start = e.new_lloc2_start;
            count = e.new_lloc2_cnt;
        }
        Fail(offset <= 0xFFFFFFFF, __LINE__);
        e.acc_blk_ofs = static_cast<std::uint32_t>(offset);
        e.acc_key_len = 0;
        e.acc_key_cnt = 0;
        if (count == 0 || mMultiByteSort) continue;
        std::uint32_t const length = get_acc_elem_cnt_needed(count);
        Fail(std::uint64_t{start} - 1 + count <= kept->size(), __LINE__);
        char key[cNameBuffer] = {};
        for (std::uint32_t j = 0; j < count; ++j) {
            MDB_mdr_ustreet_type street{};
            Fail(mdb_mdr_get_lloc_rec(&mWorkArea, &street, (*kept)[start - 1 + j], kind, false, nullptr) == 0,
                 __LINE__);
            char name[cNameBuffer] = {};
            Fail(MDB_mdr_get_lbl(&mWorkArea, &street, MDB_MDR_LBL_BODY, name, cNameBuffer, cBodyOption) == 0, __LINE__);
            if (j != 0 && mdb_chr_strncmp_lvls(&mWorkArea.srt, name, key, length, 0) == 0) continue;
            std::fill(std::begin(key), std::end(key), '\0');
            std::copy_n(name, length, key);
            pckd_acc_type entry;
            std::copy_n(key, length, entry.key.begin());
            entry.record = j;
            table.entries.push_back(entry);
            ++e.acc_key_cnt;
        }
        e.acc_ndx_size = static_cast<std::uint8_t>(WidthFor(count - 1));
        e.acc_key_len = static_cast<std::uint8_t>(length);
        offset += std::uint64_t{e.acc_ndx_size + length} * e.acc_key_cnt;
    }
    Fail(offset <= 0xFFFFFFFF, __LINE__);
    if (!table.entries.empty()) {
        mAccTbls.push_back(table);
        Fail(mAccTbls.size() <= 7, __LINE__);
        std::size_t const d = mNoStates ? cCountryLocalities : cStateLocalities;
        int const shift = mNoStates ? 18 : 13;
        mNewHdr.Set32(d + 10, mNewHdr.U32(d + 10) | static_cast<std::uint32_t>(mAccTbls.size()) << shift);
    }
    return static_cast<std::uint32_t>(offset);
}

std::optional<std::uint32_t> Trimmer_t::FindSpelled(std::uint32_t stateLabel, std::uint32_t countryLabel) const {
    std::uint32_t const state = mNoStates ? cNoLabel : stateLabel;
    auto const found = std::find_if(mV2ScSpell.begin(), mV2ScSpell.end(), [&](v2_sc_spell_type const& e) {
        return (e.name_flags & cNameHolder) && e.state_lbl == state && e.cntry_lbl == countryLabel;
    });
    if (found == mV2ScSpell.end()) return std::nullopt;
    return static_cast<std::uint32_t>(found - mV2ScSpell.begin());
}

std::uint32_t Trimmer_t::get_sc_spl_match_for_city(std::uint32_t stateLabel, std::uint32_t countryLabel) const {
    std::optional<std::uint32_t> const found = FindSpelled(stateLabel, countryLabel);
    Fail(found.has_value(), __LINE__);
    return *found;
}

}  // namespace mdr

namespace {

// The widths of a spelled record of the second form, in the order written; 0 writes no field.
struct SpelledWidths_t {
    std::uint32_t byName, locality, city, block, nameFlags, finder, second, format;
    std::uint32_t Sum() const { return byName + locality + city + block + 2 + nameFlags + finder + second + format; }
};

// The accelerator word of a region's block: its layout, as the accelerators section's entries of the block have it.
std::uint32_t AccelWord(mdr::Trimmer_t::v2_sc_spell_type const& e) {
    if (e.acc_key_len == 0) return 0;
    mdr::Assert(e.acc_key_len <= cMaxKeyLength, cFile, __LINE__);
    return 1u | (e.acc_ndx_size - 1u) << 1 | (e.acc_ndx_size + e.acc_key_len - 2u) << 3 | (e.acc_key_len - 1u) << 8;
}

}  // namespace

namespace mdr {

void Trimmer_t::pack_v2_cntry_alpha_and_spell_tbls(std::uint32_t& byNameSize, std::uint32_t& spelledSize) {
    byNameSize = spelledSize = 0;
    Lists_t& l = mLists;
    Fail(l.cntryRnums && l.cntryLlocRnums && l.cntryFirstCityMap && l.cntryCityRnums && l.cntryPcodeFndrRnums,
         __LINE__);
    byNameSize = pack_cntry_alpha_tbl();
    StartSection(cSpelledCountries);
    if (byNameSize == 0) return;
    std::uint32_t const old = mOldHdr.U32(cSpelledCountries + 10);
    bool const nameFlags = (old & 0x80) != 0;
    std::vector<std::uint32_t> const& localities = *l.cntryLlocRnums;
    bool const second = !localities.empty() && localities.front() <= mOldHdr.U32(cSecondRangeEnd);
    std::uint32_t const lastBlock = mV2ScSpell.empty() ? 0 : mV2ScSpell.back().acc_blk_ofs;
    // The flags keep the block-offset width in two bits.
    Fail(lastBlock < (1u << 24), __LINE__);
    // Each field as wide as the reader takes it from the trimmed index's counts.
    SpelledWidths_t const w{
        .byName = WidthFor(l.cntryRnums->size()),
        .locality = WidthFor(nameFlags ? std::max(localities.size(), mV2ScSpell.size()) : localities.size()),
        .city = WidthFor(Count(mNewHdr, cCities)),
        .block = BytesOf(lastBlock),
        .nameFlags = nameFlags ? 1u : 0u,
        .finder = l.cntryPcodeFndrRnums->empty() ? 0 : WidthFor(Count(mNewHdr, cFinders)),
        .second = second ? WidthFor(localities.size()) : 0,
        .format = 0};
    Fail(w.Sum() <= cMaxSpelledRecord, __LINE__);
    auto const start = static_cast<std::uint32_t>(mOutPosition);
    mNewHdr.Set32(cSpelledCountries, start);
    mNewHdr.Set16(cSpelledCountries + 8, static_cast<std::uint16_t>(w.Sum()));
    mNewHdr.Set32(cSpelledCountries + 10,
                  0x46 | (w.block & 3) << 4 | (old & 0x80) | (w.finder ? 0x100 : 0) | (second ? 0x200 : 0));
    std::uint32_t cityEntry = 1;
    std::vector<std::uint8_t> out;
    for (v2_sc_spell_type const& e : mV2ScSpell) {
        MDB_mdr_ucntry_alpha_spl_type spelled{};
        Fail(MDB_mdr_get_cntry_alpha_spl(&mWorkArea, &spelled, e.old_spl_rnum) == 0, __LINE__);
        out.clear();
        Put(out, FirstOfRun(*l.cntryRnums, spelled.first_cntry_alpha), w.byName, __LINE__);
        if (!(e.name_flags & cNameHolder)) Assert(e.alias_ndx > 0, cFile, __LINE__);
        Put(out, (e.name_flags & cNameHolder) ? e.new_lloc_start : e.alias_ndx, w.locality, __LINE__);
        std::uint32_t city = 0;
        if (std::size_t const cities = l.cntryFirstCityMap->count(e.cntry_lbl); cities != 0) {
            city = cityEntry;
            cityEntry += static_cast<std::uint32_t>(cities);
        }
        l.cntryCityRnums->push_back(e.cntry_lbl);
        Put(out, city, w.city, __LINE__);
        Put(out, e.acc_blk_ofs, w.block, __LINE__);
        Put(out, AccelWord(e), 2, __LINE__);
        Put(out, e.name_flags, w.nameFlags, __LINE__);
        Put(out, e.new_fndr_start, w.finder, __LINE__);
        Put(out, e.new_lloc2_start, w.second, __LINE__);
        WriteFileBytes(-1, out.data(), static_cast<std::uint32_t>(out.size()));
    }
    spelledSize = static_cast<std::uint32_t>(mOutPosition - start);
    mNewHdr.Set32(cSpelledCountries + 4, spelledSize);
}

void Trimmer_t::pack_v2_state_alpha_and_spell_tbls(std::uint32_t& byNameSize, std::uint32_t& spelledSize) {
    byNameSize = spelledSize = 0;
    Lists_t& l = mLists;
    Fail(l.stateRnums && l.stateLlocRnums && l.stateFirstCityMap && l.statePairs && l.statePcodeFndrRnums, __LINE__);
    byNameSize = pack_state_alpha_tbl();
    StartSection(cSpelledStates);
    if (byNameSize == 0) return;
    std::uint32_t const old = mOldHdr.U32(cSpelledStates + 10);
    bool const nameFlags = (old & 0x40) != 0;
    std::vector<std::uint32_t> const& localities = *l.stateLlocRnums;
    std::uint32_t const lastBlock = mV2ScSpell.empty() ? 0 : mV2ScSpell.back().acc_blk_ofs;
    Fail(lastBlock < (1u << 24), __LINE__);
    std::uint32_t const formatSize = mOldHdr.U32(cAddressFormats + 8);
    std::uint32_t const formats =
        (old & 0x100) && formatSize != 0 ? BytesOf(mOldHdr.U32(cAddressFormats + 4) / formatSize) : 0;
    SpelledWidths_t const w{
        .byName = WidthFor(l.stateRnums->size()),
        .locality = WidthFor(nameFlags ? std::max(localities.size(), mV2ScSpell.size()) : localities.size()),
        .city = WidthFor(Count(mNewHdr, cCities)),
        .block = BytesOf(lastBlock),
        .nameFlags = nameFlags ? 1u : 0u,
        .finder = l.statePcodeFndrRnums->empty() ? 0 : WidthFor(Count(mNewHdr, cFinders)),
        .second = 0,
        .format = formats};
    Fail(w.Sum() <= cMaxSpelledRecord, __LINE__);
    auto const start = static_cast<std::uint32_t>(mOutPosition);
    mNewHdr.Set32(cSpelledStates, start);
    mNewHdr.Set16(cSpelledStates + 8, static_cast<std::uint16_t>(w.Sum()));
    mNewHdr.Set32(cSpelledStates + 10,
                  0x26 | (w.block & 3) << 3 | (formats ? 0x100 : 0) | (old & 0x40) | (w.finder ? 0x80 : 0));
    std::uint32_t cityEntry = 1;
    std::vector<std::uint8_t> out;
    for (v2_sc_spell_type const& e : mV2ScSpell) {
        MDB_mdr_ustate_alpha_spl_type spelled{};
        Fail(MDB_mdr_get_state_alpha_spl(&mWorkArea, &spelled, e.old_spl_rnum) == 0, __LINE__);
        out.clear();
        Put(out, FirstOfRun(*l.stateRnums, spelled.first_state_alpha), w.byName, __LINE__);
        if (!(e.name_flags & cNameHolder)) Assert(e.alias_ndx > 0, cFile, __LINE__);
        Put(out, (e.name_flags & cNameHolder) ? e.new_lloc_start : e.alias_ndx, w.locality, __LINE__);
        std::pair<std::uint32_t, std::uint32_t> const key{e.cntry_lbl, e.state_lbl};
        std::uint32_t city = 0;
        if (std::size_t const cities = l.stateFirstCityMap->count(key); cities != 0) {
            city = cityEntry;
            cityEntry += static_cast<std::uint32_t>(cities);
        }
        l.statePairs->push_back(key);
        Put(out, city, w.city, __LINE__);
        Put(out, e.acc_blk_ofs, w.block, __LINE__);
        Put(out, AccelWord(e), 2, __LINE__);
        Put(out, e.name_flags, w.nameFlags, __LINE__);
        Put(out, e.new_fndr_start, w.finder, __LINE__);
        Put(out, e.addr_frmt, w.format, __LINE__);
        WriteFileBytes(-1, out.data(), static_cast<std::uint32_t>(out.size()));
    }
    spelledSize = static_cast<std::uint32_t>(mOutPosition - start);
    mNewHdr.Set32(cSpelledStates + 4, spelledSize);
}

std::uint32_t Trimmer_t::pack_cntry_zone_tbl() {
    std::uint32_t const w = WidthFor(mV2ScSpell.size());
    mNewHdr.Set32(cZones + 8, 2 * w);
    mNewHdr.Set32(cZones + 12, 3);
    std::map<std::uint32_t, std::uint32_t> renumbered;
    for (std::size_t k = 0; k < mV2ScSpell.size(); ++k) {
        renumbered[mV2ScSpell[k].old_spl_rnum] = static_cast<std::uint32_t>(k + 1);
    }
    std::uint32_t const count = mWorkArea.mdr.values.wide_tables[MDB_MDR_CNTRY_ZONES].count;
    std::vector<std::uint8_t> out;
    std::uint32_t written = 0;
    for (std::uint32_t n = 1; n <= count; ++n) {
        MDB_mdr_cntry_zone_type zone{};
        Fail(MDB_mdr_get_cntry_zone(&mWorkArea, n, &zone) == 0, __LINE__);
        auto const first = renumbered.find(zone.zone), second = renumbered.find(zone.spelled_cntry);
        if (first == renumbered.end() || second == renumbered.end()) continue;
        out.clear();
        Put(out, first->second, w, __LINE__);
        Put(out, second->second, w, __LINE__);
        WriteFileBytes(-1, out.data(), static_cast<std::uint32_t>(out.size()));
        written += 2 * w;
    }
    return written;
}

}  // namespace mdr
