// The postcode finder of the second form: its places (526), which name a map, a map-local number and a spelled
// region, and its finders (512), which name a place. Both are bit-packed; the places of the kept maps decide the
// renumbering that the finders take.
#include <vector>

#include "BIN_BitBuffer.h"
#include "MDR_Bytes.h"
#include "MDR_Trimmer.h"
#include "bits/MDB_BitReader.h"

namespace {

constexpr char const* cFile = "libs/MDR/impl/MDR_PostcodeFinders.cpp";

// Despite the name, ok is the condition that must hold. Callers pass their own __LINE__, so Check
// is given the place of the call and not that of this wrapper.
void Fail(bool ok, unsigned short line) {
    mdr::Check(ok, cFile, line);
}

// These are offsets of section descriptors in the header: +0 holds the section's position in the
// file, +4 its size, +8 the size of one entry and +10 its flags. For the two bit-packed sections,
// 512 and 526, both sizes count bits.
constexpr std::size_t cFinders = 512;
constexpr std::size_t cPlaces = 526;
constexpr std::size_t cSpelledStates = 398;
constexpr std::size_t cSpelledCountries = 412;
constexpr std::uint32_t cWritePiece = 512;
constexpr std::uint32_t cRegionsAreCountries = 0x20;
constexpr std::uint32_t cWithExtraBit = 0x2;
constexpr std::uint32_t cWithLabel = 0x1;

std::uint32_t Count(mdr::Header_t const& h, std::size_t d) {
    // Both sizes are in the same unit, bits or bytes, so the quotient is a number of entries
    // either way; a rest is cut off, so 100 bits of 33-bit entries give 3. An entry size of 0
    // gives no entries instead of a division by zero.
    std::uint32_t const size = h.U16(d + 8);
    return size == 0 ? 0 : h.U32(d + 4) / size;
}

// The next `bits` bits of the source, which must be there.
std::uint32_t Fetch(mdb_fbitbuf_tag_type& in, std::uint32_t bits, unsigned short line) {
    std::uint32_t value = 0;
    // A width of 0 reads nothing and gives 0, so callers can fetch a field that the section does
    // not have without a case of their own.
    if (bits != 0) Fail(mdb_fbitbuf_fetch(&in, &value, bits) == 0, line);
    return value;
}

// The bit buffer of a section being written, emptied to the output in pieces.
class BitOutput_t {
public:
    explicit BitOutput_t(mdr::Trimmer_t& trimmer) : mTrimmer(trimmer), mOut(mBytes) {}

    void Append(std::uint32_t value, std::uint32_t width) {
        mOut.append_value(value, width);
        mBits += width;
        // The test is for more than a piece, not for a full one, so at least one byte stays
        // behind: the last byte may be partly filled and later bits still go into it. At 513
        // bytes, 512 are written and 1 is kept.
        if (mBytes.size() > cWritePiece) {
            mTrimmer.WriteFileBytes(-1, mBytes.data(), cWritePiece);
            mOut.clear_lead_bytes(cWritePiece);
        }
    }
    // Completes the last byte with zeros and writes the rest: the bits appended.
    std::uint32_t Finish() {
        // To be called once, after the last Append: the bytes are not cleared, so a second call
        // would write them again. The padding is not counted, so three entries of 11 bits give 33
        // although 5 bytes are written.
        mOut.pad_to_next_byte(true);
        if (!mBytes.empty()) mTrimmer.WriteFileBytes(-1, mBytes.data(), static_cast<std::uint32_t>(mBytes.size()));
        return mBits;
    }

private:
    mdr::Trimmer_t& mTrimmer;
    std::vector<std::uint8_t> mBytes;
    // Declared after mBytes, which its constructor takes; members are initialised in the order of
    // their declaration.
    UTL::bit_buffer<std::vector<std::uint8_t>> mOut;
    std::uint32_t mBits = 0;
};

}  // namespace

