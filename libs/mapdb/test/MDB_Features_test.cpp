/*
 * Checks a map reader against maps whose content is known: a model is written to bytes, opened
 * into a work area, and what the reader returns is compared with the model. Window, level and type
 * filters go into the work area's search state before a walk starts, and the line and area walks
 * read them from there. Scan works out from the model the list that WalkLines and WalkAreas must
 * return, in the same order. Other tests fetch features by reference, cut off or damage the bytes,
 * or read road references. For damaged maps the checks are on status values, loop counts,
 * terminated texts and allocation sizes, not on content.
 */
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_Allocations.h"
#include "Test_MapFiles.h"
#include "Test_MapWriter.h"
#include "Test_MapsDatabase.h"
#include "bits/MDB_FixedPoint.h"
#include "core/MDB_Open.h"
#include "features/MDB_Extended.h"
#include "features/MDB_Features.h"
#include "features/MDB_Points.h"
#include "features/MDB_TypeLists.h"
#include "labels/MDB_Aliases.h"
#include "labels/MDB_CitySearch.h"
#include "labels/MDB_Details.h"
#include "labels/MDB_Japan.h"
#include "labels/MDB_Labels.h"
#include "labels/MDB_Nearest.h"
#include "labels/MDB_Places.h"
#include "labels/MDB_PostcodeFinders.h"
#include "labels/MDB_Texts.h"

