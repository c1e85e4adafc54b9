/*
 * Builds the converters from a list of units and hands out pointers to them. TwoUnits(), OneUnit()
 * and Temperature() turn units into converters by way of Converter(), adding the transition and
 * the limit for a decimal. The lookup methods keep the converters in function-local statics, so
 * the pointers stay valid after the call. Find() picks a row by the enumerator's number, so an
 * enumeration and its table must change together.
 */
#include "MAT_UnitConverterTable.h"

#include <array>
#include <limits>

#include "GLO_Constants.h"
#include "GLO_Encoding.h"
#include "GLO_TimeSpan.h"
#include "MAT_Texts.h"
#include "MAT_UnitConverter.h"

namespace mat {
namespace {

constexpr double cSecondsPerHour = glo::TimeSpan_t::mcSecondsPerMinute * glo::TimeSpan_t::mcMinutesPerHour;

struct Unit_t {
    // Doubles as the key of the translated text and, without an enuSuffix, as the English one; it
    // must then be plain ASCII.
    wchar_t const* suffix;
    double factor;
    char const* enuSuffix = nullptr;  // Where it differs from the suffix.
};

constexpr double Squared(Unit_t const& length) {
    return length.factor * length.factor;
}

constexpr Unit_t cFoot{L"ft", glo::gcMetersPerFoot};
constexpr Unit_t cMeter{L"m", 1};
constexpr Unit_t cFathom{L"fa", 6 * cFoot.factor};
constexpr Unit_t cKilometer{L"km", 1000};
constexpr Unit_t cMile{L"mi", glo::gcMetersPerMile};
constexpr Unit_t cNauticalMile{L"nm", glo::gcMetersPerKnot};
constexpr Unit_t cSquareFoot{L"sq ft", Squared(cFoot)};
constexpr Unit_t cSquareMeter{L"sq m", 1};
constexpr Unit_t cSquareKilometer{L"sq km", Squared(cKilometer)};
constexpr Unit_t cSquareMile{L"sq mi", Squared(cMile)};
constexpr Unit_t cAcre{L"ac", glo::gcSquareMetersPerAcre};
constexpr Unit_t cHectare{L"ha", glo::gcSquareMetersPerHectare};
// Pace is stored in seconds per metre, so the factor is a reciprocal: 0.3 divided by 1/1000 is 300
// seconds per kilometre.
constexpr Unit_t cPerMile{L"/mi", 1 / cMile.factor};
constexpr Unit_t cPerKilometer{L"/km", 1 / cKilometer.factor};
constexpr Unit_t cMilePerHour{L"mph", cMile.factor / cSecondsPerHour};
constexpr Unit_t cKilometerPerHour{L"km/h", cKilometer.factor / cSecondsPerHour, "kph"};
constexpr Unit_t cKnot{L"kt", cNauticalMile.factor / cSecondsPerHour};
// The degree sign is not ASCII, so the temperatures need an English suffix of their own.
constexpr Unit_t cCelsius{L"\u00B0C", 1, "C"};
constexpr Unit_t cFahrenheit{L"\u00B0F", glo::gcDegreesCPerDegreeF, "F"};
constexpr Unit_t cKilogram{L"kg", 1};
constexpr Unit_t cPound{L"lb", glo::gcKilogramsPerPound};

// Major numbers below the limit show a decimal.
enum class DecimalBelow_t : std::int32_t { Never = 0, Two = 2, Ten = 10, Hundred = 100 };

// AsString() tests the magnitude with >=, so even a stored 0 reaches this transition.
constexpr double cAlwaysMajor = 0;
constexpr double cAlwaysMinor = std::numeric_limits<double>::max();

UnitConverter_t Converter(Unit_t const& minor, Unit_t const& major, ConversionFunctor_t const& functor,
                          double transition, DecimalBelow_t limit) {
    auto const localized = [](Unit_t const& unit) { return win::Localized(TextId(unit.suffix)); };
    auto const english = [](Unit_t const& unit) {
        return unit.enuSuffix ? unit.enuSuffix : glo::string(unit.suffix, win::AsciiEncoding());
    };
    return {localized(minor),
            localized(major),
            english(minor),
            english(major),
            functor,
            transition,
            static_cast<std::int32_t>(limit)};
}

UnitConverter_t TwoUnits(Unit_t const& minor, Unit_t const& major, double transition) {
    return Converter(minor, major, {minor.factor, major.factor}, transition, DecimalBelow_t::Hundred);
}

// Only major numbers get a decimal, so a unit without any counts as minor.
UnitConverter_t OneUnit(Unit_t const& unit, DecimalBelow_t limit) {
    double const transition = limit == DecimalBelow_t::Never ? cAlwaysMinor : cAlwaysMajor;
    return Converter(unit, unit, ConversionFunctor_t(unit.factor), transition, limit);
}

// The offset is in display degrees: in Fahrenheit a stored 100 shows as 100 / (5/9) + 32 = 212.
UnitConverter_t Temperature(Unit_t const& unit, double offset) {
    TemperatureConversionFunctor_t const functor(unit.factor, offset);
    return Converter(unit, unit, functor, cAlwaysMinor, DecimalBelow_t::Never);
}

// The rows of each table are in the order of its enumeration.
template <class Row, std::size_t count, class Units>
Row const* Find(std::array<Row, count> const& rows, Units units) {
    // A negative number turns into a huge index here, so the one comparison below catches both
    // ends.
    auto const index = static_cast<std::size_t>(units);
    glo::Assert(index < count);
    return &rows[index];
}

}  // namespace

// Square metres give way at a tenth of a square kilometre: fixed and without digits, 99,999 shows
// as 99999 in the minor unit and 100,000 as 0.1 in the major.
UnitConverterIntf_t const* UnitConverterTable_t::AreaConverter(AreaUnits_t units) const {
    static std::array const rows{
        TwoUnits(cSquareFoot, cSquareMile, 1'000'000 * cSquareFoot.factor),
        TwoUnits(cSquareMeter, cSquareKilometer, cSquareKilometer.factor / 10),
        OneUnit(cAcre, DecimalBelow_t::Hundred),
        OneUnit(cHectare, DecimalBelow_t::Hundred),
    };
    return Find(rows, units);
}

// The limit differs by unit: fixed and without digits, 12.3 metres show as 12.3, but 12.3 feet as
// 12, being past the limit of ten.
UnitConverterIntf_t const* UnitConverterTable_t::DepthConverter(DepthUnits_t units) const {
    static std::array const rows{
        OneUnit(cFoot, DecimalBelow_t::Ten),
        OneUnit(cMeter, DecimalBelow_t::Hundred),
        OneUnit(cFathom, DecimalBelow_t::Ten),
    };
    return Find(rows, units);
}

// Miles and nautical miles take over from a tenth, the smallest step their one decimal can show;
// kilometres only from a whole one.
UnitConverterIntf_t const* UnitConverterTable_t::DistanceConverter(DistUnitsTypes_t units) const {
    static std::array const rows{
        TwoUnits(cFoot, cMile, cMile.factor / 10),
        TwoUnits(cMeter, cKilometer, cKilometer.factor),
        TwoUnits(cFoot, cNauticalMile, cNauticalMile.factor / 10),
        TwoUnits(cMeter, cNauticalMile, cNauticalMile.factor / 10),
    };
    return Find(rows, units);
}

UnitConverterIntf_t const* UnitConverterTable_t::ElevationConverter(ElevationUnits_t units) const {
    static std::array const rows{OneUnit(cFoot, DecimalBelow_t::Never), OneUnit(cMeter, DecimalBelow_t::Never)};
    return Find(rows, units);
}

// The array of pointers lives only until the return statement ends, so the chosen pointer is
// copied out of it; the converter behind that pointer is static.
UnitConverterIntf_t const* UnitConverterTable_t::PaceConverter(DistUnitsTypes_t units) const {
    static UnitConverter_t const statute = OneUnit(cPerMile, DecimalBelow_t::Two);
    static UnitConverter_t const metric = OneUnit(cPerKilometer, DecimalBelow_t::Two);
    return *Find(std::array{&statute, &metric, &statute, &metric}, units);
}

// By default a fixed speed has a decimal only below 2: 1.4 stays 1.4, while 1.6 rounds to 2 and
// shows as 2. Both nautical systems share the knot converter.
UnitConverterIntf_t const* UnitConverterTable_t::SpeedConverter(DistUnitsTypes_t units) const {
    static UnitConverter_t const statute = OneUnit(cMilePerHour, DecimalBelow_t::Two);
    static UnitConverter_t const metric = OneUnit(cKilometerPerHour, DecimalBelow_t::Two);
    static UnitConverter_t const nautical = OneUnit(cKnot, DecimalBelow_t::Two);
    return *Find(std::array{&statute, &metric, &nautical, &nautical}, units);
}

UnitConverterIntf_t const* UnitConverterTable_t::TemperatureConverter(TemperatureUnits_t units) const {
    static std::array const rows{Temperature(cCelsius, 0), Temperature(cFahrenheit, glo::gcDegreeConversionOffset)};
    return Find(rows, units);
}

UnitConverterIntf_t const* UnitConverterTable_t::WeightConverter(WeightUnitsTypes_t units) const {
    static std::array const rows{OneUnit(cKilogram, DecimalBelow_t::Two), OneUnit(cPound, DecimalBelow_t::Two)};
    return Find(rows, units);
}

// The table has no state of its own: the converters are statics of its methods, so a second table
// would hand out the same pointers.
UnitConverterTable_t const& UnitConverterTable() {
    static UnitConverterTable_t const table;
    return table;
}

}  // namespace mat
