/*
 * Checks what an open map reports about labels, addresses, roads, text entities and elevation, and
 * how it fails on damaged or unsuitable data. Most tests write a small model to bytes, add it to a
 * map set and open a Map_t on that set's database; some then change values in the map's work area
 * to force a failure or an extreme value without writing a new file. Failures are compared by
 * message, where the record or map comes first and each step adds its context behind. Several
 * searches change the map's settings while they run, so the tests also check that these are put
 * back.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "MPL_Map.h"
#include "MPL_MapDetail.h"
#include "MPL_TestMaps.h"
#include "Test_Dem.h"
#include "Test_Expect.h"
#include "Test_NetWriter.h"
#include "Test_RoutedNetwork.h"
#include "labels/MDB_Labels.h"

namespace {

using test::MapModel_t;
using test::MessageOf;

// A street of two lines, a named point, a cafe whose name comes from its details, and a postcode.
MapModel_t Streets(bool numbersAfterStreets) {
    MapModel_t model = test::OneSubdivision();
    // This flag makes the map write house numbers behind the street name.
    if (numbersAfterStreets) model.mapFlags = 1u << 12;
    model.postcodes = {"ab1 2cd"};
    test::MapDetails_t cafe;
    cafe.name = "CAFE";
    cafe.street = "MAIN ST";
    cafe.houseNumber = "12";
    cafe.trailing = "UNIT 4";
    test::MapDetails_t bar;
    bar.name = "BAR";
    model.details = {cafe, bar};
    test::MapSubdivision_t& s = model.subdivisions[0];
    // Both lines carry the same text and so share one label id, which lets a cache entry made for
    // the first answer for the second. They lie 0x1000 apart in latitude.
    for (int i = 0; i < 2; ++i) {
        test::MapShape_t line;
        line.type = 1;
        line.label = "MAIN ST";
        line.points = {{s.centre.lat + i * 0x1000, s.centre.lon}, {s.centre.lat + i * 0x1000, s.centre.lon + 0x1000}};
        s.lines.push_back(line);
    }
    test::MapPoint_t well;
    well.type = 0x2A;
    well.label = "WELL";
    s.points.push_back(well);
    return model;
}

// Opens the street map with the two detailed points added. Point 1 is the well, 2 the cafe and 3
// the bar. The map is declared after the set, so it is destroyed before the set whose database it
// was opened on.
struct StreetMap_t {
    explicit StreetMap_t(bool numbersAfterStreets = false) {
        MapModel_t model = Streets(numbersAfterStreets);
        // The references to the details are known only after writing, so the model is written once
        // to learn them and again by the set with the points that use them. Adding those points
        // must not move the details.
        std::vector<std::uint32_t> const details = test::WriteMap(model).detailsReferences;
        for (std::uint32_t const reference : details) {
            test::MapPoint_t named;
            named.type = 0x2B;
            named.details = reference;
            model.subdivisions[0].points.push_back(named);
        }
        written = set.Add(L"00000100", model);
        map.Open(test::cProductA, set.Database(), L"00000100", L"");
    }

    mpl::Line_t Line(int number) const { return map.Line(1u << 16 | static_cast<std::uint32_t>(number)); }
    mpl::Point_t Point(int number) const { return map.Point(1u << 16 | static_cast<std::uint32_t>(number)); }
    // Labels read after this fail in the reader.
    void SpoilLabels() const { map.WorkArea()->lbl.values.label_size = 0; }

    test::MapSet_t set;
    test::WrittenMap_t written;
    mpl::Map_t map;
};

TEST(MapLabels, TheCacheAnswersRepeatsByLabelAndOptions) {
    StreetMap_t const streets;
    mpl::Line_t const first = streets.Line(1), second = streets.Line(2);
    std::uint32_t const label = streets.written.labels.at("MAIN ST");
    // This call and the next fill the cache with the same label under two different options.
    EXPECT_EQ(streets.map.GetLabelAndId(first.line, 0), std::pair(std::wstring(L"MAIN ST"), label));
    EXPECT_EQ(streets.map.GetLabel(label, 0x800), L"Main St");
    // From here a successful answer can come only from the cache, since a fresh read throws.
    streets.SpoilLabels();
    // Hits: the second line of the street, the label id with the options already asked for.
    EXPECT_EQ(streets.map.GetLabelAndId(second.line, 0).first, L"MAIN ST");
    EXPECT_EQ(streets.map.GetLabel(label, 0), L"MAIN ST");
    EXPECT_EQ(streets.map.GetLabel(label, 0x800), L"Main St");
    // Misses: other options, and a line's direction, which never goes through the cache.
    EXPECT_THROW((void)streets.map.GetLabel(label, 0x4), mpl::MdbException_t);
    EXPECT_THROW((void)streets.map.GetLabelAndId(second.line, 0x8000), mpl::MdbException_t);
    // A copy has a cache of its own, and so does a map after Close and Open.
    mpl::Map_t const copy(streets.map);
    EXPECT_THROW((void)copy.GetLabel(label, 0), mpl::MdbException_t);
}

TEST(MapLabels, AFailedReadCarriesTheRecordAndTheContextOfEachStep) {
    StreetMap_t const streets;
    mpl::Point_t const well = streets.Point(1);
    std::uint32_t const label = streets.written.labels.at("WELL");
    ASSERT_EQ(well.point.values.label, label);
    streets.SpoilLabels();
    // The well's label has not been asked for before, so the call has to go to the reader and
    // fails there.
    std::wstring const message = MessageOf([&] { (void)streets.map.GetLabelAndId(well.point, 0); });
    std::wstring const start = L"Product id: " + std::to_wstring(test::cProductA) + L"\nMap id: " +
                               std::to_wstring(streets.map.Id()) + L"\nImage: memory/\nRecord type: 4\nRecord:\n";
    EXPECT_EQ(message.substr(0, start.size()), start);
    std::wstring const end = L"Error code: 1\nmpl::Map_t::GetLabelAndId\nPoint id: " +
                             std::to_wstring(well.point.values.point_id) + L"\nPoint lbl id: " +
                             std::to_wstring(label) + L"\n";
    // A shorter message would make the unsigned subtraction below wrap, and substr would throw
    // instead of showing the difference.
    ASSERT_GE(message.size(), end.size());
    EXPECT_EQ(message.substr(message.size() - end.size()), end);
    // A label id read inside the postcode carries both steps.
    std::wstring const postcode = MessageOf([&] { (void)streets.map.PostalCode(1); });
    std::wstring const tail = L"Error code: 1\nError while finding label " +
                              std::to_wstring(streets.written.labels.at("ab1 2cd")) +
                              L"\nmpl::Map_t::PostalCode\nPostalCodeId: 1\n";
    ASSERT_GE(postcode.size(), tail.size());
    EXPECT_EQ(postcode.substr(postcode.size() - tail.size()), tail);
}

// Both points carry the id 0xFFFFFFFF. If names were cached under it, the bar would be answered
// with the cafe's name.
TEST(MapLabels, PointsNamedByTheirDetailsAreNotCachedUnderOneId) {
    StreetMap_t const streets;
    mpl::Point_t const cafe = streets.Point(2), bar = streets.Point(3);
    ASSERT_EQ(cafe.point.values.label, 0xFFFFFFFF);
    ASSERT_EQ(bar.point.values.label, 0xFFFFFFFF);
    // The reader names them by their details and leaves the id unresolved; each keeps its own name.
    EXPECT_EQ(streets.map.GetLabelAndId(cafe.point, 0), std::pair(std::wstring(L"CAFE"), 0xFFFFFFFFu));
    EXPECT_EQ(streets.map.GetLabelAndId(bar.point, 0), std::pair(std::wstring(L"BAR"), 0xFFFFFFFFu));
    EXPECT_EQ(streets.map.PostalCode(1), L"Ab1 2cd");
}

TEST(MapAddresses, TheNumberGoesWhereTheMapWritesIt) {
    for (bool after : {false, true}) {
        StreetMap_t const streets(after);
        // Only the order of number and street depends on the flag.
        EXPECT_EQ(streets.map.MakeAddress(12, 0, L"MAIN ST"), after ? L"MAIN ST 12" : L"12 MAIN ST");
        MDB_upinfo_type const details = streets.map.ExtendedPoint(streets.Point(2), 0);
        // MDB_ADDRESS_TEXT counts bytes, hence the division to get the number of characters.
        wchar_t address[MDB_ADDRESS_TEXT / sizeof(wchar_t)];  // The record holds it unaligned.
        std::memcpy(address, details.address.data(), sizeof address);
        // The trailing part stays last in either order; only the number and the street change
        // places.
        EXPECT_EQ(std::wstring(address), after ? L"MAIN ST 12 UNIT 4" : L"12 MAIN ST UNIT 4");
        EXPECT_TRUE(streets.map.GetEntryPoints(streets.Point(1)).empty());  // No details: nothing read.
    }
}

// The lengths must fit the text together with the single spaces between the parts. "12 MAIN ST"
// has 10 characters, 2 + 1 + 7, so a street of 8 would need 11. With a trailing part of 6 the sum
// is 2 + 1 + 7 + 1 + 6 = 17, the whole of the longer text.
TEST(MapAddresses, LengthsThatDoNotFitTheTextLeaveItAlone) {
    struct {
        wchar_t const* text;
        std::size_t number, street, trailing;
        wchar_t const* expected;
    } const cases[] = {
        {L"12 MAIN ST", 2, 7, 0, L"MAIN ST 12"}, {L"12 MAIN ST UNIT 4", 2, 7, 6, L"MAIN ST 12 UNIT 4"},
        {L"12 MAIN ST", 2, 8, 0, L"12 MAIN ST"},  // One character past the text.
        {L"12 MAIN ST", 2, 7, 1, L"12 MAIN ST"},  // A trailing part that is not there.
        {L"12", 200, 60000, 0, L"12"},
    };
    for (auto const& c : cases) {
        wchar_t text[40] = {};
        std::wcscpy(text, c.text);
        mpl::PutNumberAfterStreet(text, 40, c.number, c.street, c.trailing);
        EXPECT_EQ(std::wstring(text), c.expected) << c.text;
    }
}

// A full turn is 256 steps, so a bearing is degrees * 256 / 360, rounded and wrapped into a byte.
// 45 gives 32, and 810 gives 576, which wraps to 64. 359.3 gives about 255.5, which rounds to 256
// and so to 0, while 358.6 stays at 255. -45 gives -32, which wraps to 224. NaN and infinity have
// no direction and give no value.
TEST(MapRoads, HeadingsBecomeBearingBytes) {
    struct {
        double degrees;
        std::optional<std::uint8_t> bearing;
    } const cases[] = {
        {0, 0},
        {45, 32},
        {359.3, 0},
        {359.9, 0},
        {358.6, 255},
        {-1, 255},
        {-45, 224},
        {720 + 90, 64},
        {1e300, 0},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (auto const& c : cases) EXPECT_EQ(mpl::BearingOf(c.degrees), c.bearing) << c.degrees;
}

TEST(MapRoads, ALinkBeyondTheSectionsIsBadData) {
    StreetMap_t const streets;  // Without NET: no link lies inside.
    MDB_ulnk_hdr_type header{};
    // Asking for the header directly throws, whereas the search for a line below reports that it
    // found none.
    EXPECT_EQ(MessageOf([&] { streets.map.GetLnkHdr(5, false, header); }),
              L"Map: " + std::to_wstring(streets.map.Id()) + L"\nLink id: 5\nError code: 1\n");
    EXPECT_EQ(streets.map.GetLineId(5, geo::Position_t(), 0), 0xFFFFFFFF);  // No line near: before the header.
}

TEST(MapRoads, EachNodeOfALinkLiesOnTheLineThatDrawsIt) {
    test::NetworkModel_t const model = test::SmallNetwork();
    test::RoutedNetworkFiles_t const files(model, 1);
    test::MemoryMapsDatabase_t database;
    for (auto const& [extension, bytes] : files.subfiles) {
        database.Add(L"00000100" + std::wstring(extension.begin(), extension.end()), bytes);
    }
    mpl::Map_t const map(test::cProductA, mpl::MapsDatabase_t(database), L"00000100", L"");
    // Set before the searches so that the check at the end has a known value to compare with.
    map.Resolution(24);
    int checked = 0;
    for (std::size_t l = 0; l < model.links.size(); ++l) {
        test::NetLink_t const& link = model.links[l];
        // Links that touch a foreign node are left out.
        if (std::any_of(link.nodes.begin(), link.nodes.end(), [&](auto n) { return model.nodes[n].foreign; })) continue;
        SCOPED_TRACE(testing::Message() << "link " << l);
        std::uint32_t const id = files.net.linkIds[l];
        // The model draws each link by one line of the map's one subdivision, in link order.
        std::uint32_t const line = 1u << 16 | static_cast<std::uint32_t>(l + 1);
        std::vector<test::Point_t> const points = link.Points(model.nodes);
        // Only the two ends are tried, because their positions are known from the model as the
        // link's first and last points.
        for (std::size_t k : {std::size_t{0}, link.nodes.size() - 1}) {
            MDB_rte_aseg_info_type const at = map.GetNodeSegpoint(id, files.nod.layout.nodeIds[link.nodes[k]]);
            EXPECT_EQ((test::Point_t{at.posn.lat, at.posn.lon}), k == 0 ? points.front() : points.back());
            EXPECT_EQ(at.node_ndx, k);
            EXPECT_EQ(at.line_ndx, 0);
            // The line of the link that holds the node, found among the lines near it.
            EXPECT_EQ(static_cast<std::uint32_t>(at.aseg_res), line);
            EXPECT_EQ(map.GetLineId(id, at.posn, 0), line);
            EXPECT_EQ(map.GetLineId(id, at.posn, 1), 0xFFFFFFFF);  // The link has no second line.
        }
        ++checked;
    }
    // Guards against the filter above skipping so many links that the loop proves nothing.
    EXPECT_GT(checked, 4);
    EXPECT_EQ(map.Resolution(), 24);  // The searches put the settings back.
}

TEST(MapTexts, AKindBeyondTheFiveIsBadData) {
    mpl::TextEntity_t entity;
    for (std::uint8_t kind = 0; kind <= 4; ++kind) {
        entity.Type(kind);
        EXPECT_EQ(entity.Type(), kind);
    }
    EXPECT_EQ(MessageOf([&] { entity.Type(5); }), L"Text entity kind: 5\nError code: 1\n");
    // The refused kind was not stored: the entity still holds the last accepted one.
    EXPECT_EQ(entity.Type(), 4);
}

// A DEM of one elevation layer over the map, every sample at 100 m, at the given level.
test::Bytes_t FlatDem(int level) {
    test::DemModel_t dem;
    test::DemLayerModel_t layer;
    MapModel_t const model;
    layer.level = level;
    layer.north = model.box.north;
    layer.east = model.box.east;
    layer.south = model.box.south;
    layer.west = model.box.west;
    layer.values = {8, 8, std::vector<std::uint16_t>(64, 100)};
    layer.minimum = 90;
    layer.maximum = 110;
    layer.tolerance = 5;
    dem.elevation = {layer};
    return test::WriteDem(dem);
}

TEST(MapElevation, ElevationAndRangeOfTheLayers) {
    test::MapSet_t set;
    set.Add(L"00000100", test::OneSubdivision(), {{".DEM", FlatDem(0)}});
    set.Add(L"00000200", test::OneSubdivision());
    mpl::Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
    ASSERT_TRUE(map.HaveDemData());
    geo::Box_t const box = map.Extents();
    geo::Position_t const middle(geo::Semicircle_t((box.North().Value() + box.South().Value()) / 2),
                                 geo::Semicircle_t((box.East().Value() + box.West().Value()) / 2));
    EXPECT_EQ(map.GetDemElevation(middle).ValueOr(-1), 100.0);
    glo::Optional_t<std::int32_t> low, high;
    map.GetDemElevationRange(low, high, true);
    // The range is in 1/256 metre and widened by the tolerance at both ends: 90 - 5 = 85 and 110 +
    // 5 = 115.
    EXPECT_EQ(low.ValueOr(0), 85 * 256);
    EXPECT_EQ(high.ValueOr(0), 115 * 256);

    // The layer's values as the cases set them: minimum, maximum, offset, metres; then the range found.
    struct {
        std::int16_t minimum, maximum, offset;
        bool metres;
        std::int32_t low, high;
    } const cases[] = {
        {-1, 1, 0, false, -79, 78},  // Feet, by the stated rounding.
        {-5, 0, 0, true, -1280, 0},
        {-32768, 32767, 1, true, -32769 * 256, 32768 * 256},  // In 32 bits: no wrap.
        {-32768, 32767, 1, false, -2556879, 2556800},
    };
    for (auto const& c : cases) {
        // Changing the open map's layer in place saves writing a DEM for each case.
        MDB_dem_wa_type::values_type& dem = map.WorkArea()->dem.values;
        dem.metres = c.metres;
        dem.layers[0][0].minimum = c.minimum;
        dem.layers[0][0].maximum = c.maximum;
        dem.layers[0][0].tolerance = c.offset;
        map.GetDemElevationRange(low, high, true);
        EXPECT_EQ(low.ValueOr(0), c.low) << c.minimum;
        EXPECT_EQ(high.ValueOr(0), c.high) << c.maximum;
    }
    // Without reset a range widens when both ends hold values, and is replaced when only one does.
    low = 1000;
    high = glo::Optional_t<std::int32_t>();
    map.GetDemElevationRange(low, high, false);
    EXPECT_EQ(low.ValueOr(0), -2556879);
    // This lies below the layer's own -2556879, so a widened range has to keep it.
    low = -3000000;
    map.GetDemElevationRange(low, high, false);
    EXPECT_EQ(low.ValueOr(0), -3000000);
    EXPECT_EQ(high.ValueOr(0), 2556800);

    mpl::Map_t const bare(test::cProductA, set.Database(), L"00000200", L"");
    EXPECT_FALSE(bare.HaveDemData());
    EXPECT_FALSE(bare.GetDemElevation(middle).IsKnown());
    // A map without a DEM leaves the range alone when not asked to reset it, and makes it unknown
    // when it is.
    bare.GetDemElevationRange(low, high, false);
    EXPECT_EQ(low.ValueOr(0), -3000000);
    bare.GetDemElevationRange(low, high, true);
    EXPECT_FALSE(low.IsKnown());
}

// A DEM at level 5 still opens and counts as present; the refusal comes only when its memory is
// set up for a resolution.
TEST(MapElevation, ADemWithoutMemoryForTheLevelIsBadData) {
    test::MapSet_t set;
    set.Add(L"00000100", test::OneSubdivision(), {{".DEM", FlatDem(5)}});
    mpl::Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
    ASSERT_TRUE(map.HaveDemData());
    EXPECT_EQ(MessageOf([&] { map.InitializeDem(24); }),
              L"Map: " + std::to_wstring(map.Id()) + L"\nDEM memory size: 0\nError code: 1\n");
}

TEST(MapElevation, AShadingBufferBeyondTheReadersLengthIsRefused) {
    test::MapSet_t set;
    set.Add(L"00000100", test::OneSubdivision(), {{".DEM", FlatDem(0)}});
    mpl::Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
    // The cache is only zeroed and the callbacks below are null, since the call is expected to be
    // refused before it needs them.
    mpl::DemTileCache_t cache{};
    // 0x05555556 × 48 is just past 2^32 entries; computed in 32 bits it would be 32.
    EXPECT_THROW(map.ShadeLayers(0x05555556, 1, map.Extents(), cache, nullptr, nullptr, nullptr), mpl::MapException_t);
}

}  // namespace

namespace {

TEST(MapSettings, TemporarySearchesPutTheSettingsBack) {
    for (bool contours : {false, true}) {
        test::MapSet_t set;
        MapModel_t model = Streets(false);
        model.typeLists = true;  // What the type-list questions read.
        // Changing one line's type to 0x21 is all that makes the map report elevation data, so
        // both answers are covered.
        if (contours) model.subdivisions[0].lines[1].type = 0x21;
        set.Add(L"00000100", model);
        mpl::Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
        geo::Box_t const box = map.Extents();
        // Both boxes and the line filter are given values first, so that a search which forgot to
        // restore them would show up below.
        map.BoundingBox(box);
        map.ExclusionaryBoundingBox(box);
        mpl::Filter_t const lines(1, 3, mpl::Filter_t::Exclusive);
        map.ValidLineTypes(lines);
        EXPECT_EQ(map.HaveElevationData(), contours);
        // Far from every line of the map: nothing near, so no link is asked for.
        EXPECT_EQ(map.GetLineId(5, geo::Position_t(geo::Semicircle_t(0), geo::Semicircle_t(0)), 0), 0xFFFFFFFF);
        EXPECT_EQ(map.BoundingBox(), box);
        EXPECT_TRUE(map.ExclusionaryBoundingBox().IsKnown());
        EXPECT_EQ(map.LineTypes().size(), lines.size());
        EXPECT_TRUE(map.LineTypes().exclusive());
        // Point types were never set, so they must still be empty after the searches.
        EXPECT_TRUE(map.PointTypes().empty());
        EXPECT_EQ(map.Resolution(), 24);
    }
}

}  // namespace

namespace {

// Passed to both callbacks as their user pointer: FetchOne reads the map from it and KeepRow adds
// the rows to it.
struct Shading_t {
    MDB_work_area_tag_type* map = nullptr;
    std::vector<std::vector<std::int32_t>> rows;
};

// Hands out the one open map as number 0. Any other number returns 3, and a result other than 0
// means failure.
int FetchOne(std::uint32_t number, MDB_bbox_type_tag const*, MDB_work_area_tag_type** wa, void* user) {
    if (number != 0) return 3;
    *wa = static_cast<Shading_t*>(user)->map;
    return 0;
}

int KeepRow(MDB_dem_shade_output_t const* output, void* user) {
    // The values are copied, so the kept rows do not depend on how long the output buffer lives.
    static_cast<Shading_t*>(user)->rows.emplace_back(output->values, output->values + output->columns);
    return 0;
}

TEST(MapElevation, ShadingHandsEveryRowOut) {
    test::DemModel_t dem;
    test::DemLayerModel_t layer = test::FlatLayerOver(MapModel_t{}.box);
    // The layer is copied here, so the changes below reach only the shading layer and the
    // elevation keeps its flat values.
    dem.elevation = {layer};
    layer.minimum = 0;
    layer.maximum = 255;
    layer.values.samples.assign(64, 77);
    dem.shading = {layer};
    test::MapSet_t set;
    set.Add(L"00000100", test::OneSubdivision(), {{".DEM", test::WriteDem(dem)}});
    mpl::Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
    mpl::DemTileCache_t cache{};
    // The cache must be initialised before shading and destroyed after it; the map only borrows
    // it.
    ASSERT_EQ(MDB_dem_cache_init(&cache, 4), 0);
    Shading_t shading{map.WorkArea(), {}};
    map.ShadeLayers(6, 4, map.Extents(), cache, KeepRow, FetchOne, &shading);
    MDB_dem_cache_destroy(&cache);
    // Four rows of six columns were asked for. Every shading sample is 77, so each value handed
    // out must be 77 wherever it falls.
    ASSERT_EQ(shading.rows.size(), 4u);
    for (auto const& row : shading.rows) EXPECT_EQ(row, std::vector<std::int32_t>(6, 77));
}

}  // namespace

namespace {

TEST(MapRoads, LinkHeadersInsideTheSectionAndBeyondIt) {
    test::NetFile_t net;
    // One road with label id 5 and length 80; the header reports the length in 1/256 units, 80 *
    // 256 = 20480.
    net.classic.push_back({.labels = {{.id = 5}}, .length = 80, .lines = {{0x0101}}});
    test::WrittenNet_t const written = test::WriteNet(net);
    test::MapSet_t set;
    set.Add(L"00000100", Streets(false), {{".NET", written.bytes}});
    mpl::Map_t const map(test::cProductA, set.Database(), L"00000100", L"");
    MDB_ulnk_hdr_type header{};
    map.GetLnkHdr(written.linkIds[0], false, header);
    EXPECT_EQ(header.lnk_id, written.linkIds[0]);
    EXPECT_EQ(header.lbl[0].lbl_id, 5u);
    EXPECT_EQ(header.lnk_len, 80 * 256);
    // Ids that the section cannot hold come from damaged data.
    for (std::uint32_t const beyond : {written.linkIds[0] + 0x10000u, 0x7FFFFFFFu}) {
        EXPECT_EQ(test::Raised<mpl::MdbException_t>([&] { map.GetLnkHdr(beyond, false, header); }).Status(), 1);
    }
    // 0xFFFFFFFF is what GetLineId returns when it finds nothing. Passing it on as a link id is a
    // caller's mistake, so it fails an assertion instead of throwing as bad data.
    EXPECT_FAILED_ASSERTION(map.GetLnkHdr(0xFFFFFFFF, false, header));
}

}  // namespace
