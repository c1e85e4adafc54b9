/*
 * Adapts an open FileBuffer_t to the binary stream interfaces, with a position of its own for each
 * stream. Errors of range set failbit, after which calls do nothing.
 */
#include "DSK_FileBufStream.h"

namespace dsk {

bin::istream& IFileBufStream_t::ignore(std::uint32_t count) {
    if (count > RemainingSize()) setstate(failbit);
    return seekg(mPosition + count);
}

int IFileBufStream_t::peek() {
    if (fail() || RemainingSize() == 0) return -1;
    std::uint8_t byte = 0;
    // A copy, so that peeking leaves the stream's position alone.
    std::uint32_t position = mPosition;
    mFile.Read(&byte, sizeof byte, position);
    return byte;
}

bin::istream& IFileBufStream_t::seekg(std::uint32_t position) {
    if (position > mFile.Size()) setstate(failbit);
    if (fail()) return *this;
    mPosition = position;
    // Being at the end sets eofbit at once, which loops over good() rely on; seeking back clears
    // it.
    clear(position == mFile.Size() ? eofbit : goodbit);
    return *this;
}

void IFileBufStream_t::BinInput(void* destination, std::uint32_t count) {
    if (count > RemainingSize()) setstate(failbit);
    if (fail()) return;
    mFile.Read(destination, count, mPosition);
    if (RemainingSize() == 0) setstate(eofbit);
}

bin::ostream& OFileBufStream_t::seekp(std::uint32_t position) {
    if (position > mFile.Size()) setstate(failbit);
    if (!fail()) mPosition = position;
    return *this;
}

void OFileBufStream_t::BinOutput(void const* source, std::uint32_t count) {
    if (!fail()) mFile.Write(source, count, mPosition);
}

}  // namespace dsk
