// The cities of an index of the second form, and their city localities as one block per city that owns its streets:
// bit fields, each the offset of one of the city's streets within the kept localities of its spelled region.
#include <algorithm>
#include <array>

#include "MDR_Bytes.h"
#include "MDR_Trimmer.h"
#include "core/MDB_Collation.h"
#include "index/MDB_MdrLabels.h"
#include "index/MDB_MdrLocalities.h"
#include "index/MDB_MdrOpen.h"
#include "index/MDB_MdrRecords.h"

namespace {

constexpr char const* cFile = "libs/MDR/impl/MDR_V2Cities.cpp";

void Fail(bool ok, unsigned short line) {
    mdr::Check(ok, cFile, line);
}

constexpr std::size_t cCities = 85;
constexpr std::size_t cFeatures = 167;
constexpr std::size_t cCityLocalities = 286;
constexpr std::size_t cAddressFormats = 624;
constexpr std::uint32_t cRunStart = 0x800000;
constexpr std::uint32_t cLabelBits = 0x3FFFFF;
constexpr std::uint32_t cBlockBits = 8192;
constexpr std::uint16_t cNameBuffer = 151;
constexpr std::uint32_t cIndexPage = 0x800000;
constexpr std::uint32_t cBlockFlags = 0x60000;

std::uint32_t WidthFor(std::uint64_t count) {
    std::uint8_t width = 0;
    Fail(count <= 0xFFFFFFFF && mdb_mdr_get_rnum_fld_sz(static_cast<std::uint32_t>(count), &width) == 0, __LINE__);
    return width;
}

void Put(std::vector<std::uint8_t>& out, std::uint64_t value, std::uint32_t width, unsigned short line) {
    mdr::PutWidth(out, value, width, cFile, line);
}

}  // namespace

