#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_ShapeWriter.h"
#include "features/MDB_AuxGeometry.h"

namespace {

using test::Bytes_t;
using test::Hex;
using test::SignMode_t;
using test::operator+;

test::HuffmanCode_t const& Code() {
    static test::HuffmanCode_t const code =
        test::HuffmanCode_t::FromLengths({{0, 2}, {1, 2}, {2, 3}, {3, 3}, {5, 4}, {9, 4}, {200, 4}, {77, 4}}, 2);
    return code;
}

// A map whose RGN subfile ends with `coded`; table 1 of its Huffman tables is Code().
struct AuxMap_t {
    explicit AuxMap_t(Bytes_t const& coded, std::uint32_t flags)
        : rgn(test::WriteMap(test::OneSubdivision()).subfiles.at(".RGN")),
          map(test::OneSubdivision(), false, {{".RGN", rgn + coded}}) {
        Bytes_t const table = Code().Table();
        EXPECT_EQ(
            mdb_parse_huffman_tbl(table.data(), static_cast<std::uint32_t>(table.size()), &map.wa->rgn.huffman[1]), 0);
        map.wa->nod.huffman = map.wa->rgn.huffman[1];
        map.wa->rgn.values.flags = flags;
        at = static_cast<std::uint32_t>(rgn.size());
    }
    Bytes_t rgn;
    test::OpenedMap_t map;
    std::uint32_t at = 0;
};

constexpr std::uint32_t cTable1 = 2 << 1;  // RGN flags bits 1-4: table 1.

TEST(AuxGeometry, DecodesPointsWithTheirExtraValues) {
    struct {
        test::AuxGeometry_t geometry;
        std::uint32_t b, c, flags;
        std::uint16_t capacity;
        std::uint8_t closed;
        std::size_t points;  // Expected.
    } const cases[] = {
        {{.deltas = {{1, -2}, {3, 0}, {-5, 9}}}, 24, 0, cTable1, 20, 0, 4},
        {{.lonSign = SignMode_t::Positive, .latSign = SignMode_t::Negative, .deltas = {{1, -2}, {3, 0}}},
         20,
         2,
         cTable1,
         20,
         0,
         3},
        {{.header = false, .deltas = {{9, 9}, {1, 1}}}, 18, 0, cTable1, 20, 0, 3},
        // Two points only: a zero point before the third is a point.
        {{.deltas = {{0, 0}, {2, 2}}}, 24, 0, cTable1, 20, 0, 3},
        {{.deltas = {{1, 1}, {0, 0}, {2, 2}}}, 24, 0, cTable1, 20, 0, 4},
        {{.deltas = {{1, 1}, {0, 0}, {2, 2}}}, 24, 0, cTable1, 20, 1, 2},  // Closed: it ends after two.
        {{.deltas = {{1, 1}, {2, 2}, {3, 3}}}, 24, 0, cTable1, 3, 0, 3},   // The capacity stops it.
        // Extra values: 3 bits each, with presence bits; Huffman-coded; the map's default of 5 bits.
        {{.extra = true, .presence = true, .width = 3, .extras = {5, std::nullopt, 7}, .deltas = {{1, 1}, {2, 2}}},
         24,
         0,
         cTable1 | 0x8000,
         20,
         0,
         3},
        {{.extra = true, .huffmanExtra = true, .extras = {200, 9, 5}, .deltas = {{1, 1}, {2, 0}}},
         24,
         0,
         cTable1,
         20,
         0,
         3},
        {{.extra = true, .mapWidth = 5, .extras = {17, 30}, .deltas = {{1, 1}}, .closing = false},
         24,
         0,
         cTable1 | (4 << 5),
         20,
         0,
         2},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        auto const& c = cases[k];
        test::AuxGeometry_t geometry = c.geometry;
        if (c.c != 0) geometry.refinement = {{3, 1}};
        Bytes_t const coded = test::AuxGeometryBytes(geometry, Code());
        AuxMap_t aux(coded, c.flags);
        scposn_type const start{0x100000 * 200, 0x080000 * 200};
        std::vector<scposn_type> points{start};
        MDB_bbox_type_tag box{start.lat, start.lon, start.lat, start.lon};
        std::uint32_t const capacity = c.capacity | 0x8000u;
        ASSERT_EQ(mdb_fetch_aux_huff_geo_frmt2(aux.map.wa, aux.at, c.b, c.c, static_cast<std::uint32_t>(coded.size()),
                                               &points, &box, capacity, c.geometry.header ? 0 : 1, c.closed),
                  0)
            << k;
        ASSERT_EQ(points.size(), c.points) << k;
        // The model's points: the refined first point, then the deltas at 2^(32 - b - c), each with its extra value.
        std::uint32_t const shift = 32 - c.b - c.c;
        auto const extraOf = [&](std::size_t i) {
            return i < geometry.extras.size() ? geometry.extras[i].value_or(0) : 0u;
        };
        std::uint32_t lat = static_cast<std::uint32_t>(start.lat), lon = static_cast<std::uint32_t>(start.lon);
        if (c.c != 0) {
            lon |= 3u << shift;
            lat |= 1u << shift;
        }
        MDB_bbox_type_tag expectedBox{};
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i > 0) {
                lon += static_cast<std::uint32_t>(geometry.deltas[i - 1].first) << shift;
                lat += static_cast<std::uint32_t>(geometry.deltas[i - 1].second) << shift;
            }
            // Each point carries its own extra value; the next delta starts from the position without it.
            std::int32_t const withExtra = static_cast<std::int32_t>(lat | (geometry.extra ? extraOf(i) : 0u));
            EXPECT_EQ(points[i].lat, withExtra) << k << " " << i;
            EXPECT_EQ(points[i].lon, static_cast<std::int32_t>(lon)) << k << " " << i;
            if (i == 0) expectedBox = {withExtra, points[i].lon, withExtra, points[i].lon};
            expectedBox.north = std::max(expectedBox.north, withExtra);
            expectedBox.south = std::min(expectedBox.south, withExtra);
            expectedBox.east = std::max(expectedBox.east, static_cast<std::int32_t>(lon));
            expectedBox.west = std::min(expectedBox.west, static_cast<std::int32_t>(lon));
        }
        EXPECT_EQ(box.north, expectedBox.north) << k;
        EXPECT_EQ(box.west, expectedBox.west) << k;
    }
}

