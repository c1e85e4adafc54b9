#include <gtest/gtest.h>

#include "GLO_Exception.h"
#include "MPL_Map.h"
#include "MPL_TestMaps.h"
#include "Test_Allocations.h"
#include "Test_Dem.h"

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

}  // namespace
