// Trims seeded traffic files and checks what is left against a closure computed straight from the model, read back
// with the independent decoder.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TRF_Reader.h"
#include "TRF_TestSupport.h"
#include "TRF_TrafficMessaging.h"
#include "TRF_Trimmer.h"
#include "Test_Files.h"
#include "Test_MapBytes.h"
#include "Test_TrafficModel.h"

namespace {

using trfix::Model_t;
using trftest::Narrow;

struct Rng_t {
    explicit Rng_t(unsigned seed) : engine(seed) {}
    std::uint32_t operator()() { return std::uint32_t(engine()); }
    std::mt19937 engine;
};

trfix::Labels_t RandomLabels(Rng_t& rng, bool allowEmpty = true) {
    static char const* const texts[] = {"Ring", "North", "A1", "Bridge", "Exit 4", "Old Town", "Port"};
    trfix::Labels_t labels;
    if (allowEmpty && rng() % 3 == 0) return labels;
    labels.width = rng() % 4;
    for (unsigned n = 1 + rng() % 3; n > 0; --n)
        labels.items.push_back({labels.width ? unsigned(rng() % (1u << 2 * labels.width)) : 0u, texts[rng() % 7]});
    return labels;
}

// Sources of every layout: older rules for references and map-info sizes, ex2 values with second parts of road
// labels, and tables out of id order.
Model_t SeededModel(unsigned seed) {
    Rng_t rng(seed);
    Model_t model;
    model.linkWidth = 5 + rng() % 20;
    static unsigned const ex2Widths[] = {0, 1, 5, 31};
    model.formatFlags = rng() % 4 | ex2Widths[rng() % 4] << 2;
    model.maps = {0, 101, 102, 103, 104};
    std::uint32_t code = rng() % 1000;
    for (unsigned ci = 0, countries = 1 + rng() % 3; ci < countries; ++ci) {
        trfix::Country_t c;
        c.code = code += 1 + rng() % 70000;
        c.code &= 0x3FFFF;
        if (!model.countries.empty() && c.code <= model.countries.back().code) break;
        c.width = 1 + rng() % 32;
        for (auto& bound : c.bounds) bound = rng() & 0xFF;
        std::uint32_t const mask = c.width == 32 ? 0xFFFFFFFFu : (1u << c.width) - 1;
        unsigned const nl = 1 + rng() % 6, nr = rng() % 4, na = rng() % 4;
        auto pick = [&](unsigned count, std::uint16_t base) {
            return count && rng() % 2 ? base + int(rng() % count) : -1;
        };
        for (unsigned i = 0; i < na; ++i) {
            trfix::Area_t a;
            a.id = std::uint16_t(3000 + i);
            for (auto& corner : a.corners) corner = rng() & mask;
            a.labels = RandomLabels(rng);
            a.parent = pick(na, 3000);
            c.areas.push_back(a);
        }
        for (unsigned i = 0; i < nr; ++i) {
            trfix::Road_t r;
            r.id = std::uint16_t(2000 + i);
            r.first = pick(nr, 2000);
            r.second = pick(nr, 2000);
            r.location = pick(nl, 1000);
            r.parent = pick(nr, 2000);
            r.main = RandomLabels(rng);
            r.second2 = RandomLabels(rng);
            r.third = RandomLabels(rng);
            r.fourth = RandomLabels(rng);
            r.fifth = RandomLabels(rng);
            if (model.Ex2Width() != 0 && rng() % 2) {
                r.ex2 = rng() >> (32 - model.Ex2Width());
                if (r.ex2 & 1)
                    for (auto& label : r.main.items) label.second = rng() % 3 ? "bis" : "";
            }
            r.extended = rng() % 2 || r.parent >= 0 || !r.fourth.items.empty() || !r.fifth.items.empty() || r.ex2 >= 0;
            c.roads.push_back(r);
        }
        for (unsigned i = 0; i < nl; ++i) {
            trfix::Location_t l;
            l.id = std::uint16_t(1000 + i);
            l.position[0] = rng() & mask;
            l.position[1] = rng() & mask;
            l.spare = std::uint8_t(rng() & 0xC0);
            l.area = pick(na, 3000);
            l.road = pick(nr, 2000);
            l.location = pick(nl, 1000);
            l.second = pick(nl, 1000);
            l.labels = RandomLabels(rng);
            l.segmentWidth = 1 + rng() % 32;
            l.boundWidth = 1 + rng() % 32;  // Record sizes from 3 to well above 16 bytes.
            l.explicitMaps = rng() % 2;
            unsigned const count = rng() % 4;
            std::uint32_t const home = 101 + rng() % 4;
            for (unsigned k = 0; k < count; ++k) {
                trfix::MapInfo_t mi;
                mi.mapId = l.explicitMaps ? 101 + rng() % 4 : home;
                mi.direction = rng() % 2;
                mi.link = rng() & ((1u << model.linkWidth) - 1);
                auto value = [&](unsigned width) { return std::uint32_t(rng()) >> (32 - width); };
                mi.firstSegment = value(l.segmentWidth);
                mi.lastSegment = value(l.segmentWidth);
                for (auto& bound : mi.bounds) bound = value(l.boundWidth);
                l.maps.push_back(mi);
            }
            if (count == 0) {
                l.explicitMaps = false;
                l.segmentWidth = l.boundWidth = 1;
            }
            c.locations.push_back(l);
        }
        if (rng() % 2) {
            std::shuffle(c.locations.begin(), c.locations.end(), rng.engine);
            std::shuffle(c.roads.begin(), c.roads.end(), rng.engine);
            std::shuffle(c.areas.begin(), c.areas.end(), rng.engine);
        }
        model.countries.push_back(c);
    }
    return model;
}

// The model's closure under the kept map ids, as the trimmed file must decode.
std::vector<trfix::Country_t> Closure(Model_t const& model, std::vector<unsigned long> const& kept) {
    auto isKept = [&](std::uint32_t id) { return std::find(kept.begin(), kept.end(), id) != kept.end(); };
    std::vector<trfix::Country_t> result;
    for (auto const& c : model.countries) {
        std::set<int> locations, roads;
        std::vector<int> work;  // Positive: location ids; roads as their negation.
        for (auto const& l : c.locations)
            for (auto const& mi : l.maps)
                if (isKept(mi.mapId) && locations.insert(l.id).second) work.push_back(l.id);
        if (locations.empty()) continue;
        auto addLocation = [&](int id) {
            if (id >= 0 && locations.insert(id).second) work.push_back(id);
        };
        auto addRoad = [&](int id) {
            if (id >= 0 && roads.insert(id).second) work.push_back(-id);
        };
        while (!work.empty()) {
            int const next = work.back();
            work.pop_back();
            if (next > 0) {
                auto const& l =
                    *std::find_if(c.locations.begin(), c.locations.end(), [&](auto& x) { return x.id == next; });
                addRoad(l.road);
                addLocation(l.location);
                addLocation(l.second);
            } else {
                auto const& r = *std::find_if(c.roads.begin(), c.roads.end(), [&](auto& x) { return x.id == -next; });
                addRoad(r.first);
                addRoad(r.second);
                addRoad(r.parent);
                addLocation(r.location);
            }
        }
        trfix::Country_t out = c;
        out.locations.clear();
        out.roads.clear();
        for (auto l : c.locations) {
            if (!locations.count(l.id)) continue;
            std::erase_if(l.maps, [&](auto const& mi) { return !isKept(mi.mapId); });
            std::set<std::uint32_t> ids;
            for (auto const& mi : l.maps) ids.insert(mi.mapId);
            if (ids.size() < 2) l.explicitMaps = false;
            if (l.maps.empty()) l.segmentWidth = l.boundWidth = 1;
            out.locations.push_back(l);
        }
        for (auto const& r : c.roads)
            if (roads.count(r.id)) out.roads.push_back(r);
        auto byId = [](auto const& a, auto const& b) { return a.id < b.id; };
        std::sort(out.locations.begin(), out.locations.end(), byId);
        std::sort(out.roads.begin(), out.roads.end(), byId);
        std::sort(out.areas.begin(), out.areas.end(), byId);
        result.push_back(out);
    }
    return result;
}

trfix::Bytes_t ReadFile(std::wstring const& path) {
    std::ifstream in(Narrow(path), std::ios::binary);
    return trfix::Bytes_t((std::istreambuf_iterator<char>(in)), {});
}

bool Quiet(unsigned char, void*) {
    return true;
}

// Trims `source` to `kept` and decodes the result; false when no file was written.
bool Trim(std::wstring const& source, std::wstring const& out, std::vector<unsigned long> const& kept,
          Model_t& decoded) {
    std::filesystem::remove(Narrow(out));
    mpl::TrafficMessaging_t traffic(source);
    EXPECT_TRUE(traffic.IsOpen());
    trf::Trimmer_t trimmer(traffic.WorkArea());
    trimmer.TrimTrf(Narrow(out), kept, Quiet, nullptr);
    if (!std::filesystem::exists(Narrow(out))) return false;
    decoded = trfix::DecodeTraffic(ReadFile(out));
    return true;
}

// Compares record by record, so that a failure names the record.
void ExpectSameCountries(std::vector<trfix::Country_t> const& got, std::vector<trfix::Country_t> const& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].code, expected[i].code);
        EXPECT_EQ(got[i].width, expected[i].width);
        ASSERT_EQ(got[i].locations.size(), expected[i].locations.size()) << "country " << i;
        for (std::size_t k = 0; k < got[i].locations.size(); ++k)
            EXPECT_EQ(got[i].locations[k], expected[i].locations[k]) << "location " << expected[i].locations[k].id;
        ASSERT_EQ(got[i].roads.size(), expected[i].roads.size()) << "country " << i;
        for (std::size_t k = 0; k < got[i].roads.size(); ++k)
            EXPECT_EQ(got[i].roads[k], expected[i].roads[k]) << "road " << expected[i].roads[k].id;
        ASSERT_EQ(got[i].areas.size(), expected[i].areas.size()) << "country " << i;
        for (std::size_t k = 0; k < got[i].areas.size(); ++k)
            EXPECT_EQ(got[i].areas[k], expected[i].areas[k]) << "area " << expected[i].areas[k].id;
    }
}

