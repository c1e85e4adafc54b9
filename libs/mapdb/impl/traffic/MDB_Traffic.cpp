// Opening and closing a traffic location file, and reading its country records.
#include "traffic/MDB_Traffic.h"

#include <algorithm>

#include "MPB_FileHooks.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_HeaderBytes.h"

namespace {

using mdb::U16;
using mdb::U32;

constexpr std::uint32_t cHeaderSize = 73;

// Bytes of an offset whose values reach `range`.
std::uint32_t WidthFor(std::uint32_t range) {
    return range <= 0xFF ? 1 : range <= 0xFFFF ? 2 : range <= 0xFFFFFF ? 3 : 4;
}

struct Reader_t {
    mdb_fbitbuf_tag_type bits;
    int status = 0;

    std::uint32_t Take(std::uint32_t count) {
        std::uint32_t value = 0;
        if (status == MDB_DONE) status = mdb_fbitbuf_fetch(&bits, &value, count);
        return status == MDB_DONE ? value : 0;
    }
};

// The first offset of the country record that starts at `position`, behind its head and coordinates.
int FirstOffset(TRF_wa_type const* wa, std::uint64_t position, std::uint32_t* offset) {
    auto const& v = wa->values;
    std::uint64_t const at = position + (4ull * v.coordinate_bits + 7) / 8 + 3;
    std::uint32_t const width = WidthFor(v.data_size);
    std::uint8_t bytes[4] = {};
    if (at > 0xFFFFFFFFu || mdb_fread(wa->file, static_cast<std::int64_t>(at), bytes, width, nullptr) != 0)
        return MDB_FAILED;
    *offset = U32(bytes, 0);
    return MDB_DONE;
}

}  // namespace

int TRF_open(TRF_wa_type* wa, char const* name, MDB_user_hndl_type handle) {
    if (MDB_fopen_chk(wa->file)) TRF_close(wa);
    TRF_init_work_area(wa);
    if (int const status = standard_fopen(handle, &wa->file, name)) return status;
    // A file that cannot be read is not one without maps: it is closed, so that nobody takes it for one.
    auto const unreadable = [wa](int status) {
        TRF_close(wa);
        TRF_init_work_area(wa);
        return status;
    };
    std::uint8_t length[2];
    if (int const status = mdb_fread(wa->file, 0, length, 2, nullptr)) return unreadable(status);
    std::uint8_t h[cHeaderSize] = {};
    if (int const status = mdb_fread(wa->file, 0, h, std::min<std::uint32_t>(U16(length, 0), cHeaderSize), nullptr)) {
        return unreadable(status);
    }
    if (!mdb::HasMagic(h, "TRF") || U16(h, 12) != 1) return MDB_FAILED;
    auto& v = wa->values;
    v.coordinate_bits = h[21];
    v.value22 = h[22];
    v.data_offset = U32(h, 23);
    v.data_size = U32(h, 27);
    v.value31 = U32(h, 31);
    v.value35 = U32(h, 35);
    v.value39 = static_cast<std::uint16_t>(U16(h, 39));
    v.value41 = U32(h, 41);
    v.range45 = U32(h, 45);
    v.country_offset = U32(h, 49);
    v.country_record_size = static_cast<std::uint16_t>(U16(h, 53));
    v.country_count = static_cast<std::uint16_t>(v.country_record_size == 0 ? 0 : U32(h, 55) / v.country_record_size);
    v.second_offset = U32(h, 59);
    v.second_record_size = static_cast<std::uint16_t>(U16(h, 63));
    v.second_count = static_cast<std::uint16_t>(v.second_record_size == 0 ? 0 : U32(h, 65) / v.second_record_size);
    v.value69 = U32(h, 69);
    if (v.second_record_size == 0) return MDB_DONE;
    std::uint64_t const bytes = std::uint64_t{v.second_record_size} * v.second_count;
    std::int64_t const fileSize = mdb_fseek(wa->file, 0, 2);
    if (fileSize < 0 || v.second_offset + bytes > static_cast<std::uint64_t>(fileSize)) return MDB_FAILED;
    wa->second_table.resize(static_cast<std::size_t>(bytes));
    if (bytes == 0) return MDB_DONE;
    if (int const status =
            mdb_fread(wa->file, v.second_offset, wa->second_table.data(), static_cast<std::uint32_t>(bytes), nullptr)) {
        return unreadable(status);
    }
    return MDB_DONE;
}

int TRF_close(TRF_wa_type* wa) {
    wa->second_table = {};
    return mdb_fclose(&wa->file);
}

int trf_get_cntry_rec(TRF_wa_type const* wa, trf_cntry_tbl_rec_type* record) {
    auto const& v = wa->values;
    if (record->index >= v.country_count) return MDB_NONE;
    std::uint32_t const bits = v.coordinate_bits;
    if (bits < 1 || bits > 32) return MDB_FAILED;
    std::uint64_t const position = v.country_offset + std::uint64_t{record->index} * v.country_record_size;
    if (position > 0xFFFFFFFFu) return MDB_FAILED;
    Reader_t in;
    if (int const status = mdb_fbitbuf_init(wa->file, static_cast<std::uint32_t>(position), 0, &in.bits)) return status;
    std::uint32_t const head = in.Take(24);
    record->head_0_7 = static_cast<std::uint8_t>(head & 0xFF);
    record->head_8_13 = static_cast<std::uint8_t>((head >> 8) & 0x3F);
    record->head_14_17 = static_cast<std::uint8_t>((head >> 14) & 0xF);
    record->head_18_22 = static_cast<std::uint8_t>(((head >> 18) & 0x1F) + 1);
    for (std::uint32_t& coordinate : record->coordinates) {
        coordinate = static_cast<std::uint32_t>(std::uint64_t{in.Take(bits)} << (32 - bits));
    }
    mdb_fbitbuf_align(&in.bits);
    std::uint32_t const offsetBits = 8 * WidthFor(v.data_size);
    for (auto& table : record->tables) {
        table.offset = in.Take(offsetBits);
        table.record_size = static_cast<std::uint16_t>(in.Take(16));
        table.count = 0;
    }
    record->byte = static_cast<std::uint8_t>(in.Take(8));
    for (std::uint32_t& offset : record->offsets) offset = in.Take(8 * WidthFor(v.range45));
    if (in.status != MDB_DONE) return in.status;
    auto& t = record->tables;
    if (t[1].offset < t[0].offset || t[2].offset < t[1].offset) return MDB_FAILED;
    if (t[0].record_size != 0) t[0].count = (t[1].offset - t[0].offset) / t[0].record_size;
    if (t[1].record_size != 0) t[1].count = (t[2].offset - t[1].offset) / t[1].record_size;
    if (t[2].record_size != 0) {
        std::uint32_t end = v.data_size;
        if (record->index + 1u < v.country_count) {
            if (int const status = FirstOffset(wa, position + v.country_record_size, &end)) return status;
        }
        if (end < t[2].offset) return 1;
        t[2].count = (end - t[2].offset) / t[2].record_size;
    }
    for (auto& table : t) table.offset += v.data_offset;
    return MDB_DONE;
}
