/*
 * Writes GPX text into the test's folder, builds it, and checks the decoded points, alerts, media
 * and the messages shown to the user. Small functions put the text together from the inside out:
 * links and extensions go into waypoints, and waypoints into a document of version 1.0 or 1.1. The
 * tests go from what a sound waypoint gives, through limits and refusals, to long files, which
 * must read alike in parts and whole, and to damaged ones. Expected messages hold line and column
 * numbers, so the exact text that these functions give matters.
 */
#include <filesystem>

#include <sys/stat.h>

#include "GLO_Exception.h"
#include "POI_Fixture.h"

namespace poi {
namespace {

using testing::ElementsAre;
using Fields_t = std::map<std::string, std::string>;

std::string Document(char minorVersion, std::string const& content) {
    return std::string("<gpx creator='t' version='1.") + minorVersion + "' xmlns='http://www.topografix.com/GPX/1/" +
           minorVersion +
           "' xmlns:v2='http://www.taldex.example/xmlschemas/GpxExtensions/v2'"
           " xmlns:v3='http://www.taldex.example/xmlschemas/GpxExtensions/v3'>" +
           content + "</gpx>";
}

std::string Waypoint(std::string const& name, std::string const& rest = "") {
    return "<wpt lat='45' lon='-90'><name>" + name + "</name>" + rest + "</wpt>";
}

std::string Link(std::string const& href) {
    return "<link href='" + href + "'/>";
}

// The version is a namespace prefix, and Document binds just v2 and v3.
std::string Proximity(std::string const& version, int metres) {
    return "<" + version + ":WaypointExtension><" + version + ":Proximity>" + std::to_string(metres) + "</" + version +
           ":Proximity></" + version + ":WaypointExtension>";
}

std::string Extensions(std::string const& content) {
    return "<extensions>" + content + "</extensions>";
}

// Two street lines are to come out joined by a line break, and the phone number without a category
// as the plain "phone".
std::string const cAddress = Extensions(
    "<v3:WaypointExtension><v3:Address><v3:StreetAddress>Flat "
    "1</v3:StreetAddress><v3:StreetAddress>Quay</v3:StreetAddress>"
    "<v3:City>c</v3:City><v3:State>s</v3:State><v3:Country>o</v3:Country><v3:PostalCode>p</v3:PostalCode></v3:Address>"
    "<v3:PhoneNumber>1</v3:PhoneNumber><v3:PhoneNumber Category='Fax'>2</v3:PhoneNumber></v3:WaypointExtension>");

class Gpx : public FolderTest {
protected:
    // Takes the first group of the whole folder, so a source file left from an earlier case could
    // be taken for this one; at() throws when the build gives no group.
    test::Vpi_t::Group_t GroupOf(std::string const& waypoints, wchar_t const* name = L"a.gpx") {
        mFolder.Write(name, Document('1', waypoints));
        return Build().groups.at(0);
    }
};

// The name a.csv shows that the content decides how a file is read. A nameless waypoint is called
// "POI", a lone description becomes the comment, and the UTF-8 name comes out as the single byte
// E9. The route and track points would make the count five.
TEST_F(Gpx, OnlyWaypointsBecomePointsWhateverTheFileIsCalled) {
    auto const group = GroupOf(
        "<wpt lat='45' lon='-90'/>" + Waypoint("b", "<cmt>c</cmt><desc>d</desc>") + Waypoint("é", "<desc>d</desc>") +
            "<rte><rtept lat='1' lon='1'/></rte><trk><trkseg><trkpt lat='1' lon='1'/></trkseg></trk>",
        L"a.csv");
    ASSERT_EQ(group.points.size(), 3U);
    // A half circle is 2^31 units, so 45 degrees are 2^31 / 4 = 2^29 and -90 degrees are -2^30.
    EXPECT_EQ(std::pair(group.Point("POI").latitude, group.Point("POI").longitude), std::pair(1 << 29, -(1 << 30)));
    EXPECT_TRUE(group.Point("b").comment == "c" && group.Point("b").description == "d");
    EXPECT_TRUE(group.Point("\xE9").comment == "d" && !group.Point("\xE9").description);
}

TEST_F(Gpx, TheExtensionGivesAddressAndContact) {
    auto const point = GroupOf(Waypoint("a", cAddress)).Point("a");
    EXPECT_EQ(point.address,
              (Fields_t{{"street", "Flat 1\nQuay"}, {"city", "c"}, {"state", "s"}, {"country", "o"}, {"postal", "p"}}));
    EXPECT_EQ(point.contact, (Fields_t{{"phone", "1"}, {"fax", "2"}}));
}

// An alert has its distance in metres, then its speed in hundredths of a metre per second. "@ 72"
// means 72 km/h, which is 20 m/s or 2000, and the distance 720 is 36 seconds of travel at that
// speed; "@30" gives 833. A v3 distance wins over a v2 one, and either replaces the distance that
// follows from the speed. A speed in the file's name holds for its points, while "@999" is not
// taken as a speed and stays in the name.
TEST_F(Gpx, AWaypointsOwnAlertBuildsOnTheFiles) {
    mFolder.Write(L"own.mp3", "");
    mFolder.Write(L"Ramblecue.mp3", "");
    struct {
        wchar_t const* file;
        std::string waypoint;
        char const* name;
        std::optional<Alert_t> alert;
    } const cases[] = {
        {L"a.gpx", Waypoint("p", Link("own.mp3")), "p", {}},
        {L"a.gpx", Waypoint("p @ 72", Link("own.mp3")), "p ", Alert_t{720, 2000, 1, 0x2001}},
        {L"a.gpx", Waypoint("p@30", Extensions(Proximity("v2", 9) + Proximity("v3", 250))), "p",
         Alert_t{250, 833, 1, gcSpeedTone}},
        {L"a.gpx", Waypoint("p", Extensions(Proximity("v2", 9))), "p", Alert_t{9, 0, 1, gcProximityTone}},
        {L"a.gpx", Waypoint("p", Link("Ramblecue.mp3")), "p", Alert_t{400, 0, 2, 0x2001}},
        {L"a 72.gpx", Waypoint("p", Extensions(Proximity("v3", 250))), "p", Alert_t{250, 2000, 1, gcSpeedTone}},
        {L"a 72.gpx", Waypoint("p", Link("Ramblecue.mp3")), "p", Alert_t{720, 0, 2, 0x2001}},
        {L"a 72.gpx", Waypoint("p@999", Link("own.mp3")), "p@999", Alert_t{720, 2000, 1, gcSpeedTone}},
    };
    for (auto const& [file, waypoint, name, alert] : cases) {
        EXPECT_EQ(GroupOf(waypoint, file).Point(name).alert, alert) << waypoint;
        // The next case may use another file name, and GroupOf would then find both files.
        std::filesystem::remove(mFolder / file);
    }
}

// GPX 1.0 has no extensions element or link, so the distance stands directly in the waypoint and
// the picture in url. An empty url gives no picture, and does not spoil the file.
TEST_F(Gpx, Version10HasItsLinkAndExtensionInline) {
    mFolder.Write(L"photo.jpg", "J");
    mFolder.Write(L"a.gpx", Document('0', Waypoint("p", "<url>photo.jpg</url>" + Proximity("v3", 250)) +
                                              Waypoint("q", "<url/>")));
    auto const group = Build().groups.at(0);
    EXPECT_THAT(group.Point("p").images, ElementsAre(Hex("'J'")));
    EXPECT_EQ(group.Point("p").alert->metres, 250);
    EXPECT_THAT(group.Point("q").images, ElementsAre());
}

// "Media/" finds the folder "media" although the case differs, and although it lies beside S, not
// in it. The folder's two bitmaps join S/a.bmp, which makes three symbols; the point gets number
// 2, while one whose link brings no bitmap keeps the file's own, number 0.
TEST_F(Gpx, TheFirstLinkNamesAFileOrAFolderOfThem) {
    for (wchar_t const* name : {L"S/a.bmp", L"media/a.bmp", L"media/b.bmp"}) mFolder.Write(name, Bmp_t().File());
    mFolder.Write(L"media/c.jpg", "C");
    mFolder.Write(L"media/d.wav", Wav(2));
    // A pipe with a picture's name: opening it to read would wait for a writer without end, so the
    // build must pass it over.
    mkfifo(platform::ToNative(mFolder / L"media/pipe.jpg").c_str(), 0600);
    mFolder.Write(L"http:/a.example/a.jpg", "W");  // A web address is not looked for on the disk.
    std::string const elsewhere = platform::ToNative(mOut.Write(L"Red Light.jpg", "R"));
    // The picture lies in the working folder, so a relative link that was wrongly looked up from
    // there would find it.
    std::filesystem::current_path(mOut.Path());

    // The ten characters cut off are " Light.jpg"; they come back with the blank as %20, which has
    // to be decoded. The second link of that waypoint must have no effect.
    auto const group = GroupOf(
        Waypoint("folder", Link("Media/")) +
            Waypoint("absolute",
                     Link("file://" + elsewhere.substr(0, elsewhere.size() - 10) + "%20Light.jpg") + Link("media/")) +
            Waypoint("working folder", Link("Red%20Light.jpg")) + Waypoint("web", Link("http://a.example/a.jpg")),
        L"S/a.gpx");
    // The working folder belongs to the whole process, so it must not stay in this test's
    // temporary folder.
    std::filesystem::current_path("/");
    EXPECT_EQ(group.Point("folder").symbol, 2);
    EXPECT_THAT(group.Point("folder").images, ElementsAre(Hex("'C'")));
    EXPECT_EQ(group.Point("absolute").symbol, 0);
    EXPECT_THAT(group.Point("absolute").images, ElementsAre(Hex("'R'")));
    EXPECT_TRUE(group.Point("working folder").images.empty() && group.Point("web").images.empty());
    EXPECT_EQ(std::pair(group.symbols.size(), group.sounds.size()), std::pair(3UL, 1UL));
}

TEST_F(Gpx, WhatPassesTheLimitsGoesWithoutItsSymbolOrCategory) {
    // 10 to 42 makes 33 files, one more than the limit of 32. With two digits throughout, order by
    // name is order by number, so 41 gets the last index, 31, and 42 gets none.
    for (int number = 10; number <= 42; ++number) {
        mFolder.Write(L"S/" + std::to_wstring(number) + L".gpx", Document('1', Waypoint(std::to_string(number))));
        mFolder.Write(L"S/" + std::to_wstring(number) + L".bmp", Bmp_t().File());
    }
    auto const group = Build().groups.at(0);
    EXPECT_TRUE(group.Point("41").category == 31 && group.Point("41").symbol == 31);
    EXPECT_TRUE(!group.Point("42").category && !group.Point("42").symbol);
    EXPECT_THAT(mUser.messages,
                ElementsAre(testing::StartsWith(L"Only 32 POI files"),
                            L"Only 32 symbol files are allowed for each category. \nThe category \"S\" exceeds "
                            L"that limit. \nPlease reorganize your POI symbols and run Quillmark again.\n"
                            L"Do you want to continue?"));
}

TEST_F(Gpx, AnInvalidFileGivesNoPointAndTheUserDecidesKnowingWhy) {
    // Nothing that the good waypoint links to is taken, as the file comes to nothing.
    mFolder.Write(L"s.bmp", Bmp_t().File());
    mFolder.Write(L"b.gpx", Document('1', Waypoint("good", Link("s.bmp")) + "\n\n<wpt lat='91'\nlon='0'/>"));
    mFolder.Write(L"c.gpx", "<kml/>");
    mFolder.Write(L"d.gpx", "<v3:TrackExtension xmlns:v3='http://www.taldex.example/xmlschemas/GpxExtensions/v3'/>");
    mFolder.Write(L"e.gpx", Document('1', Waypoint("p")));
    mFolder.Write(L"f.gpx", Document('0', "<trk><trkseg><trkpt lat='1' lon='2'/></trkseg></trk>"));
    // The full schemas tell the first fault, not an extension before it, and the content that they allow.
    mFolder.Write(L"g.gpx", Document('0', Waypoint("good", Proximity("v3", 250)) + "\n\n<wpt lat='91'\nlon='0'/>"));
    // The schema wants ele before name. The complaint comes once the waypoint has ended: 203
    // characters of the gpx tag and 56 of the waypoint lead to column 260.
    mFolder.Write(L"h.gpx", Document('0', Waypoint("a", "<ele>1</ele>")));
    auto const built = Build();
    // The scripted user says yes to each question, so the build goes on to e.gpx, the one file
    // here that gives a point.
    EXPECT_EQ(built.Outline(), "e: p");
    EXPECT_TRUE(built.groups.at(0).symbols.empty());
    auto const refusal = [&](wchar_t const* name, std::wstring const& reason) {
        return reason + L'\n' + InvalidFileQuestion(name);
    };
    EXPECT_THAT(
        mUser.messages,
        ElementsAre(
            refusal(L"b.gpx", L"It is not valid GPX 1.0 or 1.1:\nError: \nFile Path: " + mFolder / L"b.gpx" +
                                  L", line: 4, char: 10\nMessage: value '91' must be less than or equal "
                                  L"to maxInclusive facet value '90'"),
            refusal(L"c.gpx", L"It is not valid GPX 1.0 or 1.1:\nError: \nFile Path: " + mFolder / L"c.gpx" +
                                  L", line: 1, char: 7\nMessage: grammar not found for namespace ''"),
            refusal(L"d.gpx", L"It is XML, but not GPX."),
            L"The file " + mFolder / L"f.gpx" +
                L" holds routes or tracks but no waypoint, and of a GPX file only the waypoints are "
                L"read.\nDo you want to continue?",
            refusal(L"g.gpx", L"It is not valid GPX 1.0 or 1.1:\nError: \nFile Path: " + mFolder / L"g.gpx" +
                                  L", line: 4, char: 10\nMessage: value '91' must be less than or equal "
                                  L"to maxInclusive facet value '90'"),
            refusal(L"h.gpx", L"It is not valid GPX 1.0 or 1.1:\nError: \nFile Path: " + mFolder / L"h.gpx" +
                                  L", line: 1, char: 260\nMessage: element 'ele' is not allowed for content "
                                  L"model '(ele?,time?,magvar?,geoidheight?,name?,cmt?,desc?,src?,url?,"
                                  L"urlname?,sym?,type?,fix?,sat?,hdop?,vdop?,pdop?,ageofdgpsdata?,dgpsid?,)'")));

    // After a no, the build fails as a whole, even though e.gpx is still sound.
    mUser.answer = afx::Answer_t::No;
    EXPECT_THAT(test::Raised<glo::InvalidInput_t>([&] { Build(); }).Text(),
                testing::StartsWith(L"No valid data was found"));
}

// Whatever begins as markup, after blanks and a byte-order mark, is XML gone wrong, such as a file cut short as a
// download stopped: it is refused with the parser's complaint and where it lies, not read as lines of values.
TEST_F(Gpx, MarkupThatIsNotWellFormedIsRefusedWithTheParsersComplaint) {
    struct {
        wchar_t const* name;
        std::string content;
        std::wstring where;  // Of the complaint, or else the start of the comma-separated reader's.
    } const cases[] = {
        {L"a.gpx",
         "<?xml version='1.0'?>\n<gpx version='1.1' creator='t' xmlns='http://www.topografix.com/GPX/1/1'>\n"
         "<wpt lat='1' lon='2'><name>p</na",
         L"line: 3"},
        {L"b.csv", "\xEF\xBB\xBF \t\r\n<gpx><wpt>", L"line: 2"},
        {L"c.gpx", "x <gpx/>", L"line: 1"},  // Named as GPX, it is told as such.
    };
    for (auto const& [name, content, where] : cases) {
        // A sound file beside the broken one lets the build succeed, so that the message is what
        // tells of the refusal.
        mFolder.Write(L"ok.csv", "1,2,ok");
        std::wstring const file = mFolder.Write(name, content);
        EXPECT_EQ(Build().Outline(), "ok: ok") << file;
        ASSERT_EQ(mUser.messages.size(), 1U) << file;
        std::wstring const& message = mUser.messages.front();
        if (where.starts_with(L"line")) {
            EXPECT_THAT(message, testing::StartsWith(L"It is not well-formed XML:\nFatal Error: \nFile Path: " + file +
                                                     L", " + where + L", char: "));
            EXPECT_THAT(message, testing::EndsWith(L"\n" + InvalidFileQuestion(name)));
        } else {
            EXPECT_THAT(message, testing::StartsWith(where));
        }
        // Otherwise the next build would complain about this file too, and there would be two
        // messages.
        std::filesystem::remove(file);
    }
}

// Enough waypoints that a file of them is read in parts, where there are processors for them, with `inserted` at a
// share of the way.
std::string ManyWaypoints(int count, double share, std::string const& inserted, std::string const& rest = "") {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i == static_cast<int>(count * share)) text += inserted;
        text += "\n<wpt lat='" + std::to_string(i % 80) + ".5' lon='-" + std::to_string(i % 170) + ".25'><name>p " +
                std::to_string(i) + (i % 100 == 0 ? " @ 50" : "") + "</name><cmt>c</cmt>" + (i % 7 == 0 ? rest : "") +
                "</wpt>";
    }
    return text + "\n";
}

