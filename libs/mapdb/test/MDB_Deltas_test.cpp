/*
 * Exercises the decoding of line points from RGN delta streams, and of two kinds of refinement, on
 * hand-written bytes and on streams encoded from seeded points. Rgn_t puts the bytes into an
 * in-memory file, seeks to them and makes a decoder state with Main; Prime can let that state
 * begin with bytes in memory. Decoding fills a point list and leaves a bounding box and, for full
 * streams, a data flag in the state, which the tests compare with the model. A state points into
 * its Rgn_t, which must therefore outlive it.
 */
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "MPB_FileHooks.h"
#include "Test_Deltas.h"
#include "Test_MapBytes.h"
#include "Test_MapsDatabase.h"
#include "core/MDB_WorkArea.h"
#include "features/MDB_Deltas.h"

namespace {

using test::Bytes_t;
using test::Hex;
using test::Point_t;

// Longitude 180 degrees, where the 32-bit circle closes: the next value to the west is 0x7FFFFFFF.
// It is the smallest number but can also be the eastern edge of a box.
constexpr std::int32_t cMeridian = std::numeric_limits<std::int32_t>::min();

// A work area whose RGN file holds `stream` at `at`, positioned there.
struct Rgn_t {
    // The bytes around the stream are filler, so a decoder that starts at a wrong offset or reads
    // beyond its count meets values that do not belong to the stream. An empty `after` makes the
    // file end where the stream ends.
    explicit Rgn_t(Bytes_t const& stream, std::uint32_t at = 3, Bytes_t const& after = Hex("ff*16")) {
        Bytes_t file(at, 0xEE);
        file = test::operator+(test::operator+(file, stream), after);
        database.Add(L"M.RGN", file);
        wa.user_hndl = {.database = database};
        EXPECT_EQ(mdb_fopen(wa.user_hndl, &wa.rgn.file, "M.RGN"), 0);
        EXPECT_EQ(mdb_fseek(wa.rgn.file, at, 0), at);
        size = static_cast<std::uint32_t>(stream.size());
        position = at;
        bytes = stream;
    }

    // The ways a decoder meets its stream: from the file's position, or with bytes of the caller's that hold all of
    // it or its first half, the rest then coming from the file.
    enum class From_t { File, InHand, PartlyInHand };
    static constexpr From_t cEveryWay[] = {From_t::File, From_t::InHand, From_t::PartlyInHand};

    // The file case leaves the state alone, and reading begins at the file position set by the
    // constructor. Otherwise next and end point into `bytes`, and position is the file offset of
    // the first of them. Of a 3-byte stream, half in hand means 1 byte, with 2 to come from the
    // file.
    void Prime(mdb_dlts_bits_type& bits, From_t from) {
        if (from == From_t::File) return;
        bits.primed = 1;
        bits.position = position;
        bits.next = bytes.data();
        bits.end = bytes.data() + (from == From_t::InHand ? size : size / 2);
    }

    // A state for the whole stream with the first point given, since a stream holds steps and not
    // its start.
    MDB_unpck_dlts_ws_type Main(Point_t start, std::uint8_t bits = 24, std::uint8_t flags = 0) {
        MDB_unpck_dlts_ws_type ws;
        ws.resolution_bits = bits;
        ws.flags = flags;
        ws.bytes_left = size;
        ws.start_lat = start.lat;
        ws.start_lon = start.lon;
        ws.wa = &wa;
        return ws;
    }

