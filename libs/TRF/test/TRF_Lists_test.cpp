#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TRF_Reader.h"
#include "TRF_TestSupport.h"
#include "TRF_TrafficMessaging.h"
#include "Test_Files.h"
#include "Test_MapBytes.h"

namespace {

using test::Bytes_t;
using test::Hex;
using trftest::Failure;
using trftest::Narrow;
using test::operator+;

// 7-bit link ids; labels of 16 bytes (5-bit offsets); info at 0x100 of 300 bytes; no countries; three map records
// of 6 bytes at 73: map 7 from 0, map 0 from 100, map 9 from 150. `flags` goes to offset 69.
Bytes_t Header(std::uint8_t flags) {
    Bytes_t header =
        Hex("49 00 'TALDEX TRF' 01 00 00*7 14 07 "
            "00 00 00 00 00 00 00 00 00 04 00 00 10 00 00 00 00 00 "
            "00 01 00 00 2c 01 00 00 00 00 00 00 00 00 00 00 00 00 "
            "49 00 00 00 06 00 12 00 00 00 00 00 00 00");
    header[69] = flags;
    return header;
}

constexpr std::uint32_t cInfo = 0x100;

// The file with `bytes` at `at` in its info section.
Bytes_t InfoFile(std::uint8_t flags, std::uint32_t at, Bytes_t const& bytes) {
    Bytes_t file = Header(flags);
    Bytes_t const table = Hex("00 00 07 00 00 00 64 00 00 00 00 00 96 00 09 00 00 00");
    file.insert(file.end(), table.begin(), table.end());
    file.resize(cInfo + 300, 0);
    std::copy(bytes.begin(), bytes.end(), file.begin() + cInfo + at);
    return file;
}

struct Source_t {
    explicit Source_t(Bytes_t const& bytes) : traffic(folder.Write(L"LISTS.TRF", bytes)) {}
    mdb_fbitbuf_tag_type* At(std::uint32_t at) {
        EXPECT_EQ(mdb_fbitbuf_init(traffic.WorkArea().file, cInfo + at, 0, &reader), 0);
        return &reader;
    }

