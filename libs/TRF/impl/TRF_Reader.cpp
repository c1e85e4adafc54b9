/*
 * Decodes the source TRF file: the header, country records, map table, labels and map infos. The
 * work area carries the state the methods share: the file handle, the section bounds and the
 * counts from which field widths are derived. Tables are read by byte offset, while info records
 * are read through a forward bit reader whose position each call advances, so fields must be
 * fetched in stored order. A failed read or a failed range check throws through Check. Map infos
 * without an index of their own get one from FindMapIndex, which searches the loaded map table.
 */
#include "TRF_Reader.h"

#include <algorithm>

#include "MPB_FileHooks.h"
#include "bits/MDB_Search.h"

namespace {

constexpr char const* cFile = "libs/TRF/trf_reader";

void Check(bool ok, char const* message, unsigned short line) {
    trf::RuntimeErrorCheck(ok, message, cFile, line);
}

// Map records hold an offset of 1 to 4 bytes and a u32 map id. A file without maps may give no size; one that gives
// another size is damaged, even where its table is too short to hold one record of it.
void CheckMapRecordSize(TRF_wa_type const& wa) {
    std::uint32_t const size = wa.values.second_record_size;
    Check(size == 0 || (size >= 5 && size <= 8), "Invalid map record size in TRF file", __LINE__);
    // The product is formed in 64 bits so that a large count cannot wrap and pass the comparison.
    Check(wa.second_table.size() >= std::uint64_t{size} * wa.values.second_count, "Map table not loaded from TRF file",
          __LINE__);
}

}  // namespace

// Little-endian: the loop starts at the highest byte, so bytes 34 12 with width 2 give 0x1234. The
// caller must keep offset + width inside the header, and a width of 0 gives 0.
std::uint32_t trf_pckd_trf_hdr_type::Get(std::uint32_t offset, std::uint32_t width) const {
    std::uint32_t value = 0;
    for (std::uint32_t i = width; i-- > 0;) value = value << 8 | bytes[offset + i];
    return value;
}

// The inverse of Get(). Bits above the width are dropped without an error: 0x12345 with width 2
// stores 45 23. The width must not exceed 4, as a shift by 32 or more is undefined.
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
    // The file's first two bytes give the header's own length. A longer header is cut to cSize; a
    // shorter one leaves its missing fields at 0, because the bytes are cleared before the second
    // read. That read starts at 0 again, so the length stays part of the header.
    std::uint32_t const size = std::min<std::uint32_t>(length[0] | length[1] << 8, trf_pckd_trf_hdr_type::cSize);
    header.bytes = {};
    Check(mdb_fread(wa.file, 0, header.bytes.data(), size, nullptr) == 0, "Can't get TRF header from TRF file",
          __LINE__);
}

void TRF_Reader_t::ReadCountryRec(TRF_wa_type& wa, unsigned short index, trf_cntry_tbl_rec_type& record) {
    record.index = index;
    // The range check comes first, so trf_get_cntry_rec is not called for an index past the table.
    // It finds the wanted index in the record itself, which is why that is set beforehand.
    Check(index < wa.values.country_count && trf_get_cntry_rec(&wa, &record) == 0,
          "Failed to get country record from TRF file", __LINE__);
    // From here on table offsets are relative to data_offset: 5000 with a data_offset of 1200
    // becomes 3800.
    for (auto& table : record.tables) table.offset -= wa.values.data_offset;
}

void TRF_Reader_t::GetMapIdList(TRF_wa_type const& wa, std::vector<unsigned long>& ids) {
    CheckMapRecordSize(wa);
    std::uint32_t const size = wa.values.second_record_size;
    ids.resize(wa.values.second_count);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The id is the last 4 bytes of a record, whatever the width of the offset before it. With
        // size 7, record 2 covers bytes 14 to 20 and its id starts at 2 * 7 + 7 - 4 = 17.
        ids[i] = ltoh_variable_byte_offset(wa.second_table.data() + i * size + size - 4, 4);
    }
}