    test::MemoryMapsDatabase_t database;
    MDB_work_area_tag_type wa;
    std::uint32_t size = 0;
    std::uint32_t position = 0;
    Bytes_t bytes;
};

using From_t = Rgn_t::From_t;

// The worked example, read from the lowest bit up: 0x21 gives longitude code 1 and latitude code
// 2. In 69 07 the bits 1 0 say that longitude has one sign, positive, and 0 that latitude carries
// its own. Then 1 0 1 is 5, and 1 0 1 1 1 is 29, which is -3 in five bits. The five bits left over
// cannot hold another point. A unit is 1 << (32 - bits): 256 at 24 bits, 16384 at 18.
TEST(DeltaStream, HandWrittenStreams) {
    // The low byte 0x55 lies off the 256-unit grid, which makes it visible whether a latitude
    // keeps or loses its low 8 bits.
    Point_t const start{0x100055, 0x200000};
    struct {
        char const* name;
        char const* bytes;
        std::uint8_t bits;
        std::uint8_t flags;
        std::vector<Point_t> expected;
        std::uint8_t data;
    } const cases[] = {
        // Uniform positive longitude in 3 bits (+5), latitude in 5-bit two's complement (-3).
        {"worked example", "21 69 07", 24, 0, {start, {0x100055 - 3 * 256, 0x200000 + 5 * 256}}, 0},
        {"at 18 bits", "21 69 07", 18, 0, {start, {0x100055 - 3 * 16384, 0x200000 + 5 * 16384}}, 0},
        // Widths 2: 3-bit fields, escape -4. Two escapes and +3 give 9; two escapes and -3 give -9.
        {"escapes", "00 90 23 0b", 24, 0, {start, {0x100055 - 9 * 256, 0x200000 + 9 * 256}}, 0},
        // Uniform negative longitude with magnitude 0, then latitude +1.
        {"negative zero", "00 47", 24, 0, {start, {0x100055 + 256, 0x200000}}, 0},
        // One data bit a point, not kept: the start stays, later latitudes lose their low 8 bits.
        {"data bit", "10 35 05", 24, 1, {start, {0x100200, 0x200100}}, 1},
        {"data kept", "10 35 05", 24, 3, {{0x100056, 0x200000}, {0x100201, 0x200100}}, 1},
    };
    for (auto const& c : cases) {
        for (From_t from : Rgn_t::cEveryWay) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(static_cast<int>(from));
            Rgn_t rgn(Hex(c.bytes));
            auto ws = rgn.Main(start, c.bits, c.flags);
            rgn.Prime(ws.bits, from);
            std::vector<scposn_type> points;
            EXPECT_EQ(mdb_unpck_dlts(&ws, &points, 1, 0), c.expected.size());
            EXPECT_EQ(test::Points(points), c.expected);
            EXPECT_EQ(ws.data_present, c.data);
        }
    }
}

// With the store switch at 0 the return value is 0 and the list stays empty, but the box is still
// worked out. It includes the start, hence the zeros for north and west.
TEST(DeltaStream, StoreSwitchZeroOnlyMeasures) {
    Rgn_t rgn(Hex("21 69 07"));
    auto ws = rgn.Main({0, 0});
    std::vector<scposn_type> points;
    EXPECT_EQ(mdb_unpck_dlts(&ws, &points, 0, 0), 0);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(ws.bbox, (MDB_bbox_type_tag{0, 5 * 256, -3 * 256, 0}));
}

TEST(DeltaStream, StreamsWithoutPointsGiveNothing) {
    struct {
        char const* name;
        char const* bytes;
        std::uint32_t size;
    } const cases[] = {
        {"no bytes", "", 0},
        {"width byte only", "21", 1},
        {"announced data header cut", "00 15", 2},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Rgn_t rgn(Hex(c.bytes), 3, {});
        auto ws = rgn.Main({1, 1}, 24, MDB_DLTS_DATA_ANNOUNCED);
        ws.bytes_left = c.size;
        // A point put in beforehand shows that a stream without points neither clears the list nor
        // adds to it.
        std::vector<scposn_type> points{{7, 7}};
        EXPECT_EQ(mdb_unpck_dlts(&ws, &points, 1, 0), 0);
        EXPECT_EQ(points.size(), 1u);
    }
    // Here bytes_left promises three bytes, but the file stands at its end and delivers none.
    Rgn_t atEnd(Hex("21 69 07"));
    mdb_fseek(atEnd.wa.rgn.file, 0, 2);
    auto ws = atEnd.Main({0, 0});
    std::vector<scposn_type> points;
    EXPECT_EQ(mdb_unpck_dlts(&ws, &points, 1, 0), 0);
}

