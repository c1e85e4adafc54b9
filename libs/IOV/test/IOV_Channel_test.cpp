/*
 * Runs whole transfers between a database and a simulated receiver and compares what arrives.
 * Rig_t joins the two: its constructor sets the capability list, AddSomeOfEach fills the database
 * ours, SendAll writes it to the receiver's memory, and GetAll reads that memory into a second
 * database, got. Tests make this round trip, or put packets into memory by hand and read them back
 * as the short text of Got. Progress_t records the phases and can cancel at a chosen update. The
 * helpers from Position to Point build raw packets, with latitudes as small whole numbers.
 */
#include "IOA_Exception.h"
#include "IOA_VftpPackets.h"
#include "IOV_Channel.h"
#include "IOV_Exception.h"
#include "Test_Expect.h"
#include "Test_Home.h"
#include "Test_UserData.h"
#include "Test_WithReceiver.h"
#include "VDB_CategoryNames.h"
#include "VDB_Database.h"

namespace iov {
namespace {

using test::Bytes_t;
using test::Hex;
using test::LittleEndian;
using test::Packets_t;
using test::operator+;
using Packet_t = test::Receiver_t::Packet_t;
using Type_t = vdb::WaypointType_t;
using DataType_t = InvalidUserData_t::DataType_t;
using enum test::UserData_t::Command_t;

constexpr std::int32_t cStep = 1 << 16;  // Tests count latitudes in these.
// Times cStep this gives 0x7fff0000, which still fits in 32 bits but is no valid latitude. D108
// and D300 records with it are refused, while D303 passes over the point.
constexpr std::int32_t cNowhere = 0x7fff;
Packet_t const cAbort = {10, Hex("00 00")};

// Notes its pauses, and takes none.
struct RestlessChannel_t : Channel_t {
    using Channel_t::Channel_t;
    void DelayForUnit() override { ++pauses; }

    int pauses = 0;
};

// Keeps "PHASE:COMPLETED/TOTAL" for each phase, and cancels at an update if it is told to.
struct Progress_t : ioa::Progress_t {
    void Update() const override {
        // The count goes up after the comparison, so a cancelAt of 0 stops the first update, and
        // -1 stops none. A cancelled update leaves no trace in phases.
        if (updates++ == cancelAt) throw glo::Terminate_t();
        phases[static_cast<int>(Phase())] = std::to_string(Completed()) + '/' + std::to_string(Total());
    }

    std::string Phases() const {
        std::string text;
        // Emptying the map makes a second call report just what has happened since the first. The
        // text is sorted by phase number, not by time.
        for (auto const& [phase, state] : std::exchange(phases, {})) text += std::to_string(phase) + ':' + state + ' ';
        return text;
    }

    int cancelAt = -1;
    mutable int updates = 0;
    mutable std::map<int, std::string> phases;
};

vdb::WaypointId_t Key(std::wstring const& name, Type_t type = {}) {
    return vdb::WaypointId_t(vdb::Name_t(name), type);
}

struct Rig_t : test::WithReceiver_t {
    explicit Rig_t(std::string const& capabilities, char const* commands = "A010 ") {
        // The list is set before Link() and the channel come to life. What the receiver got during
        // the start is then thrown away, so that tests see the packets of their transfers alone.
        receiver.capabilities = commands + capabilities;
        channel.emplace(Link());
        receiver.TakeReceived();
    }

    void AddWaypoint(vdb::WaypointId_t const& key, int lat, glo::Optional_t<double> proximity = {}) {
        ours.wpt_insert(key, vdb::Waypoint_t({lat * cStep, 0}, {}, proximity));
    }

    void AddRoute(std::wstring const& name, std::vector<vdb::WaypointId_t> const& keys, vdb::Path_t const& leg = {}) {
        vdb::Route_t route;
        for (auto const& key : keys) route.push_back({.id = key}, leg);
        ours.rte_insert_noAutoname({vdb::Name_t(name), false}, route);
    }

    void AddTrack(std::wstring const& name, int count) {
        vdb::Track_t track;
        // Latitudes wrap at 1000: point 1,001 lies at 1 again. Without this the track of 32,766
        // points would climb to invalid latitudes near cNowhere.
        for (int lat = 1; lat <= count; ++lat) track.push_back({.position = {lat % 1000 * cStep, 0}});
        ours.trk_insert(vdb::TrackId_t(vdb::Name_t(name)), track);
    }