// Adds up the info bytes of the listed maps and of entries with id 0. An entry's bytes run to the
// next entry's offset, so its size is added one step late. With offsets 0, 300 and 700 for ids 0,
// 7 and 9, range45 = 1000 and ids = {9}, the sum is 300 + 300 = 600.
unsigned long TRF_Reader_t::GetInfoBytesForMapId(TRF_wa_type& wa, std::vector<unsigned long> const& ids) {
    auto const& v = wa.values;
    CheckMapRecordSize(wa);
    if (v.second_count == 0) return 0;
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
        // Rising offsets bounded by range45 keep the unsigned subtractions below from wrapping.
        Check(offset >= previous && offset <= v.range45, "Map table offsets out of order in TRF file", __LINE__);
        if (counted) sum += offset - previous;
        previous = offset;
        counted = id == 0 || std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    // The last entry has no successor, so its range ends at range45.
    if (counted) sum += v.range45 - previous;
    return static_cast<unsigned long>(sum);
}

// Appends to text without clearing it. The limit counts the terminator too: a label of 5
// characters needs a limit of at least 6, and a limit of 0 throws.
void TRF_Reader_t::ReadFileString(mdb_fbitbuf_tag_type* reader, std::string& text, std::uint64_t limit) {
    for (std::uint64_t taken = 0;; ++taken) {
        std::uint32_t c = 0;
        Check(taken < limit && mdb_fbitbuf_fetch(reader, &c, 8) == 0, "Can't get character for label from old trf",
              __LINE__);
        if (c == 0) return;
        text.push_back(static_cast<char>(c));
    }
}

// Stored numbers are zero-based and come back one-based, so a stored 0 gives 1. The field's width
// follows from count: 300 records take 2 bytes.
void TRF_Reader_t::ReadVariableLengthRecordNum(mdb_fbitbuf_tag_type* reader, unsigned long count,
                                               unsigned long& value) {
    std::uint32_t raw = 0;
    Check(mdb_fbitbuf_fetch(reader, &raw, 8 * GetRequiredBytes(count)) == 0, "Failed to read in variable sized index",
          __LINE__);
    value = static_cast<unsigned long>(raw) + 1;
}

// At least 1, even for 0; 255 needs 8 bits and 256 needs 9.
std::uint32_t TRF_Reader_t::GetRequiredBits(unsigned long n) {
    std::uint32_t bits = 1;
    while (bits < 64 && (n >> bits) != 0) ++bits;
    return bits;
}

// The limits are on the value itself, so 255 gives 1 byte and 256 gives 2. Callers pass a record
// count, not the highest index.
std::uint32_t TRF_Reader_t::GetRequiredBytes(unsigned long n) {
    return n < 0x100 ? 1 : n < 0x10000 ? 2 : n < 0x1000000 ? 3 : 4;
}

}  // namespace trf

namespace {

// The exact bit position of a forward reader in its stream.
std::uint64_t BitPosition(mdb_fbitbuf_tag_type const* reader) {
    // Bytes loaded so far, less the bits still waiting in the buffer. With base 100, three bytes
    // taken and 5 bits left, the position is 103 * 8 - 5 = 819.
    return (reader->base + static_cast<std::uint64_t>(reader->next - reader->begin)) * 8 - reader->count;
}

// A field of `bits` bits, 0 to 32; a width of 0 holds 0.
bool Fetch(mdb_fbitbuf_tag_type* reader, std::uint32_t bits, std::uint32_t& value) {
    value = 0;
    return bits == 0 || mdb_fbitbuf_fetch(reader, &value, bits) == 0;
}

// The context of one binary search. The callback can only return a code, so the two flags keep the
// reason for a failure until the search has ended.
struct MapSearch_t {
    TRF_wa_type const* wa;
    std::uint64_t key;
    std::uint32_t width;  // Of the start offsets: the record size less the map id's 4 bytes.
    bool outOfRange = false;
    bool beyondInfo = false;

