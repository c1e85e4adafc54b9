// The texts of custom draw types: the draw order of areas, descriptions and labels, and brand names with their
// lookups.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "impl/styles/MDB_TypImpl.h"

using namespace mdb::typ;

namespace {

constexpr std::uint32_t cDrawRecord = 5;  // A type byte and a subtype mask.
constexpr std::uint32_t cNameBuffer = 152;

int ReadAt(MDB_typ_wa_type const* wa, std::uint64_t at, std::uint32_t bytes, std::uint32_t* value) {
    std::array<std::uint8_t, 4> raw{};
    *value = 0;
    if (bytes > 4) return MDB_FAILED;
    if (bytes == 0) return MDB_DONE;
    int const status = mdb_fread(wa->file, static_cast<std::int64_t>(at), raw.data(), bytes, nullptr);
    for (std::uint32_t i = 0; i < bytes; ++i) *value |= std::uint32_t{raw[i]} << (8 * i);
    return status;
}

}  // namespace

int MDB_typ_read_area_lyrs(MDB_typ_wa_type const* wa, std::uint32_t* cursor, std::uint16_t* types, std::uint32_t* masks,
                           std::uint32_t* count, std::uint32_t capacity, std::uint8_t reverse) {
    auto const& v = wa->values;
    *count = 0;
    std::uint64_t const start = v.draw_order_offset;
    std::uint32_t const recordSize = v.draw_order_record_size;
    if (v.draw_order_size != 0 && recordSize < cDrawRecord) return MDB_FAILED;
    // Whole records only: one that would pass the section's end ends it.
    std::uint64_t const records = recordSize == 0 ? 0 : v.draw_order_size / recordSize;
    // The cursor counts records, not bytes, so that no position (not even a section at offset 0) reads as 0, "not
    // started": 0 before the walk, 1 + the next record's index during it, and records + 1 after the last level.
    std::uint64_t const done = records + 1;
    if (records == 0 || *cursor >= done) return MDB_NONE;
    if (capacity == 0) return MDB_NO_ROOM;
    std::uint64_t record = *cursor == 0 ? (reverse ? records - 1 : 0) : *cursor - 1;
    *cursor = static_cast<std::uint32_t>(record + 1);
    bool levelEnded = false, sectionEnded = false;
    std::uint32_t stored = 0;
    while (stored < capacity && !levelEnded && !sectionEnded) {
        std::array<std::uint8_t, cDrawRecord> raw{};
        std::int64_t const position = static_cast<std::int64_t>(start + record * recordSize);
        if (int const status = mdb_fread(wa->file, position, raw.data(), cDrawRecord, nullptr); status != MDB_DONE) {
            return status;
        }
        std::uint32_t const type = raw[0];
        std::uint32_t const mask = raw[1] | raw[2] << 8 | raw[3] << 16 | std::uint32_t{raw[4]} << 24;
        if (type == 0) {
            levelEnded = stored > 0;
        } else {
            types[stored] = static_cast<std::uint16_t>(mask != 0 ? type + 0x80 : type);
            masks[stored] = mask != 0 ? mask : 0xFFFFFFFF;
            ++stored;
        }
        if (reverse) {
            if (record == 0) {
                sectionEnded = true;
            } else {
                --record;
            }
        } else {
            ++record;
            sectionEnded = record >= records;
        }
    }
    *count = stored;
    *cursor = static_cast<std::uint32_t>(sectionEnded ? done : record + 1);
    return MDB_DONE;
}

int MDB_typ_get_desc(MDB_typ_wa_type const* wa, std::uint32_t offset, std::uint8_t language, char* buffer,
                     std::uint32_t length) {
    if (length == 0) return MDB_NO_ROOM;
    std::memset(buffer, 0, length);
    if (offset == MDB_TYP_NONE) return MDB_NONE;
    mdb_fbitbuf_tag_type reader;
    std::uint32_t size = 0;
    int status = Open(wa, offset, &reader);
    if (status == MDB_DONE) status = mdb_fbitbuf_get_var_sz(&reader, &size);
    bool ended = false, found = false, atEntry = true;
    std::uint32_t entryLanguage = 0, at = 0;
    for (std::uint32_t i = 0; i < size && status == MDB_DONE && !found; ++i) {
        std::uint8_t byte = 0;
        status = mdb_fbitbuf_fetch_bytes(&reader, &byte, 1);
        if (status != MDB_DONE) break;
        if (atEntry) {
            entryLanguage = byte;
            atEntry = false;
            continue;
        }
        if (!ended || entryLanguage == language || entryLanguage == 0) {
            if (at < length) {
                buffer[at++] = static_cast<char>(byte);
            } else {
                buffer[length - 1] = 0;
            }
        }
        if (byte == 0) {
            ended = true;
            at = 0;
            atEntry = true;
            found = entryLanguage == language;
        }
    }
    if (at != 0) buffer[length - 1] = 0;  // A text cut off by the block's end.
    if (status == MDB_DONE && !ended) return MDB_NONE;
    return status;
}

int mdb_typ_get_lbl(MDB_typ_wa_type const* wa, std::uint32_t offset, char* buffer, std::uint32_t length) {
    auto const& v = wa->values;
    if (length == 0) return MDB_NO_ROOM;
    if ((v.label_encoding & 7) != 0) return MDB_FAILED;
    if (offset >= v.label_size) return MDB_NONE;
    std::uint32_t const n = std::min(length, v.label_size - offset);
    int const status = n > 1 ? mdb_fread(wa->file, std::int64_t{v.label_offset} + offset, buffer, n - 1, nullptr) : 0;
    buffer[n - 1] = 0;
    return status;
}

