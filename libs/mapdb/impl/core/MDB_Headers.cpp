// The headers of TRE, RGN, LBL and DEM as the map open reads them.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "MPB_FileHooks.h"
#include "bits/MDB_Huffman.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Open.h"
#include "impl/bits/MDB_HeaderBytes.h"

namespace {

using mdb::Based;
using mdb::U16;
using mdb::U32;
using mdb::U8;

constexpr std::uint32_t cTreRead = 202;
constexpr std::uint32_t cRgnRead = 125;
constexpr std::uint32_t cLevels = 9;
constexpr std::uint32_t cDemHeader = 28;
constexpr std::uint32_t cDemLayer = 39;

// The map id that a name gives: the number after its first colon (and an I behind it), decimal, or hexadecimal
// when it holds a letter; otherwise the creation date decides.
std::uint32_t IdFromName(std::string const& name, std::uint8_t const* h) {
    std::size_t const colon = name.find(':');
    std::size_t start = colon == std::string::npos ? 0 : colon + 1;
    if (colon != std::string::npos && start < name.size() && name[start] == 'I') ++start;
    std::string const digits = name.substr(start);
    bool const hex =
        std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    bool const decimal =
        std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    bool const unparsed = colon == std::string::npos && digits.empty();
    std::uint32_t const month = h[16];
    if (hex && !unparsed) {
        std::uint32_t number = 0;
        for (char c : digits) {
            std::uint32_t const digit =
                std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10);
            number = decimal ? number * 10 + digit : number * 16 + digit;
        }
        return ((month & 3) << 18) + (number & 0x3FFFF);
    }
    std::int64_t id = ((std::int64_t{month} * 31 + h[17]) * 24 + h[18]) * 60 + h[19] - 46080;
    if (id == 0) id = 65535;
    return static_cast<std::uint32_t>(((id % 65536) + 65536) % 65536);
}

// A feature-type list descriptor: offset, size, record size, and the 6-bit value.
MDB_flist_info_type TypeList(std::uint8_t const* h, std::size_t at, std::int32_t base, std::uint8_t* sixBit,
                             bool* bad) {
    std::uint32_t const size = U32(h, at + 4);
    std::uint32_t const recordSize = U16(h, at + 8);
    std::uint32_t const count = recordSize == 0 ? 0 : size / recordSize;
    if (count > 0xFFFF) *bad = true;
    *sixBit = h[at + 10] & 0x3F;
    return {static_cast<std::int32_t>(Based(U32(h, at), base)), static_cast<std::uint16_t>(count),
            static_cast<std::uint16_t>(recordSize)};
}

}  // namespace

