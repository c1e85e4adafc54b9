/*
 * Tests a quadtree of locations with small hand-worked cases and with random places checked
 * against independent calculations. Helpers turn positions into locations and back, so that
 * expectations can be written as positions. The model, Area_t with CheckNode(), splits the root's
 * box again in 64-bit numbers, demands the same tree and collects its locations in order; query
 * results are then compared with that order.
 */
#include <algorithm>
#include <random>

#include "GEO_Line.h"
#include "GEO_SpatialIndex.h"
#include "GEO_Testing.h"

namespace geo {
namespace {

using Positions_t = std::vector<Position_t>;

Locations_t LocationsAt(Positions_t const& positions) {
    Locations_t locations;
    for (Position_t const& position : positions) locations.push_back(glo::MakeSmart<Location_t>(position));
    return locations;
}

Positions_t PositionsOf(Locations_t const& locations) {
    Positions_t positions;
    for (LocationPtr_t const& location : locations) positions.push_back(location->Position());
    return positions;
}

SpatialIndex_t IndexOf(Positions_t const& positions, std::uint32_t bucketSize) {
    // The index empties the list that it is given, so it gets a variable.
    Locations_t locations = LocationsAt(positions);
    return {locations, bucketSize};
}

// A node stays a leaf while it holds fewer locations than the bucket size: 127 fit under 128, and
// one more splits it. A split node keeps none itself but still counts them.
TEST(SpatialIndex, SplitsAtExactlyTheBucketSize) {
    Positions_t positions;
    for (int i = 0; i < 127; ++i) positions.emplace_back(i, -i);
    EXPECT_EQ(PositionsOf(IndexOf(positions, 128).Locations()), positions);

    positions.emplace_back(127, -127);
    SpatialIndex_t const split = IndexOf(positions, 128);
    EXPECT_TRUE(split.Locations().empty());
    EXPECT_EQ(split.LocationCount(), 128U);

    EXPECT_FAILED_ASSERTION(IndexOf({}, 128));
    EXPECT_FAILED_ASSERTION(IndexOf(positions, 0));
}

// The bounds run from -10 to 10 and from 10 to 30, so the centre is {0, 20}. That point touches
// all four quadrants and goes to the north-west; {0, 30} lies between the two eastern ones and
// goes to the north-east.
TEST(SpatialIndex, EdgesGoToTheFirstOfNwNeSwSe) {
    SpatialIndex_t const index = IndexOf({{-10, 30}, {-10, 20}, {0, 30}, {10, 20}, {0, 10}, {0, 20}}, 6);
    struct {
        Box_t bounds;
        Positions_t positions;
    } const quadrants[] = {
        {{10, 0, 20, 10}, {{10, 20}, {0, 10}, {0, 20}}},
        {{10, 0, 30, 20}, {{0, 30}}},
        {{0, -10, 20, 10}, {{-10, 20}}},
        {{0, -10, 30, 20}, {{-10, 30}}},
    };
    ASSERT_EQ(index.Children().size(), std::size(quadrants));
    for (std::size_t i = 0; i < std::size(quadrants); ++i) {
        EXPECT_EQ(index.Children()[i].Bounds(), quadrants[i].bounds);
        EXPECT_EQ(PositionsOf(index.Children()[i].Locations()), quadrants[i].positions);
    }
}

// Each step between locations takes the shorter way round. From 100° to -100° that crosses the
// 180° meridian, so 0°, 100°, -100° gives a box running east from 0° to -100°, while -100°, 0°,
// 100° gives one that stays clear of the meridian.
TEST(SpatialIndex, BoundsGrowInTheOrderOfTheLocations) {
    EXPECT_EQ(IndexOf({At(0, -179), At(1, 179)}, 9).Bounds(), Box_t(At(1, -179), At(0, 179)));
    EXPECT_EQ(IndexOf({At(0, -100), At(0, 0), At(0, 100)}, 9).Bounds(), Box_t(At(0, 100), At(0, -100)));
    EXPECT_EQ(IndexOf({At(0, 0), At(0, 100), At(0, -100)}, 9).Bounds(), Box_t(At(0, -100), At(0, 0)));
}

// The index folds the boxes of the lines between successive locations without making them; the boxes themselves
// tell what it must give, around the 180° meridian, all the way round and with altitudes too.
TEST(SpatialIndex, BoundsAreTheUnionOfTheBoxesOfTheLinesBetweenTheLocations) {
    // The standard fixes this engine's numbers but not those of its distributions, hence the
    // remainders below.
    std::mt19937_64 random(7);
    struct {
        std::int64_t west, east;
        int altitudes;  // 0 none, 1 some, 2 all.
    } const regions[] = {
        {gcMinLon, gcMaxLon, 0},
        {gcMaxLon - 5000, gcMaxLon + 5000LL, 2},
        {-3, 3, 1},
        {gcMinLon, gcMaxLon, 2},
    };
    for (auto const& [west, east, altitudes] : regions) {
        for (int round = 0; round < 200; ++round) {
            Positions_t positions(1 + random() % 12);
            for (Position_t& position : positions) {
                auto const lon = static_cast<std::int32_t>(west + random() % (east - west + 1));
                position = {static_cast<std::int32_t>(random() % (1U << 31)) - (1 << 30), lon};
                if (altitudes == 2 || (altitudes == 1 && random() % 2 == 0))
                    position.Alt(static_cast<double>(random() % 100) - 50);
            }
            Box_t expected;
            // The first line runs from the first place to itself, so a single location also gives
            // a box.
            for (std::size_t i = 0; i < positions.size(); ++i)
                expected |= Box_t(Line_t(positions[i == 0 ? 0 : i - 1], positions[i]));
            Box_t const found = IndexOf(positions, 100).Bounds();
            ASSERT_EQ(found, expected) << testing::PrintToString(positions);
            ASSERT_EQ(found.Top(), expected.Top());
            ASSERT_EQ(found.Bottom(), expected.Bottom());
        }
    }
}

// Equal places cannot be separated, so a leaf may exceed the bucket size once its cell is too
// small to halve.
TEST(SpatialIndex, CoincidentLocationsEndInOneLeaf) {
    Positions_t positions(200, At(48, 11));
    EXPECT_EQ(IndexOf(positions, 128).Locations().size(), 200U);

    positions.push_back(At(-60, -100));
    SpatialIndex_t const index = IndexOf(positions, 128);
    // The 200 lie north-east, which comes before south-west, and empty quadrants have no child, so
    // the front child is theirs.
    SpatialIndex_t const* node = &index;
    while (!node->IsLeaf()) node = &node->Children().front();
    EXPECT_EQ(node->Locations().size(), 200U);
}

// The corners are north-east and south-west, so this box runs east from 5° over 180° to -5° and
// leaves out 0°. At(5, 5) stays because results are appended.
TEST(SpatialIndex, AQueryThatGoesTheOtherWayRoundMissesTheMiddle) {
    Locations_t found = LocationsAt({At(5, 5)});
    IndexOf({At(0, -10), At(0, 0), At(0, 10)}, 9).LocationsIn({At(1, -5), At(-1, 5)}, found);
    EXPECT_EQ(PositionsOf(found), (Positions_t{At(5, 5), At(0, -10), At(0, 10)}));
}

// The model works on plain numbers, with the longitudes unrolled so that east is never less than west.
struct Area_t {
    std::int64_t north, south, east, west;

