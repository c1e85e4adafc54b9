#include "GEO_Position.h"

#include <algorithm>
#include <cmath>

#include "DOC_Document.h"
#include "GLO_Cast.h"

namespace geo {
namespace {

struct AngleUnit_t {
    double halfTurn;
    double semisPerUnit;
};

constexpr AngleUnit_t cDegrees{180, gcSemisPerDegree};
constexpr AngleUnit_t cRadians{glo::gcPi, gcSemisPerRadian};

// Just under 180° rounds up to 2^31, which wraps to -180°. What is not a number ends there too: it is no latitude.
Semicircle_t ToSemis(double angle, AngleUnit_t unit) {
    double const semis = glo::Round(NormalizeLon(angle, unit.halfTurn) * unit.semisPerUnit);
    return semis >= gcMinLon && semis <= gcMaxLon ? static_cast<std::int32_t>(semis) : gcMinLon;
}

bool AreClose(Semicircle_t a, Semicircle_t b) {
    constexpr Semidiff_t cTolerance(325);
    return std::min(a - b, b - a) <= cTolerance;
}

// Two unknown altitudes are no way apart; a known one is endlessly far from an unknown one.
double Separation(Altitude_t const& a, Altitude_t const& b) {
    if (a.IsKnown() != b.IsKnown()) return std::numeric_limits<double>::infinity();
    return std::abs((a - b).ValueOr(0));
}

}  // namespace

Altitude_t operator+(Altitude_t const& left, Altitude_t const& right) {
    return left.IsKnown() && right.IsKnown() ? left.Value() + right.Value() : Altitude_t();
}

Altitude_t operator-(Altitude_t const& left, Altitude_t const& right) {
    return left.IsKnown() && right.IsKnown() ? left.Value() - right.Value() : Altitude_t();
}

Altitude_t operator/(Altitude_t const& altitude, double divisor) {
    return altitude.IsKnown() ? altitude.Value() / divisor : Altitude_t();
}

Position_t::Position_t(UnitVector_t const& point, Altitude_t const& alt) : mAlt(alt) {
    auto const [x, y, z] = point;
    LonRadians(std::atan2(y, x));
    LatRadians(std::atan2(z, std::sqrt(x * x + y * y)));
}

UnitVector_t Position_t::Cartesian() const {
    double const lat = mLat.Value() / gcSemisPerRadian;
    double const lon = mLon.Value() / gcSemisPerRadian;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

void Position_t::LatDegrees(double degrees) {
    Lat(ToSemis(degrees, cDegrees));
}

void Position_t::LonDegrees(double degrees) {
    Lon(ToSemis(degrees, cDegrees));
}

void Position_t::LatRadians(double radians) {
    Lat(ToSemis(radians, cRadians));
}

void Position_t::LonRadians(double radians) {
    Lon(ToSemis(radians, cRadians));
}

bool Position_t::Equal(Position_t const& other) const {
    return mLat == other.mLat && mLon == other.mLon && Separation(mAlt, other.mAlt) <= gcMaxAltDiff;
}

// Unlike Equal(), it lets an altitude pass that is not a number.
bool Position_t::FuzzyEquals(Position_t const& other) const {
    return AreClose(mLat, other.mLat) && AreClose(mLon, other.mLon) && !(Separation(mAlt, other.mAlt) > gcMaxAltDiff);
}

void Position_t::RefuseLat() {
    throw glo::OutOfRange_t();
}

Posdiff_t operator-(Position_t const& to, Position_t const& from) {
    return {to.Lat() - from.Lat(), to.Lon() - from.Lon(), to.Alt() - from.Alt()};
}

Position_t operator+(Posdiff_t const& way, Position_t const& from) {
    return {way.lat + from.Lat(), way.lon + from.Lon(), way.alt + from.Alt()};
}

Posdiff_t operator/(Posdiff_t const& way, double divisor) {
    return {way.lat / divisor, way.lon / divisor, way.alt / divisor};
}

double Distance(Position_t const& from, Position_t const& to) {
    return SurfaceDistance(from.Cartesian(), to.Cartesian());
}

doc::Output_t& operator<<(doc::Output_t& out, Position_t const& position) {
    return out << position.Lat().Value() << position.Lon().Value() << position.Alt();
}

doc::Input_t& operator>>(doc::Input_t& in, Position_t& position) {
    std::int32_t lat = 0;
    std::int32_t lon = 0;
    Altitude_t alt;
    if (!(in >> lat >> lon >> alt)) return in;
    if (Position_t::IsValidLat(lat)) {
        position = {lat, lon, alt};
    } else {
        in.Stream().setstate(bin::ios::badbit);
    }
    return in;
}

}  // namespace geo
