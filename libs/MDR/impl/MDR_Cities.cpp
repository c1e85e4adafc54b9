// The postcodes and cities of the kept maps, renumbered, with what the later packers need of the cities.
#include <algorithm>
#include <cstring>

#include "MDR_Bytes.h"
#include "MDR_Trimmer.h"
#include "core/MDB_Collation.h"
#include "index/MDB_MdrLabels.h"
#include "index/MDB_MdrOpen.h"
#include "index/MDB_MdrRecords.h"

namespace {

constexpr char const* cFile = "libs/MDR/impl/MDR_Cities.cpp";

void Fail(bool ok, unsigned short line) {
    mdr::Check(ok, cFile, line);
}

constexpr std::size_t cPostcodes = 99;
constexpr std::size_t cCities = 85;
constexpr std::size_t cFeatureFlags = 177;
constexpr std::uint32_t cLabelBits = 0x3FFFFF;
constexpr std::uint32_t cRunStart = 0x800000;
constexpr std::uint32_t cKeyLength = 2;
constexpr std::uint16_t cNameBuffer = 151;

// Appends the low `width` bytes of `value`, which must fit them.
void Put(std::vector<std::uint8_t>& out, std::uint64_t value, std::uint32_t width, unsigned short line) {
    mdr::PutWidth(out, value, width, cFile, line);
}

}  // namespace

