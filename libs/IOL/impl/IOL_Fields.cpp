/*
 * Handles reserved bytes and open-ended tails when packet fields are read from or written to a
 * frame's stream.
 */
#include "IOL_Fields.h"

namespace iol {

FieldReader_t& FieldReader_t::Reserved(std::uint32_t count) {
    if (count > mIn.RemainingSize()) mIn.setstate(bin::ios::failbit);
    mIn.ignore(count);
    return *this;
}

FieldReader_t& FieldReader_t::Rest(std::vector<std::uint8_t>& bytes) {
    auto const rest = mIn.ReadRest();
    // A failed read leaves the caller's old bytes in place.
    if (mIn) bytes.assign(rest.begin(), rest.end());
    return *this;
}

FieldWriter_t& FieldWriter_t::Reserved(std::uint32_t count) {
    mOut.fill(0, count);
    return *this;
}

FieldWriter_t& FieldWriter_t::Rest(std::span<std::uint8_t const> bytes) {
    mOut.write(bytes);
    return *this;
}

}  // namespace iol
