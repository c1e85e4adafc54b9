// The size estimate of a trimmed index: sections taken whole, sections scaled by the share of kept maps, and
// sections computed from the kept record counts and the new field widths, with a margin on the middle part.
#include <algorithm>

#include "MDR_Bytes.h"
#include "MDR_Trimmer.h"
#include "index/MDB_MdrJapan.h"
#include "index/MDB_MdrOpen.h"
#include "index/MDB_MdrRecords.h"

namespace {

constexpr char const* cFile = "libs/MDR/impl/MDR_Estimate.cpp";

void Fail(bool ok, unsigned short line) {
    mdr::Check(ok, cFile, line);
}

constexpr std::uint64_t cMax = 0xFFFFFFFF;

std::uint64_t Scaled(double value) {
    return static_cast<std::uint64_t>(std::clamp(value, 0.0, double(cMax)));
}

std::uint64_t ScaledSingle(float value) {
    return value >= 4294967296.0f ? cMax : static_cast<std::uint64_t>(std::max(value, 0.0f));
}

std::uint64_t Ceil8(std::uint64_t bits) {
    return (bits + 7) / 8;
}

// The bytes of a record whose old map and label fields give way to the new map field, as a signed sum that must
// stay a size.
std::uint64_t RecordLess(std::int64_t size, unsigned short line) {
    Fail(size >= 0, line);
    return static_cast<std::uint64_t>(size);
}

// The sections whose sizes, or counts of records, the estimate takes from the header, by the place of their
// descriptor: an offset, then a size.
constexpr std::size_t cEstimatedSections[] = {29,  43,  57,  71,  141, 167, 328, 342, 356, 370, 384, 398,
                                              412, 426, 440, 448, 462, 470, 540, 568, 584, 600, 624, 644};

// A damaged header can give sizes that no file of this size holds, which would pass for a vast index.
void CheckSectionsLieInFile(mdr::Header_t const& header, std::uint64_t fileSize) {
    for (std::size_t const at : cEstimatedSections) {
        std::uint32_t const size = header.U32(at + 4);
        Fail(size == 0 || std::uint64_t{header.U32(at)} + size <= fileSize, __LINE__);
    }
}

}  // namespace