// Seeded lines at several resolutions and codings, placed across the 512-byte window of the file.
TEST(DeltaStream, RoundTripsAgainstTheModel) {
    std::mt19937 random(18);
    for (int round = 0; round < 300; ++round) {
        int const bits = std::vector<int>{24, 18, 16, 32, 12}[round % 5];
        // The unit of a step as a shift. The remainder makes 32 bits give 0, and 24 bits give 8.
        int const shift = (32 - bits) % 32;
        // The same round % 4 selects the data coding further down, so each spread goes with one
        // coding: 3 with no data, 40 with a dropped bit, 3000 with a kept bit and 1 << 20 with
        // announced data.
        int const spread = std::vector<int>{3, 40, 3000, 1 << 20}[round % 4];
        // Every third round steps in one direction only, which gives the encoder the chance of a
        // uniform sign.
        std::uniform_int_distribution<std::int32_t> step(round % 3 == 0 ? 0 : -spread, spread);
        std::vector<Point_t> points{{static_cast<std::int32_t>(random()), static_cast<std::int32_t>(random())}};
        // The start is put on the grid of the resolution, so all later points lie on it too.
        if (shift) points[0] = {points[0].lat & ~((1 << shift) - 1), points[0].lon & ~((1 << shift) - 1)};
        int const count = 1 + static_cast<int>(random() % 120);
        for (int i = 0; i < count; ++i) {
            Point_t const& last = points.back();
            // Added as unsigned numbers, because a coordinate may wrap past the 32-bit range and
            // signed overflow would be undefined.
            auto const move = [&](std::int32_t from) {
                return static_cast<std::int32_t>(static_cast<std::uint32_t>(from) +
                                                 (static_cast<std::uint32_t>(step(random)) << shift));
            };
            points.push_back({move(last.lat), move(last.lon)});
        }
        test::DeltaOptions_t options;
        options.resolutionBits = bits;
        options.twosComplement = round % 7 == 0;
        // With the narrowest fields an escape carries a magnitude of 3, so a step of 3000 takes
        // about a thousand fields. Steps near 1 << 20 would take some 350,000, hence the limit on
        // the spread.
        if (round % 11 == 0 && spread <= 3000) options.lonCode = options.latCode = 0;  // Escapes.
        std::uint8_t flags = 0;
        switch (round % 4) {
            case 1: flags = MDB_DLTS_DATA_BIT, options.dataWidth = 1; break;
            case 2: flags = MDB_DLTS_DATA_BIT | MDB_DLTS_KEEP_DATA, options.dataWidth = 1; break;
            case 3:
                flags = MDB_DLTS_DATA_ANNOUNCED | MDB_DLTS_KEEP_DATA;
                options.announced = true;
                options.presenceBits = round % 8 == 3;
                // A width of 0 covers a header that announces data and then says there is none.
                options.dataWidth = round % 6 == 3 ? 0 : 1 + static_cast<int>(random() % 8);
                break;
        }
        std::vector<Point_t> expected = points;
        for (std::size_t i = 0; i < points.size() && options.dataWidth; ++i) {
            // The value is cut to the data width; every fifth round uses zeros, so data fields are
            // present without any bit set.
            std::uint32_t const value =
                static_cast<std::uint32_t>(random()) & ((1u << options.dataWidth) - 1) & (round % 5 == 0 ? 0 : ~0u);
            options.data.push_back(value);
            bool const keep = flags & MDB_DLTS_KEEP_DATA;
            if (i == 0) {
                // Kept data is added to the start but replaces the low 8 bits of later latitudes.
                // With a data bit of 1, a start of 0x100055 becomes 0x100056, while a later
                // 0x100255 becomes 0x100201.
                if (keep) expected[0].lat += static_cast<std::int32_t>(value);
            } else {
                expected[i].lat = static_cast<std::int32_t>((static_cast<std::uint32_t>(points[i].lat) & ~0xFFu) |
                                                            (keep ? value : 0));
            }
        }
        if (shift < 8) {  // Data would spoil the coordinates; an announced header says there is none.
            options.dataWidth = 0, options.data.clear(), expected = points;
            flags &= MDB_DLTS_DATA_ANNOUNCED;
        }
        Bytes_t const stream = test::DeltaStream(points, options);
        SCOPED_TRACE(round);
        // The box is measured without the data: later latitudes count with their low 8 bits
        // cleared, even where the decoded point keeps a value there.
        std::vector<Point_t> boxed = points;
        for (std::size_t i = 1; i < boxed.size() && options.dataWidth; ++i) boxed[i].lat &= ~0xFF;
        for (From_t from : Rgn_t::cEveryWay) {
            SCOPED_TRACE(static_cast<int>(from));
            // The stream starts at offset 492 to 500, so any longer than 20 bytes runs across
            // offset 512.
            Rgn_t rgn(stream, 500 - static_cast<std::uint32_t>(round % 9));
            auto ws = rgn.Main(points[0], static_cast<std::uint8_t>(bits), flags);
            rgn.Prime(ws.bits, from);
            std::vector<scposn_type> decoded;
            // A store switch of 2 stores the points just as the 1 of the other tests does.
            ASSERT_EQ(mdb_unpck_dlts(&ws, &decoded, 2, 0), expected.size());
            ASSERT_EQ(test::Points(decoded), expected);
            EXPECT_EQ(ws.bbox, test::StreamBox(boxed));
        }
    }
}

