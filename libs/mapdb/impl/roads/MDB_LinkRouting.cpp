// Where a classic link's routing record and its segment guidance data lie.
#include "roads/MDB_LinkRouting.h"

#include "bits/MDB_BitReader.h"
#include "bits/MDB_Status.h"
#include "impl/core/MDB_NodImpl.h"
#include "roads/MDB_LinkAddress.h"
#include "roads/MDB_NodeBlocks.h"

namespace {

constexpr std::uint8_t cNodeList = 0x01;
constexpr std::uint8_t cExtension = 0x80;

// Reads a little-endian number of at most 4 bytes: the bytes 34 12 give 0x1234. Bytes not asked
// for stay 0.
int ReadBytes(fil::FilePtr_t const& file, std::uint32_t position, std::uint32_t count, std::uint32_t* value) {
    std::uint8_t b[4] = {};
    if (mdb_fread(file, position, b, count, nullptr) != 0) return MDB_FAILED;
    *value = b[0] | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    return MDB_DONE;
}

// Moves past a destination list: its variable-size length and its bytes.
int SkipList(fil::FilePtr_t const& file, std::uint32_t* position) {
    std::uint32_t length = 0;
    if (mdb_get_var_fld_size(file, position, &length) != MDB_DONE) return MDB_FAILED;
    *position += length;
    return MDB_DONE;
}

int ClassicGuidance(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type const* hdr, std::uint32_t* position,
                    std::uint8_t* kind, std::uint8_t* firstList) {
    std::uint32_t at = 0, flags = 0;
    if (int const status = mdb_get_lnk_nodes_offset(wa, hdr, &at, nullptr)) return status;
    fil::FilePtr_t const& nod = wa->nod.files[0];
    if (ReadBytes(nod, at, 1, &flags) != MDB_DONE) return MDB_FAILED;
    // Position and kind stay untouched on this path; the caller has already set them to 0.
    if (!(flags & cExtension)) return MDB_DONE;
    ++at;
    if (flags & cNodeList) {
        std::uint32_t points = 0;
        if (ReadBytes(nod, at + 3, 2, &points) != MDB_DONE) return MDB_FAILED;
        // Past the flags byte come 3 bytes, the 2-byte count and one bit per point, rounded up to
        // whole bytes: 10 points give 3 + 2 + 2 = 7.
        at += 3 + 2 + (points + 7) / 8;
    }
    std::uint32_t extension = 0;
    if (ReadBytes(nod, at, 1, &extension) != MDB_DONE) return MDB_FAILED;
    ++at;
    if (firstList != nullptr) *firstList = extension & 1;
    // Bits 2 and 3 hold the kind, and bits 0 and 1 announce a list each. For 0x0B the kind is 2
    // and both lists must be skipped, in that order, to reach the data.
    std::uint8_t const found = static_cast<std::uint8_t>((extension >> 2) & 3);
    if (found == 0) return MDB_DONE;
    if ((extension & 1) && SkipList(nod, &at) != MDB_DONE) return MDB_FAILED;
    if ((extension & 2) && SkipList(nod, &at) != MDB_DONE) return MDB_FAILED;
    *kind = found;
    *position = at;
    return MDB_DONE;
}

}  // namespace

int mdb_get_lnk_nodes_offset(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type const* hdr, std::uint32_t* position,
                             std::uint8_t* reference) {
    if (hdr == nullptr || position == nullptr) return MDB_FAILED;
    // A link with no classic node record is an empty result, which mdb_get_seg_guidance_offset
    // turns into success.
    if (!hdr->has_nod || !MDB_fopen_chk(wa->nod.files[0]) || mdb_nod_is_frmt2(&wa->nod)) return MDB_NONE;
    std::uint32_t at = hdr->adr_ofst;
    // An address record, if there is one, comes before the reference, so its lead_len is added.
    if (hdr->has_adr) {
        mdb_uadr_hdr_type adr;
        if (int const status = mdb_get_adr_hdr(wa, hdr, &adr, nullptr)) return status;
        at += adr.lead_len;
    }
    std::uint32_t byte = 0;
    if (ReadBytes(wa->net.files[0], at, 1, &byte) != MDB_DONE) return MDB_FAILED;
    if (reference != nullptr) *reference = static_cast<std::uint8_t>(byte);
    // The low two bits give the offset's size less one, so widths 1 to 3 mean 2 to 4 bytes; 0 is
    // rejected.
    std::uint32_t const width = byte & 3;
    if (width == 0) return MDB_FAILED;
    std::uint32_t offset = 0;
    if (ReadBytes(wa->net.files[0], at + 1, width + 1, &offset) != MDB_DONE) return MDB_FAILED;
    mdb::NodHeader_t const h(&wa->nod);
    if (offset >= h.LinkSectionSize()) return MDB_FAILED;
    // Added in 64 bits so that a sum past 32 bits is seen and refused instead of wrapping to a
    // wrong position.
    std::uint64_t const result = std::uint64_t{h.LinkSectionOffset()} + offset;
    if (result > 0xFFFFFFFFu) return MDB_FAILED;
    *position = static_cast<std::uint32_t>(result);
    return MDB_DONE;
}

int mdb_get_seg_guidance_offset(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type const* hdr, std::uint32_t* position,
                                std::uint8_t* kind, std::uint8_t* firstList) {
    *position = 0;
    *kind = 0;
    if (firstList != nullptr) *firstList = 0;
    if (mdb_nod_is_frmt2(&wa->nod)) {
        *kind = hdr->guid_kind;
        *position = hdr->guid_ofst;
        if (firstList != nullptr) *firstList = hdr->dest_list1_ofst != 0 ? 1 : 0;
        return MDB_DONE;
    }
    int const status = ClassicGuidance(wa, hdr, position, kind, firstList);
    // No node record means no guidance, which is a valid answer with position and kind at 0.
    if (status == MDB_NONE) {
        *position = 0, *kind = 0;
        return MDB_DONE;
    }
    return status;
}
