/*
 * Decodes a country's location, road and area records, and the info records they point to, from
 * the source file's bit stream. A table record is read first: its Init finds it by index and
 * yields an info offset, which the Init of the matching info record adds to that kind's base in
 * country.offsets to find its own bytes. Info records start with a flags byte, and their optional
 * fields must be fetched in stored order, because only the reader's position tells where the next
 * one begins. Labels land in a set that the caller passes in, and failed range checks and reads go
 * to RuntimeErrorCheck.
 */
#include "TRF_Records.h"

#include <algorithm>

#include "TRF_Reader.h"

namespace {

constexpr char const* cFile = "libs/TRF/trf_records";

// The line is a parameter so that __LINE__ at the call names the failing check, not this wrapper.
void Check(bool ok, char const* message, unsigned short line) {
    trf::RuntimeErrorCheck(ok, message, cFile, line);
}

// A field of zero bits succeeds with value 0 and leaves the reader where it is, which matters for
// fields whose width comes from the file, such as ex2 of a road.
bool Fetch(mdb_fbitbuf_tag_type* reader, std::uint32_t bits, std::uint32_t& value) {
    value = 0;
    return bits == 0 || mdb_fbitbuf_fetch(reader, &value, bits) == 0;
}

// Holds the two failure texts of a table kind, so that StartTableRecord can serve all three kinds
// and still report each in its own words.
struct Table_t {
    char const* outOfRange;
    char const* noReader;
};

// Starts a reader at record `index` of table `kind` (0 locations, 1 roads, 2 areas), which must lie in the data
// section; answers the record's info-offset width in bits.
std::uint32_t StartTableRecord(TRF_wa_type& wa, trf_cntry_tbl_rec_type const& country, unsigned kind,
                               unsigned long index, Table_t const& messages, mdb_fbitbuf_tag_type* reader) {
    auto const& table = country.tables[kind];
    // Widened to 64 bits before adding, so that a large offset fails the check below instead of
    // wrapping round to a small, valid-looking one.
    std::uint64_t const start =
        std::uint64_t{wa.values.data_offset} + table.offset + std::uint64_t{index} * table.record_size;
    std::uint64_t const end = std::uint64_t{wa.values.data_offset} + wa.values.data_size;
    // The whole record must fit, and it may end exactly at the section's end. With the section at
    // 100 and 25 bytes long, a table at offset 10 and records of 5 bytes, index 2 covers 120 to
    // 125 and passes; in a section of 24 bytes it fails. The last condition keeps the cast to 32
    // bits below lossless.
    Check(index < table.count && start + table.record_size <= end && start <= 0xFFFFFFFFu, messages.outOfRange,
          __LINE__);
    Check(mdb_fbitbuf_init(wa.file, static_cast<std::uint32_t>(start), 0, reader) == 0, messages.noReader, __LINE__);
    // Each kind has two bits in country.byte, holding its offset width in bytes less one. A byte
    // of 0x24 gives 8 bits for locations, 16 for roads and 24 for areas.
    return 8 * (((country.byte >> (2 * kind)) & 3u) + 1);
}

// Leaves the reader directly behind the offset, where a location record goes on with its position.
void ReadIdAndOffset(mdb_fbitbuf_tag_type* reader, std::uint32_t offsetBits, trf::LocationBase_t& record) {
    std::uint32_t id = 0;
    Check(Fetch(reader, 16, id), "Can't get location id for location record", __LINE__);
    record.locationId = static_cast<std::uint16_t>(id);
    Check(Fetch(reader, offsetBits, record.infoOffset), "Can't get info_offset for location record", __LINE__);
}

// Starts a reader at an info record, which must start inside the info section; answers that section's end.
std::uint64_t StartInfoRecord(TRF_wa_type& wa, std::uint32_t base, std::uint32_t offset, char const* outOfRange,
                              mdb_fbitbuf_tag_type* reader, std::uint64_t& start) {
    // Computed in 64 bits for the same reason as in StartTableRecord. An empty section has end
    // equal to its start, so every offset into it is refused.
    std::uint64_t const end = std::uint64_t{wa.values.value41} + wa.values.range45;
    start = std::uint64_t{wa.values.value41} + base + offset;
    // Only the start can be checked here, as the record's length is not known until its fields are
    // decoded. The end is handed back so that the list readers can stop there.
    Check(start < end && end <= 0xFFFFFFFFu, outOfRange, __LINE__);
    Check(mdb_fbitbuf_init(wa.file, static_cast<std::uint32_t>(start), 0, reader) == 0,
          "Failed to initialize bit buffer while reading location info record", __LINE__);
    return end;
}

void ReadReference(mdb_fbitbuf_tag_type* reader, unsigned long count, unsigned long& value) {
    trf::TRF_Reader_t::ReadVariableLengthRecordNum(reader, count, value);
}

}  // namespace