namespace {

using test::Bytes_t;
using test::MapModel_t;
using test::MapShape_t;
using test::Point_t;

// What a reader hands out of a line or an area, and what the model says it must be.
struct Found_t {
    std::uint32_t reference;
    std::uint16_t type;
    std::uint8_t subtype;
    std::uint32_t label;
    std::vector<Point_t> points;
    // Lets whole vectors of results be compared, so a feature that is missing, doubled or out of
    // order fails the test just as a wrong point does.
    bool operator==(Found_t const&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a mismatch. The subtype
// is widened to int because a std::uint8_t would be streamed as a character, and the stream is set
// back to decimal before the coordinates.
void PrintTo(Found_t const& f, std::ostream* out) {
    *out << std::hex << f.reference << " type " << f.type << "/" << int{f.subtype} << " label " << f.label << std::dec
         << " points";
    for (Point_t const& p : f.points) *out << " " << p.lat << "," << p.lon;
}

// The braces fill the reader's box by position, so the order north, east, south, west matters;
// swapping two values would still compile.
MDB_bbox_type_tag Mdb(test::Box_t const& box) {
    return {box.north, box.east, box.south, box.west};
}

// The rule for both subdivisions and shapes: keep a box that meets the outer window unless it lies
// wholly inside the inner one. With outer 0 to 10 and inner 2 to 8 on both axes, a box from 3 to 5
// is dropped, while 7 to 9 is kept because it reaches out of the inner box.
bool InWindow(MDB_bbox_type_tag const& outer, MDB_bbox_type_tag const& inner, MDB_bbox_type_tag const& box) {
    // The comparisons are inclusive, so a box that just touches the window's edge counts: 10 to 12
    // still meets 0 to 10.
    bool const overlaps =
        box.south <= outer.north && outer.south <= box.north && box.west <= outer.east && outer.west <= box.east;
    // An inner box whose west is greater than its east hides nothing, because the last condition
    // then fails for whatever box is tested.
    bool const inside = box.north <= inner.north && box.south >= inner.south && box.east <= inner.east &&
                        box.west >= inner.west && inner.west <= inner.east;
    return overlaps && !inside;
}

// A shape without a label is expected to report 0; otherwise the expected value is the one the
// writer recorded for that text when it wrote the map.
std::uint32_t LabelOf(test::WrittenMap_t const& written, MapShape_t const& shape) {
    return shape.label.empty() ? 0 : written.labels.at(shape.label);
}

// The walk's result by a linear scan of the model.
std::vector<Found_t> Scan(MapModel_t const& model, test::WrittenMap_t const& written, int level,
                          MDB_bbox_type_tag const& outer, MDB_bbox_type_tag const& inner, mpl::Filter_t const& filter,
                          std::uint32_t regionMask, bool areas) {
    // The order is part of the expected result: subdivisions as the model lists them, and within
    // each one the plain shapes before the extended ones.
    std::vector<Found_t> found;
    for (std::size_t i = 0; i < model.subdivisions.size(); ++i) {
        test::MapSubdivision_t const& s = model.subdivisions[i];
        // The subdivision's own box is tested first, so a subdivision outside the window, or
        // wholly inside the inner box, drops out with all its shapes.
        if (s.level != level || !InWindow(outer, inner, Mdb(s.box))) continue;
        // A mask of 0 turns this test off, and a subdivision without region bits is kept under any
        // mask. Otherwise one shared bit is enough: bits 0x6 pass a mask of 0x4 but not one of
        // 0x1.
        if (regionMask != 0 && s.regionBits && (*s.regionBits & regionMask) == 0) continue;
        std::vector<MapShape_t> const& shapes = areas ? s.areas : s.lines;
        for (std::size_t j = 0; j < shapes.size(); ++j) {
            MapShape_t const& shape = shapes[j];
            // The box comes from the shape's points, not from its subdivision. Plain shapes have
            // no subtype, so the filter is asked about subtype 0.
            if (!InWindow(outer, inner, test::StreamBox(shape.points)) || !filter.has(shape.type, 0)) continue;
            // The number is the shape's place in the full list, so shapes that were filtered out
            // still use theirs up: if the first of three is dropped, the others remain 2 and 3.
            found.push_back({static_cast<std::uint32_t>((i + 1) << 16 | (j + 1)), shape.type, 0,
                             LabelOf(written, shape), shape.points});
        }
        // Then the subdivision's extended features.
        std::vector<test::ExtendedFeature_t> const& extended = areas ? s.extendedAreas : s.extendedLines;
        for (std::size_t j = 0; j < extended.size(); ++j) {
            test::ExtendedFeature_t const& f = extended[j];
            if (!InWindow(outer, inner, test::StreamBox(f.points)) || !filter.has(f.type, f.subtype)) continue;
            // Numbering starts again at 1 for the extended list, and bit 15 keeps these references
            // apart from the plain ones: 0x18001 against 0x10001 in the first subdivision.
            found.push_back({static_cast<std::uint32_t>((i + 1) << 16 | 0x8000 | (j + 1)), f.type, f.subtype,
                             f.label.empty() ? 0 : written.labels.at(f.label), f.points});
        }
    }
    return found;
}

// The caller must have set level, window and filters in the work area's search state. A walk ends
// at the first status other than 0, so a read that fails midway shows up as a list shorter than
// the model's.
std::vector<Found_t> WalkLines(MDB_work_area_tag_type* wa) {
    std::vector<Found_t> found;
    MDB_uline_type line;
    // The last argument limits the points returned: 0 gives none and 1 the first, while 2 asks for
    // the whole shape, as the tests with longer lines expect.
    for (int status = MDB_get_1st_line(wa, &line, 2); status == 0; status = MDB_get_nxt_line(wa, &line, 2)) {
        // The box that the reader reports must agree with the points it decoded, which a
        // comparison of the points alone would not show.
        EXPECT_EQ(line.values.bbox, test::StreamBox(test::Points(line.points)));
        found.push_back(
            {line.values.line_id, line.values.type, line.values.subtype, line.values.label, test::Points(line.points)});
    }
    return found;
}

// Works as the line walk does, on the area filter of the same search state; an area's points come
// back in its shape member.
std::vector<Found_t> WalkAreas(MDB_work_area_tag_type* wa) {
    std::vector<Found_t> found;
    mdb_ual_type_tag area;
    for (int status = MDB_get_1st_area(wa, &area, 2); status == 0; status = MDB_get_nxt_area(wa, &area, 2)) {
        found.push_back(
            {area.values.area_id, area.values.type, area.values.subtype, area.values.label, test::Points(area.shape)});
    }
    return found;
}

// Draws an inclusive or exclusive filter with zero to three entries. Later draws depend on earlier
// ones, so one more or one fewer call to the generator changes all the filters and boxes that
// follow in a run.
mpl::Filter_t SeededFilter(std::mt19937& random) {
    mpl::Filter_t filter(random() % 2 ? mpl::Filter_t::Inclusive : mpl::Filter_t::Exclusive);
    int const count = static_cast<int>(random() % 4);
    for (int i = 0; i < count; ++i) {
        bool const area = random() % 2;
        bool const extended = random() % 3 == 0;
        // The ranges are 1 to 6 for plain lines, 0x40 to 0x44 for plain areas, 0x201 to 0x204 for
        // extended lines and 0x301 to 0x304 for extended areas. Either walk can therefore meet a
        // filter with entries that belong to the other kind of shape.
        auto const type = static_cast<std::uint16_t>(extended ? (area ? 0x301 : 0x201) + random() % 4
                                                     : area   ? 0x40 + random() % 5
                                                              : 1 + random() % 6);
        // Half of the entries name a type without a subtype and the others name subtype 0 or 1, so
        // both forms of insert are exercised.
        if (random() % 2)
            filter.insert(type);
        else
            filter.insert(type, static_cast<std::uint8_t>(random() % 2));
    }
    return filter;
}

TEST(MapWalk, LinesAndAreasAgainstTheModel) {
    for (int run = 0; run < 4; ++run) {
        // The two low bits of the run number choose the VMP form and the region information
        // separately, so the four runs cover each pairing once: run 2, for example, is not VMP but
        // has region information.
        bool const vmp = run & 1;
        MapModel_t model = test::GridModel(vmp ? 11 : 12);
        test::AddExtendedFeatures(model, vmp ? 13 : 14);
        model.regionInformation = run & 2;
        test::OpenedMap_t map(model, vmp);
        ASSERT_EQ(map.status, 0);
        std::mt19937 random(vmp ? 5 : 6);
        std::size_t seen = 0;
        MDB_bbox_type_tag const whole = Mdb(model.box);
        for (int round = 0; round < 60; ++round) {
            SCOPED_TRACE(testing::Message() << "vmp " << vmp << " round " << round);
            // Level, outer window and inner box repeat with periods 3, 5 and 2. These share no
            // factor, so each combination turns up once in 30 rounds and twice in 60; round 15 is
            // level 0 with the whole map and a seeded inner box.
            int const level = std::vector<int>{0, 2, 3}[round % 3];
            MDB_bbox_type_tag const outer = round % 5 == 0 ? whole : test::SeededBox(random, whole);
            MDB_bbox_type_tag const inner = round % 2 ? test::SeededBox(random, outer) : *MDB_get_invalid_bbox();
            // With 0 the scan drops nothing by region. The reader may skip subdivisions by their
            // region bits, but if it skips one that holds a matching shape the lists differ.
            std::uint32_t const mask = 0;
            // Both walks below read this one search state, so it has to be filled in completely
            // before the first of them starts.
            MDB_srch_wa_type& search = map.wa->srch;
            search.values.current_level = static_cast<std::uint8_t>(level);
            search.values.box = outer;
            search.values.inner_box = inner;
            search.line_types = SeededFilter(random);
            search.area_types = SeededFilter(random);
            auto const lines = Scan(model, map.written, level, outer, inner, search.line_types, mask, false);
            auto const areas = Scan(model, map.written, level, outer, inner, search.area_types, mask, true);
            EXPECT_EQ(WalkLines(map.wa), lines);
            EXPECT_EQ(WalkAreas(map.wa), areas);
            seen += lines.size() + areas.size();
        }
        // Two empty lists compare equal, so this makes sure that the windows and filters really
        // let a good number of shapes through.
        EXPECT_GT(seen, 300u);
    }
}

TEST(MapWalk, RegionMasksSkipSubdivisionsOfOtherRegions) {
    MapModel_t const model = test::GridModel(3);
    test::OpenedMap_t map(model, false);
    ASSERT_EQ(map.status, 0);
    std::set<std::uint32_t> masks;
    for (std::uint16_t type = 1; type <= 6; ++type) {
        // A new filter replaces the previous one in each pass; inserting into the old one would
        // gather the types, and the mask would cover several of them.
        map.wa->srch.line_types = mpl::Filter_t(mpl::Filter_t::Inclusive);
        map.wa->srch.line_types.insert(type);
        MDB_uline_type line;
        int const status = MDB_get_1st_line(map.wa, &line, 2);
        // The mask is taken after the first-line call, because the test expects that call to have
        // worked it out from the line filter.
        masks.insert(map.wa->srch.values.region_mask);
        // The mask holds the region bit of each bottom subdivision with a line of the type.
        std::uint32_t expected = 0;
        for (auto const& s : model.subdivisions) {
            for (auto const& l : s.lines) {
                // The region bits are dereferenced without a check, so the model must give them to
                // each bottom subdivision that has a line of the wanted type.
                if (s.level == 0 && l.type == type) expected |= *s.regionBits;
            }
        }
        EXPECT_EQ(map.wa->srch.values.region_mask, expected) << type;
        // A type that no bottom subdivision holds leaves the mask at 0, and the walk must then
        // report its end, status 3, straight away.
        if (expected == 0) {
            EXPECT_EQ(status, 3) << type;
        }
    }
    // If all six types gave the same mask, a reader that ignored the filter could pass the
    // comparisons above.
    EXPECT_GT(masks.size(), 1u);
}

// A walk brings a run of records with one read. A byte that cannot be read must end it where reading each record alone
// would: at the first record whose own reads reach that byte, its first 256 bytes (or to the section's end) and then
// the whole record. Some lines are longer than a run, and runs end inside records.
TEST(MapWalk, RecordsReadInRunsFailWhereEachAloneWould) {
    MapModel_t model;
    model.levels = {{0, 24, false}};
    test::MapSubdivision_t s;
    s.box = model.box;
    s.centre = {s.box.south + (s.box.north - s.box.south) / 2, s.box.west + (s.box.east - s.box.west) / 2};
    std::mt19937 random(71);
    for (int i = 0; i < 300; ++i) {
        MapShape_t line;
        line.type = static_cast<std::uint8_t>(1 + i % 6);
        Point_t point = s.centre;
        int const points = i % 97 == 50 ? 1500 : 2 + static_cast<int>(random() % 20);
        for (int k = 0; k < points; ++k) {
            line.points.push_back(point);
            // Steps are multiples of 256, the size of one unit at 24 bits (2^(32 - 24)), so the
            // points are stored exactly and can be compared for equality. A step is at most 1000
            // units either way.
            point.lat += (static_cast<std::int32_t>(random() % 2001) - 1000) * 256;
            point.lon += (static_cast<std::int32_t>(random() % 2001) - 1000) * 256;
        }
        s.lines.push_back(line);
    }
    model.subdivisions.push_back(s);
    test::WrittenMap_t const written = test::WriteMap(model);
    auto const& records = written.records;  // The lines, in order.
    ASSERT_EQ(records.size(), s.lines.size());
    // Records are pairs of position and size, so the last one gives the end of the lines' bytes.
    std::uint32_t const sectionEnd = records.back().first + records.back().second;
    ASSERT_GT(sectionEnd - records.front().first, 4u * 4096);
    // A record at 1000 with 40 bytes, well before the section's end, needs the bytes up to 1256:
    // it is readable if failures start at 1256, but not at 1255. If the section ended at 1100, the
    // bytes up to 1100 would be enough.
    auto const readAlone = [&](std::size_t i, std::uint32_t failFrom) {
        auto const [position, size] = records[i];
        return position + std::max(std::min(sectionEnd - position, 256u), size) <= failFrom;
    };
    std::vector<std::uint32_t> failures = {0};  // None.
    // Starts at the first record, where not one line can be read, and moves on by 23 bytes, so the
    // failing byte falls at varying places within records and runs.
    for (std::uint32_t at = records.front().first; at <= sectionEnd; at += 23) failures.push_back(at);
    for (std::uint32_t const failFrom : failures) {
        SCOPED_TRACE(testing::Message() << "failing from " << failFrom);
        test::MemoryMapsDatabase_t database;
        for (auto const& [extension, bytes] : written.subfiles) {
            test::MemoryFile_t& file = database.Add(L"M" + std::wstring(extension.begin(), extension.end()), bytes);
            // Reads fail in the .RGN subfile alone, so opening the map must still succeed and the
            // failure has to come out of the walk.
            if (extension == ".RGN" && failFrom != 0) file.failFrom = failFrom;
        }
        MDB_user_hndl_type handle;
        handle.database = database;
        MDB_work_area_tag_type wa;
        ASSERT_EQ(MDB_open(&wa, "M", nullptr, handle), 0);
        // Counts the leading records that could each be read alone. Counting stops at the first
        // that could not, because the walk is expected to end there too, even if a shorter record
        // after it would fit.
        std::size_t readable = 0;
        while (readable < records.size() && (failFrom == 0 || readAlone(readable, failFrom))) ++readable;
        MDB_uline_type line;
        std::size_t walked = 0;
        int status = MDB_get_1st_line(&wa, &line, 2);
        for (; status == 0; status = MDB_get_nxt_line(&wa, &line, 2), ++walked) {
            // Guards the index into the model's lines below, in case a walk gives more lines than
            // were written.
            ASSERT_LT(walked, s.lines.size());
            EXPECT_EQ(line.values.line_id, 1u << 16 | (walked + 1));
            EXPECT_EQ(test::Points(line.points), s.lines[walked].points) << walked;
        }
        EXPECT_EQ(walked, readable);
        // Tells the two ways of ending apart: 3 when the lines have run out, 1 when a read failed.
        EXPECT_EQ(status, readable == records.size() ? 3 : 1);
        MDB_close(&wa);
    }
}

TEST(MapFeatures, EveryLineAndAreaByReference) {
    for (bool vmp : {false, true}) {
        MapModel_t model = test::GridModel(21);
        test::AddExtendedFeatures(model, 22);
        test::OpenedMap_t map(model, vmp);
        ASSERT_EQ(map.status, 0);
        for (std::size_t i = 0; i < model.subdivisions.size(); ++i) {
            auto const& s = model.subdivisions[i];
            for (std::size_t j = 0; j < s.lines.size(); ++j) {
                MDB_uline_type line;
                // The reference is an input: it goes into the structure before the call, which
                // then fills in the rest of the same structure.
                line.values.line_id = static_cast<std::uint32_t>((i + 1) << 16 | (j + 1));
                ASSERT_EQ(MDB_get_line(map.wa, &line, 2), 0);
                EXPECT_EQ(test::Points(line.points), s.lines[j].points);
                EXPECT_EQ(line.values.type, s.lines[j].type);
                EXPECT_EQ(line.values.one_way, s.lines[j].oneWay ? 1 : 0);
                EXPECT_EQ(line.values.label, LabelOf(map.written, s.lines[j]));
                // All ones stands for no link.
                EXPECT_EQ(line.values.link_id, 0xFFFFFFFFu);
            }
            for (std::size_t j = 0; j < s.areas.size(); ++j) {
                mdb_ual_type_tag area;
                area.values.area_id = static_cast<std::uint32_t>((i + 1) << 16 | (j + 1));
                // With a limit of 1 just the first point comes back, yet the box must still be
                // that of the whole outline.
                ASSERT_EQ(MDB_get_area(map.wa, &area, 1), 0);
                EXPECT_EQ(test::Points(area.shape), std::vector<Point_t>{s.areas[j].points[0]});
                EXPECT_EQ(area.values.bbox, test::StreamBox(s.areas[j].points));
            }
            // Extended features, with the reference's bit 15.
            for (auto const* features : {&s.extendedLines, &s.extendedAreas}) {
                for (std::size_t j = 0; j < features->size(); ++j) {
                    test::ExtendedFeature_t const& f = (*features)[j];
                    std::uint32_t const reference = static_cast<std::uint32_t>((i + 1) << 16 | 0x8000 | (j + 1));
                    mdb_ual_type_tag area;
                    MDB_uline_type line;
                    MDB_aux_info_type aux;
                    bool const lines = features == &s.extendedLines;
                    // Both structures get the reference, though only the one that matches the kind
                    // of list is passed to the reader.
                    line.values.line_id = area.values.area_id = reference;
                    ASSERT_EQ(lines ? MDB_get_line(map.wa, &line, 2, &aux) : MDB_get_area(map.wa, &area, 2, &aux), 0);
                    EXPECT_EQ(test::Points(lines ? line.points : area.shape), f.points);
                    EXPECT_EQ(lines ? line.values.type : area.values.type, f.type);
                    EXPECT_EQ(lines ? line.values.subtype : area.values.subtype, f.subtype);
                    EXPECT_EQ(aux.feature, lines ? 2 : 0);
                }
                MDB_uline_type past;
                // One past the last extended feature: with two of them in the first subdivision
                // this is 0x18003.
                past.values.line_id = static_cast<std::uint32_t>((i + 1) << 16 | 0x8000 | (features->size() + 1));
                if (features == &s.extendedLines) {
                    EXPECT_EQ(MDB_get_line(map.wa, &past, 2), 3);
                }
            }
            // Numbers run from 1 to the count, so the one after the last and 0 are both answered
            // with 3, meaning that the subdivision has no such line.
            MDB_uline_type past;
            past.values.line_id = static_cast<std::uint32_t>((i + 1) << 16 | (s.lines.size() + 1));
            EXPECT_EQ(MDB_get_line(map.wa, &past, 2), 3);
            past.values.line_id = static_cast<std::uint32_t>((i + 1) << 16);
            EXPECT_EQ(MDB_get_line(map.wa, &past, 2), 3);
        }
        // A subdivision number past the end of the map is an error, status 1, unlike a missing
        // number inside a subdivision that exists.
        MDB_uline_type beyond;
        beyond.values.line_id = static_cast<std::uint32_t>((model.subdivisions.size() + 1) << 16 | 1);
        EXPECT_EQ(MDB_get_line(map.wa, &beyond, 2), 1);
    }
}

TEST(MapFeatures, CapacitiesLinksRefinementsAndTheMeridian) {
    MapModel_t model;
    model.levels = {{1, 20, false}, {0, 24, false}};
    model.extraBits = 3;
    model.box = {0x200000 * 256, -0x7FFF0000, -0x200000 * 256, 0x7FFF0000};
    test::MapSubdivision_t top;
    top.level = 1;
    top.box = {model.box.north, model.box.east, model.box.south, model.box.west};
    // Subdivisions are numbered from 1, so 2 is the bottom one, which comes second in the model's
    // list.
    top.firstChild = 2;
    top.children = 1;
    MapShape_t meridian;
    meridian.type = 3;
    meridian.label = "Across";
    // The line goes from just west of the 180° meridian to just east of it. Its coordinates are
    // multiples of 1 << 12, one unit at this level's 20 bits, so they are kept exactly.
    meridian.points = {{0, 0x7FF00000}, {1 << 12, -0x7FF00000}};
    top.lines.push_back(meridian);
    test::MapSubdivision_t bottom;
    bottom.level = 0;
    bottom.box = top.box;
    MapShape_t linked;
    linked.type = 5;
    // With a link set and no label, the reader is expected to give the link and report the label
    // as all ones.
    linked.linkId = 0x1234;
    linked.points = {{256, 512}, {512, 768}, {768, 256}};
    linked.refinement = 2;
    linked.refinements = {{1, -1}, {3, 2}, {-8, 0}};  // Latitude -8 = -2^3 ends the stream at the third point.
    MapShape_t fine = linked;
    fine.linkId.reset();
    fine.refinement = 1;
    // Each pair moves its own point and is not added to the next: at 32 per step, the third point
    // moves by 5 * 32 = 160 and -6 * 32 = -192.
    fine.refinements = {{1, 2}, {-3, 4}, {5, -6}};
    bottom.lines = {linked, fine};
    model.subdivisions = {top, bottom};
    test::OpenedMap_t map(model, false);
    ASSERT_EQ(map.status, 0);

    MDB_uline_type line;
    line.values.line_id = 1 << 16 | 1;
    ASSERT_EQ(MDB_get_line(map.wa, &line, 2), 0);
    // In the order north, east, south, west: west is greater than east because the box crosses the
    // meridian. Taking the plain minimum and maximum of the longitudes would give a box around
    // nearly the whole globe.
    EXPECT_EQ(line.values.bbox, (MDB_bbox_type_tag{1 << 12, -0x7FF00000, 0, 0x7FF00000}));
    EXPECT_EQ(line.values.label, map.written.labels.at("Across"));
    // The line has two points, so limits of 0, 1, 2 and 300 must give 0, 1, 2 and 2 of them.
    for (int capacity : {0, 1, 2, 300}) {
        ASSERT_EQ(MDB_get_line(map.wa, &line, static_cast<std::uint16_t>(capacity)), 0);
        EXPECT_EQ(line.points.size(), static_cast<std::size_t>(std::min(capacity, 2)));
    }
    line.values.line_id = 2 << 16 | 1;
    ASSERT_EQ(MDB_get_line(map.wa, &line, 2), 0);
    EXPECT_EQ(line.values.link_id, 0x1234u);
    EXPECT_EQ(line.values.label, 0xFFFFFFFFu);
    // n-bit refinements of 3 bits scale by 2^(8 - 3).
    EXPECT_EQ(test::Points(line.points), (std::vector<Point_t>{{256 + 32, 512 - 32}, {512 + 96, 768 + 64}}));
    line.values.line_id = 2 << 16 | 2;
    ASSERT_EQ(MDB_get_line(map.wa, &line, 2), 0);
    // Delta refinements at 24 + 3 bits scale by 2^5.
    EXPECT_EQ(test::Points(line.points),
              (std::vector<Point_t>{{256 + 32, 512 + 64}, {512 - 96, 768 + 128}, {768 + 160, 256 - 192}}));
    line.values.line_id = 2u << 16 | 0x4001;  // Road references come with the road network.
    EXPECT_EQ(MDB_get_line(map.wa, &line, 2), 1);
    line.values.line_id = 2u << 16 | 0x8001;  // The subdivision has no extended lines.
    EXPECT_EQ(MDB_get_line(map.wa, &line, 2), 3);
}

// Damages one subfile at a time and leaves the others as written, then calls the reader widely on
// each result. Wrong content is acceptable here; an unknown status, an unterminated text or an
// endless walk is not.
TEST(MapFeatures, DamagedMapsFailSafely) {
    MapModel_t model = test::GridModel(4, 1);
    model.subdivisions.resize(5);
    model.subdivisions[0].firstChild = 2;
    // Cutting the model to five subdivisions would leave child numbers that point at removed ones,
    // so they are cleared here, and the levels are reduced to the two that remain.
    for (int i = 1; i < 5; ++i) model.subdivisions[i].firstChild = model.subdivisions[i].children = 0;
    model.levels = {{3, 18, false}, {2, 20, false}};
    model.labelCoding = 1;
    model.textEntities = {{{1, "Ferry times"}, {2, "Coded text", true, 2, true}}};
    model.textLists = {{{1, "One"}, {2, "Two", true}}};
    model.countries = {{"Land", 1}, {"Pays", 3}};
    model.details = {{"Inn", "Lane", 1, 1, 5, 1, "3", "b", "555", {{{1, 2}, 3}}}};
    model.exitServices = {{"Fuel", {1, 2, 3}, true}};
    model.states = {{"Staat", 0, 1}};
    model.cities = {{"Stadt", 1, 0, 1}, {"Ville", 2, 0, 1}, {"Citta", 3, 0, MDB_REGION_COUNTRY | 2}};
    model.lblLength = 374;
    model.japan.prefectures = {{"Ken", "ken", 1, {}, {1, 0}}, {"Fu", "fu", 0, 1}};
    model.japan.cities = {{"Shi", "b", 1, {}, {0}}, {"Machi", "a", 2, {}, {0}}};
    model.japan.areas = {{"Cho", "cho", 5, 6}, {"Ku", "ku"}};
    model.postcodes = {"D1", "D2"};
    model.finderFlags = 1 << 3 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000;
    model.postcodeFinders = {{true, 2, false, {{{3}, {0x100, 0x200}, 1, 2, {0x100, 0}}, {{4}, {0x300, 0x100}}}}};
    // Extended features with local fields and class blocks in the last subdivision.
    test::MapSubdivision_t& last = model.subdivisions[4];
    last.regionBits = 1;
    // The mask names fields 0, 5 and 8 (1 + 32 + 256 = 0x121), and the extended point below
    // carries values for the same three numbers. The two lists must be changed together.
    model.localFields[2] = {1u << 0 | 1u << 5 | 1u << 8, true, {{0, 3}, {5, 1}, {8, 3}}};
    test::ExtendedFeature_t lamp;
    lamp.type = 0x115;
    lamp.label = "Inn";
    lamp.points = {last.centre};
    lamp.fields = {{0, test::AliasBlock(5, {{1, 0, 2, true, true}})}, {5, {0x0D, 0x0E}}, {8, {0x07}}};
    lamp.classBlock = test::ClassBlock_t{1, 0, test::LightPayload({Bytes_t(8, 1)}, {Bytes_t(8, 2)})};
    last.extendedPoints = {lamp, lamp};
    test::ExtendedFeature_t shape;
    shape.type = 0x201;
    shape.points = last.lines[0].points;
    shape.classBlock = test::ClassBlock_t{0x13, 1, test::LandSurveyPayload({1, 2, 0, 1, 3, 1, 0, 4, 5}, true)};
    // The vector holds its own copy of the shape, so changing the type afterwards makes the area
    // without touching the line.
    last.extendedLines = {shape};
    shape.type = 0x301;
    last.extendedAreas = {shape};
    test::WrittenMap_t const written = test::WriteMap(model);
    using testing::AnyOf;
    // Every answer is a status of the reader, and a text is terminated inside its buffer.
    auto const reader = [](int status) {
        EXPECT_THAT(status, AnyOf(0, 1, 2, 3));
        return status;
    };
    // Searches within the buffer's size; strlen would itself run past the end of a text without a
    // terminator.
    auto const terminated = [](char const* text, std::size_t size) { return std::memchr(text, 0, size) != nullptr; };
    for (char const* damaged : {".TRE", ".RGN", ".LBL"}) {
        test::ForEachDamagedWithin(
            written.subfiles.at(damaged), 60, test::cReaderBuffers, [&](test::Bytes_t const& bytes) {
                test::MemoryMapsDatabase_t database;
                {
                    // The inner braces end this object's life before the map is opened, so it
                    // covers the filling of the database and none of the reader's own work.
                    test::Unwatched_t const serving;
                    for (auto const& [extension, original] : written.subfiles) {
                        database.Add(L"M" + std::wstring(extension.begin(), extension.end()),
                                     extension == damaged ? bytes : original);
                    }
                }
                // Each feature that a walk gives takes at least one record of the RGN: a walk that gives more loops.
                std::size_t const records =
                    (damaged == std::string(".RGN") ? bytes : written.subfiles.at(".RGN")).size();
                MDB_user_hndl_type handle;
                handle.database = database;
                MDB_work_area_tag_type wa;
                // A damaged map may be refused. The return leaves only this lambda, and the test
                // goes on with the next damaged copy.
                if (reader(MDB_open(&wa, "M", nullptr, handle)) != 0) return;
                for (int level : {2, 3}) {
                    wa.srch.values.current_level = static_cast<std::uint8_t>(level);
                    MDB_uline_type line;
                    std::size_t steps = 0;
                    int status = MDB_get_1st_line(&wa, &line, 2);
                    // Status 2 does not end this walk; it just means that no label is looked up
                    // for that step. The step limit stops a walk that would never report its end.
                    for (; reader(status) != 3 && status != 1 && steps <= records;
                         status = MDB_get_nxt_line(&wa, &line, 2), ++steps) {
                        char text[40];
                        if (status == 0 &&
                            reader(MDB_get_lbl_id(&wa, &line, MDB_LBL_LINE, text, sizeof text, 0x4)) == 0) {
                            EXPECT_TRUE(terminated(text, sizeof text));
                        }
                    }
                    // A walk cut off by the limit has counted one step too many: with 100 bytes of
                    // records it stops at 101 and fails here.
                    EXPECT_LE(steps, records);
                    mdb_ual_type_tag area;
                    steps = 0;
                    status = MDB_get_1st_area(&wa, &area, 2);
                    for (; reader(status) != 3 && status != 1 && steps <= records;
                         status = MDB_get_nxt_area(&wa, &area, 2), ++steps) {
                    }
                    EXPECT_LE(steps, records);
                    line.values.line_id = 2u << 16 | 1;
                    reader(MDB_get_line(&wa, &line, 2));
                    MDB_upnt_type point;
                    MDB_aux_info_type aux;
                    steps = 0;
                    status = MDB_get_1st_pnt(&wa, &point, &aux);
                    for (; reader(status) == 0 && steps <= records;
                         status = MDB_get_nxt_pnt(&wa, &point, &aux), ++steps) {
                        // A point of the walk names a subdivision of the map and a number within it.
                        EXPECT_GE(point.values.point_id >> 16, 1u);
                        EXPECT_LE(point.values.point_id >> 16, wa.tre.values.subdivision_total);
                        EXPECT_NE(point.values.point_id & 0xFFF, 0u);
                        MDB_upinfo_type details;
                        reader(MDB_get_pinfo(&wa, &details, &point));
                        // The alias and type calls take the references delivered with the point,
                        // so they are made for extended points, marked by bit 15. These values may
                        // come from damaged bytes, and the calls must cope with them.
                        if (point.values.point_id & 0x8000) {
                            char name[12];
                            if (reader(MDB_get_lbl_id(&wa, &point, MDB_LBL_POINT, name, sizeof name, 0x800000)) == 0) {
                                EXPECT_TRUE(terminated(name, sizeof name));
                            }
                            mdb_get_alias_idx(&wa, point.values.references[0], point.values.label, 3);
                            mdb_lcl_ha_type_info_type types;
                            reader(mdb_get_lcl_type_info(&wa, point.values.references[1], &types));
                        }
                        MDB_light_sctr_sws_type sectors;
                        MDB_light_sctr_type sector;
                        // A light's sectors are 8 bytes each, inside its record.
                        std::size_t sectorSteps = 0;
                        for (int s = MDB_get_1st_light_sctr(&wa, &aux, &sectors, &sector);
                             reader(s) == 0 && sectorSteps <= records;
                             s = MDB_get_nxt_light_sctr(&wa, &sectors, &sector)) {
                            ++sectorSteps;
                        }
                        EXPECT_LE(sectorSteps * 8, records);
                    }
                    EXPECT_LE(steps, records);
                    scposn_type const centre{last.centre.lat, last.centre.lon};
                    reader(MDB_get_nrst_area(&wa, &centre, &area, 2));
                    char scratch[16];
                    MDB_nrst_pnt_input_type input;
                    input.kind = MDB_NRST_TEXT;
                    input.flags = MDB_NRST_ALIASES;
                    input.text = "n";
                    input.scratch = scratch;
                    input.scratch_size = sizeof scratch;
                    MDB_nrst_pinfo_type nearest[3];
                    reader(MDB_get_nrst_pnts(&wa, &centre, &input, nearest, 3));
                    // The fifth subdivision was written with one extended line and one extended
                    // area, so number 1 names a feature of the undamaged map and 2 and 3 lie
                    // beyond it.
                    for (std::uint32_t number = 1; number < 4; ++number) {
                        line.values.line_id = 5u << 16 | 0x8000 | number;
                        reader(MDB_get_line(&wa, &line, 2, &aux));
                        area.values.area_id = line.values.line_id;
                        reader(MDB_get_area(&wa, &area, 2, &aux));
                    }
                }
                // Too small on purpose of the check for a text such as "Ferry times", so the
                // reader has to stop inside the buffer and still leave room for the final zero.
                char text[5];
                MDB_txt_unpck_ws_type state;
                state.reference = written.textReferences[0];
                state.buffer = text;
                state.size = sizeof text;
                std::size_t const lblBytes =
                    (damaged == std::string(".LBL") ? bytes : written.subfiles.at(".LBL")).size();
                std::size_t entities = 0;
                for (int status = MDB_get_1st_txt_entity(&wa, &state); reader(status) == 0 && entities <= lblBytes;
                     status = MDB_get_nxt_txt_entity(&wa, &state)) {
                    ++entities;
                    EXPECT_TRUE(terminated(text, sizeof text));
                }
                EXPECT_LE(entities, lblBytes);
                // There are three cities in the model, so five numbers also ask for records that
                // do not exist. Odd and even numbers alternate the last argument of the second
                // call.
                for (std::uint32_t number = 0; number < 5; ++number) {
                    MDB_ucity_type city;
                    city.index = number;
                    reader(MDB_get_city_info(&wa, &city, 0));
                    mdb_csc_rec_type record;
                    record.number = number;
                    record.kind = MDB_CSC_CITY;
                    reader(mdb_csc_get_base_or_last_rec(&wa, &record, number % 2));
                }
                for (std::uint16_t const entry : {std::uint16_t{0}, std::uint16_t{1}}) {
                    scposn_type position;
                    MDB_pcode_fndr_ext_info_type extended;
                    std::uint32_t postcode = 0;
                    std::uint8_t flag = 0;
                    if (reader(MDB_get_pcode_fndr_info(&wa, 0, entry, &position, &postcode, &flag, text, sizeof text,
                                                       0x800000, &extended)) == 0) {
                        EXPECT_TRUE(terminated(text, sizeof text));
                    }
                }
                // Bits 0 and 1 also pick the two arguments of the search below, and the four
                // values cover each pairing: 0 sets neither, 5 the first, 0xA the second and 0x13
                // both.
                for (std::uint32_t flags : {0u, 5u, 0xAu, 0x13u}) {
                    char name[12];
                    MDB_upnt_type naming;
                    MDB_city_sws_type search;
                    search.text = name;
                    search.size = sizeof name;
                    // The length of the typed text "St"; the searches further down use 1 for their
                    // single letters.
                    search.typed = 2;
                    search.flags = flags;
                    search.point = &naming;
                    if (reader(MDB_splfnd_nrst_city(&wa, "St", flags & 1, flags & 2 ? 1 : 0xFFFFFFFF, 0xFFFFFFFF,
                                                    &search, nullptr)) == 0) {
                        EXPECT_TRUE(terminated(name, sizeof name));
                        // Stepping to the next or previous city continues from the state that the
                        // search left behind, so it is tried only after a hit.
                        reader(MDB_splfnd_nxt_city(&wa, &search, 0));
                        reader(MDB_splfnd_prev_city(&wa, &search, 0));
                    }
                }
                // The option also chooses between the first and second prefecture or city, both of
                // which the undamaged model has.
                for (std::uint8_t option : {std::uint8_t{0}, std::uint8_t{1}}) {
                    char name[12];
                    MDB_prefecture_sws_type prefecture;
                    prefecture.text = name;
                    prefecture.size = sizeof name;
                    prefecture.typed = 1;
                    prefecture.flags = 0x8;
                    if (reader(MDB_splfnd_nrst_prefecture(&wa, "K", &prefecture, option)) == 0) {
                        reader(MDB_splfnd_nxt_prefecture(&wa, &prefecture));
                    }
                    MDB_prefecture_city_sws_type city;
                    city.text = name;
                    city.size = sizeof name;
                    city.typed = 1;
                    city.flags = 0x8;
                    city.prefecture = 1 + option;
                    if (reader(MDB_splfnd_nrst_prefecture_city(&wa, "M", &city, option)) == 0) {
                        reader(MDB_splfnd_prev_prefecture_city(&wa, &city));
                    }
                    MDB_housing_area_sws_type area;
                    area.text = name;
                    area.size = sizeof name;
                    area.typed = 1;
                    area.city = 1 + option;
                    if (reader(MDB_splfnd_nrst_housing_area(&wa, "c", &area, option)) == 0) {
                        reader(MDB_splfnd_nxt_housing_area(&wa, &area));
                    }
                    MDB_unpacked_prefecture_type record;
                    reader(MDB_get_prefecture_rec(&wa, 1 + option, &record));
                    std::uint32_t number = 0;
                    reader(MDB_get_pref_city_id_by_skey(&wa, &record, option, &number));
                }
                std::uint16_t length = 0, compressed = 0;
                std::uint32_t reference = 0;
                // The order matters: the first call supplies the reference and the compressed flag
                // that the second one needs, and && skips the second if the first fails.
                if (reader(MDB_get_txtlist_sz(&wa, written.textListOffsets[0], 2, &length, &compressed, &reference)) ==
                        0 &&
                    reader(MDB_get_txtlist_text(&wa, reference, text, sizeof text, compressed)) == 0) {
                    EXPECT_TRUE(terminated(text, sizeof text));
                }
                MDB_close(&wa);
            });
    }
}

TEST(MapFeatures, RoadReferencesAreReadAndPassedOverByWalks) {
    MapModel_t model = test::OneSubdivision();
    test::MapSubdivision_t& s = model.subdivisions[0];
    s.lines = {{1, false, "", {}, {{model.box.south, model.box.west}}}};
    // The second reference uses values at the edges: a node block that needs more than 16 bits and
    // the largest 16-bit link.
    s.roadReferences = {{7, 2, 3}, {0x10000, 0xFFFF, 0}};
    test::OpenedMap_t map(model);
    ASSERT_EQ(map.status, 0);
    // These two calls prepare the work area for the first subdivision; the road reference calls
    // below carry no subdivision of their own and rely on that state.
    ASSERT_EQ(mdb_get_rlrec(map.wa, 1, 0), 0);
    ASSERT_EQ(mdb_get_rrec(map.wa), 0);
    MDB_road_ref_type road;
    // The second is read before the first, which shows that a reference is found by its number and
    // not by the order of the calls.
    ASSERT_EQ(mdb_get_road_ref(map.wa, 2, &road), 0);
    EXPECT_EQ(std::tie(road.node_block, road.link, road.line), std::make_tuple(0x10000u, 0xFFFF, 0));
    ASSERT_EQ(mdb_get_road_ref(map.wa, 1, &road), 0);
    EXPECT_EQ(std::tie(road.node_block, road.link, road.line), std::make_tuple(7u, 2, 3));
    // The search state keeps the reference read last, which is number 1 at this point, so this
    // check has to come before further reads.
    EXPECT_EQ(map.wa->srch.values.road_ref, (std::array<std::uint32_t, 3>{7, 2, 3}));
    EXPECT_EQ(mdb_get_road_ref(map.wa, 3, &road), 3);
    EXPECT_EQ(mdb_get_road_ref(map.wa, 0, &road), 3);
    // The subdivision holds one line and two road references; a walk that took the references for
    // lines would give more than one result.
    map.wa->srch.values.box = Mdb(model.box);
    EXPECT_EQ(WalkLines(map.wa).size(), 1u);
}

}  // namespace

namespace {

// Damaged maps in one VMP file that a walk of their lines and type lists must read within their bytes and without
// overflow: a type list whose record count and size ask for gigabytes of a file of 2 KB, and a line whose start lies
// on the 180° meridian.
TEST(MapFeatures, FoundDamagedMapsAreReadWithinTheirBytes) {
    struct {
        char const* what;
        char const* hex;
    } const cases[] = {
        {"type list beyond the file",
         "35 00*11 01 00*12 10 07 00 00 10 05 00 00 40 00*32 'TALDEX LBL' 01 00*1219 7d 00 'TALDEX RGN' 01"
         " 00*499 ca 00 'TALDEX TRE' 01 00*20 ca 00*3 04 00*51 02 00*5 80 00 94 00*19 01 00*88"},
        {"line from the meridian",
         "35 00*11 01 00*12 10 07 00 00 10 05 00 00 40 00*32 'TALDEX LBL' 01 00*1219 7d 00 'TALDEX RGN' 01"
         " 00*8 8b 00*3 30 01 00*128 2c 00*4 01 00*35 80 03 00*316 'TALDEX TRE' 01 00*24 04 00*3 ce 00*200"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        test::Bytes_t const bytes = test::Hex(c.hex);
        test::MemoryMapsDatabase_t database(true);
        database.Add(L"M.VMP", bytes);
        MDB_user_hndl_type handle;
        handle.database = database;
        MDB_work_area_tag_type wa;
        ASSERT_EQ(MDB_open(&wa, "M", nullptr, handle), 0);
        // Starts after the map is open, so it measures the type lists and the walk but not the
        // opening.
        test::AllocationWatch_t const watch;
        std::uint16_t types[64];
        std::uint32_t count = 0;
        // The three functions share one signature, so a single loop can call them with the same
        // buffer; 64 is the number of entries it can take.
        for (auto* const list : {MDB_get_line_flist, MDB_get_area_flist, MDB_get_pnt_flist}) {
            EXPECT_LE(list(&wa, types, 64, &count, nullptr), 3);
        }
        MDB_uline_type line;
        // Unlike the walks above, this one carries on after a failed read and stops only at status
        // 3 or after 100 steps, so calls made after an error are tested as well.
        for (int status = MDB_get_1st_line(&wa, &line, 2), n = 0; status != 3 && n < 100;
             status = MDB_get_nxt_line(&wa, &line, 2), ++n) {
            EXPECT_LE(status, 2);
        }
        // A single allocation may not exceed the file's size plus the reader's own buffers, so a
        // count taken from the file cannot be turned into memory before it is checked against the
        // bytes that exist.
        EXPECT_LE(watch.Largest(), bytes.size() + test::cReaderBuffers);
        MDB_close(&wa);
    }
}

}  // namespace