void ExpectClosure(Model_t const& model, Model_t const& decoded, std::vector<unsigned long> const& kept) {
    auto const expected = Closure(model, kept);
    std::vector<trfix::Country_t> got;
    for (auto const& c : decoded.countries)
        if (!c.locations.empty() || !c.roads.empty() || !c.areas.empty()) got.push_back(c);
    ExpectSameCountries(got, expected);
    EXPECT_EQ(decoded.formatFlags, (model.formatFlags & 0x7F) | 3);
    // Every kept map id has one entry; map 0 stays first when present.
    // A repeated id keeps an entry of its own.
    std::multiset<std::uint32_t> wanted;
    for (auto id : kept)
        if (id != 0 && std::find(model.maps.begin(), model.maps.end(), id) != model.maps.end())
            wanted.insert(std::uint32_t(id));
    std::vector<std::uint32_t> listed;
    for (std::size_t m = 0; m < decoded.maps.size(); ++m)
        if (decoded.maps[m] != 0) {
            listed.push_back(decoded.maps[m]);
        } else {
            EXPECT_EQ(m, 0u) << "map 0 only as the first entry";
        }
    EXPECT_EQ(std::multiset<std::uint32_t>(listed.begin(), listed.end()), wanted);
}

TEST(TrfOracle, TrimmedSeededModelsDecodeAsTheirClosure) {
    std::vector<std::vector<unsigned long>> const sets = {
        {}, {101}, {102}, {101, 102, 103, 104}, {103, 103, 101}, {999}, {104, 555}, {0}};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Model_t const model = SeededModel(seed);
        test::TempFolder_t folder;
        auto const bytes = trfix::WriteTraffic(model);
        {
            SCOPED_TRACE("written seed " + std::to_string(seed));
            ExpectSameCountries(trfix::DecodeTraffic(bytes).countries, model.countries);
        }
        std::wstring const source = folder.Write(L"SOURCE.TRF", std::string(bytes.begin(), bytes.end()));
        for (auto const& kept : sets) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(kept.size()) + " ids");
            Model_t decoded;
            bool const written = Trim(source, folder / L"OUT.TRF", kept, decoded);
            if (Closure(model, kept).empty()) {
                EXPECT_FALSE(written);
                continue;
            }
            ASSERT_TRUE(written);
            ExpectClosure(model, decoded, kept);
            // Trimming the trimmed file again equals trimming the source to the smaller set.
            if (kept.size() > 1) {
                std::vector<unsigned long> const smaller(kept.begin() + 1, kept.end());
                std::filesystem::copy_file(Narrow(folder / L"OUT.TRF"), Narrow(folder / L"ONCE.TRF"),
                                           std::filesystem::copy_options::overwrite_existing);
                Model_t twice, direct;
                bool const a = Trim(folder / L"ONCE.TRF", folder / L"TWICE.TRF", smaller, twice);
                bool const b = Trim(source, folder / L"DIRECT.TRF", smaller, direct);
                ASSERT_EQ(a, b);
                if (a) {
                    ExpectSameCountries(twice.countries, direct.countries);
                }
            }
        }
    }
}

}  // namespace

