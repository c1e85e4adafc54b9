#include <gtest/gtest.h>

#include "GLO_Exception.h"
#include "MPL_CustomDrawTypes.h"
#include "MPL_Map.h"
#include "MPL_TestMaps.h"
#include "Test_Allocations.h"
#include "Test_Bytes.h"
#include "Test_Dem.h"
#include "Test_Files.h"

namespace {

// The largest buffers that the facade and the readers it runs take whatever a file holds: the type lists, the
// label texts and the reader's own fixed buffers; with a DEM also the elevation buffer, which a flat tile of any size
// fills from no bytes at all, up to the facade's limit.
constexpr std::size_t cFacadeBuffers = 64 * 1024;
constexpr std::size_t cDemBuffer = 16u << 20;

// A small map with lines, areas, points, labels, details, the Japanese address tables and an elevation layer.
std::map<std::string, test::Bytes_t> SmallMap() {
    test::Unwatched_t const writing;
    test::MapModel_t model = test::GridModel(7, 1);
    model.postcodes = {"AB1"};
    model.lblLength = 374;
    model.japan = test::SampleJapanTables();
    test::DemModel_t dem;
    dem.elevation = {test::FlatLayerOver(model.box)};
    test::WrittenMap_t written = test::WriteMap(model);
    written.subfiles[".DEM"] = test::WriteDem(dem);
    return written.subfiles;
}

// Everything a caller may ask of an open map; any failure must be one of the library's errors.
void UseEverything(mpl::Map_t const& map) {
    auto const attempt = [](auto&& action) {
        try {
            action();
        } catch (glo::Exception_t const&) {
        }
    };
    attempt([&] { (void)map.Info(); });
    attempt([&] { (void)map.MinResolution(); });
    attempt([&] { (void)map.MaxResolution(); });
    attempt([&] { (void)map.HaveLineData(); });
    attempt([&] { (void)map.HaveElevationData(); });
    attempt([&] {
        for (mpl::Line_t const& line : map.FindLines(map.LineCriteria())) (void)map.GetLabelAndId(line.line, 0);
    });
    attempt([&] {
        for (mpl::Area_t const& area : map.FindAreas(map.AreaCriteria())) (void)map.GetLabel(area.area, 0x800);
    });
    attempt([&] {
        for (mpl::Point_t const& point : map.FindPoints(map.PointCriteria())) (void)map.GetLabel(point.point, 0);
    });
    attempt([&] {
        MDB_uline_type line;
        MDB_nrst_linfo_type results[5];
        geo::Box_t const box = map.Extents();
        (void)map.GetNrstLines(box.Center(), line, results, 5);
    });
    attempt([&] { (void)map.PostalCode(1); });
    attempt([&] { (void)map.GetDemElevation(map.Extents().Center()); });
    attempt([&] {
        glo::Optional_t<std::int32_t> low, high;
        map.GetDemElevationRange(low, high, true);
    });
    attempt([&] { (void)map.FindJpnAddresses({}); });
    attempt([&] {
        for (mpl::FoundMdbCity_t const& city : map.FindCities({L"A", 0, 1252, 3})) (void)city.DisplayName(map);
    });
    attempt([&] {
        for (auto const& found : map.FindJpnPrefectures({L"O", 0, 1252, 0})) (void)found.DisplayName(map);
    });
    attempt([&] {
        for (auto const& found : map.FindJpnCities({L"S", 0, 1252, 1, 0})) (void)found.Name(map, 0);
    });
    attempt([&] {
        for (auto const& found : map.FindJpnHousingAreas({L"C", 0, 1252, 1, 0})) (void)found.Name(map, 0);
    });
}

TEST(MapDamage, CutAndFlippedFilesThroughTheFacade) {
    std::map<std::string, test::Bytes_t> const subfiles = SmallMap();
    for (std::string const extension : {".TRE", ".RGN", ".LBL", ".DEM"}) {
        test::ForEachDamagedWithin(subfiles.at(extension), 150, cFacadeBuffers + (extension == ".DEM" ? cDemBuffer : 0),
                                   [&](test::Bytes_t const& damaged) {
                                       test::MemoryMapsDatabase_t database;
                                       {
                                           test::Unwatched_t const serving;
                                           for (auto const& [name, bytes] : subfiles) {
                                               database.Add(L"M" + std::wstring(name.begin(), name.end()),
                                                            name == extension ? damaged : bytes);
                                           }
                                       }
                                       mpl::Map_t map;
                                       try {
                                           map.Open(test::cProductA, mpl::MapsDatabase_t(database), L"M", L"");
                                       } catch (mpl::MdbException_t const&) {
                                           return;
                                       }
                                       UseEverything(map);
                                   });
    }
}

// Subfiles that fuzzing found, each in place of the small map's own: every use of the map ends in the library's
// error or an answer, within the facade's buffers.
TEST(MapDamage, FoundDamagedSubfilesThroughTheFacade) {
    struct {
        char const* what;
        char const* extension;
        char const* hex;
    } const cases[] = {
        {"a prefecture whose next record's child field lies beyond the city table, and a city whose housing areas run "
         "to 671,088,639 of 916",
         ".LBL",
         "76 01 'TALDEX LBL' 01 00 d5 07 03 04 00 00 00 76 01 00 00 56 01 00 00 00 00 cc 02 00*6 05 00*5 cc 02"
         " 00 01 00 00 00 00 07 00*5 cc 02 00*6 0b 00 15 00*7 32 af 03 00 40 50 00 00 00 00 d0 02 00*5 32 00*15"
         " ff ff ff 09 cc 02 00 00 04 00 00 00 04 00*5 cc 02 00*6 2f 70 6c 69 73 00 d0 02 00*7 8b 00 00 00 4d"
         " 0b 00 00 3d 0c 00 00 'fkeis' 00*19 a3 0e 00 00 2e 02 00*22 d1 10 00 00 cb 01 00*22 d8 0b 00 00 3f 00"
         " 00 00 01 00 00 00 0e 00 17 0c 00*5 3b 2c 00 00 00 10 80 01 'Bkeis' 00 f8 ff ff 06 00 01 00 01 00 00"
         " 00 2d 00 00 00 1b 00*15 27 00 6a 69 70 73 87 01 2c 02 34 00 00 00 23 00*9 0f 00 00 00 28 95 00 00 e0"
         " d4 3b 2c 00 00 00 10 80 01 42 00 80 01 00 00 f8 ff ff 06 00 21 01 01 00 01 00 01 00 00 00 2d 00"},
    };
    std::map<std::string, test::Bytes_t> const subfiles = SmallMap();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        test::MemoryMapsDatabase_t database;
        for (auto const& [name, bytes] : subfiles) {
            database.Add(L"M" + std::wstring(name.begin(), name.end()), name == c.extension ? test::Hex(c.hex) : bytes);
        }
        mpl::Map_t map;
        map.Open(test::cProductA, mpl::MapsDatabase_t(database), L"M", L"");
        test::AllocationWatch_t const watch;
        EXPECT_THROW((void)map.FindJpnAddresses({}), mpl::MdbException_t);
        UseEverything(map);
        EXPECT_LE(watch.Largest(), cFacadeBuffers + cDemBuffer);
    }
}

