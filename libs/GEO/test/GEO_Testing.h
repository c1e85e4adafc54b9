// What the geodesy tests share: places in degrees, documents without a header, and readable failures.
#pragma once

#include <cmath>
#include <ostream>

#include "DOC_Document.h"
#include "GEO_Box.h"
#include "Test_Bytes.h"
#include "Test_Expect.h"

namespace geo {

// A half circle is 2^31 semicircles, so 90° gives 1073741824. 180° gives 2^31, which fits the
// 64-bit result of llround() and wraps to -2^31 in the cast.
inline Semicircle_t Deg(double degrees) {
    return static_cast<std::int32_t>(std::llround(std::ldexp(degrees / 180, 31)));
}

inline Position_t At(double lat, double lon, Altitude_t const& alt = {}) {
    return {Deg(lat), Deg(lon), alt};
}

inline doc::Info_t const cHeader;

template <class T>
test::Bytes_t Written(T const& value) {
    bin::stringstream stream;
    doc::Output_t out(stream, cHeader);
    out << value;
    return stream.bytes();
}

// Gives the stream's state, without its end of data.
template <class T>
bin::ios::iostate Read(test::Bytes_t const& bytes, T& value) {
    bin::stringstream stream(bytes);
    doc::Input_t in(stream, cHeader);
    in >> value;
    // Reading up to the last byte is no failure; failbit and badbit remain to be seen.
    return stream.rdstate() & ~bin::ios::eofbit;
}

// GoogleTest finds these printers through the namespace of their argument, so they must stay in
// geo. Raw semicircles show differences of one unit.
inline void PrintTo(Semicircle_t angle, std::ostream* out) {
    *out << angle.Value();
}

inline void PrintTo(Position_t const& position, std::ostream* out) {
    *out << '(' << position.Lat().Value() << ", " << position.Lon().Value();
    if (position.Alt().IsKnown()) *out << ", " << position.Alt().Value() << " m";
    *out << ')';
}

inline void PrintTo(Box_t const& box, std::ostream* out) {
    *out << (box.IsEmpty() ? "empty" : testing::PrintToString(box.SW()) + " to " + testing::PrintToString(box.NE()));
}

}  // namespace geo
