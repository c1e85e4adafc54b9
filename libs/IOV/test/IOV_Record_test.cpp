#include <cmath>
#include <sstream>

#include "IOA_Exception.h"
#include "IOL_Exception.h"
#include "IOV_Category.h"
#include "IOV_Exception.h"
#include "IOV_Route.h"
#include "IOV_Track.h"
#include "IOV_Waypoint.h"
#include "Test_Bytes.h"
#include "Test_Expect.h"
#include "Test_Home.h"
#include "VDB_CategoryNames.h"

namespace iov {
namespace {

using test::Bytes_t;
using test::Hex;
using Type_t = vdb::WaypointType_t;

constexpr std::uint16_t cD109B = 1109;  // D109 on a receiver that calculates routes.

// One of everything, with a different value in each field.
struct Data_t {
    explicit Data_t(Type_t type = Type_t::User) {
        key = {vdb::Name_t(L"my wpt 7"), type, L"us", 0x11, 0x22, {{1, 2, 3, 4, 5, 6, 7, 8}}, 0x33, 0x44};
        waypoint = vdb::Waypoint_t(point.position, L"Hut", 4.0, vdb::DisplayMode_t{2}, vdb::Color_t{11},
                                   vdb::Symbol_t{37}, L"Ada", L"ks", L"Field", 5, 2.0, L"Elm", L"Oak");
        waypoint.timeSpan = glo::TimeSpan_t(2.5);
        waypoint.temperature = point.temperature;
        waypoint.time = point.time;
        waypoint.categories = 0x8001;
        leg.type = vdb::Path_t::Type_t::Other;
        leg.direction = vdb::Path_t::Direction_t::Forward;
        leg.legValueB = 3;
        leg.legValueA = 4;
        leg.featureId = 5;
        leg.extFeatureId = key.extFeatureId;
        leg.name = L"Ab";
        track.color = vdb::Color_t::Last;
    }

    vdb::Trackpoint_t point = {{0x01020304, -2, 100.5}, glo::Time_t(1990, 1, 1, 0, 0, 0), 2.0, -8.0};
    vdb::WaypointId_t key;
    vdb::Waypoint_t waypoint;
    vdb::Path_t leg;
    vdb::Track_t track;
};

// Writes down the fields that differ from their defaults.
class Text_t {
public:
    template <class T>
    Text_t& operator()(char const* label, T const& value, std::type_identity_t<T> const& usual = {}) {
        if (value != usual) Put(mOut << ' ' << label << '=', value);
        return *this;
    }

    Text_t& operator()(geo::Position_t const& position) {
        bool const isHere = position.Lat() == 0x01020304 && position.Lon() == -2;
        return (*this)("elsewhere", !isHere)("alt", position.Alt());
    }

    operator std::string() const { return mOut.str().erase(0, 1); }

private:
    template <class T>
    static void Put(std::ostream& out, T const& value) {
        if constexpr (requires { value.IsKnown(); }) {
            Put(out, value.Value());
        } else if constexpr (std::is_same_v<T, glo::Time_t>) {
            out << value.Seconds();
        } else if constexpr (std::is_same_v<T, vdb::ExtFeatureId_t>) {
            for (int const byte : value.bytes) out << byte;
        } else if constexpr (std::is_base_of_v<std::wstring, T>) {
            out << glo::string(value, win::Utf8Encoding());
        } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
            out << static_cast<std::int64_t>(value);
        } else {
            out << value;
        }
    }

