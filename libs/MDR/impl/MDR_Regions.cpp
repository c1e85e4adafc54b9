// Which states and countries of the index the kept maps keep, by name and spelled.
#include <algorithm>

#include "MDR_Bytes.h"
#include "MDR_Trimmer.h"
#include "index/MDB_MdrLabels.h"
#include "index/MDB_MdrOpen.h"
#include "index/MDB_MdrRecords.h"

namespace {

constexpr char const* cFile = "libs/MDR/impl/MDR_Regions.cpp";

// Offsets of section descriptors in the header: +0 position, +4 size, +8 size of one record and
// +10 flags. The sections that this file writes count their sizes in bytes.
constexpr std::size_t cStatesByName = 328;
constexpr std::size_t cCountriesByName = 342;
constexpr std::size_t cSpelledStates = 398;
constexpr std::size_t cSpelledCountries = 412;
constexpr std::size_t cCities = 85;
constexpr std::size_t cCountryCities = 356;
constexpr std::size_t cCountryStates = 370;
constexpr std::size_t cStateCities = 384;
constexpr std::size_t cStateLocalities = 300;
constexpr std::size_t cCountryLocalities = 314;
constexpr std::size_t cStateFinders = 540;
constexpr std::size_t cCountryFinders = 554;
// Unlike the offsets above this is no descriptor: the number stored here is itself taken as the
// last entry that the second locality references of countries can reach.
constexpr std::size_t cSecondRangeEnd = 640;
// Stands in the state label of an entry made for a country, which has no state.
constexpr std::uint32_t cNoLabel = 0xFFFFFFFF;

void Fail(bool ok, unsigned short line) {
    mdr::Check(ok, cFile, line);
}

std::uint32_t Count(mdr::Header_t const& h, std::size_t descriptor) {
    std::uint32_t const size = h.U16(descriptor + 8);
    return size == 0 ? 0 : h.U32(descriptor + 4) / size;
}

// The first kept by-name record at or above `start` lies below `end`.
bool KeepsRun(std::vector<std::uint32_t> const& kept, std::uint32_t start, std::uint32_t end) {
    // The list must be ascending, and the run excludes its end. With 2, 5 and 9 kept, a run from 3
    // to 5 keeps nothing, since the first candidate is 5 itself; a run from 3 to 6 keeps 5.
    auto const first = std::lower_bound(kept.begin(), kept.end(), start);
    return first != kept.end() && *first < end;
}

std::uint32_t WidthFor(std::size_t count) {
    std::uint8_t width = 0;
    Fail(mdb_mdr_get_rnum_fld_sz(static_cast<std::uint32_t>(count), &width) == 0, __LINE__);
    return width;
}

// The entries of the city lists name new cities, those of the country-states list kept spelled states: each as wide
// as the reader takes it for the count it may name.
std::uint32_t CityListWidth(mdr::Header_t const& h) {
    // The count comes from the header passed in. The packers pass the new one, so the city
    // section's size and record size must be set there before any of them runs.
    return WidthFor(Count(h, cCities));
}

// Appends the low `width` bytes of `value`, which must fit them.
void Put(std::vector<std::uint8_t>& out, std::uint64_t value, std::uint32_t width, unsigned short line) {
    mdr::PutWidth(out, value, width, cFile, line);
}

// A spelled region's range in a list that the spelled records name by their first entries: from its own first entry
// to the first entry of the next record (kept or not) that names one, or to `end` after the last. Records are read
// forwards once, however many ask.
template <typename Record_t>
class Spans_t {
public:
    using Get_t = int (*)(MDB_mdr_work_area_type*, Record_t*, std::uint32_t);
    // The read function and the pointer to member let one class serve states and countries, and
    // localities and finders alike. The end is exclusive, so callers pass the number of entries
    // plus one. Nothing is read until Of is called.
    Spans_t(MDB_mdr_work_area_type* wa, Get_t get, std::uint32_t Record_t::*reference, std::uint32_t count,
            std::uint64_t end)
        : mWa(wa), mGet(get), mReference(reference), mCount(count), mEnd(end) {}