    test::TempFolder_t folder;
    mpl::TrafficMessaging_t traffic;
    mdb_fbitbuf_tag_type reader;
};

struct MapInfo_t {
    std::uint32_t last, index, direction, link, start, end, bounds[4];
};

// Map infos with 4-bit segment indices and `boundBits`-bit bounding values; `index` says whether each record
// carries its 2-bit map index; `stored` goes to bits 11-14 of the flags word, `extra` (when not negative) follows.
Bytes_t MapInfos(bool index, int boundBits, std::uint32_t stored, int extra, std::uint32_t size,
                 std::vector<MapInfo_t> const& records) {
    test::LsbBitWriter_t out;
    out.Put((index ? 1 : 0) | 3 << 1 | (boundBits - 1) << 6 | stored << 11, 16);
    if (extra >= 0) out.Put(static_cast<std::uint32_t>(extra), 8);
    Bytes_t bytes = out.Bytes();
    for (MapInfo_t const& r : records) {
        test::LsbBitWriter_t record;
        record.Put(r.last, 1);
        if (index) record.Put(r.index, 2);
        record.Put(r.direction, 1);
        record.Put(r.link, 7);
        record.Put(r.start, 4);
        record.Put(r.end, 4);
        for (std::uint32_t bound : r.bounds) record.Put(bound, boundBits);
        Bytes_t b = record.Bytes();
        b.resize(size, 0);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

TEST(TrfLists, LabelListsShareOneObjectPerOffsetLanguageAndKind) {
    // Width code 1 (2-bit languages), 5-bit offsets: (2, 3), (1, 3), (2, 3) last.
    test::LsbBitWriter_t out;
    out.Put(1, 2);
    for (auto [language, last] : {std::pair{2u, 0u}, {1u, 0u}, {2u, 1u}}) {
        out.Put(language, 2);
        out.Put(3, 5);
        out.Put(last, 1);
    }
    Bytes_t const list = out.Bytes();
    ASSERT_EQ(list[0], 0x39);  // 01, 10, then offset 3 from bit 4.
    Source_t source(InfoFile(3, 0, list + Hex("ab")));
    trf::LabelSet_t labels;
    trf::LabelList_t entries;
    std::uint8_t code = 0;
    auto* reader = source.At(0);
    trf::TRF_Reader_t::ReadLabelLangRecords(source.traffic.WorkArea(), reader, code, entries, labels, true,
                                            trf::TRF_Reader_t::eRoadMainLabel, cInfo + 300);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(labels.size(), 2u);
    EXPECT_EQ(entries[0], entries[2]);
    EXPECT_EQ((*entries[1])->Language(), 1);
    EXPECT_EQ((*entries[0])->Offset(), 3u);
    EXPECT_NE(dynamic_cast<trf::RoadMainLabelLang_t const*>(entries[0]->get()), nullptr);
    std::uint32_t next = 0;
    ASSERT_EQ(mdb_fbitbuf_fetch(reader, &next, 8), 0);  // Aligned after the list.
    EXPECT_EQ(next, 0xABu);

    // A plain label with the same offset and language is an object of its own, as it is copied without the second
    // part that a road's main label takes; a second plain one is the object already there.
    trf::LabelList_t more;
    trf::TRF_Reader_t::ReadLabelLangRecords(source.traffic.WorkArea(), source.At(0), code, more, labels, false,
                                            trf::TRF_Reader_t::ePlainLabel, cInfo + 300);
    EXPECT_NE(more[0], entries[0]);
    EXPECT_EQ(more[0], more[2]);
    EXPECT_EQ(dynamic_cast<trf::RoadMainLabelLang_t const*>(more[0]->get()), nullptr);
    EXPECT_EQ(labels.size(), 4u);

    EXPECT_EQ(Failure([&] {
                  trf::TRF_Reader_t::ReadLabelLangRecords(source.traffic.WorkArea(), source.At(0), code, more, labels,
                                                          false, 2, cInfo + 300);
              }),
              "Unrecognized label type");
    // Zeros carry no last bit: the list stops at the record's end.
    EXPECT_EQ(Failure([&] {
                  trf::TRF_Reader_t::ReadLabelLangRecords(source.traffic.WorkArea(), source.At(10), code, more, labels,
                                                          false, 0, cInfo + 20);
              }),
              "Failed to read in labels for location info record");
}

TEST(TrfLists, MapInfosWithStoredAndLookedUpMapIndices) {
    MapInfo_t const first = {0, 2, 1, 5, 1, 2, {10, 20, 30, 40}};
    MapInfo_t const second = {1, 0, 0, 127, 15, 0, {255, 0, 1, 2}};
    // 1 + 2 + 1 + 7 + 8 + 32 bits: 7 bytes, stored as 6.
    Bytes_t const indexed = MapInfos(true, 8, 6, -1, 7, {first, second});
    EXPECT_EQ(indexed.size(), 2u + 14u);
    EXPECT_EQ(indexed[0], 0xC7);  // Flags 0x31C7: bit 0, 3 << 1, 7 << 6, 6 << 11.
    EXPECT_EQ(indexed[1], 0x31);
    EXPECT_EQ(indexed[2], 2 << 1 | 1 << 3 | 5 << 4);  // last 0, index 2, direction 1, link from bit 4.
    Source_t source(InfoFile(7, 20, indexed + Hex("cd")));
    std::uint16_t flags = 0;
    std::uint8_t extra = 9;
    std::uint32_t size = 0;
    trf::MapInfoList_t infos;
    auto* reader = source.At(20);
    trf::TRF_Reader_t::ReadMapInfoRecords(source.traffic.WorkArea(), reader, flags, extra, size, infos, cInfo + 18,
                                          cInfo + 300);
    EXPECT_EQ(flags, 0x31C7);
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(size, 7u);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].mapIndex, 2u);
    EXPECT_EQ(infos[0].direction, 1);
    EXPECT_EQ(infos[0].linkId, 5u);
    EXPECT_EQ(infos[0].endSegment, 2u);
    EXPECT_EQ(infos[0].bounds[3], 40u);
    EXPECT_EQ(infos[1].linkId, 127u);
    EXPECT_EQ(infos[1].startSegment, 15u);
    EXPECT_EQ(infos[1].bounds[0], 255u);
    std::uint32_t next = 0;
    ASSERT_EQ(mdb_fbitbuf_fetch(reader, &next, 8), 0);
    EXPECT_EQ(next, 0xCDu);

    // Without stored indices the map is the one whose range holds the record's start, even when its map infos
    // run into the next range: a record at 95 lies on map 7, one at 120 on the map-0 entry, one at 299 on map 9.
    Bytes_t const implicit = MapInfos(false, 8, 6, -1, 7, {{1, 0, 0, 3, 4, 5, {6, 7, 8, 9}}});
    for (auto [start, mapIndex] : {std::pair{95u, 0u}, {120u, 1u}, {150u, 2u}}) {
        Source_t s(InfoFile(7, start + 1, implicit));
        trf::MapInfoList_t list;
        trf::TRF_Reader_t::ReadMapInfoRecords(s.traffic.WorkArea(), s.At(start + 1), flags, extra, size, list,
                                              cInfo + start, cInfo + 300);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].mapIndex, mapIndex) << start;
        EXPECT_EQ(list[0].linkId, 3u);
    }
}