int mdb_read_tre_header(MDB_work_area_tag_type* wa, char const* mapName, std::uint32_t* mapId) {
    auto& v = wa->tre.values;
    std::int32_t const base = v.base_offset;
    std::uint8_t* const h = v.header.bytes.data();
    if (mdb_fread(wa->tre.file, base, h, cTreRead, nullptr) != 0) return MDB_FAILED;
    if (!mdb::HasMagic(h, "TRE") || (U16(h, 12) & 0x7FFF) != 1) return MDB_FAILED;
    std::int32_t const length = static_cast<std::int16_t>(U16(h, 0));
    bool const recent = U16(h, 14) > 2000;
    if (recent && length <= 170) return MDB_FAILED;
    // The level table: at most nine entries of four bytes, levels 0 to 8. A map without levels opens, and holds
    // nothing to search.
    std::uint32_t const tableSize = U32(h, 37) & 0xFFFF;
    std::uint32_t const entries = tableSize / 4;
    if (entries > cLevels) return MDB_FAILED;
    std::uint8_t table[cLevels * 4 + 3] = {};
    if (tableSize != 0 && mdb_fread(wa->tre.file, std::int64_t{base} + U32(h, 33), table, tableSize, nullptr) != 0) {
        return MDB_FAILED;
    }
    MDB_bbox_type_tag& box = wa->values.bbox;
    box.north = mdb::S24(h, 21) * 256;
    box.east = mdb::S24(h, 24) * 256;
    box.south = mdb::S24(h, 27) * 256;
    box.west = mdb::S24(h, 30) * 256;
    if (box.west == box.east) box.east = static_cast<std::int32_t>(static_cast<std::uint32_t>(box.west) - 1);
    *mapId = length > 116 ? U32(h, 116) & 0x0FFFFFFF : IdFromName(mapName, h);
    v.level_mask = 0xFFFF;
    v.first_subdivision = {};
    v.lowest_level = 8;
    v.highest_level = 0;
    if (length > 170 && U32(h, 170) != 0) {
        CRP_level_key_type const key{U32(h, 170)};
        CRP_level_demangle(&key, table, tableSize);
    }
    std::uint32_t total = 0;
    std::array<std::uint32_t, cLevels> counts{};
    for (std::uint32_t i = 0; i < entries; ++i) {
        std::uint8_t const* entry = table + 4 * i;
        std::uint32_t const level = entry[0] & 0x7F;
        if (level >= cLevels) return MDB_FAILED;
        counts[level] = U16(entry, 2);
        total += counts[level];
        v.resolution_bits[level] = entry[1];
        v.effective_resolution[level] = entry[1];
        if (!(entry[0] & 0x80)) v.level_mask = static_cast<std::uint16_t>(v.level_mask & ~(1u << level));
        v.lowest_level = std::min<std::uint8_t>(v.lowest_level, static_cast<std::uint8_t>(level));
        v.highest_level = std::max<std::uint8_t>(v.highest_level, static_cast<std::uint8_t>(level));
    }
    if (total > 0xFFFF) return MDB_FAILED;
    v.subdivision_total = static_cast<std::uint16_t>(total);
    std::uint32_t running = 1;
    for (int level = cLevels - 1; level >= 0; --level) {
        if (counts[level] == 0) continue;
        v.first_subdivision[level] = static_cast<std::uint16_t>(running);
        running += counts[level];
    }
    v.subdivision_table = static_cast<std::int32_t>(Based(U32(h, 41), base));
    bool bad = false;
    if (length > 63) v.map_flags = U32(h, 63);
    if (length > 74) v.flists[0] = TypeList(h, 74, base, &v.six_bit[0], &bad);
    if (length > 88) v.flists[1] = TypeList(h, 88, base, &v.six_bit[1], &bad);
    if (length > 112) v.flists[2] = TypeList(h, 102, base, &v.six_bit[2], &bad);
    if (recent && length > 134) {
        v.ext_offset = static_cast<std::int32_t>(Based(U32(h, 124), base));
        v.ext_record_size = static_cast<std::uint16_t>(U16(h, 132));
        v.ext_flags = U32(h, 134);
        std::uint32_t const records = v.ext_record_size == 0 ? 0 : U32(h, 128) / v.ext_record_size;
        std::uint32_t const count = records == 0 ? 0 : records - 1;
        if (count > total) return MDB_FAILED;
        v.ext_count = static_cast<std::uint16_t>(count);
        v.ext_first = static_cast<std::uint16_t>(total - count + 1);
    }
    if (recent && length > 148) {
        std::uint32_t const recordSize = U16(h, 146);
        std::uint64_t offset = U32(h, 138);
        for (int kind = 0; kind < 3; ++kind) {
            std::uint32_t const count = U16(h, 148 + 2 * kind) & 0xFFF;
            v.flists[3 + kind] = {static_cast<std::int32_t>(Based(static_cast<std::uint32_t>(offset), base)),
                                  static_cast<std::uint16_t>(count), static_cast<std::uint16_t>(recordSize)};
            offset += std::uint64_t{recordSize} * count;
        }
    }
    if (bad) return MDB_FAILED;
    // One byte for each level from the lowest to the highest; none when the level table is empty.
    if (length > 198 && U16(h, 196) != 0 && v.highest_level >= v.lowest_level) {
        std::uint32_t const recordSize = U16(h, 196);
        std::uint32_t const count =
            std::min<std::uint32_t>(U32(h, 192) / recordSize, v.highest_level - v.lowest_level + 1u);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t bits = 0;
            std::int64_t const at = std::int64_t{base} + U32(h, 188) + std::int64_t{i} * recordSize;
            if (mdb_fread(wa->tre.file, at, &bits, 1, nullptr) != 0) return MDB_FAILED;
            if (bits != 0) v.effective_resolution[v.lowest_level + i] = bits;
        }
    }
    return MDB_DONE;
}