    // The range of record i, whose reference is `first`: 0 and 0 without one. A later reference below it, or one
    // beyond the end, is an error.
    std::pair<std::uint32_t, std::uint32_t> Of(std::uint32_t i, std::uint32_t first) {
        if (first == 0) return {0, 0};
        // The stored reference stays good for i while it came from a later record. Callers must
        // therefore ask with ascending i. With references 10, 0 and 25 and the end at 41, record 1
        // reads on to record 3 and gets 10 with a count of 15; record 3 then finds no successor
        // and gets 25 with 16.
        if (mAt <= i) {
            mNext = mEnd;
            for (mAt = i + 1; mAt <= mCount; ++mAt) {
                Record_t record{};
                Fail(mGet(mWa, &record, mAt) == 0, __LINE__);
                if (record.*mReference != 0) {
                    mNext = record.*mReference;
                    break;
                }
            }
        }
        // Without this the count below would wrap. Equal references pass and give a count of 0: of
        // two records that start at the same entry, the earlier one gets an empty range.
        Fail(first <= mNext, __LINE__);
        return {first, static_cast<std::uint32_t>(mNext - first)};
    }

private:
    MDB_mdr_work_area_type* mWa;
    Get_t mGet;
    std::uint32_t Record_t::*mReference;
    std::uint32_t mCount;
    std::uint64_t mEnd;
    std::uint32_t mAt = 0;  // The record that gave mNext; beyond the count for the end.
    std::uint64_t mNext = 0;
};

// The name flags of a spelled record: its 6 name bits, 0x80 for a name holder and 0x40 for the default name.
template <typename Record_t>
std::uint8_t NameFlags(Record_t const& record) {
    // For example, language 5 on a name holder that is not the default name gives 0x85. The mask
    // keeps a larger language value from running into the two flags.
    return static_cast<std::uint8_t>((record.language & 0x3F) | (record.name_holder ? 0x80 : 0) |
                                     (record.default_name ? 0x40 : 0));
}

}  // namespace