    std::ostringstream mOut;
};

std::string Describe(vdb::Path_t const& leg, Text_t&& text = {}) {
    text("leg", leg.type, vdb::Path_t::Type_t::Direct)("direction", leg.direction)("b", leg.legValueB);
    return text("a", leg.legValueA)("id", leg.featureId, ~0U)("ext", leg.extFeatureId)("name", leg.name);
}

std::string Describe(Waypoint_t const& record) {
    std::string name = "stale";
    auto [point, key, waypoint, leg, track] = Data_t(Type_t::Vor);
    record.ProduceVdbWaypoint(name, key, waypoint);
    record.ProduceVdbPath(leg);

    Text_t text;
    text("name", name)("key", key.name.Str())("type", key.type.Value())(waypoint.position);
    text("text", waypoint.Description())("prox", waypoint.proximity)("symbol", waypoint.symbol, vdb::Symbol_t{141});
    text("mode", waypoint.displayMode, vdb::DisplayMode_t{1})("color", waypoint.color)("depth", waypoint.depth);
    text("facility", waypoint.facility)("city", waypoint.city)("state", waypoint.state)("country", key.countryCode);
    text("address", waypoint.address)("cross", waypoint.crossRoad)("code", key.featureCode);
    text("high", waypoint.featureCodeHigh)("first", key.firstFeatureId)("second", key.secondFeatureId, ~0U);
    text("last", key.lastFeatureId, ~0U)("ext", key.extFeatureId)("span", waypoint.timeSpan.Seconds());
    text("temp", waypoint.temperature)("time", waypoint.time)("categories", waypoint.categories.to_ulong());
    return Describe(leg, std::move(text("ambiguous", !record.IsUniquenessGuaranteed())));
}

// A record of any role.
struct Record_t {
    explicit Record_t(std::uint16_t number) {
        ioa::Protocol_t const type = {'D', number == cD109B ? std::uint16_t{109} : number};
        if (number == 120) {
            packet = std::make_unique<D120WptCat_t>();
        } else if (number >= 200 && number < 300) {
            number == 210 ? packet = MakeRouteLink(type) : packet = MakeRouteHeader(type);
        } else if (number >= 300 && number < 400) {
            number < 310 ? packet = MakeTrackPoint(type) : packet = MakeTrackHeader(type);
        } else {
            packet = MakeWaypoint(type, {'A', 100}, ioa::Protocols_t(number == cD109B ? "A904" : ""));
        }
    }

    template <class Role>
    Role* As() const {
        return dynamic_cast<Role*>(packet.get());
    }

    Bytes_t Sent(Data_t const& data) const {
        if (auto* record = As<Waypoint_t>()) record->AcceptVdbWaypoint(data.key, data.waypoint);
        if (auto* record = As<D120WptCat_t>()) record->AcceptWaypointCategoryName(L"Seventeen letters");
        if (auto* record = As<RouteHeader_t>()) record->AcceptVdbRouteId({data.key.name, false}, 9);
        if (auto* record = As<RteLink_t>()) record->AcceptVdbPath(data.leg);
        if (auto* record = As<TrackPoint_t>()) record->AcceptVdbTrackPoint(data.point, true);
        if (auto* record = As<TrackHeader_t>()) record->AcceptVdbTrack(vdb::TrackId_t(data.key.name), data.track);
        return packet->ProduceFrame().Payload();
    }

    std::string Received(Bytes_t const& bytes) const {
        packet->AcceptFrame(iol::Frame_t(packet->Id(), bytes));
        Data_t data;
        std::string name = "stale";
        bool flag = true;
        if (auto* record = As<Waypoint_t>()) return Describe(*record);
        if (auto* record = As<RteLink_t>()) return record->ProduceVdbPath(data.leg), Describe(data.leg);
        if (vdb::RouteId_t key; auto* record = As<RouteHeader_t>()) {
            record->ProduceVdbRouteId(name, key, flag);
            return Text_t()("name", name)("auto", key.autoName)("active", flag);
        }
        if (auto& point = data.point; auto* record = As<TrackPoint_t>()) {
            record->ProduceVdbTrackPoint(point, flag);
            return Text_t()(point.position)("time", point.time)("depth", point.depth)("temp", point.temperature)("new",
                                                                                                                 flag);
        }
        if (vdb::TrackId_t key; auto* record = As<TrackHeader_t>()) {
            record->ProduceVdbTrack(name, key, data.track);
            return Text_t()("name", name)("hidden", !data.track.display)("color", data.track.color);
        }
        As<D120WptCat_t>()->ProduceWaypointCategoryName(2);
        return Text_t()("name", vdb::WaypointCategoryNames().CategoryNames()[2]);
    }

