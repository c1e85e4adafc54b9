/*
 * Checks the bytes that the writer puts out, either against a full hex notation or by decoding the
 * file and looking at its groups and points. Written() sends one record through its own Write into
 * memory, while other tests write whole files below mOut. The last tests check that a source gone
 * since the load, or an output that cannot be written, ends in an exception.
 */
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

#include "BIN_StringStream.h"
#include "FIL_Exception.h"
#include "POI_FileWriter.h"
#include "POI_Fixture.h"
#include "POI_Poi.h"
#include "Test_Home.h"

namespace poi {
namespace {

using testing::ElementsAre;
using testing::Key;
using Fields_t = std::map<std::string, std::string>;
using Writer = FolderTest;

// Any type with a Write that takes the stream will do, so the one helper serves POI_t, AlertInfo_t
// and String_t.
template <class T>
test::Bytes_t Written(T const& record) {
    bin::stringstream out;
    record.Write(out);
    return out.bytes();
}

TEST_F(Writer, ASmallFileByteForByte) {
    mFolder.Write(L"S/c.csv", "90,-45,n\xE9@36,m");
    mFolder.Write(L"S/c.bmp", Bmp_t().File());
    mFolder.Write(L"S/c.mp3", "snd");
    VpiFile_t builder;
    builder.InitializeSourceFiles(mFolder.Path());
    std::time_t const before = std::time(nullptr);
    test::Bytes_t bytes = BuildBytes(builder);

    // The stored time counts from a start 631,065,600 seconds later than that of time_t. It is
    // held between two readings of the clock, as the seconds may tick on during the build, and
    // then overwritten so that the rest can be compared exactly.
    std::time_t const created = test::DecodeVpi(bytes).created + 631'065'600;
    EXPECT_TRUE(created >= before && created <= std::time(nullptr));
    std::fill_n(bytes.begin() + 16, 4, 0xCC);
    // A record gives the size of what follows its header, and one with 08 in the header gives a
    // second size, after which its extra records begin. For the point, 4e is 78 bytes: 21 (15 in
    // hex) of its own, then extras of 10, 10, 20 and 17. Numbers have their low byte first: -45
    // degrees is e0000000, 90 degrees is 40000000, and 36 km/h is 1,000 centimetres per second, e8
    // 03.
    EXPECT_EQ(
        bytes,
        Hex("00 00 00 00 16 00 00 00  'TLXREC00' cc*4 00 00 06 00 'my.vpi'"
            "01 00 00 00 0c 00 00 00  'POI' 00 00 00 '00' e4 04 00 00"
            "09 00 08 00 f1 00 00 00 86 00 00 00  05 00 00 00 'EN' 01 00 'S'"
            "  08 00 08 00 71 00 00 00 17 00 00 00  00 00 00 e0 00 00 00 40 00 00 00 e0 00 00 00 40 00*4 01 00 01"
            "    02 00 08 00 4e 00 00 00 15 00 00 00  00 00 00 e0 00 00 00 40 01 00 01 06 00 00 00 'EN' 02 00 'n' e9"
            "      06 00 00 00 02 00 00 00  00 00"
            "      04 00 00 00 02 00 00 00  00 00"
            "      03 00 00 00 0c 00 00 00  90 01 e8 03 00 01 00 01 01 01 01 20"
            "      0a 00 00 00 09 00 00 00  05 00 00 00 'EN' 01 00 'm'"
            "  07 00 00 00 0b 00 00 00  00 00 05 00 00 00 'EN' 01 00 'c'"
            "  05 00 00 00 34 00 00 00  00 00 01 00 01 00 04 00 20 00 00 00 04 00 00 00 2c 00 00 00 00*4"
            "                           ff 00 ff 00 01 00 00 00 00*4  01 02 03 00  00*12"
            "  12 00 08 00 10 00 00 00 03 00 00 00  01 20 01  0d 00 00 00 'EN' 03 00 00 00 'snd'"
            "ff ff 00*6"));
}

TEST_F(Writer, DetailsFollowAPointWithoutAMainSize) {
    // The description is set but empty, and a set one is written even so, as the record 0e at the
    // end.
    POI_t::Details_t const details{
        .media = {mFolder.Write(L"a.jpg", "J")},
        .locationInfo =
            {.numbers = {{L"1"}}, .street = L"s", .city = L"c", .state = L"t", .country = L"o", .postalCode = L"p"},
        .description = std::wstring()};
    // With default traits the header has no second size, yet the details follow and count in the
    // first: 19 + 53 + 17 + 14 + 17 = 120, which is 78 in hex. The 1f has five bits set, for the
    // five address parts given.
    EXPECT_EQ(Written(POI_t(L"", {1, 2}, L"", glo::MakeSmart<POI_t::KeptTraits_t const>(POI_t::Traits_t()), details)),
              Hex("02 00 00 00 78 00 00 00  01 00 00 00 02 00 00 00 01 00 00 04 00 00 00 'EN' 00 00"
                  "  0b 00 08 00 29 00 00 00 02 00 00 00  1f 00  05 00 00 00 'EN' 01 00 'c'  05 00 00 00 'EN' 01 00 'o'"
                  "                 05 00 00 00 'EN' 01 00 't'  01 00 'p'  05 00 00 00 'EN' 01 00 's'"
                  "  0c 00 08 00 05 00 00 00 02 00 00 00  01 00  01 00 '1'"
                  "  0d 00 00 00 06 00 00 00  00 01 00 00 00 'J'"
                  "  0e 00 00 00 09 00 00 00  01 04 00 00 00 'EN' 00 00"));
}

TEST_F(Writer, NumbersFillTheContactFields) {
    using Numbers_t = std::vector<POI_t::NumberInfo_t>;
    auto const as = [](wchar_t const* category, wchar_t const* number) {
        return POI_t::NumberInfo_t{number, std::wstring(category)};
    };
    // A number without a category goes to the first free phone field, or to email if it has text
    // on both sides of an @. Once those are full it is dropped, as "3" and "c@d" are. A category
    // is matched whatever its case, and a later phone2 or email with its category replaces the
    // earlier value. An unknown category such as mobile fills nothing.
    std::pair<Numbers_t, Fields_t> const cases[] = {
        {{{L"1"}, as(L"Phone", L"2"), {L"3"}}, {{"phone", "1"}, {"phone2", "2"}}},
        {{{L"a@b"}, {L"c@d"}, {L"@e"}, {L"f@"}}, {{"email", "a@b"}, {"phone", "@e"}, {"phone2", "f@"}}},
        {{as(L"phone2", L"1"), as(L"phone2", L"2"), as(L"FAX", L"3"), {L"a@b"}, as(L"email", L"4")},
         {{"phone2", "2"}, {"fax", "3"}, {"email", "4"}}},
        {{as(L"mobile", L"1")}, {}},
    };
    for (auto const& [numbers, fields] : cases) {
        geo::Locations_t points{glo::MakeSmart<POI_t>(L"p", geo::Position_t(), L"",
                                                      glo::MakeSmart<POI_t::KeptTraits_t const>(POI_t::Traits_t()),
                                                      POI_t::Details_t{.locationInfo = {numbers}})};
        FileWriter_t({PoiDb_t(L"g", points, {}, {}, {})}).Write(mOut / L"f");
        EXPECT_EQ(test::DecodeVpi(test::ReadBytes(mOut / L"f")).groups[0].points[0].contact, fields);
    }
}

TEST(Alert, IsRoundedAndClamped) {
    // 402.5 rounds up to 403, 93 01, and 402.336 down to 402. The speed 13.9 becomes 1,390, 6e 05.
    // What exceeds 16 bits stops at ff ff, and a negative or NaN value becomes zero. The last two
    // bytes are 05 10 with a speed and 04 10 without, unless the alert has its own sound, as
    // 0x2001. The Ramblecue alert is written with no speed though it is given one.
    std::pair<AlertInfo_t, char const*> const cases[] = {
        {{400, 0}, "90 01 00 00  00 01 00 01 01  01 04 10"},
        {{402.5, 13.9}, "93 01 6e 05  00 01 00 01 01  01 05 10"},
        {{402.336, 13.9, 0x2001, AlertInfo_t::TriggerType_t::Ramblecue}, "92 01 00 00  00 01 00 01 01  02 01 20"},
        {{70'000, 700}, "ff ff ff ff  00 01 00 01 01  01 05 10"},
        {{-5, NAN}, "00 00 00 00  00 01 00 01 01  01 04 10"},
    };
    for (auto const& [alert, body] : cases) EXPECT_EQ(Written(alert), Hex("03 00 00 00 0c 00 00 00") + Hex(body));
}

TEST(String, ALongTextIsCutBetweenCharacters) {
    test::InFreshProcess([] {
        test::ScopedEnv_t const language("LANG", "ja_JP");
        // The last character takes two bytes in the Japanese code page, and 65,534 + 2 passes the
        // 65,535 that a 16-bit length can hold. It is dropped whole, as half of it would be a
        // broken character.
        EXPECT_EQ(Written(String_t(std::wstring(65'534, L'a') + L"表")), Hex("fe ff 'a'*65534"));
        EXPECT_EQ(Written(String_t(std::wstring(70'000, L'a'))), Hex("ff ff 'a'*65535"));
    });
}

// Short texts lie in the string itself and longer ones on the heap; copies and moves keep either kind whole.
TEST(String, KeepsTextsOfEveryLengthWhole) {
    for (std::size_t length : {0, 1, 15, 16, 17, 300}) {
        std::wstring const text(length, L'q');
        // The length goes low byte first, so 300 gives 2c 01.
        char notation[32];
        std::snprintf(notation, sizeof notation, "%02zx %02zx 'q'*%zu", length % 256, length / 256, length);
        auto const expected = Hex(length == 0 ? "00 00" : notation);
        String_t const original(text);
        String_t copy = original;
        String_t moved = std::move(copy);
        // Assigns to a string that has been moved from, which must take a new text like any other.
        copy = moved;
        EXPECT_EQ(Written(original), expected) << length;
        EXPECT_EQ(Written(moved), expected) << length;
        EXPECT_EQ(Written(copy), expected) << length;
    }
}

// The decoder checks each area's box and alert bits against the points below it.
TEST_F(Writer, AreasHoldTheirPointsAndKnowOfTheirAlerts) {
    // The fixed seed gives the same points in each run.
    std::mt19937 random(3);
    for (std::size_t const count : {127, 128, 20'000}) {
        geo::Locations_t points;
        for (std::size_t i = 0; i < count; ++i) {
            POI_t::Traits_t traits;
            // Alerts are rare, one in 300, so many areas should have none and must not claim one.
            if (i % 300 == 1)
                traits.alert.Value({.triggerType = static_cast<AlertInfo_t::TriggerType_t>(1 + random() % 2)});
            geo::Position_t position;
            position.LatDegrees(static_cast<double>(random() % 2000) / 100);
            // Longitudes run from 170 to 189.99 degrees, across the date line, where a box can no
            // longer rest on the plain order of its numbers.
            position.LonDegrees(170 + static_cast<double>(random() % 2000) / 100);
            points.push_back(
                glo::MakeSmart<POI_t>(L"p", position, L"", glo::MakeSmart<POI_t::KeptTraits_t const>(traits)));
        }
        FileWriter_t({PoiDb_t(L"g", points, {}, {}, {})}).Write(mOut / L"f");

        auto const group = test::DecodeVpi(test::ReadBytes(mOut / L"f")).groups.at(0);
        EXPECT_EQ(group.points.size(), count);
        // 127 points still fit in one area, and 128 are split.
        EXPECT_EQ(group.areaCount > 1, count >= 128);
    }
}

// Each was read as the load chose it, so one that has gone since is an error, and the file is not written without it.
// Each was read as the load chose it, so one that has gone since is an error, and the file is not written without it.
TEST_F(Writer, AVanishedBitmapClipOrImageIsAnError) {
    Ids_t const none;
    // Each case pairs a file that exists with one that was never written, so the error has to come
    // from the second.
    struct {
        Ids_t clips;
        Ids_t bitmaps;
        std::vector<std::wstring> media;
        std::wstring gone;
    } const cases[] = {
        {{{mFolder.Write(L"b.WAV", Wav()), 0x2001}, {mFolder / L"a.wav", 0x2002}}, none, {}, mFolder / L"a.wav"},
        {none, {{mFolder.Write(L"b.bmp", Bmp_t().File()), 0}, {mFolder / L"a.bmp", 1}}, {}, mFolder / L"a.bmp"},
        {none, none, {mFolder.Write(L"b.jpg", "J"), mFolder / L"a.jpg"}, mFolder / L"a.jpg"},
    };
    for (auto const& [clips, bitmaps, media, gone] : cases) {
        geo::Locations_t points{glo::MakeSmart<POI_t>(L"p", geo::Position_t(), L"",
                                                      glo::MakeSmart<POI_t::KeptTraits_t const>(POI_t::Traits_t()),
                                                      POI_t::Details_t{.media = media})};
        std::vector<PoiDb_t> const groups{PoiDb_t(L"g", points, clips, {}, bitmaps)};
        // The path in the exception must be that of the lost source and not of the output.
        EXPECT_EQ(test::Raised<fil::FileError_t>([&] { FileWriter_t(groups).Write(mOut / L"f"); }).Path(), gone);
    }
}

TEST_F(Writer, AFileThatIsNotWholeIsAnError) {
    // The first path fails on opening, as its folder does not exist. /dev/full opens but refuses
    // all data, which a buffered stream may notice only when it is flushed, so the result has to
    // be checked after the last write.
    for (std::wstring const& path : {mOut / L"missing/f", std::wstring(L"/dev/full")}) {
        EXPECT_EQ(test::Raised<FileWriterError_t>([&] { FileWriter_t({}).Write(path); }).Text(),
                  L"There was a problem writing the output file, so no data was transferred.\n\n"
                  L"If you need further assistance, please call Taldex Customer Support.");
    }
}

}  // namespace
}  // namespace poi