namespace mdr {

std::uint32_t Trimmer_t::get_feat_city_rnum(std::uint32_t oldCity) const {
    auto const found = mCityRnumMap.find(oldCity);
    // An old city without a new number is an error here, not a 0, so callers may ask only for
    // cities that were kept.
    Assert(found != mCityRnumMap.end(), cFile, __LINE__);
    return found->second;
}

// Collects the kept by-name records first, then the spelled records whose runs still hold one of
// them, and with v2 also fills mV2ScSpell for the postcode places. It returns 0 on success and 1
// on failure, when the lists may be partly filled. The lists are appended to, not cleared.
int Trimmer_t::fill_state_rnum_list(bool v2) {
    if (!mLists.firstLlocRnums || !mLists.stateRnums || !mLists.stateRnums2) return 1;
    std::uint32_t const byName = Count(mOldHdr, cStatesByName);
    for (std::uint32_t i = 1; i <= byName; ++i) {
        MDB_mdr_ustate_alpha_type state{};
        if (MDB_mdr_get_state_alpha(&mWorkArea, &state, i) != 0) return 1;
        // Numbers are added in ascending order, which the binary searches in KeepsRun and
        // FirstOfRun rely on.
        if (have_map(state.map_rnum)) mLists.stateRnums->push_back(i);
    }
    using Spelled_t = MDB_mdr_ustate_alpha_spl_type;
    std::uint32_t const spelled = Count(mOldHdr, cSpelledStates);
    Spans_t<Spelled_t> localities(&mWorkArea, MDB_mdr_get_state_alpha_spl, &Spelled_t::first_state_lloc, spelled,
                                  std::uint64_t{Count(mOldHdr, cStateLocalities)} + 1);
    Spans_t<Spelled_t> finders(&mWorkArea, MDB_mdr_get_state_alpha_spl, &Spelled_t::first_pcode_fndr, spelled,
                               std::uint64_t{Count(mOldHdr, cStateFinders)} + 1);
    // The states and the countries share this list, so a later call with v2 replaces what an
    // earlier one collected.
    if (v2) mV2ScSpell.clear();
    Spelled_t next{};
    if (spelled != 0 && MDB_mdr_get_state_alpha_spl(&mWorkArea, &next, 1) != 0) return 1;
    for (std::uint32_t i = 1; i <= spelled; ++i) {
        // The record must be copied before the next one is read over it. The look ahead is needed
        // because a record names only the start of its run; the end is the start of the next run.
        Spelled_t const record = next;
        if (i < spelled && MDB_mdr_get_state_alpha_spl(&mWorkArea, &next, i + 1) != 0) return 1;
        // The last run has no successor and ends after the last by-name record: with 7 of them the
        // exclusive end is 8.
        std::uint32_t const end = i < spelled ? next.first_state_alpha : byName + 1;
        if (!KeepsRun(*mLists.stateRnums, record.first_state_alpha, end)) continue;
        mLists.stateRnums2->push_back(i);
        // Added together with the number above, so both lists have one element for each kept
        // spelled record, in the same order.
        mLists.firstLlocRnums->push_back(record.first_state_lloc);
        if (!v2) continue;
        auto const [llocStart, llocCount] = localities.Of(i, record.first_state_lloc);
        auto const [fndrStart, fndrCount] = finders.Of(i, record.first_pcode_fndr);
        // For a record that is not a name holder, sec_first_state_lloc is taken as the number of
        // the holder's spelled record, as its use below shows. The country label is left open here
        // and filled in by the lookup further down.
        v2_sc_spell_type entry{.old_spl_rnum = i,
                               .state_lbl = record.lbl,
                               .lloc_start = llocStart,
                               .lloc_cnt = llocCount,
                               .fndr_start = fndrStart,
                               .fndr_cnt = fndrCount,
                               .name_flags = NameFlags(record),
                               .alias_rnum = record.name_holder ? 0 : record.sec_first_state_lloc,
                               .addr_frmt = record.addr_frmt};
        // The country of the state is that of its first kept record by name, which must name the state: by its
        // own label, or for an alias spelling by that of the name holder it is an alias of.
        MDB_mdr_ustate_alpha_type state{};
        auto const first =
            std::lower_bound(mLists.stateRnums->begin(), mLists.stateRnums->end(), record.first_state_alpha);
        // The iterator can be read without a test against the end, because KeepsRun has already
        // found a kept record for the same start.
        if (MDB_mdr_get_state_alpha(&mWorkArea, &state, *first) != 0) return 1;
        std::uint32_t nameLabel = record.lbl;
        if (entry.alias_rnum != 0) {
            Spelled_t holder{};
            // The number comes from the file, so it is checked against the count before it is used
            // to read a record.
            if (entry.alias_rnum > spelled || MDB_mdr_get_state_alpha_spl(&mWorkArea, &holder, entry.alias_rnum) != 0)
                return 1;
            nameLabel = holder.lbl;
        }
        std::uint32_t city = 0, stateLabel = 0;
        // This fills in the entry's country label and gives the state's label for the comparison.
        // A mismatch fails the whole call, so no entry is added under a wrong country.
        if (MDB_mdr_get_city_st_cntry(&mWorkArea, state.map_rnum, state.state_id, &city, &stateLabel, &entry.cntry_lbl,
                                      false) != 0 ||
            stateLabel != nameLabel) {
            return 1;
        }
        mV2ScSpell.push_back(entry);
    }
    return 0;
}

// Works as fill_state_rnum_list does, with a second locality reference for each record. The
// country's label is the record's own, so neither the lookup through a map nor the check of an
// alias is needed.
int Trimmer_t::fill_cntry_rnum_list(bool v2) {
    if (!mLists.firstLlocRnums || !mLists.firstLlocRnums2 || !mLists.cntryRnums || !mLists.cntryRnums2) return 1;
    std::uint32_t const byName = Count(mOldHdr, cCountriesByName);
    for (std::uint32_t i = 1; i <= byName; ++i) {
        MDB_mdr_ucntry_alpha_type country{};
        if (MDB_mdr_get_cntry_alpha(&mWorkArea, &country, i) != 0) return 1;
        if (have_map(country.map_rnum)) mLists.cntryRnums->push_back(i);
    }
    using Spelled_t = MDB_mdr_ucntry_alpha_spl_type;
    std::uint32_t const spelled = Count(mOldHdr, cSpelledCountries);
    Spans_t<Spelled_t> localities(&mWorkArea, MDB_mdr_get_cntry_alpha_spl, &Spelled_t::first_cntry_lloc, spelled,
                                  std::uint64_t{Count(mOldHdr, cCountryLocalities)} + 1);
    // This range is bounded by the number in the header and not by the count of a section.
    Spans_t<Spelled_t> seconds(&mWorkArea, MDB_mdr_get_cntry_alpha_spl, &Spelled_t::second_first_cntry_lloc, spelled,
                               std::uint64_t{mOldHdr.U32(cSecondRangeEnd)} + 1);
    Spans_t<Spelled_t> finders(&mWorkArea, MDB_mdr_get_cntry_alpha_spl, &Spelled_t::first_pcode_fndr, spelled,
                               std::uint64_t{Count(mOldHdr, cCountryFinders)} + 1);
    if (v2) mV2ScSpell.clear();
    Spelled_t next{};
    if (spelled != 0 && MDB_mdr_get_cntry_alpha_spl(&mWorkArea, &next, 1) != 0) return 1;
    for (std::uint32_t i = 1; i <= spelled; ++i) {
        Spelled_t const record = next;
        if (i < spelled && MDB_mdr_get_cntry_alpha_spl(&mWorkArea, &next, i + 1) != 0) return 1;
        std::uint32_t const end = i < spelled ? next.first_cntry_alpha : byName + 1;
        if (!KeepsRun(*mLists.cntryRnums, record.first_cntry_alpha, end)) continue;
        mLists.cntryRnums2->push_back(i);
        // The three lists grow together, one element for each kept spelled country, and stay
        // parallel even where a reference is 0.
        mLists.firstLlocRnums->push_back(record.first_cntry_lloc);
        mLists.firstLlocRnums2->push_back(record.second_first_cntry_lloc);
        if (!v2) continue;
        auto const [llocStart, llocCount] = localities.Of(i, record.first_cntry_lloc);
        auto const [secondStart, secondCount] = seconds.Of(i, record.second_first_cntry_lloc);
        auto const [fndrStart, fndrCount] = finders.Of(i, record.first_pcode_fndr);
        // Members not named here keep their defaults; among them is the address format, which only
        // the entries of states carry.
        mV2ScSpell.push_back({.old_spl_rnum = i,
                              .state_lbl = cNoLabel,
                              .cntry_lbl = record.lbl,
                              .lloc_start = llocStart,
                              .lloc_cnt = llocCount,
                              .lloc2_start = secondStart,
                              .lloc2_cnt = secondCount,
                              .fndr_start = fndrStart,
                              .fndr_cnt = fndrCount,
                              .name_flags = NameFlags(record),
                              .alias_rnum = record.name_holder ? 0 : record.sec_first_cntry_lloc});
    }
    return 0;
}

}  // namespace mdr

