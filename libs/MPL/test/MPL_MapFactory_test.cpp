/*
 * Exercises opening maps by region, image and position, choosing a sort table for a product, and
 * choosing the best map for a resolution. A factory starts with product 0; ChangeProduct selects
 * an installed product, OpenBaseMap opens its base map, and after that OpenMapAt can turn a
 * position into candidate labels and open the first map that holds it. Tests that use the shared
 * factory run in InFreshProcess, because handles of one thread share a factory and its state would
 * otherwise carry over. FindBestMap needs no factory and works on a database built in memory.
 */
#include <thread>

#include <gtest/gtest.h>

#include "MPB_Exception.h"
#include "MPL_Installed.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapFactory.h"
#include "MPL_MapSorting.h"
#include "Test_Expect.h"
#include "Test_MapsDatabase.h"
#include "index/MDB_MdrLabels.h"

namespace mpl {
namespace {

using test::cInstalledA;
using test::cInstalledB;
using test::cSplit;
using test::cUnit;

geo::Position_t At(std::int32_t lat, std::int32_t lon) {
    return {lat * cUnit, lon * cUnit};
}

// A point in the west map, one in the east map.
geo::Position_t const cWest = At(cSplit / 2, cSplit / 2);
// The two maps meet at longitude cSplit, so this is the middle of the east one, halfway between
// cSplit and 2 * cSplit.
geo::Position_t const cEast = At(cSplit / 2, cSplit + cSplit / 2);

TEST(MapFactory, OpensMapsByRegionByImageAndByPosition) {
    test::InFreshProcess([] {
        test::Install();
        MapFactory_t factory = MapFactory();
        EXPECT_EQ(factory.ProductId(), 0u);
        factory.ChangeProduct(cInstalledA);
        EXPECT_EQ(factory.OpenMap(200, {}, L"").Id(), 200u);
        EXPECT_EQ(factory.OpenMap(100, 100u, L"").Name(), L"00000100");
        // Leaf 100 exists but its image holds no map 101, so the message lists the names the image
        // does hold.
        std::wstring const missing = test::Raised<MapException_t>([&] { factory.OpenMap(100, 101u, L""); }).Message();
        // The product is printed in decimal: 458753 is 0x00070001, with 7 in the upper sixteen
        // bits. The failure itself comes first and the outer step adds its context after it.
        EXPECT_EQ(missing,
                  L"Couldn't find map in 00000100\nMap names (1):\n00000100, \nOpening map\n"
                  L"Map product, leaf: 458753, 100\nMap id: 101\n");
        EXPECT_EQ(factory.OpenMapAt(L"00000200", cEast, L"", 24).Id(), 200u);

        // By position: without a base map there is nothing to go by.
        std::wstring const closed = test::Raised<MapException_t>([&] { factory.OpenMapAt(cEast, L"", 24); }).Message();
        // No label list comes before this text, because without a base map no search for
        // candidates took place.
        EXPECT_TRUE(closed.starts_with(L"Opening map at (lat,lon): ")) << std::string(closed.begin(), closed.end());
        factory.OpenBaseMap(cEast, 24, L"");
        ASSERT_TRUE(factory.BaseMap().IsOpen());
        EXPECT_EQ(factory.BaseMap().Name(), L"BASEMAP");
        EXPECT_EQ(factory.OpenMapAt(cEast, L"", 24).Id(), 200u);
        EXPECT_EQ(factory.OpenMapAt(cWest, L"", 24).Id(), 100u);

        factory.ChangeProduct(cInstalledA);  // The same product keeps what is open.
        EXPECT_TRUE(factory.BaseMap().IsOpen());
        // Product 0 means none is selected, so changing to it closes the base map.
        factory.ChangeProduct(0);
        EXPECT_FALSE(factory.BaseMap().IsOpen());
        EXPECT_EQ(factory.ProductId(), 0u);
    });
}

TEST(MapFactory, PassesOverCandidatesThatFailOrMissThePosition) {
    test::InFreshProcess([] {
        test::Box_t const whole{cSplit * cUnit, 2 * cSplit * cUnit, 0, 0};
        // All three polygons cover the same area, so a position inside has three candidates and
        // their order decides which is tried first.
        test::Install(
            {test::Polygon(whole, "00009999"), test::Polygon(whole, "00000100"), test::Polygon(whole, "00000200")});
        MapFactory_t factory = MapFactory();
        factory.ChangeProduct(cInstalledA);
        factory.OpenBaseMap(cEast, 24, L"");
        EXPECT_EQ(factory.OpenMapAt(cEast, L"", 24).Id(), 200u);  // 00009999 fails, 00000100 lies west.
        // Longitude cSplit belongs to both maps. 00000100 is tried before 00000200 and accepted,
        // so a map's own edge counts as inside.
        EXPECT_EQ(factory.OpenMapAt(At(cSplit / 2, cSplit), L"", 24).Id(), 100u);  // On the shared edge.
        // Nine units east of the polygons there is no candidate at all, hence the empty list; a
        // candidate that was tried and missed would be listed.
        std::wstring const none =
            test::Raised<MapException_t>([&] { factory.OpenMapAt(At(cSplit / 2, 2 * cSplit + 9), L"", 24); }).Message();
        EXPECT_TRUE(none.starts_with(L"Labels (0):\n")) << std::string(none.begin(), none.end());
    });
}

TEST(MapFactory, ClampsTheSearchBoxAtThePoles) {
    test::InFreshProcess([] {
        test::Box_t const polar{0x400000 * cUnit, 2 * cSplit * cUnit, 0x3FF000 * cUnit, 0};
        test::Install({test::Polygon(polar, "00000100")});
        MapFactory_t factory = MapFactory();
        factory.ChangeProduct(cInstalledA);
        factory.OpenBaseMap(cWest, 24, L"");
        // Map 100 lies far from the pole, so the one candidate is tried and missed; nothing overflows on the way.
        std::wstring const message = test::Raised<MapException_t>([&] {
                                         factory.OpenMapAt(geo::Position_t(geo::gcMaxLat, 5), L"", 24);
                                     }).Message();
        EXPECT_TRUE(message.starts_with(L"Labels (1):\n00000100\n")) << std::string(message.begin(), message.end());
    });
}

TEST(MapFactory, RefusesABaseMapResolutionOutsideOneTo32) {
    // 0 and 33 are the nearest values on either side of the accepted range.
    for (int const bits : {0, 33}) {
        test::InFreshProcess([bits] {
            test::Install({}, static_cast<std::uint8_t>(bits));
            MapFactory_t factory = MapFactory();
            factory.ChangeProduct(cInstalledA);
            // Opening the base map accepts the bad resolution; the refusal comes with the first
            // search by position, so only that call is expected to throw.
            factory.OpenBaseMap(cEast, 24, L"");
            std::wstring const message =
                test::Raised<MapException_t>([&] { factory.OpenMapAt(cEast, L"", 24); }).Message();
            std::wstring const expected = L"Base map resolution " + std::to_wstring(bits) + L" is outside 1 to 32.\n";
            EXPECT_TRUE(message.starts_with(expected)) << std::string(message.begin(), message.end());
        });
    }
}

TEST(MapFactory, OneThreadSharesOneFactoryAndAnotherGetsItsOwn) {
    test::InFreshProcess([] {
        test::Install();
        MapFactory_t first = MapFactory();
        MapFactory_t const second = MapFactory();
        first.ChangeProduct(cInstalledA);
        // The change made through one handle shows through the other, since both refer to the same
        // factory.
        EXPECT_EQ(second.ProductId(), cInstalledA);
        EXPECT_EQ(&first.BaseMap(), &second.BaseMap());
        EXPECT_NE(&UniqueMapFactory().BaseMap(), &first.BaseMap());
        // Starts at 1 so that the 0 expected below must have been written by the thread.
        std::uint32_t theirs = 1;
        Map_t const* theirBase = nullptr;
        std::thread([&] {
            MapFactory_t const other = MapFactory();
            theirs = other.ProductId();
            theirBase = &other.BaseMap();
        }).join();
        EXPECT_EQ(theirs, 0u);
        // Only the address is compared, as the other thread's factory may be gone by now. The
        // first factory is still alive, so its address cannot have been reused.
        EXPECT_NE(theirBase, &first.BaseMap());
    });
}

TEST(MapFactory, ASharedFactoryEndsWithItsLastHandle) {
    test::InFreshProcess([] {
        test::Install();
        {
            // This is the only handle, so leaving the block ends the factory, and the next handle
            // starts again at product 0.
            MapFactory_t factory = MapFactory();
            factory.ChangeProduct(cInstalledA);
        }
        EXPECT_EQ(MapFactory().ProductId(), 0u);
    });
}

TEST(MapSorting, TakesTheIndexsTableOrElseTheBaseMaps) {
    test::InFreshProcess([] {
        test::Install();
        MapSortInfo_t const a = MapSorting().Find(cInstalledA);
        EXPECT_TRUE(a.fromIndex);
        EXPECT_EQ(a.sortFileName, "");  // The index has no sort file beside it.
        MapSortInfo_t const b = MapSorting().Find(cInstalledB);
        EXPECT_FALSE(b.fromIndex);
        EXPECT_EQ(b.sortFileName, "BASEMAP");
        EXPECT_EQ(b.encoding, 1252u);
        EXPECT_EQ(MapSorting().Find(cInstalledB).sortFileName, "BASEMAP");

        MapFactory_t factory = MapFactory();
        // Changing the product also loads its sort table, so the work area and encoding are ready
        // without a further call.
        factory.ChangeProduct(cInstalledB);
        EXPECT_TRUE(factory.SortWorkArea().file);
        EXPECT_EQ(factory.Encoding(), 1252u);
        EXPECT_THROW(MapSorting().Find(0x00080002), glo::Exception_t);
    });
}

TEST(MapFactory, AProductWhoseSortFileFailsIsNotKept) {
    test::InFreshProcess([] {
        test::Installed_t const installed = test::Install();
        std::wstring const sort = installed.bundleB + L"Product1/Base/BASEMAP.SRT";
        // The intact bytes are kept so that the last part can restore the file and show that the
        // same factory recovers.
        test::Bytes_t const whole = test::ReadBytes(sort);
        test::WriteFile(sort, "no sort table");
        MapFactory_t factory = MapFactory();
        for (int change = 0; change < 2; ++change) {  // The second change reads again, and fails again.
            EXPECT_THROW(factory.ChangeProduct(cInstalledB), glo::Exception_t) << change;
            // A failed change leaves product 0, so nobody sees product B selected without its sort
            // table.
            EXPECT_EQ(factory.ProductId(), 0u) << change;
        }
        test::WriteFile(sort, std::string(whole.begin(), whole.end()));
        factory.ChangeProduct(cInstalledB);
        EXPECT_EQ(factory.ProductId(), cInstalledB);
        EXPECT_TRUE(factory.SortWorkArea().file);
    });
}

TEST(MapLoadingHook, ReadsAMapLabelOfTheIndexThroughTheFactory) {
    test::InFreshProcess([] {
        test::Installed_t const installed = test::Install();
        MapDirectory_t& directory = MapDirectory(std::uint16_t{7});
        ASSERT_TRUE(directory.IsOpen());
        // The label id comes from map 200 and has meaning only there, so the index reader needs
        // that map opened to return the text.
        MDB_mdr_zmap_lbl_info_type const label{2, installed.maps.at(200).labels.at("LIGHTHOUSE")};
        char text[151] = {};
        EXPECT_EQ(MDB_mdr_get_lbl(&directory.WorkArea(), &label, MDB_MDR_LBL_MAP, text, sizeof text, 0x800000), 0);
        EXPECT_STREQ(text, "LIGHTHOUSE");
        EXPECT_EQ(OpenMdrMap(7, 100).Id(), 100u);
        EXPECT_THROW(OpenMdrMap(7, 300), MapException_t);
    });
}

TEST(FindBestMap, PrefersTheRangeThatSuitsTheResolution) {
    // Each map has two levels six bits apart, and the second level needs a subdivision of its own.
    // With bits 24 the levels are 24 and 18; with 20 they are 20 and 14.
    auto const level = [](std::string const& name, test::Box_t box, int bits) {
        test::MapModel_t model = test::DetailMap(1, box, "X");
        model.name = name;
        model.levels = {{0, bits, false}, {1, bits - 6, false}};  // Ranges (bits − 6, bits).
        model.subdivisions.push_back(model.subdivisions[0]);
        model.subdivisions[1].level = 1;
        return test::WriteMap(model);
    };
    test::Box_t const box{cSplit * cUnit, cSplit * cUnit, 0, 0};
    // Touches the other box only at one corner, so cWest lies in B and C but not in A.
    test::Box_t const elsewhere{2 * cSplit * cUnit, 2 * cSplit * cUnit, cSplit * cUnit, cSplit * cUnit};
    test::MemoryMapsDatabase_t memory;
    // The first element spells out std::pair so that the list's type can be deduced; the braced
    // elements after it convert to that type.
    for (auto const& [name, map] :
         {std::pair{L"A", level("A", elsewhere, 20)}, {L"B", level("B", box, 20)}, {L"C", level("C", box, 24)}}) {
        for (auto const& [extension, bytes] : map.subfiles) {
            memory.Add(name + std::wstring(extension.begin(), extension.end()), bytes);
        }
    }
    MapsDatabase_t const database(memory);
    struct {
        geo::Position_t position;
        std::uint8_t resolution;
        wchar_t const* best;
    } const cases[] = {
        {cWest, 17, L"B"},  // Both (14, 20) and (18, 24) hold it: the higher high wins.
        {cWest, 22, L"C"},  // Only C holds it.
        {cWest, 10, L"B"},  // Both above: the lower low.
        {At(cSplit * 3 / 2, cSplit * 3 / 2), 20, L"A"},
        {At(-5, -5), 20, L"A"},  // Nowhere: the first.
    };
    for (auto const& c : cases) {
        EXPECT_EQ(FindBestMap(database, cInstalledA, c.position, c.resolution), c.best) << int{c.resolution};
    }
    // Five searches leave one entry for each of the three maps, not one for each search.
    EXPECT_EQ(database.Impl().MapInfos().size(), 3u);

    test::MemoryMapsDatabase_t broken = memory;
    // Only C is damaged. B alone could answer this position, yet the search throws, because the
    // cache covers the whole product and is kept complete or not at all.
    broken.Add(L"C.RGN", test::Bytes("no map"));
    MapsDatabase_t const half(broken);
    EXPECT_THROW(FindBestMap(half, cInstalledA, cWest, 17), MdbException_t);
    EXPECT_TRUE(half.Impl().MapInfos().empty());  // Nothing kept of a half-built cache.
}

}  // namespace
}  // namespace mpl