int mdb_read_rgn_header(MDB_work_area_tag_type* wa) {
    auto& v = wa->rgn.values;
    std::int32_t const base = v.base_offset;
    std::uint8_t length[2];
    if (mdb_fread(wa->rgn.file, base, length, 2, nullptr) != 0) return MDB_FAILED;
    std::uint32_t const headerLength = U16(length, 0);
    std::uint8_t h[cRgnRead] = {};
    if (mdb_fread(wa->rgn.file, base, h, std::min(headerLength, cRgnRead), nullptr) != 0) return MDB_FAILED;
    if (!mdb::HasMagic(h, "RGN") || U16(h, 12) != 1) return MDB_FAILED;
    v.data_offset = Based(U32(h, 21), base);
    v.data_size = U32(h, 25);
    if (headerLength >= 105) {
        for (int group = 0; group < 3; ++group) {
            for (int i = 0; i < 7; ++i) v.groups[group][i] = U32(h, 29 + 28 * group + 4 * i);
            v.groups[group][0] = Based(v.groups[group][0], base);
        }
    }
    if (headerLength >= 113) {
        v.huffman_offset = Based(U32(h, 113), base);
        v.huffman_size = U32(h, 117);
        v.flags = U32(h, 121);
    }
    if (v.flags & 1) {
        if (headerLength > cRgnRead) return MDB_FAILED;
        std::int64_t const at = std::int64_t{base} + headerLength;
        if (mdb_fread(wa->rgn.file, at, length, 2, nullptr) != 0) return MDB_FAILED;
        std::uint8_t extension[14] = {};
        if (mdb_fread(wa->rgn.file, at, extension, std::min<std::uint32_t>(U16(length, 0), 14), nullptr) != 0)
            return MDB_FAILED;
        for (int i = 0; i < 3; ++i) v.extension[i] = U32(extension, 2 + 4 * i);
    }
    return MDB_DONE;
}