namespace {

// Writes, for each key in order, the values of `map` under it, in the order they were added.
template <typename Key_t>
std::uint32_t WriteLists(mdr::Trimmer_t& trimmer, std::vector<Key_t> const& keys,
                         std::multimap<Key_t, std::uint32_t> const& map, std::uint32_t width) {
    // The spelled records refer to these lists by entry number, counted from 1, so the keys must
    // come in the order in which those records were made. With 2, 0 and 3 values under three keys
    // and a width of 2, this writes 10 bytes, and the third key's values begin at entry 3. A
    // repeated key writes its values again, just as the packers count them again.
    std::vector<std::uint8_t> out;
    for (Key_t const& key : keys) {
        auto const [from, to] = map.equal_range(key);
        for (auto at = from; at != to; ++at) {
            Put(out, at->second, width, __LINE__);
        }
    }
    if (!out.empty()) trimmer.WriteFileBytes(-1, out.data(), static_cast<std::uint32_t>(out.size()));
    return static_cast<std::uint32_t>(out.size());
}

}  // namespace

namespace mdr {

// Must run after pack_state_alpha_tbls, which fills statePairs in the order of the spelled records
// and gives them the entry numbers that this list must match.
std::uint32_t Trimmer_t::pack_state_city_tbl() {
    StartSection(cStateCities);
    if (mNoStates) return 0;
    Fail(mLists.statePairs && mLists.stateFirstCityMap, __LINE__);
    std::uint32_t const width = CityListWidth(mNewHdr);
    mNewHdr.Set16(cStateCities + 8, static_cast<std::uint16_t>(width));
    // The flag 0x4 of the spelled states says that their records name a first entry in this list.
    // The other flags are kept.
    mNewHdr.Set32(cSpelledStates + 10, mNewHdr.U32(cSpelledStates + 10) | 0x4);
    std::uint32_t const bytes = WriteLists(*this, *mLists.statePairs, *mLists.stateFirstCityMap, width);
    mNewHdr.Set32(cStateCities + 4, bytes);
    return bytes;
}

// Must run after pack_cntry_alpha_tbls, which collects the keys and numbers the entries.
std::uint32_t Trimmer_t::pack_cntry_city_tbl() {
    StartSection(cCountryCities);
    if (mNoCountries) return 0;
    Fail(mLists.cntryCityRnums && mLists.cntryFirstCityMap, __LINE__);
    std::uint32_t const width = CityListWidth(mNewHdr);
    mNewHdr.Set16(cCountryCities + 8, static_cast<std::uint16_t>(width));
    mNewHdr.Set32(cSpelledCountries + 10, mNewHdr.U32(cSpelledCountries + 10) | 0x4);
    // Despite its name, cntryCityRnums holds the labels of the written spelled countries in record
    // order, which is why it can serve as the keys here and in pack_cntry_state_tbl.
    std::uint32_t const bytes = WriteLists(*this, *mLists.cntryCityRnums, *mLists.cntryFirstCityMap, width);
    mNewHdr.Set32(cCountryCities + 4, bytes);
    return bytes;
}

// The entries are new numbers of spelled states, which pack_state_alpha_tbls enters under their
// country, while the keys come from pack_cntry_alpha_tbls; both must have run. Without either
// states or countries the section stays empty.
std::uint32_t Trimmer_t::pack_cntry_state_tbl() {
    StartSection(cCountryStates);
    if (mNoCountries || mNoStates) return 0;
    Fail(mLists.cntryCityRnums && mLists.cntryStateMap && mLists.stateRnums2, __LINE__);
    // State numbers run from 1 to this count, so its width fits each of them.
    std::uint32_t const width = WidthFor(mLists.stateRnums2->size());
    mNewHdr.Set16(cCountryStates + 8, static_cast<std::uint16_t>(width));
    mNewHdr.Set32(cSpelledCountries + 10, mNewHdr.U32(cSpelledCountries + 10) | 0x8);
    std::uint32_t const bytes = WriteLists(*this, *mLists.cntryCityRnums, *mLists.cntryStateMap, width);
    mNewHdr.Set32(cCountryStates + 4, bytes);
    return bytes;
}

}  // namespace mdr

