// Opening a search index.
#include "index/MDB_MdrOpen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "MPB_FileHooks.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "impl/bits/MDB_HeaderBytes.h"
#include "impl/index/MDB_MdrRecord.h"

namespace {

using mdb::U16;
using mdb::U32;

constexpr std::uint32_t cNameLength = 10;
constexpr std::uint32_t cSortIds = 21;  // Code page and two sort ids, read above this header length.
constexpr std::int32_t cSortIdGate = 28;
constexpr std::int32_t cShortHeader = 700;  // Ends after the word at 616.
constexpr std::uint32_t cLateDescriptors = 620;
constexpr std::uint32_t cStreetFlag = 0x4000;
constexpr std::uint32_t cLocalityBits = 0x38;
constexpr std::uint32_t cSurveyBytes = 80;  // Five descriptors of 14 bytes, and room.
constexpr std::uint32_t cSurveyMaxLength = 82;

enum class Form_t : std::uint8_t { table, list, groups, labels, accelerators, tokens, wide, word, survey };

enum Word_t : std::uint8_t { cWord616, cDelimiters, cRangeEnd };

// One descriptor of the header: where it lies, its form and where it goes.
struct Descriptor_t {
    std::uint16_t at;
    Form_t form;
    std::uint8_t slot;
};

constexpr std::uint32_t Size(Form_t form) {
    switch (form) {
        case Form_t::table:
        case Form_t::list: return 14;
        case Form_t::groups:
        case Form_t::accelerators: return 12;
        case Form_t::labels: return 9;
        case Form_t::tokens: return 22;
        case Form_t::wide: return 16;
        case Form_t::word: return 4;
        case Form_t::survey: return 8;
    }
    return 0;
}

constexpr Descriptor_t cHeader[] = {
    {29, Form_t::table, MDB_MDR_MAPS},
    {43, Form_t::list, 0},
    {57, Form_t::list, 1},
    {71, Form_t::list, 2},
    {85, Form_t::table, MDB_MDR_CITIES},
    {99, Form_t::table, MDB_MDR_POSTCODES},
    {113, Form_t::table, MDB_MDR_STREETS},
    {127, Form_t::table, MDB_MDR_STREET_INDEX},
    {141, Form_t::table, MDB_MDR_FEAT_HEADERS},
    {155, Form_t::groups, 0},
    {167, Form_t::table, MDB_MDR_FEATURES},
    {181, Form_t::table, MDB_MDR_FEAT_INDEX},
    {195, Form_t::table, MDB_MDR_STATES},
    {209, Form_t::table, MDB_MDR_COUNTRIES},
    {223, Form_t::labels, 0},
    {232, Form_t::table, MDB_MDR_HUFFMAN},
    {246, Form_t::accelerators, 0},
    {258, Form_t::table, MDB_MDR_FEAT_SUBCLASSES},
    {272, Form_t::table, MDB_MDR_FEAT_LISTS},
    {286, Form_t::table, MDB_MDR_CITY_LLOCS},
    {300, Form_t::table, MDB_MDR_STATE_LLOCS},
    {314, Form_t::table, MDB_MDR_CNTRY_LLOCS},
    {328, Form_t::table, MDB_MDR_STATES_BY_NAME},
    {342, Form_t::table, MDB_MDR_CNTRIES_BY_NAME},
    {356, Form_t::table, MDB_MDR_CNTRY_CITIES},
    {370, Form_t::table, MDB_MDR_CNTRY_STATES},
    {384, Form_t::table, MDB_MDR_STATE_CITIES},
    {398, Form_t::table, MDB_MDR_SPELLED_STATES},
    {412, Form_t::table, MDB_MDR_SPELLED_CNTRIES},
    {426, Form_t::tokens, 0},
    {448, Form_t::tokens, 1},
    {470, Form_t::list, 3},
    {484, Form_t::list, 4},
    {498, Form_t::table, MDB_MDR_FEAT_EXTRAS},
    {512, Form_t::table, MDB_MDR_PCODE_FNDRS},
    {526, Form_t::table, MDB_MDR_PCODE_FNDR_PLACES},
    {540, Form_t::table, MDB_MDR_STATE_PCODE_FNDRS},
    {554, Form_t::table, MDB_MDR_CNTRY_PCODE_FNDRS},
    {568, Form_t::wide, MDB_MDR_PHONES},
    {584, Form_t::wide, MDB_MDR_PHONES_2},
    {600, Form_t::wide, MDB_MDR_JAPAN},
    {616, Form_t::word, cWord616},
    {620, Form_t::word, cDelimiters},
    {624, Form_t::wide, MDB_MDR_ADDR_FORMATS},
    {640, Form_t::word, cRangeEnd},
    {644, Form_t::wide, MDB_MDR_CNTRY_ZONES},
    {660, Form_t::survey, 0},
};

std::uint32_t Count(std::uint32_t size, std::uint32_t recordSize) {
    return recordSize == 0 ? 0 : size / recordSize;
}

MDB_mdr_tbl_type Table(std::uint8_t const* d) {
    MDB_mdr_tbl_type table{U32(d, 0), U32(d, 4), static_cast<std::uint16_t>(U16(d, 8)), U32(d, 10), 0};
    table.count = Count(table.size, table.record_size);
    return table;
}

// Stores one descriptor read from the header.
void Store(MDB_mdr_wa_type::values_type& v, Descriptor_t const& descriptor, std::uint8_t const* d) {
    switch (descriptor.form) {
        case Form_t::table: v.tables[descriptor.slot] = Table(d); break;
        case Form_t::list: {
            MDB_mdr_tbl_type const table = Table(d);
            v.flists[descriptor.slot] = {static_cast<std::int32_t>(table.offset),
                                         static_cast<std::uint16_t>(table.count), table.record_size};
            break;
        }
        case Form_t::groups: v.feat_groups = {U32(d, 0), U32(d, 4), U32(d, 8)}; break;
        case Form_t::accelerators: v.accelerators = {U32(d, 0), U32(d, 4), U32(d, 8)}; break;
        case Form_t::labels:
            v.labels_offset = U32(d, 0);
            v.labels_size = U32(d, 4);
            v.label_coding = d[8];
            break;
        case Form_t::tokens: {
            MDB_mdr_token_tbl_type& tokens = descriptor.slot == 0 ? v.prefixes : v.suffixes;
            tokens.table = Table(d);
            tokens.first_word = U32(d, 14);
            tokens.second_word = U32(d, 18);
            break;
        }
        case Form_t::wide: {
            MDB_mdr_wide_tbl_type table{U32(d, 0), U32(d, 4), U32(d, 8), U32(d, 12), 0};
            if (descriptor.slot == MDB_MDR_PHONES) {
                // Bits: ⌊size × 8 ÷ r⌋ without overflow.
                std::uint32_t const r = table.record_size;
                table.count = r == 0 ? 0 : static_cast<std::uint32_t>(std::uint64_t{table.size} * 8 / r);
            } else {
                table.count = Count(table.size, table.record_size);
            }
            v.wide_tables[descriptor.slot] = table;
            break;
        }
        case Form_t::word: {
            std::uint32_t const word = U32(d, 0);
            (descriptor.slot == cWord616      ? v.word616
             : descriptor.slot == cDelimiters ? v.delims_offset
                                              : v.cntry_lloc_range_end) = word;
            break;
        }
        case Form_t::survey: break;
    }
}

// The land-survey block: a length that counts itself and up to five descriptors. Bytes beyond what the length,
// the descriptor's size or the file gives are 0.
int ReadSurvey(MDB_mdr_work_area_type* wa, std::uint32_t offset, std::uint32_t size) {
    std::uint8_t length[2] = {};
    if (size < 2 || mdb_fread(wa->mdr.file, offset, length, 2, nullptr) != 0) return MDB_FAILED;
    std::uint32_t const l = U16(length, 0);
    std::uint32_t want = l >= 2 && l <= cSurveyMaxLength ? l - 2 : cSurveyBytes;
    std::uint64_t const fileSize = wa->mdr.file->Size();
    want = static_cast<std::uint32_t>(
        std::min<std::uint64_t>({want, size - 2u, fileSize > offset + 2ull ? fileSize - offset - 2 : 0}));
    std::uint8_t block[cSurveyBytes] = {};
    if (want != 0 && mdb_fread(wa->mdr.file, std::int64_t{offset} + 2, block, want, nullptr) != 0) return MDB_FAILED;
    for (std::uint32_t k = 0; k < MDB_PLS_LEVELS; ++k) {
        std::uint8_t const* d = block + 14 * k;
        wa->mdr.values.survey[k] = {U32(d, 0), U32(d, 4), static_cast<std::uint16_t>(U16(d, 8)), U32(d, 10)};
    }
    return MDB_DONE;
}

void DeriveWidths(MDB_mdr_wa_type::values_type& v, std::uint16_t at) {
    if (at == 29) v.map_width = mdb::MdrBytesOf(v.tables[MDB_MDR_MAPS].count);
    if (at == 167) {
        v.feat_width = static_cast<std::uint16_t>(mdb::MdrBytesOf(2ull * v.tables[MDB_MDR_FEATURES].count) + 1);
    }
    if (at == 223) v.lbl_width = v.labels_size > 0xFFFFFF ? 4 : 3;
}

// A street flag that the localities' own layout overrides.
void SettleStreetFlag(MDB_mdr_wa_type::values_type& v) {
    std::uint32_t& flags = v.tables[MDB_MDR_STREETS].flags;
    bool const localities = ((v.tables[MDB_MDR_CITY_LLOCS].flags | v.tables[MDB_MDR_STATE_LLOCS].flags |
                              v.tables[MDB_MDR_CNTRY_LLOCS].flags) &
                             cLocalityBits) != 0;
    if ((flags & cStreetFlag) && localities) flags &= ~cStreetFlag;
}

int ReadHeader(MDB_mdr_work_area_type* wa) {
    std::uint8_t common[14] = {};
    if (mdb_fread(wa->mdr.file, 0, common, sizeof common, nullptr) != 0) return MDB_FAILED;
    if (!mdb::HasMagic(common, "MDR") || U16(common, 12) != 1) return MDB_FAILED;
    auto const length = static_cast<std::int16_t>(U16(common, 0));
    auto& v = wa->mdr.values;
    if (length > cSortIdGate) {
        std::uint8_t ids[8] = {};
        if (mdb_fread(wa->mdr.file, cSortIds, ids, sizeof ids, nullptr) != 0) return MDB_FAILED;
        wa->mdr.code_page = static_cast<std::uint16_t>(U16(ids, 0));
        v.sort_id = static_cast<std::uint16_t>(U16(ids, 2));
        v.second_sort_id = static_cast<std::uint16_t>(U16(ids, 4));
    }
    bool settled = false;
    for (Descriptor_t const& descriptor : cHeader) {
        if (descriptor.at >= cLateDescriptors && !settled) {
            SettleStreetFlag(v);
            settled = true;
            if (length == cShortHeader) break;
        }
        std::int32_t const gate = descriptor.at + static_cast<std::int32_t>(Size(descriptor.form)) - 1;
        if (length <= gate) break;
        std::uint8_t d[22] = {};
        if (mdb_fread(wa->mdr.file, descriptor.at, d, Size(descriptor.form), nullptr) != 0) return MDB_FAILED;
        Store(v, descriptor, d);
        DeriveWidths(v, descriptor.at);
        if (descriptor.form == Form_t::survey && U32(d, 4) != 0 && ReadSurvey(wa, U32(d, 0), U32(d, 4)) != MDB_DONE) {
            return MDB_FAILED;
        }
    }
    if (!settled) SettleStreetFlag(v);
    return MDB_DONE;
}

void CopyName(char* to, char const* from) {
    std::size_t const length = from == nullptr ? 0 : strnlen(from, cNameLength);
    if (length != 0) std::memcpy(to, from, length);
    to[length] = 0;
}

}  // namespace