    // Adds a full circle, 2^32 semicircles, to a longitude below `from`: with `from` at 10, -10
    // becomes 4294967286.
    static std::int64_t Unrolled(Semicircle_t lon, std::int64_t from) {
        return lon.Value() < from ? lon.Value() + (1LL << 32) : lon.Value();
    }
    static Area_t Of(Box_t const& box) {
        return {box.North().Value(), box.South().Value(), Unrolled(box.East(), box.West().Value()), box.West().Value()};
    }
    Box_t Box() const {
        auto const wrapped = [](std::int64_t semis) { return static_cast<std::int32_t>(semis); };
        return {wrapped(north), wrapped(south), wrapped(east), wrapped(west)};
    }
    bool Holds(LocationPtr_t const& location) const {
        std::int64_t const lat = location->Position().Lat().Value();
        return south <= lat && lat <= north && Unrolled(location->Position().Lon(), west) <= east;
    }
};

// Appends the locations in the order of the tree.
void CheckNode(SpatialIndex_t const& node, Area_t const& area, Locations_t rest, std::uint32_t bucketSize,
               Locations_t& inOrder) {
    auto const [north, south, east, west] = area;
    ASSERT_EQ(node.Bounds(), area.Box());
    // An extent of 1 cannot be halved: 1 / 2 is 0, so the upper half would be 1 again, without
    // end.
    if (rest.size() < bucketSize || (north - south <= 1 && east - west <= 1)) {
        ASSERT_TRUE(node.IsLeaf() && node.Locations() == rest);
        inOrder.insert(inOrder.end(), rest.begin(), rest.end());
        return;
    }
    // Offsets from south and west round down below zero too: -4 to -1 gives -4 + 3 / 2 = -3, where
    // (-4 - 1) / 2 gives -2.
    std::int64_t const lat = south + (north - south) / 2, lon = west + (east - west) / 2;
    Area_t const quadrants[] = {
        {north, lat, lon, west}, {north, lat, east, lon}, {lat, south, lon, west}, {lat, south, east, lon}};
    auto child = node.Children().begin();
    for (Area_t const& quadrant : quadrants) {
        Locations_t share;
        auto const holds = [&](LocationPtr_t const& location) { return quadrant.Holds(location); };
        std::copy_if(rest.begin(), rest.end(), std::back_inserter(share), holds);
        // Quadrants share their edges. Removing what one holds before the next is asked gives a
        // location on an edge to the first alone.
        std::erase_if(rest, holds);
        if (share.empty()) continue;
        ASSERT_TRUE(child != node.Children().end());
        CheckNode(*child++, quadrant, share, bucketSize, inOrder);
    }
    ASSERT_TRUE(rest.empty() && child == node.Children().end() && node.Locations().empty());
}

TEST(SpatialIndex, AgreesWithAPlainModel) {
    constexpr std::uint32_t cBucketSize = 5;
    // The last region has 7 × 9 = 63 places for 400 locations, so some place gets at least 7, more
    // than the bucket of 5, and the tree must reach cells that it cannot split.
    Area_t const regions[] = {
        {gcMaxLat, gcMinLat, gcMaxLon, gcMinLon},
        {1000, -1000, gcMaxLon + 1000LL, gcMaxLon - 1000},
        {gcMaxLat, gcMaxLat - 2, gcMaxLon, gcMinLon},
        {gcMinLat + 6, gcMinLat, gcMaxLon + 4LL, gcMaxLon - 4},
    };
    std::mt19937_64 random(1);
    for (Area_t const& region : regions) {
        auto const between = [&](std::int64_t low, std::int64_t high) {
            return static_cast<std::int32_t>(low + random() % (high - low + 1));
        };
        auto const anywhere = [&] {
            return Position_t{between(region.south, region.north), between(region.west, region.east)};
        };
        Positions_t positions(400);
        std::generate(positions.begin(), positions.end(), anywhere);
        Locations_t const all = LocationsAt(positions);
        Locations_t given = all, inOrder;
        SpatialIndex_t const index(given, cBucketSize);
        EXPECT_TRUE(given.empty());
        // The root's box comes from the index itself; the tests of the bounds above cover it.
        CheckNode(index, Area_t::Of(index.Bounds()), all, cBucketSize, inOrder);

        for (int round = 0; round < 100; ++round) {
            Box_t const query = round == 0 ? index.Bounds() : Box_t(anywhere(), anywhere());
            // Results must come in the order of the tree, so the filter starts from inOrder, not
            // from all.
            Locations_t expected = inOrder, found;
            std::erase_if(expected, [&](LocationPtr_t const& location) { return !Area_t::Of(query).Holds(location); });
            index.LocationsIn(query, found);
            ASSERT_TRUE(found == expected) << testing::PrintToString(query);
        }
    }
}

}  // namespace
}  // namespace geo
