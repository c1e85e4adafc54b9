// The state and country postcode-finder sections: bit-packed lists of finder numbers, renumbered to the kept ones.
#include <vector>

#include "BIN_BitBuffer.h"
#include "MDR_Bytes.h"
#include "MDR_Trimmer.h"
#include "MPB_FileHooks.h"

namespace {

constexpr char const* cFile = "libs/MDR/impl/MDR_RegionFinders.cpp";

void Fail(bool ok, unsigned short line) {
    mdr::Check(ok, cFile, line);
}

constexpr std::size_t cStateFinders = 540;
constexpr std::size_t cCountryFinders = 554;
constexpr std::uint32_t cWritePiece = 512;

}  // namespace

namespace mdr {

std::uint32_t Trimmer_t::pack_state_pcode_fndr_tbl() {
    return pack_region_pcode_fndr_tbl(cStateFinders, mLists.statePcodeFndrRnums, mNoStates);
}

std::uint32_t Trimmer_t::pack_cntry_pcode_fndr_tbl() {
    return pack_region_pcode_fndr_tbl(cCountryFinders, mLists.cntryPcodeFndrRnums, mNoCountries);
}

// Walks the source's entries in order and writes those whose finder is kept, each as its index in
// the kept finders. It needs pcodeFndrRnums as pack_pcode_fndr_tbl leaves it, and both lists must
// exist even if the section is dropped.
std::uint32_t Trimmer_t::pack_region_pcode_fndr_tbl(std::size_t d, std::optional<std::vector<std::uint32_t>>& kept,
                                                    bool dropped) {
    Fail(mLists.pcodeFndrRnums.has_value() && kept.has_value(), __LINE__);
    std::vector<std::uint32_t> const& finders = *mLists.pcodeFndrRnums;
    auto const start = static_cast<std::uint32_t>(mOutPosition);
    // Position and zero size are set before the early return, so that a dropped section still has
    // a valid, empty descriptor.
    mNewHdr.Set32(d, start);
    mNewHdr.Set32(d + 4, 0);
    if (dropped || finders.empty()) return 0;
    auto const width = static_cast<std::uint8_t>(BitsOf(finders.size()));
    mNewHdr.Set16(d + 8, width);
    std::uint32_t const oldBits = mOldHdr.U16(d + 8);
    std::uint32_t const count = oldBits == 0 ? 0 : mOldHdr.U32(d + 4) / oldBits;
    // The width is narrowed to 8 bits and the value read into 32 below, so a wider entry must stop
    // here.
    Fail(oldBits <= 32, __LINE__);
    // The source's entries, whole: no more bytes than the file holds.
    std::uint64_t const bytes = (std::uint64_t{count} * oldBits + 7) / 8;
    std::int64_t const fileSize = mdb_fseek(mWorkArea.mdr.file, 0, 2);
    Fail(fileSize >= 0 && bytes <= static_cast<std::uint64_t>(fileSize), __LINE__);
    std::vector<std::uint8_t> source(bytes);
    ReadFileBytes(mOldHdr.U32(d), source.data(), static_cast<std::uint32_t>(bytes));
    BitQueue_t in(source.data(), static_cast<std::uint32_t>(bytes), 0);
    std::vector<std::uint8_t> packed;
    UTL::bit_buffer<std::vector<std::uint8_t>> out(packed);
    std::uint32_t bits = 0;
    for (std::uint32_t j = 1; j <= count; ++j) {
        std::uint8_t popped = 0;
        std::uint32_t const value = in.pop_uintx(static_cast<std::uint8_t>(oldBits), popped);
        std::uint32_t index = 0;
        if (!find_old_rnum_idx(finders, value, index)) continue;
        // Records the entry's old number, counted from 1, for written entries only, so the list
        // runs parallel to the new section.
        kept->push_back(j);
        out.append_value(index, width);
        bits += width;
        // At least two bytes stay behind, so the partly filled last byte is not written before its
        // remaining bits arrive.
        if (packed.size() > cWritePiece + 1) {
            WriteFileBytes(-1, packed.data(), cWritePiece);
            out.clear_lead_bytes(cWritePiece);
        }
    }
    // The size set below counts the bits of the entries without this padding.
    out.pad_to_next_byte(true);
    WriteFileBytes(-1, packed.data(), static_cast<std::uint32_t>(packed.size()));
    mNewHdr.Set32(d + 4, bits);
    return bits;
}

}  // namespace mdr