namespace {

// The fixture writer's bytes, worked out by hand from the layout, so that writer and decoder cannot share a misreading.
TEST(TrfOracle, FixtureWriterLaysOutTheFileByteForByte) {
    Model_t model;
    trfix::Country_t country;
    country.code = 0x21;
    country.width = 12;
    trfix::Location_t location;
    location.id = 1000;
    location.position[0] = 5;
    location.position[1] = 6;
    country.locations.push_back(location);
    trfix::Road_t road;
    road.id = 2000;
    country.roads.push_back(road);
    trfix::Area_t area;
    area.id = 3000;
    area.corners[0] = 1, area.corners[1] = 2, area.corners[2] = 3, area.corners[3] = 4;
    country.areas.push_back(area);
    model.countries.push_back(country);
    model.maps = {0};
    auto const bytes = trfix::WriteTraffic(model);
    test::Bytes_t const expected = test::Hex(
        // Header: country table at 73, map table at 93, data at 98 (12 bytes), info at 110 (9), no labels at 119.
        "49 00 'TALDEX TRF' 01 00 00*7 08 07 62 00 00 00 0c 00 00 00 77 00 00 00 00 00 00 00 00 00 "
        "6e 00 00 00 09 00 00 00 49 00 00 00 14 00 14 00 00 00 5d 00 00 00 05 00 05 00 00 00 03 00 00 00 "
        // Country 0x21 of 12-bit positions; tables at 0, 6 and 9 of 6, 3 and 3 bytes; 1-byte offsets and bases.
        "21 00 2c 00 00 00 00 00 06 00 06 03 00 09 03 00 00 00 00 00 "
        // Map 0 from info offset 8.
        "08 00 00 00 00 "
        // Location 1000 (info at 8, at 5 and 6), road 2000 (info at 0), area 3000 (info at 1).
        "e8 03 08 05 60 00 d0 07 00 b8 0b 01 "
        // Road info without flags, area info with corners 1 to 4, location info without flags.
        "00 00 01 20 00 03 40 00 00");
    EXPECT_EQ(trfix::Bytes_t(expected.begin(), expected.end()), bytes);
    ExpectSameCountries(trfix::DecodeTraffic(bytes).countries, model.countries);
}

// The same for the parts of an older file with an ex2 width: a label list with language codes, explicit map infos,
// a road reference stored 2 higher and a road main label stored as two strings.
TEST(TrfOracle, FixtureWriterLaysOutListsMapInfosAndOlderRoadsByteForByte) {
    Model_t model;
    model.formatFlags = 3 << 2;  // Both older rules, ex2 values of 3 bits.
    model.maps = {101, 102};
    trfix::Country_t country;
    country.code = 0x21;
    country.width = 12;
    trfix::Location_t location;
    location.id = 1000;
    location.position[0] = 5;
    location.position[1] = 6;
    location.labels = {1, {{2, "Ab", ""}}};
    location.explicitMaps = true;
    location.segmentWidth = 2;
    location.maps = {{101, 1, 3, 1, 2, {0, 1, 0, 1}}, {102, 0, 4, 0, 3, {1, 1, 1, 1}}};
    country.locations.push_back(location);
    trfix::Road_t road;
    road.id = 2000;
    road.first = 2000;
    road.main = {0, {{0, "R", "x"}}};
    road.ex2 = 5;
    road.extended = true;
    country.roads.push_back(road);
    model.countries.push_back(country);
    auto const bytes = trfix::WriteTraffic(model);
    test::Bytes_t const expected = test::Hex(
        // Country table at 73, map table at 93, data at 103 (9 bytes), info at 112 (14), labels at 126 (7).
        "49 00 'TALDEX TRF' 01 00 00*7 08 07 67 00 00 00 09 00 00 00 7e 00 00 00 07 00 00 00 00 00 "
        "70 00 00 00 0e 00 00 00 49 00 00 00 14 00 14 00 00 00 5d 00 00 00 05 00 0a 00 00 00 0c 00 00 00 "
        "21 00 2c 00 00 00 00 00 06 00 06 03 00 09 03 00 00 00 00 00 "
        // Map 101 from info offset 4, map 102 from 14 (empty).
        "04 65 00 00 00 0e 66 00 00 00 "
        "e8 03 04 05 60 00 d0 07 00 "
        // Road: main labels, first road, extended part and ex2; the reference 0 stored as 2; the label at 3 in 3 bits
        // and the last bit; no extended flags, then ex2 5 in 3 bits.
        "c9 02 2c 28 "
        // Location: labels and map infos; width code 1, language 2, offset 0, last; map-info flags: explicit,
        // segments of 2 bits, bounds of 1, 3 bytes each; map index 0 then 1 in 2 bits.
        "03 89 03 10 38 48 05 43 e0 07 "
        "'Ab' 00 'R' 00 'x' 00");
    EXPECT_EQ(trfix::Bytes_t(expected.begin(), expected.end()), bytes);
    Model_t const decoded = trfix::DecodeTraffic(bytes);
    EXPECT_EQ(decoded.formatFlags, model.formatFlags);
    ExpectSameCountries(decoded.countries, model.countries);
}

}  // namespace