    // Entry `index`'s start in the file; false for an index outside the table or a start beyond the info section.
    bool Offset(std::uint32_t index, std::uint64_t& offset) {
        if (index >= wa->values.second_count) return !(outOfRange = true);
        std::uint32_t const start = trf::ltoh_variable_byte_offset(
            wa->second_table.data() + std::size_t{index} * wa->values.second_record_size, width);
        // A start equal to range45 is accepted; it marks an empty range at the section's end.
        if (start > wa->values.range45) return !(beyondInfo = true);
        offset = wa->values.value41 + std::uint64_t{start};
        return true;
    }
};

// The comparison of the map lookup: whether the key lies before, within or after entry `index`'s range.
int FindMapBscf(void* context, std::uint32_t index) {
    auto& search = *static_cast<MapSearch_t*>(context);
    std::uint64_t start = 0;
    if (!search.Offset(index, start)) return MDB_BSCF_FAIL;
    if (search.key < start) return MDB_BSCF_BEFORE;
    // Ranges include their start but not the next entry's start. With starts 100, 300, 300 and
    // 700, key 300 is past entry 1, which is empty, and matches entry 2. The last entry has no
    // upper bound here, so it matches every key from its start on.
    if (index + 1u < search.wa->values.second_count) {
        std::uint64_t next = 0;
        if (!search.Offset(index + 1, next)) return MDB_BSCF_FAIL;
        if (search.key >= next) return MDB_BSCF_AFTER;
    }
    return MDB_BSCF_MATCH;
}

}  // namespace