TEST(TrfLists, MapInfoSizesOfNewerAndOlderFiles) {
    MapInfo_t const one = {1, 1, 1, 9, 3, 4, {1, 2, 3, 4}};
    struct Case_t {
        std::uint8_t fileFlags;
        int boundBits;
        std::uint32_t stored;
        int extra;
        std::uint32_t size;  // 0: refused.
        char const* error;
    } const cases[] = {
        {7, 8, 15, 0, 16, ""},                                   // Newer: 15 means 16 plus the next byte.
        {7, 8, 15, 4, 20, ""},                                   //
        {7, 8, 3, -1, 0, "Can't move to next map info record"},  // 51 bits do not fit 4 bytes.
        {4, 8, 6, -1, 7, ""},                                    // Older: the computed size, 7.
        {4, 8, 5, -1, 0, "Invalid map info size in source TRF file"},
        {4, 27, 15, -1, 16, ""},  // Older, computed 16: no extra byte.
        {4, 29, 15, 1, 17, ""},   // Older, computed 17 (135 bits): 16 plus the extra byte.
    };
    for (Case_t const& c : cases) {
        std::uint32_t const recordSize = c.size == 0 ? 4 : c.size;
        Source_t source(InfoFile(c.fileFlags, 0, MapInfos(true, c.boundBits, c.stored, c.extra, recordSize, {one})));
        std::uint16_t flags = 0;
        std::uint8_t extra = 0;
        std::uint32_t size = 0;
        trf::MapInfoList_t infos;
        std::string const error = Failure([&] {
            trf::TRF_Reader_t::ReadMapInfoRecords(source.traffic.WorkArea(), source.At(0), flags, extra, size, infos,
                                                  cInfo, cInfo + 300);
        });
        EXPECT_EQ(error, c.error) << int(c.fileFlags) << " " << c.stored;
        if (c.size == 0) continue;
        EXPECT_EQ(size, c.size);
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos[0].bounds[3], 4u);
        EXPECT_EQ(infos[0].mapIndex, 1u);
    }
}

TEST(TrfLists, MapLookupNeedsATableAndARangeThatHoldsTheKey) {
    Source_t source(InfoFile(7, 0, {}));
    EXPECT_EQ(trf::TRF_Reader_t::FindMapIndex(source.traffic.WorkArea(), cInfo + 100), 1u);
    EXPECT_EQ(trf::TRF_Reader_t::FindMapIndex(source.traffic.WorkArea(), cInfo + 5000), 2u);  // The last runs on.
    EXPECT_EQ(Failure([&] { trf::TRF_Reader_t::FindMapIndex(source.traffic.WorkArea(), cInfo - 1); }),
              "Problem locating map id by binary search");
    TRF_wa_type empty = {};
    EXPECT_EQ(Failure([&] { trf::TRF_Reader_t::FindMapIndex(empty, 0); }),
              "Failed to get lock on map location cache buffer");
}

}  // namespace

namespace {

TEST(TrfLists, DamagedFilesFailCleanly) {
    Bytes_t const infos =
        MapInfos(false, 8, 6, -1, 7, {{0, 0, 1, 3, 4, 5, {6, 7, 8, 9}}, {1, 0, 0, 1, 2, 3, {4, 5, 6, 7}}});
    Bytes_t file = InfoFile(7, 0, infos);
    file.resize(cInfo + 40);  // A short info section keeps the sweep small.
    test::ForEachDamaged(file, 4, [](Bytes_t const& damaged) {
        Source_t source(damaged);
        TRF_wa_type& wa = source.traffic.WorkArea();
        try {
            trf_pckd_trf_hdr_type header;
            trf::TRF_Reader_t::ReadHeader(wa, header);
            std::vector<unsigned long> ids;
            trf::TRF_Reader_t::GetMapIdList(wa, ids);
            trf::TRF_Reader_t::GetInfoBytesForMapId(wa, {7, 9});
            mdb_fbitbuf_tag_type reader;
            if (mdb_fbitbuf_init(wa.file, cInfo, 0, &reader) != 0) return;
            std::uint16_t flags = 0;
            std::uint8_t extra = 0;
            std::uint32_t size = 0;
            trf::MapInfoList_t list;
            trf::TRF_Reader_t::ReadMapInfoRecords(wa, &reader, flags, extra, size, list, cInfo, cInfo + 40);
            EXPECT_LE(list.size(), 40u);
        } catch (trf::Assert_t const&) {
        }
    });
}

}  // namespace
