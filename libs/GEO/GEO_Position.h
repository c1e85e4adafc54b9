#pragma once

#include "GEO_Semicircle.h"
#include "GEO_Sphere.h"
#include "GLO_Optional.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace geo {

// Metres. What is worked out from an unknown altitude is unknown.
using Altitude_t = glo::Optional_t<double>;

Altitude_t operator+(Altitude_t const& left, Altitude_t const& right);
Altitude_t operator-(Altitude_t const& left, Altitude_t const& right);
Altitude_t operator/(Altitude_t const& altitude, double divisor);

// A place on the earth. Its latitude always lies within ±90°: whatever would take it further raises OutOfRange_t
// and changes nothing. Every longitude is valid.
class Position_t {
public:
    Position_t() = default;
    Position_t(Semicircle_t lat, Semicircle_t lon, Altitude_t const& alt = {}) : mLon(lon), mAlt(alt) { Lat(lat); }
    explicit Position_t(UnitVector_t const& point, Altitude_t const& alt = {});

    static constexpr bool IsValidLat(Semicircle_t lat) { return lat >= gcMinLat && lat <= gcMaxLat; }

    Semicircle_t Lat() const { return mLat; }
    Semicircle_t Lon() const { return mLon; }
    Altitude_t const& Alt() const { return mAlt; }
    UnitVector_t Cartesian() const;

    void Lat(Semicircle_t lat) {
        if (!IsValidLat(lat)) RefuseLat();
        mLat = lat;
    }
    void Lon(Semicircle_t lon) { mLon = lon; }
    void Alt(Altitude_t const& alt) { mAlt = alt; }

    // Whole turns are taken off first, from latitudes too: 270° is -90°. Halves of a semicircle round away from zero.
    void LatDegrees(double degrees);
    void LonDegrees(double degrees);
    void LatRadians(double radians);
    void LonRadians(double radians);

    // For both, the altitudes must be unknown alike or at most gcMaxAltDiff apart. Only == wants them the same.
    bool Equal(Position_t const& other) const;
    bool FuzzyEquals(Position_t const& other) const;  // Each coordinate may be some 3 m off.
    bool operator==(Position_t const&) const = default;

private:
    [[noreturn]] static void RefuseLat();

    Semicircle_t mLat;
    Semicircle_t mLon;
    Altitude_t mAlt;
};

// The way from one position to another: northward, eastward and up.
struct Posdiff_t {
    Semidiff_t lat;
    Semidiff_t lon;
    Altitude_t alt;
};

Posdiff_t operator-(Position_t const& to, Position_t const& from);
Position_t operator+(Posdiff_t const& way, Position_t const& from);
Posdiff_t operator/(Posdiff_t const& way, double divisor);

// Metres along the great circle, corrected for the earth's flattening. Altitudes do not count.
double Distance(Position_t const& from, Position_t const& to);

// A read that fails leaves the position as it was. A latitude out of range makes the stream bad.
doc::Output_t& operator<<(doc::Output_t& out, Position_t const& position);
doc::Input_t& operator>>(doc::Input_t& in, Position_t& position);

}  // namespace geo