namespace trf {

// Reads a 2-bit width code, then entries of language, label offset and a last-entry bit. The
// language takes twice the code in bits, so a code of 0 means no language field and language 0.
// The offset's width depends on the size of the source's label section, value35.
void TRF_Reader_t::ReadLabelLangRecords(TRF_wa_type const& wa, mdb_fbitbuf_tag_type* reader, std::uint8_t& widthCode,
                                        LabelList_t& list, LabelSet_t& labels, bool align, int type,
                                        std::uint64_t end) {
    Check(type == ePlainLabel || type == eRoadMainLabel, "Unrecognized label type", __LINE__);
    char const* const failed = "Failed to read in labels for location info record";
    std::uint32_t code = 0;
    Check(Fetch(reader, 2, code), failed, __LINE__);
    widthCode = static_cast<std::uint8_t>(code);
    std::uint32_t const offsetBits = GetRequiredBits(wa.values.value35);
    for (std::uint32_t last = 0; last == 0;) {
        std::uint32_t language = 0;
        std::uint32_t offset = 0;
        Check(Fetch(reader, 2 * code, language) && Fetch(reader, offsetBits, offset) && Fetch(reader, 1, last), failed,
              __LINE__);
        Check(BitPosition(reader) <= end * 8, failed, __LINE__);  // A list that never ends stops at its record's end.
        std::unique_ptr<InfoRecordBase_t::LabelLang_t> label;
        if (type == eRoadMainLabel) {
            label = std::make_unique<RoadMainLabelLang_t>(static_cast<std::uint8_t>(language), offset);
        } else {
            label = std::make_unique<InfoRecordBase_t::LabelLang_t>(static_cast<std::uint8_t>(language), offset);
        }
        // The set owns the label and the list refers to its element. If the set already holds an
        // equal label, the new object is dropped and both lists share the old one.
        list.push_back(labels.insert(std::move(label)).first);
    }
    if (align) mdb_fbitbuf_align(reader);
}

std::uint32_t TRF_Reader_t::FindMapIndex(TRF_wa_type const& wa, std::uint64_t key) {
    auto const& v = wa.values;
    // An empty table must be refused here, as second_count - 1 below would wrap.
    Check(v.second_count != 0 && wa.second_table.size() >= std::uint64_t{v.second_count} * v.second_record_size,
          "Failed to get lock on map location cache buffer", __LINE__);
    CheckMapRecordSize(wa);
    MapSearch_t search{&wa, key, v.second_record_size - 4u};
    std::uint32_t index = 0;
    std::uint32_t const found = mdb_binary_search(FindMapBscf, &search, 0, v.second_count - 1u, &index);
    // The flags are tested before the search result, so that a damaged table is reported as such
    // and not as a key that was not found.
    Check(!search.outOfRange, "Index out of range in map table", __LINE__);
    Check(!search.beyondInfo, "Map table offset beyond the info section in TRF file", __LINE__);
    Check(found == 1, "Problem locating map id by binary search", __LINE__);
    return index;
}

// Flag bit 0 tells whether records carry a map index, bits 1-5 hold the segment width less 1, bits
// 6-10 the bound width less 1 and bits 11-14 the record size less 1. For example, 0x4A4E means no
// index, 8-bit segments, 10-bit bounds and 10-byte records.
void TRF_Reader_t::ReadMapInfoRecords(TRF_wa_type const& wa, mdb_fbitbuf_tag_type* reader, std::uint16_t& flags,
                                      std::uint8_t& extraSize, std::uint32_t& size, MapInfoList_t& list,
                                      std::uint64_t record, std::uint64_t end) {
    auto const& v = wa.values;
    Check(v.value22 <= 32, "Invalid link id width in TRF file", __LINE__);
    std::uint32_t word = 0;
    Check(Fetch(reader, 16, word), "Can't read map info flags in location info record", __LINE__);
    flags = static_cast<std::uint16_t>(word);
    extraSize = 0;
    std::uint32_t const segmentBits = ((flags >> 1) & 0x1F) + 1;
    std::uint32_t const boundBits = ((flags >> 6) & 0x1F) + 1;
    bool const indexed = (flags & 1) != 0;
    std::uint32_t const indexBits = GetRequiredBits(v.second_count);
    std::uint32_t const stored = ((flags >> 11) & 0xF) + 1;
    std::uint32_t extra = 0;
    if ((v.value69 & 2) != 0) {
        // In this mode the stored size is taken as it is, and a stored 16 is always followed by a
        // byte to add to it.
        size = stored;
        if (size == 16) {
            Check(Fetch(reader, 8, extra), "Can't read extra map info size byte in location info record", __LINE__);
            size = 16 + extra;
        }
    } else {
        // Otherwise the size must equal the one computed from the field widths; the 2 stands for
        // the last-entry and direction bits. A stored 16 is followed by an extra byte only if the
        // computed size is not exactly 16.
        std::uint32_t const bits = v.value22 + 2 * segmentBits + 4 * boundBits + 2 + (indexed ? indexBits : 0);
        std::uint32_t const expected = (bits + 7) / 8;
        size = stored;
        if (expected != 16 && stored == 16) {
            Check(Fetch(reader, 8, extra), "Failed to read map info size", __LINE__);
            size = 16 + extra;
        }
        Check(size == expected, "Invalid map info size in source TRF file", __LINE__);
    }
    extraSize = static_cast<std::uint8_t>(extra);
    bool looked = false;
    std::uint32_t implicitIndex = 0;
    for (std::uint32_t last = 0; last == 0;) {
        std::uint64_t const start = BitPosition(reader) / 8;
        std::uint64_t const next = start + size;
        Check(next <= end, "Can't read termination bit for map info record", __LINE__);
        InfoRecordBase_t::MapInfo_t info;
        Check(Fetch(reader, 1, last), "Can't read termination bit for map info record", __LINE__);
        if (indexed) {
            Check(Fetch(reader, indexBits, info.mapIndex), "Can't read map index in map info record", __LINE__);
        } else {
            // Without a stored index, the map is the one whose info range contains this record's
            // position. It is the same for the whole list, so the search runs once.
            if (!looked) implicitIndex = FindMapIndex(wa, record);
            looked = true;
            info.mapIndex = implicitIndex;
        }
        std::uint32_t direction = 0;
        Check(Fetch(reader, 1, direction), "Can't read direction bit in map info record", __LINE__);
        info.direction = static_cast<std::uint8_t>(direction);
        Check(Fetch(reader, v.value22, info.linkId), "Can't read link id in map info record", __LINE__);
        Check(Fetch(reader, segmentBits, info.startSegment), "Can't get starting aseg idx for map info record",
              __LINE__);
        Check(Fetch(reader, segmentBits, info.endSegment), "Can't get ending aseg for map info record", __LINE__);
        for (std::uint32_t& bound : info.bounds) {
            Check(Fetch(reader, boundBits, bound), "Can't get bounding box value for map info", __LINE__);
        }
        // The fields must fit the record; the reader then skips its padding to the next one (after the last record
        // the file may end there).
        bool const fits = BitPosition(reader) <= next * 8 && next <= 0xFFFFFFFFu;
        bool moved = fits;
        // One fetch yields at most 32 bits, so longer padding is skipped in several steps.
        for (std::uint64_t gap = fits ? next * 8 - BitPosition(reader) : 0; moved && gap > 0;) {
            std::uint32_t const step = static_cast<std::uint32_t>(std::min<std::uint64_t>(gap, 32));
            std::uint32_t padding = 0;
            moved = Fetch(reader, step, padding);
            gap -= step;
        }
        Check(moved || (fits && last != 0), "Can't move to next map info record", __LINE__);
        list.push_back(info);
    }
}

}  // namespace trf
