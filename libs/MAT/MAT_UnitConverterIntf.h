#pragma once

#include <string>
#include <vector>

#include "GLO_Optional.h"

namespace mat {

// Shows a stored value in the user's units, and reads it back. A "value" is always in the stored unit: metres, square
// metres, metres per second, seconds per metre, degrees Celsius or kilograms. It is shown in a minor or a major unit.
//
// A `fixed` number has `digits` decimals; when those are unknown, none in the minor unit and Precision() in the major.
// Any other has up to six significant digits. The decimal point is "." in every locale.
class UnitConverterIntf_t {
public:
    using Digits_t = glo::Optional_t<int>;

    virtual ~UnitConverterIntf_t() = default;

    // With a blank and the suffix; in the major unit when the value's magnitude reaches the transition.
    virtual std::wstring AsString(double value, bool fixed, Digits_t digits) const = 0;
    virtual std::string AsEnuString(double value, bool fixed, Digits_t digits) const = 0;

    // The number alone.
    virtual std::wstring ToMajorString(double value, bool fixed, Digits_t digits) const = 0;
    virtual std::wstring ToMinorString(double value, bool fixed, Digits_t digits) const = 0;
    virtual std::wstring MajorToString(double major, bool fixed, Digits_t digits) const = 0;
    virtual std::wstring MinorToString(double minor, bool fixed, Digits_t digits) const = 0;

    // In the user's language, and in English.
    virtual std::wstring MajorSuffix() const = 0;
    virtual std::wstring MinorSuffix() const = 0;
    virtual std::string EnuMajorSuffix() const = 0;
    virtual std::string EnuMinorSuffix() const = 0;

    // The value of a typed number. InvalidInput_t when there is none, or when anything follows it, even a blank.
    virtual double FromMajorString(std::wstring const& text) const = 0;
    virtual double FromMinorString(std::wstring const& text) const = 0;

    virtual double MajorToValue(double major) const = 0;
    virtual double MinorToValue(double minor) const = 0;
    virtual double ValueToMajor(double value) const = 0;
    virtual double ValueToMinor(double value) const = 0;

    // Puts all values into the one unit that suits the largest; true when that is the major. There must be some.
    virtual bool ValueRangeToUnits(std::vector<double> const& values, std::vector<double>& converted) const = 0;

    virtual bool IsMajor(double value) const = 0;  // Above the transition: unlike AsString(), not at it, nor negative.
    virtual double MajorMinorTransition() const = 0;
    virtual int Precision(double major) const = 0;  // One decimal for small numbers other than 0, else none.
};

}  // namespace mat
