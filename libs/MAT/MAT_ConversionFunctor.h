#pragma once

#include "GLO_AutoPtr.h"

namespace mat {

// The arithmetic between a stored value and two display units, such as metres (minor) and kilometres (major).
// Each factor is the stored value of one display unit.
class ConversionFunctor_t {
public:
    ConversionFunctor_t(double minorFactor, double majorFactor)
        : mMinorFactor(minorFactor), mMajorFactor(majorFactor) {}
    explicit ConversionFunctor_t(double factor) : ConversionFunctor_t(factor, factor) {}
    ConversionFunctor_t(ConversionFunctor_t const&) = delete;
    ConversionFunctor_t& operator=(ConversionFunctor_t const&) = delete;
    virtual ~ConversionFunctor_t() = default;

    virtual double MajorToValue(double major) const { return major * mMajorFactor; }
    virtual double MinorToValue(double minor) const { return minor * mMinorFactor; }
    virtual double ValueToMajor(double value) const { return value / mMajorFactor; }
    virtual double ValueToMinor(double value) const { return value / mMinorFactor; }

    virtual glo::AutoPtr<ConversionFunctor_t> Clone() const {
        return std::make_unique<ConversionFunctor_t>(mMinorFactor, mMajorFactor);
    }

protected:
    double const mMinorFactor;
    double const mMajorFactor;
};

// One display unit whose zero lies elsewhere. The offset is what it shows for a stored 0.
class TemperatureConversionFunctor_t : public ConversionFunctor_t {
public:
    TemperatureConversionFunctor_t(double factor, double offset) : ConversionFunctor_t(factor), mOffset(offset) {}

    double MajorToValue(double major) const override { return (major - mOffset) * mMajorFactor; }
    double MinorToValue(double minor) const override { return MajorToValue(minor); }
    double ValueToMajor(double value) const override { return value / mMajorFactor + mOffset; }
    double ValueToMinor(double value) const override { return ValueToMajor(value); }

    glo::AutoPtr<ConversionFunctor_t> Clone() const override {
        return std::make_unique<TemperatureConversionFunctor_t>(mMajorFactor, mOffset);
    }

private:
    double const mOffset;
};

}  // namespace mat
