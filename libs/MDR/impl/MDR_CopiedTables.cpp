// The sections that no kept map changes: carried over whole, at new positions.
#include "MDR_Bytes.h"
#include "MDR_Trimmer.h"

namespace {

constexpr char const* cFile = "libs/MDR/impl/MDR_CopiedTables.cpp";

constexpr std::size_t cPrefixes = 426;
constexpr std::size_t cSuffixes = 448;
constexpr std::size_t cDelimiters = 620;
constexpr std::size_t cAddressFormats = 624;
constexpr std::uint32_t cPiece = 4096;

}  // namespace

namespace mdr {

std::uint32_t Trimmer_t::pack_token_tbls(std::size_t d) {
    std::uint32_t const size = mOldHdr.U32(d + 4);
    std::uint32_t const r = mOldHdr.U16(d + 8);
    std::uint32_t const secondSize = mOldHdr.U32(d + 18);
    auto const start = static_cast<std::uint32_t>(mOutPosition);
    std::uint32_t const records = r == 0 ? 0 : size / r;
    std::uint32_t written = copy_tbl(mOldHdr.U32(d), records * r, start);
    written += copy_tbl(mOldHdr.U32(d + 14), secondSize, static_cast<std::uint32_t>(mOutPosition));
    mNewHdr.Set32(d, start);
    mNewHdr.Set32(d + 4, size);
    mNewHdr.Set16(d + 8, static_cast<std::uint16_t>(r));
    mNewHdr.Set32(d + 10, mOldHdr.U32(d + 10));
    mNewHdr.Set32(d + 14, start + size);
    mNewHdr.Set32(d + 18, secondSize);
    // A section of part of a record would put the second block where the reader does not look.
    Assert(std::uint64_t{size} + secondSize == written, cFile, __LINE__);
    return written;
}

std::uint32_t Trimmer_t::pack_prefix_token_tbls() {
    return pack_token_tbls(cPrefixes);
}

std::uint32_t Trimmer_t::pack_suffix_token_tbls() {
    return pack_token_tbls(cSuffixes);
}

std::uint32_t Trimmer_t::pack_word_delim_str() {
    std::uint32_t const from = mOldHdr.U32(cDelimiters);
    if (from == 0) {
        mNewHdr.Set32(cDelimiters, 0);
        return 0;
    }
    mNewHdr.Set32(cDelimiters, static_cast<std::uint32_t>(mOutPosition));
    // A string without its NUL before the end of the file fails the read that passes the end.
    std::uint32_t written = 0;
    for (std::uint8_t byte = 1; byte != 0; ++written) {
        ReadFileBytes(std::int64_t{from} + written, &byte, 1);
        WriteFileBytes(-1, &byte, 1);
    }
    return written;
}

std::uint32_t Trimmer_t::pack_addr_frmt_tbl() {
    std::uint32_t const size = mOldHdr.U32(cAddressFormats + 4);
    mNewHdr.Set32(cAddressFormats, static_cast<std::uint32_t>(mOutPosition));
    for (std::size_t at : {4, 8, 12}) mNewHdr.Set32(cAddressFormats + at, mOldHdr.U32(cAddressFormats + at));
    std::vector<std::uint8_t> piece(std::min(size, cPiece));
    std::int64_t at = mOldHdr.U32(cAddressFormats);
    for (std::uint32_t left = size; left > 0;) {
        std::uint32_t const n = std::min(left, cPiece);
        ReadFileBytes(at, piece.data(), n);
        WriteFileBytes(-1, piece.data(), n);
        at = -1;
        left -= n;
    }
    return size;
}

}  // namespace mdr