TEST(AuxGeometry, RefusesWhatCannotHold) {
    test::AuxGeometry_t const wide{.extra = true, .width = 8, .extras = {200, 1}, .deltas = {{1, 1}}, .closing = false};
    Bytes_t const coded = test::AuxGeometryBytes(wide, Code());
    AuxMap_t aux(coded, cTable1);
    std::vector<scposn_type> points{{0, 0}};
    MDB_bbox_type_tag box{};
    auto const fetch = [&](std::uint32_t b, std::uint32_t c, std::uint32_t capacity) {
        points = {{0, 0}};
        return mdb_fetch_aux_huff_geo_frmt2(aux.map.wa, aux.at, b, c, static_cast<std::uint32_t>(coded.size()), &points,
                                            &box, capacity, 0, 0);
    };
    EXPECT_EQ(fetch(24, 0, 20 | 0x8000), 0);  // 200 fits 8 low bits.
    EXPECT_EQ(fetch(25, 0, 20 | 0x8000), 1);  // Not 7.
    EXPECT_EQ(fetch(25, 0, 20), 0);           // Not asked for: carried over.
    EXPECT_EQ(fetch(30, 3, 20), 1);
    aux.map.wa->rgn.values.flags = 0;
    EXPECT_EQ(fetch(24, 0, 20), 1);  // No table.
}

TEST(AuxPointStream, StepsOnePointAtATime) {
    // Symbols 3 and 2 with a sign bit each (lon +, lat −), then 1 and 0 times the factors 5 and 7.
    test::MsbBitWriter_t bits;
    Code().Put(bits, 3);
    bits.Put(0, 1);
    Code().Put(bits, 2);
    bits.Put(1, 1);
    std::size_t const first = bits.Bits();
    Code().Put(bits, 1);
    Code().Put(bits, 0);
    bits.PadToByte();
    Bytes_t const coded = Hex("00") + bits.Bytes();  // One byte before the stream.
    AuxMap_t aux(coded, 0);
    MDB_aux_pnt_stream_type& stream = aux.map.wa->values.aux_stream;
    stream = {};
    stream.base = {aux.at, 0};
    stream.bit_offset = 8;
    stream.end = aux.at + static_cast<std::uint32_t>(coded.size());
    stream.widths = {20, 4};
    stream.point = {1000, 2000};
    ASSERT_EQ(mdb_fetch_aux_pnt_huff_frmt2(aux.map.wa), 0);
    EXPECT_EQ(stream.point.lon, 2000 + (3 << 8));
    EXPECT_EQ(stream.point.lat, 1000 - (2 << 8));
    EXPECT_EQ(stream.bit_offset, 8 + first);
    stream.lon_factor = 5;
    stream.lat_factor = 7;
    ASSERT_EQ(mdb_fetch_aux_pnt_huff_frmt2(aux.map.wa), 0);
    EXPECT_EQ(stream.point.lon, 2000 + (3 << 8) + 5 * (1 << 8));
    EXPECT_EQ(stream.point.lat, 1000 - (2 << 8));
    stream.bit_offset = 8 * static_cast<std::uint32_t>(coded.size());
    EXPECT_EQ(mdb_fetch_aux_pnt_huff_frmt2(aux.map.wa), 1);  // At the end.
}

}  // namespace

namespace {

// Geometry and point streams over damaged bytes: any status, no crash, and never more points than asked for.
TEST(AuxGeometry, DamagedStreams) {
    test::AuxGeometry_t const geometry{.extra = true,
                                       .presence = true,
                                       .huffmanExtra = true,
                                       .refinement = std::pair<std::uint32_t, std::uint32_t>{1, 2},
                                       .extras = {9, std::nullopt, 5, 77},
                                       .deltas = {{1, -1}, {-3, 2}, {5, 9}, {200, -77}}};
    Bytes_t const coded = test::AuxGeometryBytes(geometry, Code());
    test::ForEachDamaged(coded, 300, [&](Bytes_t const& damaged) {
        AuxMap_t aux(damaged, cTable1);
        std::vector<scposn_type> points{{0, 0}};
        MDB_bbox_type_tag box{};
        mdb_fetch_aux_huff_geo_frmt2(aux.map.wa, aux.at, 20, 3, static_cast<std::uint32_t>(damaged.size()), &points,
                                     &box, 0x8000 | 12, 0, 0);
        EXPECT_LE(points.size(), 12u);
        MDB_aux_pnt_stream_type& stream = aux.map.wa->values.aux_stream;
        stream = {};
        stream.base = {aux.at, 0};
        stream.end = aux.at + static_cast<std::uint32_t>(damaged.size());
        stream.widths = {20, 3};
        for (int i = 0; i < 40 && mdb_fetch_aux_pnt_huff_frmt2(aux.map.wa) == 0; ++i) {
        }
    });
}

}  // namespace