int MDB_mdr_open(MDB_mdr_work_area_type* wa, char const* name, char const* sortName, MDB_user_hndl_type handle) {
    if (wa == nullptr || name == nullptr) return MDB_FAILED;
    if (MDB_fopen_chk(wa->mdr.file)) MDB_mdr_close(wa);
    MDB_init_mdr_work_area(wa);
    wa->mdr.code_page = 0;
    CopyName(wa->values.mdr_name, name);
    CopyName(wa->values.sort_name, sortName);
    wa->user_hndl = std::move(handle);
    int status = mdb_fopen(wa->user_hndl, &wa->mdr.file, (std::string(wa->values.mdr_name) + ".MDR").c_str());
    if (status == MDB_DONE) status = ReadHeader(wa);
    if (status == MDB_DONE && wa->values.sort_name[0] != 0) {
        status = mdr_open_srt_file(wa, (std::string(wa->values.sort_name) + ".SRT").c_str());
    }
    if (status != MDB_DONE) MDB_mdr_close(wa);
    return status;
}

int MDB_mdr_close(MDB_mdr_work_area_type* wa) {
    if (wa == nullptr) return MDB_FAILED;
    mdb_fclose(&wa->mdr.file);
    return mdb_fclose(&wa->srt.file);
}

int MDB_mdr_init_huff_tbl(MDB_mdr_work_area_type* wa) {
    if (wa == nullptr) return MDB_FAILED;
    MDB_mdr_tbl_type const& table = wa->mdr.values.tables[MDB_MDR_HUFFMAN];
    wa->huffman_buffer.clear();
    wa->huffman = {};
    if (table.count == 0) return MDB_DONE;
    std::uint64_t const bytes = std::uint64_t{table.record_size} * table.count;
    if (!MDB_fopen_chk(wa->mdr.file) || bytes > table.size || table.offset + bytes > wa->mdr.file->Size())
        return MDB_FAILED;
    wa->huffman_buffer.resize(static_cast<std::size_t>(bytes));
    auto const size = static_cast<std::uint32_t>(bytes);
    if (mdb_fread(wa->mdr.file, table.offset, wa->huffman_buffer.data(), size, nullptr) != 0 ||
        mdb_parse_huffman_tbl(wa->huffman_buffer.data(), size, &wa->huffman) != MDB_DONE) {
        wa->huffman = {};
        return MDB_FAILED;
    }
    return MDB_DONE;
}

int mdr_open_srt_file(MDB_mdr_work_area_type* wa, char const* name) {
    MDB_init_srt_work_area(&wa->srt);
    int status = mdb_fopen(wa->user_hndl, &wa->srt.file, name);
    if (status == MDB_DONE) {
        status = MDB_open_srt_work_area(&wa->srt, wa->mdr.values.sort_id,
                                        static_cast<std::uint16_t>(wa->mdr.values.second_sort_id & 0x7FFF));
    }
    if (status != MDB_DONE && MDB_fopen_chk(wa->srt.file)) mdb_fclose(&wa->srt.file);
    return status;
}

int mdb_mdr_get_rnum_fld_sz(std::uint32_t count, std::uint8_t* width) {
    *width = mdb::MdrBytesOf(count);
    return MDB_DONE;
}

std::uint8_t mdb_mdr_get_offset_bit_sz(std::uint32_t n) {
    if (n == 0) return 0;
    std::uint32_t const last = n - 1;
    return static_cast<std::uint8_t>(last == 0 ? 1 : 32 - __builtin_clz(last));
}