namespace {

enum class Record_t { Label, Table, Sized, PointDetails, Language, Word, Three, Texts, ClassFields };

struct LblRecord_t {
    std::uint32_t start;
    std::uint32_t length;
    Record_t kind;
    int table;  // Of MDB_lbl_tbl_index, or the index of a group of three values.
};

// The records of the LBL header in their order. "Table" descriptors are counted by their record size; "Sized" ones
// keep their size as it stands.
constexpr LblRecord_t cLblRecords[] = {
    {21, 10, Record_t::Label, 0},
    {31, 14, Record_t::Table, MDB_LBL_COUNTRIES},
    {45, 14, Record_t::Table, MDB_LBL_STATES},
    {59, 14, Record_t::Table, MDB_LBL_CITIES},
    {73, 14, Record_t::Table, MDB_LBL_SUMMARY},
    {87, 13, Record_t::PointDetails, 0},
    {100, 14, Record_t::Table, MDB_LBL_TABLE_100},
    {114, 14, Record_t::Table, MDB_LBL_POSTCODES},
    {128, 14, Record_t::Table, MDB_LBL_EXIT_ROADS},
    {142, 14, Record_t::Table, MDB_LBL_EXIT_SERVICES},
    {156, 14, Record_t::Table, MDB_LBL_EXIT_ROAD_COUNT},
    {170, 22, Record_t::Language, 0},
    {192, 4, Record_t::Word, 0},
    {196, 12, Record_t::Three, -1},
    {208, 14, Record_t::Sized, MDB_LBL_CHART_METADATA},
    {222, 14, Record_t::Texts, 0},
    {236, 14, Record_t::Sized, MDB_LBL_PREFECTURES},
    {250, 14, Record_t::Sized, MDB_LBL_PREFECTURE_CITIES},
    {264, 14, Record_t::Sized, MDB_LBL_HOUSING_AREAS},
    {278, 14, Record_t::Sized, MDB_LBL_LABEL_OFFSETS},
    {292, 14, Record_t::Sized, MDB_LBL_LABEL_OFFSETS_2},
    {306, 14, Record_t::Sized, MDB_LBL_PHONES},
    {320, 14, Record_t::Sized, MDB_LBL_PHONES_2},
    {334, 12, Record_t::Three, -2},
    {346, 14, Record_t::Sized, MDB_LBL_PREFECTURE_CITY_SORT},
    {360, 14, Record_t::Sized, MDB_LBL_HOUSING_AREA_SORT},
    {374, 14, Record_t::Table, MDB_LBL_TABLE_374},
    {388, 22, Record_t::ClassFields, MDB_LBL_CLASS_FIELDS},
    {410, 12, Record_t::Three, 0},
    {422, 12, Record_t::Three, 1},
    {434, 12, Record_t::Three, 2},
    {446, 12, Record_t::Three, 3},
};

MDB_lbl_tbl_type Descriptor(std::uint8_t const* r, std::int32_t base, bool counted) {
    MDB_lbl_tbl_type table{Based(U32(r, 0), base), U32(r, 4), static_cast<std::uint16_t>(U16(r, 8)), U32(r, 10), 0};
    table.count = counted && table.record_size != 0 ? table.size / table.record_size : 0;
    return table;
}

void Keep(MDB_lbl_wa_type::values_type& v, LblRecord_t const& record, std::uint8_t const* r, std::int32_t base) {
    switch (record.kind) {
        case Record_t::Label:
            v.label_offset = Based(U32(r, 0), base);
            v.label_size = U32(r, 4);
            v.label_shift = r[8];
            v.label_encoding = r[9];
            break;
        case Record_t::Table:
        case Record_t::Sized: v.tables[record.table] = Descriptor(r, base, record.kind == Record_t::Table); break;
        case Record_t::PointDetails: v.point_details = {Based(U32(r, 0), base), U32(r, 4), r[8], U32(r, 9), 0}; break;
        case Record_t::Language:
            v.code_page = static_cast<std::uint16_t>(U16(r, 0));
            v.sort_id = static_cast<std::uint16_t>(U16(r, 2));
            v.second_sort_id = static_cast<std::uint16_t>(U16(r, 4));
            for (int i = 0; i < 4; ++i) v.language[i] = U32(r, 6 + 4 * i);
            break;
        case Record_t::Word: v.map_flags = U32(r, 0); break;
        case Record_t::Three: {
            std::array<std::uint32_t, 3> values = {U32(r, 0), U32(r, 4), U32(r, 8)};
            if (record.table != -1) values[0] = Based(values[0], base);  // The tide references hold no offset.
            if (record.table == -1)
                v.tides = values;
            else if (record.table == -2)
                v.postcode_finder = values;
            else
                v.infos[record.table] = values;
            break;
        }
        case Record_t::Texts:
            v.texts = {Based(U32(r, 0), base), U32(r, 4), r[12], static_cast<std::uint32_t>(r[13] & 7), 0};
            break;
        case Record_t::ClassFields:
            v.tables[record.table] = Descriptor(r, base, true);
            v.class_fields = {U32(r, 14), U32(r, 18)};
            break;
    }
}

}  // namespace