    // The counts that the tests expect follow from this stock: 2 user waypoints, 1 of them with a
    // distance, 2 routes with 5 waypoints and 3 links between them, 2 tracks with 5 points. C is
    // an airport and so travels within its route, not in the waypoint lists.
    void AddSomeOfEach() {
        AddWaypoint(Key(L"A"), 1, 50.0);
        AddWaypoint(Key(L"B"), 2);
        AddWaypoint(Key(L"C", Type_t::Airport), 3, 60.0);
        AddRoute(L"OUT", {Key(L"A"), Key(L"B"), Key(L"C", Type_t::Airport)});
        AddRoute(L"RETURN", {Key(L"B"), Key(L"A")});
        AddTrack(L"Hike", 3);
        AddTrack(L"Walk", 2);
    }

    void SendAll() {
        channel->SendAllWaypoints(ours, progress);
        channel->SendRoutes(ours, progress);
        channel->SendTracks(ours, progress);
    }

    std::wstring GetAll() {
        channel->GetAllWaypoints(got, progress);
        channel->GetRoutes(got, progress);
        channel->GetTracks(got, progress);
        return Got();
    }

    // Waypoints as NAME@LATITUDE~PROXIMITY, routes as NAME(WAYPOINTS), the active one starred, tracks as
    // NAME[LATITUDES].
    std::wstring Got() const {
        auto const lat = [](auto const& item) { return std::to_wstring(item.position.Lat().Value() / cStep); };
        std::wstring text;
        for (auto const& [key, waypoint] : got.Waypoints()) {
            text += key.name.Str() + L'@' + lat(waypoint);
            if (waypoint.proximity.IsKnown()) text += L'~' + std::to_wstring(std::lround(waypoint.proximity.Value()));
            text += L' ';
        }
        for (auto const& [key, route] : got.Routes()) {
            if (auto const& active = got.ActiveRoute(); active.IsKnown() && active.Value().id == key) {
                text += active.Value().isAlsoStored ? L"**" : L"*";
            }
            text += key.name.Str();
            for (auto const& entry : route) text += (&entry == &route.front() ? L'(' : L',') + entry.id.name.Str();
            text += L") ";
        }
        for (auto const& [key, track] : got.Tracks()) {
            text += key.name.Str();
            for (auto const& point : track) text += (&point == &*track.begin() ? L'[' : L',') + lat(point);
            text += L"] ";
        }
        return text;
    }

