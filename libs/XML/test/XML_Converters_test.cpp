/*
 * Checks the converters, DecodeUri and the string helpers against tables of input and expected
 * result. Read takes text through a converter, and ExpectRewritten takes the value back to text,
 * so one pair covers both directions. Where the text would not show enough, the value itself is
 * compared or an exception expected.
 */
#include <limits>

#include "Test_Expect.h"
#include "Test_Home.h"
#include "XML_Exception.h"
#include "XML_SchemaBuiltIn.h"

namespace xml {
namespace {

template <class Converter>
typename Converter::Value_t Read(XercesView_t text) {
    typename Converter::Value_t value{};
    Converter::TextToData(text, value);
    return value;
}

// Reads each first text and expects it to be written as the second.
template <class Converter>
void ExpectRewritten(std::initializer_list<std::pair<wchar_t const*, wchar_t const*>> cases) {
    for (auto const& [text, written] : cases) {
        // The input goes into the failure message, as the cases share this line.
        EXPECT_EQ(XercesToWide(Converter::DataToText(Read<Converter>(WideToXerces(text)))), written) << text;
    }
}

TEST(Converters, Numbers) {
    // Case matters, and an unknown word reads as false instead of failing.
    ExpectRewritten<booleanConverter_t>({{L"1", L"true"}, {L"true", L"true"}, {L"TRUE", L"false"}, {L"0", L"false"}});
    // Leading space, a plus sign, zeros and trailing letters do no harm; no digits give 0, and a
    // number too large stops at the largest int.
    ExpectRewritten<integerConverter_t>(
        {{L" +012x", L"12"}, {L"-7", L"-7"}, {L"x", L"0"}, {L"99999999999999999999", L"2147483647"}});
    ExpectRewritten<unsignedIntConverter_t>({{L"4294967295", L"4294967295"}, {L"4294967296", L"4294967295"}});
    ExpectRewritten<unsignedShortConverter_t>({{L"65535", L"65535"}});
    // A byte wraps instead: 257 - 256 is 1. The 65 must come back as a number, not as the letter
    // A.
    ExpectRewritten<unsignedByteConverter_t>({{L"65", L"65"}, {L"257", L"1"}});
    // 200 does not fit a signed byte and wraps to 200 - 256.
    EXPECT_EQ(Read<byteConverter_t>(u"200"), -56);
    ExpectRewritten<gYearConverter_t>({{L"2005Z", L"2005"}, {L"2005-05:00", L"2005"}, {L"-0044", L"-44"}});
    // Seven decimals are written, and the last is rounded.
    ExpectRewritten<decimalConverter_t>(
        {{L"45.123456789", L"45.1234568"}, {L"-.25", L"-0.2500000"}, {L"+3.", L"3.0000000"}});
    // 400 nines are beyond the range of a double, and the result is the lowest finite value, not
    // minus infinity.
    EXPECT_EQ(Read<decimalConverter_t>(u"-" + XercesString_t(400, u'9')), std::numeric_limits<double>::lowest());
    // Digits are taken in pairs: the odd c becomes 0c, and a letter that is no digit counts as 0.
    ExpectRewritten<hexBinaryConverter_t>({{L"0aFF", L"0aff"}, {L"abc", L"ab0c"}, {L"zz10", L"0010"}});
}

TEST(Converters, ATimeIsReadInItsZoneOrInLocalStandardTime) {
    test::ScopedEnv_t const zone("TZ", "Europe/Berlin");
    EXPECT_EQ(Read<dateTimeConverter_t>(u"1970-01-02T00:00:01Z").Seconds(), 86401);
    // An offset is subtracted, so 08:04:09-05:30 is 13:34:09 in UTC, and fractions are cut off,
    // not rounded. The July time without a zone moves by one hour, not two, because summer time is
    // left out.
    ExpectRewritten<dateTimeConverter_t>({
        {L"2007-03-05T08:04:09.999Z", L"2007-03-05T08:04:09Z"},
        {L"2007-03-05T08:04:09+02:00", L"2007-03-05T06:04:09Z"},
        {L"2007-03-05T08:04:09-05:30", L"2007-03-05T13:34:09Z"},
        {L"2007-03-05T08:04:09.5-00:30", L"2007-03-05T08:34:09Z"},
        {L"2007-07-05T08:04:09", L"2007-07-05T07:04:09Z"},
    });
}

TEST(Converters, ATimeOutOfRangeBecomesNow) {
    for (auto const* text : {u"2100-01-01T00:00:00Z", u"-0044-03-15T12:00:00Z", u"67543-01-01T00:00:00Z"}) {
        glo::Time_t const before;
        // Starting from 0 makes the check fail if the converter leaves the value alone.
        glo::Time_t time(0);
        dateTimeConverter_t::TextToData(text, time);
        EXPECT_TRUE(before <= time && time <= glo::Time_t());
    }
}

TEST(Converters, DatesAndDurations) {
    ExpectRewritten<dateConverter_t>({{L"2007-03-05", L"2007-03-05"}, {L"0800-12-25-05:00", L"0800-12-25"}});
    // Years and months count as nothing: in the fourth case 3 days are 259200 seconds, and 1
    // minute 30.5 seconds add 90.5.
    ExpectRewritten<durationConverter_t>({
        {L"PT1H30M", L"PT5400.000S"},
        {L"P1DT2S", L"PT86402.000S"},
        {L"P1M", L"PT0.000S"},
        {L"P40000Y2M3DT1M30.5S", L"PT259290.500S"},
        {L"-PT5S", L"-PT5.000S"},
    });
    for (auto const* text : {u"-0044-03-15", u"40000-01-01"}) EXPECT_THROW(Read<dateConverter_t>(text), Exception_t);
    for (auto const* text : {u"P32768D", u"PT40000M", u"5S"})
        EXPECT_THROW(Read<durationConverter_t>(text), Exception_t);
}

// In the second case %2541 ends as %41, since decoded text is not decoded again. E9 alone is a
// character in code page 1252 but not in UTF-8. The bad escape in 100%.bmp also keeps the %20
// before it, though the scheme still goes.
TEST(DecodeUri, DecodesAllEscapesOrNone) {
    struct {
        wchar_t const* uri;
        wchar_t const* path;
        glo::Encoding_t encoding = win::Utf8Encoding();
    } const cases[] = {
        {L"file:///Users/me/My%20Points/a.bmp", L"/Users/me/My Points/a.bmp"},
        {L"images/\u00FC%C3%a9%2541.bmp", L"images/\u00FC\u00E9%41.bmp"},
        {L"a%E9", L"a\u00E9", 1252},
        {L"a%20b", L"a b", 1200},
        {L"file://host/file://", L"host/file://"},
        {L"file://a%20b/100%.bmp", L"a%20b/100%.bmp"},
        {L"a%00b", L"a%00b"},
        {L"a%E9", L"a%E9"},
        {L"a%4", L"a%4"},
        {L"%", L"%"},
    };
    for (auto const& [uri, path, encoding] : cases) EXPECT_EQ(DecodeUri(String_t(uri), encoding), path);
}

TEST(Strings, KeepEveryCharacter) {
    // This character lies beyond 16 bits and takes two units in UTF-16.
    EXPECT_TRUE(WideToXerces(L"a\U0001F600") == u"a\U0001F600");
    EXPECT_EQ(XercesToWide(u"a\U0001F600"), L"a\U0001F600");
    EXPECT_EQ(NString(String_t(L"\u00E9"), 1252), "\xE9");
}

TEST(Strings, APatternMustMatchTheWholeText) {
    EXPECT_EQ(RequirePattern(L"AB-12", L"\\p{Lu}+-\\d{2}"), L"AB-12");
    // The text begins with a match, AB-12, so a mere search would accept it.
    EXPECT_THROW(RequirePattern(L"AB-123", L"\\p{Lu}+-\\d{2}"), glo::OutOfRange_t);
    EXPECT_THROW(MatchesPattern(L"a", L"[a"), Exception_t);
}

}  // namespace
}  // namespace xml