namespace {

trfix::Location_t OnMaps(std::uint16_t id, std::vector<std::uint32_t> const& maps) {
    trfix::Location_t location;
    location.id = id;
    location.explicitMaps = maps.size() > 1;
    for (auto map : maps) {
        trfix::MapInfo_t info;
        info.mapId = map;
        info.link = id % 100;
        location.maps.push_back(info);
    }
    return location;
}

// A kept location that refers to one on no kept map puts that one in the group of map 0, which comes first and
// moves the stored map indices up by one; a source without point locations trims to no file.
TEST(TrfOracle, GroupZeroAndASourceWithoutPointLocations) {
    Model_t model;
    model.maps = {101, 102, 103};
    trfix::Country_t country;
    country.code = 7;
    country.locations = {OnMaps(1, {101, 103}), OnMaps(2, {102})};
    country.locations[0].location = 2;
    model.countries.push_back(country);
    test::TempFolder_t folder;
    auto const bytes = trfix::WriteTraffic(model);
    std::wstring const source = folder.Write(L"SOURCE.TRF", std::string(bytes.begin(), bytes.end()));
    Model_t decoded;
    ASSERT_TRUE(Trim(source, folder / L"OUT.TRF", {101, 103}, decoded));
    EXPECT_EQ(decoded.maps, (std::vector<std::uint32_t>{0, 101, 103}));
    ExpectClosure(model, decoded, {101, 103});

    Model_t empty;
    empty.maps = {101};
    trfix::Country_t roadsOnly;
    roadsOnly.code = 9;
    roadsOnly.roads.resize(1);
    roadsOnly.roads[0].id = 5;
    roadsOnly.areas.resize(1);
    roadsOnly.areas[0].id = 6;
    empty.countries.push_back(roadsOnly);
    auto const emptyBytes = trfix::WriteTraffic(empty);
    std::wstring const emptySource = folder.Write(L"EMPTY.TRF", std::string(emptyBytes.begin(), emptyBytes.end()));
    mpl::TrafficMessaging_t traffic(emptySource);
    trf::Trimmer_t trimmer(traffic.WorkArea());
    std::vector<int> reports;
    auto record = [](unsigned char percent, void* context) {
        static_cast<std::vector<int>*>(context)->push_back(percent);
        return true;
    };
    trimmer.TrimTrf(Narrow(folder / L"NONE.TRF"), {101}, record, &reports);
    EXPECT_FALSE(std::filesystem::exists(Narrow(folder / L"NONE.TRF")));
    for (int percent : reports) EXPECT_LE(percent, 100);
}

}  // namespace