int mdb_read_lbl_header(MDB_work_area_tag_type* wa) {
    auto& v = wa->lbl.values;
    std::int32_t const base = v.base_offset;
    std::uint8_t head[14];
    if (int const status = mdb_fread(wa->lbl.file, base, head, sizeof head, nullptr)) return status;
    if (!mdb::HasMagic(head, "LBL") || U16(head, 12) != 1) return MDB_FAILED;
    std::uint32_t const length = U16(head, 0);
    for (LblRecord_t const& record : cLblRecords) {
        if (length <= record.start + record.length - 1) break;
        std::uint8_t bytes[22] = {};
        if (int const status =
                mdb_fread(wa->lbl.file, std::int64_t{base} + record.start, bytes, record.length, nullptr)) {
            return status;
        }
        Keep(v, record, bytes, base);
    }
    std::uint32_t const countries = v.tables[MDB_LBL_COUNTRIES].flags;
    std::uint32_t const states = v.tables[MDB_LBL_STATES].flags;
    std::uint32_t const cities = v.tables[MDB_LBL_CITIES].flags;
    v.flag_byte = static_cast<std::uint8_t>(((countries & 3) << 3) | ((states & 1) << 2) | (cities & 1) |
                                            (length > 72 && !(cities & 0x80000000u) ? 2 : 0));
    if (v.code_page == 0) v.code_page = 1252;
    return MDB_DONE;
}

int mdb_dem_read_header(MDB_work_area_tag_type* wa, std::uint8_t) {
    auto& v = wa->dem.values;
    std::int32_t const base = v.base_offset;
    std::uint8_t length[2];
    if (mdb_fread(wa->dem.file, base, length, 2, nullptr) != 0) return MDB_FAILED;
    std::uint8_t h[cDemHeader] = {};
    if (mdb_fread(wa->dem.file, base, h, std::min<std::uint32_t>(U16(length, 0), cDemHeader), nullptr) != 0)
        return MDB_FAILED;
    if (!mdb::HasMagic(h, "DEM") || U16(h, 12) != 1) return MDB_FAILED;
    v.metres = h[21] & 1;
    v.elevation_layers = h[22];
    v.shading_layers = h[23];
    v.layer_table = Based(U32(h, 24), base);
    v.current_layer = 9;
    if (v.elevation_layers > 9 || v.shading_layers > 9) return MDB_FAILED;
    if (v.elevation_layers == 0) return MDB_NONE;
    for (std::uint32_t i = 0; i < std::uint32_t{v.elevation_layers} + v.shading_layers; ++i) {
        std::uint8_t r[cDemLayer];
        if (mdb_fread(wa->dem.file, std::int64_t{v.layer_table} + std::int64_t{i} * cDemLayer, r, cDemLayer, nullptr) !=
            0) {
            return MDB_FAILED;
        }
        MDB_dem_layer_type layer{};
        layer.level = r[0];
        layer.box = {static_cast<std::int32_t>(U32(r, 1)), static_cast<std::int32_t>(U32(r, 5)),
                     static_cast<std::int32_t>(U32(r, 9)), static_cast<std::int32_t>(U32(r, 13))};
        layer.tile_width = static_cast<std::uint16_t>(U16(r, 17));
        layer.tile_height = static_cast<std::uint16_t>(U16(r, 19));
        layer.last_width = static_cast<std::uint16_t>(U16(r, 21));
        layer.last_height = static_cast<std::uint16_t>(U16(r, 23));
        layer.columns = static_cast<std::uint16_t>(U16(r, 25));
        layer.rows = static_cast<std::uint16_t>(U16(r, 27));
        layer.tolerance = static_cast<std::int16_t>(U16(r, 29));
        layer.maximum = static_cast<std::int16_t>(U16(r, 31));
        layer.minimum = static_cast<std::int16_t>(U16(r, 33));
        layer.tiles = Based(U32(r, 35), base);
        // The samples span the box corner to corner, so a layer needs two of them each way.
        std::uint64_t const width =
            layer.columns == 0 ? 0 : (layer.columns - 1ull) * layer.tile_width + layer.last_width;
        std::uint64_t const height = layer.rows == 0 ? 0 : (layer.rows - 1ull) * layer.tile_height + layer.last_height;
        if (width < 2 || height < 2) return MDB_FAILED;
        // Samples find their tile by dividing by the default tile size, and values are clamped to the range.
        if (layer.tile_width == 0 || layer.tile_height == 0 || layer.maximum < layer.minimum) return MDB_FAILED;
        bool const shading = i >= v.elevation_layers;
        v.layers[shading ? 1 : 0][shading ? i - v.elevation_layers : i] = layer;
    }
    return MDB_DONE;
}