namespace mdr {

void Trimmer_t::est_get_counts() {
    auto const add = [](std::uint32_t& sum, std::uint32_t count) {
        Fail(std::uint64_t{sum} + count <= cMax, __LINE__);
        sum += count;
    };
    mCounts = {};
    for (rnm_info_type const& info : mRnmInfo) {
        add(mCounts.city, info.Count(Rnums_t::cities));
        add(mCounts.pcode, info.Count(Rnums_t::postcodes));
        add(mCounts.street, info.Count(Rnums_t::streets));
        add(mCounts.feat, info.Count(Rnums_t::features));
        add(mCounts.cityLloc, info.Count(Rnums_t::cityLocalities));
        add(mCounts.stateLloc, info.Count(Rnums_t::stateLocalities));
        add(mCounts.cntryLloc, info.Count(Rnums_t::countryLocalities));
        add(mCounts.pcodeFndr, info.Count(Rnums_t::postcodeFinders));
    }
    mCityLlocRnumWidth = BytesOf(mCounts.cityLloc);
    mStateLlocRnumWidth = BytesOf(mCounts.stateLloc);
    mCntryLlocRnumWidth = BytesOf(mCounts.cntryLloc);
}

std::uint32_t Trimmer_t::EstimateSize(std::vector<std::uint32_t> const& mapIds) {
    InitHeaders();
    Assert((mOldHdr.U32(39) & 1) != 0, cFile, __LINE__);
    CheckSectionsLieInFile(mOldHdr, SourceSize());
    pack_map_id_tbl(mapIds, true);
    est_get_counts();
    Header_t const& h = mOldHdr;
    std::uint64_t const n = mapIds.size();
    std::uint64_t a = 668 + 4 * n + std::uint64_t{h.U32(61)} + h.U32(47) + h.U32(75) + h.U32(474);
    a += est_addr_frmt_tbl_sz() + est_city_tbl_sz() + est_pcode_tbl_sz() + est_lloc_tbl_sz() + est_lloc_ndx_sz() +
         est_feat_tbl_sz() + est_feat_ndx_sz() + est_feat_grp_tbl_sz() + est_feat_hdr_tbl_sz() + est_city_lloc_tbl_sz();
    if (!mNoStates) a += est_region_lloc_tbl_sz(300, mCounts.stateLloc);
    if (!mNoCountries) a += est_region_lloc_tbl_sz(314, mCounts.cntryLloc);
    mMapRatio = double(n) / double(mMapCount);
    auto const share = [&](std::size_t at) { return Scaled(double(h.U32(at)) * mMapRatio); };
    if (!mNoStates) a += std::uint64_t{h.U32(402)} + share(332) + share(388);
    if (!mNoCountries) {
        a += std::uint64_t{h.U32(416)} + share(346) + share(648) + share(360);
        if (!mNoStates) a += share(374);
    }
    std::uint64_t result = Scaled(double(a) * (mV2 ? 1.05 : 1.15));
    result += est_feat_flist_tbl_sz() + est_feat_frecs_tbl_sz() + h.U32(430) + h.U32(444) + h.U32(452) + h.U32(466) +
              est_pcode_fndr_sz() + (mNoStates ? 0 : est_region_pcode_tbl_sz()) +
              (mNoCountries ? 0 : est_region_pcode_tbl_sz()) + est_japan_addr_fndr_sz(static_cast<std::uint32_t>(n)) +
              est_phone_num_fndr_sz(static_cast<std::uint32_t>(n));
    return static_cast<std::uint32_t>(std::min(result, cMax));
}

std::uint64_t Trimmer_t::est_addr_frmt_tbl_sz() const {
    return mOldHdr.U32(628);
}

std::uint64_t Trimmer_t::est_city_tbl_sz() const {
    std::uint64_t x = 0;
    if (mV2) {
        auto const& tables = mWorkArea.mdr.values.tables;
        std::uint8_t width = 0;
        std::uint32_t const spelled = tables[mNoStates ? MDB_MDR_SPELLED_CNTRIES : MDB_MDR_SPELLED_STATES].count;
        Fail(mdb_mdr_get_rnum_fld_sz(spelled, &width) == 0, __LINE__);
        x = width;
    }
    return (mNewMapRnumSize + (mOldHdr.U32(95) & 3) + mCityLlocRnumWidth + 4 + x) * std::uint64_t{mCounts.city};
}

std::uint64_t Trimmer_t::est_pcode_tbl_sz() const {
    return (mNewMapRnumSize + (mOldHdr.U32(109) & 3) + 1) * std::uint64_t{mCounts.pcode};
}

namespace {

// The bytes of a street's body: bits 6-8 of the streets flags, 4 when they are 0.
std::uint32_t BodyBytes(std::uint32_t streetFlags) {
    std::uint32_t const body = (streetFlags >> 6) & 7;
    return body == 0 ? 4 : body;
}

}  // namespace

std::uint64_t Trimmer_t::est_lloc_tbl_sz() const {
    if (mV2) return 0;
    std::int64_t const size = std::int64_t{mOldHdr.U16(121)} - mOldMapRnumSize + mNewMapRnumSize - mLblRefSize +
                              (((mOldHdr.U32(123) >> 6) & 7) == 0 ? 4 : 0);
    return RecordLess(size, __LINE__) * mCounts.street;
}

namespace {

// A name index of `count` records: one prefix of `k` bytes and a record number for every b × 1024 records.
std::uint64_t NameIndexSize(std::uint32_t flags, std::uint32_t count) {
    std::uint32_t const b = flags & 0xFF;
    std::uint32_t const k = (flags >> 8) & 0xFF;
    if (b == 0 || count == 0) return 0;
    return (BytesOf(count) + k) * (std::uint64_t{count} / (b * 1024ull) + 1);
}

}  // namespace

std::uint64_t Trimmer_t::est_lloc_ndx_sz() const {
    return mV2 ? 0 : NameIndexSize(mOldHdr.U32(137), mCounts.street);
}

std::uint64_t Trimmer_t::est_city_lloc_tbl_sz() const {
    std::uint32_t const f = mOldHdr.U32(296);
    std::uint32_t const streets = mOldHdr.U32(123);
    std::uint64_t record = 0;
    if (f & 0x800) {
        record = mNewMapRnumSize + 3 + BodyBytes(streets) + ((streets >> 5) & 1);
    } else if (f & 0x20000) {
        record = mOldHdr.U32(304) != 0 ? mStateLlocRnumWidth : mCntryLlocRnumWidth;
    } else {
        record = RecordLess(std::int64_t{mOldHdr.U16(294)} - mOldMapRnumSize + mNewMapRnumSize - mLblRefSize +
                                ((f & 0x38) == 0 ? 4 : 0),
                            __LINE__);
    }
    return record * mCounts.cityLloc;
}

std::uint64_t Trimmer_t::est_region_lloc_tbl_sz(std::size_t descriptor, std::uint32_t count) const {
    std::uint32_t const f = mOldHdr.U32(descriptor + 10);
    std::uint32_t const streets = mOldHdr.U32(123);
    if (f & 0x1000) return (mNewMapRnumSize + 3 + ((streets >> 5) & 1) + BodyBytes(streets)) * std::uint64_t{count};
    std::int64_t const size = std::int64_t{mOldHdr.U16(descriptor + 8)} - mOldMapRnumSize + mNewMapRnumSize -
                              mLblRefSize + ((f & 0x38) == 0 ? 4 : 0);
    return RecordLess(size, __LINE__) * count;
}

std::uint32_t Trimmer_t::get_old_feat_city_cnt() {
    std::uint32_t const headers = mWorkArea.mdr.values.tables[MDB_MDR_FEAT_HEADERS].count;
    if (headers == 0) return 0;
    MDB_mdr_ufeat_hdr_type first{}, second{};
    Fail(MDB_mdr_get_feat_hdr_rec(&mWorkArea, &first, 1) == 0, __LINE__);
    if (first.first_grp != 1) return 0;
    if (headers == 1) return mWorkArea.mdr.values.tables[MDB_MDR_FEATURES].count;
    Fail(MDB_mdr_get_feat_hdr_rec(&mWorkArea, &second, 2) == 0, __LINE__);
    Fail(second.first_grp >= first.first_grp, __LINE__);
    return second.first_grp - first.first_grp;
}

namespace {

// The kept features of the first type, in proportion to the kept features: c × kept ÷ all.
std::uint64_t KeptOfFirstType(std::uint32_t c, std::uint32_t kept, std::uint32_t all) {
    Fail(all != 0, __LINE__);
    return std::uint64_t{c} * kept / all;
}

}  // namespace

std::uint64_t Trimmer_t::est_feat_tbl_sz() {
    std::uint32_t const f = mOldHdr.U32(177);
    std::uint64_t const r = mNewMapRnumSize + 6 + ((f & 1) ? ((f >> 2) & 3) + 2 : 0);
    if (V2WithoutFeatExt() && mCounts.feat != 0) {
        std::uint32_t const all = mWorkArea.mdr.values.tables[MDB_MDR_FEATURES].count;
        return r * KeptOfFirstType(get_old_feat_city_cnt(), mCounts.feat, all);
    }
    return r * mCounts.feat;
}

std::uint64_t Trimmer_t::est_feat_ndx_sz() const {
    return V2WithoutFeatExt() ? 0 : NameIndexSize(mOldHdr.U32(191), mCounts.feat);
}

std::uint64_t Trimmer_t::est_feat_hdr_tbl_sz() {
    if (V2WithoutFeatExt() && mCounts.feat != 0) {
        std::uint32_t const c = get_old_feat_city_cnt();
        std::uint64_t const v = KeptOfFirstType(c, mCounts.feat, mWorkArea.mdr.values.tables[MDB_MDR_FEATURES].count);
        return c > 0 ? BytesOf(v) + 1 : 0;
    }
    std::uint32_t const recordSize = mOldHdr.U16(149);
    std::uint64_t const headers = recordSize == 0 ? 0 : mOldHdr.U32(145) / recordSize;
    return headers * (BytesOf(mCounts.feat) + 1);
}

std::uint64_t Trimmer_t::est_feat_grp_tbl_sz() {
    if (V2WithoutFeatExt() && mCounts.feat != 0) {
        std::uint64_t const v =
            KeptOfFirstType(get_old_feat_city_cnt(), mCounts.feat, mWorkArea.mdr.values.tables[MDB_MDR_FEATURES].count);
        return v * (BytesOf(2 * v) + 1);
    }
    return std::uint64_t{mCounts.feat} * (BytesOf(2ull * mCounts.feat) + 1);
}

std::uint64_t Trimmer_t::est_feat_flist_tbl_sz() const {
    if (V2WithoutFeatExt()) return 0;
    auto const count = [&](std::size_t at) {
        std::uint32_t const r = mOldHdr.U16(at + 8);
        return r == 0 ? 0 : std::uint64_t{mOldHdr.U32(at + 4)} / r;
    };
    return (count(43) + count(57) + count(71)) * (BytesOf(2ull * mCounts.feat) + 1);
}

std::uint64_t Trimmer_t::est_feat_frecs_tbl_sz() const {
    return V2WithoutFeatExt() ? 0 : BytesOf(2ull * mCounts.feat) * mCounts.feat;
}

std::uint64_t Trimmer_t::est_pcode_fndr_sz() const {
    std::uint32_t const recordBits = mOldHdr.U16(548);
    std::uint64_t const places = recordBits == 0 ? 0 : mOldHdr.U32(544) / recordBits;
    std::uint64_t const x = Scaled(double(places) * mMapRatio);
    std::uint32_t const d = BitsOf(mMapCount);
    std::uint32_t const e = BitsOf(mRnmInfo.size());
    Fail(e <= d, __LINE__);
    // Without places there is no place record to narrow, however narrow the source's are.
    std::int64_t const placeBits = x == 0 ? 0 : std::int64_t{e} + mOldHdr.U16(534) - d;
    Fail(placeBits >= 0, __LINE__);
    return Ceil8((BitsOf(x) + 1) * std::uint64_t{mCounts.pcodeFndr}) + Ceil8(std::uint64_t(placeBits) * x);
}

std::uint64_t Trimmer_t::est_region_pcode_tbl_sz() const {
    return Ceil8(std::uint64_t{BitsOf(mCounts.pcodeFndr)} * mCounts.pcodeFndr);
}

std::uint64_t Trimmer_t::est_japan_addr_fndr_sz(std::uint32_t kept) {
    MDB_mdr_japan_addr_sws_type state{};
    if (MDB_mdr_init_japan_addr_sws(&mWorkArea, &state) != 0) return 0;
    std::uint64_t size = mOldHdr.U32(604);
    if (mOldHdr.U16(37) != 0 && mMapCount != 0) {
        std::uint64_t levels = 0;
        for (std::uint32_t k = 0; k < state.level_count && k < state.levels.size(); ++k) {
            MDB_mdr_japan_level_type const& level = state.levels[k];
            Fail(level.size == 0 || std::uint64_t{level.offset} + level.size <= SourceSize(), __LINE__);
            levels += level.size;
        }
        size += ScaledSingle(static_cast<float>(levels) * (static_cast<float>(kept) / static_cast<float>(mMapCount)));
    }
    return size;
}

std::uint64_t Trimmer_t::est_phone_num_fndr_sz(std::uint32_t kept) const {
    std::uint64_t size = mOldHdr.U32(588);
    if (mOldHdr.U16(37) != 0 && mMapCount != 0) {
        size += ScaledSingle((static_cast<float>(kept) / static_cast<float>(mMapCount)) *
                             static_cast<float>(mOldHdr.U32(572)));
    }
    return size;
}

}  // namespace mdr
