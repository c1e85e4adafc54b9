#include "GLO_Exception.h"
#include "POI_Fixture.h"

namespace poi {
namespace {

using testing::ElementsAre;

class Csv : public FolderTest {
protected:
    std::wstring InvalidLineMessage(int line, wchar_t const* name = L"a.csv") const {
        return L"There is a data format error on line " + std::to_wstring(line) + L" of file " + mFolder / name +
               L". The data earlier in the file will be written, but no more data can be read from this file.";
    }
};

TEST_F(Csv, FieldsAreSplitTrimmedAndUnquoted) {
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
        auto const points = Build().groups.at(0).points;
        ASSERT_EQ(points.size(), 1U) << record;
        EXPECT_EQ(points[0].name, name) << record;
        EXPECT_EQ(points[0].comment, comment) << record;
        EXPECT_THAT(mUser.messages, ElementsAre()) << record;
    }
}

TEST_F(Csv, LongitudeComesFirstAndWraps) {
    mFolder.Write(L"a.csv", "-122.5,47.6,a\n190E,+1e1N,b");
    auto const group = Build().groups.at(0);
    EXPECT_EQ(group.Point("a").longitude, -1461481927);
    EXPECT_EQ(group.Point("a").latitude, 567890120);
    EXPECT_NEAR(group.Point("b").Longitude(), -170, 1e-7);
    EXPECT_NEAR(group.Point("b").Latitude(), 10, 1e-7);
}

TEST_F(Csv, ASpeedAfterAnAtSignMakesThePointsOwnAlert) {
    mFolder.Write(L"redlight.csv", "1,2,Camera 7 @ 50\n1,2,Camera @ 300\n1,2,a@b");
    auto const group = Build().groups.at(0);
    EXPECT_EQ(group.Point("Camera 7 ").alert, (Alert_t{500, 1389, 1, gcSpeedTone}));
    EXPECT_EQ(group.Point("Camera @ 300").alert, (Alert_t{400, 0, 1, gcProximityTone}));
    EXPECT_EQ(group.Point("a@b").alert, (Alert_t{400, 0, 1, gcProximityTone}));
}

TEST_F(Csv, ABadRecordEndsTheFileAndItsLineIsNamed) {
    struct {
        char const* content;
        char const* outline;
        int line;
    } const cases[] = {
        {"1,2,a\n1,2\n1,2,b", "a: a", 2},
        {"Lon,Lat,Name\r\n;c\r\n\r\n#c\r\n1,2,a\r\n1,95,b\r\n", "a: a", 6},
        {"1,2,a\r1,2,\"b\rb\"\rx,2,\"c\rc\"", "a: a b\nb", 4},
        {"1,2,a\n1,2,\"b\"x,c\n1,2,\"c\"\n", "a: a", 2},
        {"1,2,a\n1,2,b,\"open\n1,2,c\n1,2,d", "a: a b", 2},
    };
    for (auto const& [content, outline, line] : cases) {
        mFolder.Write(L"a.csv", content);
        EXPECT_EQ(Build().Outline(), outline);
        EXPECT_THAT(mUser.messages, ElementsAre(InvalidLineMessage(line)));
    }
}

TEST_F(Csv, LineEndsCountOnceAcrossBlocks) {
    std::string content = "1,2,a,";
    content += std::string(65'535 - content.size(), 'c') + "\r\nbad";
    mFolder.Write(L"a.csv", content);
    EXPECT_EQ(Build().groups.at(0).points.at(0).comment.size(), 65'529U);
    EXPECT_THAT(mUser.messages, ElementsAre(InvalidLineMessage(2)));
}

TEST_F(Csv, EachFileMayBeginWithFiveLinesOfAnything) {
    mFolder.Write(L"S/a.csv", "1,2,a");
    mFolder.Write(L"S/b.csv", "h\r\nh\r\nh\r\nh\r\nh\r\n1,2,b");
    mFolder.Write(L"S/c.csv", "h\nh\nh\nh\nh\nh\n1,2,c");
    mFolder.Write(L"S/d.csv", "only a heading");
    mFolder.Write(L"S/e.gpx", "<gpx><wpt lat=\"1\"");
    EXPECT_EQ(Build().Outline(), "S: a b");
    EXPECT_THAT(mUser.messages, ElementsAre(InvalidFileQuestion(L"S/c.csv"), InvalidFileQuestion(L"S/e.gpx")));

    mUser.answer = afx::Answer_t::No;
    EXPECT_THROW(Build(), glo::InvalidInput_t);
}

// Splitting the whole record again for each line would take minutes.
TEST_F(Csv, AQuoteThatNeverClosesSwallowsInLinearTime) {
    std::string content = "1,2,a,\"open\n";
    for (int line = 0; line < 100'000; ++line) content += "10.5,20.5,swallowed\n";
    mFolder.Write(L"a.csv", content);
    EXPECT_EQ(Build().Outline(), "a: a");
}

TEST_F(Csv, AFileThatHasGoneIsReportedAndSkipped) {
    mFolder.Write(L"a.csv", "1,2,a");
    VpiFile_t builder;
    builder.InitializeSourceFiles(mFolder.Path());
    builder.ProcessSourceFiles(L"gone.csv");
    EXPECT_EQ(Build(builder).Outline(), "a: a");
    EXPECT_THAT(mUser.messages, ElementsAre(L"There was an error reading the file " + mFolder / L"gone.csv" +
                                            L". Either correct the problem or delete the file and try again."));
}

TEST_F(Csv, DamagedFilesDoNoHarm) {
    ExpectDamageIsSurvived(L"a.csv",
                           test::Bytes("\xEF\xBB\xBFLon,Lat\r\n-1.5,2e1,\"a,\"\"b\r\nc\" ,d\n;\n3,4,e@50,\"\"\n"), 300);
}

}  // namespace
}  // namespace poi
