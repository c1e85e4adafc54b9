#include "TRF_Reader.h"

#include <algorithm>

#include "MPB_FileHooks.h"

namespace {

constexpr char const* cFile = "libs/TRF/trf_reader";

void Check(bool ok, char const* message, unsigned short line) {
    trf::RuntimeErrorCheck(ok, message, cFile, line);
}

// Map records hold an offset of 1 to 4 bytes and a u32 map id.
void CheckMapRecordSize(TRF_wa_type const& wa) {
    std::uint32_t const size = wa.values.second_record_size;
    Check(wa.values.second_count == 0 || (size >= 5 && size <= 8), "Invalid map record size in TRF file", __LINE__);
    Check(wa.second_table.size() >= std::uint64_t{size} * wa.values.second_count, "Map table not loaded from TRF file",
          __LINE__);
}

}  // namespace

std::uint32_t trf_pckd_trf_hdr_type::Get(std::uint32_t offset, std::uint32_t width) const {
    std::uint32_t value = 0;
    for (std::uint32_t i = width; i-- > 0;) value = value << 8 | bytes[offset + i];
    return value;
}

void trf_pckd_trf_hdr_type::Set(std::uint32_t offset, std::uint32_t width, std::uint32_t value) {
    for (std::uint32_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

namespace trf {

std::uint32_t ltoh_variable_byte_offset(std::uint8_t const* bytes, std::uint32_t width) {
    Check(width >= 1 && width <= 4, "Invalid size for offset", __LINE__);
    std::uint32_t value = 0;
    for (std::uint32_t i = width; i-- > 0;) value = value << 8 | bytes[i];
    return value;
}

void TRF_Reader_t::ReadHeader(TRF_wa_type& wa, trf_pckd_trf_hdr_type& header) {
    std::uint8_t length[2];
    Check(mdb_fread(wa.file, 0, length, 2, nullptr) == 0, "Failed to get header size from TRF file", __LINE__);
    std::uint32_t const size = std::min<std::uint32_t>(length[0] | length[1] << 8, trf_pckd_trf_hdr_type::cSize);
    header.bytes = {};
    Check(mdb_fread(wa.file, 0, header.bytes.data(), size, nullptr) == 0, "Can't get TRF header from TRF file",
          __LINE__);
}

void TRF_Reader_t::ReadCountryRec(TRF_wa_type& wa, unsigned short index, trf_cntry_tbl_rec_type& record) {
    record.index = index;
    Check(index < wa.values.country_count && trf_get_cntry_rec(&wa, &record) == 0,
          "Failed to get country record from TRF file", __LINE__);
    for (auto& table : record.tables) table.offset -= wa.values.data_offset;
}

void TRF_Reader_t::GetMapIdList(TRF_wa_type const& wa, std::vector<unsigned long>& ids) {
    CheckMapRecordSize(wa);
    std::uint32_t const size = wa.values.second_record_size;
    ids.resize(wa.values.second_count);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ids[i] = ltoh_variable_byte_offset(wa.second_table.data() + i * size + size - 4, 4);
    }
}

unsigned long TRF_Reader_t::GetInfoBytesForMapId(TRF_wa_type& wa, std::vector<unsigned long> const& ids) {
    auto const& v = wa.values;
    if (v.second_count == 0) return 0;
    CheckMapRecordSize(wa);
    std::uint32_t const offsetBits = v.second_record_size * 8 - 32;
    mdb_fbitbuf_tag_type reader;
    Check(mdb_fbitbuf_init(wa.file, v.second_offset, 0, &reader) == 0,
          "Failed to initialize bit buffer while estimating size", __LINE__);
    std::uint64_t sum = 0;
    bool counted = false;
    std::uint32_t previous = 0;
    for (std::uint32_t i = 0; i < v.second_count; ++i) {
        std::uint32_t offset = 0;
        std::uint32_t id = 0;
        Check(mdb_fbitbuf_fetch(&reader, &offset, offsetBits) == 0,
              "Failed to read in info byte offset for map record.", __LINE__);
        Check(mdb_fbitbuf_fetch(&reader, &id, 32) == 0, "Failed to read in map id for map record.", __LINE__);
        Check(offset >= previous && offset <= v.range45, "Map table offsets out of order in TRF file", __LINE__);
        if (counted) sum += offset - previous;
        previous = offset;
        counted = id == 0 || std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    if (counted) sum += v.range45 - previous;
    return static_cast<unsigned long>(sum);
}

void TRF_Reader_t::ReadFileString(mdb_fbitbuf_tag_type* reader, std::string& text, std::uint64_t limit) {
    for (std::uint64_t taken = 0;; ++taken) {
        std::uint32_t c = 0;
        Check(taken < limit && mdb_fbitbuf_fetch(reader, &c, 8) == 0, "Can't get character for label from old trf",
              __LINE__);
        if (c == 0) return;
        text.push_back(static_cast<char>(c));
    }
}

void TRF_Reader_t::ReadVariableLengthRecordNum(mdb_fbitbuf_tag_type* reader, unsigned long count,
                                               unsigned long& value) {
    std::uint32_t raw = 0;
    Check(mdb_fbitbuf_fetch(reader, &raw, 8 * GetRequiredBytes(count)) == 0, "Failed to read in variable sized index",
          __LINE__);
    value = static_cast<unsigned long>(raw) + 1;
}

std::uint32_t TRF_Reader_t::GetRequiredBits(unsigned long n) {
    std::uint32_t bits = 1;
    while (bits < 64 && (n >> bits) != 0) ++bits;
    return bits;
}

std::uint32_t TRF_Reader_t::GetRequiredBytes(unsigned long n) {
    return n < 0x100 ? 1 : n < 0x10000 ? 2 : n < 0x1000000 ? 3 : 4;
}

}  // namespace trf