int MDB_typ_is_brand_in_array(std::uint32_t id, std::uint32_t const* ids, std::uint32_t count) {
    std::int64_t low = 0, high = std::int64_t{count} - 1;
    while (high >= low) {
        std::int64_t const middle = (low + high) / 2;
        if (ids[middle] < id) {
            low = middle + 1;
        } else if (ids[middle] > id) {
            high = middle - 1;
        } else {
            return 1;
        }
    }
    return 0;
}

int qsort_compare_uint32(void const* a, void const* b) {
    std::uint32_t const x = *static_cast<std::uint32_t const*>(a);
    std::uint32_t const y = *static_cast<std::uint32_t const*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

int get_brand_name_rec(MDB_typ_wa_type const* wa, std::uint32_t index, brand_name_t* out) {
    MDB_typ_brand_tbl_type const& t = wa->values.brand_names;
    *out = {MDB_TYP_NONE, MDB_TYP_NONE, 0};
    if (index >= t.count) return MDB_NONE;
    std::uint32_t const labelBytes = t.widths & 7;
    std::uint32_t const idBytes = (t.widths >> 3) & 7;
    if (labelBytes > 4 || idBytes > 4) return MDB_FAILED;
    std::uint64_t at = t.offset + std::uint64_t{index} * t.record_size;
    if (labelBytes != 0) {
        if (int const status = ReadAt(wa, at, labelBytes, &out->label_offset); status != MDB_DONE) return status;
        at += labelBytes;
    }
    if (idBytes != 0) {
        if (int const status = ReadAt(wa, at, idBytes, &out->brand_id); status != MDB_DONE) return status;
        at += idBytes;
    }
    if (t.widths & 0x40) {
        std::uint32_t extra = 0;
        int const status = ReadAt(wa, at, 1, &extra);
        out->extra = static_cast<std::uint8_t>(extra);
        return status;
    }
    return MDB_DONE;
}

namespace {

int NameOf(MDB_typ_wa_type const* wa, std::uint32_t index, brand_name_t* record, std::array<char, cNameBuffer>* name) {
    if (int const status = get_brand_name_rec(wa, index, record); status != MDB_DONE) return status;
    return mdb_typ_get_lbl(wa, record->label_offset, name->data(), cNameBuffer);
}

}  // namespace

int compare_brand_name(void* context, std::uint32_t index) {
    auto const& search = *static_cast<mdb_typ_brand_srch_type const*>(context);
    brand_name_t record;
    std::array<char, cNameBuffer> name;
    if (NameOf(search.wa, index, &record, &name) != 0) return MDB_BSCF_FAIL;
    std::int8_t const order =
        mdb_chr_strncmp_lvls(search.wa->values.collation, search.pattern, name.data(), 0xFFFFFFFF, 0);
    return order < 0 ? MDB_BSCF_BEFORE : order > 0 ? MDB_BSCF_AFTER : MDB_BSCF_MATCH;
}

int MDB_typ_find_brand_ids(MDB_typ_wa_type const* wa, char const* pattern, std::uint8_t exact, std::uint32_t capacity,
                           std::uint32_t* ids, std::uint32_t* count) {
    std::uint32_t const records = wa->values.brand_names.count;
    if (records == 0) return MDB_NONE;
    if (wa->values.collation == nullptr) return MDB_FAILED;
    if (capacity == 0) return MDB_NO_ROOM;
    brand_name_t record;
    if (exact) {
        mdb_typ_brand_srch_type search{wa, pattern};
        std::uint32_t first = 0;
        if (mdb_binary_search(compare_brand_name, &search, 0, records - 1, &first) == 0) return MDB_NONE;
        if (get_brand_name_rec(wa, first, &record) != MDB_DONE || record.brand_id == MDB_TYP_NONE) return MDB_NONE;
        ids[0] = record.brand_id;
        *count = 1;
        return MDB_DONE;
    }
    std::uint32_t found = 0;
    for (std::uint32_t i = 0; i < records; ++i) {
        std::array<char, cNameBuffer> name;
        if (int const status = NameOf(wa, i, &record, &name); status != MDB_DONE) return status;
        std::uint32_t position = 0, length = 0;
        if (mdb_chr_strstr(wa->values.collation, name.data(), pattern, &position, &length) == nullptr) continue;
        if (found == capacity) return MDB_NO_ROOM;
        ids[found++] = record.brand_id;
    }
    *count = found;
    std::sort(ids, ids + found);
    return MDB_DONE;
}

int MDB_typ_find_brand_label(MDB_typ_wa_type const* wa, std::uint32_t id, char* buffer, std::uint32_t length) {
    MDB_typ_brand_tbl_type const& t = wa->values.brand_ids;
    if (t.count == 0) return MDB_NONE;
    std::uint32_t const idBytes = t.widths & 7;
    std::uint32_t const labelBytes = (t.widths >> 3) & 7;
    if (idBytes > 4 || labelBytes > 4) return MDB_FAILED;
    std::int64_t low = 0, high = std::int64_t{t.count} - 1;
    while (high >= low) {
        std::int64_t const middle = (low + high) / 2;
        std::uint64_t const at = t.offset + static_cast<std::uint64_t>(middle) * t.record_size;
        std::uint32_t found = MDB_TYP_NONE, label = MDB_TYP_NONE;
        if (idBytes != 0 && ReadAt(wa, at, idBytes, &found) != 0) return MDB_FAILED;
        if (labelBytes != 0 && ReadAt(wa, at + idBytes, labelBytes, &label) != 0) return MDB_FAILED;
        if (found < id) {
            low = middle + 1;
        } else if (found > id) {
            high = middle - 1;
        } else {
            return mdb_typ_get_lbl(wa, label, buffer, length);
        }
    }
    return MDB_NONE;
}
