/*
 * Packs point differences into bit streams whose header gives a width code and a sign form for
 * longitude and latitude. DeltaStream derives the differences from points and may interleave data
 * values; DeltaRefinement takes finished steps. Both go through Encode, which picks the codings
 * with Choose and writes the whole stream again with a wider longitude while its padding could
 * pass for another point. NbitRefinement stands apart and writes fixed-width pairs without a
 * header.
 */
#include "Test_Deltas.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "Test_MapBytes.h"

namespace test {

// Codes 0 to 9 give 2 to 11 bits, and 10 to 15 give 13 to 23 in steps of two.
int BaseWidth(int code) {
    if (code < 0 || code > 15) throw std::out_of_range("base code");
    return code < 10 ? code + 2 : 2 * code - 7;
}

// Takes the first width that suffices, so 12 bits get code 10 with 13. Above 23 bits it returns
// 15, and PutDelta bridges the rest with escapes.
int CodeForWidth(int bits) {
    for (int code = 0; code < 16; ++code) {
        if (BaseWidth(code) >= bits) return code;
    }
    return 15;
}

namespace {

// Expects a value of 0 or more; a negative one would keep its sign bits through each shift.
int BitLength(std::int64_t magnitude) {
    int bits = 0;
    while (magnitude >> bits) ++bits;
    return bits;
}

// How one coordinate is coded.
struct Coding_t {
    int code = 0;
    bool uniform = false;
    bool negative = false;