// The places map, as the facade's exit and text-entity reads meet it.
struct PlacesMap_t {
    std::map<std::string, test::Bytes_t> subfiles;
    std::vector<std::uint32_t> texts;  // The references of its lists of text entities.
};

PlacesMap_t PlacesMap() {
    test::Unwatched_t const writing;
    test::WrittenMap_t const written = test::WriteMap(test::PlacesModel());
    return {written.subfiles, written.textReferences};
}

// LBL subfiles that fuzzing found, in place of the places map's own: the next exit and every list of text entities
// end in an answer or the library's error, within the facade's buffers, and touch no memory that is not theirs.
TEST(MapDamage, FoundDamagedLabelsThroughTheExitAndTextEntityReads) {
    struct {
        char const* what;
        char const* hex;
    } const cases[] = {
        {"any map: the next exit's separator is read as wide characters",
         "76 01 'TALDEX LBL' 01 00 d5 07 03 04 00 00 00 76 01 00 00 9a 00*5 45 02 00*6 05 00*5 45 02 00*6 07 00*5"
         " 45 02 00*6 0b 00*19 45 02 00*25 45 02 00*6 04 00*5 10 02 00 00 0c 00 00 00 06 00*5 45 02 00 00 18 00 00"
         " 00 08 00*5 10 02 00 00 04 00 00 00 01 00*5 e4 04 00*36 5d 02 00 00 18 00 00 00 0c 00*5 1c 02 00 00 29"
         " 00*148 41 31 00 'FOOD' 00 'FUEL' 00 'LODGING' 00 4d 32 35 00 'Point 0' 00 'Point 1' 00 'Point 2' 00"
         " 'Point 3' 00 'Point 4' 00 'Point 5' 00 'Point 6' 00 'Point 7' 00 'Point 8' 00 'Shape 0' 00 'Shape 1' 00"
         " 'Shape 2' 00 'Shape 3' 00 'Shape 4' 00 'Shape 5' 00 'Shape 6' 00 01 00*5 16 00 00 02 00 00 00 02 2b 01"
         " 00 'FERRY TO THE ISLAND' 0f 03 04 05 4b 3f f8 00 00 01 0d 05 80 00 4f 64 64 09 00 00 00 01 02 03 00 04"
         " 00 00 00 04 05 06 01 0e 00 00 00 07 08 09 01*13 02*12"},
        {"a later text entity announces more pieces and the next piece cannot be read",
         "76 01 'TALDEX LBL' 01 00 d5 07 03 04 00 00 00 76 01 00 00 9a 00*5 45 02 00*6 05 00*5 45 02 00*6 07 00*4"
         " 02 00 45 00*6 0b 00*19 45 02 00*9 'NSHumanReadabljips' 00*6 04 00*5 10 02 00 00 0c 00 00 00 06 00 00 00"
         " 20 00 45 02 00 00 18 00 00 00 08 00*5 10 02 00 00 04 00 00 00 01 00*5 e4 04 00*20 4c 42 4c 01 00 d5 07"
         " 03 04 00 00 00 76 01 00 00 9a 00*5 45 02 00*6 05 00*5 45 02 00*6 07 00*4 02 00 45 00*6 0b 00*15 09 01*4"
         " 3a 3a 3a 01 3a*12 07 08 09 01*13 02*12 00 'nt 3' 00 'Point 4' 00 'Point d' ff 4f 40 00 02 5f d0 00 00 04"
         " 05 06 01 00 00 07 08 09 01*9 02*11"},
        {"a text entity that unpacks to 1.3 GB in a map of 554 bytes",
         "76 01 'TALDEX LBL' 01 00 d5 07 03 04 00 00 00 76 01 00 00 9a 00*5 45 02 'cp500' 00 05 00*5 45 02 00*6 07"
         " 00*5 45 02 00*6 0b 00*19 45 02 00*13 fc 00*11 45 02 00 00 00 23 00 00 04 00*5 10 02 00 00 0c 00 00 00 06"
         " 00*5 45 02 00 00 e5 ff ff ff f7 ff ff ff 00 00 10 02 00 00 04 00 00 00 01 00*5 e4 04 00*8 49 00*27 5d 02"
         " 00 00 18 00 00 00 0c 00*5 1c 02 00 00 29 00 'keis' 00*11 a4*4 00*63 75 6b 00*44 b2*28 00 'Point Oddp' 00"
         " 'Point 0' 00 'Point 1' 00 'Point 2' b2*11 50 b2*68 00 'Point Oddpeint O' b2*21 00 'Point Oddpint O'"},
        {"a text entity of 537 MB of coded bytes in a map of 412 bytes",
         "76 01 'TALDEX LBL' 01 00 d5 07 03 04 00 20 00 76 00 01 00 9a 00 00 ff*4 02 00*6 05 00*5 45 02 00*6 07"
         " 00*4 45 00 02 00*6 0b 00*13 'utf8' 00 00 45 02 00*14 45 02 00*6 05 00*5 45 02 00*6 07 00*5 45 02 00*6 0b"
         " 00*19 45 02 00*25 45 02 00 00 00 23 00 00 04 00*5 10 02 00 00 0c 00 00 00 06 00*5 45 02 00 00 e5 ff ff"
         " ff f7 ff ff ff 00 00 10 02 00 00 04 00 00 00 01 00*5 e4 04 00*36 5d 02 00 00 18 00 00 00 0c 00*5 1c 02"
         " 00 00 29 00*28 45 02 00*6 04 00*5 10 02 00 00 0c 00 00 00 06 00*5 45 02 00 00 18 00 30 00 08 00*5 10 02"
         " 00 00 04 00 00 00 01 00*6 76 01 'TALDEX LBL' 01 00 d5 e4 04 00 00 00 07 00 00 03 04 00 00"},
    };
    PlacesMap_t const places = PlacesMap();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        test::MemoryMapsDatabase_t database;
        {
            test::Unwatched_t const serving;
            for (auto const& [name, bytes] : places.subfiles) {
                database.Add(L"M" + std::wstring(name.begin(), name.end()), name == ".LBL" ? test::Hex(c.hex) : bytes);
            }
        }
        mpl::Map_t map;
        map.Open(test::cProductA, mpl::MapsDatabase_t(database), L"M", L"");
        test::AllocationWatch_t const watch;
        std::vector<std::uint32_t> references = places.texts;
        references.insert(references.end(), {0, 1, 2, 7});
        std::size_t entities = 0;
        for (std::uint32_t const reference : references) {
            try {
                for (mpl::TextEntity_t const& entity : map.FindTextEntities(reference)) {
                    (void)entity.Type();
                    ASSERT_LT(++entities, 3000U);
                }
            } catch (glo::Exception_t const&) {
            }
        }
        geo::Position_t const centre = map.Extents().Center();
        MDB_uline_type line;
        MDB_nrst_linfo_type results[5];
        if (map.GetNrstLines(centre, line, results, 5)) {
            std::wstring first, second, third;
            bool exit = false;
            (void)map.GetNextExit(results[0], centre, 0.0, first, second, third, exit);
            EXPECT_TRUE(first.empty() && second.empty() && third.empty());  // It has no road signs.
        }
        EXPECT_LE(watch.Largest(), cFacadeBuffers);
    }
}