namespace {

// A point location whose info record is over 300 bytes: twelve map infos of 26 bytes each.
trfix::Location_t Large(std::uint16_t id, std::uint32_t map) {
    trfix::Location_t location = OnMaps(id, std::vector<std::uint32_t>(12, map));
    location.segmentWidth = location.boundWidth = 32;
    for (auto& info : location.maps) info.bounds[3] = 0xFFFFFFFF;
    return location;
}

trf_cntry_tbl_rec_type CountryOf(std::wstring const& path, unsigned short index) {
    mpl::TrafficMessaging_t traffic(path);
    trf_cntry_tbl_rec_type country{};
    country.index = index;
    trf::TRF_Reader_t::ReadCountryRec(traffic.WorkArea(), index, country);
    return country;
}

// The source lists map 102 before map 101, the output in ascending id. Country 1's two point locations then lie on
// either side of country 2's large one, and their offsets need two bytes where the source's needed one: the location
// records grow by that byte.
TEST(TrfOracle, OffsetsThatOutgrowTheirSourceWidthWidenTheirField) {
    Model_t model;
    model.maps = {102, 101};
    trfix::Country_t first, second;
    first.code = 1;
    first.locations = {OnMaps(1, {101}), OnMaps(2, {102})};
    second.code = 2;
    second.locations = {Large(3, 101)};
    model.countries = {first, second};
    test::TempFolder_t folder;
    auto const bytes = trfix::WriteTraffic(model);
    std::wstring const source = folder.Write(L"SOURCE.TRF", std::string(bytes.begin(), bytes.end()));
    auto const before = CountryOf(source, 0);
    ASSERT_EQ(before.byte & 3, 0);  // One byte.

    Model_t decoded;
    ASSERT_TRUE(Trim(source, folder / L"OUT.TRF", {101, 102}, decoded));
    ExpectClosure(model, decoded, {101, 102});
    auto const after = CountryOf(folder / L"OUT.TRF", 0);
    EXPECT_EQ(after.byte & 3, 1);  // Two bytes.
    EXPECT_EQ(after.tables[0].record_size, before.tables[0].record_size + 1);
    EXPECT_EQ(after.tables[1].record_size, before.tables[1].record_size);
}

// Trimmed once, country 1 keeps its road, whose info follows more than 255 bytes of point locations. Trimmed again
// to map 102, it keeps no road, and the new info section is too small for the old road base: the base of the empty
// table becomes 0 instead of failing the trim.
TEST(TrfOracle, TheBaseOfAnEmptyTableNeverFailsATrim) {
    Model_t model;
    model.maps = {101, 102};
    trfix::Country_t country;
    country.code = 1;
    country.locations = {Large(1, 101), OnMaps(2, {102})};
    country.locations[0].road = 10;
    country.roads.resize(1);
    country.roads[0].id = 10;
    model.countries = {country};
    test::TempFolder_t folder;
    auto const bytes = trfix::WriteTraffic(model);
    std::wstring const source = folder.Write(L"SOURCE.TRF", std::string(bytes.begin(), bytes.end()));
    Model_t decoded;
    ASSERT_TRUE(Trim(source, folder / L"ONCE.TRF", {101, 102}, decoded));
    ASSERT_GT(CountryOf(folder / L"ONCE.TRF", 0).offsets[1], 255u);

    ASSERT_TRUE(Trim(folder / L"ONCE.TRF", folder / L"TWICE.TRF", {102}, decoded));
    ExpectClosure(model, decoded, {102});
    EXPECT_EQ(CountryOf(folder / L"TWICE.TRF", 0).offsets[1], 0u);
}

}  // namespace