// Any bytes at all, as much or as little of them as a record may announce: the stream in hand answers what the
// file's reading answers, to the last point, box, data flag and count.
TEST(DeltaStream, InHandReadsAsTheFileReads) {
    std::mt19937 random(55);
    for (int round = 0; round < 3000; ++round) {
        Bytes_t bytes(random() % 96);
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
        // Narrow fields.
        if (round % 3 == 0 && !bytes.empty()) bytes[0] = static_cast<std::uint8_t>(0x11 * (random() % 3));
        // The widest: two 24-bit fields and 8 data bits after a presence bit, more than a word's top-up brings.
        bool const widest = round % 3 == 1 && bytes.size() > 1;
        if (widest) bytes[0] = 0xFF, bytes[1] = static_cast<std::uint8_t>((bytes[1] & 0x80) | 0x7C);
        std::uint8_t const flags = static_cast<std::uint8_t>(random() % 8 | (widest ? MDB_DLTS_DATA_ANNOUNCED : 0));
        std::uint8_t const bits = std::vector<std::uint8_t>{24, 16, 32, 20}[round % 4];
        Point_t const start{static_cast<std::int32_t>(random()), static_cast<std::int32_t>(random())};
        SCOPED_TRACE(round);
        // Each call builds its own file and state, so the two readings start alike. The box is
        // compared just when points were decoded and is otherwise replaced by an empty one.
        auto const decode = [&](From_t from) {
            // Three bytes lie before offset 512, so the reading from the file crosses the window
            // almost at once.
            Rgn_t rgn(bytes, 509, Hex("00*16"));
            auto ws = rgn.Main(start, bits, flags);
            rgn.Prime(ws.bits, from);
            std::vector<scposn_type> points{{7, 7}};
            std::uint16_t const count = mdb_unpck_dlts(&ws, &points, 1, 0);
            return std::tuple(count, test::Points(points), count ? ws.bbox : MDB_bbox_type_tag{}, ws.data_present);
        };
        ASSERT_EQ(decode(From_t::InHand), decode(From_t::File));
    }
}

