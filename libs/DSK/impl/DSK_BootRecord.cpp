/*
 * Turns a partition's description into a fixed run of bytes and back. Both directions take the
 * fields in the same order, so a change to one needs its match in the other.
 */
#include "DSK_BootRecord.h"

#include "DSK_Sector.h"
#include "GLO_Encoding.h"

namespace dsk {
namespace {

// The label lies in two pieces.
constexpr std::uint32_t cLabelHead = 20;
constexpr std::uint32_t cLabelTail = gcMaxLabelSize - cLabelHead;

}  // namespace

void BootRecord_t::Write(bin::ostream& out) const {
    std::string text = glo::string(label, win::AsciiEncoding());
    text.resize(gcMaxLabelSize, ' ');

    out.put(bootRecordCount).write(mcSignature).fill(0, 2);
    out.write(text.substr(0, cLabelHead));
    out << heads << sectorsPerTrack << gcSectorExponent << blockExponent << blockCount;
    out.write(text.substr(cLabelHead));
}

void BootRecord_t::Read(bin::istream& in) {
    in >> bootRecordCount;
    Require(ReadField(in, mcSignature.size()) == mcSignature);
    std::string text = ReadField(in.ignore(2), cLabelHead);

    std::uint8_t sectorExponent = 0;
    in >> heads >> sectorsPerTrack >> sectorExponent >> blockExponent >> blockCount;
    // The exponent becomes a shift count: at 22 a block has 1 << 31 bytes, which still fits in 32
    // bits.
    Require(sectorExponent == gcSectorExponent && blockExponent <= gcMaxBlockExponent);

    text += ReadField(in, cLabelTail);
    // For a blank label the search gives npos, and npos + 1 is 0, so everything is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    label = glo::wstring(text, win::AsciiEncoding());
}

}  // namespace dsk
