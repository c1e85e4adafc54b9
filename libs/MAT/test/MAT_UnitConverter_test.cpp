/*
 * Checks the unit converters as the table hands them out: text from values, values from text,
 * conversion of a range, and the numbers behind each unit. The tests of general behaviour use the
 * metric distance converter, whose factors 1 and 1000 keep the expected results easy to read. The
 * table test then pins suffixes, factors and limits by stored number, and the last two tests cover
 * the units that its rows leave out.
 */
#include <limits>

#include "GLO_Exception.h"
#include "MAT_UnitConverterTable.h"
#include "Test_Expect.h"

namespace mat {
namespace {

UnitConverterTable_t const& cTable = UnitConverterTable();

UnitConverterIntf_t const& Metric() {
    return *cTable.DistanceConverter(DistUnitsTypes_t::Metric);
}

// The unit is chosen before rounding, by magnitude: 999.9 is below the transition of 1000 and
// rounds to "1000 m", while 1000 becomes "1.0 km". Without given digits, a kilometre figure has
// one decimal below 99.5 and none from there on. When `fixed` is false the digits are ignored and
// up to six significant ones appear, so 12345 with 1 digit stays "12.345 km".
TEST(UnitConverter, TheMagnitudePicksTheUnitAndTheDecimals) {
    struct {
        double metres;
        bool fixed;
        glo::Optional_t<int> digits;
        std::string text;
    } const cases[] = {
        {999.9, true, {}, "1000 m"},
        {1000, true, {}, "1.0 km"},
        {-1500, true, {}, "-1.5 km"},
        {99400, true, {}, "99.4 km"},
        {99500, true, {}, "100 km"},
        {-123456, true, {}, "-123 km"},
        {1000, true, 3, "1.000 km"},
        {5, true, 2, "5.00 m"},
        {999.9, false, {}, "999.9 m"},
        {12345, false, 1, "12.345 km"},
        {1234567e3, false, {}, "1.23457e+06 km"},
    };
    for (auto const& [metres, fixed, digits, text] : cases) {
        // Widening char by char works because the expected texts are plain ASCII.
        EXPECT_EQ(Metric().AsString(metres, fixed, digits), std::wstring(text.begin(), text.end()));
        EXPECT_EQ(Metric().AsEnuString(metres, fixed, digits), text);
    }
    // Zero loses the decimal that other small values get, and this call adds no suffix.
    EXPECT_EQ(Metric().ToMajorString(0, true, {}), L"0");
}

// Leading space and exponents are accepted. The major form scales by 1000, so 12.5 km gives 12500.
TEST(UnitConverter, ReadsANumberWithNothingAfterIt) {
    EXPECT_EQ(Metric().FromMajorString(L" 12.5"), 12500);
    EXPECT_EQ(Metric().FromMinorString(L"-1e3"), -1000);

    auto const complaint = [](wchar_t const* text) {
        return test::Raised<glo::InvalidInput_t>([&] { Metric().FromMinorString(text); }).Text();
    };
    // "nan" parses in many readers and "1e999" overflows a double; both must count as no number.
    for (wchar_t const* text : {L"", L"abc", L"nan", L"1e999"}) EXPECT_EQ(complaint(text), L"Not a number.");
    // The decimal sign is a point, so "12,5" stops after 12, and even a trailing space is refused.
    for (wchar_t const* text : {L"12.5 ", L"12,5"}) EXPECT_EQ(complaint(text), L"Extra characters follow number.");
}

// 1500 moves the whole range to kilometres, so 500 becomes 0.5, and true reports the major unit.
// In the second range -5000 does not count by magnitude, and 1000 is not enough, though AsString
// already writes it as "1.0 km". The output vector is replaced, not appended to.
TEST(UnitConverter, ARangeTakesTheUnitOfItsLargestValue) {
    std::vector<double> converted;
    EXPECT_TRUE(Metric().ValueRangeToUnits({0, 1500, 500}, converted));
    EXPECT_THAT(converted, testing::ElementsAre(0, 1.5, 0.5));
    EXPECT_FALSE(Metric().ValueRangeToUnits({-5000, 1000}, converted));
    EXPECT_THAT(converted, testing::ElementsAre(-5000, 1000));
    EXPECT_FAILED_ASSERTION(Metric().ValueRangeToUnits({}, converted));
}

// Enumerators are given as numbers because settings store them so; reordering an enum would change
// what a stored choice means. A transition of 0 puts every magnitude in the major unit and cNever
// keeps it in the minor one. Statute distance turns at a tenth of a mile, 1609.344 / 10 =
// 160.9344. Comparison is exact, down to the last digit.
TEST(UnitConverterTable, HasExactFactorsUnderTheStoredNumbers) {
    constexpr double cNever = std::numeric_limits<double>::max();
    struct {
        UnitConverterIntf_t const* converter;
        std::wstring suffixes;
        double minor, major, transition;
        int limit;
    } const rows[] = {
        {cTable.AreaConverter(AreaUnits_t{0}), L"sq ft,sq mi", 0.09290304, 2589988.110336, 92903.04000000001, 100},
        {cTable.AreaConverter(AreaUnits_t{1}), L"sq m,sq km", 1, 1e6, 1e5, 100},
        {cTable.AreaConverter(AreaUnits_t{2}), L"ac,ac", 4046.8564224, 4046.8564224, 0, 100},
        {cTable.AreaConverter(AreaUnits_t{3}), L"ha,ha", 1e4, 1e4, 0, 100},
        {cTable.DepthConverter(DepthUnits_t{0}), L"ft,ft", 0.3048, 0.3048, 0, 10},
        {cTable.DepthConverter(DepthUnits_t{1}), L"m,m", 1, 1, 0, 100},
        {cTable.DepthConverter(DepthUnits_t{2}), L"fa,fa", 1.8288000000000002, 1.8288000000000002, 0, 10},
        {cTable.DistanceConverter(DistUnitsTypes_t{0}), L"ft,mi", 0.3048, 1609.344, 160.9344, 100},
        {cTable.DistanceConverter(DistUnitsTypes_t{1}), L"m,km", 1, 1000, 1000, 100},
        {cTable.DistanceConverter(DistUnitsTypes_t{2}), L"ft,nm", 0.3048, 1852, 185.2, 100},
        {cTable.DistanceConverter(DistUnitsTypes_t{3}), L"m,nm", 1, 1852, 185.2, 100},
        {cTable.ElevationConverter(ElevationUnits_t{0}), L"ft,ft", 0.3048, 0.3048, cNever, 0},
        {cTable.ElevationConverter(ElevationUnits_t{1}), L"m,m", 1, 1, cNever, 0},
        {cTable.PaceConverter(DistUnitsTypes_t{0}), L"/mi,/mi", 0.0006213711922373339, 0.0006213711922373339, 0, 2},
        {cTable.PaceConverter(DistUnitsTypes_t{1}), L"/km,/km", 0.001, 0.001, 0, 2},
        {cTable.SpeedConverter(DistUnitsTypes_t{0}), L"mph,mph", 0.44704, 0.44704, 0, 2},
        {cTable.SpeedConverter(DistUnitsTypes_t{1}), L"km/h,km/h", 0.2777777777777778, 0.2777777777777778, 0, 2},
        {cTable.SpeedConverter(DistUnitsTypes_t{2}), L"kt,kt", 0.5144444444444445, 0.5144444444444445, 0, 2},
        {cTable.TemperatureConverter(TemperatureUnits_t{0}), L"\u00B0C,\u00B0C", 1, 1, cNever, 0},
        {cTable.WeightConverter(WeightUnitsTypes_t{0}), L"kg,kg", 1, 1, 0, 2},
        {cTable.WeightConverter(WeightUnitsTypes_t{1}), L"lb,lb", 0.45359237, 0.45359237, 0, 2},
    };
    for (auto const& [converter, suffixes, minor, major, transition, limit] : rows) {
        SCOPED_TRACE(testing::PrintToString(suffixes));
        EXPECT_EQ(converter->MinorSuffix() + L',' + converter->MajorSuffix(), suffixes);
        EXPECT_EQ(converter->MinorToValue(1), minor);
        EXPECT_EQ(converter->MajorToValue(1), major);
        EXPECT_EQ(converter->MajorMinorTransition(), transition);
        // One decimal ends half a unit below the limit: for 100, 99.4 has one and 99.5 none. A
        // limit of 0 means no decimals on either side.
        EXPECT_EQ(converter->Precision(limit - 0.6), limit > 0 ? 1 : 0);
        EXPECT_EQ(converter->Precision(limit - 0.5), 0);
    }
    EXPECT_FAILED_ASSERTION(cTable.DepthConverter(DepthUnits_t{3}));
    EXPECT_FAILED_ASSERTION(cTable.SpeedConverter(DistUnitsTypes_t{-1}));
}

TEST(UnitConverterTable, NauticalSystemsShareKnotsAndBorrowTheirPace) {
    using enum DistUnitsTypes_t;
    EXPECT_EQ(cTable.SpeedConverter(NauticalMeters), cTable.SpeedConverter(NauticalFeet));
    EXPECT_EQ(cTable.PaceConverter(NauticalFeet), cTable.PaceConverter(Statute));
    EXPECT_EQ(cTable.PaceConverter(NauticalMeters), cTable.PaceConverter(Metric));
    EXPECT_EQ(cTable.SpeedConverter(Metric)->AsEnuString(0.3, true, {}), "1.1 kph");
}

// The offset of 32 rules out a plain factor as in the rows above: 100 * 1.8 + 32 = 212. At -40
// both scales agree, and the English text drops the degree sign.
TEST(UnitConverterTable, FahrenheitHasItsOwnZero) {
    UnitConverterIntf_t const& fahrenheit = *cTable.TemperatureConverter(TemperatureUnits_t{1});
    EXPECT_EQ(fahrenheit.ValueToMajor(100), 212);
    EXPECT_EQ(fahrenheit.MajorToValue(212), 100);
    EXPECT_EQ(fahrenheit.FromMinorString(L"32"), 0);
    EXPECT_EQ(fahrenheit.AsString(0, true, {}), L"32 \u00B0F");
    EXPECT_EQ(fahrenheit.AsEnuString(-40, true, {}), "-40 F");
}

}  // namespace
}  // namespace mat