namespace trf {

void LocationRecord_t::Init(TRF_wa_type& wa, trf_cntry_tbl_rec_type const& country, unsigned long index) {
    mdb_fbitbuf_tag_type reader;
    std::uint32_t const offsetBits = StartTableRecord(wa, country, 0, index,
                                                      {"Offset out of range while reading point location record",
                                                       "Failed to initialize bit buffer while reading location record"},
                                                      &reader);
    ReadIdAndOffset(&reader, offsetBits, *this);
    // Each value takes the country's own coordinate width, head_18_22 bits, with no alignment
    // after the offset or between values.
    for (std::uint32_t& value : position) {
        Check(Fetch(&reader, country.head_18_22, value), "Can't get position for location record", __LINE__);
    }
}

void RoadRecord_t::Init(TRF_wa_type& wa, trf_cntry_tbl_rec_type const& country, unsigned long index) {
    mdb_fbitbuf_tag_type reader;
    char const* const outOfRange = "Offset out of range while reading road record";
    // The inner call is an argument, so it has set up the reader before ReadIdAndOffset fetches
    // from it.
    ReadIdAndOffset(&reader, StartTableRecord(wa, country, 1, index, {outOfRange, outOfRange}, &reader), *this);
}

// Init does not set info, so the info record must be linked before this is called. The answer
// comes from that record's recordLoc, not from the infoOffset read from the source file.
std::int64_t RoadRecord_t::GetNewInfoOff() const {
    Check(info != nullptr, "NULL info pointer used in RoadRecord", __LINE__);
    return info->recordLoc;
}

void AreaRecord_t::Init(TRF_wa_type& wa, trf_cntry_tbl_rec_type const& country, unsigned long index) {
    mdb_fbitbuf_tag_type reader;
    std::uint32_t const offsetBits = StartTableRecord(
        wa, country, 2, index,
        {"Country record offset is out of range", "Failed to initialize bit buffer while reading area loc record"},
        &reader);
    ReadIdAndOffset(&reader, offsetBits, *this);
}

// Needs info to be linked first, as for a road.
std::int64_t AreaRecord_t::GetNewInfoOff() const {
    Check(info != nullptr, "NULL info pointer used in AreaRecord", __LINE__);
    return info->recordLoc;
}

// The label list holds iterators into labelSet, so the set must outlive this record and keep the
// entries it refers to. A field whose flag is clear is not touched and keeps the value it had
// before the call.
void InfoTableRecord_t::Init(TRF_wa_type& wa, trf_cntry_tbl_rec_type const& country, LocationRecord_t& record,
                             LabelSet_t& labelSet) {
    mdb_fbitbuf_tag_type reader;
    std::uint64_t start = 0;
    std::uint64_t const end = StartInfoRecord(wa, country.offsets[0], record.infoOffset,
                                              "Offset out of range while reading info table record", &reader, start);
    countryIndex = country.index;
    std::uint32_t value = 0;
    Check(Fetch(&reader, 8, value), "Can't read flags for location info record", __LINE__);
    flags = static_cast<std::uint8_t>(value);
    // Sizes of the tables that the four references point into, in the order of flag bits 0x04 to
    // 0x20: area, road, location, location. Flags of 0x14 read references[0] against the area
    // count and references[2] against the location count.
    unsigned long const counts[4] = {country.tables[2].count, country.tables[1].count, country.tables[0].count,
                                     country.tables[0].count};
    for (unsigned i = 0; i < 4; ++i) {
        if ((flags & (0x04u << i)) != 0) ReadReference(&reader, counts[i], references[i]);
    }
    // Bit 0x01 is tested after the higher bits because the labels are stored behind the
    // references.
    if ((flags & 0x01) != 0) {
        TRF_Reader_t::ReadLabelLangRecords(wa, &reader, labelWidthCode, labels, labelSet, true,
                                           TRF_Reader_t::ePlainLabel, end);
    }
    if ((flags & 0x02) != 0) {
        std::uint32_t size = 0;
        // This takes the record's own start, not the reader's current place: map infos without a
        // stored map index belong to the map whose range holds that start, even if they run on
        // into the next range.
        TRF_Reader_t::ReadMapInfoRecords(wa, &reader, mapInfoFlags, extraSize, size, mapInfos, start, end);
    }
}

// Translates map indices from the source file's list to the kept list by way of the map id. With
// fileIds {7, 0, 9} and keptIds {0, 9}, index 2 is id 9 and gets newMapIndex 1, while index 0 is
// id 7 and is dropped. The order of the remaining entries and their mapIndex stay as they were.
void InfoTableRecord_t::StripUnneededMapLocs(std::vector<unsigned long> const& fileIds,
                                             std::vector<unsigned long> const& keptIds) {
    MapInfoList_t kept;
    for (MapInfo_t info : mapInfos) {
        // An index beyond the file's map list has no id to look up, so its entry is dropped
        // without an error.
        if (info.mapIndex >= fileIds.size()) continue;
        auto const found = std::find(keptIds.begin(), keptIds.end(), fileIds[info.mapIndex]);
        if (found == keptIds.end()) continue;
        info.newMapIndex = static_cast<std::uint32_t>(found - keptIds.begin());
        kept.push_back(info);
    }
    mapInfos = std::move(kept);
    // Keeps the flag in step with the list: bit 0x02 announces map infos, and none are left.
    if ((flags & 0x02) != 0 && mapInfos.empty()) flags &= static_cast<std::uint8_t>(~0x02u);
    // For an empty list all_of answers true without calling the lambda, so front() is not
    // evaluated on an empty vector.
    bool const oneMap = std::all_of(mapInfos.begin(), mapInfos.end(), [&](MapInfo_t const& info) {
        return info.newMapIndex == mapInfos.front().newMapIndex;
    });
    // Bit 0 says that each map info carries its own map index. With a single map left, the index
    // follows from where the record lies, so it need not be stored.
    if (oneMap) mapInfoFlags &= static_cast<std::uint16_t>(~1u);
}

// The stored order is references (0x08 to 0x20), three label lists (0x01 to 0x04), then the
// extended part (0x40), which holds the parent, two more label lists and ex2. Labels point into
// labelSet as they do for a location's info record.
void InfoTableRoadRecord_t::Init(TRF_wa_type& wa, trf_cntry_tbl_rec_type const& country, RoadRecord_t& record,
                                 LabelSet_t& labelSet) {
    mdb_fbitbuf_tag_type reader;
    std::uint64_t start = 0;
    std::uint64_t const end = StartInfoRecord(wa, country.offsets[1], record.infoOffset,
                                              "Offset out of range while reading in road info record", &reader, start);
    std::uint32_t value = 0;
    Check(Fetch(&reader, 8, value), "Can't read flags for road info record", __LINE__);
    flags = static_cast<std::uint8_t>(value);
    bool const older = (wa.values.value69 & 1) == 0;
    unsigned long const counts[3] = {country.tables[1].count, country.tables[1].count, country.tables[0].count};
    for (unsigned i = 0; i < 3; ++i) {
        if ((flags & (0x08u << i)) == 0) continue;
        ReadReference(&reader, counts[i], references[i]);
        if (older) {  // Stored 2 higher than the index.
            // Checked before subtracting, since the unsigned value would wrap below zero. A stored
            // 3 becomes 1, the lowest result accepted. The parent reference further down is not
            // shifted in this way.
            Check(references[i] >= 3, "Invalid road reference in older TRF file", __LINE__);
            references[i] -= 2;
        }
    }
    for (unsigned i = 0; i < 3; ++i) {
        if ((flags & (1u << i)) == 0) continue;
        // List 0 is read as main labels, which creates the RoadMainLabelLang_t objects that the
        // cast at the end of this method relies on.
        TRF_Reader_t::ReadLabelLangRecords(wa, &reader, widthCodes[i], labels[i], labelSet, true,
                                           i == 0 ? TRF_Reader_t::eRoadMainLabel : TRF_Reader_t::ePlainLabel, end);
    }
    if ((flags & 0x40) != 0) {
        Check(Fetch(&reader, 3, value), "Can't read extended info flags for road info record", __LINE__);
        extendedFlags = static_cast<std::uint8_t>(value);
        if ((extendedFlags & 1) != 0) {
            unsigned long const roads = country.tables[1].count;
            // The width is derived from the highest index, roads - 1. The test for zero keeps an
            // empty table from wrapping that to a huge number.
            Check(Fetch(&reader, TRF_Reader_t::GetRequiredBits(roads == 0 ? 0 : roads - 1), value),
                  "Can't get parent reference for road info record", __LINE__);
            parent = value;
        }
        for (unsigned i = 3; i < 5; ++i) {
            // Lists 3 and 4 belong to extended bits 1 and 2, so extendedFlags of 6 reads both.
            if ((extendedFlags & (1u << (i - 2))) == 0) continue;
            TRF_Reader_t::ReadLabelLangRecords(wa, &reader, widthCodes[i], labels[i], labelSet, false,
                                               TRF_Reader_t::ePlainLabel, end);
        }
        if ((flags & 0x80) != 0) {
            // The width of ex2 is set for the whole file by bits 2 to 6 of value69: 0x07 gives 1
            // bit, and a width of 0 yields 0 without reading. Bit 0x80 counts only inside the
            // extended part.
            Check(Fetch(&reader, (wa.values.value69 >> 2) & 0x1F, ex2), "Can't get ex2 flags for road info record",
                  __LINE__);
        }
    }
    // This has to wait until the end, as ex2 is stored behind the labels it affects. Label objects
    // are shared by offset, language and kind, so the mark also shows in other roads that use the
    // same main label.
    if ((ex2 & 1) != 0) {
        for (LabelSet_t::iterator const& label : labels[0]) {
            auto* main = dynamic_cast<RoadMainLabelLang_t*>(label->get());
            Check(main != nullptr, "Unrecognized road label type", __LINE__);
            main->SetHasSecondPart();
        }
    }
}

// The four corners are present whatever the flags say; labels and parent are optional and follow
// in that order.
void InfoTableAreaRecord_t::Init(TRF_wa_type& wa, trf_cntry_tbl_rec_type const& country, AreaRecord_t& record,
                                 LabelSet_t& labelSet) {
    mdb_fbitbuf_tag_type reader;
    std::uint64_t start = 0;
    std::uint64_t const end = StartInfoRecord(wa, country.offsets[2], record.infoOffset,
                                              "Invalid offset while reading in area info record", &reader, start);
    std::uint32_t value = 0;
    Check(Fetch(&reader, 8, value), "Can't read flags for area info record", __LINE__);
    flags = static_cast<std::uint8_t>(value);
    char const* const messages[4] = {
        "Can't get NEC latitude for area info record", "Can't get NEC longitude for area info record",
        "Can't get SEC latitude for area info record", "Can't get SEC longitude for area info record"};
    for (unsigned i = 0; i < 4; ++i) Check(Fetch(&reader, country.head_18_22, corners[i]), messages[i], __LINE__);
    // The corners rarely end on a byte: with 23-bit values the flags and corners take 100 bits,
    // and reading resumes at bit 104. This happens even without labels, because the parent
    // reference may come next.
    mdb_fbitbuf_align(&reader);
    if ((flags & 0x01) != 0) {
        TRF_Reader_t::ReadLabelLangRecords(wa, &reader, labelWidthCode, labels, labelSet, true,
                                           TRF_Reader_t::ePlainLabel, end);
    }
    if ((flags & 0x02) != 0) {
        unsigned long const areas = country.tables[2].count;
        // The same width rule as for a road's parent, here with the area count.
        Check(Fetch(&reader, TRF_Reader_t::GetRequiredBits(areas == 0 ? 0 : areas - 1), value),
              "Can't get parent reference for area info record", __LINE__);
        parent = value;
    }
}

}  // namespace trf