TEST_F(Gpx, ALongFileReadsInPartsAsItDoesWhole) {
    // The first three cases are valid and the last three are not; the check below goes by that
    // order. In the fifth, the route lies right at the middle. GPX wants waypoints before routes,
    // so the fault shows just in the two halves together: each could pass alone.
    constexpr int cCount = 20'000;
    // The file is cut in two halves: a fault in the second must count, and one at the cut must not be hidden by it.
    // An extension in GPX 1.0 has the file read whole.
    std::string const cases[] = {
        Document('1', ManyWaypoints(cCount, 0.5, Waypoint("m", Link("https://a.example/") + cAddress))),
        Document('0', ManyWaypoints(cCount, 0.5, Waypoint("m"), "<url>https://a.example/</url>")),
        Document('0', ManyWaypoints(cCount, 0.75, Waypoint("m", Proximity("v3", 250)))),
        Document('1', ManyWaypoints(cCount, 0.75, "\n<wpt lat='91' lon='0'/>")),
        Document('1', ManyWaypoints(cCount, 0.5, "\n<rte/>")),
        Document('0', ManyWaypoints(cCount, 0.5, "\n<wpt xmlns='urn:x' lat='1' lon='2'/>")),
    };
    // Without another source of points, a refused a.gpx would leave nothing to build, and the
    // build would throw instead of giving bytes to compare.
    mFolder.Write(L"sound.csv", "1,2,p");
    for (std::string const& content : cases) {
        mFolder.Write(L"a.gpx", content);
        VpiFile_t inParts;
        inParts.InitializeSourceFiles(mFolder.Path());
        test::Bytes_t cut = BuildBytes(inParts);
        // A copy, since the second build clears the messages.
        auto const cutMessages = mUser.messages;

        // A document type declaration keeps a file whole.
        mFolder.Write(L"a.gpx", "<!DOCTYPE gpx>" + content);
        VpiFile_t whole;
        whole.InitializeSourceFiles(mFolder.Path());
        test::Bytes_t read = BuildBytes(whole);
        for (test::Bytes_t* bytes : {&cut, &read}) std::fill_n(bytes->begin() + 16, 4, 0);  // The creation time.

        EXPECT_EQ(cut, read) << content.substr(0, 300);
        EXPECT_EQ(cutMessages, mUser.messages);
        // Compares places in the array: cases 0 to 2 lie before cases[3].
        bool const isValid = &content < &cases[3];
        EXPECT_EQ(cutMessages.empty(), isValid) << testing::PrintToString(cutMessages);
        if (isValid) {
            EXPECT_EQ(test::DecodeVpi(cut).groups.at(0).points.size(), cCount + 1u);  // The group of a.gpx.
        }
    }
}

TEST_F(Gpx, DamagedFilesDoNoHarm) {
    // The text brings a speed in the name, a percent code, a link to a folder and the address
    // extension, so the damage reaches the reader of each.
    ExpectDamageIsSurvived(L"a.gpx", test::Bytes(Document('1', Waypoint("p@50", Link("a%41/") + cAddress))), 200);
}

}  // namespace
}  // namespace poi