namespace {

// Estimates and trims a damaged source to OUT.TRF in the folder: trf::Assert_t, or a file that reads back. True when
// a file was written.
bool TrimDamaged(test::TempFolder_t const& folder, test::Bytes_t const& damaged) {
    std::wstring const out = folder / L"OUT.TRF";
    std::filesystem::remove(Narrow(out));
    mpl::TrafficMessaging_t traffic(folder.Write(L"D.TRF", std::string(damaged.begin(), damaged.end())));
    if (!traffic.IsOpen()) return false;
    try {
        trf::Trimmer_t trimmer(traffic.WorkArea());
        trimmer.EstimateSize({101, 102, 103});
        trimmer.TrimTrf(Narrow(out), {101, 102, 103}, Quiet, nullptr);
    } catch (trf::Assert_t const&) {
        return false;
    }
    if (!std::filesystem::exists(Narrow(out))) return false;
    EXPECT_NO_THROW(trfix::DecodeTraffic(ReadFile(out)));
    return true;
}

// The tests' decoder reads what the trimmer writes, damaged or not: what it cannot read, it refuses with its error.
TEST(TrfOracle, TheDecoderRefusesFilesItCannotRead) {
    struct {
        char const* what;
        char const* hex;
    } const cases[] = {
        {"the second country's location table starts beyond the data section, where the first country's tables end",
         "49 00 'TALDEX TRF' 01 00*8 08 0d 35 02 00*6 ec 01 00 00 05 00 00 00 00 12 d1 00 00 00 1b 01 00 00 49"
         " 00 00 00 17 00 2e 00 00 00 77 00 00 00 06 00 1e 00 00 00 03 00 00 00 fb 00*7 10 00 12 03 00 18 03"
         " 00*8 76 04 28 28 22 3c 89 1e 06 00 38 03 00 76 03 00*6 34 00*7 34 00 ff 00 00 00 00 01 77 02*33 08"
         " fe 02 06 02 02 02 12 00*7 66 00 00 00 00 08 0d 95 00 00 d1 00 00 00 3c 67 f4 00 00 00 00 fb 30 03 00"
         " 36 03 00 00 69 00*6 40 00 00 00 00 31 00 00 89 02*8 32 ff*11 02*12 1d*13 02*20 00 66 00 00 00 00 08"
         " 0d 95 00 00 02*10 00 00 3c 00 00 d1 00 67 00 00 00 00 fb 70 20 16 2b d2 4b 00 06 00 12 03 00 18 03"
         " 00*8 76 04 28 28 22 3c 89 1e 06 00 30 03 00 36 03 00 67 f4 00 00 00 00 fb 30 03 00 36 03 00 00 69"
         " 00*6 40 00 00 00 00 31 00 00 89 02*8 32 ff*11 02*32 00 66 00 00 00 00 08 0d 95 00 00 02*10 00 00 3c"
         " 00 00 d1 00 67 00 00 00 00 fb 70 20 16 2b d2 4b 00 06 00 12 03 00 18 03 00*8 76 04 28 28 22 3c 89 1e"
         " 06 00 30 03 00 36 03 00 00 00 d8 00 00 00 00 34 00 00 03 00 d0 00 00 17*5 34 65 00 00 00 77 02*5 00"
         " 00 00 08 0d 95 00 00 00 3c 00 00 00 c1 30 04"},
        {"a coordinate width of 65 bits",
         "49 00 'TALDEX TRF' 01 00*8 41 0a 95 00 00 00 48 00 00 00 1c 02 00 00 05 00*5 dd 00 00 00 3f 01 00 00"
         " 49 00 00 00 17 00 2e 00 00 00 77 00 00 00 06 00 1e 00 00 00 03 00 00 00 ae 01 20 ff 89 cb 85 00 06"
         " 00 12 03 00 18 03 00*8 cb 03 58 09 c3 e7 7e 1e 0a 00 3c 03 00 42 03 00 01 00*6 42 00*5 42 00 65 00"
         " 00 00 88 00 66 00 00 00 e8 00 67 00 00 00 3f 01 68 00 00 00 e8 03 42 9c 3a 03 e9 03 88 01 00 03 ea"
         " 03 e8 c4 31 02 d0 07 00 d1 07 03 b8 0b 08 b9 0b 10 e8 03 72 00 a0 d3 23 6c 4b 19 e9 03 b2 00 4d 18"
         " 71 64 c5 18 ea 03 10 01 51 fb a8 c3 73 29 d0 07 19 d1 07 1d b8 0b 22 b9 0b 31 21 00 81 61 00 ab 08"
         " 01 01 4f 81 43 0a 04 00 02 03 ed f8 1b ce 08 3a 02 00 21 00 0d 20 61 00 3a 02 01 01 17 a5 ab be 76"
         " 0b 59 63 72 13 28 0b 0d 22 03 88 42 2d 90 92 89 68 b7 5e e1 d5 00 bf 70 21 00 0f 00 00 12 02 ee 7d"
         " 04 a4 2f 24 e4 56 06 3f d2 aa 06 7f 6c 2b 43 48 74 8c d9 cf 0c a7 df ff 7d 4f 18 d8 1c c9 03 b5 1c"
         " 7c e1 c0 13 5b 5a 4a 08 0f 00 00 07 10 23 da 30 00 2e 33 f4 c3 08 2a 1b 67 2b d3 f1 90 ee 0f 00 00"
         " 00 02 11 7e 01 a4 d1 45 56 3e aa 3c 90 6f 06 9f 7b ba 4a a8 25 03 f7 88 6b 57 ff e0 d4 73 57 4b 53"
         " d8 87 48 56 52 06 0f 00 00 af 08 a9 7f 07 84 44 63 9d 48 a9 54 2c 0f fd a6 e2 99 b8 76 8e e6 1e 17"
         " de e5 20 0b 97 bf 53 03 8c 92 46 0d 01 db b9 05 16 2b 90 45 16 88 b8 ef 27 16 16 0f 00 00 01 22 28"
         " 7c 00 b4 e9 7e 11 5c 02 30 e0 4f 26 fd 3e 52 1f fe 02 67 50 96 8f 76 8d 1c 07 65 dd 38 da 34 1e 4b"
         " 00 0f 00 00 89 38 7d 04 80 16 99 b1 ca 31 af 2d 30 bb 6c 9b 9f e1 f8 df 1e f3 0b 00 4b e5 26 08 ff"
         " d8 dc c9 67 20 97 f8 5f 1d b4 2e f9 46 cc 03 52 69 6e 67 00"},
    };
    for (auto const& c : cases) EXPECT_THROW(trfix::DecodeTraffic(test::Hex(c.hex)), std::runtime_error) << c.what;
}

TEST(TrfOracle, DamagedSourcesFailOrTrimToAReadableFile) {
    for (unsigned seed : {3u, 32u}) {
        auto const bytes = trfix::WriteTraffic(SeededModel(seed));
        test::TempFolder_t folder;
        int written = 0;
        test::ForEachDamaged(test::Bytes_t(bytes.begin(), bytes.end()), 300,
                             [&](test::Bytes_t const& damaged) { written += TrimDamaged(folder, damaged); });
        EXPECT_GT(written, 0) << "seed " << seed;
    }
    // A source whose trim once named a label past the trimmed label section.
    test::TempFolder_t folder;
    TrimDamaged(
        folder,
        test::Hex(
            "49 00 54 41 4c 44 45 58 20 54 52 46 01 00*8 08 0a 95 00 00 00 48 00 00 00 21 02 00 00 05 00 00 00 00 00 "
            "dd 00 00 00 3f 01 00 00 49 00 00 00 17 00 2e 00 00 00 77 00 00 00 06 00 1e 00 00 00 5d 00 00 00 ae 01 "
            "20 ff 89 cb 85 00 06 00 12 03 00 18 03 00*8 cb 03 58 09 c3 e7 7e 1e 0a fa 3c 03 00 42 03 00 01 00*6 42 "
            "00 00 00 00 00 42 00 65 00 00 00 88 00 66 2a 00 00 e8 00 67 00 00 00 3f 01 68 00 00 00 e8 03 42 9c 3a "
            "03 e9 03 88 01 00 03 ea 03 e8 c4 30 02 d0 07 00 d1 f9 fc 47 f4 f7 46 f4 f3 e8 03 72 00 a0 d3 23 6c 4b "
            "19 e9 03 b2 00 4d 18 71 64 c5 18 ea 03 10 01 51 fb a8 c3 73 29 d0 07 19 d1 07 1d b8 0b 22 b9 0b 31 21 "
            "00 81 61 00 ab 08 01 01 4f 81 43 0a 04 00 02 03 ed f8 1b ce 08 3a 02 00 21 00 0d 20 61 00 3a 02 01 01 "
            "17 a5 ab be 76 0b 59 63 72 13 28 0b 0d 22 03 00 00 00 00 92 89 68 b7 5e e1 d5 00 bf 70 21 ff 14 00 00 "
            "12 02 ee 7d 04 a4 2f 24 e4 56 06 3f d2 aa 06 7f 6c 2b 43 48 74 8c d9 cf 0c a7 df ff 7d 4f 18 d8 1c c9 "
            "03 b5 1c 7c e1 c0 13 5b 5a 4a 08 0f 00 00 07 10 23 da 30 00 2e 4f 88 70 fa ac 7f 00 00 d3 f1 90 ee 0f "
            "00*25 02 11 7e 01 44 63 9d 00 00 00 43 00 02 fd a6 e2 99 b8 76 8e e6 5e 17 de e5 20 0b f3 01 a8 02 54 "
            "41 4c 44 45 58 44 20 4d 52 01 00*8 e4 04 01 00 00 00 00 00 a8 02 00 00 18 00*23 6b 65 69 73 ff*20 03 00 "
            "00 32 00 00 00 0a 00 a3 0a 00 00 00 00 01 71 00*13 01 71 00 ff ff ff 03 00 00 32 00 00 0a 00*7 01 71 "
            "00 "));
}

}  // namespace

