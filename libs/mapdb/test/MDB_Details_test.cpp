/*
 * Builds one small map in memory, opens it and checks what the point, label, exit service and
 * chart metadata calls give back for it. DetailsModel makes the map that the tests share: points 1
 * and 2 have details, point 3 has none and point 4 is an exit with a label of its own. Point reads
 * a point by number, and the record it fills, above all its details reference, is what the details
 * and label calls take next. Across these calls status 0 is success, 3 means there is nothing to
 * give and 1 a reference that cannot be followed.
 */
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "labels/MDB_Details.h"
#include "labels/MDB_GenericLabels.h"
#include "labels/MDB_Labels.h"

namespace {

using test::MapDetails_t;
using test::MapModel_t;

// Details, a point for each (the last without), exit services and chart metadata.
MapModel_t DetailsModel() {
    MapModel_t model = test::OneSubdivision();
    model.detailsShift = 1;
    MapDetails_t cafe;
    cafe.name = "Cafe";
    cafe.street = "Harbour\x1FQuay";
    cafe.city = 3;
    cafe.postcode = 2;
    cafe.brand = 77;
    cafe.houseNumber = "12a";
    cafe.trailing = "Unit 4";
    cafe.phone = "0123 456 789 012 345 678 901 234 567";  // Longer than the room: cut.
    // The second member packs three values: 0x12345 in the low bits, a flag at bit 22 and a code
    // from bit 23. It must read back as reference 0x12345, flag 1 and code 2.
    cafe.entryPoints = {{{100, 200}, 0x12345 | 1u << 22 | 2u << 23}, {{-5, -6}, 7}};
    MapDetails_t plain;
    plain.name = "Well";
    model.details = {cafe, plain};
    // The third member marks the last service of a run, so Fuel and Food form one run and Lodging
    // another.
    model.exitServices = {{"Fuel", {1, 2, 3}, false}, {"Food", {4, 5, 6}, true}, {"Lodging", {7, 8, 9}, true}};
    model.chartMetadata = {test::Hex("01 02 03 04 05"), test::Hex("aa bb cc dd ee")};
    // A point stores a reference to its details, known only once the details have been laid out.
    // The model is therefore written once just to obtain the references, which the points added
    // below carry into the real map. Set everything that could move the details before this call.
    std::vector<std::uint32_t> const references = test::WriteMap(model).detailsReferences;
    for (std::size_t i = 0; i < 3; ++i) {
        test::MapPoint_t point;
        point.type = 0x2A;
        if (i < references.size()) point.details = references[i];
        model.subdivisions[0].points.push_back(point);
    }
    test::MapPoint_t exit;
    exit.type = 0x21;
    exit.label = "JUNCTION 12";
    model.subdivisions[0].points.push_back(exit);
    return model;
}

MDB_upnt_type Point(test::OpenedMap_t& map, std::uint32_t number) {
    MDB_upnt_type point;
    // The upper half of the id is the subdivision and the lower half the point's number, counted
    // from 1: point 2 is 0x10002.
    point.values.point_id = 1 << 16 | number;
    EXPECT_EQ(MDB_get_pnt(map.wa, &point), 0);
    return point;
}

TEST(PointDetails, RecordsBrandsAndEntryPoints) {
    for (bool vmp : {false, true}) {
        test::OpenedMap_t map(DetailsModel(), vmp);
        ASSERT_EQ(map.status, 0);
        MDB_upnt_type cafe = Point(map, 1);
        MDB_upinfo_type details;
        ASSERT_EQ(MDB_get_pinfo(map.wa, &details, &cafe), 0);
        // The cafe belongs to no exit, and a reference that is absent reads as all ones.
        EXPECT_EQ(std::tie(details.name, details.street, details.city, details.postcode, details.brand, details.exit),
                  std::make_tuple(map.Label("Cafe"), map.Label("Harbour\x1FQuay"), 3u, 2u, 77u, 0xFFFFFFFFu));
        EXPECT_STREQ(details.house_number.data(), "12a");
        EXPECT_STREQ(details.trailing.data(), "Unit 4");
        // 31 characters are kept, which with the terminating zero make 32 bytes.
        EXPECT_STREQ(details.phone.data(), "0123 456 789 012 345 678 901 23");
        EXPECT_EQ(details.entry_points, 2);
        std::uint32_t brand = 0;
        ASSERT_EQ(MDB_get_brand_id(map.wa, &cafe, &brand), 0);
        EXPECT_EQ(brand, 77u);

        MDB_entry_pnt_sws_type state;
        // The walk over entry points starts from the details reference alone. The state then
        // carries the position, so the same object must go to each following call until 3 ends the
        // walk.
        state.details = cafe.values.details;
        ASSERT_EQ(MDB_get_1st_entry_point(map.wa, &state), 0);
        EXPECT_EQ(state.position_out, (scposn_type{100, 200}));
        EXPECT_EQ(std::tie(state.reference, state.flag, state.code),
                  std::make_tuple(0x12345u, std::uint8_t{1}, std::uint8_t{2}));
        ASSERT_EQ(MDB_get_nxt_entry_point(map.wa, &state), 0);
        EXPECT_EQ(state.position_out, (scposn_type{-5, -6}));
        EXPECT_EQ(MDB_get_nxt_entry_point(map.wa, &state), 3);

        MDB_upnt_type well = Point(map, 2);
        ASSERT_EQ(MDB_get_pinfo(map.wa, &details, &well), 0);
        EXPECT_EQ(details.name, map.Label("Well"));
        EXPECT_EQ(details.entry_points, 0);
        state.details = well.values.details;
        EXPECT_EQ(MDB_get_1st_entry_point(map.wa, &state), 3);

        MDB_upnt_type none = Point(map, 3);
        EXPECT_EQ(MDB_get_pinfo(map.wa, &details, &none), 3);
        ASSERT_EQ(MDB_get_brand_id(map.wa, &none, &brand), 0);
        EXPECT_EQ(brand, 0xFFFFFFFFu);
        none.values.details = 0x3FFFFF;  // Beyond the table.
        EXPECT_EQ(MDB_get_pinfo(map.wa, &details, &none), 1);
    }
}

TEST(PointLabels, FromTheRecordTheDetailsOrTheTypes) {
    test::OpenedMap_t map(DetailsModel());
    ASSERT_EQ(map.status, 0);
    // The point is taken by value because the label call may fill in the record it is given.
    // Option 0x800000 asks for bytes, which the char buffer needs.
    auto const label = [&](MDB_upnt_type point, std::uint32_t options) {
        char text[40];
        EXPECT_EQ(MDB_get_lbl_id(map.wa, &point, MDB_LBL_POINT, text, sizeof text, options | 0x800000), 0);
        return std::string(text);
    };
    EXPECT_EQ(label(Point(map, 1), 0), "Cafe");  // The details' name.
    EXPECT_EQ(label(Point(map, 4), 0), "EXIT JUNCTION 12");
    EXPECT_EQ(label(Point(map, 4), 0x800), "Exit Junction 12");
    EXPECT_EQ(label(Point(map, 3), 0), "");
    EXPECT_EQ(label(Point(map, 3), 0x8), mdb_get_generic_pnt_lbl(0x2A, 0, nullptr));
    // A record of nothing but its reference is read first; without a buffer only that.
    MDB_upnt_type unread;
    unread.values.point_id = 1 << 16 | 4;
    unread.values.label = unread.values.details = 0xFFFFFFFF;
    EXPECT_EQ(MDB_get_lbl_id(map.wa, &unread, MDB_LBL_POINT, nullptr, 0, 0), 0);
    EXPECT_EQ(unread.values.label, map.Label("JUNCTION 12"));
}

TEST(ExitServices, RunsUpToTheLastMark) {
    test::OpenedMap_t map(DetailsModel());
    ASSERT_EQ(map.status, 0);
    struct {
        std::uint32_t exit;
        int status;
        std::uint16_t count;
    } const cases[] = {{1, 0, 2}, {2, 0, 1}, {3, 0, 1}, {0, 3, 0}, {4, 3, 0}};
    for (auto const& c : cases) {
        // Starts at 9 so that the zero expected with status 3 must have been written by the call.
        std::uint16_t count = 9;
        EXPECT_EQ(MDB_get_n_exit_srvcs(map.wa, c.exit, &count), c.status) << c.exit;
        EXPECT_EQ(count, c.count) << c.exit;
    }
    MDB_ex_srvc_type service;
    service.index = 2;
    ASSERT_EQ(MDB_get_exit_srvc(map.wa, &service), 0);
    EXPECT_EQ(service.label, map.Label("Food"));
    EXPECT_EQ(service.bytes, (std::array<std::uint8_t, 3>{4, 5, 6}));
    EXPECT_EQ(service.last, 1);
}

TEST(ChartMetadata, RecordsAsTheyStand) {
    test::OpenedMap_t map(DetailsModel());
    ASSERT_EQ(map.status, 0);
    MDB_chart_meta_type record;
    record.index = 2;
    ASSERT_EQ(MDB_get_chart_metadata(map.wa, &record), 0);
    EXPECT_EQ(test::Bytes_t(record.bytes.begin(), record.bytes.begin() + record.size), test::Hex("aa bb cc dd ee"));
    record.index = 3;
    EXPECT_EQ(MDB_get_chart_metadata(map.wa, &record), 3);
}

TEST(PointDetails, AddressWithOptions) {
    test::OpenedMap_t map(DetailsModel());
    ASSERT_EQ(map.status, 0);
    MDB_upnt_type cafe = Point(map, 1);
    MDB_upinfo_type details;
    // The street label's options apply: 0x4 shows its suffix with a blank, 0x2 keeps the body.
    struct {
        // The street is stored as "Harbour", 0x1F, "Quay". With the suffix shown it has 12
        // characters, without it 7, while the house number and the trailing part keep their
        // lengths of 3 and 6.
        std::uint32_t options;
        std::string address;
        int street;
    } const cases[] = {{0x800004, "12a Harbour Quay Unit 4", 12}, {0x800002, "12a Harbour Unit 4", 7}};
    for (auto const& c : cases) {
        ASSERT_EQ(MDB_get_pinfo_with_opts(map.wa, &details, &cafe, c.options), 0);
        EXPECT_EQ(std::string(details.address.data()), c.address);
        EXPECT_EQ((std::vector<int>{details.house_length, details.street_length, details.trailing_length}),
                  (std::vector<int>{3, c.street, 6}));
    }
    // Wide without 0x800000.
    ASSERT_EQ(MDB_get_pinfo_with_opts(map.wa, &details, &cafe, 0x2), 0);
    // The text "12a Harbour Unit 4" has 18 characters and a terminating zero, at four bytes each.
    std::vector<std::uint32_t> wide(19);
    std::memcpy(wide.data(), details.address.data(), wide.size() * 4);
    EXPECT_EQ(wide, (std::vector<std::uint32_t>{'1', '2', 'a', ' ', 'H', 'a', 'r', 'b', 'o', 'u', 'r', ' ', 'U', 'n',
                                                'i', 't', ' ', '4', 0}));
    MDB_upnt_type well = Point(map, 2);
    // Details without any address part succeed with an empty address; a point without details
    // gives 3.
    ASSERT_EQ(MDB_get_pinfo_with_opts(map.wa, &details, &well, 0x800000), 0);
    EXPECT_EQ(details.address[0], 0);
    EXPECT_EQ(details.street_length, 0);
    MDB_upnt_type none = Point(map, 3);
    EXPECT_EQ(MDB_get_pinfo_with_opts(map.wa, &details, &none, 0), 3);
}

}  // namespace