namespace {

// In the three bytes written for a label, the low 22 bits hold the label and the top bit marks the
// start of a run.
constexpr std::uint32_t cLabelBits = 0x3FFFFF;
constexpr std::uint32_t cRunStart = 0x800000;
// Set in a region reference to say that the number is a country's and not a state's.
constexpr std::uint16_t cCountryRef = 0x4000;

// The labels of a region of a map, as the reader resolves a region reference of it.
std::pair<std::uint32_t, std::uint32_t> RegionLabels(MDB_mdr_work_area_type* wa, std::uint32_t map,
                                                     std::uint32_t region, unsigned short line) {
    std::uint32_t city = 0, state = 0, country = 0;
    Fail(MDB_mdr_get_city_st_cntry(wa, map, region, &city, &state, &country, false) == 0, line);
    // The state comes first in this pair; the keys built in pack_state_alpha_tbls have the country
    // first.
    return {state, country};
}

// The first kept by-name record of a run that starts at old record `start`, as a new number.
std::uint32_t FirstOfRun(std::vector<std::uint32_t> const& kept, std::uint32_t start) {
    // With 2, 5 and 9 kept, a run that starts at 4 gives 2, the place of 5 counted from 1. The end
    // of the run is not tested, since only spelled records whose run keeps something are asked
    // for.
    auto const first = std::lower_bound(kept.begin(), kept.end(), start);
    Fail(first != kept.end(), __LINE__);
    return static_cast<std::uint32_t>(first - kept.begin() + 1);
}

// The new number of the first kept locality not below `old`, searching on from `cursor`; 0 for none.
std::uint32_t NextLocality(std::vector<std::uint32_t> const& kept, std::size_t& cursor, std::uint32_t old) {
    // A record without a locality must not move the cursor. Otherwise the cursor only goes
    // forward, so references have to come in ascending order. With 3, 8 and 12 kept, old 5 gives
    // 2, and old 8 after it gives 2 again; Held_t resolves such pairs.
    if (old == 0) return 0;
    while (cursor < kept.size() && kept[cursor] < old) ++cursor;
    return cursor < kept.size() ? static_cast<std::uint32_t>(cursor + 1) : 0;
}

// The width of accelerator positions into the table of the locality section written last: none without entries.
std::uint32_t AccelWidth(std::vector<std::uint32_t> const& counts) {
    if (counts.empty()) return 0;
    std::uint64_t last = 1;
    // Positions count from 1, and the highest one is where the last region starts, so its own
    // count is left out: counts of 3, 4 and 2 give starts of 1, 4 and 8.
    for (std::size_t k = 0; k + 1 < counts.size(); ++k) last += counts[k];
    // The flags keep the width in two bits.
    Fail(last < (std::uint64_t{1} << 24), __LINE__);
    return mdr::BytesOf(last);
}

// Runs the scheme that both spelled packers share: the record held back gives up its locality to a successor that
// starts at the same one, and counts as a region of the locality table otherwise.
class Held_t {
public:
    // The counts are held by reference and must outlive this object.
    Held_t(std::vector<std::uint32_t> const& accCounts, bool accelerate) : mCounts(accCounts), mAccel(accelerate) {}

    // Takes the next record, with its locality set; gives the record to write before it, if any.
    std::optional<mdr::Trimmer_t::pckd_alpha_spl_type> Next(mdr::Trimmer_t::pckd_alpha_spl_type record) {
        // A record can be written only once its successor is known, so each call gives back the
        // previous one. For localities 2, 2 and 5, the first record is cleared to 0, the second
        // keeps 2 with position 1, and the third gets 5 with position 1 plus the first count.
        std::optional<mdr::Trimmer_t::pckd_alpha_spl_type> out = mHeld;
        if (out) {
            if (out->first_lloc == record.first_lloc) {
                out->first_lloc = 0;
                out->accel_start = 0;
            } else if (out->first_lloc != 0) {
                // Only a record that keeps its locality takes up an element of the counts; one
                // without a locality, or one that gave it up, does not.
                ++mRegions;
            }
        }
        // Bounds the loop below, which reads the first mRegions counts.
        mdr::Assert(mRegions <= mCounts.size(), cFile, __LINE__);
        if (record.first_lloc != 0 && mAccel) {
            std::uint64_t at = 1;
            for (std::size_t k = 0; k < mRegions; ++k) at += mCounts[k];
            record.accel_start = static_cast<std::uint32_t>(at);
        }
        mHeld = record;
        return out;
    }
    // Next never gives back the final record, so callers must write this one after their loop. It
    // is empty if there were no records.
    std::optional<mdr::Trimmer_t::pckd_alpha_spl_type> Last() const { return mHeld; }

private:
    std::vector<std::uint32_t> const& mCounts;
    bool mAccel;
    std::size_t mRegions = 0;
    std::optional<mdr::Trimmer_t::pckd_alpha_spl_type> mHeld;
};

}  // namespace