namespace {

struct Reports_t {
    std::vector<int> percents;
    std::size_t stopAt = 0;  // 1-based; 0 never stops.
};

bool Report(unsigned char percent, void* context) {
    auto& reports = *static_cast<Reports_t*>(context);
    reports.percents.push_back(percent);
    return reports.percents.size() != reports.stopAt;
}

// The percentages rise to 100; a stop at any report ends the trim with trf::Abort_t. A written file replaces what
// was at its path.
TEST(TrfOracle, ProgressRisesToAHundredAndEveryReportCanStop) {
    Model_t const model = SeededModel(7);
    auto const bytes = trfix::WriteTraffic(model);
    test::TempFolder_t folder;
    std::wstring const source = folder.Write(L"SOURCE.TRF", std::string(bytes.begin(), bytes.end()));
    std::wstring const out = folder.Write(L"OUT.TRF", std::string(100000, 'x'));
    mpl::TrafficMessaging_t traffic(source);
    trf::Trimmer_t trimmer(traffic.WorkArea());
    std::vector<unsigned long> const kept = {101, 102, 103, 104};
    ASSERT_FALSE(Closure(model, kept).empty());

    Reports_t reports;
    trimmer.TrimTrf(Narrow(out), kept, Report, &reports);
    ASSERT_GE(reports.percents.size(), 2u);
    EXPECT_TRUE(std::is_sorted(reports.percents.begin(), reports.percents.end()));
    EXPECT_LT(reports.percents.front(), 100);
    EXPECT_EQ(reports.percents.back(), 100);
    auto const file = ReadFile(out);
    EXPECT_LT(file.size(), 100000u);
    ExpectClosure(model, trfix::DecodeTraffic(file), kept);

    for (std::size_t stop = 1; stop <= reports.percents.size(); ++stop) {
        Reports_t stopping;
        stopping.stopAt = stop;
        EXPECT_THROW(trimmer.TrimTrf(Narrow(folder / L"STOPPED.TRF"), kept, Report, &stopping), trf::Abort_t);
        EXPECT_EQ(stopping.percents.size(), stop);
    }
}

}  // namespace