namespace mdr {

std::uint32_t Trimmer_t::NewMapWidth() const {
    std::uint8_t width = 0;
    Fail(mdb_mdr_get_rnum_fld_sz(static_cast<std::uint32_t>(mMapRnumMap.size()), &width) == 0, __LINE__);
    return width;
}

std::uint32_t Trimmer_t::pack_addr_pcode_tbl() {
    std::uint32_t const p = mOldHdr.U32(cPostcodes + 10);
    std::uint32_t const local = (p & 3) + 1;
    std::uint32_t const oldSize = mOldHdr.U16(cPostcodes + 8);
    std::uint32_t const mapWidth = NewMapWidth();
    std::vector<std::uint32_t> kept;
    fetch_rnums(kept, Rnums_t::postcodes, 0);
    auto const start = static_cast<std::uint32_t>(mOutPosition);
    mNewHdr.Set32(cPostcodes, start);
    mNewHdr.Set16(cPostcodes + 8, static_cast<std::uint16_t>(mapWidth + local));
    // The record size comes from the file: it is allocated only for records that are kept, which the section holds.
    if (!kept.empty()) Fail(oldSize >= mOldMapRnumSize + local && oldSize <= mOldHdr.U32(cPostcodes + 4), __LINE__);
    std::vector<std::uint8_t> record(kept.empty() ? 0 : oldSize), out;
    for (std::uint32_t n : kept) {
        ReadFileBytes(mOldHdr.U32(cPostcodes) + std::int64_t{n - 1} * oldSize, record.data(), oldSize);
        out.clear();
        Put(out, NewMapNumber(LoadWidth(record.data(), mOldMapRnumSize)), mapWidth, __LINE__);
        out.insert(out.end(), record.begin() + mOldMapRnumSize, record.begin() + mOldMapRnumSize + local);
        WriteFileBytes(-1, out.data(), static_cast<std::uint32_t>(out.size()));
    }
    auto const size = static_cast<std::uint32_t>(mOutPosition - start);
    mNewHdr.Set32(cPostcodes + 4, size);
    return size;
}

namespace {

// A city record being rebuilt.
struct pckd_add_city_type {
    std::uint32_t map_rnum;
    std::uint32_t city_ndx;
    std::uint32_t lbl;
    std::uint32_t first_lloc;
};

}  // namespace

std::uint32_t Trimmer_t::pack_addr_city_tbl() {
    std::uint32_t const c = mOldHdr.U32(cCities + 10);
    Assert((c & 0x8) != 0, cFile, __LINE__);
    std::vector<std::uint32_t> kept;
    fetch_rnums(kept, Rnums_t::cities, 0);
    // The fields written are the map, the map-local number, the label and the first locality: the flags of the
    // others go, and so does a table number of the source's accelerators.
    std::uint32_t flags = (c | 0x10) & ~(0xCu | 0xE0u | 0x3C00u);
    std::uint32_t const llocWidth = mCityLlocRnumWidth;
    if (llocWidth == 0) flags &= ~0x100u;
    std::uint32_t const mapWidth = NewMapWidth();
    std::uint32_t const local = (c & 3) + 1;
    Assert(mapWidth < 5 && llocWidth < 5, cFile, __LINE__);
    mNewHdr.Set16(cCities + 8, static_cast<std::uint16_t>(mapWidth + local + 3 + llocWidth));
    mCityRnumMap.clear();
    Fail(mLists.firstLlocRnums.has_value(), __LINE__);
    Fail(mNoCountries || mLists.cntryFirstCityMap.has_value(), __LINE__);
    Fail(mNoStates || mLists.stateFirstCityMap.has_value(), __LINE__);
    Fail((c & 0x100) == 0 || mLists.cityLlocRnums.has_value(), __LINE__);
    bool const byNumber = (mNewHdr.U32(cFeatureFlags) & 0x10) != 0;
    bool const hasLocalities = mOldHdr.U32(290) != 0;

    auto const start = static_cast<std::uint32_t>(mOutPosition);
    mNewHdr.Set32(cCities, start);
    std::vector<pckd_add_city_type> pending;
    std::vector<std::uint8_t> out;
    auto const writePending = [&] {
        for (pckd_add_city_type const& r : pending) {
            out.clear();
            Put(out, r.map_rnum, mapWidth, __LINE__);
            Put(out, r.city_ndx, local, __LINE__);
            Put(out, r.lbl, 3, __LINE__);
            Put(out, r.first_lloc, llocWidth, __LINE__);
            WriteFileBytes(-1, out.data(), static_cast<std::uint32_t>(out.size()));
        }
        pending.clear();
    };
    pckd_acc_tbl_t accel;
    char lastKey[cKeyLength + 1] = {};
    std::size_t cursor = 0;
    std::uint32_t previous[3] = {};
    std::uint8_t last = mProgressCb == nullptr ? 0 : GetCompletionPercentage(start);
    for (std::uint32_t j = 1; j <= kept.size(); ++j) {
        std::uint32_t const old = kept[j - 1];
        MDB_mdr_ucity_type city{};
        Fail(MDB_mdr_get_city(&mWorkArea, &city, old) == 0, __LINE__);
        if (hasLocalities) mLists.firstLlocRnums->push_back(city.first_city_lloc);
        pckd_add_city_type record{NewMapNumber(city.map_rnum), city.city_ndx, city.lbl_offset & cLabelBits, 0};
        mCityRnumMap[old] = byNumber ? j : city.city_ndx;
        std::uint32_t labels[3] = {};  // Index label, state, country.
        Fail(MDB_mdr_get_city_st_cntry(&mWorkArea, city.map_rnum, old, &labels[0], &labels[1], &labels[2], true) == 0,
             __LINE__);
        if (!mMultiByteSort) {
            char name[cNameBuffer] = {};
            Fail(MDB_mdr_get_lbl(&mWorkArea, &labels[0], MDB_MDR_LBL_INDEX, name, cNameBuffer, 0x800000) == 0,
                 __LINE__);
            if (j == 1 || mdb_chr_strncmp_lvls(&mWorkArea.srt, name, lastKey, cKeyLength, 0) != 0) {
                std::copy_n(name, cKeyLength, lastKey);
                pckd_acc_type entry;
                std::copy_n(lastKey, cKeyLength, entry.key.begin());
                entry.record = j;
                accel.entries.push_back(entry);
            }
        }
        if ((c & 0x100) && city.first_city_lloc != 0) {
            std::vector<std::uint32_t> const& localities = *mLists.cityLlocRnums;
            while (cursor < localities.size() && localities[cursor] < city.first_city_lloc) ++cursor;
            record.first_lloc = cursor < localities.size() ? static_cast<std::uint32_t>(cursor + 1) : 0;
        }
        if (j == 1 || !std::equal(labels, labels + 3, previous)) {
            record.lbl |= cRunStart;
            if (!mNoCountries) mLists.cntryFirstCityMap->insert({labels[2], j});
            if (!mNoStates) mLists.stateFirstCityMap->insert({{labels[2], labels[1]}, j});
            if (!pending.empty() && pending.front().first_lloc == record.first_lloc) {
                // The previous city has no localities of its own.
                for (pckd_add_city_type& p : pending) {
                    Assert(p.first_lloc == record.first_lloc, cFile, __LINE__);
                    p.first_lloc = 0;
                }
            }
            writePending();
        }
        std::copy(labels, labels + 3, previous);
        pending.push_back(record);
        ReportIfChanged(last);
    }
    writePending();
    if (!accel.entries.empty()) {
        accel.flags = get_acc_flags(static_cast<std::uint32_t>(kept.size()), cKeyLength, cKeyLength);
        mAccTbls.push_back(accel);
        Fail(mAccTbls.size() <= 7, __LINE__);
        flags |= static_cast<std::uint32_t>(mAccTbls.size()) << 5;
    }
    mNewHdr.Set32(cCities + 10, flags);
    auto const size = static_cast<std::uint32_t>(mOutPosition - start);
    mNewHdr.Set32(cCities + 4, size);
    return size;
}

}  // namespace mdr