    std::unique_ptr<iol::Packet_t> packet;
};

std::string const cPosition = " 04 03 02 01 fe ff ff ff ";
std::string const cTime = " 80 51 01 00 ";  // A day after the epoch.
std::string const cAltitude = " 00 00 c9 42 ";
std::string const cDepth = " 00 00 00 40 ";
std::string const cProximity = " 00 00 80 40 ";
std::string const cTemperature = " 00 00 00 c1 ";
std::string const cUnknown = " 51 59 04 69 ";
std::string const cAfterIdent = cPosition + "00*4 'HUT' 20*37 ";
std::string const cD100 = "'MYWPT7'" + cAfterIdent;
std::string const cPlace = " 'FIELD' 20*25 'ADA' 20*21 'KS' ";
std::string const cD151 = cD100 + cProximity + cPlace + "64 00 'US' 00 ";
std::string const cD105 = cPosition + "96 00 'MY WPT 7' 00 ";
std::string const cNoFeature = " 00*6 ff*12 ";
std::string const cExt = " 01 02 03 04 05 06 07 08 ";
std::string const cD108Middle = cPosition + cAltitude + cDepth + cProximity + "'KSUS' ";
std::string const cD110Middle = cD108Middle + "03 00*3" + cTemperature + cTime + "01 80 ";
std::string const cAirport = "facility=FIELD city=ADA state=KS country=US";
std::string const cLooks = "prox=4 symbol=37 mode=2 color=11 depth=2 ";

struct Pin_t {
    std::uint16_t number;
    std::uint16_t packetId;
    std::string bytes;
    std::string received;
    Type_t type = Type_t::User;
};

Pin_t const cPins[] = {
    {100, 35, cD100, "name=MYWPT7 text=HUT"},
    {101, 35, cD100 + cProximity + "96", "name=MYWPT7 text=HUT prox=4 symbol=37"},
    {102, 35, cD100 + cProximity + "96 00", "name=MYWPT7 text=HUT prox=4 symbol=37"},
    {103, 35, cD100 + "05 02", "name=MYWPT7 text=HUT symbol=37 mode=2"},
    {104, 35, "'MY WPT'" + cAfterIdent + cProximity + "96 00 05", "name=MY WPT text=HUT prox=4 symbol=37 mode=2"},
    {105, 35, cD105, "name=MY WPT 7 symbol=37"},
    {106, 35, "00 ff*4 00 00 ff ff*4 00 00" + cD105 + "00", "name=MY WPT 7 symbol=37"},
    {107, 35, cD100 + "05 02" + cProximity + "02", "name=MYWPT7 text=HUT prox=4 symbol=37 mode=2 color=11"},
    {108, 35, "00 0a 02 60 96 00" + cNoFeature + cD108Middle + "'my wpt 7' 00 'Hut' 00 00 00 00 00",
     "name=my wpt 7 alt=100.5 text=Hut " + cLooks + "state=KS country=US"},
    {108, 35, "83 0a 02 60 96 00 33 05 11 00*3 22 00*3" + cExt + cD108Middle + "'my wpt 7' 00 00 00 00 'Elm' 00 00",
     "name=my wpt 7 type=11 alt=100.5 " + cLooks +
         "state=KS country=US address=Elm code=51 high=5 first=17 second=34 ext=12345678",
     Type_t::MapAddress},
    {109, 35, "01 82 4a 70 96 00 33 28 11 00*3 22 00*3" + cExt + cD108Middle + "03 00*3 'my wpt 7' 00*5 'Oak' 00",
     "name=my wpt 7 type=10 alt=100.5 " + cLooks +
         "state=KS country=US cross=Oak code=51 high=5 first=17 second=34 ext=12345678",
     Type_t::MapIntersection},
    {cD109B, 35, "01 00 4a 70 96 00 00*6 44 00*3 ff*8" + cD108Middle + "03 00*3 'my wpt 7' 00 'Hut' 00*5",
     "name=my wpt 7 alt=100.5 text=Hut " + cLooks + "state=KS country=US last=68"},
    {110, 35, "01 40 4a 80 96 00" + cNoFeature + cD110Middle + "'my wpt 7' 00 00 'Field' 00 'Ada' 00 00 00",
     "name=my wpt 7 type=1 alt=100.5 " + cLooks +
         "facility=Field city=Ada state=KS country=US temp=-8 time=631152000 categories=32769",
     Type_t::Airport},
    {110, 35, "01 80 4a 80 96 00 33 28 11 00*3 44 00*3" + cExt + cD110Middle + "'my wpt 7' 00*6",
     "name=my wpt 7 type=8 alt=100.5 " + cLooks +
         "state=KS country=US code=51 high=5 first=17 last=68 ext=12345678 temp=-8 time=631152000 categories=32769",
     Type_t::MapPoint},
    {120, 152, "'Seventeen letters' 00", "name=Seventeen letter"},
    {150, 35, "'MY WPT' 'US' 00" + cPosition + "64 00 'ADA' 20*21 'KS' 'FIELD' 20*25 'HUT' 20*37",
     "name=MY WPT type=1 alt=100 text=HUT " + cAirport, Type_t::Airport},
    {150, 35, "'MY WPT' 'US' 04" + cPosition + "64 00 'ADA' 20*21 'KS' 'FIELD' 20*25 'HUT' 20*37",
     "name=MY WPT text=HUT"},
    {151, 35, cD151 + "00", "name=MYWPT7 type=1 alt=100 text=HUT prox=4 " + cAirport, Type_t::Airport},
    {151, 35, cD100 + cProximity + "20*56 00 00 20 20 00 02", "name=MYWPT7 text=HUT prox=4", Type_t::MapPoint},
    {152, 35, cD100 + cProximity + cPlace + "00 00 'US' 00 02", "name=MYWPT7 type=3 text=HUT prox=4 " + cAirport,
     Type_t::Ndb},
    {154, 35, cD151 + "00 96 00", "name=MYWPT7 type=1 alt=100 text=HUT prox=4 symbol=37 " + cAirport, Type_t::Airport},
    {155, 35, "'MY WPT'" + cAfterIdent + cProximity + cPlace + "64 00 'US' 00 00 96 00 05",
     "name=MY WPT type=1 alt=100 text=HUT prox=4 symbol=37 mode=2 " + cAirport, Type_t::Airport},
    {200, 29, "09", "auto=1"},
    {201, 29, "09 'MY WPT 7' 20*12", "name=MY WPT 7"},
    {202, 29, "'MY WPT 7' 00", "name=MY WPT 7"},
    {210, 98, "02 00 01 03 04 00*3 05 00*3" + cExt + "'Ab' 00", "leg=2 direction=1 b=3 a=4 id=5 ext=12345678 name=Ab"},
    {300, 34, cPosition + cTime + "01", "time=631152000 new=1"},
    {301, 34, cPosition + cTime + cAltitude + cDepth + "01", "alt=100.5 time=631152000 depth=2 new=1"},
    {302, 34, cPosition + cTime + cAltitude + cDepth + cTemperature + "01",
     "alt=100.5 time=631152000 depth=2 temp=-8 new=1"},
    {303, 34, cPosition + cTime + cAltitude + "00", "alt=100.5 time=631152000"},
    {304, 34, cPosition + cTime + cAltitude + cUnknown + "00 ff 00", "alt=100.5 time=631152000"},
    {310, 99, "01 ff 'my wpt 7' 00", "name=my wpt 7"},
    {311, 99, "00 00", "name=0"},
    {312, 99, "01 10 'my wpt 7' 00", "name=my wpt 7 color=17"},
    {400, 35, cD100 + cProximity, "name=MYWPT7 text=HUT prox=4"},
    {403, 35, cD100 + "05 02" + cProximity, "name=MYWPT7 text=HUT prox=4 symbol=37 mode=2"},
};

// The first pinned bytes of a record, with some of them replaced.
Bytes_t Patched(std::uint16_t number, std::size_t offset, std::string const& patch) {
    Bytes_t bytes = Hex(std::ranges::find(cPins, number, &Pin_t::number)->bytes);
    for (std::uint8_t const byte : Hex(patch)) bytes.at(offset++) = byte;
    return bytes;
}

TEST(Record, EachTypeHasItsBytesInBothDirections) {
    for (auto const& [number, packetId, bytes, received, type] : cPins) {
        SCOPED_TRACE(number);
        EXPECT_EQ(Record_t(number).packet->Id(), packetId);
        EXPECT_EQ(Record_t(number).Sent(Data_t(type)), Hex(bytes));
        EXPECT_EQ(Record_t(number).Received(Hex(bytes)), received);
        EXPECT_EQ(Record_t(number).Received(Hex(bytes + " ee*300")), received);
    }
}

TEST(Record, AShortOneIsABadFrameAndAScrambledOneDoesNoHarm) {
    for (Pin_t const& pin : cPins) {
        Record_t const record(pin.number);
        Bytes_t const whole = Hex(pin.bytes);
        test::ForEachDamaged(whole, 60, [&](Bytes_t const& bytes) {
            try {
                record.Received(bytes);
                EXPECT_GE(bytes.size(), whole.size()) << pin.number;
            } catch (iol::BadFrame_t const&) {
            } catch (glo::Exception_t const& error) {
                EXPECT_EQ(bytes.size(), whole.size()) << pin.number;
                EXPECT_TRUE(typeid(error) == typeid(InvalidUserData_t) || typeid(error) == typeid(WaypointLocked_t) ||
                            typeid(error) == typeid(TrackPositionUnknown_t));
            }
        });
    }
}

struct Patch_t {
    std::uint16_t number;
    std::size_t offset;
    std::string bytes;
    char const* expected = "";
};

TEST(Record, ReceivedFieldsAreReadByTheirRules) {
    Patch_t const cases[] = {
        {104, 0, "'ab' 00 00 'CD'", "name=abCD text"},
        {104, 0, "'AB____'", "name=AB text"},
        {104, 0, "'AB_ _ '", "name=AB_  text"},
        {100, 0, "' A B C'", "name=ABC text"},
        {100, 6, "00 00 00 40", "elsewhere=1"},
        {101, 58, "00*4 c8", "prox=0 symbol=18"},
        {106, 0, "82 00*6 a3", "type=8 symbol=37 code=41 leg=1 direction=2"},
        {106, 0, "94 00*6 a6", "type=10 symbol=37 leg=2 direction=1"},
        {108, 0, "ff ff 00 00", "7 alt=100.5 text=Hut prox=4 symbol=37 depth"},
        {108, 32, "00 00 c0 7f" + cUnknown + cUnknown, "alt=nan text=Hut symbol=37 mode=2 color=11 state"},
        {109, 2, "9f 7c 14 00 ff ff", "symbol=18 depth=2 state=KS country=US cross=Oak code=2047 high=31"},
        {110, 1, "ff ff", "7 alt=100.5 prox=4 symbol=37 color=1 "},
        {110, 56, "ff ff ff 7f", "temp=-8 categories"},
        {151, 18, "20*3", "text=FIELD"},
        {151, 123, "02", "name=MYWPT7 text=HUT prox=4"},
        {154, 123, "05", "US ambiguous=1"},
        {154, 123, "08", "symbol=37 ambiguous=1"},
        {201, 0, "00 20*20", "auto=1 active=1"},
        {210, 0, "ff 00", "direction=1"},
        {300, 8, "00*4 07", "new=1"},
        {310, 0, "00 03 00", "name=Track hidden=1 color=4"},
        {311, 0, "07 01", "name=263"},
    };
    for (auto const& [number, offset, bytes, expected] : cases) {
        EXPECT_THAT(Record_t(number).Received(Patched(number, offset, bytes)), testing::HasSubstr(expected)) << number;
    }
    EXPECT_EQ(Record_t(210).Received(Hex("ff 00 00*6 ff*12 00")), "");
    EXPECT_EQ(Record_t(312).Received(Hex("01 1f 'a' 00")), "name=a");
    EXPECT_EQ(Record_t(106).Received(Hex("00 00*6 ff 00*6" + cPosition + "5c 20 'a'*64 00")),
              "name=" + std::string(64, 'a'));
}

template <class Error>
void ExpectRefused(std::initializer_list<Patch_t> cases) {
    for (Patch_t const& each : cases) {
        EXPECT_THROW(Record_t(each.number).Received(Patched(each.number, each.offset, each.bytes)), Error)
            << each.number << " at " << each.offset;
    }
}

TEST(Record, AFieldOutOfRangeRaisesItsError) {
    ExpectRefused<iol::BadFrame_t>({{103, 58, "10"},
                                    {104, 64, "02"},
                                    {106, 0, "95"},
                                    {106, 0, "ff"},
                                    {106, 7, "a8"},
                                    {107, 64, "04"},
                                    {108, 0, "01"},
                                    {108, 1, "10"},
                                    {109, 0, "02"},
                                    {109, 2, "7f"},
                                    {109, 3, "60"},
                                    {110, 0, "00"},
                                    {110, 3, "81"},
                                    {150, 8, "07"},
                                    {154, 123, "0a"},
                                    {155, 123, "05 00 00 02"},
                                    {210, 0, "00 01"},
                                    {210, 2, "03"},
                                    {310, 1, "1f"}});
    ExpectRefused<WaypointLocked_t>({{151, 123, "03"}, {152, 123, "05"}, {154, 123, "09"}, {155, 123, "05"}});
    ExpectRefused<InvalidUserData_t>({{100, 6, "01 00 00 40"}, {110, 24, "ff ff ff bf"}, {301, 0, "ff ff ff 7f"}});
    ExpectRefused<TrackPositionUnknown_t>({{303, 0, "ff ff ff 7f"}, {304, 0, "ff ff ff 7f"}});
    EXPECT_THROW(MakeRouteHeader({'D', 201})->AcceptVdbRouteId({}, 256), glo::OutOfRange_t);
}

void ExpectSent(std::uint16_t number, Data_t const& data, std::size_t offset, std::string const& expected) {
    Bytes_t sent = Record_t(number).Sent(data);
    sent.erase(sent.begin(), sent.begin() + offset);
    sent.resize(std::min(sent.size(), Hex(expected).size()));
    EXPECT_EQ(sent, Hex(expected)) << number << " at " << offset;
}

TEST(Record, WhatIsUnknownOrDoesNotFitIsSentByItsRule) {
    Data_t data;
    data.point = {.time = glo::Time_t(1989, 12, 30, 23, 59, 59)};
    data.waypoint = {};
    data.waypoint.time = data.point.time;
    data.waypoint.timeSpan = glo::TimeSpan_t(-1);
    data.leg.legValueB = 256;
    ExpectSent(101, data, 58, "00*4 12");
    ExpectSent(110, data, 32, cUnknown + cUnknown + cUnknown + "'  US' 00*4" + cUnknown + "ff*4");
    ExpectSent(210, data, 0, "03 00 00*6 ff*12 00");
    ExpectSent(302, data, 8, "00*4" + cUnknown + cUnknown + cUnknown);

    data = Data_t(Type_t::MapLine);
    data.key.featureCode = 300;
    data.waypoint.timeSpan = glo::TimeSpan_t(1e12);
    ExpectSent(106, data, 0, "ff");
    ExpectSent(108, data, 0, "00 0a 02 60 96 00" + cNoFeature);
    ExpectSent(109, data, 48, "ff*4");

    data = Data_t(Type_t::Airport);
    for (auto const& [metres, bytes] :
         {std::pair(1234.9, "d2 04"), {-0.5, "00 00"}, {4e4, "ff 7f"}, {-1e30, "00 80"}, {NAN, "00 00"}}) {
        data.waypoint.position.Alt(metres);
        ExpectSent(150, data, 17, bytes);
        ExpectSent(152, data, 118, bytes);
    }
}

TEST(Record, LongTextsAreCut) {
    Data_t data;
    std::wstring const text(70, L'a');
    data.key.name = vdb::Name_t(text);
    data.waypoint.Description(text);
    data.waypoint.facility = data.waypoint.city = data.waypoint.address = data.waypoint.crossRoad = text;
    ExpectSent(103, data, 18, "'A'*40 05");
    ExpectSent(105, data, 10, "'A'*63 00");
    ExpectSent(202, data, 0, "'A'*63 00");
    ExpectSent(310, data, 2, "'a'*70 00");
    for (auto const& [type, texts] : {std::pair(Type_t::User, "'a'*50 00*5"),
                                      {Type_t::Vor, "00 'a'*30 00 'a'*24 00*3"},
                                      {Type_t::MapAddress, "00*3 'a'*50 00 00"},
                                      {Type_t::MapIntersection, "00*4 'a'*50 00"}}) {
        data.key.type = type;
        ExpectSent(108, data, 48, std::string("'a'*50 00 ") + texts);
    }
}

TEST(Record, NoCutSplitsACharacter) {
    test::InFreshProcess([] {
        test::ScopedEnv_t const language("LANG", "ja_JP");
        Data_t data;
        data.key.name = vdb::Name_t(L"a" + std::wstring(40, L'表'));
        ExpectSent(100, data, 0, "'A' 95 5c 95 5c 20");
        ExpectSent(108, data, 48 + 47, "95 5c 00 'Hut'");
        data.key.name = vdb::Name_t(std::wstring(40, L'表'));
        ExpectSent(202, data, 60, "95 5c 00");
    });
}

}  // namespace
}  // namespace iov
