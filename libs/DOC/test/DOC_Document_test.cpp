#include "DOC_Document.h"
#include "Test_Bytes.h"
#include "Test_Expect.h"

namespace doc {
namespace {

using test::Hex;
using test::operator+;

constexpr char cRecords[] = "02 00 00 00 'D' 6d 00  08 00 00 00 'A' 62 02 'u' 00 'd' 00 't' 00";

Info_t Header(Version_t headerVersion) {
    return {1, {109}, {610, L"u", L"d", L"t"}, AppName_t{L"N"}, headerVersion};
}

TEST(Header, HasANameOnlyAboveVersion100) {
    struct {
        Version_t version;
        test::Bytes_t bytes;
        bool hasName;
    } const cases[] = {
        {102, Hex("01 00 00 00 66 00") + Hex(cRecords) + Hex("'N' 00"), true},
        {100, Hex("01 00 00 00 64 00") + Hex(cRecords), false},
    };
    for (auto const& [version, bytes, hasName] : cases) {
        bin::stringstream written;
        Output_t const out(Header(version), written);
        EXPECT_EQ(written.bytes(), bytes);

        bin::stringstream stored(bytes);
        Input_t const in(stored);
        ASSERT_TRUE(in);
        EXPECT_EQ(in.Info().Magic(), 1U);
        EXPECT_EQ(in.Info().AppDataVersion().String(), L"1.09");
        EXPECT_EQ(in.Info().BuildInfo().version, 610);
        EXPECT_EQ(in.Info().BuildInfo().time, L"t");
        EXPECT_EQ(in.Info().AppName().ValueOr({}).name, hasName ? L"N" : L"");
    }
}

TEST(Header, CutAnywhereItLeavesTheDefault) {
    test::ForEachDamaged(Hex("01 00 00 00 66 00") + Hex(cRecords) + Hex("'N' 00"), 0, [](test::Bytes_t const& cut) {
        bin::stringstream stored(cut);
        Input_t const in(stored);
        EXPECT_FALSE(in);
        EXPECT_EQ(in.Info().Magic(), 0U);
    });
}

TEST(Header, AWrongRecordIsNamedInTheError) {
    std::pair<char const*, std::wstring> const cases[] = {
        {"'X'", L"X"}, {"07", L"Control Character hex value = 7"}, {"80", L"Control Character hex value = ffffff80"}};
    for (auto const& [type, shown] : cases) {
        bin::stringstream stored(Hex("01 00 00 00 66 00  00 00 00 00") + Hex(type));
        EXPECT_EQ(test::Raised<InvalidRecordTypeException_t>([&] { Input_t const in(stored); }).Message(),
                  L"Encountered an invalid record type. \nEncountered Type: " + shown +
                      L"\nExpected Type: D\nDid not read an Application Data Version Record from the Binary Stream.");
    }
}

TEST(OptionalField, OldHeadersPadAnUnknownValue) {
    struct {
        Version_t version;
        glo::Optional_t<double> value;
        char const* bytes;
    } const cases[] = {
        {102, {}, "00"},
        {101, {}, "00*9"},
        {102, 1.0, "01 00*6 f0 3f"},
        {101, 1.0, "01 00*6 f0 3f"},
    };
    for (auto const& [version, value, bytes] : cases) {
        bin::stringstream written;
        Output_t out(written, Header(version));
        out << value;
        EXPECT_EQ(written.bytes(), Hex(bytes));

        bin::stringstream stored(Hex(bytes));
        Input_t in(stored, Header(version));
        glo::Optional_t<double> read = 7.0;
        EXPECT_TRUE(in >> read);
        EXPECT_TRUE(read == value && stored.eof());
    }
}

TEST(OptionalField, ACutValueLeavesTheTargetAlone) {
    bin::stringstream stored(Hex("01 00 00"));
    Input_t in(stored, Header(102));
    glo::Optional_t<double> read;
    EXPECT_FALSE(in >> read);
    EXPECT_FALSE(read.IsKnown());
}

}  // namespace
}  // namespace doc
