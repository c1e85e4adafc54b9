/*
 * Reads and writes the caller's memory through a bare pointer. No length is known here, so the
 * caller must keep each count and position inside the block. A failed input stream stands still,
 * while the output side checks no state.
 */
#include "BIN_MemoryStream.h"

#include <algorithm>

namespace bin {

istream& imemstream::ignore(std::uint32_t count) {
    if (!fail()) mCurrent += count;
    return *this;
}

istream& imemstream::seekg(std::uint32_t position) {
    if (!fail()) mCurrent = mStart + position;
    return *this;
}

void imemstream::BinInput(void* destination, std::uint32_t count) {
    if (fail()) return;
    std::copy_n(mCurrent, count, static_cast<std::uint8_t*>(destination));
    mCurrent += count;
}

ostream& omemstream::seekp(std::uint32_t position) {
    mCurrent = mStart + position;
    return *this;
}

void omemstream::BinOutput(void const* source, std::uint32_t count) {
    mCurrent = std::copy_n(static_cast<std::uint8_t const*>(source), count, mCurrent);
}

}  // namespace bin
