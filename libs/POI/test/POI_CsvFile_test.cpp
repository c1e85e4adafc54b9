/*
 * Runs the point loader on CSV files written into a test folder and checks the groups, points and
 * messages that come out. A test writes its files, calls Build(), then compares the result and
 * mUser.messages, where an empty list means that the user was asked nothing. Table-driven tests
 * write a.csv anew for each case, and their exact comparisons rely on the list holding just what
 * the latest build said. The later tests turn to NUL bytes, UTF-16, long files read in several
 * stretches at once, and damaged files.
 */
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include <sched.h>
#include <sys/resource.h>

#include "GLO_Exception.h"
#include "POI_Fixture.h"
#include "Platform_Encoding.h"

namespace poi {
namespace {

using testing::ElementsAre;

class Csv : public FolderTest {
protected:
    // Builds the whole text shown for a bad line, so that tests can compare it word for word. The
    // line number stands in it twice, and `mFolder / name` is joined first, as / binds tighter
    // than +.
    std::wstring InvalidLineMessage(int line, std::wstring const& reason, wchar_t const* name = L"a.csv") const {
        std::wstring const number = std::to_wstring(line);
        return L"There is a data format error on line " + number + L" of file " + mFolder / name +
               L". The data earlier in the file will be written, but no more data can be read from this file.\nLine " +
               number + L": " + reason + L"\nDo you want to continue?";
    }
};

TEST_F(Csv, FieldsAreSplitTrimmedAndUnquoted) {
    // Empty fields are skipped, so in the second case 1, 2, Home and x are the ones that count and
    // y is left over. A lone "" after the coordinates is still a name, though an empty one. A
    // quote amid a quoted field can be part of its text, as in a"b, and a doubled one gives a
    // single quote. Some literals are split because a hex escape would otherwise take in the c or
    // the 1 that follows it.
    struct {
        char const *record, *name, *comment;
    } const cases[] = {
        {"1, 2, Home, My house", "Home", "My house"},
        {",1,,2, ,Home,\"\",x,y", "Home", "x"},
        {"1,2,\"\"", "", ""},
        {"\"1\",\"2\", \" Smith, John \" ,c,", "Smith, John", "c"},
        {"1,2,\"a \"\"b\"\", \"\"\"\"\",5\" disk", "a \"b\", \"", "5\" disk"},
        {"1,2,\"\"a,b", "\"a", "b"},
        {"1,2,\"a\r\n;b\nc\",d", "a\n;b\nc", "d"},
        {"1,2,\"a\"b\nc\"", "a\"b\nc", ""},
        {"1,2,a,\"never closed\n\n", "a", ""},
        {"1,2,\xA0"
         "caf\xE9",
         "caf\xE9", ""},
        {"\xEF\xBB\xBF"
         "1,2,caf\xC3\xA9,\xC5\x82",
         "caf\xE9", "?"},
    };
    for (auto const& [record, name, comment] : cases) {
        mFolder.Write(L"a.csv", record);
        // A copy is taken, so the points outlive whatever Build() returned.
        auto const points = Build().groups.at(0).points;
        // Asserted rather than expected, since the lines below index the first point.
        ASSERT_EQ(points.size(), 1U) << record;
        EXPECT_EQ(points[0].name, name) << record;
        EXPECT_EQ(points[0].comment, comment) << record;
        EXPECT_THAT(mUser.messages, ElementsAre()) << record;
    }
}

TEST_F(Csv, LongitudeComesFirstAndWraps) {
    mFolder.Write(L"a.csv", "-122.5,47.6,a\n190,+1e1,b");
    auto const group = Build().groups.at(0);
    // Stored coordinates count 2^31 units to 180 degrees: -122.5 * 2^31 / 180 is -1461481927.1,
    // kept as a whole number.
    EXPECT_EQ(group.Point("a").longitude, -1461481927);
    EXPECT_EQ(group.Point("a").latitude, 567890120);
    // 190 lies past the date line and comes back as 190 - 360 = -170.
    EXPECT_NEAR(group.Point("b").Longitude(), -170, 1e-7);
    EXPECT_NEAR(group.Point("b").Latitude(), 10, 1e-7);
}

TEST_F(Csv, ACoordinateIsADecimalNumberAndNothingElse) {
    // A null reason marks a good line. Longitudes wrap, so 360 becomes 0, while a latitude past 90
    // is refused, the bounds themselves being allowed. The decimal commas stand in quotes, since a
    // bare comma would split the field. Forms that strtod would take, such as nan, inf and 0x10,
    // are refused, and so is 1e999, which overflows a double.
    struct {
        char const* fields;
        double longitude, latitude;
        wchar_t const* reason;  // Of a bad line.
    } const cases[] = {
        {"+1.5,-2.5", 1.5, -2.5, nullptr},
        {"-1e1,2.5E-1", -10, 0.25, nullptr},
        {" 1.5 ,\t2.5 ", 1.5, 2.5, nullptr},
        {"\" 1.5 \",\"2\"", 1.5, 2, nullptr},
        {".5,5.", 0.5, 5, nullptr},
        {"1,90", 1, 90, nullptr},
        {"1,-90", 1, -90, nullptr},
        {"190,1", -170, 1, nullptr},
        {"360,1", 0, 1, nullptr},
        {"-180,1", -180, 1, nullptr},
        {"\"1,65362\",2", 0, 0,
         L"\"1,65362\" has a decimal comma, but a CSV point file uses a point as the decimal mark."},
        {"1,\" -2,5 \"", 0, 0, L"\"-2,5\" has a decimal comma, but a CSV point file uses a point as the decimal mark."},
        {"1,90.000001", 0, 0, L"the latitude 90.000001 lies beyond -90 to 90 degrees."},
        {"1,-90.000001", 0, 0, L"the latitude -90.000001 lies beyond -90 to 90 degrees."},
        {"1,300", 0, 0, L"the latitude 300 lies beyond -90 to 90 degrees."},
        {"nan,1", 0, 0, L"\"nan\" is not a decimal number."},
        {"1,inf", 0, 0, L"\"inf\" is not a decimal number."},
        {"1,-infinity", 0, 0, L"\"-infinity\" is not a decimal number."},
        {"10abc,1", 0, 0, L"\"10abc\" is not a decimal number."},
        {"190E,1", 0, 0, L"\"190E\" is not a decimal number."},
        {"1e,1", 0, 0, L"\"1e\" is not a decimal number."},
        {"+-1,1", 0, 0, L"\"+-1\" is not a decimal number."},
        {"--1,1", 0, 0, L"\"--1\" is not a decimal number."},
        {"1.5.5,1", 0, 0, L"\"1.5.5\" is not a decimal number."},
        {"0x10,1", 0, 0, L"\"0x10\" is not a decimal number."},
        {"1,1e999", 0, 0, L"\"1e999\" is not a decimal number."},
    };
    for (auto const& [fields, longitude, latitude, reason] : cases) {
        mFolder.Write(L"a.csv", std::string("0,0,first\n") + fields + ",p\n");
        auto const vpi = Build();
        auto const& group = vpi.groups.at(0);
        if (reason) {
            EXPECT_EQ(vpi.Outline(), "a: first") << fields;
            EXPECT_THAT(mUser.messages, ElementsAre(InvalidLineMessage(2, reason))) << fields;
        } else {
            // One stored unit is 180 / 2^31, about 8.4e-8 degrees, so 1e-7 allows for rounding to
            // whole units and little more.
            EXPECT_NEAR(group.Point("p").Longitude(), longitude, 1e-7) << fields;
            EXPECT_NEAR(group.Point("p").Latitude(), latitude, 1e-7) << fields;
            EXPECT_THAT(mUser.messages, ElementsAre()) << fields;
        }
    }
}

// Commas with nothing but spaces and tabs around them count as no record at all. Were such a row
// read as one, it would be bad, and b after it would be lost with the rest of the file.
TEST_F(Csv, RowsOfOnlyCommasAreBlank) {
    mFolder.Write(L"a.csv", "1,2,a\r\n,,,\r\n , ,\t\r\n,\r\n1,2,b\r\n,,\r\n");
    EXPECT_EQ(Build().Outline(), "a: a b");
    EXPECT_THAT(mUser.messages, ElementsAre());
}

TEST_F(Csv, UnicodeWithoutAMarkIsFoundAndOtherTextKeepsItsCodePage) {
    // Bytes that form valid UTF-8 are read as such even without a mark. A lone \xE9, or a \xC3
    // with nothing after it, is not valid, so that text keeps its bytes. Names come out in
    // Windows-1252, where the euro sign is \x80.
    struct {
        char const* content;
        char const* name;
    } const cases[] = {
        {"1,2,caf\xC3\xA9", "caf\xE9"},
        {"1,2,caf\xE9", "caf\xE9"},
        {"1,2,a\n1,2,\xE2\x82\xAC", "\x80"},
        {"1,2,\xC3", "\xC3"},
    };
    for (auto const& [content, name] : cases) {
        mFolder.Write(L"a.csv", content);
        EXPECT_EQ(Build().groups.at(0).points.back().name, name) << content;
    }
    // The first byte beyond ASCII lies at offset 4 + 65,535 = 65,539, so the first 64 KiB alone
    // could not tell that the file is in UTF-8.
    std::string const longLine = "1,2," + std::string(65'535, 'x') + "\xC3\xA9,";
    mFolder.Write(L"a.csv", longLine + "\n1,2,\xC3\xA9");
    EXPECT_EQ(Build().groups.at(0).points.back().name, "\xE9");
}

TEST_F(Csv, ASpeedAfterAnAtSignMakesThePointsOwnAlert) {
    // 50 km/h is 50 / 3.6 * 100 = 1389 centimetres per second. What stands before the @ stays the
    // name, its last space included. Where no usable speed follows, as with 300 or b, the name
    // stays whole and the alert has the proximity tone and a speed of zero.
    mFolder.Write(L"redlight.csv", "1,2,Camera 7 @ 50\n1,2,Camera @ 300\n1,2,a@b");
    auto const group = Build().groups.at(0);
    EXPECT_EQ(group.Point("Camera 7 ").alert, (Alert_t{500, 1389, 1, gcSpeedTone}));
    EXPECT_EQ(group.Point("Camera @ 300").alert, (Alert_t{400, 0, 1, gcProximityTone}));
    EXPECT_EQ(group.Point("a@b").alert, (Alert_t{400, 0, 1, gcProximityTone}));
}

// The points of a file share their traits, and each keeps its own however many kinds there are, in any order.
TEST_F(Csv, EachPointKeepsItsSpeedAmongManyKinds) {
    std::string rows;
    // Twelve speeds in two rounds make 24 points with distinct names, c1010 to c2120. The second
    // round comes back to each speed after eleven others, so a point must find its own kind again
    // and not the one used last.
    for (int const round : {1, 2})
        for (int speed = 10; speed <= 120; speed += 10)
            rows += "1,2,c" + std::to_string(round * 1000 + speed) + " @ " + std::to_string(speed) + "\n";
    mFolder.Write(L"many.csv", rows);
    auto const group = Build().groups.at(0);
    for (int const round : {1, 2}) {
        for (int speed = 10; speed <= 120; speed += 10) {
            auto const& alert = group.Point("c" + std::to_string(round * 1000 + speed) + " ").alert;
            // Asserted, as the next line reads through the optional.
            ASSERT_TRUE(alert.has_value()) << speed;
            EXPECT_EQ(alert->centimetresPerSecond, std::lround(speed / 3.6 * 100)) << speed;
        }
    }
}

TEST_F(Csv, ABadRecordEndsTheFileAndItsLineIsNamed) {
    struct {
        char const* content;
        char const* outline;
        int line;
        wchar_t const* reason;
    } const cases[] = {
        {"1,2,a\n1,2\n1,2,b", "a: a", 2, L"it has no name."},
        {"Lon,Lat,Name\r\n;c\r\n\r\n#c\r\n1,2,a\r\n1,95,b\r\n", "a: a", 6,
         L"the latitude 95 lies beyond -90 to 90 degrees."},
        {"1,2,a\r1,2,\"b\rb\"\rx,2,\"c\rc\"", "a: a b\nb", 4, L"\"x\" is not a decimal number."},
        {"1,2,a\n1,2,\"b\"x,c\n1,2,\"c\"\n", "a: a", 2, L"a quote opens on it that never closes."},
        {"1,2,a\n1,2,b,\"open\n1,2,c\n1,2,d", "a: a b", 2, L"a quote opens on it that never closes."},
    };
    for (auto const& [content, outline, line, reason] : cases) {
        mFolder.Write(L"a.csv", content);
        EXPECT_EQ(Build().Outline(), outline);
        EXPECT_THAT(mUser.messages, ElementsAre(InvalidLineMessage(line, reason)));
    }
}

TEST_F(Csv, LineEndsCountOnceAcrossBlocks) {
    std::string content = "1,2,a,";
    content += std::string(65'535 - content.size(), 'c') + "\r\nbad";
    mFolder.Write(L"a.csv", content);
    EXPECT_EQ(Build().groups.at(0).points.at(0).comment.size(), 65'529U);
    EXPECT_THAT(mUser.messages,
                ElementsAre(InvalidLineMessage(2,
                                               L"it does not hold a longitude, a latitude and a name, separated by "
                                               L"commas.")));
}

TEST_F(Csv, EachFileMayBeginWithFiveLinesOfAnything) {
    mFolder.Write(L"S/a.csv", "1,2,a");
    mFolder.Write(L"S/b.csv", "h\r\nh\r\nh\r\nh\r\nh\r\n1,2,b");
    mFolder.Write(L"S/c.csv", "h\nh\nh\nh\nh\nh\n1,2,c");
    mFolder.Write(L"S/d.csv", "only a heading");
    mFolder.Write(L"S/e.gpx", "<gpx><wpt lat=\"1\"");
    EXPECT_EQ(Build().Outline(), "S: a b");
    std::wstring const firstLine =
        L"Line 1: it does not hold a longitude, a latitude and a name, separated by commas.\n";
    // One that holds nothing but headings is named too. Markup is refused as XML that is not well-formed, whatever
    // the file is called.
    EXPECT_THAT(mUser.messages, ElementsAre(firstLine + InvalidFileQuestion(L"S/c.csv"),
                                            testing::StartsWith(L"It holds no point: no line of it begins with a "
                                                                L"longitude"),
                                            testing::AllOf(testing::StartsWith(L"It is not well-formed XML:\n"),
                                                           testing::EndsWith(InvalidFileQuestion(L"S/e.gpx")))));

    // The same files raise an exception once the user declines to continue.
    mUser.answer = afx::Answer_t::No;
    EXPECT_THROW(Build(), glo::InvalidInput_t);
}

// Splitting the whole record again for each line would take minutes.
TEST_F(Csv, AQuoteThatNeverClosesSwallowsInLinearTime) {
    std::string content = "1,2,a,\"open\n";
    // Each of these lines would be a good point by itself, but the quote opened in the comment of
    // a takes them all in.
    for (int line = 0; line < 100'000; ++line) content += "10.5,20.5,swallowed\n";
    mFolder.Write(L"a.csv", content);
    EXPECT_EQ(Build().Outline(), "a: a");
}

TEST_F(Csv, AFileThatHasGoneIsReportedAndSkipped) {
    mFolder.Write(L"a.csv", "1,2,a");
    VpiFile_t builder;
    builder.InitializeSourceFiles(mFolder.Path());
    // Names a file that is not in the folder, after the folder itself has been taken in. The
    // failure is reported with the full path and the system's reason, and a.csv is still built.
    builder.ProcessSourceFiles(L"gone.csv");
    EXPECT_EQ(Build(builder).Outline(), "a: a");
    EXPECT_THAT(mUser.messages, ElementsAre(L"There was an error reading the file " + mFolder / L"gone.csv" +
                                            L" (No such file or directory). Either correct the problem or delete "
                                            L"the file and try again.\n"
                                            L"Do you want to continue?"));
}

// A NUL byte is in no text. Where a file begins with them, it is refused unread, however long it is; further on, the
// line that holds one is bad.
TEST_F(Csv, NulBytesAreNoText) {
    mFolder.Write(L"b.csv", "1,2,b");
    std::filesystem::resize_file(platform::ToNative(mFolder.Write(L"a.csv", "")), 2ULL << 30);  // Sparse.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(Build().Outline(), "b: b");
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is the peak of the whole process, so the difference is how far the build raised
    // it. Holding the 2 GiB file whole would pass 256 MiB by far.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024);  // Kilobytes.
    EXPECT_THAT(mUser.messages, ElementsAre(L"The file " + mFolder / L"a.csv" +
                                            L" holds NUL bytes, which no text does, so it is no CSV point file, and "
                                            L"it is left out.\nDo you want to continue?"));

    // The NUL comes after 70,000 other characters, so it turns up only once reading is under way.
    // It is added as a char because a literal "\0" would count as an empty string and add nothing.
    mFolder.Write(L"a.csv", "1,2,caf\xC3\xA9\n3,4," + std::string(70'000, 'x') + '\0' + "\n5,6,c");
    EXPECT_EQ(Build().Outline(), "a: caf\xE9; b: b");  // The points before it keep their encoding.
    EXPECT_THAT(mUser.messages,
                ElementsAre(InvalidLineMessage(2,
                                               L"it holds a NUL byte, which no text does, so it is no CSV point "
                                               L"file.")));
}

// Every second byte of UTF-16 is zero while it keeps to ASCII, whichever its byte order; beyond ASCII, many are.
TEST_F(Csv, Utf16IsRefusedWithOrWithoutAMark) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the zeros, at which a plain C string would end. Literals are split after
    // \0 where a digit follows, as \01 would be one octal escape. In the fourth case the last four
    // characters have 04 as their high byte, yet the zeros before them suffice; the single NUL of
    // the last case does not make it UTF-16.
    struct {
        std::string_view content;
        wchar_t const* why;
    } const cases[] = {
        {"\xFF\xFE"
         "1\0,\0"
         "2\0,\0"
         "p\0"sv,
         L" is in UTF-16,"},
        {"1\0,\0"
         "2\0,\0"
         "p\0"sv,
         L" looks like UTF-16, as every second byte of it is zero,"},
        {"\0"
         "1\0,\0"
         "2\0,\0p"sv,
         L" looks like UTF-16, as every second byte of it is zero,"},
        {"1\0,\0"
         "2\0,\0\x1F\x04\x3E\x04\x40\x04\x42\x04"sv,
         L" looks like UTF-16, as every second byte of it is zero,"},
        {"1,2,p\n3,4,q\0"sv, L" holds NUL bytes, which no text does,"},
    };
    mFolder.Write(L"b.csv", "1,2,b");
    for (auto const& [content, why] : cases) {
        mFolder.Write(L"a.csv", content);
        EXPECT_EQ(Build().Outline(), "b: b");
        EXPECT_THAT(mUser.messages, ElementsAre(testing::StartsWith(L"The file " + mFolder / L"a.csv" + why)))
            << testing::PrintToString(content);
    }
}

// Long enough to be read in stretches at once, where there are processors for them, with `inserted` at a share of
// the way. Each `spread`th record takes two lines.
std::string ManyRecords(int count, int spread, double share, std::string const& inserted) {
    std::string text = "Longitude,Latitude,Name\n";
    for (int i = 0; i < count; ++i) {
        // With 40,000 records and a share of 0.8 this comes before record 32,000, so exactly
        // 32,000 points precede the inserted text.
        if (i == static_cast<int>(count * share)) text += inserted;
        // The remainders keep the coordinates in range, at most 169.25 and 79.5 degrees.
        text += std::to_string(i % 170) + ".25," + std::to_string(i % 80) + ".5,";
        // A quoted line break puts one record on two lines, so a stretch may start inside it. The
        // other branches mix in blank lines, notes and both \n and \r\n, which the line counts of
        // the stretches have to agree on.
        if (i % spread == 0) {
            text += "\"p, " + std::to_string(i) + "\nsecond line\",c\n";
        } else if (i % 50 == 0) {
            text += "p " + std::to_string(i) + " @ 50\n\n;note\n";
        } else {
            text += "p " + std::to_string(i) + "\r\n";
        }
    }
    return text;
}

TEST_F(Csv, ALongFileReadsInStretchesAsItDoesWhole) {
    // Where nearly all records take a line, most stretches start between records; where each takes two, half do not.
    struct {
        std::string content;
        // Points in the built file: those before a bad record, or all 40,000, plus one where the
        // inserted record is good.
        std::size_t points;
        // Whether the file is read to its end, in which case no message is expected.
        bool isWhole;
    } const cases[] = {
        {ManyRecords(40'000, 1000, 0.5, ""), 40'000, true},
        {ManyRecords(40'000, 1, 0.5, ""), 40'000, true},
        {ManyRecords(40'000, 1000, 0.8, "3,4,\n"), 32'000, false},
        {ManyRecords(40'000, 1000, 0.8, "3,4,\"never closed\n"), 32'000, false},
        {"\xEF\xBB\xBF" + ManyRecords(40'000, 1000, 0.9, "3,4,caf\xC3\xA9\n"), 40'001, true},  // In UTF-8.
        {ManyRecords(40'000, 1000, 0.8, std::string("3,4,\0\n", 6)), 32'000, false},
    };
    for (auto const& [content, points, isWhole] : cases) {
        mFolder.Write(L"a.csv", content);
        VpiFile_t inStretches;
        inStretches.InitializeSourceFiles(mFolder.Path());
        test::Bytes_t stretched = BuildBytes(inStretches);
        // Copied, since the second build replaces the list.
        auto const stretchedMessages = mUser.messages;

        // On one processor, the file is read line after line.
        test::Bytes_t whole;
        // The processor mask is that of the calling thread, so a separate thread is held to one
        // processor while the test's own keeps its full set. Threads started from it inherit the
        // mask. The join comes before `whole` is read.
        std::thread([&] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(sched_getcpu(), &one);
            ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
            VpiFile_t builder;
            builder.InitializeSourceFiles(mFolder.Path());
            whole = BuildBytes(builder);
        }).join();
        // The two builds may fall in different seconds, so these bytes are levelled before the
        // comparison.
        for (test::Bytes_t* bytes : {&stretched, &whole}) std::fill_n(bytes->begin() + 16, 4, 0);  // The creation time.

        EXPECT_EQ(stretched, whole);
        EXPECT_EQ(stretchedMessages, mUser.messages);
        EXPECT_EQ(stretchedMessages.empty(), isWhole) << testing::PrintToString(stretchedMessages);
        EXPECT_EQ(test::DecodeVpi(stretched).groups.at(0).points.size(), points);
    }
}

TEST_F(Csv, DamagedFilesDoNoHarm) {
    // The sample packs a mark, a heading, both line ends, a quoted field over two lines, a doubled
    // quote, a comment line, a speed and an empty quoted field into a few bytes, so damage can
    // fall on any of them.
    ExpectDamageIsSurvived(L"a.csv",
                           test::Bytes("\xEF\xBB\xBFLon,Lat\r\n-1.5,2e1,\"a,\"\"b\r\nc\" ,d\n;\n3,4,e@50,\"\"\n"), 300);
}

}  // namespace
}  // namespace poi
