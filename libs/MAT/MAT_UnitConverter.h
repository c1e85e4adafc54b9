/*
 * Turns stored values into text and back with a functor for the arithmetic, a transition that
 * picks the minor or major unit, and a limit that decides on a decimal. A stored value is
 * converted first and formatted afterwards; typed text is parsed first and converted afterwards.
 * The functor is the converter's own clone, so the one given to the constructor may be gone by
 * then.
 */
#pragma once

#include <cstdint>

#include "MAT_ConversionFunctor.h"
#include "MAT_UnitConverterIntf.h"

namespace mat {

// A converter made of its suffixes and a functor. It never changes, so it may be shared freely.
class UnitConverter_t final : public UnitConverterIntf_t {
public:
    // The transition is a stored value. Major numbers get a decimal when they round to less than the precision limit.
    UnitConverter_t(std::wstring minorSuffix, std::wstring majorSuffix, std::string enuMinorSuffix,
                    std::string enuMajorSuffix, ConversionFunctor_t const& functor, double transition,
                    std::int32_t precisionLimit);

    std::wstring AsString(double value, bool fixed, Digits_t digits) const override;
    std::string AsEnuString(double value, bool fixed, Digits_t digits) const override;

    std::wstring ToMajorString(double value, bool fixed, Digits_t digits) const override;
    std::wstring ToMinorString(double value, bool fixed, Digits_t digits) const override;
    std::wstring MajorToString(double major, bool fixed, Digits_t digits) const override;
    std::wstring MinorToString(double minor, bool fixed, Digits_t digits) const override;

    std::wstring MajorSuffix() const override { return mMajorSuffix; }
    std::wstring MinorSuffix() const override { return mMinorSuffix; }
    std::string EnuMajorSuffix() const override { return mEnuMajorSuffix; }
    std::string EnuMinorSuffix() const override { return mEnuMinorSuffix; }

    // The text must be in the major unit and without its suffix: for kilometres "1.5" gives 1500.
    double FromMajorString(std::wstring const& text) const override { return MajorToValue(StringToDouble(text)); }
    double FromMinorString(std::wstring const& text) const override { return MinorToValue(StringToDouble(text)); }
    static double StringToDouble(std::wstring const& text);

    double MajorToValue(double major) const override { return mFunctor->MajorToValue(major); }
    double MinorToValue(double minor) const override { return mFunctor->MinorToValue(minor); }
    double ValueToMajor(double value) const override { return mFunctor->ValueToMajor(value); }
    double ValueToMinor(double value) const override { return mFunctor->ValueToMinor(value); }

    bool ValueRangeToUnits(std::vector<double> const& values, std::vector<double>& converted) const override;

    // Decides for a whole range in ValueRangeToUnits(); single values go by ShowsAsMajor().
    bool IsMajor(double value) const override { return value > mTransition; }
    double MajorMinorTransition() const override { return mTransition; }
    // Takes a number already in the major unit, not a stored value.
    int Precision(double major) const override;

private:
    bool ShowsAsMajor(double value) const;

    std::wstring mMinorSuffix;
    std::wstring mMajorSuffix;
    std::string mEnuMinorSuffix;
    std::string mEnuMajorSuffix;
    glo::AutoPtr<ConversionFunctor_t> mFunctor;
    // Compared with the stored value before any conversion, so for a distance it is in metres
    // whatever the display units are.
    double mTransition;
    // Compared with the rounded major number; at 0 there is never a decimal.
    std::int32_t mPrecisionLimit;
};

}  // namespace mat
