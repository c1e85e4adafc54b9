/*
 * Pins down the bytes in which a database is stored, and how reading treats unknown, older,
 * conflicting and damaged records. A record is the four-byte length of its body, a letter for its
 * kind and the body. The constants spell out sample records, from which the tests of writing and
 * reading are built. Later tests cover the start of the document header and the clipboard, which
 * offers a database in two versions at once.
 */
#include "VDB_Clipboard.h"
#include "VDB_DocInfo.h"
#include "VDB_Testing.h"

namespace vdb {
namespace {

constexpr char cIdOfA[] = "'A' 00  00*4 00 00*4 ff*4 ff*8 00 00 ff*4";

// The length 4e is 78: 29 bytes of the id and 49 after it. A field added to either part must be
// added to the length too, and one in the id also to the length of the route record.
Bytes_t const cWaypoint = Hex("4e 00*3 'W'") + Hex(cIdOfA) +
                          Hex("01 00*3 02 00*3 00  00 00  01 00*3 00*4 8d 00*3  00*4 00 00 00  00*5  00*4  00*4  00*6");
Bytes_t const cRoute = Hex("51 00*3 'R'  'R' 00 01  01  01 00*3") + Hex(cIdOfA) +
                       Hex("00 03 00*3 ff*4 00*6 00*4 00*4 01 ff*8  00 00  00*4 0e 00*3 00 00");
Bytes_t const cTrack = Hex("1b 00*3 'T'  'T' 00  01 00*4  01 00*3  03 00*3 04 00*3 00 00 00 00  00*4");
Bytes_t const cActiveRoute = Hex("04 00*3 '0'  'R' 00 01 01");
Bytes_t const cMap = Hex("1a 00*3 'L'  06 00*3 05 00*3 'f' 00 'M' 00 'l' 00  07 00*3 09 00*3 00*4");
Bytes_t const cVolume = Hex("03 00*3 'V'  'M' 00 01");
Bytes_t const cAll = cWaypoint + cRoute + cTrack + cActiveRoute + cMap + cVolume;

// Filled in another order than that of cAll, so a match shows that the writer sorts by kind. No
// volume is set, yet one named M is expected, after the only map.
Database_t OneOfEach() {
    Database_t database = DatabaseOf();
    Map_t map(5, L"M", 6, L"f", L"l");
    map.subMapIds = {7, 9};
    database.map_insert(map);
    database.trk_insert(TrackId(L"T"), TrackOf({{3, 4}}));
    database.wpt_insert(User(L"A"), Waypoint_t({1, 2}));
    database.rte_insert_noAutoname(Named(L"R", true), RouteOf({User(L"A")}));
    database.rt0_insert({Named(L"R", true), true});
    return database;
}

Bytes_t Record(char letter, auto const& key, auto const& value) {
    Bytes_t const body = Written(key) + Written(value);
    return Written(static_cast<std::uint32_t>(body.size())) + Written(letter) + body;
}

TEST(RecordStream, HasOneRecordForEachItem) {
    EXPECT_EQ(Written(OneOfEach()), cAll);
    EXPECT_EQ(Written(DatabaseOf()), Hex("02 00*3 'V' 00 01"));

    Database_t read = DatabaseOf();
    jnl::Journal_t journal;
    read.record_to(&journal);
    // The X record is of no known kind and must be skipped by its length. The volume record is
    // left out, and M must still come back from the map.
    ASSERT_TRUE(ReadInto(read, cWaypoint + Hex("01 00*3 'X' 00") + cRoute + cTrack + cActiveRoute + cMap));
    EXPECT_EQ(Written(read), cAll);
    EXPECT_EQ(read.Changes().to_string(), "011111");
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(read.wpt_erase(User(L"A")), 0U);
}

TEST(RecordStream, AnOldMapRecordEndsBeforeItsTiles) {
    Database_t read = DatabaseOf();
    // The length 0c covers two numbers (8 bytes) and three strings (1, 2 and 1 bytes), which
    // leaves no room for tiles. A reader that went on looking for them would eat into the V
    // record, so the volume name X shows that it stopped in time.
    ASSERT_TRUE(ReadInto(read, Hex("0c 00*3 'L'  06 00*3 05 00*3 00 'M' 00 00  03 00*3 'V' 'X' 00 00")));
    EXPECT_TRUE(read.Maps().begin()->subMapIds.empty());
    EXPECT_EQ(read.Volume(), Volume_t(L"X"));
}

TEST(RecordStream, RefusesWhatIsNoDatabase) {
    // The type makes this id differ from that of A, so one such record after cWaypoint is accepted
    // and its repetition is what gets refused.
    Bytes_t const namesake = Record('W', MapPoint(L"A"), Waypoint_t());
    Bytes_t const cases[] = {
        {},
        Hex("00*4 'X'"),
        cWaypoint + cWaypoint,
        cWaypoint + namesake + namesake,
        cWaypoint + namesake + cRoute + namesake,
        cRoute,
        cWaypoint + cRoute + cRoute,
        Record('R', Named(L"R"), Route_t()),
        cTrack + cTrack,
        cActiveRoute,
        cAll + cActiveRoute,
        cMap + cMap,
        Hex("01 00*3 'V' 00"),
        cVolume + Hex("03"),
        cVolume + Hex("03 00 00"),
        cVolume + Hex("ff*4 'V' 00"),
    };
    for (Bytes_t const& bytes : cases) {
        Database_t read = DatabaseOf();
        EXPECT_THROW(ReadInto(read, bytes), BadStream_t) << &bytes - cases;
    }
}

TEST(RecordStream, NamesakesAreNumberedAndTheirRoutesFollow) {
    // A1 is taken by a record that comes after the namesake, so the new number cannot be settled
    // before that one is read. The namesake becomes A2, and the route must follow by the full id,
    // as both of its entries are called A.
    bin::stringstream stream(cWaypoint + Record('W', MapPoint(L"A"), Waypoint_t()) +
                             Record('W', User(L"A1"), Waypoint_t()) +
                             Record('R', Named(L"R"), RouteOf({MapPoint(L"A"), User(L"A")})));
    doc::Input_t in(stream, Version(109));
    Database_t read = DatabaseOf();
    NewWaypointIdsTable_t const newIds = read.read(in);
    EXPECT_TRUE(newIds.HasConvertedPoints());
    EXPECT_TRUE(newIds.at(MapPoint(L"A")).OldStyleEquals(MapPoint(L"A2")));
    EXPECT_EQ(NamesOf(read.Routes().at(Named(L"R"))), (Names_t{L"A2", L"A"}));
}

TEST(RecordStream, DamageGivesAnErrorOrAValidDatabase) {
    Database_t database = OneOfEach();
    Waypoint_t cache;
    cache.contacts = {{L"c", {L"q"}}};
    cache.geocache = GeocacheData_t{.logGroups = {{{}}}};
    database.wpt_insert(MapPoint(L"B"), cache);
    Route_t route = RouteOf({User(L"A")});
    route.push_back({MapPoint(L"B")}, LegOver({At(0, 0, 1.0), At(9, 9, 2.0)}));
    route.preferences = RoutePreferences_t();
    route.preferences.Value().Avoidances().Insert(L"r", 0, {}, {}, {{}}, {{}});
    database.rte_insert_noAutoname(Named(L"S"), route);

    bin::stringstream whole;
    // Unlike Written, this puts the header into the stream, so damage can strike it too.
    doc::Output_t out({0, {111}, {}, doc::AppName_t{}}, whole);
    database.write(out);

    int valid = 0;
    test::ForEachDamaged(whole.bytes(), 2000, [&](Bytes_t const& bytes) {
        Database_t read = DatabaseOf();
        try {
            bin::stringstream stream(bytes);
            doc::Input_t in(stream);
            in >> read;
        } catch (glo::Exception_t const&) {
            return;
        }
        ++valid;
        Database_t again = DatabaseOf();
        EXPECT_TRUE(ReadInto(again, Written(read)));
    });
    EXPECT_GT(valid, 100);
}

TEST(DocInfo, NamesTheVersionsThatUsersKnow) {
    for (auto const& [info, start] : {std::pair(DocInfo(), "'QxRc' 66 00 02 00*3 'D' 6d 00"),
                                      {PreviousInfo(), "'QxRc' 66 00 02 00*3 'D' 6c 00"},
                                      {QtxInfo(), "'QxRc' 64 00 02 00*3 'D' 69 00"}}) {
        bin::stringstream stream;
        stream << info;
        // Thirteen bytes reach just past the data version: 6d, 6c and 69 are 109, 108 and 105.
        EXPECT_EQ(Bytes_t(stream.bytes().begin(), stream.bytes().begin() + 13), Hex(start));
    }
    EXPECT_EQ(ExternalVdbVersion(PreviousInfo()), L"2");
    EXPECT_TRUE(FutureVersionMessage().ends_with(L"VDB files version 3 and below."));
    EXPECT_FAILED_ASSERTION(ExternalVdbVersion(QtxInfo()));
}

TEST(Clipboard, OffersTwoVersionsAndPastesTheNewer) {
    auto const pastedType = [] {
        Database_t pasted = DatabaseOf();
        afx::IClipboard_t clipboard;
        clipboard >> pasted;
        // Looking up a User id also finds a Poi of that name, so the type has to be read from the
        // key that was found.
        return pasted.Waypoints().find(User(L"A"))->first.type;
    };
    afx::OClipboard_t writer;
    writer << DatabaseOf({WaypointId_t(Name_t(L"A"), WaypointType_t::Poi)});
    EXPECT_TRUE(ClipboardHasDatabaseData() && !ClipboardHasTrackData() && !ClipboardHasWptVectorData());
    EXPECT_EQ(pastedType(), WaypointType_t::Poi);

    afx::ClipFormat_t const previous = afx::RegisterClipboardFormatWrapper(L"TALDEX VDB108 Database");
    // Both versions are on the clipboard so far. The older bytes are taken off and put back alone,
    // and then A arrives as a User waypoint, which shows that the Poi above came from the newer
    // version.
    afx::OClipBinary_t const older(*afx::IClipboard_t().GetGlobalData(previous));
    afx::OClipboard_t().CacheGlobalData(previous, older);
    EXPECT_TRUE(ClipboardHasDatabaseData());
    EXPECT_EQ(pastedType(), WaypointType_t::User);
}

TEST(Clipboard, CarriesATrack) {
    Track_t const copied = TrackOf({At(0, 0), At(0, 10)});
    Track_t pasted = TrackOf({At(0, 0)});
    afx::OClipboard_t writer;
    afx::IClipboard_t empty;
    empty >> pasted;
    EXPECT_EQ(pasted.size(), 1U);

    writer << copied;
    afx::IClipboard_t reader;
    reader >> pasted;
    EXPECT_TRUE(pasted.FuzzyEquals(copied));
    EXPECT_TRUE(ClipboardHasData(afx::RegisterClipboardFormatWrapper(L"TALDEX VDB109 Track")));
}

}  // namespace
}  // namespace vdb