    test::UserData_t memory{receiver};
    std::optional<RestlessChannel_t> channel;
    Progress_t progress;
    vdb::Database_t ours{vdb::Name_t(L"Point"), 10};
    // Copied while ours is still empty, so got starts empty with the same settings.
    vdb::Database_t got = ours;
};

// A latitude of 1 becomes the bytes 00 00 01 00, low byte first; the longitude after it stays
// zero.
Bytes_t Position(int lat) {
    return LittleEndian(lat * cStep, 4) + Hex("00*4");
}

Packet_t D108(std::uint16_t id, std::string const& name, int lat, char const* deviceClass = "00") {
    return {id, Hex(deviceClass) + Hex("ff 00 60 12 00 00*6 ff*12") + Position(lat) +
                    Hex("51 59 04 69 51 59 04 69 51 59 04 69 20*4") + test::Bytes(name) + Hex("00*6")};
}

Packet_t Via(std::string const& name, int lat, char const* deviceClass = "00") {
    return D108(30, name, lat, deviceClass);
}

Packet_t D201(std::uint8_t number, std::string name) {
    name.resize(20, ' ');
    return {29, Bytes_t{number} + test::Bytes(name)};
}

Packet_t const cDirectLink = {98, Hex("03 00 00*6 ff*12 00")};

Packet_t D310(std::string const& name) {
    return {99, Hex("01 02") + test::Bytes(name) + Hex("00")};
}

// Long enough for D300, and for D303 with no meaning in the flag.
Packet_t Point(int lat, bool isNewSegment = false) {
    return {34, Position(lat) + Hex("00*4") + Bytes_t{isNewSegment} + Hex("00*4")};
}

std::vector<int> Ids(Packets_t const& packets) {
    std::vector<int> ids;
    for (auto const& packet : packets) ids.push_back(packet.id);
    return ids;
}

// Each row is a round trip of AddSomeOfEach. A200 counts 2 headers and 5 waypoints, hence 7; A201
// adds the 3 links, hence 10. Tracks make 5 points, or 7 records with their headers. The row with
// both A200 and A201 expects 7 and no distances, so A200 is the one used there. D200 brings no
// name, and the route is called after its ends.
TEST(Channel, DataComeBackUnderEachProtocol) {
    struct {
        char const* capabilities;
        char const* phases;
        wchar_t const* got;
    } const cases[] = {
        {"A100 D100", "7:2/2 ", L"A@1 B@2 "},
        {"A100 D108 A101 D120", "5:16/16 7:2/2 ", L"A@1 B@2 "},
        {"A400 D400", "6:1/1 ", L"A@1~50 "},
        {"A100 D110 A400 D110", "6:1/1 7:2/2 ", L"A@1~50 B@2 "},
        {"A200 D200 D151", "8:7/7 ", L"A@1 B@2 C@3 A to C(A,B,C) B to A(B,A) "},
        {"A201 D202 D109 D210 A200 D201 D103", "8:7/7 ", L"A@1 B@2 C@3 OUT(A,B,C) RETURN(B,A) "},
        {"A201 D202 D109 D210", "8:10/10 ", L"A@1~50 B@2 C@3~60 OUT(A,B,C) RETURN(B,A) "},
        {"A301 D310 D301 A300 D300", "9:5/5 ", L"Track 001[1,2,3] Track 002[1,2] "},
        {"A302 D311 D304 A301 D312 D302", "9:7/7 ", L"Hike[1,2,3] Walk[1,2] "},
        {"A301 D311 D303", "9:7/7 ", L"0[1,2,3] 0 001[1,2] "},
        {"A600", "", L""},
    };
    for (auto const& [capabilities, phases, got] : cases) {
        SCOPED_TRACE(capabilities);
        Rig_t rig(capabilities);
        rig.AddSomeOfEach();
        rig.SendAll();
        EXPECT_EQ(rig.progress.Phases(), phases);
        EXPECT_EQ(rig.GetAll(), got);
        EXPECT_EQ(rig.progress.Phases(), phases);
        EXPECT_EQ(rig.channel->pauses, 4);
    }
}

TEST(Channel, KindsGoInTheirOrderAndEmptyOnesNotAtAll) {
    Rig_t rig("A100 D108 A400 D108 A200 D201 D108 A302 D311 D304");
    rig.SendAll();
    EXPECT_EQ(rig.receiver.TakeReceived(), Packets_t());
    EXPECT_EQ(rig.GetAll(), L"");
    EXPECT_EQ(rig.receiver.TakeReceived(),
              (Packets_t{{10, Hex("03 00")}, {10, Hex("07 00")}, {10, Hex("04 00")}, {10, Hex("06 00")}}));

    rig.AddSomeOfEach();
    rig.SendAll();
    // 27 opens a transfer and 12 closes it. The one proximity waypoint goes first as 19, then A
    // and B as 35, then the routes with headers 29 and waypoints 30. Nothing follows for the
    // tracks, which A302 lets the receiver send but not get.
    EXPECT_THAT(Ids(rig.receiver.TakeReceived()),
                testing::ElementsAre(27, 19, 12, 27, 35, 35, 12, 27, 29, 30, 30, 30, 29, 30, 30, 12));
}

TEST(Channel, ADefectiveCapabilityListIsRefusedBeforeAnyPacket) {
    // The rows miss a data type, name one without a record class, or have one of the wrong family
    // or letter where another is due, as with D210 in the place of the route header.
    for (char const* list : {"A100 D153", "A100 A100", "A400 L100", "A101 D121", "A200 D210 D100", "A200 D200 P100",
                             "A201 D202 D110 D211", "A300 D305", "A301 D313 D300", "A301 D310 L300"}) {
        Rig_t rig(list);
        rig.AddSomeOfEach();
        EXPECT_THROW(rig.GetAll(), ioa::DataTypeNotFound_t) << list;
        EXPECT_THROW(rig.SendAll(), ioa::DataTypeNotFound_t) << list;
        EXPECT_EQ(rig.receiver.TakeReceived(), Packets_t()) << list;
    }

    Rig_t cutShort("A001 A200 D201");
    EXPECT_THROW(cutShort.GetAll(), ioa::Exception_t);
    Rig_t deaf("A100 D100", "");
    EXPECT_THROW(deaf.GetAll(), ioa::Exception_t);
    EXPECT_THROW(deaf.SendAll(), ioa::Exception_t);
}

TEST(Channel, NoMoreThan32767RecordsAreSent) {
    Rig_t rig("A301 D310 D300");
    rig.AddTrack(L"Long", 32'766);
    rig.SendAll();
    EXPECT_EQ(rig.receiver.TakeReceived().front(), (Packet_t{27, Hex("ff 7f")}));

    // The first track made 1 header and 32,766 points, just the limit. A track without points
    // still counts its header, which makes 32,768, and the refusal must come before the first
    // packet.
    rig.AddTrack(L"One more", 0);
    EXPECT_EQ(test::Raised<SendLimitExceeded_t>([&] { rig.SendAll(); }).Text(),
              L"The maximum number of tracks and trackpoints that can be sent is 32,767.\n"
              L"Please remove some tracks and trackpoints and try your transfer again.");
    EXPECT_EQ(rig.receiver.TakeReceived(), Packets_t());
}

char const* const cEveryProtocol[] = {"A400 D403",           "A100 D110", "A101 D120",     "A200 D201 D106",
                                      "A201 D202 D108 D210", "A300 D301", "A301 D310 D302"};

TEST(Channel, ACancelIsPassedOnToTheReceiverOnceItIsInvolved) {
    for (char const* capabilities : cEveryProtocol) {
        for (int const update : {0, 1}) {
            SCOPED_TRACE(capabilities);
            Rig_t rig(capabilities);
            rig.AddSomeOfEach();
            // Update 0 comes before anything is sent, so the receiver need not hear of it. By
            // update 1 a transfer is open and has to be closed with an abort.
            rig.progress.cancelAt = update;
            EXPECT_THROW(rig.SendAll(), glo::Terminate_t);
            Packets_t const sent = rig.receiver.TakeReceived();
            EXPECT_TRUE(update == 0 ? sent.empty() : sent.back() == cAbort);

            rig.SendAll();
            // The counter has run on during the sending, so the cancel is set relative to it. When
            // fetching, even the first update must lead to an abort.
            rig.progress.cancelAt = rig.progress.updates + update;
            EXPECT_THROW(rig.GetAll(), glo::Terminate_t);
            EXPECT_EQ(rig.receiver.Received().back(), cAbort);
        }
    }
}

TEST(Channel, APulledCableEndsATransferInEitherDirection) {
    struct Puller_t : ioa::Progress_t {
        void Update() const override {
            // With one record in all, as under A400, the count reaches 1 just before that record
            // is sent or just after it has come; the rest of the exchange must still notice the
            // loss.
            if (Completed() == 1) receiver->Unplug();
        }
        test::Receiver_t* receiver;
    };
    for (char const* capabilities : cEveryProtocol) {
        for (bool const isSending : {true, false}) {
            Rig_t rig(capabilities);
            rig.AddSomeOfEach();
            rig.SendAll();
            Puller_t puller;
            puller.receiver = &rig.receiver;
            auto const transfer = [&](auto... operations) { ((*rig.channel.*operations)(rig.ours, puller), ...); };
            EXPECT_THROW(isSending
                             ? transfer(&Channel_t::SendAllWaypoints, &Channel_t::SendRoutes, &Channel_t::SendTracks)
                             : transfer(&Channel_t::GetAllWaypoints, &Channel_t::GetRoutes, &Channel_t::GetTracks),
                         glo::CommunicationsError_t)
                << capabilities;
        }
    }
}

TEST(Channel, ScrambledRecordsRaiseErrorsAtWorst) {
    for (char const* capabilities : cEveryProtocol) {
        Rig_t rig(capabilities);
        rig.AddSomeOfEach();
        rig.SendAll();
        for (auto const kind : {Proximities, Waypoints, Routes, Tracks}) {
            if (rig.memory[kind].empty()) continue;
            Bytes_t& last = rig.memory[kind].back().payload;
            test::ForEachDamaged(Bytes_t(last), 30, [&](Bytes_t const& damaged) {
                last = damaged;
                // Waypoints left from the round before would win over new ones of the same name,
                // and the damaged record would not be stored.
                rig.got.ClearRoutesAndWaypoints();
                try {
                    rig.GetAll();
                } catch (iol::BadFrame_t const&) {
                } catch (InvalidUserData_t const&) {
                }
            });
        }
    }
}

// Fetches the given records, expects an Error and checks two things besides: what came before the
// bad record is in got, and the last packet to the receiver is no abort, unlike after a cancel.
template <class Error>
Error Failure(char const* capabilities, test::UserData_t::Command_t kind, Packets_t const& records,
              wchar_t const* kept) {
    Rig_t rig(capabilities);
    rig.memory[kind] = records;
    Error const error = test::Raised<Error>([&] { rig.GetAll(); });
    EXPECT_EQ(rig.Got(), kept);
    EXPECT_NE(rig.receiver.Received().back(), cAbort);
    return error;
}

TEST(Channel, ABadRecordEndsTheTransferAndWhatCameBeforeStays) {
    auto const invalid = [](char const* capabilities, auto kind, Packets_t const& records, wchar_t const* kept) {
        auto const error = Failure<InvalidUserData_t>(capabilities, kind, records, kept);
        return std::pair(error.Type(), error.Name());
    };
    using testing::Pair;
    EXPECT_THAT(invalid("A100 D108", Waypoints, {D108(35, "A", 1), D108(35, "B", cNowhere)}, L"A@1 "),
                Pair(DataType_t::Waypoint, ""));
    EXPECT_THAT(invalid("A200 D201 D108", Routes, {D201(1, "R"), Via("A", 1), Via("B", cNowhere)}, L"A@1 "),
                Pair(DataType_t::Route, "R"));
    // Here the header of S shows that R is complete, so R is kept and the error names S.
    EXPECT_THAT(invalid("A201 D201 D108 D210", Routes, {D201(1, "R"), Via("A", 1), D201(2, "S"), Via("B", cNowhere)},
                        L"A@1 R(A) "),
                Pair(DataType_t::Route, "S"));
    EXPECT_THAT(invalid("A301 D310 D300", Tracks, {D310("T"), Point(1), D310("U"), Point(cNowhere)}, L"T[1] "),
                Pair(DataType_t::Track, "U"));
    // The flag on the second point ends the first piece, which is kept; the second piece goes down
    // with the bad point. Without headers there is no name to report.
    EXPECT_THAT(invalid("A300 D300", Tracks, {Point(1), Point(2, true), Point(cNowhere)}, L"Track 001[1] "),
                Pair(DataType_t::TrackLog, ""));

    Failure<iol::BadFrame_t>("A100 D108", Waypoints, {D108(35, "A", 1), {35, Hex("00*20")}}, L"A@1 ");
    Failure<WaypointLocked_t>("A200 D201 D151", Routes, {D201(1, "R"), {30, Hex("00*123 03")}}, L"");
    // Two waypoints without the link between them, or a point ahead of its header, are not taken
    // for the record that is due, and the wait for it runs out.
    Failure<glo::Timeout_t>("A201 D201 D108 D210", Routes, {D201(1, "R"), Via("A", 1), Via("B", 2)}, L"A@1 ");
    Failure<glo::Timeout_t>("A301 D310 D300", Tracks, {Point(1), D310("T")}, L"");
}

TEST(Waypoints, TheFirstOfANameIsKept) {
    Rig_t rig("A100 D108");
    // "HOME " is the same key as "Home": case and a trailing blank do not count.
    rig.memory[Waypoints] = {D108(35, "Home", 1), D108(35, "HOME ", 2), D108(35, "Work", 3)};
    EXPECT_EQ(rig.GetAll(), L"Home@1 Work@3 ");
}

TEST(Waypoints, SixteenCategoryNamesAreTakenUnlessEmpty) {
    Rig_t rig("A101 D120");
    for (std::size_t index = 0; index < 16; ++index) vdb::WaypointCategoryNames().SetCategoryName(index, L"Old");
    rig.SendAll();
    EXPECT_EQ(rig.memory[Categories], Packets_t(16, {152, Hex("'Old' 00")}));

    // Two records more than there are categories; the surplus is passed over. The second record is
    // empty and must leave its old name standing.
    rig.memory[Categories].assign(18, {152, Hex("'New' 00")});
    rig.memory[Categories][1].payload = Hex("00");
    rig.GetAll();
    std::vector<std::wstring> expected(16, L"New");
    expected[1] = L"Old";
    EXPECT_EQ(vdb::WaypointCategoryNames().CategoryNames(), expected);
}

TEST(Channel, NamesThatAreNoTextAreMendedLastAndRoutesFindThem) {
    test::InFreshProcess([] {
        test::ScopedEnv_t const language("LANG", "ja_JP");
        Rig_t rig("A100 D108 A200 D201 D108 A301 D310 D300");
        rig.memory[Waypoints] = {D108(35, "A\x81", 1), D108(35, "A\x82", 2), D108(35, "B", 3)};
        rig.memory[Routes] = {D201(1, "R"), Via("A\x82", 2), Via("C\x81", 4), Via("A\x81", 1)};
        rig.memory[Tracks] = {D310("T\x81"), Point(1), Point(2, true), D310("U"), Point(3)};
        EXPECT_EQ(rig.GetAll(),
                  L"A\uFFFD@1 A\uFFFD1@2 B@3 C\uFFFD@4 R(A\uFFFD1,C\uFFFD,A\uFFFD) T\uFFFD[1] T\uFFFD 001[2] U[3] ");
    });
}

TEST(Routes, AreRebuiltFromTheirRecords) {
    char const* const map = "80";
    // Route number 0 is the active one. A stored route of the same name and waypoints becomes one
    // with it, shown by two stars; one that differs yields the name and becomes R 1. Routes
    // without waypoints vanish. A repeated user waypoint A keeps its first position, but a map
    // point A in another place becomes A1, and it leaves the plain name to a user waypoint.
    struct {
        Packets_t records;
        wchar_t const* got;
    } const cases[] = {
        {{D201(0, "R"), Via("A", 1), D201(1, "R"), Via("A", 1)}, L"A@1 **R(A) "},
        {{D201(1, "R"), Via("B", 2), D201(0, "R"), Via("A", 1)}, L"A@1 B@2 *R(A) R 1(B) "},
        {{D201(0, ""), D201(1, ""), Via("A", 1), Via("B", 2), D201(2, "Empty")}, L"A@1 B@2 A to B(A,B) "},
        {{D201(1, "R"), Via("A", 1), Via("A", 2)}, L"A@1 R(A,A) "},
        {{D201(1, "R"), Via("A", 1, map), Via("A", 1, map), Via("A", 2, map)}, L"A@1 A1@2 R(A,A,A1) "},
        {{D201(1, "R"), Via("A", 1, map), D201(2, "S"), Via("A", 1, map), Via("A", 2)}, L"A@2 A1@1 R(A1) S(A1,A) "},
    };
    for (auto const& [records, got] : cases) {
        Rig_t rig("A200 D201 D108");
        rig.memory[Routes] = records;
        EXPECT_EQ(rig.GetAll(), got);
    }
}

TEST(Routes, AWaypointThatMayNotBeUniqueGetsANumber) {
    Rig_t rig("A200 D201 D154");
    auto const runway = [](int lat) { return Packet_t{30, Hex("'RW09  '") + Position(lat) + Hex("00*109 05 00 00")}; };
    rig.memory[Routes] = {D201(1, "R"), runway(1), runway(2)};
    EXPECT_EQ(rig.GetAll(), L"RW09@1 Rw091@2 R(RW09,Rw091) ");
}

TEST(Routes, ANewActiveRouteTakesOverUnderAFreeName) {
    Rig_t rig("A200 D201 D108");
    rig.memory[Routes] = {D201(0, "R"), Via("A", 1), D201(1, "S"), Via("A", 1)};
    rig.GetAll();
    // The second fetch brings the same two routes. The old R stays but is no longer active, the
    // new active one becomes R 1, and S is stored again as S 1.
    EXPECT_EQ(rig.GetAll(), L"A@1 R(A) *R 1(A) S(A) S 1(A) ");
}

TEST(Routes, OneThatIsRefusedIsStoredAfterTheOthers) {
    // The second change is the first route's.
    struct Refuser_t : vdb::Observer_t {
        void start_transaction() override {
            if (++changes == 2) throw win::Error_t();
        }
        int changes = 0;
    };
    for (char const* capabilities : {"A200 D201 D108", "A201 D201 D108 D210"}) {
        // Must be declared before the rig, so that it outlives the database it observes.
        Refuser_t refuser;
        Rig_t rig(capabilities);
        rig.got.Broadcaster().AddObserver(refuser);
        rig.memory[Routes] = {D201(1, "R"), Via("A", 1), D201(2, "S"), Via("A", 1)};
        EXPECT_EQ(rig.GetAll(), L"A@1 R(A) S(A) ");
        // Waypoint A, the refused R, then S, and R once more make four changes. The text is sorted
        // by name and could not show that R was tried again.
        EXPECT_EQ(refuser.changes, 4);
    }
}

TEST(Routes, ALegGetsItsLinkAndAGreatCircle) {
    Rig_t rig("A201 D201 D108 D210");
    rig.memory[Routes] = {D201(0, ""), Via("A", 1), {98, Hex("01 00 00*6 ff*12 'Road' 00")}, Via("B", 9)};
    EXPECT_EQ(rig.GetAll(), L"A@1 B@9 (A,B) ");
    vdb::Route_t const& route = rig.got.Routes().begin()->second;
    EXPECT_EQ(route.front().path.name, L"Road");
    EXPECT_EQ(route.front().path.Polyline(), (geo::Polyline_t{{cStep, 0}, {9 * cStep, 0}}));
    EXPECT_TRUE(route.back().path.Polyline().empty());
}

TEST(Routes, TheActiveOneGoesFirstAsNumberZero) {
    for (bool const isAlsoStored : {false, true}) {
        Rig_t rig("A200 D201 D108");
        rig.AddSomeOfEach();
        rig.ours.rt0_insert({{vdb::Name_t(L"OUT"), false}, isAlsoStored});
        rig.SendAll();
        // The headers are enough here. A route that is both active and stored goes out twice, so
        // OUT takes 0 and 1 and RETURN moves to 2.
        std::erase_if(rig.memory[Routes], [](Packet_t const& record) { return record.id != 29; });
        EXPECT_EQ(rig.memory[Routes], isAlsoStored ? (Packets_t{D201(0, "OUT"), D201(1, "OUT"), D201(2, "RETURN")})
                                                   : (Packets_t{D201(0, "OUT"), D201(1, "RETURN")}));
    }
}

TEST(Routes, NodesGoOnlyToAReceiverThatCalculates) {
    vdb::WaypointId_t via = Key(L"A", Type_t::MapPoint), node = Key(L"N", Type_t::MapIntersection);
    via.extFeatureId.bytes[0] = 1;
    node.extFeatureId.bytes[0] = 31;
    vdb::Path_t road;
    road.type = vdb::Path_t::Type_t::Road;
    Packet_t const header = D201(0, "R"), roadLink = {98, Hex("01 00 00*6 ff*12 00")};
    Packet_t a = Via("A", 1, "80"), n = Via("N", 2, "82");
    a.payload[4] = n.payload[4] = 0x5c;  // The default symbol.
    a.payload[5] = n.payload[5] = 0x20;
    // The node's feature id appears in its record, while a keeps the filler ff at this place
    // although via has an id too.
    n.payload[16] = 31;

    for (bool const calculates : {false, true}) {
        Rig_t rig(calculates ? "A201 D201 D108 D210 A904" : "A201 D201 D108 D210");
        rig.AddWaypoint(via, 1);
        rig.AddWaypoint(node, 2);
        rig.AddRoute(L"R", {via, node, via, node}, road);
        rig.SendAll();
        // Without A904 the nodes drop out, also the one at the end, and a direct link joins what
        // is left. With it, the road link leads from a node to the next waypoint and the direct
        // one towards a node.
        EXPECT_EQ(rig.memory[Routes], calculates ? (Packets_t{header, a, cDirectLink, n, roadLink, a, cDirectLink, n})
                                                 : (Packets_t{header, a, cDirectLink, a}));
    }
}

TEST(Routes, NumbersBeyondTheHeaderAreSkippedOrRefusedAtOnce) {
    // One byte holds the number. A200 starts at 1 when no route is active, so 255 fit and the rest
    // are skipped; A201 starts at 0, so 256 fit, and one more refuses the whole transfer. D202
    // sets no such limit. A sent of 0 stands for the refusal.
    struct {
        char const* capabilities;
        int routes;
        std::size_t sent;
    } const cases[] = {{"A200 D200 D100", 257, 255},
                       {"A200 D202 D100", 257, 257},
                       {"A201 D201 D100 D210", 256, 256},
                       {"A201 D201 D100 D210", 257, 0}};
    for (auto const& [capabilities, routes, sent] : cases) {
        Rig_t rig(capabilities);
        rig.AddWaypoint(Key(L"A"), 1);
        for (int number = 0; number < routes; ++number) rig.AddRoute(std::to_wstring(number), {Key(L"A")});
        if (sent == 0) {
            EXPECT_THROW(rig.SendAll(), glo::OutOfRange_t);
            EXPECT_EQ(rig.receiver.TakeReceived(), Packets_t());
        } else {
            rig.SendAll();
            EXPECT_EQ(rig.memory[Routes].size(), 2 * sent);
        }
    }
}

TEST(Routes, AReceiverGetsFifteenSecondsToTakeAWaypoint) {
    Rig_t rig("A200 D200 D100");
    rig.AddSomeOfEach();
    rig.receiver.FailFrom(rig.receiver.Received().size() + 2, test::Receiver_t::Fault_t::Stuck);
    auto const start = rig.usb.Now();
    EXPECT_THROW(rig.SendAll(), glo::Timeout_t);
    EXPECT_EQ(rig.usb.Now() - start, 15'000);
}

TEST(Tracks, EachPieceGetsAFreeName) {
    // The flag on point 1 splits nothing off, as the track has just begun. Point 3 starts T 001,
    // the empty track is dropped, and the second T continues with T 002.
    Packets_t const named = {D310("T"), Point(1, true), Point(2),  Point(3, true), D310("Empty"),
                             D310("T"), Point(4),       D310("U"), Point(5),       Point(6, true)};
    struct {
        char const* capabilities;
        Packets_t records;
        wchar_t const* got;
    } const cases[] = {
        {"A300 D300", {Point(1), Point(2, true), Point(3)}, L"Track 001[1] Track 002[2,3] "},
        {"A300 D303", {Point(1), Point(cNowhere), Point(3)}, L"Track 001[1,3] "},
        {"A301 D310 D303", {D310(""), Point(1), Point(cNowhere), Point(3)}, L"Track[1,3] "},
        {"A301 D310 D300", named, L"T[1,2] T 001[3] T 002[4] U[5] U 001[6] "},
        {"A302 D310 D300", named, L"T[1,2] T 001[3] T 002[4] U[5] U 001[6] "},
    };
    for (auto const& [capabilities, records, got] : cases) {
        Rig_t rig(capabilities);
        rig.memory[Tracks] = records;
        EXPECT_EQ(rig.GetAll(), got) << capabilities;
        if (records != named) continue;
        EXPECT_EQ(std::prev(rig.got.Tracks().end())->second.color, vdb::Color_t{3});
    }

    Rig_t twice("A300 D300");
    twice.memory[Tracks] = {Point(1)};
    twice.GetAll();
    EXPECT_EQ(twice.GetAll(), L"Track 001[1] Track 001 001[1] ");
}

TEST(Tracks, OnlyTheFirstPointOfOneBeginsASegment) {
    Rig_t rig("A300 D300");
    rig.AddTrack(L"A", 250);
    rig.AddTrack(L"B", 150);
    rig.SendAll();
    Packets_t const& points = rig.memory[Tracks];
    ASSERT_EQ(points.size(), 400U);
    // Of the indices 0 to 399 just 0 and 250 give true, the first points of A and of B. Byte 12 is
    // the flag, after the position and four more bytes.
    for (std::size_t index = 0; index < 400; ++index) EXPECT_EQ(points[index].payload[12], index % 250 == 0) << index;
}

struct Maps : testing::Test, Rig_t {
    Maps() : Rig_t("") {}

    void Get(Packets_t const& answer) {
        receiver.On(89, [=, this](Bytes_t const&) {
            for (auto const& packet : answer) receiver.Reply(packet.id, packet.payload);
        });
        progress.Phase(ioa::Phase_t::None, 5);
        channel->GetMaps(folder / L"maps", progress);
    }

    test::TempFolder_t const folder;
};

TEST_F(Maps, TheListIsCopied) {
    Get({{91, Hex("09 00*3")}, {90, Hex("00 'list'")}});
    EXPECT_EQ(receiver.TakeReceived(), (Packets_t{{89, Hex("00 00 00 00 0a 00 'QUENTRIX.QTX' 00")}}));
    EXPECT_EQ(test::ReadText(folder / L"maps"), "list");
}

TEST_F(Maps, OnlyAMissingListIsNoError) {
    Get({{92, Hex("02 00 00")}});
    // Code 2 counts as an empty list: the phase still finishes and the file reads as empty. Code 3
    // is an error.
    EXPECT_EQ(progress.Phases(), "0:5/5 ");
    EXPECT_EQ(test::ReadText(folder / L"maps"), "");
    EXPECT_THROW(Get({{92, Hex("03 00 00")}}), ioa::VftpTransferError_t);
}

TEST_F(Maps, TheReceiverIsToldOfAnAbort) {
    receiver.After(100, [] { throw iol::Abort_t(iol::Abort_t::Cause_t::ReadFailed); });
    EXPECT_THROW(Get({{91, Hex("09 00*3")}}), iol::Abort_t);
    // The read fails once the transfer has begun, so the receiver must get a closing packet before
    // the error is passed on.
    EXPECT_EQ(receiver.Received().back(), (Packet_t{92, Hex("00 00 00")}));
}

}  // namespace
}  // namespace iov
