/*
 * Formats and parses the numbers and picks their unit. AsString() and AsEnuString() choose the
 * unit by magnitude, convert through the functor, format, and append the suffix. Output and input
 * both use the classic locale, so a finite number written here without its suffix can be read back
 * by StringToDouble().
 */
#include "MAT_UnitConverter.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>

#include "GLO_Cast.h"
#include "GLO_Encoding.h"
#include "MAT_Texts.h"

namespace mat {
namespace {

std::wstring Format(double number, bool fixed, int digits) {
    std::wostringstream out;
    // The global locale could group digits or write a decimal comma, which StringToDouble() would
    // refuse.
    out.imbue(std::locale::classic());
    if (fixed) out << std::fixed << std::setprecision(digits);
    // Unless the number is fixed, the digits are ignored: 1234567 comes out as 1.23457e+06.
    out << number;
    return out.str();
}

}  // namespace

// Clone() is virtual, so a temperature functor passed as its base class keeps its offset.
UnitConverter_t::UnitConverter_t(std::wstring minorSuffix, std::wstring majorSuffix, std::string enuMinorSuffix,
                                 std::string enuMajorSuffix, ConversionFunctor_t const& functor, double transition,
                                 std::int32_t precisionLimit)
    : mMinorSuffix(std::move(minorSuffix)),
      mMajorSuffix(std::move(majorSuffix)),
      mEnuMinorSuffix(std::move(enuMinorSuffix)),
      mEnuMajorSuffix(std::move(enuMajorSuffix)),
      mFunctor(functor.Clone()),
      mTransition(transition),
      mPrecisionLimit(precisionLimit) {}

// The unit follows from the unrounded value. With a transition of 1000 m and a limit of 100, a
// fixed 999.6 without digits reads "1000 m", and 1000 reads "1.0 km".
std::wstring UnitConverter_t::AsString(double value, bool fixed, Digits_t digits) const {
    return ShowsAsMajor(value) ? ToMajorString(value, fixed, digits) + L' ' + mMajorSuffix
                               : ToMinorString(value, fixed, digits) + L' ' + mMinorSuffix;
}

std::string UnitConverter_t::AsEnuString(double value, bool fixed, Digits_t digits) const {
    auto const narrow = [](std::wstring const& number) { return glo::string(number, win::AsciiEncoding()); };
    return ShowsAsMajor(value) ? narrow(ToMajorString(value, fixed, digits)) + ' ' + mEnuMajorSuffix
                               : narrow(ToMinorString(value, fixed, digits)) + ' ' + mEnuMinorSuffix;
}

std::wstring UnitConverter_t::ToMajorString(double value, bool fixed, Digits_t digits) const {
    return MajorToString(ValueToMajor(value), fixed, digits);
}

std::wstring UnitConverter_t::ToMinorString(double value, bool fixed, Digits_t digits) const {
    return MinorToString(ValueToMinor(value), fixed, digits);
}

std::wstring UnitConverter_t::MajorToString(double major, bool fixed, Digits_t digits) const {
    return Format(major, fixed, digits.ValueOr(Precision(major)));
}

std::wstring UnitConverter_t::MinorToString(double minor, bool fixed, Digits_t digits) const {
    return Format(minor, fixed, digits.ValueOr(0));
}

double UnitConverter_t::StringToDouble(std::wstring const& text) {
    std::wistringstream in(text);
    in.imbue(std::locale::classic());
    double number = 0;
    if (!(in >> number)) throw glo::InvalidInput_t(TextId(L"Not a number."));
    // Reading "12" runs into the end of the text and sets eof; "12 " stops short of it.
    if (!in.eof()) throw glo::InvalidInput_t(TextId(L"Extra characters follow number."));
    return number;
}

bool UnitConverter_t::ValueRangeToUnits(std::vector<double> const& values, std::vector<double>& converted) const {
    glo::Assert(!values.empty());
    // The signed maximum decides: with a transition of 1000 m, {500, 1500} becomes {0.5, 1.5} in
    // kilometres, while {-5000, 200} stays in metres.
    bool const isMajor = IsMajor(*std::max_element(values.begin(), values.end()));
    converted = values;
    for (double& value : converted) value = isMajor ? ValueToMajor(value) : ValueToMinor(value);
    return isMajor;
}

int UnitConverter_t::Precision(double major) const {
    // Rounding first keeps 99.96 from reading "100.0" at a limit of 100: it rounds to 100 and gets
    // no decimal, while 99.4 gets one.
    return major != 0 && std::abs(glo::Round(major)) < mPrecisionLimit ? 1 : 0;
}

bool UnitConverter_t::ShowsAsMajor(double value) const {
    return std::abs(value) >= mTransition;
}

}  // namespace mat