namespace mdr {

void Trimmer_t::bit_pack_buffer(std::uint8_t* buffer, std::uint32_t& byteIndex, std::uint32_t& bitsUsed,
                                std::uint32_t width, std::uint32_t value) {
    Assert(width <= 32 && bitsUsed <= 7, cFile, __LINE__);
    if (width == 0) return;
    std::uint64_t const v = (std::uint64_t{value} & ((std::uint64_t{1} << width) - 1)) << bitsUsed;
    std::uint32_t const total = bitsUsed + width;
    if (bitsUsed == 0) buffer[byteIndex] = 0;
    for (std::uint32_t k = 1; k < (total + 7) / 8; ++k) buffer[byteIndex + k] = 0;
    for (std::uint32_t k = 0; k < (total + 7) / 8; ++k)
        buffer[byteIndex + k] |= static_cast<std::uint8_t>(v >> (8 * k));
    byteIndex += total / 8;
    bitsUsed = total % 8;
}

std::uint32_t Trimmer_t::pack_v2_city_and_city_lloc_tbls(std::uint32_t& citySize) {
    citySize = 0;
    std::uint32_t const c = mOldHdr.U32(cCities + 10);
    std::uint32_t const formatSize = mOldHdr.U32(cAddressFormats + 8);
    std::uint32_t const formatWidth =
        (c & 0x2000) && formatSize != 0 ? BytesOf(mOldHdr.U32(cAddressFormats + 4) / formatSize) : 0;
    std::uint32_t const keyLength = get_acc_elem_cnt_needed(mCounts.city);
    std::uint32_t const keyBytes = mMultiByteSort ? 2 * keyLength : keyLength;
    Fail(mNoStates ? mLists.cntryLlocRnums.has_value() : mLists.stateLlocRnums.has_value(), __LINE__);
    std::vector<std::uint32_t> const& regional = mNoStates ? *mLists.cntryLlocRnums : *mLists.stateLlocRnums;
    std::uint8_t const regionKind = mNoStates ? MDB_LLOC_COUNTRIES : MDB_LLOC_STATES;
    std::uint32_t const spelledWidth = WidthFor(mV2ScSpell.size());
    std::uint32_t flags = (c & 3) | 0x10 | (c & 0x200) | 0x400 | 0x800 | (c & 0x1000) | (formatWidth ? 0x2000 : 0);
    std::uint32_t const idWidth = (c & 3) + 1;
    std::uint32_t const idTop = 1u << (8 * idWidth - 1);
    mNewHdr.Set32(cCityLocalities + 10, cBlockFlags);
    mCityRnumMap.clear();
    Fail(mNoCountries || mLists.cntryFirstCityMap.has_value(), __LINE__);
    Fail(mNoStates || mLists.stateFirstCityMap.has_value(), __LINE__);

    // Zone pairs: the label of a zone's second country to that of its first.
    std::multimap<std::uint32_t, std::uint32_t> zones;
    if (!mNoCountries) {
        std::uint32_t const count = mWorkArea.mdr.values.wide_tables[MDB_MDR_CNTRY_ZONES].count;
        for (std::uint32_t n = 1; n <= count; ++n) {
            MDB_mdr_cntry_zone_type zone{};
            MDB_mdr_ucntry_alpha_spl_type first{}, second{};
            Fail(MDB_mdr_get_cntry_zone(&mWorkArea, n, &zone) == 0, __LINE__);
            Fail(MDB_mdr_get_cntry_alpha_spl(&mWorkArea, &first, zone.zone) == 0, __LINE__);
            Fail(MDB_mdr_get_cntry_alpha_spl(&mWorkArea, &second, zone.spelled_cntry) == 0, __LINE__);
            zones.insert({second.lbl, first.lbl});
        }
    }

    std::vector<std::uint32_t> kept;
    fetch_rnums(kept, Rnums_t::cities, 0);
    bool const ownList = !mLists.cityLlocRnums.has_value();
    if (ownList) {
        mLists.cityLlocRnums.emplace();
        fetch_rnums(*mLists.cityLlocRnums, Rnums_t::cityLocalities, 0);
    }
    std::vector<std::uint32_t> const& cityLocalities = *mLists.cityLlocRnums;
    std::uint32_t const oldCities = mWorkArea.mdr.values.tables[MDB_MDR_CITIES].count;
    std::uint32_t const oldCityLocalities = mWorkArea.mdr.values.tables[MDB_MDR_CITY_LLOCS].count;
    bool const byNumber = (mNewHdr.U32(cFeatures + 10) & 0x10) != 0;

    std::uint8_t last = mProgressCb == nullptr ? 0 : GetCompletionPercentage(mOutPosition);
    std::uint32_t written = 0;  // Of the city localities.
    std::array<std::uint8_t, cBlockBits / 8 + 8> block{};
    std::uint32_t byteIndex = 0, bitsUsed = 0;
    auto const writeBlock = [&](std::uint32_t bytes) {
        if (bytes == 0) return;
        WriteFileBytes(-1, block.data(), bytes);
        written += bytes;
    };
    // The next city, in old order, whose source record starts a run, owns its streets and has city localities.
    std::uint32_t nextOwner = 0;
    std::uint64_t nextOwnerStart = 0;
    auto const rangeEnd = [&](std::uint32_t old) {
        if (nextOwner <= old) {
            nextOwnerStart = std::uint64_t{oldCityLocalities} + 1;
            for (nextOwner = old + 1; nextOwner <= oldCities; ++nextOwner) {
                MDB_mdr_ucity_type next{};
                Fail(MDB_mdr_get_city(&mWorkArea, &next, nextOwner) == 0, __LINE__);
                if ((next.lbl_offset & cRunStart) && next.primary && next.first_city_lloc != 0) {
                    nextOwnerStart = next.first_city_lloc;
                    break;
                }
            }
        }
        return nextOwnerStart;
    };

    std::vector<v2_city_type> cities;
    pckd_acc_tbl_t accel;
    char lastKey[cNameBuffer] = {};
    std::size_t cursor = 0;
    struct RunStart_t {
        std::array<std::uint32_t, 3> labels;
        std::uint8_t nameFlags, owner;
    };
    std::optional<RunStart_t> run;
    for (std::uint32_t k = 1; k <= kept.size(); ++k) {
        std::uint32_t const old = kept[k - 1];
        MDB_mdr_ucity_type city{};
        Fail(MDB_mdr_get_city(&mWorkArea, &city, old) == 0, __LINE__);
        mCityRnumMap[old] = byNumber ? k : city.city_ndx;
        std::array<std::uint32_t, 3> labels{};  // City, state, country.
        if (city.index_flag) {
            Fail(MDB_mdr_get_city_st_cntry(&mWorkArea, city.map_rnum, city.city_ndx, &labels[0], &labels[1], &labels[2],
                                           false) == 0,
                 __LINE__);
            labels[0] = city.lbl != MDB_MDR_NO_LABEL ? city.lbl : city.lbl_offset & cLabelBits;
        } else {
            Fail(MDB_mdr_get_city_st_cntry(&mWorkArea, city.map_rnum, old, &labels[0], &labels[1], &labels[2], true) ==
                     0,
                 __LINE__);
        }
        v2_city_type record{.map_rnum = NewMapNumber(city.map_rnum),
                            .old_rnum = old,
                            .city_id = city.city_ndx | (city.index_flag ? idTop : 0),
                            .lbl = city.lbl_offset & cLabelBits,
                            .name_flags = city.flag_byte,
                            .owner = city.primary,
                            .second_flag = city.second_flag,
                            .addr_frmt = city.addr_frmt};
        Assert(record.name_flags < 64, cFile, __LINE__);
        if (run && run->labels == labels && run->nameFlags == city.flag_byte && run->owner == city.primary) {
            Fail(!cities.empty(), __LINE__);
            record.spelled = cities.back().spelled;
            record.locality = cities.back().locality;
            cities.push_back(record);
            ReportIfChanged(last);
            continue;
        }
        run = RunStart_t{labels, city.flag_byte, city.primary};
        record.lbl |= cRunStart;
        if (!mNoCountries) {
            mLists.cntryFirstCityMap->insert({labels[2], k});
            auto const [from, to] = zones.equal_range(labels[2]);
            for (auto at = from; at != to; ++at) mLists.cntryFirstCityMap->insert({at->second, k});
        }
        if (!mNoStates) mLists.stateFirstCityMap->insert({{labels[2], labels[1]}, k});
        if (!mMultiByteSort) {
            char name[cNameBuffer] = {};
            Fail(MDB_mdr_get_lbl(&mWorkArea, &labels[0], MDB_MDR_LBL_INDEX, name, cNameBuffer, cIndexPage) == 0,
                 __LINE__);
            if (accel.entries.empty() || mdb_chr_strncmp_lvls(&mWorkArea.srt, name, lastKey, keyLength, 0) != 0) {
                std::fill(std::begin(lastKey), std::end(lastKey), '\0');
                std::copy_n(name, keyBytes, lastKey);
                pckd_acc_type entry;
                std::copy_n(lastKey, keyBytes, entry.key.begin());
                entry.record = k;
                accel.entries.push_back(entry);
            }
        }
        // An owner takes its streets' offsets from the entry of its region.
        std::uint32_t spelled = 0, offsetBits = 0;
        std::optional<std::uint32_t> match;
        if (city.primary && (mNoCountries ? labels[1] != 0 : labels[2] != 0)) match = FindSpelled(labels[1], labels[2]);
        if (match) {
            spelled = *match;
            offsetBits = mV2ScSpell[spelled].lloc_ofs_bits;
        } else {
            Fail(!city.primary || city.first_city_lloc == 0, __LINE__);
        }
        record.spelled = spelled + 1;
        record.locality = city.primary ? written : city.primary_rnum;
        if (city.primary && city.first_city_lloc != 0) {
            v2_sc_spell_type const& entry = mV2ScSpell[spelled];
            std::uint64_t const end = rangeEnd(old);
            while (cursor < cityLocalities.size() && cityLocalities[cursor] < city.first_city_lloc) ++cursor;
            std::uint32_t lastLabel = 0xFFFFFFFF, lastStart = 0;
            for (; cursor < cityLocalities.size() && cityLocalities[cursor] < end; ++cursor) {
                MDB_mdr_ustreet_type reference{}, street{};
                Fail(MDB_mdr_get_city_lloc(&mWorkArea, &reference, cityLocalities[cursor]) == 0, __LINE__);
                Fail(mdb_mdr_get_lloc_rec(&mWorkArea, &street, reference.ref_rnum, regionKind, false, nullptr) == 0,
                     __LINE__);
                if (street.lbl == lastLabel && street.prefix_len == lastStart) continue;
                lastLabel = street.lbl;
                lastStart = street.prefix_len;
                std::uint32_t position = 0;
                Assert(find_old_rnum_idx(regional, reference.ref_rnum, position), cFile, __LINE__);
                Fail(position >= entry.new_lloc_start &&
                         position < std::uint64_t{entry.new_lloc_start} + entry.new_lloc_cnt,
                     __LINE__);
                if (byteIndex * 8 + bitsUsed + offsetBits > cBlockBits) {
                    writeBlock(byteIndex);
                    block[0] = block[byteIndex];
                    byteIndex = 0;
                }
                bit_pack_buffer(block.data(), byteIndex, bitsUsed, offsetBits, position - entry.new_lloc_start);
            }
            writeBlock(byteIndex + (bitsUsed != 0 ? 1 : 0));
            byteIndex = bitsUsed = 0;
        }
        cities.push_back(record);
        ReportIfChanged(last);
    }

    if (!accel.entries.empty()) {
        accel.flags = get_acc_flags(static_cast<std::uint32_t>(kept.size()), keyBytes, keyLength);
        mAccTbls.push_back(accel);
        Fail(mAccTbls.size() <= 7, __LINE__);
        flags |= static_cast<std::uint32_t>(mAccTbls.size()) << 5;
    }
    std::uint32_t const localityWidth = WidthFor(written);
    std::uint32_t const mapWidth = NewMapWidth();
    Assert(mapWidth < 5 && idWidth < 5 && localityWidth < 5 && spelledWidth < 5 && formatWidth < 5, cFile, __LINE__);
    mNewHdr.Set32(cCities + 10, flags);
    std::map<std::uint32_t, std::uint32_t> owners;                // Old number to new.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> others;  // Locality field and old owner.
    auto const cityStart = mOutPosition;
    std::vector<std::uint8_t> out;
    for (std::size_t n = 0; n < cities.size(); ++n) {
        v2_city_type const& r = cities[n];
        out.clear();
        Put(out, r.map_rnum, mapWidth, __LINE__);
        Put(out, r.city_id, idWidth, __LINE__);
        Put(out, r.lbl, 3, __LINE__);
        if (r.owner) {
            owners[r.old_rnum] = static_cast<std::uint32_t>(n + 1);
            Put(out, r.locality, localityWidth, __LINE__);
        } else {
            others.push_back({mOutPosition + out.size(), r.locality});
            Put(out, 0, localityWidth, __LINE__);
        }
        Put(out, r.spelled, spelledWidth, __LINE__);
        if (flags & 0x1000)
            out.push_back(static_cast<std::uint8_t>(r.name_flags | (r.owner ? 0x80 : 0) | (r.second_flag ? 0x40 : 0)));
        Put(out, r.addr_frmt, formatWidth, __LINE__);
        if (n == 0) mNewHdr.Set16(cCities + 8, static_cast<std::uint16_t>(out.size()));
        WriteFileBytes(-1, out.data(), static_cast<std::uint32_t>(out.size()));
        ReportIfChanged(last);
    }
    citySize = static_cast<std::uint32_t>(mOutPosition - cityStart);
    for (auto const& [position, owner] : others) {
        auto const found = owners.find(owner);
        std::vector<std::uint8_t> field;
        // The owner's new number must fit the field, which is as wide as the city localities' size.
        Put(field, found == owners.end() ? 0 : found->second, localityWidth, __LINE__);
        PatchOutput(position, field.data(), localityWidth);
    }
    if (ownList) mLists.cityLlocRnums.reset();
    return written;
}

}  // namespace mdr