namespace mdr {

// Reads the source's places in order and writes those of kept maps with new map and region
// numbers. It needs mV2ScSpell filled beforehand and must run before pack_pcode_fndr_tbl, which
// takes the place numbers from mPcodeFndrMap and writes nothing while that is empty. The result is
// in bits.
std::uint32_t Trimmer_t::pack_pcode_fndr_blk_tbl() {
    std::uint32_t const b = mOldHdr.U32(cPlaces + 10);
    std::uint32_t const r = mOldHdr.U16(cPlaces + 8);
    std::uint32_t const count = Count(mOldHdr, cPlaces);
    std::uint32_t const oldMap = BitsOf(mMapCount), newMap = BitsOf(mMapRnumMap.size());
    // The low five bits of the flags hold the width less one: 10 there means a local number of 11
    // bits, and the range is 1 to 32.
    std::uint32_t const local = (b & 0x1F) + 1;
    // The source's region field is as wide as the reader takes it: none without spelled regions.
    std::uint32_t const regions = Count(mOldHdr, (b & cRegionsAreCountries) ? cSpelledCountries : cSpelledStates);
    std::uint32_t const oldRegion = regions == 0 ? 0 : BitsOf(regions);
    // New region numbers run from 1 to the size, with 0 for no region, so the width comes from the
    // size itself and not from the size less one.
    std::uint32_t const newRegion = BitsOf(mV2ScSpell.size());
    std::map<std::uint32_t, std::uint32_t> renumbered;
    for (std::size_t k = 0; k < mV2ScSpell.size(); ++k) {
        renumbered[mV2ScSpell[k].old_spl_rnum] = static_cast<std::uint32_t>(k + 1);
    }
    mPcodeFndrMap.clear();
    StartSection(cPlaces);
    mNewHdr.Set16(cPlaces + 8, static_cast<std::uint16_t>(newMap + local + newRegion));
    mNewHdr.Set32(cPlaces + 10, b);
    if (count == 0) return 0;
    // This must precede the subtraction below, which is unsigned and would wrap if the fields were
    // wider than the entry.
    Fail(std::uint64_t{oldMap} + local + oldRegion <= r, __LINE__);
    std::uint32_t const fill = r - oldMap - local - oldRegion;
    mdb_fbitbuf_tag_type in;
    Fail(mdb_fbitbuf_init(mWorkArea.mdr.file, mOldHdr.U32(cPlaces), 0, &in) == 0, __LINE__);
    BitOutput_t out(*this);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t const map = Fetch(in, oldMap, __LINE__);
        std::uint32_t const number = Fetch(in, local, __LINE__);
        std::uint32_t const region = Fetch(in, oldRegion, __LINE__);
        // The unused bits of an entry must be read too, or the next entry would start at the wrong
        // bit. Fetch gives at most 32 bits at a time, so a rest of 40 is taken as 32 and 8.
        for (std::uint32_t left = fill; left > 0;) {
            std::uint32_t const take = std::min<std::uint32_t>(left, 32);
            Fetch(in, take, __LINE__);
            left -= take;
        }
        auto const kept = mMapRnumMap.find(map);
        if (kept == mMapRnumMap.end()) continue;
        // The right side is evaluated before the key is inserted, so numbering starts at 0: if
        // places 0, 3 and 4 are kept, they become 0, 1 and 2.
        mPcodeFndrMap[i] = static_cast<std::uint32_t>(mPcodeFndrMap.size());
        auto const spelled = renumbered.find(region);
        out.Append(kept->second, newMap);
        out.Append(number, local);
        out.Append(spelled == renumbered.end() ? 0 : spelled->second, newRegion);
    }
    std::uint32_t const bits = out.Finish();
    mNewHdr.Set32(cPlaces + 4, bits);
    return bits;
}

std::uint32_t Trimmer_t::pack_pcode_fndr_tbl() {
    // This also protects the two subtractions below: a place in the map means that the source has
    // at least one and that the new table does too.
    if (mPcodeFndrMap.empty()) return 0;
    std::uint32_t const b = mOldHdr.U32(cFinders + 10);
    std::uint32_t const r = mOldHdr.U16(cFinders + 8);
    std::uint32_t const oldBlock = BitsOf(Count(mOldHdr, cPlaces) - 1);
    std::uint32_t const newBlock = BitsOf(mPcodeFndrMap.size() - 1);
    bool const extra = (b & cWithExtraBit) != 0;
    std::uint32_t const label = (b & cWithLabel) ? 8 * std::uint32_t{mLblRefSize} : 0;
    Fail(mLists.pcodeFndrRnums.has_value(), __LINE__);
    std::vector<std::uint32_t>& kept = *mLists.pcodeFndrRnums;
    // The numbers go straight into the shared list, which pack_region_pcode_fndr_tbl later
    // searches to renumber its entries; that function must therefore run after this one.
    fetch_rnums(kept, Rnums_t::postcodeFinders, 0);
    StartSection(cFinders);
    // The label is not carried over, so neither the entry size nor the flags below mention it.
    mNewHdr.Set16(cFinders + 8, static_cast<std::uint16_t>(newBlock + 8 + (extra ? 1 : 0)));
    mNewHdr.Set32(cFinders + 10, extra ? cWithExtraBit : 0);
    Fail(oldBlock + 8 + label + (extra ? 1 : 0) <= r, __LINE__);
    BitOutput_t out(*this);
    for (std::uint32_t n : kept) {
        // Finder numbers start at 1, and each entry is sought by its own bit position: number 4
        // with 21-bit entries starts at bit 63, which is byte 7, bit 7. The product is taken in 64
        // bits because it can exceed 32.
        std::uint64_t const at = std::uint64_t{n - 1} * r;
        Fail(mOldHdr.U32(cFinders) + at / 8 <= 0xFFFFFFFF, __LINE__);
        mdb_fbitbuf_tag_type in;
        Fail(mdb_fbitbuf_init(mWorkArea.mdr.file, static_cast<std::uint32_t>(mOldHdr.U32(cFinders) + at / 8),
                              static_cast<std::uint32_t>(at % 8), &in) == 0,
             __LINE__);
        std::uint32_t const block = Fetch(in, oldBlock, __LINE__);
        std::uint32_t const code = Fetch(in, 8, __LINE__);
        std::uint32_t bit = 0;
        if (extra) {
            // The label lies between the code and the extra bit, so it is read only to get past
            // it. Without the extra bit nothing behind the code is needed, as the next finder is
            // sought afresh.
            for (std::uint32_t left = label; left > 0; left -= 8) Fetch(in, 8, __LINE__);
            bit = Fetch(in, 1, __LINE__);
        }
        // A finder of a dropped place names place 0, as the text has it; the lookup adds no place.
        auto const place = mPcodeFndrMap.find(block);
        out.Append(place == mPcodeFndrMap.end() ? 0 : place->second, newBlock);
        out.Append(code, 8);
        if (extra) out.Append(bit, 1);
    }
    std::uint32_t const bits = out.Finish();
    mNewHdr.Set32(cFinders + 4, bits);
    return bits;
}

}  // namespace mdr