// A TYP file that fuzzing found: the draw-types fixture with its draw-order section moved to offset 0 (record size
// 24, three records). The walk in reverse ends its first level at the section's first record, at offset 0, which must
// not read as a walk not yet started: each order gives its two levels once.
TEST(DrawTypesDamage, ADrawOrderAtTheFileStartIsWalkedOnce) {
    test::Bytes_t const bytes = test::Hex(
        "9c 00 'TALDEX TYP' 01 00*8 e4 04 9c 00 00 00 2a 00 00 00 c9 00 00 00 19 00 00 00 e5 00 00 00 95 00 00 00"
        " 34 12 56 00 c6 00 00 00 03 00 03 00 00 00 e2 00 00 00 03 00 03 00 00 00 7a 01 00 00 03 00 03 00*7 18 00"
        " 48 00 00 00 cb 01 00 00 04 00 04 00 00 00 10 9e 01 00 00 2d 00*7 8c 01 00 00 0a 00 00 00 02 00 00 00 09"
        " 00 00 00 96 01 00 00 04 00 00 00 02 00 00 00 09 00 00 00 9a 01 00 00 04 00 00 00 76 98 03 05 04 03 10 00"
        " 00 10 03 00 10 06 00 10 10 32 00 21 03 01 32 10 02 03 21 03 02 00 01 00 00 02 00 00 44 02 44 02 44 02 44"
        " 02 60 00 00 18 05 00*6 01*12 07 00 62 00 00 40 00 00 3b 00*9 55*128 07 01 61 00 1b 01 00 00 02 00 00 20"
        " 00 00 01 00*9 02 03 00 00 00 'Acme' 00 'Bolt' 00 00 01 05 02 01 00 02 05 02 1f 01 04 04 02 00 00 00 10"
        " 03 00 10 'DDDD7' 01 08 08 02 00 00 00 10 03 00 10 44*16 01 00 00 00");
    test::TempFolder_t const folder;
    mpl::CustomDrawTypes_t const types(folder.Write(L"FAMILY.TYP", bytes));
    ASSERT_TRUE(types.IsOpen());
    // The records at 0, 24 and 48: type 0x9C with mask 0x4C415400, a separator, type 0x12 with mask 0x00C60056; a
    // type with a mask is an extended one, 0x80 above its stored number.
    std::pair<std::uint16_t, std::uint32_t> const first{0x11C, 0x4C415400}, last{0x92, 0x00C60056};
    for (bool const inFileOrder : {true, false}) {
        std::vector<mpl::Filter_t> layers;
        types.GetAreaZOrder(inFileOrder, layers);
        std::vector<std::pair<std::uint16_t, std::uint32_t>> got;
        for (mpl::Filter_t const& layer : layers) {
            for (mpl::FilterElement_t const& element : layer) got.emplace_back(element.Type(), element.Subtypes());
        }
        EXPECT_EQ(layers.size(), 2u) << inFileOrder;
        using Levels_t = std::vector<std::pair<std::uint16_t, std::uint32_t>>;
        EXPECT_EQ(got, inFileOrder ? (Levels_t{first, last}) : (Levels_t{last, first}));
    }
}

}  // namespace
