/*
 * Tests the GPX bindings from end to end: text is parsed and checked against the schemas, turned
 * into objects, and in part written out again. Small helpers build documents around a fragment, so
 * that a test shows just the part that matters. Read() and ErrorOf() are the two usual ways in,
 * one for the root of a valid document and one for the message of a refused one.
 * InvalidDocuments() is shared by several tests, so an entry added there must hold for all of
 * them. The round trip also needs xmllint on the path.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GPX_Extensions2.h"
#include "GPX_Extensions3.h"
#include "GPX_Gpx10.h"
#include "GPX_Gpx11.h"
#include "GPX_Namespaces.h"
#include "Test_Expect.h"
#include "Test_Files.h"
#include "WIN_Application.h"
#include "XML_Document.h"
#include "XML_OStream.h"

namespace gpx {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// The root is returned on its own, as stream and document end with this call. Faulty text raises
// xml::Exception_t before Root() is reached.
xml::WildcardPtr_t Read(std::string const& text) {
    xml::IStringStream_t stream(text, AllNamespaces());
    xml::Document_t document;
    document.Read(stream);
    return document.Root();
}

// The message is copied into the returned string before the temporary exception that owns it is
// gone.
std::string ErrorOf(std::string const& text) {
    return test::Raised<xml::Exception_t>([&] { Read(text); }).what();
}

std::string Written(xml::WildcardPtr_t const& root) {
    xml::OStringStream_t out;
    root->Write(out);
    return out.Str();
}

// The samples are laid out as the writer lays documents out.
std::string Sample(std::wstring const& version) {
    // Sample(L"1.0") reads every-member-1.0.gpx.
    return test::ReadText(SAMPLE_FOLDER L"every-member-" + version + L".gpx");
}

// The prefix "x" stands for version 3 of the extensions, and "o" for those of another program.
std::string Gpx(char minor, std::string const& content, std::string const& attributes = {}) {
    return std::string("<gpx xmlns='http://www.topografix.com/GPX/1/") + minor + "' version='1." + minor +
           "' creator='test' xmlns:o='urn:other' xmlns:x='" SCHEMA_HOST "/xmlschemas/GpxExtensions/v3' " + attributes +
           ">" + content + "</gpx>";
}

// Other tests count on these coordinates, for example on longitude 2 in FirstWaypoint(text).lon.
std::string Wpt(std::string const& content) {
    return "<wpt lat='1' lon='2'>" + content + "</wpt>";
}

// Uses 1.1 because the extensions element exists only there.
std::string Extended(std::string const& extensions) {
    return Gpx('1', Wpt("<extensions>" + extensions + "</extensions>"));
}

// Returns a copy, since the root that holds the waypoint is a temporary. Without a waypoint, at(0)
// throws.
gpx11::wptType FirstWaypoint(std::string const& text) {
    return Read(text).Make<gpx11::gpxType>().wpt.at(0);
}

// A second opinion from an independent validator. It takes one schema only, so all.xsd is
// generated to import the schema of each namespace, and these are written beside it under their
// resource names.
bool XmllintAccepts(std::string const& document) {
    test::TempFolder_t const folder;
    std::string imports;
    for (auto const& [uri, classes] : *AllNamespaces()) {
        std::filesystem::path const schema = folder.Write(classes.schema.Key(), win::LoadResourceBytes(classes.schema));
        // Converting character by character is enough, as the namespace names are plain ASCII.
        imports += "<import namespace='" + std::string(uri.begin(), uri.end()) + "' schemaLocation='" +
                   schema.filename().string() + "'/>";
    }
    folder.Write(L"all.xsd", "<schema xmlns='http://www.w3.org/2001/XMLSchema'>" + imports + "</schema>");
    folder.Write(L"written.gpx", document);
    std::string const command =
        "cd '" + std::filesystem::path(folder.Path()).string() + "' && xmllint --noout --schema all.xsd written.gpx";
    // The result is 0 only if both cd and xmllint succeed, so a machine without xmllint fails the
    // test.
    return std::system(command.c_str()) == 0;
}

TEST(Gpx, EveryMemberIsWrittenAsItWasRead) {
    for (auto const* version : {L"1.0", L"1.1"}) {
        std::string const written = Written(Read(Sample(version)));
        // Compares the whole text, so a member missing from a table, or standing in the wrong
        // place, shows up as a difference.
        EXPECT_EQ(written, Sample(version));
        EXPECT_TRUE(XmllintAccepts(written));
    }
}

// Both samples have the same first waypoint.
void ExpectSampleWaypoint(auto const& point, std::span<xml::WildcardPtr_t const> extensions) {
    // Required attributes such as lat are unwrapped once. Optional elements are unwrapped twice,
    // first the optional and then the value inside.
    EXPECT_EQ(point.lat.Value(), 51.25);
    EXPECT_EQ(point.lon.Value(), -0.5);
    EXPECT_EQ(point.ele.Value().Value(), 12.5);
    EXPECT_EQ(point.time.Value().Value().Seconds(), 1173081849);
    EXPECT_EQ(point.name.Value().Value(), L"Caf\u00E9");
    EXPECT_EQ(point.cmt.Value().Value(), L"Comment");
    EXPECT_EQ(point.desc.Value().Value(), L"Description");

    // Leaves this function on a mismatch, so that the indexes below stay in range. ASSERT macros
    // need a function that returns void.
    ASSERT_EQ(extensions.size(), 2u);
    EXPECT_EQ(extensions[0].Make<gpxx2::WaypointExtension_t>().proximity.Value().Value(), 125);
    // Both extension versions have a WaypointExtension_t, but they are unrelated classes, and an
    // element of version 2 does not convert to that of version 3.
    EXPECT_THROW(extensions[0].Make<gpxx3::WaypointExtension_t>(), std::bad_cast);
    auto const& extension = extensions[1].Make<gpxx3::WaypointExtension_t>();
    EXPECT_EQ(extension.proximity.Value().Value(), 250);
    auto const& address = extension.address.Value();
    EXPECT_EQ(address.streetAddress.at(1).Value(), L"Back door");
    // Checks four fields at once: "Ashby", "Kent", "England" and "AB1 2CD" are joined without
    // separators.
    EXPECT_EQ(address.city.Value().Value() + address.state.Value().Value() + address.country.Value().Value() +
                  address.postalCode.Value().Value(),
              L"AshbyKentEnglandAB1 2CD");
    // An absent attribute stays unknown instead of becoming an empty text.
    EXPECT_FALSE(extension.phoneNumber.at(0).category.IsKnown());
    EXPECT_EQ(extension.phoneNumber.at(1).Value(), L"555-0199");
    EXPECT_EQ(extension.phoneNumber.at(1).category.Value().Value(), L"fax");
}

TEST(Gpx, WaypointsHoldTheirValuesAndOutliveTheirDocument) {
    // Both waypoints are copies, and the documents they were read from are gone by the time the
    // values are checked.
    gpx11::wptType const point11 = FirstWaypoint(Sample(L"1.1"));
    ExpectSampleWaypoint(point11, point11.extensions.Value().any.Elements());
    EXPECT_EQ(point11.link.at(0).href.Value(), L"point%20a.bmp");

    // In GPX 1.0 the extensions are direct children of the waypoint, and Elements() has a slot for
    // its own children as well. The point tables name 2 + 17 = 19 elements, which fill slots 0 to
    // 18 as unknown wildcards; the extensions start at slot 19.
    constexpr std::size_t cOwnChildren = 19;
    gpx10::Wpt_t const point10 = Read(Sample(L"1.0")).Make<gpx10::Gpx_t>().wpt.at(0);
    ASSERT_TRUE(point10.any.Elements().at(cOwnChildren - 1).Is<xml::UnknownWildcard_t>());
    ExpectSampleWaypoint(point10, std::span(point10.any.Elements()).subspan(cOwnChildren));
    EXPECT_EQ(point10.url.Value().Value(), L"point%20a.bmp");
}

TEST(Gpx, AllPiecesOfATextAreJoined) {
    // Comments, processing instructions, entities and CDATA sections split a text into several
    // nodes, and each value must come from all of them.
    auto const point = FirstWaypoint("<!DOCTYPE gpx [<!ENTITY e 'E'>]>" +
                                     Gpx('1', Wpt("<ele> 1<!-- -->2\n</ele><name><?p?>&e;&amp;</name><cmt/>"
                                                  "<desc>\n<![CDATA[<b>]]> c</desc><link href=' 100%.bmp '/>")));
    // The pieces " 1" and "2\n" join to " 12\n", and the space around the number is dropped.
    EXPECT_EQ(point.ele.Value().Value(), 12);
    EXPECT_EQ(point.name.Value().Value(), L"E&");
    // An empty element is known and holds an empty text, while src, which the document lacks, is
    // unknown.
    EXPECT_EQ(point.cmt.Value().Value(), L"");
    // White space is kept in a text, and the CDATA content stays literal.
    EXPECT_EQ(point.desc.Value().Value(), L"\n<b> c");
    // Space around a link is trimmed, but its percent sign is not decoded.
    EXPECT_EQ(point.link.at(0).href.Value(), L"100%.bmp");
    EXPECT_FALSE(point.src.IsKnown());
}

// The prefix g is as good as the default namespace, whereas o:name is not taken for name despite
// its local name. A foreign element vanishes with everything inside, even with an extension that
// would be known elsewhere.
TEST(Gpx, MembersAreFoundByNamespaceAndUnknownContentVanishes) {
    std::string const written = Written(
        Read(Gpx('0',
                 "<g:wpt xmlns:g='http://www.topografix.com/GPX/1/0' lat='1' lon='2'><name>A</name><o:name>B</o:name>"
                 "<x:Address><x:City>C</x:City></x:Address><o:deep><x:TrackExtension/></o:deep>"
                 "<x:RouteExtension><IsAutoNamed xmlns='" SCHEMA_HOST "/xmlschemas/GpxExtensions/v3'>1</IsAutoNamed>"
                 "</x:RouteExtension></g:wpt><wpt xmlns='urn:other'/>")));
    // The writer picks its own form: it drops the prefix g, gives coordinates seven decimals and
    // turns the flag 1 into true.
    EXPECT_THAT(written,
                testing::EndsWith("version=\"1.0\">\n"
                                  "  <wpt lat=\"1.0000000\" lon=\"2.0000000\">\n"
                                  "    <name>A</name>\n"
                                  "    <x:RouteExtension xmlns:x=\"" SCHEMA_HOST "/xmlschemas/GpxExtensions/v3\">\n"
                                  "      <x:IsAutoNamed>true</x:IsAutoNamed>\n"
                                  "    </x:RouteExtension>\n"
                                  "  </wpt>\n"
                                  "</gpx>\n"));
}

// Each with one fault.
std::vector<std::string> InvalidDocuments() {
    // Covers values beyond a limit (180 and 360 are themselves excluded), a missing attribute, an
    // empty number, wrong element order, and faults inside extensions. The document type
    // declaration allows any content but must not switch off the schema check. The last entries
    // have a version that contradicts the namespace, no namespace, and an unknown root.
    return {
        Gpx('0', "<wpt lat='90.1' lon='0'/>"),
        Gpx('1', "<wpt lat='0' lon='180'/>"),
        Gpx('1', "<wpt lat='0'/>"),
        Gpx('1', Wpt("<ele/>")),
        Gpx('1', Wpt("<magvar>360</magvar>")),
        Gpx('0', Wpt("<fix>4d</fix>")),
        Gpx('0', Wpt("<dgpsid>1024</dgpsid>")),
        Gpx('1', Wpt("<cmt/><name/>")),
        Gpx('1', "<rte/>" + Wpt("")),
        Extended("<x:RouteExtension/>"),
        Extended("<o:a><o:b/></o:a><o:c/><x:WaypointExtension><x:Proximity>far</x:Proximity></x:WaypointExtension>"),
        "<!DOCTYPE gpx [<!ELEMENT gpx ANY><!ELEMENT wpt ANY>]>" + Gpx('1', "<wpt lat='91' lon='0'/>"),
        "<gpx xmlns='http://www.topografix.com/GPX/1/1' version='1.0' creator=''/>",
        "<gpx version='1.1' creator=''/>",
        "<map xmlns='urn:other'/>",
    };
}

TEST(Gpx, OneInvalidValueRejectsTheDocument) {
    for (auto const& text : InvalidDocuments())
        EXPECT_THAT(ErrorOf(text), StartsWith("Error: \nFile Path: String Stream, line: 1,")) << text;
}

TEST(Gpx, TheClosedSchemasRefuseForeignElementsAndNothingElse) {
    // Turns the outcome into a bool, so that the same text can be compared under two sets of
    // schemas.
    auto const validBy = [](xml::SharedNamespaces_t const& namespaces, std::string const& text) {
        xml::IStringStream_t stream(text, namespaces);
        try {
            xml::Document_t().Read(stream);
            return true;
        } catch (xml::Exception_t const&) {
            return false;
        }
    };
    // A foreign element in each place where GPX 1.0 allows one.
    for (auto const& text : {Sample(L"1.0"), Gpx('0', Wpt("<name>a</name><o:a/>")), Gpx('0', Wpt("") + "<o:a/>"),
                             Gpx('0', "<rte><o:a/><rtept lat='1' lon='2'/></rte>"),
                             Gpx('0', "<trk><trkseg><trkpt lat='1' lon='2'><o:a/></trkpt></trkseg></trk>")}) {
        EXPECT_TRUE(validBy(AllNamespaces(), text)) << text;
        EXPECT_FALSE(validBy(ClosedNamespaces(), text)) << text;
    }
    // For these only agreement matters: most are refused by both sets, and the valid ones must be
    // accepted by both.
    std::vector<std::string> others = InvalidDocuments();
    others.insert(others.end(), {Sample(L"1.1"), Gpx('0', Wpt("<o:a/><name>a</name>")),
                                 Gpx('0', Wpt("<name>a</name><cmt>b</cmt>") + "<rte><rtept lat='1' lon='2'/></rte>")});
    for (auto const& text : others)
        EXPECT_EQ(validBy(ClosedNamespaces(), text), validBy(AllNamespaces(), text)) << text;
}

TEST(Gpx, WaypointsReadAsTheyComeAreNotKeptAndTheDocumentIsStillChecked) {
    std::vector<std::u16string> seen;
    // Registers the callback for both GPX versions; only the one that matches the document's
    // namespace is called.
    auto const readEach = [&](xml::IStream_t& stream, bool isLooking) {
        auto const read = [&seen, isLooking](xml::Node_t const& waypoint) {
            if (!isLooking) return;
            seen.emplace_back(xml::FindAttributeByName(&waypoint, u"lat")->Text());
            // The texts are fetched just to exercise the reading of the children, and are
            // discarded.
            waypoint.ForEachChild([](xml::Node_t const& child) { child.Text(); });
        };
        stream.ReadEachInstead<&gpx10::Gpx_t::wpt>(read);
        stream.ReadEachInstead<&gpx11::gpxType::wpt>(read);
    };
    for (char const minor : {'0', '1'}) {
        seen.clear();
        xml::IStringStream_t stream(
            Gpx(minor, Wpt("<name>a</name>") + "<wpt lat='3' lon='4'/><rte><rtept lat='5' lon='6'/></rte>"),
            AllNamespaces());
        // Must come before Read(), which makes the calls.
        readEach(stream, true);
        xml::Document_t document;
        document.Read(stream);
        // Only the latitudes of the two waypoints arrive. The route point with latitude 5 is no
        // wpt, so it stays in the tree, while the root's list of waypoints is empty.
        EXPECT_EQ(seen, (std::vector<std::u16string>{u"1", u"3"})) << minor;
        auto const& root = document.Root();
        if (minor == '0') {
            EXPECT_TRUE(root.Make<gpx10::Gpx_t>().wpt.empty() && root.Make<gpx10::Gpx_t>().rte.at(0).rtept.size() == 1);
        } else {
            EXPECT_TRUE(root.Make<gpx11::gpxType>().wpt.empty() &&
                        root.Make<gpx11::gpxType>().rte.at(0).rtept.size() == 1);
        }
    }

    // Whether the reader looks into a waypoint or not, the first fault is the one that reading the whole finds.
    for (auto const& text : InvalidDocuments()) {
        // Without looking, the callback returns at once and leaves the content of the waypoint
        // unread; the message must still equal that of a plain read.
        for (bool const isLooking : {false, true}) {
            xml::IStringStream_t stream(text, AllNamespaces());
            readEach(stream, isLooking);
            EXPECT_EQ(test::Raised<xml::Exception_t>([&] { xml::Document_t().Read(stream); }).what(), ErrorOf(text))
                << text;
        }
    }
}

TEST(Gpx, ADamagedDocumentChangesNothingAndHarmsNoLaterOne) {
    std::string const sound =
        Extended("<o:a b='c'>d</o:a><x:RouteExtension><x:IsAutoNamed>1</x:IsAutoNamed></x:RouteExtension>");
    std::string const written = Written(Read(sound));
    test::ForEachDamaged(test::Bytes(sound), 300, [&](test::Bytes_t const& bytes) {
        xml::IStringStream_t stream({bytes.begin(), bytes.end()}, AllNamespaces());
        xml::Document_t document;
        try {
            document.Read(stream);
            // A changed byte may leave the document valid, for example inside a text, but one of
            // another length must never be accepted.
            EXPECT_EQ(bytes.size(), sound.size());
        } catch (xml::Exception_t const& error) {
            EXPECT_THAT(error.what(), testing::AnyOf(StartsWith("Error: \n"), StartsWith("Fatal Error: \n")));
            // A failed read leaves no partial tree behind.
            EXPECT_FALSE(document.Root());
        }
        // The namespaces are shared by all reads of this thread, so the sound document is read
        // again after each failure to show that no state was left in them.
        EXPECT_EQ(Written(Read(sound)), written);
    });
    // A second root element is malformed XML and not just a breach of the schema, hence the fatal
    // error.
    EXPECT_THAT(ErrorOf(sound + "<gpx/>"), StartsWith("Fatal Error: "));
}

TEST(Gpx, NestingIsBounded) {
    auto const nested = [](int levels) {
        std::string opening;
        std::string closing;
        for (int i = 0; i < levels; ++i) {
            // One level adds four nested elements, so with the three around them 60 levels are 243
            // deep and 20,000 levels are 80,003.
            opening += "<x:WaypointExtension><x:Extensions><gpx version='1.1' creator=''><extensions>";
            closing += "</extensions></gpx></x:Extensions></x:WaypointExtension>";
        }
        return Extended(opening + closing);
    };
    EXPECT_NO_THROW(Written(Read(nested(60))));
    // Excessive depth must end in an ordinary exception instead of exhausting the stack.
    EXPECT_THAT(ErrorOf(nested(20'000)), HasSubstr("nested too deeply"));
}

TEST(Gpx, NothingThatADocumentNamesIsOpened) {
    test::TempFolder_t const folder;
    // The file is not well-formed, so opening it as XML would make the read fail.
    std::string const poison = std::filesystem::path(folder.Write(L"poison", "<<< fatal wherever it is read")).string();
    std::string const point = Wpt("<extensions><o:a/></extensions>");
    // Three ways to name a file: an external document type, an external parameter entity, and a
    // schema location.
    for (std::string const& text : {
             "<!DOCTYPE gpx SYSTEM '" + poison + "'>" + Gpx('1', point),
             "<!DOCTYPE gpx [<!ENTITY % p SYSTEM 'file://" + poison + "'> %p;]>" + Gpx('1', point),
             Gpx('1', point,
                 "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:schemaLocation='urn:other " + poison +
                     " http://www.topografix.com/GPX/1/1 " + poison + "'"),
         }) {
        EXPECT_EQ(FirstWaypoint(text).lon.Value(), 2) << text;
        // The check for XML files has to pass over the same references.
        EXPECT_TRUE(xml::IsXmlFile(folder.Write(L"points.gpx", text))) << text;
    }

    std::string const secret = std::filesystem::path(folder.Write(L"secret", "password")).string();
    // An external entity that the content really uses cannot be skipped without losing text, so it
    // is an error.
    EXPECT_THAT(ErrorOf("<!DOCTYPE gpx [<!ENTITY s SYSTEM '" + secret + "'>]>" + Gpx('1', Wpt("<name>&s;</name>"))),
                HasSubstr("unable to open external entity"));
}

TEST(Gpx, TheFirstRegistrationOfANamespaceHolds) {
    xml::IStringStream_t stream(Gpx('1', ""), AllNamespaces());
    // Registers the 1.1 namespace again with a different schema. The stream keeps the entry it was
    // constructed with, so the document still reads as gpxType.
    stream.AddNamespaces(gpx11::Namespaces(win::ResourceId_t(L"Missing.xsd")));
    xml::Document_t document;
    document.Read(stream);
    EXPECT_TRUE(document.Root().Is<gpx11::gpxType>());
}

}  // namespace
}  // namespace gpx
