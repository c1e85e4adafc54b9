/*
 * Checks the records behind a country: reading them, cutting them down to chosen maps, writing
 * them back, and trimming a whole file. RecordFile builds an image with one location, road and
 * area, and Source_t opens it and reads its country. Reading goes from a table record by its info
 * offset to an info record, and from there to labels in a shared set. Writing needs an order:
 * labels get new offsets, references are linked by pointer, info records are written, and the
 * table records pointing to them follow. The trimmer tests read their output back with the same
 * classes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TRF_Reader.h"
#include "TRF_Records.h"
#include "TRF_TestSupport.h"
#include "TRF_TrafficMessaging.h"
#include "TRF_Writer.h"
#include "Test_Files.h"
#include "Test_MapBytes.h"

namespace {

using test::Bytes_t;
using test::Hex;
using trftest::Failure;
using trftest::Narrow;

// One country of 12-bit positions at 73; data at 0x100 of 13 bytes; info at 0x200 of 256 bytes (2-byte bases);
// labels of 16 bytes (5-bit offsets); 7-bit link ids; two map records at 102 (map 5 from 0, map 6 from 0x20).
Bytes_t Header(std::uint8_t flags) {
    Bytes_t header =
        Hex("49 00 'TALDEX TRF' 01 00 00*7 14 07 "
            "00 01 00 00 0d 00 00 00 00 04 00 00 10 00 00 00 00 00 "
            "00 02 00 00 00 01 00 00 49 00 00 00 1d 00 1d 00 00 00 "
            "66 00 00 00 06 00 0c 00 00 00 00 00 00 00");
    // Byte 69 is the lowest byte of the flags. Bits 0 and 1 clear mean older road references, and
    // 0x03 leaves labels without second parts.
    header[69] = flags;
    return header;
}

// Three tables of one record each fill the 13 data bytes: 6 from 0, 4 from 6 and 3 from 10. An
// info record lies at 0x200 plus its table's base plus the offset in its table record, which gives
// the places RecordFile fills: 0x200 + 0 + 5, 0x200 + 0x40 + 3 and 0x200 + 0x80 + 1.
Bytes_t Country() {
    test::LsbBitWriter_t out;
    // The 11 stands for positions of 12 bits, as the width is stored one lower.
    out.Put(0x21 | 11 << 18, 24);
    for (int i = 0; i < 4; ++i) out.Put(0, 20);
    for (auto [offset, size] : {std::pair{0, 6}, {6, 4}, {10, 3}}) {
        out.Put(offset, 8);
        out.Put(size, 16);
    }
    out.Put(0x04, 8);  // Road info offsets of 2 bytes, the others of 1.
    for (std::uint32_t base : {0u, 0x40u, 0x80u}) out.Put(base, 16);
    return out.Bytes();
}

// Yields 20 bytes: the flags, two references, a label entry, a 16-bit head for the map infos and
// two map infos of 7 bytes. WritesTheBytesItRead compares against them, so padding bits matter
// too.
Bytes_t LocationInfo() {
    test::LsbBitWriter_t out;
    out.Put(0x0F, 8);  // Labels, map infos, area and road references.
    // A stored reference counts from 0 and is read as a number from 1, so these two zeros name the
    // first area and the first road.
    out.Put(0, 8);
    out.Put(0, 8);
    out.Put(0x90, 8);  // Width code 0, offset 4, last.
    // Bit 0 says that the map infos carry their map index. The 3 and the 7 are one less than the 4
    // and 8 bits used for fields below.
    out.Put(1 | 3 << 1 | 7 << 6 | 6 << 11, 16);
    for (std::uint32_t map : {0u, 1u}) {
        // The fields add up to 1 + 2 + 1 + 7 + 4 + 4 + 32, or 51 bits, and are filled up to 7
        // bytes. Behind the 6 bytes written so far, the two records start at bytes 6 and 13.
        test::LsbBitWriter_t record;
        record.Put(map, 1);  // The second is the last.
        record.Put(map, 2);
        record.Put(1, 1);
        record.Put(100 + map, 7);
        record.Put(2, 4);
        record.Put(3, 4);
        for (std::uint32_t bound : {11u, 12u, 13u, 14u}) record.Put(bound, 8);
        Bytes_t bytes = record.Bytes();
        bytes.resize(7, 0);
        for (std::uint8_t b : bytes) out.Put(b, 8);
    }
    return out.Bytes();
}

// Takes the reference as it is stored, because OlderFilesStoreRoadReferencesTwoHigher reads the
// same byte under other flags. The labels and the extended part are each padded to a whole byte, 5
// bytes in all.
Bytes_t RoadInfo(std::uint32_t reference) {
    test::LsbBitWriter_t out;
    out.Put(0xC9, 8);  // Main labels, first road, extended part, ex2.
    out.Put(reference, 8);
    out.Put(1, 2);  // Width code 1: language 1, offset 9, last.
    out.Put(1, 2);
    // Label offsets take 5 bits here, as the section's size of 16 does.
    out.Put(9, 5);
    out.Put(1, 1);
    out.PadToByte();
    out.Put(1, 3);  // A parent, in 1 bit.
    out.Put(0, 1);
    out.Put(5, 3);  // The ex2 value: its bit 0 gives the main labels second parts.
    out.PadToByte();
    return out.Bytes();
}

// Yields 9 bytes: the flags, four 12-bit corners in 6 bytes, a label entry and the parent's index.
// The parent has the last byte to itself, so a value of 1 reads the same when more areas widen its
// field.
Bytes_t AreaInfo(std::uint32_t parent = 0) {
    test::LsbBitWriter_t out;
    out.Put(0x03, 8);
    for (std::uint32_t corner : {1u, 2u, 3u, 4u}) out.Put(corner, 12);
    out.PadToByte();
    out.Put(0x90, 8);
    out.Put(parent, 1);
    out.PadToByte();
    return out.Bytes();
}

Bytes_t RecordFile(std::uint8_t flags = 0x0F, std::uint32_t roadReference = 0) {
    Bytes_t file = Header(flags);
    Bytes_t const country = Country();
    file.insert(file.end(), country.begin(), country.end());
    Bytes_t const maps = Hex("00 00 05 00 00 00 20 00 06 00 00 00");
    file.insert(file.end(), maps.begin(), maps.end());
    // Grows the file to the end of the 16 label bytes first, since put overwrites bytes and cannot
    // add them.
    file.resize(0x410, 0);
    auto put = [&](std::size_t at, Bytes_t const& bytes) { std::copy(bytes.begin(), bytes.end(), file.begin() + at); };
    // The location is id 0x1234 with info offset 5; its bytes bc 3a 12 are 0x123ABC, which splits
    // into the positions 0xABC and 0x123. The road is id 7 with a 2-byte offset of 3, the area id
    // 9 with a 1-byte offset of 1.
    put(0x100, Hex("34 12 05 bc 3a 12 07 00 03 00 09 00 01"));  // Location, road and area records.
    put(0x205, LocationInfo());
    put(0x243, RoadInfo(roadReference));
    put(0x281, AreaInfo());
    // 'road' starts at 4 and 'sub' at 9, right behind its NUL, which is where a second part of the
    // label at 4 is looked for.
    put(0x400, Hex("'xx' 00 00 'road' 00 'sub' 00 'zzz'"));  // Labels; the one at 13 runs to the section's end.
    return file;
}

struct Source_t {
    // The country is read in the constructor, so a file without a readable country throws here and
    // not in the test's own steps.
    explicit Source_t(Bytes_t const& bytes) : traffic(folder.Write(L"RECORDS.TRF", bytes)) {
        trf::TRF_Reader_t::ReadCountryRec(traffic.WorkArea(), 0, country);
    }
    test::TempFolder_t folder;
    mpl::TrafficMessaging_t traffic;
    trf_cntry_tbl_rec_type country{};
};

TEST(TrfRecords, ReadsTableRecordsAndTheirInfoRecords) {
    Source_t source(RecordFile());
    TRF_wa_type& wa = source.traffic.WorkArea();
    ASSERT_EQ(source.country.tables[2].count, 1u);
    trf::LabelSet_t labels;

    trf::LocationRecord_t location;
    location.Init(wa, source.country, 0);
    EXPECT_EQ(location.locationId, 0x1234);
    EXPECT_EQ(location.infoOffset, 5u);
    EXPECT_EQ(location.position[0], 0xABCu);
    EXPECT_EQ(location.position[1], 0x123u);
    EXPECT_EQ(location.GetNewInfoOff(), -1);
    trf::InfoTableRecord_t info;
    info.Init(wa, source.country, location, labels);
    EXPECT_EQ(info.flags, 0x0F);
    EXPECT_EQ(info.references[0], 1u);
    EXPECT_EQ(info.references[1], 1u);
    // A reference whose flag is clear stays at cNoRecord, which differs from a stored 0, read as
    // 1.
    EXPECT_EQ(info.references[2], trf::cNoRecord);
    ASSERT_EQ(info.labels.size(), 1u);
    // The entry leads to an element of the label set and does not own it, so the set has to
    // outlive the info records.
    EXPECT_EQ((*info.labels[0])->Offset(), 4u);
    ASSERT_EQ(info.mapInfos.size(), 2u);
    EXPECT_EQ(info.mapInfos[1].mapIndex, 1u);
    EXPECT_EQ(info.mapInfos[1].linkId, 101u);
    EXPECT_EQ(info.mapInfos[1].bounds[3], 14u);

    trf::RoadRecord_t road;
    road.Init(wa, source.country, 0);
    EXPECT_EQ(road.locationId, 7);
    EXPECT_EQ(road.infoOffset, 3u);
    // A road without an info record raises an error, where the location above answered -1. Once it
    // has one that is not yet written, the road answers -1 as well.
    EXPECT_EQ(Failure([&] { road.GetNewInfoOff(); }), "NULL info pointer used in RoadRecord");
    trf::InfoTableRoadRecord_t roadInfo;
    roadInfo.Init(wa, source.country, road, labels);
    road.info = &roadInfo;
    EXPECT_EQ(road.GetNewInfoOff(), -1);
    EXPECT_EQ(roadInfo.references[0], 1u);
    EXPECT_EQ(roadInfo.extendedFlags, 1);
    EXPECT_EQ(roadInfo.parent, 0u);
    EXPECT_EQ(roadInfo.ex2, 5u);
    ASSERT_EQ(roadInfo.labels[0].size(), 1u);
    // The set holds plain labels and road main labels through one base class, and the second part
    // belongs to the road kind. Bit 0 of ex2, which is 5, turned it on.
    auto const* main = dynamic_cast<trf::RoadMainLabelLang_t const*>(roadInfo.labels[0][0]->get());
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->HasSecondPart());
    EXPECT_EQ(main->Language(), 1);
    EXPECT_EQ(main->Offset(), 9u);

    trf::AreaRecord_t area;
    area.Init(wa, source.country, 0);
    EXPECT_EQ(area.locationId, 9);
    trf::InfoTableAreaRecord_t areaInfo;
    areaInfo.Init(wa, source.country, area, labels);
    EXPECT_EQ(areaInfo.corners[3], 4u);
    EXPECT_EQ(areaInfo.parent, 0u);
    // The location and the area both name offset 4 and share that entry; the road's label at 9 is
    // the set's second one.
    EXPECT_EQ(areaInfo.labels[0], info.labels[0]);  // One shared label.
    EXPECT_EQ(labels.size(), 2u);
}

TEST(TrfRecords, RecordsOutsideTheirTablesOrSections) {
    Source_t source(RecordFile());
    TRF_wa_type& wa = source.traffic.WorkArea();
    trf::LocationRecord_t location;
    trf::RoadRecord_t road;
    trf::AreaRecord_t area;
    // Each table has one record, so index 1 is the first outside it.
    EXPECT_EQ(Failure([&] { location.Init(wa, source.country, 1); }),
              "Offset out of range while reading point location record");
    EXPECT_EQ(Failure([&] { road.Init(wa, source.country, 1); }), "Offset out of range while reading road record");
    EXPECT_EQ(Failure([&] { area.Init(wa, source.country, 1); }), "Country record offset is out of range");
    trf::LabelSet_t labels;
    location.infoOffset = 0x100;  // The info section's end.
    trf::InfoTableRecord_t info;
    EXPECT_EQ(Failure([&] { info.Init(wa, source.country, location, labels); }),
              "Offset out of range while reading info table record");
    // The area base 0x80 plus 0x80 is 0x100, again the first byte behind the section; for the
    // location the base was 0.
    area.infoOffset = 0x80;
    trf::InfoTableAreaRecord_t areaInfo;
    EXPECT_EQ(Failure([&] { areaInfo.Init(wa, source.country, area, labels); }),
              "Invalid offset while reading in area info record");

    // A plain label at the offset of a road's main label does not take its place: the road's second part is kept.
    road.Init(wa, source.country, 0);
    // Language and offset equal those of the road's label, so just the kind of label tells the two
    // apart.
    labels.insert(std::make_unique<trf::InfoRecordBase_t::LabelLang_t>(1, 9));
    trf::InfoTableRoadRecord_t roadInfo;
    EXPECT_EQ(Failure([&] { roadInfo.Init(wa, source.country, road, labels); }), "");
    ASSERT_FALSE(roadInfo.labels[0].empty());
    auto const* main = dynamic_cast<trf::RoadMainLabelLang_t const*>(roadInfo.labels[0][0]->get());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Offset(), 9u);
    EXPECT_TRUE(main->HasSecondPart());
}

TEST(TrfRecords, OlderFilesStoreRoadReferencesTwoHigher) {
    // Under flags 0x0F the number read is the stored one plus 1; here it is the stored one less 1.
    // So 2 gives 1 and 3 gives 2, while 1 would give 0, which names no record and is refused.
    for (auto [stored, expected] : {std::pair{2u, "1"}, {3u, "2"}, {1u, ""}}) {
        Source_t source(RecordFile(0x0C, stored));  // Flag bits 0 and 1 clear.
        trf::RoadRecord_t road;
        road.Init(source.traffic.WorkArea(), source.country, 0);
        trf::LabelSet_t labels;
        trf::InfoTableRoadRecord_t info;
        std::string const error = Failure([&] { info.Init(source.traffic.WorkArea(), source.country, road, labels); });
        // An empty expectation marks the case that has to be refused.
        if (*expected == '\0') {
            EXPECT_EQ(error, "Invalid road reference in older TRF file");
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(std::to_string(info.references[0]), expected);
        }
    }
}

TEST(TrfRecords, StrippingMapInfosRenumbersAndMakesTheIndexImplicit) {
    Source_t source(RecordFile());
    trf::LocationRecord_t location;
    location.Init(source.traffic.WorkArea(), source.country, 0);
    struct Case_t {
        // A map's new index is the place of its first match among the kept ids: with 5, 5, 6 map 6
        // gets 2, and with 3, 6, 6 it gets 1, though 3 is not in the file. The index bit is
        // cleared once a single map info is left, and flag 0x02 once none is.
        std::vector<unsigned long> kept;
        std::vector<std::uint32_t> newIndices;
        bool indexed;
        bool hasMaps;
    } const cases[] = {
        {{5, 6}, {0, 1}, true, true}, {{6}, {0}, false, true}, {{3, 6, 6}, {1}, false, true},
        {{}, {}, false, false},       {{7}, {}, false, false}, {{5, 5, 6}, {0, 2}, true, true},
    };
    // A map info's index counts into this list, so 0 means map 5 and 1 means map 6.
    std::vector<unsigned long> const fileIds = {5, 6};
    for (Case_t const& c : cases) {
        trf::LabelSet_t labels;
        trf::InfoTableRecord_t info;
        // Stripping changes the record in place, so it is read again for each case.
        info.Init(source.traffic.WorkArea(), source.country, location, labels);
        info.StripUnneededMapLocs(fileIds, c.kept);
        std::vector<std::uint32_t> indices;
        for (auto const& map : info.mapInfos) indices.push_back(map.newMapIndex);
        EXPECT_EQ(indices, c.newIndices);
        EXPECT_EQ((info.mapInfoFlags & 1) != 0, c.indexed);
        EXPECT_EQ((info.flags & 0x02) != 0, c.hasMaps);
    }
}

}  // namespace

namespace {

TEST(TrfRecords, DamagedRecordsFailCleanly) {
    test::ForEachDamaged(RecordFile(), 64, [](Bytes_t const& damaged) {
        try {
            // Built inside the try because its constructor may already refuse the damaged country.
            // An Assert_t is an accepted outcome; the handler takes no other exception type.
            Source_t source(damaged);
            TRF_wa_type& wa = source.traffic.WorkArea();
            trf::LabelSet_t labels;
            trf::LocationRecord_t location;
            location.Init(wa, source.country, 0);
            trf::InfoTableRecord_t info;
            info.Init(wa, source.country, location, labels);
            trf::RoadRecord_t road;
            road.Init(wa, source.country, 0);
            trf::InfoTableRoadRecord_t roadInfo;
            roadInfo.Init(wa, source.country, road, labels);
            trf::AreaRecord_t area;
            area.Init(wa, source.country, 0);
            trf::InfoTableAreaRecord_t areaInfo;
            areaInfo.Init(wa, source.country, area, labels);
            // A damaged end mark must not let the list of map infos grow without limit.
            EXPECT_LE(info.mapInfos.size(), 256u);
        } catch (trf::Assert_t const&) {
        }
    });
}

}  // namespace

namespace {

// The header copy of an output whose label section starts at 0.
trf_pckd_trf_hdr_type OutputHeader(Bytes_t const& file) {
    trf_pckd_trf_hdr_type header;
    std::copy(file.begin(), file.begin() + 73, header.bytes.begin());
    // New label offsets are positions in the output, while records store them relative to the
    // label section. With that section at 0 they are written unchanged.
    header.Set(trf::hdr::cLabelOffset, 4, 0);
    return header;
}

TEST(TrfRecords, WritesTheBytesItRead) {
    Bytes_t const file = RecordFile();
    Source_t source(file);
    TRF_wa_type& wa = source.traffic.WorkArea();
    trf_pckd_trf_hdr_type const header = OutputHeader(file);
    trf::LabelSet_t labels;
    trf::LocationRecord_t location;
    location.Init(wa, source.country, 0);
    trf::InfoTableRecord_t info;
    info.Init(wa, source.country, location, labels);
    trf::RoadRecord_t road;
    road.Init(wa, source.country, 0);
    trf::InfoTableRoadRecord_t roadInfo;
    roadInfo.Init(wa, source.country, road, labels);
    trf::AreaRecord_t area;
    area.Init(wa, source.country, 0);
    trf::InfoTableAreaRecord_t areaInfo;
    areaInfo.Init(wa, source.country, area, labels);
    // Write takes references from these pointers and not from the numbers that Init read, so they
    // have to be linked first. A reference that is flagged but not linked is refused, as
    // AreaParentsAreWrittenAsTheirNewIndex shows.
    location.info = &info;
    road.info = &roadInfo;
    area.info = &areaInfo;
    info.area = &area;
    info.road = &road;
    roadInfo.firstRoad = &road;
    roadInfo.parentRoad = &road;
    areaInfo.parentArea = &area;
    // Keeping the old offsets is what lets the output match the source bytes.
    for (auto const& label : labels) label->SetNewOffset(label->Offset());
    // Drops nothing, but sets newMapIndex, and that is the index Write stores.
    info.StripUnneededMapLocs({5, 6}, {5, 6});

    // Gives each write an empty buffer of its own. The position a write is told is therefore the
    // record's place in the file, not in the buffer.
    auto pack = [](auto&& write) {
        std::vector<std::uint8_t> bytes;
        trf::BitBuffer_t out(bytes);
        write(out);
        return bytes;
    };
    // Info records go first because they note where they were written, and the table records below
    // take their offsets from that: 0x205 - 0x200 - 0 is 5, 0x243 - 0x200 - 0x40 is 3, and 0x281 -
    // 0x200 - 0x80 is 1.
    EXPECT_EQ(pack([&](auto& out) { info.Write(out, 0x205, header, 1, 1, 1, 2, false); }), LocationInfo());
    EXPECT_EQ(pack([&](auto& out) { roadInfo.Write(out, 0x243, 1, 1, header); }), RoadInfo(0));
    EXPECT_EQ(pack([&](auto& out) { areaInfo.Write(out, 0x281, header, source.country); }), AreaInfo());
    EXPECT_EQ(pack([&](auto& out) { location.Write(out, source.country, header); }), Hex("34 12 05 bc 3a 12"));
    EXPECT_EQ(pack([&](auto& out) { road.Write(out, 0x40, 2, header); }), Hex("07 00 03 00"));
    EXPECT_EQ(pack([&](auto& out) { area.Write(out, 0x80, 1, header); }), Hex("09 00 01"));

    // With a map-0 group the written map indices move up by one.
    Bytes_t const shifted = pack([&](auto& out) { info.Write(out, 0x205, header, 1, 1, 1, 3, true); });
    // Bytes 6 and 13 begin the two map infos: bit 0 marks the last one and the next two bits hold
    // the index. Index 0 is written as 1, and index 1 as 2.
    EXPECT_EQ(shifted[6] & 7, 1 << 1);
    EXPECT_EQ(shifted[13] & 7, 1 | 2 << 1);

    // An info offset past its field's width, and an unwritten info record, are refused.
    areaInfo.recordLoc = 0x200 + 0x80 + 0x100;
    // After the section offset and the base are taken off, 0x100 remains, one more than a 1-byte
    // field can hold.
    EXPECT_EQ(Failure([&] { pack([&](auto& out) { area.Write(out, 0x80, 1, header); }); }),
              "Info offset does not fit its field");
    // A place of -1 stands for an info record that has not been written.
    areaInfo.recordLoc = -1;
    EXPECT_EQ(Failure([&] { pack([&](auto& out) { area.Write(out, 0x80, 1, header); }); }),
              "Invalid location returned by GetNewInfoOff in location base");
}

TEST(TrfRecords, AreaParentsAreWrittenAsTheirNewIndex) {
    Source_t source(RecordFile());
    trf::AreaRecord_t area;
    area.Init(source.traffic.WorkArea(), source.country, 0);
    trf::LabelSet_t labels;
    trf::InfoTableAreaRecord_t info;
    info.Init(source.traffic.WorkArea(), source.country, area, labels);
    for (auto const& label : labels) label->SetNewOffset(4);
    trf::AreaRecord_t parent;
    // Differs from the parent index 0 read from the file, so writing the old number would show.
    parent.newIndex = 5;  // Of 6 areas: 3 bits.
    info.parentArea = &parent;
    trf_cntry_tbl_rec_type country = source.country;
    // Raised on a copy of the country, since the count decides how wide the parent field is.
    country.tables[2].count = 6;
    std::vector<std::uint8_t> bytes;
    trf::BitBuffer_t out(bytes);
    info.Write(out, 0, OutputHeader(RecordFile()), country);
    // The parent is written last and padded to a byte, so the final byte is the index itself.
    EXPECT_EQ(bytes.back(), 5);
    // The record's flags still announce a parent, so a null pointer cannot be written as if there
    // were none.
    info.parentArea = nullptr;
    bytes.clear();
    trf::BitBuffer_t again(bytes);
    EXPECT_EQ(Failure([&] { info.Write(again, 0, OutputHeader(RecordFile()), country); }),
              "Unresolved reference in info record");
}

TEST(TrfRecords, CopiesLabelsOnceWithTheirSecondParts) {
    // A road label with a second part copies two strings, the second from right behind the first
    // one's NUL. Without one it writes an empty string in its place, so 'road' is followed by two
    // zeros. A plain label, or a file whose flags lack second parts, gives a single string.
    struct Case_t {
        std::uint8_t fileFlags;
        bool road;
        bool secondPart;
        std::uint32_t offset;
        Bytes_t written;
        char const* error;
    } const cases[] = {
        {0x0F, false, false, 4, Hex("'road' 00"), ""},
        {0x0F, true, true, 4, Hex("'road' 00 'sub' 00"), ""},
        {0x0F, true, false, 4, Hex("'road' 00 00"), ""},
        {0x03, true, true, 4, Hex("'road' 00"), ""},  // No second parts in this file.
        {0x0F, false, false, 13, {}, "Can't get character for label from old trf"},
        {0x0F, false, false, 16, {}, "Failed to initialize bit buffer while copying label"},
    };
    for (Case_t const& c : cases) {
        Bytes_t const file = RecordFile(c.fileFlags);
        Source_t source(file);
        test::TempFolder_t out;
        std::wstring const path = out / L"OUT.TRF";
        std::unique_ptr<trf::InfoRecordBase_t::LabelLang_t> label;
        if (c.road) {
            auto main = std::make_unique<trf::RoadMainLabelLang_t>(0, c.offset);
            if (c.secondPart) main->SetHasSecondPart();
            label = std::move(main);
        } else {
            label = std::make_unique<trf::InfoRecordBase_t::LabelLang_t>(0, c.offset);
        }
        {
            trf::TRF_Writer_t writer(Narrow(path));
            // Puts 'x' and its NUL in front, so the label lands at 2. An offset that was never set
            // would be harder to tell from a label at 0.
            writer.WriteString("x");
            std::string const error =
                Failure([&] { label->CopyLabelTo(source.traffic.WorkArea(), OutputHeader(file), writer); });
            EXPECT_EQ(error, c.error) << c.offset;
            // Closed before the file is opened for reading below, so that the written bytes can be
            // compared.
            writer.Close();
        }
        // A refused copy has no new offset or text to compare.
        if (*c.error != '\0') continue;
        EXPECT_EQ(label->NewOffset(), 2u);
        std::ifstream in(Narrow(path), std::ios::binary);
        Bytes_t const bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(Bytes_t(bytes.begin() + 2, bytes.end()), c.written);
    }
}

}  // namespace

#include "TRF_Trimmer.h"

namespace {

// The callbacks are plain functions that ignore their context pointer, so they collect the reports
// here. A test has to clear the list before a run.
std::vector<int> gReports;
bool Record(unsigned char percent, void*) {
    gReports.push_back(percent);
    return true;
}
// Returning false asks the trimmer to stop, which it does by throwing Abort_t.
bool Stop(unsigned char, void*) {
    return false;
}

// RecordFile leaves its last label without a NUL, and copying the road's label with its second
// part reads into it. A zero at section byte 14 ends that string after one character.
Bytes_t TrimSource() {
    Bytes_t file = RecordFile();
    file[0x40E] = 0;  // The road label's second part: "z".
    return file;
}

TEST(TrfTrimmer, TrimsToTheChosenMapsAndReadsBack) {
    Source_t source(TrimSource());
    trf::Trimmer_t trimmer(source.traffic.WorkArea());
    test::TempFolder_t out;
    std::wstring const path = out / L"OUT.TRF";
    gReports.clear();
    // The location has a map info for map 6 and is kept, and the road and area it refers to are
    // kept with it, though the map info for map 5 goes.
    trimmer.TrimTrf(Narrow(path), {6}, Record, nullptr);
    EXPECT_FALSE(trimmer.IsEmpty());
    // One report more than a run that keeps nothing, which NothingNeededWritesNothing checks.
    EXPECT_EQ(gReports, (std::vector<int>{100, 100}));

    std::ifstream in(Narrow(path), std::ios::binary);
    Bytes_t const bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 84u);
    EXPECT_EQ(bytes[0], 73);
    EXPECT_EQ(bytes[69], 0x0F);
    // Labels: "road", then "sub" with its second part.
    EXPECT_EQ(Bytes_t(bytes.begin() + 73, bytes.begin() + 84), Hex("'road' 00 'sub' 00 'z' 00"));

    mpl::TrafficMessaging_t trimmed(path);
    ASSERT_TRUE(trimmed.IsOpen());
    std::vector<unsigned long> ids;
    trf::Trimmer_t again(trimmed.WorkArea());
    again.GetMapIds(ids);
    EXPECT_EQ(ids, (std::vector<unsigned long>{6}));
    trf_cntry_tbl_rec_type country{};
    // Reading the output back checks its header, offsets and field widths together, as a wrong one
    // would move the values compared below.
    trf::TRF_Reader_t::ReadCountryRec(trimmed.WorkArea(), 0, country);
    EXPECT_EQ(country.tables[0].count, 1u);
    EXPECT_EQ(country.tables[1].count, 1u);
    EXPECT_EQ(country.tables[2].count, 1u);
    trf::LabelSet_t labels;
    trf::LocationRecord_t location;
    location.Init(trimmed.WorkArea(), country, 0);
    EXPECT_EQ(location.locationId, 0x1234);
    EXPECT_EQ(location.position[0], 0xABCu);
    trf::InfoTableRecord_t info;
    info.Init(trimmed.WorkArea(), country, location, labels);
    ASSERT_EQ(info.mapInfos.size(), 1u);
    EXPECT_EQ(info.mapInfos[0].linkId, 101u);  // The map-6 entry, now implicit.
    EXPECT_EQ(info.mapInfoFlags & 1, 0);
    EXPECT_EQ(info.references[1], 1u);
    trf::RoadRecord_t road;
    road.Init(trimmed.WorkArea(), country, 0);
    trf::InfoTableRoadRecord_t roadInfo;
    roadInfo.Init(trimmed.WorkArea(), country, road, labels);
    EXPECT_EQ(roadInfo.ex2, 5u);
    // 'road' and its NUL take 5 bytes, so 'sub' moves from 9 to 5.
    EXPECT_EQ((*roadInfo.labels[0][0])->Offset(), 5u);

    // Trimming the output again to the same map gives the same file.
    std::wstring const second = out / L"AGAIN.TRF";
    // The callback may be null, in which case nothing is reported. Equal bytes also mean that
    // trimming adds no padding and changes no order the second time.
    again.TrimTrf(Narrow(second), {6}, nullptr, nullptr);
    std::ifstream in2(Narrow(second), std::ios::binary);
    EXPECT_EQ(Bytes_t((std::istreambuf_iterator<char>(in2)), {}), bytes);
}

TEST(TrfTrimmer, NothingNeededWritesNothing) {
    Source_t source(TrimSource());
    trf::Trimmer_t trimmer(source.traffic.WorkArea());
    test::TempFolder_t out;
    // A file already at the output path shows whether the trimmer touches it: with nothing to
    // keep, its three bytes have to stay.
    std::wstring const existing = out.Write(L"OLD.TRF", Hex("01 02 03"));
    for (std::vector<unsigned long> const& ids : {std::vector<unsigned long>{}, {8}, {8, 9}}) {
        gReports.clear();
        trimmer.TrimTrf(Narrow(existing), ids, Record, nullptr);
        EXPECT_TRUE(trimmer.IsEmpty());
        EXPECT_EQ(gReports, (std::vector<int>{100}));
        std::ifstream in(Narrow(existing), std::ios::binary);
        EXPECT_EQ(Bytes_t((std::istreambuf_iterator<char>(in)), {}), Hex("01 02 03"));
    }
    // Map 5 has content to keep, so this run gets as far as a report that can stop it.
    EXPECT_THROW(trimmer.TrimTrf(Narrow(out / L"NEW.TRF"), {5}, Stop, nullptr), trf::Abort_t);
    mpl::TrafficMessaging_t closed;
    EXPECT_EQ(Failure([&] { trf::Trimmer_t t(closed.WorkArea()); }),
              "TRF file pointer is NULL in trf::Trimmer_t constructor");
}

TEST(TrfTrimmer, EstimatesTheShareOfTheInfoSection) {
    Bytes_t const file = TrimSource();
    Source_t source(file);
    trf::Trimmer_t trimmer(source.traffic.WorkArea());
    double const size = double(file.size());
    struct Case_t {
        std::vector<unsigned long> ids;
        // A repeated id counts once, and an id the file lacks adds nothing.
        double infoBytes;  // Of 256: map 5 owns 0 to 0x20, map 6 the rest.
    } const cases[] = {{{}, 0}, {{5}, 32}, {{6}, 224}, {{5, 6, 6}, 256}, {{7}, 0}};
    for (Case_t const& c : cases) {
        // The file size is scaled by the share, cut to a whole number, and raised by a tenth. For
        // map 5 the 1040 bytes times 32 / 256 are 130, and the estimate is 143. The casts are part
        // of the expectation, as other rounding could differ by one.
        auto const expected = static_cast<unsigned long>(
            static_cast<float>(static_cast<std::uint32_t>(size * (c.infoBytes / 256.0))) * 1.1f);
        EXPECT_EQ(trimmer.EstimateSize(c.ids), expected);
    }
    Bytes_t noInfo = file;
    noInfo[45] = noInfo[46] = 0;  // An info section of 0 bytes.
    Source_t empty(noInfo);
    trf::Trimmer_t none(empty.traffic.WorkArea());
    // The share would divide by a section size of 0; the estimate is 0 instead.
    EXPECT_EQ(none.EstimateSize({5}), 0u);
}

}  // namespace

namespace {

TEST(TrfTrimmer, DamagedSourcesTrimOrFailCleanly) {
    test::TempFolder_t out;
    std::string const path = Narrow(out / L"OUT.TRF");
    test::ForEachDamaged(TrimSource(), 64, [&](Bytes_t const& damaged) {
        test::TempFolder_t folder;
        mpl::TrafficMessaging_t traffic(folder.Write(L"D.TRF", damaged));
        // A file refused on opening ends the case here, so the rest exercises the trimmer on files
        // that were accepted. There, an Assert_t is as good an outcome as a finished trim.
        if (!traffic.IsOpen()) return;
        try {
            trf::Trimmer_t trimmer(traffic.WorkArea());
            trimmer.EstimateSize({5, 6});
            trimmer.TrimTrf(path, {5, 6}, nullptr, nullptr);
        } catch (trf::Assert_t const&) {
        }
    });
}

}  // namespace

namespace {

TEST(TrfTrimmer, AreaParentsFollowTheRenumbering) {
    // Two areas, out of id order: id 9 (the one the location names) has the parent id 3, source index 1.
    Bytes_t file = TrimSource();
    file[27] = 16;  // Data of 16 bytes: two areas.
    // Id 3 with info offset 0x20, so its info record lies at 0x200 + 0x80 + 0x20. The record goes
    // right behind the first 13 data bytes, and the area table grows to (16 - 10) / 3, or 2.
    Bytes_t const second = Hex("03 00 20");
    std::copy(second.begin(), second.end(), file.begin() + 0x10D);
    Bytes_t const parentOne = AreaInfo(1);
    std::copy(parentOne.begin(), parentOne.end(), file.begin() + 0x281);
    file[0x2A0] = 0;  // The second area's info: no labels, no parent.
    Source_t source(file);
    ASSERT_EQ(source.country.tables[2].count, 2u);
    trf::Trimmer_t trimmer(source.traffic.WorkArea());
    test::TempFolder_t out;
    std::wstring const path = out / L"OUT.TRF";
    trimmer.TrimTrf(Narrow(path), {6}, nullptr, nullptr);
    mpl::TrafficMessaging_t trimmed(path);
    trf_cntry_tbl_rec_type country{};
    trf::TRF_Reader_t::ReadCountryRec(trimmed.WorkArea(), 0, country);
    // Map 6 keeps the location, the location keeps area 9, and area 9 keeps its parent, area 3.
    ASSERT_EQ(country.tables[2].count, 2u);
    trf::AreaRecord_t first;
    trf::AreaRecord_t last;
    first.Init(trimmed.WorkArea(), country, 0);
    last.Init(trimmed.WorkArea(), country, 1);
    EXPECT_EQ(first.locationId, 3);  // In id order.
    EXPECT_EQ(last.locationId, 9);
    trf::LabelSet_t labels;
    trf::InfoTableAreaRecord_t info;
    info.Init(trimmed.WorkArea(), country, last, labels);
    // Both flag bits survive, so the label and the parent are still there.
    EXPECT_EQ(info.flags, 0x03);
    EXPECT_EQ(info.parent, 0u);  // Id 3's new index, not the source index 1.
}

}  // namespace

namespace {

TEST(TrfTrimmer, EveryKeptIdGetsAMapRecord) {
    Source_t source(TrimSource());
    trf::Trimmer_t trimmer(source.traffic.WorkArea());
    test::TempFolder_t out;
    std::wstring const path = out / L"OUT.TRF";
    // The repeated 6 stays twice in the output's map table, while 8 gets no record.
    trimmer.TrimTrf(Narrow(path), {6, 8, 6}, nullptr, nullptr);  // 8 is not in the file.
    std::ifstream in(Narrow(path), std::ios::binary);
    Bytes_t const bytes((std::istreambuf_iterator<char>(in)), {});
    trf_pckd_trf_hdr_type header;
    std::copy(bytes.begin(), bytes.begin() + 73, header.bytes.begin());
    std::uint32_t const infoSize = header.Get(trf::hdr::cInfoSize, 4);
    // Holds the size to one byte, which both the 5-byte map record and the cast below depend on.
    ASSERT_LT(infoSize, 256u);
    EXPECT_EQ(header.Get(trf::hdr::cMapRecordSize, 2), 5u);  // A 1-byte offset and the map id.
    EXPECT_EQ(header.Get(trf::hdr::cMapSize, 4), 10u);
    std::uint32_t const at = header.Get(trf::hdr::cMapOffset, 4);
    // The slice below takes 10 bytes from here, so the table has to lie within the file.
    ASSERT_LE(at + 10, bytes.size());
    // The second 6 owns nothing: its range starts at the info section's end.
    Bytes_t const expected = {0, 6, 0, 0, 0, static_cast<std::uint8_t>(infoSize), 6, 0, 0, 0};
    EXPECT_EQ(Bytes_t(bytes.begin() + at, bytes.begin() + at + 10), expected);
}

}  // namespace