    // With a uniform sign the sign stands once in the header, which saves a bit per value.
    int FieldBits() const { return BaseWidth(code) + (uniform ? 0 : 1); }
};

Coding_t Choose(std::vector<std::int64_t> const& deltas, std::optional<int> forced, bool twos) {
    std::int64_t largest = 0;
    bool anyPositive = false, anyNegative = false;
    for (std::int64_t d : deltas) {
        largest = std::max(largest, std::abs(d));
        anyPositive |= d > 0;
        anyNegative |= d < 0;
    }
    int const need = BitLength(largest);
    Coding_t coding;
    coding.code = forced ? *forced : CodeForWidth(need);
    // The uniform form has no escapes, so a forced code too narrow for the largest delta falls
    // back to signed fields. Deltas that are all zero, or an empty list, count as uniform and
    // positive.
    coding.uniform = !twos && !(anyPositive && anyNegative) && BaseWidth(coding.code) >= need;
    coding.negative = coding.uniform && anyNegative;
    return coding;
}

void PutDelta(LsbBitWriter_t& out, Coding_t const& coding, std::int64_t delta) {
    int const b = BaseWidth(coding.code);
    if (coding.uniform) {
        out.Put(static_cast<std::uint32_t>(std::abs(delta)), b);
        return;
    }
    // With b = 2 a field holds -3 to 3. The pattern of the sign bit alone, 4, is kept as the
    // escape, which adds 3 to the magnitude.
    std::int64_t const step = (std::int64_t{1} << b) - 1;
    std::int64_t const magnitude = std::abs(delta);
    std::int64_t escapes = 0, value = delta;
    if (magnitude > step) {
        // 8 becomes two escapes and 2, and -8 two escapes and -2. The negative case divides one
        // less so that the rest is not 0, which would lose the sign: -6 is one escape and -3,
        // while 6 is two escapes and 0.
        escapes = delta > 0 ? magnitude / step : (magnitude - 1) / step;
        value = delta > 0 ? magnitude - escapes * step : -(magnitude - escapes * step);
    }
    for (std::int64_t i = 0; i < escapes; ++i) out.Put(1u << b, b + 1);
    out.Put(static_cast<std::uint32_t>(value) & ((1u << (b + 1)) - 1), b + 1);
}

void PutData(LsbBitWriter_t& out, DeltaOptions_t const& options, std::uint32_t value) {
    // A zero then costs one bit instead of a full field.
    if (options.presenceBits) {
        out.Put(value != 0, 1);
        if (value == 0) return;
    }
    out.Put(value, options.dataWidth);
}

Bytes_t Encode(std::vector<std::int64_t> const& lons, std::vector<std::int64_t> const& lats,
               DeltaOptions_t const& options, bool withData) {
    Coding_t lon = Choose(lons, options.lonCode, options.twosComplement);
    Coding_t const lat = Choose(lats, options.latCode, options.twosComplement);
    // Each round starts a new writer, as a wider longitude moves all the bits behind the header.
    for (;;) {
        LsbBitWriter_t out;
        out.Put(static_cast<std::uint32_t>(lat.code << 4 | lon.code), 8);
        for (Coding_t const* coding : {static_cast<Coding_t const*>(&lon), &lat}) {
            out.Put(coding->uniform, 1);
            if (coding->uniform) out.Put(coding->negative, 1);
        }
        bool const data = withData && options.dataWidth > 0;
        if (withData && options.announced) {
            out.Put(data, 1);
            // The lowest bit is the presence flag and the width less one stands above it: width 3
            // with presence bits gives 5. Three bits hold widths 1 to 8.
            if (data) out.Put((options.dataWidth - 1) << 1 | (options.presenceBits ? 1 : 0), 4);
        }
        // Entry 0 belongs to the start point and entry i + 1 to the point reached by delta i.
        // Missing entries count as 0.
        auto const dataOf = [&](std::size_t i) { return i < options.data.size() ? options.data[i] : 0; };
        if (data) PutData(out, options, dataOf(0));
        for (std::size_t i = 0; i < lons.size(); ++i) {
            PutDelta(out, lon, lons[i]);
            PutDelta(out, lat, lats[i]);
            if (data) PutData(out, options, dataOf(i + 1));
        }
        std::size_t const padding = (8 - out.Bits() % 8) % 8;
        // The fewest bits a further point could take. If the padding has room for them, its zeros
        // would read as a point.
        std::size_t const phantom =
            lon.FieldBits() + lat.FieldBits() + (data ? (options.presenceBits ? 1 : options.dataWidth) : 0);
        if (padding < phantom || lon.code == 15) return out.Bytes();
        // Without deltas, data or a forced code the header has 12 bits, leaving 4 of padding for a
        // 4-bit point. One code more makes the point 5 bits, and the stream is accepted.
        ++lon.code;
    }
}

}  // namespace

Bytes_t DeltaStream(std::vector<Point_t> const& points, DeltaOptions_t const& options) {
    if (points.empty()) throw std::invalid_argument("a stream needs its start point");
    // 24 resolution bits give a shift of 8. The modulo turns a resolution of 0 into a shift of 0.
    int const shift = (32 - options.resolutionBits) % 32;
    std::vector<std::int64_t> lons, lats;
    for (std::size_t i = 1; i < points.size(); ++i) {
        auto const difference = [&](std::int32_t to, std::int32_t from) {
            // Subtracting unsigned lets the difference wrap, so a step from 2147483647 to
            // -2147483648 is 1 and not an overflow.
            auto const wrapped =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
            // The bits shifted out below must be zero, or the points rebuilt from the stream would
            // drift from the given ones.
            if (wrapped % (std::int64_t{1} << shift) != 0) throw std::invalid_argument("delta below the resolution");
            return std::int64_t{wrapped} >> shift;
        };
        lons.push_back(difference(points[i].lon, points[i - 1].lon));
        lats.push_back(difference(points[i].lat, points[i - 1].lat));
    }
    return Encode(lons, lats, options, true);
}

Bytes_t DeltaRefinement(std::vector<Point_t> const& steps, DeltaOptions_t const& options) {
    std::vector<std::int64_t> lons, lats;
    for (Point_t const& step : steps) {
        lons.push_back(step.lon);
        lats.push_back(step.lat);
    }
    // The steps are taken as they are, without scaling or a start point, and no data is written.
    return Encode(lons, lats, options, false);
}

Bytes_t NbitRefinement(std::vector<Point_t> const& refinements, int n, bool closed) {
    LsbBitWriter_t out;
    // One bit more than n for the sign: with n = 2, a refinement of -1 is written as 7.
    std::uint32_t const mask = (1u << (n + 1)) - 1;
    for (Point_t const& r : refinements) {
        out.Put(static_cast<std::uint32_t>(r.lon) & mask, n + 1);
        out.Put(static_cast<std::uint32_t>(r.lat) & mask, n + 1);
    }
    // Closes the list with the pattern of the lowest value, 4 for n = 2, in the place of a
    // longitude. Real longitudes therefore have to stay above -4 there.
    if (closed) out.Put(1u << n, n + 1);
    return out.Bytes();
}

}  // namespace test
