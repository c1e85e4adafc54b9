/*
 * Checks keys, names and text: how they compare, what bytes they are stored as and how older
 * versions are read. Expected bytes are written out in hex, so a change of field order or width
 * fails a test. A node with fixed, distinct values shows where each id ends up in a key.
 */
#include "MPV_AbstNode.h"
#include "VDB_Testing.h"

namespace vdb {
namespace {

struct Node_t : mpl::AbstNode_t {
    explicit Node_t(std::uint8_t byte) : maneuver(byte) {}

    std::uint32_t FeatureId() const override { return 1; }
    std::uint32_t FirstFeatureId() const override { return 2; }
    std::uint32_t SecondFeatureId() const override { return 3; }
    std::uint32_t LastFeatureId() const override { return 4; }
    std::uint16_t FeatureCode() const override { return 5; }
    // The top byte has to vanish, since 24 bits are kept.
    std::uint32_t IntersectionNumber() const override { return 0xffa1a2a3; }
    mpl::Maneuver_t Maneuver() const override { return maneuver; }
    // The low byte is exactly half, so this rounds up to 0x111214.
    mpl::Coordinate_t NodeCoordinate() const override { return {0x11121380}; }
    mpl::Coordinate_t JumpCoordinate() const override { return {-0x181}; }

    mpl::Maneuver_t maneuver;
};

TEST(Name, IgnoresCaseAndTrailingBlanksButNotAccents) {
    // Blanks at the end go, back to the tab, which stays, as does the blank in front.
    EXPECT_EQ(Name_t(L" Home\t  ").Str(), L" Home\t");
    EXPECT_EQ(Name_t(L"HOME  "), Name_t(L"home"));
    EXPECT_EQ(Name_t(L"  "), Name_t());
    EXPECT_TRUE(Name_t(L"a") < Name_t(L"Á") && Name_t(L"Á") < Name_t(L"B") && Name_t() < Name_t(L"a"));
}

TEST(WaypointId, OnlyTheOldStyleOrderLooksBeyondTheName) {
    EXPECT_EQ(User(L"A"), MapPoint(L"a"));
    EXPECT_TRUE(WaypointId_t::UserWaypointId(Node(L"A")).OldStyleEquals(User(L"a")));

    // Each is larger than the one before it in an earlier field, and smaller in a later one.
    Name_t const a(L"A");
    // Neighbours test one step each: the second entry wins by its last id, the third by its code
    // although its last id is smaller. Country codes are compared with case, so Z comes before a.
    WaypointId_t const rising[] = {{a, {}, L"", 0, 0, {{}}, 0, 1},
                                   {a, {}, L"", 0, 0, {{}}, 0, 2},
                                   {a, {}, L"", 0, 0, {{}}, 1, 0},
                                   {a, {}, L"", 0, 0, {}, 0, 0},
                                   {a, {}, L"", 0, 1, {{}}, 0, 0},
                                   {a, {}, L"", 1, 0, {{}}, 0, 0},
                                   {a, {}, L"Z", 0, 0, {}, 0, 0},
                                   {a, {}, L"a", 0, 0, {{}}, 0, 0},
                                   MapPoint(L"A"),
                                   User(L"B")};
    for (std::size_t i = 1; i < std::size(rising); ++i) {
        EXPECT_TRUE(rising[i - 1].OldStyleless_than(rising[i]) && !rising[i].OldStyleEquals(rising[i - 1])) << i;
    }
}

TEST(WaypointId, PacksARouteNodeByItsTurn) {
    // In the first case 1f and 22 are followed by a1 11, the high bytes of the intersection number
    // and the place, then by the low words a3 a2 and 14 12. Turns 54 and 17 leave the map or road,
    // so their place is zero.
    struct {
        std::uint8_t maneuver;
        char const* type;
        char const* extendedId;
    } const cases[] = {
        {0x22, "0a", "1f 22 a1 11 a3 a2 14 12"}, {0x54, "0c", "21 54 ff 00 fe ff 00 00"},
        {0x15, "0c", "21 15 ff 11 fe ff 14 12"}, {0x16, "0c", "21 16 ff 11 fe ff 14 12"},
        {0x17, "0c", "21 17 ff 00 fe ff 00 00"},
    };
    for (auto const& [maneuver, type, extendedId] : cases) {
        WaypointId_t const id{Node_t(maneuver)};
        EXPECT_TRUE(id.IsRouteNode());
        ExpectStoredAs(id,
                       Hex("00") + Hex(type) + Hex("00*3 00 02 00*3 03 00*3") + Hex(extendedId) + Hex("05 00 04 00*3"));
    }
    Path_t const leg(Node_t(0), {At(0, 0)});
    EXPECT_EQ(std::tuple(leg.type, leg.featureId, leg.legValueA, leg.legValueB),
              std::tuple(Path_t::Type_t::Road, 1U, 2U, 5));
}

TEST(WaypointId, OldVersionsHaveFewerFields) {
    // Version 100 has a one-byte code, 101 a two-byte one and 103 the last id as well. In 102 the
    // 7 moves to the last id for 1f but stays for 20, which does not mark a route node.
    struct {
        doc::Version_t version;
        char const* tail;
        std::tuple<std::uint32_t, int, std::uint32_t> secondCodeLast;
    } const cases[] = {
        {100, "1f 00*7 85", {7, 0x85, gcUnknownFeatureId}},     {101, "1f 00*7 85 01", {7, 0x185, gcUnknownFeatureId}},
        {102, "1f 00*7 85 01", {gcUnknownFeatureId, 0x185, 7}}, {102, "20 00*7 85 01", {7, 0x185, gcUnknownFeatureId}},
        {103, "1f 00*7 85 01 09 00*3", {7, 0x185, 9}},
    };
    for (auto const& [version, tail, expected] : cases) {
        WaypointId_t id;
        ASSERT_TRUE(ReadInto(id, Hex("'A ' 00 01 00*3 'ED' 00 06 00*3 07 00*3") + Hex(tail), Version(version)));
        EXPECT_EQ(id.String() + id.type.String() + id.countryCode, L"Waypoint: AAirportED");
        EXPECT_EQ(std::tuple(id.secondFeatureId, id.featureCode, id.lastFeatureId), expected);
    }
}

TEST(ExtFeatureId, IsEightBytesOnAPlainStream) {
    bin::stringstream stream;
    stream << ExtFeatureId_t{{1, 2, 3, 4, 5, 6, 7, 8}} << std::uint8_t{9};
    EXPECT_EQ(stream.bytes(), Hex("01 02 03 04 05 06 07 08 09"));
    ExtFeatureId_t id;
    EXPECT_TRUE(stream >> id);
    // One byte is left for the second read, which fails and leaves the id as it was.
    EXPECT_FALSE(stream >> id);
    EXPECT_EQ(id, (ExtFeatureId_t{{1, 2, 3, 4, 5, 6, 7, 8}}));
}

TEST(Countries, EveryCodeHasItsNameInOrder) {
    std::uint32_t index = 0;
    for (auto const& country : WaypointId_t::Countries()) EXPECT_EQ(country.first, CountryCode(index++));
    EXPECT_EQ(index, 250U);
    EXPECT_EQ(CountryCode(149), L"P ");
    EXPECT_EQ(WaypointId_t::Countries().at(L"FG"), L"Equitorial Guinea");
    EXPECT_FAILED_ASSERTION(CountryCode(250));
}

TEST(String, IsUtf8FromVersion109AndSurvivesACut) {
    ExpectStoredAs(String_t(L"é"), Hex("e9 00"), Version(108));
    ExpectStoredAs(String_t(L"é"), Hex("c3 a9 00"), Version(109));
    ExpectStoredAs(OptionalString_t(L"é"), Hex("01 c3 a9 00"));
    ExpectStoredAs(OptionalString_t(), Hex("00"));
    // Here an empty text follows the flag even though there is no value.
    ExpectStoredAs(OptionalString_t(), Hex("00 00"), Version(109, 101));

    String_t text = L"kept";
    // The ending zero is missing, so the read fails and the old text stays.
    EXPECT_FALSE(ReadInto(text, Hex("'cut'")));
    EXPECT_EQ(text, L"kept");
}

}  // namespace
}  // namespace vdb
