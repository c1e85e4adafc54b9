// The map facade against the reader loops it wraps, on a map of 1,000,000 lines whose labels are each shared by ten.
#include <random>
#include <string>
#include <vector>

#include "MPL_Map.h"
#include "Ratio.h"
#include "Test_MapWriter.h"
#include "Test_MapsDatabase.h"
#include "features/MDB_Features.h"
#include "labels/MDB_Labels.h"

namespace {

constexpr int cSide = 25;                   // Subdivisions a side.
constexpr int cLinesPerSubdivision = 1600;  // 625 × 1600 = 1,000,000 lines.
constexpr int cLinesPerLabel = 10;
constexpr std::uint16_t cCapacity = 257;  // As the facade reads them.

// Builds a grid of 25 × 25 subdivisions at one level, each with 1600 lines of four points. The
// fixed seed gives the same map in every run.
test::MapModel_t Roads() {
    std::mt19937 random(61);
    test::MapModel_t model;
    model.levels = {{0, 24, false}};
    std::int32_t const height = (model.box.north - model.box.south) / cSide;
    std::int32_t const width = (model.box.east - model.box.west) / cSide;
    int line = 0;
    for (int row = 0; row < cSide; ++row) {
        for (int column = 0; column < cSide; ++column) {
            test::MapSubdivision_t s;
            // Corners are given as north, east, south, west. Row 0 lies at the south edge and
            // column 0 at the west edge.
            s.box = {model.box.south + (row + 1) * height, model.box.west + (column + 1) * width,
                     model.box.south + row * height, model.box.west + column * width};
            s.centre = {s.box.south + height / 2, s.box.west + width / 2};
            for (int i = 0; i < cLinesPerSubdivision; ++i, ++line) {
                test::MapShape_t shape;
                shape.type = static_cast<std::uint8_t>(1 + i % 10);
                // Neighbouring lines share a street name, as the lines of one street do.
                shape.label = "STREET " + std::to_string(line / cLinesPerLabel);
                // The start lies at least 200 steps of 256 inside the subdivision's edges. This
                // needs a height and a width of more than 400 such steps, or the divisor would no
                // longer be positive.
                test::Point_t point{
                    s.box.south + static_cast<std::int32_t>(random() % (height / 256 - 400) + 200) * 256,
                    s.box.west + static_cast<std::int32_t>(random() % (width / 256 - 400) + 200) * 256};
                for (int k = 0; k < 4; ++k) {
                    shape.points.push_back(point);
                    // Each further point moves by -100 to 100 steps of 256 in both directions. The
                    // move made after the fourth point is not used.
                    point.lat += static_cast<std::int32_t>(random() % 201) * 256 - 100 * 256;
                    point.lon += static_cast<std::int32_t>(random() % 201) * 256 - 100 * 256;
                }
                s.lines.push_back(std::move(shape));
            }
            model.subdivisions.push_back(std::move(s));
        }
    }
    return model;
}

struct RoadMap_t {
    RoadMap_t() {
        test::MapModel_t model = Roads();
        model.name = "ROADS";
        for (auto const& [extension, bytes] : test::WriteMap(model).subfiles) {
            // All subfiles must be in the database before the map is opened on it.
            database.Add(L"ROADS" + std::wstring(extension.begin(), extension.end()), bytes);
        }
        map.Open(0x00070001, mpl::MapsDatabase_t(database), L"ROADS", L"");
        // The extents come from the map, so the criteria can be set only after Open.
        criteria = {24, map.Extents(), mpl::Filter_t(mpl::Filter_t::Inclusive)};
    }

    // Declared before the map, and so destroyed after it.
    test::MemoryMapsDatabase_t database;
    mpl::Map_t map;
    mpl::Criteria_t criteria;
};

RoadMap_t& Roads1M() {
    // Built on the first call and then shared by both benchmarks. Each calls it before Compare, so
    // building the map is not timed.
    static RoadMap_t roads;
    return roads;
}

// Every line with its points through the collection, against the reader's own loop with the same capacity and records.
void FindLinesAgainstTheReaderLoop(benchmark::State& state) {
    RoadMap_t& roads = Roads1M();
    MDB_work_area_tag_type* const wa = roads.map.WorkArea();
    auto const facade = [&] {
        std::uint64_t points = 0;
        double const seconds = bench::Seconds([&] {
            for (mpl::Line_t const& line : roads.map.FindLines(roads.criteria)) points += line.line.points.size();
        });
        benchmark::DoNotOptimize(points);
        return seconds;
    };
    auto const loop = [&] {
        std::uint64_t points = 0;
        double const seconds = bench::Seconds([&] {
            mpl::Line_t line;
            // Status 0 means that a line was read; any other value ends the loop. The first call
            // starts the walk, and the later ones go on from the state in the work area.
            for (int s = MDB_get_1st_line(wa, &line.line, cCapacity, &line.aux); s == 0;
                 s = MDB_get_nxt_line(wa, &line.line, cCapacity, &line.aux)) {
                points += line.line.points.size();
            }
        });
        benchmark::DoNotOptimize(points);
        return seconds;
    };
    bench::Compare(state, 1.25, facade, loop);
}
BENCHMARK(FindLinesAgainstTheReaderLoop)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Every line's label through the facade's cache, against one reader label read per line.
void LabelsAgainstOneReadPerLine(benchmark::State& state) {
    RoadMap_t& roads = Roads1M();
    MDB_work_area_tag_type* const wa = roads.map.WorkArea();
    std::vector<MDB_uline_type> lines;
    for (mpl::Line_t const& line : roads.map.FindLines(roads.criteria)) {
        lines.emplace_back();
        // Takes over the values and leaves out the points, so that a million lines need not hold
        // their points as well.
        lines.back().values = line.line.values;
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    auto const facade = [&] {
        // A new map object each time: its cache starts empty, as it does for a map that a caller opens.
        mpl::Map_t const map(roads.map.ProductId(), roads.map.Database(), L"ROADS", L"");
        std::size_t characters = 0;
        double const seconds = bench::Seconds([&] {
            // Ten lines share a label, so a cache that keeps them all would need one read for ten
            // lookups.
            for (MDB_uline_type const& line : lines) characters += map.GetLabelAndId(line, 0).first.size();
        });
        benchmark::DoNotOptimize(characters);
        return seconds;
    };
    auto const reads = [&] {
        std::size_t characters = 0;
        double const seconds = bench::Seconds([&] {
            wchar_t text[151];
            // Iterates by copy because the reader takes a pointer to a line that is not const.
            for (MDB_uline_type line : lines) {
                // The buffer's size is passed in bytes, not characters.
                MDB_get_lbl_id(wa, &line, MDB_LBL_LINE, reinterpret_cast<char*>(text), sizeof text, 0);
                // Adds the first character's code, not a length. That is enough to keep the read
                // in use, but the sum is not comparable with the facade's.
                characters += text[0];
            }
        });
        benchmark::DoNotOptimize(characters);
        return seconds;
    };
    bench::Compare(state, 1, facade, reads);
}
BENCHMARK(LabelsAgainstOneReadPerLine)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
