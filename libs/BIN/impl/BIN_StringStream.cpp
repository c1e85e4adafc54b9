/*
 * Keeps reads inside the content and lets writes extend it. ignore() and BinInput() move through
 * Advance(), which sets eofbit along with the last byte, so the next read fails. Both directions
 * share the state bits: after a failed read, BinOutput() writes nothing until clear().
 */
#include "BIN_StringStream.h"

#include <algorithm>

namespace bin {

istream& stringstream::ignore(std::uint32_t count) {
    if (fail() || count == 0) return *this;
    if (eof()) {
        setstate(failbit);
    } else {
        Advance(std::min(count, RemainingSize()));
    }
    return *this;
}

int stringstream::peek() {
    return good() && RemainingSize() > 0 ? mBytes[mReadPosition] : -1;
}

istream& stringstream::seekg(std::uint32_t position) {
    if (fail()) return *this;
    if (position > mBytes.size()) {
        setstate(failbit);
    } else {
        mReadPosition = position;
    }
    return *this;
}

void stringstream::BinInput(void* destination, std::uint32_t count) {
    if (fail()) return;
    if (eof() || count > RemainingSize()) return setstate(failbit);
    std::copy_n(mBytes.begin() + mReadPosition, count, static_cast<std::uint8_t*>(destination));
    Advance(count);
}

ostream& stringstream::seekp(std::uint32_t position) {
    if (position > mBytes.size()) mBytes.resize(position);
    mWritePosition = position;
    return *this;
}

void stringstream::BinOutput(void const* source, std::uint32_t count) {
    if (fail()) return;
    // Tested by subtraction because the sum could wrap in 32 bits and pass for a small position.
    if (count > UINT32_MAX - mWritePosition) return setstate(badbit);
    std::uint32_t const start = mWritePosition;
    // Grows the content only if the new end lies beyond it, and leaves the write position after
    // the new bytes.
    stringstream::seekp(start + count);
    std::copy_n(static_cast<std::uint8_t const*>(source), count, mBytes.begin() + start);
}

std::string_view stringstream::Lookahead() {
    if (!good()) return {};
    return {reinterpret_cast<char const*>(mBytes.data()) + mReadPosition, RemainingSize()};
}

void stringstream::Advance(std::uint32_t count) {
    mReadPosition += count;
    if (mReadPosition == mBytes.size()) setstate(eofbit);
}

}  // namespace bin