// In the first case longitude goes from 0x7FFFFF00 up by 0x200 and wraps to -0x7FFFFF00. The box
// keeps west at 0x7FFFFF00 and puts east at the negative end, so a plain minimum and maximum of
// the numbers would give the wrong box.
TEST(DeltaStream, LineAcrossTheMeridianHasEastBelowWest) {
    struct {
        char const* name;
        std::vector<Point_t> points;
        MDB_bbox_type_tag box;
    } const cases[] = {
        {"from the west", {{0, 0x7FFFFF00}, {256, -0x7FFFFF00}, {512, -0x7FFF0000}}, {512, -0x7FFF0000, 0, 0x7FFFFF00}},
        // Longitudes measured from a start on the meridian itself, which has no positive counterpart.
        {"from the meridian",
         {{0, cMeridian}, {256, cMeridian + 0x100}, {512, 0x7FFFFF00}},
         {512, cMeridian + 0x100, 0, 0x7FFFFF00}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Rgn_t rgn(test::DeltaStream(c.points));
        auto ws = rgn.Main(c.points[0]);
        std::vector<scposn_type> decoded;
        ASSERT_EQ(mdb_unpck_dlts(&ws, &decoded, 1, 0), 3);
        EXPECT_EQ(test::Points(decoded), c.points);
        EXPECT_EQ(ws.bbox, c.box);
    }
}

// The count is 16 bits wide, and 70000 would wrap to 4464. Decoding stops at 65535 points, the
// start included, so the last has taken 65534 steps of 256.
TEST(DeltaStream, StopsAtTheLargestCount) {
    std::vector<Point_t> points(70000);
    for (std::size_t i = 1; i < points.size(); ++i) points[i] = {points[i - 1].lat + 256, points[i - 1].lon};
    for (From_t from : Rgn_t::cEveryWay) {
        Rgn_t rgn(test::DeltaStream(points));
        auto ws = rgn.Main(points[0]);
        rgn.Prime(ws.bits, from);
        std::vector<scposn_type> decoded;
        EXPECT_EQ(mdb_unpck_dlts(&ws, &decoded, 1, 0), 65535);
        EXPECT_EQ(decoded.size(), 65535u);
        EXPECT_EQ(decoded.back(), (scposn_type{65534 * 256, 0}));
    }
}

// With the last argument at 1 the steps do not add up along the line: each is added to the point
// of the same index. The third argument is then the number of points to refine, bounded by the
// length of the list, so 9 asked of 2 gives 2. At 27 bits a unit is 32, and the step {1, -2} turns
// {1000, 2000} into {1032, 1936}.
TEST(DeltaRefinement, AddsToTheFirstPointsOnly) {
    std::vector<Point_t> const steps{{1, -2}, {-3, 4}, {5, 6}};
    Rgn_t rgn(test::DeltaRefinement(steps, {.resolutionBits = 27}));
    struct {
        std::uint16_t count;
        std::size_t listed;
        std::uint16_t refined;
    } const cases[] = {{3, 3, 3}, {2, 3, 2}, {9, 2, 2}};
    for (auto const& c : cases) {
        std::vector<scposn_type> points(c.listed, scposn_type{1000, 2000});
        // The case before has moved the file position, so it is set back to the start of the
        // stream.
        mdb_fseek(rgn.wa.rgn.file, 3, 0);
        auto ws = rgn.Main({0, 0}, 27);
        EXPECT_EQ(mdb_unpck_dlts(&ws, &points, c.count, 1), c.refined);
        for (std::size_t i = 0; i < c.listed; ++i) {
            scposn_type const expected = i < c.refined ? scposn_type{1000 + steps[i].lat * 32, 2000 + steps[i].lon * 32}
                                                       : scposn_type{1000, 2000};
            EXPECT_EQ(points[i], expected) << i;
        }
    }
}

TEST(NbitRefinement, HandWrittenAndCut) {
    // n = 2: longitude +1, latitude -1, then -4 ends the stream at the second of three points.
    Rgn_t rgn(Hex("39 01"));
    std::vector<scposn_type> points(3, scposn_type{1000, 2000});
    MDB_unpck_er_dlts_ws_type ws;
    ws.extra_bits = 2;
    ws.bytes_left = 2;
    ws.wa = &rgn.wa;
    // Fields have n + 1 = 3 bits and a unit is 1 << (8 - n) = 64. The list is cut to the one point
    // that was refined, and the box covers that point alone.
    EXPECT_EQ(mdb_unpck_nbit_er_dlts(&ws, &points), 1);
    EXPECT_EQ(points, (std::vector<scposn_type>{{1000 - 64, 2000 + 64}}));
    EXPECT_EQ(ws.bbox, (MDB_bbox_type_tag{1000 - 64, 2000 + 64, 1000 - 64, 2000 + 64}));
}

TEST(NbitRefinement, RoundTripsAndKeepsTheMeridianEast) {
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        std::vector<Point_t> refinements;
        std::mt19937 random(n);
        for (int i = 0; i < 40; ++i) {
            // The lowest value of a field, -(1 << n), ends the stream, so refinements stay within
            // plus or minus (1 << n) - 1; for n = 2 that is -3 to 3.
            int const range = (1 << n) - 1;
            refinements.push_back({static_cast<std::int32_t>(random() % (2 * range + 1)) - range,
                                   static_cast<std::int32_t>(random() % (2 * range + 1)) - range});
        }
        refinements[0] = {0, 0};
        Rgn_t rgn(test::NbitRefinement(refinements, n));
        std::vector<scposn_type> points(40, scposn_type{0, 1 << 20});
        // This point keeps its place through a zero refinement. As a number its longitude is the
        // smallest in the list, yet the box has to take it as the eastern edge.
        points[0] = {0, cMeridian};
        MDB_unpck_er_dlts_ws_type ws;
        ws.extra_bits = static_cast<std::uint8_t>(n);
        ws.bytes_left = rgn.size;
        ws.wa = &rgn.wa;
        ASSERT_EQ(mdb_unpck_nbit_er_dlts(&ws, &points), 40);
        for (int i = 1; i < 40; ++i) {
            EXPECT_EQ(points[i],
                      (scposn_type{refinements[i].lat << (8 - n), (1 << 20) + (refinements[i].lon << (8 - n))}));
        }
        EXPECT_EQ(ws.bbox.east, cMeridian);
    }
}

// With no bytes announced, and then with extra_bits at 8 and five bytes announced from an empty
// file, the result is 0. After the first call the list must still have both points, unlike a
// stream that ends early, which shortens it.
TEST(NbitRefinement, NothingToReadLeavesTheList) {
    Rgn_t rgn({}, 3, {});
    std::vector<scposn_type> points(2);
    MDB_unpck_er_dlts_ws_type ws;
    ws.extra_bits = 3;
    ws.wa = &rgn.wa;
    EXPECT_EQ(mdb_unpck_nbit_er_dlts(&ws, &points), 0);
    EXPECT_EQ(points.size(), 2u);
    ws.extra_bits = 8;
    ws.bytes_left = 5;
    EXPECT_EQ(mdb_unpck_nbit_er_dlts(&ws, &points), 0);
}

}  // namespace