namespace mdr {

// Rewrites the kept by-name records under new map numbers, while the state and country numbers
// within a map stay as they are. It leaves the descriptor's flags alone.
std::uint32_t Trimmer_t::pack_state_alpha_tbl() {
    Fail(mLists.stateRnums.has_value(), __LINE__);
    auto const start = static_cast<std::uint32_t>(mOutPosition);
    std::uint32_t const mapWidth = NewMapWidth();
    mNewHdr.Set32(cStatesByName, start);
    // Map, state, country and the label with its run mark: what the reader takes.
    mNewHdr.Set16(cStatesByName + 8, static_cast<std::uint16_t>(mapWidth + 7));
    // No labels have been seen yet, so the first record starts a run unless both its labels are 0.
    std::pair<std::uint32_t, std::uint32_t> previous{0, 0};
    std::vector<std::uint8_t> out;
    for (std::uint32_t old : *mLists.stateRnums) {
        MDB_mdr_ustate_alpha_type state{};
        Fail(MDB_mdr_get_state_alpha(&mWorkArea, &state, old) == 0, __LINE__);
        auto const labels = RegionLabels(&mWorkArea, state.map_rnum, state.state_id, __LINE__);
        std::uint32_t label = state.lbl_id & cLabelBits;
        // Runs are marked afresh, because the record that began a run in the source may have been
        // dropped.
        if (labels != previous) label |= cRunStart;
        previous = labels;
        out.clear();
        Put(out, NewMapNumber(state.map_rnum), mapWidth, __LINE__);
        Put(out, state.state_id, 2, __LINE__);
        Put(out, state.cntry_id, 2, __LINE__);
        Put(out, label, 3, __LINE__);
        WriteFileBytes(-1, out.data(), static_cast<std::uint32_t>(out.size()));
    }
    auto const size = static_cast<std::uint32_t>(mOutPosition - start);
    mNewHdr.Set32(cStatesByName + 4, size);
    return size;
}

std::uint32_t Trimmer_t::pack_cntry_alpha_tbl() {
    Fail(mLists.cntryRnums.has_value(), __LINE__);
    auto const start = static_cast<std::uint32_t>(mOutPosition);
    std::uint32_t const mapWidth = NewMapWidth();
    mNewHdr.Set32(cCountriesByName, start);
    // The five bytes after the map number are the country number in two and the label in three.
    mNewHdr.Set16(cCountriesByName + 8, static_cast<std::uint16_t>(mapWidth + 5));
    std::uint32_t previous = 0;
    std::vector<std::uint8_t> out;
    for (std::uint32_t old : *mLists.cntryRnums) {
        MDB_mdr_ucntry_alpha_type country{};
        Fail(MDB_mdr_get_cntry_alpha(&mWorkArea, &country, old) == 0, __LINE__);
        // The country number alone would be looked up as a state, so the country bit is added;
        // only the country's label is used.
        std::uint32_t const labelOf =
            RegionLabels(&mWorkArea, country.map_rnum, country.cntry_id | cCountryRef, __LINE__).second;
        std::uint32_t label = country.lbl_id & cLabelBits;
        if (labelOf != previous) label |= cRunStart;
        previous = labelOf;
        out.clear();
        Put(out, NewMapNumber(country.map_rnum), mapWidth, __LINE__);
        Put(out, country.cntry_id, 2, __LINE__);
        Put(out, label, 3, __LINE__);
        WriteFileBytes(-1, out.data(), static_cast<std::uint32_t>(out.size()));
    }
    auto const size = static_cast<std::uint32_t>(mOutPosition - start);
    mNewHdr.Set32(cCountriesByName + 4, size);
    return size;
}

// Writes the fields in the fixed order that the descriptors' flags imply. A field of width 0 takes
// no bytes, so each record is as long as the sum of the widths, which the packers set as the
// record size.
std::uint32_t Trimmer_t::write_cntry_alpha_spl_records(std::vector<pckd_alpha_spl_type> const& records,
                                                       alpha_spl_widths_type const& widths) {
    std::vector<std::uint8_t> out;
    for (pckd_alpha_spl_type const& r : records) {
        Put(out, r.first_alpha, widths.alpha, __LINE__);
        Put(out, r.first_lloc, widths.lloc, __LINE__);
        Put(out, r.first_city, widths.city, __LINE__);
        Put(out, r.first_state, widths.state, __LINE__);
        Put(out, r.accel_start, widths.accel, __LINE__);
    }
    if (!out.empty()) WriteFileBytes(-1, out.data(), static_cast<std::uint32_t>(out.size()));
    return static_cast<std::uint32_t>(out.size());
}

std::uint32_t Trimmer_t::write_state_alpha_spl_records(std::vector<pckd_alpha_spl_type> const& records,
                                                       alpha_spl_widths_type const& widths) {
    // A spelled state names no states: its fields are those of a country without that one.
    Assert(widths.state == 0, cFile, __LINE__);
    return write_cntry_alpha_spl_records(records, widths);
}

// Writes the by-name records and then the spelled ones, and on the way collects what later
// sections need: statePairs for the state-cities list and cntryStateMap for the countries. Both
// sizes are 0 if there are no states to write.
void Trimmer_t::pack_state_alpha_tbls(std::uint32_t& byNameSize, std::uint32_t& spelledSize) {
    byNameSize = spelledSize = 0;
    for (std::size_t d : {cStatesByName, cSpelledStates}) {
        StartSection(d);
    }
    if (mNoStates || mOldHdr.U32(cStatesByName + 4) == 0) return;
    Lists_t& l = mLists;
    Fail(l.firstLlocRnums && l.stateRnums && l.stateRnums2 && l.stateFirstCityMap && l.statePairs &&
             l.regionAccCounts && (mNoCountries || l.cntryStateMap),
         __LINE__);
    // The numbers already collected are used if there are any; otherwise they are fetched. The
    // vector is declared out here because the reference below may be bound to it for the rest of
    // the function.
    std::vector<std::uint32_t> fetched;
    if (!l.stateLlocRnums || l.stateLlocRnums->empty()) fetch_rnums(fetched, Rnums_t::stateLocalities, 0);
    std::vector<std::uint32_t> const& localities = fetched.empty() && l.stateLlocRnums ? *l.stateLlocRnums : fetched;
    byNameSize = pack_state_alpha_tbl();

    std::uint32_t const old = mOldHdr.U32(cSpelledStates + 10);
    bool const withLocality = (old & 0x2) != 0;
    alpha_spl_widths_type const widths{.alpha = WidthFor(l.stateRnums->size()),
                                       .lloc = withLocality ? WidthFor(localities.size()) : 0,
                                       .city = CityListWidth(mNewHdr),
                                       .state = 0,
                                       .accel = AccelWidth(*l.regionAccCounts)};
    // The fields written: the first by name, the locality where the source has it, the first of the state-cities
    // list and the accelerator position. No label, language, finder or address format.
    std::uint32_t const flags = (mNewHdr.U32(cSpelledStates + 10) & ~0x1FBu) | (old & 0x2) | 0x4 | widths.accel << 3;
    // Taken only now, since the by-name records written above have moved the output position since
    // the section was first started.
    auto const start = static_cast<std::uint32_t>(mOutPosition);
    mNewHdr.Set32(cSpelledStates, start);
    mNewHdr.Set16(cSpelledStates + 8, static_cast<std::uint16_t>(widths.Sum()));
    mNewHdr.Set32(cSpelledStates + 10, flags);
    Held_t held(*l.regionAccCounts, !mMultiByteSort);
    std::size_t cursor = 0;
    // Entries count from 1, so that a first city of 0 can mean that the state has none.
    std::uint32_t cityEntry = 1;
    for (std::size_t k = 0; k < l.stateRnums2->size(); ++k) {
        auto const n = static_cast<std::uint32_t>(k + 1);
        MDB_mdr_ustate_alpha_spl_type spelled{};
        Fail(MDB_mdr_get_state_alpha_spl(&mWorkArea, &spelled, (*l.stateRnums2)[k]) == 0, __LINE__);
        pckd_alpha_spl_type record;
        record.first_alpha = FirstOfRun(*l.stateRnums, spelled.first_state_alpha);
        if (withLocality) record.first_lloc = NextLocality(localities, cursor, spelled.first_state_lloc);
        MDB_mdr_ustate_alpha_type state{};
        // The country is looked up through the first record of the source's run, whether or not
        // its map is kept; the label does not depend on the renumbering.
        Assert(MDB_mdr_get_state_alpha(&mWorkArea, &state, spelled.first_state_alpha) == 0, cFile, __LINE__);
        std::uint32_t city = 0, stateLabel = 0, country = 0;
        Assert(MDB_mdr_get_city_st_cntry(&mWorkArea, state.map_rnum, state.state_id, &city, &stateLabel, &country,
                                         false) == 0,
               cFile, __LINE__);
        std::pair<std::uint32_t, std::uint32_t> const key{country, spelled.lbl};
        // The counter moves by exactly the number of values that WriteLists will write for this
        // key. A state without cities names no entry and moves nothing.
        if (std::size_t const cities = l.stateFirstCityMap->count(key); cities != 0) {
            record.first_city = cityEntry;
            cityEntry += static_cast<std::uint32_t>(cities);
        }
        // Added for states without cities too, so the pairs stay parallel to the spelled records.
        l.statePairs->push_back(key);
        // Here n is the state's new number. The numbers are inserted in ascending order, and the
        // list under each country keeps that order.
        if (!mNoCountries) l.cntryStateMap->insert({country, n});
        // What is written here is the record before this one; the last is still held when the loop
        // ends and is written after it.
        if (auto const ready = held.Next(record)) write_state_alpha_spl_records({*ready}, widths);
    }
    if (auto const last = held.Last()) write_state_alpha_spl_records({*last}, widths);
    spelledSize = static_cast<std::uint32_t>(mOutPosition - start);
    mNewHdr.Set32(cSpelledStates + 4, spelledSize);
}

// Must run after pack_state_alpha_tbls if states are kept: the number of states under each
// country, from which the first state entries are worked out, comes from there.
void Trimmer_t::pack_cntry_alpha_tbls(std::uint32_t& byNameSize, std::uint32_t& spelledSize) {
    byNameSize = spelledSize = 0;
    for (std::size_t d : {cCountriesByName, cSpelledCountries}) {
        StartSection(d);
    }
    if (mNoCountries || mOldHdr.U32(cSpelledCountries + 4) == 0) return;
    Lists_t& l = mLists;
    Fail(l.firstLlocRnums && l.firstLlocRnums2 && l.cntryRnums && l.cntryRnums2 && l.cntryCityRnums &&
             l.cntryFirstCityMap && l.regionAccCounts && (mNoStates || (l.cntryStateMap && l.stateRnums2)),
         __LINE__);
    std::vector<std::uint32_t> fetched;
    if (!l.cntryLlocRnums || l.cntryLlocRnums->empty()) fetch_rnums(fetched, Rnums_t::countryLocalities, 0);
    std::vector<std::uint32_t> const& localities = fetched.empty() && l.cntryLlocRnums ? *l.cntryLlocRnums : fetched;
    byNameSize = pack_cntry_alpha_tbl();

    std::uint32_t const old = mOldHdr.U32(cSpelledCountries + 10);
    bool const withLocality = (old & 0x2) != 0;
    alpha_spl_widths_type const widths{.alpha = WidthFor(l.cntryRnums->size()),
                                       .lloc = withLocality ? WidthFor(localities.size()) : 0,
                                       .city = CityListWidth(mNewHdr),
                                       .state = mNoStates ? 0 : WidthFor(l.stateRnums2->size()),
                                       .accel = AccelWidth(*l.regionAccCounts)};
    // The mask clears the low ten flags except 0x4, and those of the fields written are set again.
    // The accelerator width goes into the two bits from 0x10 up, one place higher than for states,
    // because 0x8 marks the state field. With localities, states and a width of 2, the low bits
    // are 0x2E.
    std::uint32_t const flags =
        (mNewHdr.U32(cSpelledCountries + 10) & ~0x3FBu) | (old & 0x2) | 0x4 | (mNoStates ? 0 : 0x8) | widths.accel << 4;
    auto const start = static_cast<std::uint32_t>(mOutPosition);
    mNewHdr.Set32(cSpelledCountries, start);
    mNewHdr.Set16(cSpelledCountries + 8, static_cast<std::uint16_t>(widths.Sum()));
    mNewHdr.Set32(cSpelledCountries + 10, flags);
    Held_t held(*l.regionAccCounts, !mMultiByteSort);
    std::size_t cursor = 0;
    // Cities and states are numbered separately, as each number points into a list of its own.
    std::uint32_t cityEntry = 1, stateEntry = 1;
    for (std::uint32_t spelledOld : *l.cntryRnums2) {
        MDB_mdr_ucntry_alpha_spl_type spelled{};
        Fail(MDB_mdr_get_cntry_alpha_spl(&mWorkArea, &spelled, spelledOld) == 0, __LINE__);
        pckd_alpha_spl_type record;
        record.first_alpha = FirstOfRun(*l.cntryRnums, spelled.first_cntry_alpha);
        if (withLocality) record.first_lloc = NextLocality(localities, cursor, spelled.first_cntry_lloc);
        // Cities of countries are found by the country's label alone, not by a pair as for states.
        if (std::size_t const cities = l.cntryFirstCityMap->count(spelled.lbl); cities != 0) {
            record.first_city = cityEntry;
            cityEntry += static_cast<std::uint32_t>(cities);
        }
        if (!mNoStates) {
            // This count must match what pack_cntry_state_tbl writes for the same label, so
            // cntryStateMap must not change between the two calls.
            if (std::size_t const states = l.cntryStateMap->count(spelled.lbl); states != 0) {
                record.first_state = stateEntry;
                stateEntry += static_cast<std::uint32_t>(states);
            }
        }
        // Added for each written record, even one with neither cities nor states; the order of
        // these labels decides that of both country lists.
        l.cntryCityRnums->push_back(spelled.lbl);
        if (auto const ready = held.Next(record)) write_cntry_alpha_spl_records({*ready}, widths);
    }
    if (auto const last = held.Last()) write_cntry_alpha_spl_records({*last}, widths);
    spelledSize = static_cast<std::uint32_t>(mOutPosition - start);
    mNewHdr.Set32(cSpelledCountries + 4, spelledSize);
}

}  // namespace mdr
