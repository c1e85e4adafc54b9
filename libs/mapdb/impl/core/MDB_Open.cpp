// Opening a map from its subfiles or from a VMP file (MDB_open), with its road network, its elevation and its sort
// file.
#include "core/MDB_Open.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "MPB_FileHooks.h"
#include "bits/MDB_FixedPoint.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Collation.h"
#include "core/MDB_NodeRecords.h"
#include "impl/bits/MDB_HeaderBytes.h"
#include "impl/core/MDB_NodImpl.h"

namespace {

using mdb::Based;
using mdb::U16;
using mdb::U32;

// MDB_get_rd_line_typs hands out this array as a bare pointer without a count, so the closing 0
// has to stay last.
constexpr std::uint16_t MDB_rd_line_typs[] = {1, 2,  3,  4,  5,  6,  8,  9,  11, 10, 12,
                                              7, 13, 14, 15, 16, 17, 18, 19, 22, 27, 0};
// The last NET field that open_net reads is the four bytes at 96, so 100 bytes cover them all.
// Reading a field further on needs a larger value here.
constexpr std::uint32_t cNetHeaderUsed = 100;
// The last range in cGates ends at 127, and the header array kept in the work area has this same
// size.
constexpr std::uint32_t cNodHeaderUsed = 127;

// The VMP slot of a subfile, by the letters of its extension.
int VmpSlot(char const* extension) {
    // The dot is optional: ".LBL" and "LBL" both give 33.
    char const* letters = extension[0] == '.' ? extension + 1 : extension;
    switch (std::toupper(static_cast<unsigned char>(letters[0]))) {
        case 'D': return 45;
        case 'L': return 33;
        case 'M': return 49;
        // NOD and NET share their first letter, so the second one decides: "NO" gives 41, any
        // other N gives 37.
        case 'N': return std::toupper(static_cast<unsigned char>(letters[1])) == 'O' ? 41 : 37;
        case 'R': return 29;
        case 'T': return 25;
        default: return 0;
    }
}

// Reads as mdb_fread does, but tells bytes that the file does not hold (MDB_NONE: a subfile cut short, which is
// malformed) from a read that failed (MDB_FAILED). The file's position moves.
int ReadHeld(fil::FilePtr_t const& file, std::int64_t offset, void* buffer, std::uint32_t length) {
    std::int64_t const size = mdb_fseek(file, 0, 2);
    if (size < 0) return MDB_FAILED;
    // The sum is taken in 64 bits, so a large offset cannot wrap past the test. In a file of 100
    // bytes, 20 bytes at offset 90 end at 110 and give MDB_NONE.
    if (offset < 0 || offset + length > size) return MDB_NONE;
    return mdb_fread(file, offset, buffer, length, nullptr) == 0 ? MDB_DONE : MDB_FAILED;
}

// 0; MDB_NONE when the map has no VMP file or its header no such subfile; 1 when the VMP file could not be opened or
// read, its header is malformed, or the extension names no subfile.
int OpenFromVmp(fil::FilePtr_t* file, std::string const& mapName, char const* extension,
                MDB_user_hndl_type const& handle, std::int32_t* base) {
    // An unknown extension is refused before the file is opened, so there is nothing to close on
    // this path.
    int const slot = VmpSlot(extension);
    if (slot == 0) return MDB_FAILED;
    if (int const status = mdb_fopen_if_there(handle, file, (mapName + ".VMP").c_str())) return status;
    std::uint8_t header[25] = {};
    std::uint8_t offset[4] = {};
    // The 25 bytes just cover the fields tested here, the last being the four bytes at 21. The top
    // bit of the word at 12 is ignored, and the low three bits of the value at 21 may only be 0 or
    // 1.
    int status = mdb_fread(*file, 0, header, sizeof header, nullptr) == 0 && (U16(header, 12) & 0x7FFF) == 1 &&
                         (U32(header, 21) & 7) <= 1
                     ? MDB_DONE
                     : MDB_FAILED;
    std::uint32_t const length = U16(header, 0);
    // A slot at or past the header's own length is not read, so the offset keeps its zeros. With a
    // length of 45, the slot 45 for DEM is skipped and the next test turns it into MDB_NONE.
    if (status == MDB_DONE && slot >= 22 && static_cast<std::uint32_t>(slot) < length) {
        status = mdb_fread(*file, slot, offset, 4, nullptr) == 0 ? MDB_DONE : MDB_FAILED;
    }
    if (status == MDB_DONE && U32(offset, 0) == 0) status = MDB_NONE;  // Also a slot beyond the header.
    // The base is handed back as a signed 32-bit number, and a larger offset would turn negative.
    if (status == MDB_DONE && U32(offset, 0) > 0x7FFFFFFFu) status = MDB_FAILED;
    // From here on the file is open, so each outcome but success closes it before returning.
    if (status != MDB_DONE) {
        mdb_fclose(file);
        return status;
    }
    *base = static_cast<std::int32_t>(U32(offset, 0));
    return MDB_DONE;
}

// As mdb_open_db_file, but MDB_NONE for a subfile that the map does not have, and 1 for one that could not be opened.
int OpenSubfile(fil::FilePtr_t* file, char const* mapName, char const* extension, MDB_user_hndl_type const& handle,
                std::int32_t* base) {
    *base = 0;
    // A null name is treated as an empty one. For a subfile in a file of its own the base stays 0;
    // only the VMP path sets another.
    std::string const name = mapName ? mapName : "";
    if (mdb_is_vmp_file(name.c_str(), handle)) return OpenFromVmp(file, name, extension, handle, base);
    return mdb_fopen_if_there(handle, file, (name + extension).c_str());
}

void CloseNod(MDB_nod_wa_type* nod) {
    // Both handles are closed before the work area that holds them is set up anew.
    for (fil::FilePtr_t& file : nod->files) mdb_fclose(&file);
    MDB_init_node_work_area(nod);
}

// Must cover each file handle that Open can fill. MDB_open calls MDB_close only when this returns
// true, so a new handle left out here could stay open across a reopen.
bool AnyOpen(MDB_work_area_tag_type const* wa) {
    return MDB_fopen_chk(wa->tre.file) || MDB_fopen_chk(wa->rgn.file) || MDB_fopen_chk(wa->lbl.file) ||
           MDB_fopen_chk(wa->net.files[0]) || MDB_fopen_chk(wa->net.files[1]) || MDB_fopen_chk(wa->nod.files[0]) ||
           MDB_fopen_chk(wa->nod.files[1]) || MDB_fopen_chk(wa->srt.file) || MDB_fopen_chk(wa->dem.file);
}

void CopyName(char (&to)[11], char const* from) {
    // Filling with zeros first leaves a terminator after at most ten characters: "ABCDEFGHIJKL" is
    // kept as "ABCDEFGHIJ". A null source gives an empty name.
    std::fill(std::begin(to), std::end(to), '\0');
    if (from) std::copy_n(from, std::min<std::size_t>(std::strlen(from), 10), to);
}

// Opens the DEM subfile and reads its header: 0 also when the map has none or no elevation in it.
int OpenDem(MDB_work_area_tag_type* wa, char const* mapName) {
    MDB_init_dem_work_area(&wa->dem);
    std::int32_t base = 0;
    if (int const status = OpenSubfile(&wa->dem.file, mapName, ".DEM", wa->user_hndl, &base)) {
        return status == MDB_NONE ? MDB_DONE : status;
    }
    wa->dem.values.base_offset = base;
    int const status = mdb_dem_read_header(wa, 0);
    // Past this point the elevation is dropped as a whole: the file is closed and its work area
    // reset, so no half-read DEM remains. MDB_NONE then becomes success, while a failed read still
    // fails the whole map.
    if (status == MDB_DONE) return MDB_DONE;
    mdb_fclose(&wa->dem.file);
    MDB_init_dem_work_area(&wa->dem);
    return status == MDB_NONE ? MDB_DONE : status;
}

// Every subfile but NOD is opened under the name the work area keeps, its first ten characters.
int Open(MDB_work_area_tag_type* wa, char const* fullName) {
    char const* const mapName = wa->values.map_name;
    // Stays 0 unless reading the TRE header sets it, and a map that still has 0 at the end is
    // refused.
    std::uint32_t mapId = 0;
    std::int32_t base = 0;
    // The early returns here and below leave files open; MDB_open closes them when it sees the
    // status. The one base variable is overwritten by each open, so it has to be stored before the
    // next.
    if (mdb_open_db_file(&wa->tre.file, mapName, ".TRE", wa->user_hndl, &base) != 0) return MDB_FAILED;
    wa->tre.values.base_offset = base;
    if (mdb_read_tre_header(wa, mapName, &mapId) != MDB_DONE) return MDB_FAILED;
    if (mdb_open_db_file(&wa->rgn.file, mapName, ".RGN", wa->user_hndl, &base) != 0) return MDB_FAILED;
    wa->rgn.values.base_offset = base;
    if (int const status = mdb_read_rgn_header(wa)) return status;
    if (mdb_open_db_file(&wa->lbl.file, mapName, ".LBL", wa->user_hndl, &base) != 0) return MDB_FAILED;
    wa->lbl.values.base_offset = base;
    if (int const status = mdb_read_lbl_header(wa)) return status;
    // Has to follow the TRE header, because open_net numbers the levels from the subdivisions
    // found there.
    if (int const status = open_net(wa)) return status;
    if (int const status = MDB_open_nod_file(&wa->nod, fullName, wa->user_hndl, nullptr, 0); status == MDB_DONE) {
        // Checked only when the map has a NOD subfile. The first two bytes of the TRE header are
        // compared as a signed number: 170 fails, 171 passes, and 0x8000 or more counts as
        // negative and fails.
        if (static_cast<std::int16_t>(U16(wa->tre.values.header.bytes.data(), 0)) <= 170) return MDB_FAILED;
        std::uint32_t const nodFlags = U32(wa->nod.values.header.data(), 29);
        // Copies bit 8 of the NOD flags into bit 5 of the map flags: 0x100 sets 0x20, and a clear
        // bit 8 clears it. If the NOD header was too short for this field, the kept bytes are zero
        // and the bit is cleared.
        wa->tre.values.map_flags = (wa->tre.values.map_flags & ~0x20u) | ((nodFlags >> 8) & 1) << 5;
    } else if (status == MDB_NONE) {
        CloseNod(&wa->nod);  // A missing or malformed NOD leaves the map without routing.
    } else {
        return status;  // One that is there and could not be read is no map without routing.
    }
    // An empty sort name means that no sort file is wanted. This step comes after the LBL header,
    // since mdb_open_srt_file picks its table by the sort ids in the LBL values.
    if (wa->values.sort_name[0] != 0) {
        std::string const name = std::string(wa->values.sort_name) + ".SRT";
        if (int const status = mdb_open_srt_file(wa, name.c_str())) return status;
    }
    if (int const status = OpenDem(wa, mapName)) return status;
    MDB_srch_wa_type& search = wa->srch;
    InitSearchWorkArea(search);
    search.values.current_level = wa->tre.values.lowest_level;
    // The box starts inside out, its first two bounds far above its last two, 2^30 against -2^30
    // for the first pair.
    search.values.box = {1 << 30, 0x7FFFFFFF, -(1 << 30), static_cast<std::int32_t>(0x80000000u)};
    search.values.inner_box = *MDB_get_invalid_bbox();
    if (mapId == 0) return MDB_FAILED;
    wa->values.map_id = mapId;
    return MDB_DONE;
}

}  // namespace

int mdb_open_db_file(fil::FilePtr_t* file, char const* mapName, char const* extension, MDB_user_hndl_type const& handle,
                     std::int32_t* base) {
    // Folds a missing subfile into failure, for the subfiles that a map cannot do without. Callers
    // that treat absence as normal use OpenSubfile, which keeps the two apart.
    return OpenSubfile(file, mapName, extension, handle, base) == MDB_DONE ? MDB_DONE : MDB_FAILED;
}

int MDB_open(MDB_work_area_tag_type* wa, char const* mapName, char const* sortName, MDB_user_hndl_type handle) {
    if (AnyOpen(wa)) MDB_close(wa);
    MDB_init_work_area(wa);
    // The names and the handle must be stored before Open runs, because it reads them from the
    // work area. Only the NOD subfile gets the name at full length.
    CopyName(wa->values.map_name, mapName);
    CopyName(wa->values.sort_name, sortName);
    wa->user_hndl = std::move(handle);
    int const status = Open(wa, mapName ? mapName : "");
    // Open may stop with some files open, so a failure closes them and resets the work area. The
    // caller gets either a complete map or an empty work area, with the status to tell which.
    if (status != MDB_DONE) {
        MDB_close(wa);
        MDB_init_work_area(wa);
    }
    return status;
}

int MDB_open_nod_file(MDB_nod_wa_type* nod, char const* mapName, MDB_user_hndl_type const& handle,
                      std::uint32_t* values, std::uint32_t count) {
    // One open handle is enough to close both, so an earlier open that stopped between the two is
    // cleared up as well.
    if (MDB_fopen_chk(nod->files[0]) || MDB_fopen_chk(nod->files[1])) {
        for (fil::FilePtr_t& file : nod->files) mdb_fclose(&file);
    }
    MDB_init_node_work_area(nod);
    // Cleared before the first return that can fail, so the caller finds zeros when the subfile is
    // missing or its header is too short. On the later failures the files stay open for the caller
    // to close.
    if (values) std::fill(values, values + count, 0u);
    std::int32_t base = 0;
    if (int const status = OpenSubfile(&nod->files[0], mapName, ".NOD", handle, &base)) return status;
    // Once the first opened, the second is no longer optional.
    if (OpenSubfile(&nod->files[1], mapName, ".NOD", handle, &base) != MDB_DONE) return MDB_FAILED;
    nod->values.base_offset = base;
    std::uint8_t length[2];
    // The length is read by itself first, then the header again from its start, so that the
    // offsets below count from the length field.
    if (int const status = ReadHeld(nod->files[0], base, length, 2)) return status;
    std::uint32_t const headerLength = U16(length, 0);
    std::array<std::uint8_t, cNodHeaderUsed> bytes{};
    // A header shorter than 127 bytes is read only to its own length, and the rest of the buffer
    // stays zero. A longer one is cut at 127.
    if (int const status = ReadHeld(nod->files[0], base, bytes.data(), std::min(headerLength, cNodHeaderUsed)))
        return status;
    if (!mdb::HasMagic(bytes.data(), "NOD") || U16(bytes.data(), 12) != 1) return MDB_NONE;
    // Keep each field whose gate the header length passes, in its place.
    struct Gate_t {
        std::size_t from, to;
        std::uint32_t gate;
    };
    // A range is copied whole or not at all. With a header length of 60, bytes 21 to 48 are kept
    // as 60 exceeds 48, but 49 to 58 stay zero as 60 does not exceed 62. Bytes 71 to 102 are in no
    // range and leave only through the caller's values.
    static constexpr Gate_t cGates[] = {{21, 49, 48}, {49, 59, 62}, {59, 71, 70}, {103, 127, 103}};
    std::array<std::uint8_t, cNodHeaderUsed>& kept = nod->values.header;
    kept = {};
    std::copy_n(bytes.begin(), 21, kept.begin());
    for (Gate_t const& gate : cGates) {
        if (headerLength > gate.gate)
            std::copy(bytes.begin() + gate.from, bytes.begin() + gate.to, kept.begin() + gate.from);
    }
    kept[59] &= 7;
    // Passes these offset fields through Based with the subfile's base and stores them back low
    // byte first, as U32 reads them: 0x00012345 becomes 45 23 01 00. This must happen once per
    // open, as a second pass would apply the base again.
    for (std::size_t offset : {21, 37, 49, 63, 103, 113}) {
        std::uint32_t const value = Based(U32(kept.data(), offset), base);
        for (int i = 0; i < 4; ++i) kept[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    if (values && headerLength > 67) {
        // Taken from the raw bytes, because the kept header leaves this range out. At most eight
        // are read, at 71 to 102; a caller asking for ten finds zeros in the last two.
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(count, 8); ++i) values[i] = U32(bytes.data(), 71 + 4 * i);
    }
    MDB_reset_nod_caches(&nod->values.caches);
    // The pages take no more room than the file's node section, as far as the file holds it.
    mdb::NodHeader_t const h(nod);
    std::int64_t const fileSize = mdb_fseek(nod->files[0], 0, 2);
    if (fileSize < 0) return MDB_FAILED;
    // Reads the kept header, so it has to follow the gates and the conversion above. A node
    // section stated as 5,000,000 bytes in a file of 2,000,000 counts as 2,000,000.
    std::uint64_t const section =
        std::min<std::uint64_t>(h.Format2() ? h.Node2Size() : h.Node1Size(), static_cast<std::uint64_t>(fileSize));
    // The format decides the page size. These four objects are made anew on each successful open.
    nod->pages = std::make_shared<MDB_nod_pages_type>(
        h.Format2() ? MDB_nod_pages_type::small_page : MDB_nod_pages_type::large_page, section);
    nod->forwards = std::make_shared<MDB_nod_forwards_type>();
    nod->link_tables = std::make_shared<MDB_nod_link_tables_type>();
    nod->found_blocks = std::make_shared<MDB_nod_found_blocks_type>();
    return MDB_DONE;
}

int open_net(MDB_work_area_tag_type* wa) {
    MDB_net_wa_type& net = wa->net;
    std::int32_t base = 0;
    // A map without a NET subfile is still a valid map, so MDB_NONE becomes success here.
    if (int const status = OpenSubfile(&net.files[0], wa->values.map_name, ".NET", wa->user_hndl, &base)) {
        return status == MDB_NONE ? MDB_DONE : status;
    }
    net.values.base_offset = base;
    if (OpenSubfile(&net.files[1], wa->values.map_name, ".NET", wa->user_hndl, &base) != MDB_DONE) return MDB_FAILED;
    net.buffer.clear();
    std::uint8_t length[2];
    // A NET subfile that is cut short also counts as success. The return comes before any field
    // below is set, so only the base offset has been stored by then.
    if (int const status = ReadHeld(net.files[0], base, length, 2)) return status == MDB_NONE ? MDB_DONE : status;
    std::uint32_t const headerLength = U16(length, 0);
    std::uint8_t h[cNetHeaderUsed] = {};
    if (int const status = ReadHeld(net.files[0], base, h, std::min(headerLength, cNetHeaderUsed))) {
        return status == MDB_NONE ? MDB_DONE : status;
    }
    // A wrong mark or version likewise ends with success and leaves the fields and the level
    // numbers below unset.
    if (!mdb::HasMagic(h, "NET") || U16(h, 12) != 1) return MDB_DONE;
    auto& v = net.values;
    if (headerLength >= 30) {
        v.link_offset = Based(U32(h, 21), base);
        v.link_size = U32(h, 25);
        v.link_shift = h[29];
    }
    if (headerLength >= 39) {
        v.road_index_offset = Based(U32(h, 30), base);
        v.road_index_size = U32(h, 34);
        v.road_index_width = h[38];
    }
    if (headerLength >= 55) {
        v.location_offset = static_cast<std::int32_t>(Based(U32(h, 39), base));
        v.location_record_size = static_cast<std::uint16_t>(U16(h, 47));
        // Whole records only: 100 bytes at 30 bytes each give 3. A record size of zero gives a
        // count of zero instead of a division by zero.
        v.location_count = v.location_record_size == 0 ? 0 : U32(h, 43) / v.location_record_size;
        v.address_value = static_cast<std::uint8_t>(h[53] == 1 ? h[54] + 5 : 0);
    }
    if (headerLength >= 56) v.flags = U32(h, 55);
    if (headerLength >= 68) {
        v.value67 = Based(U32(h, 67), base);
        v.value71 = U32(h, 71);
        v.value75 = h[75];
        std::uint32_t const recordSize = U16(h, 84);
        // The second description of the locations serves only when the first gave no records. Its
        // record size counts bits, hence the factor 8: 10 bytes with records of 20 bits hold 4.
        // The product is formed in 64 bits so that it cannot overflow.
        if (v.location_count == 0) {
            v.location_offset = static_cast<std::int32_t>(Based(U32(h, 76), base));
            v.location_record_size = static_cast<std::uint16_t>(recordSize);
            v.location_count = recordSize == 0 ? 0 : static_cast<std::uint32_t>(8ull * U32(h, 80) / recordSize);
        }
        v.block_offset = static_cast<std::int32_t>(Based(U32(h, 86), base));
        v.block_record_size = static_cast<std::uint16_t>(U16(h, 94));
        v.block_count = v.block_record_size == 0 ? 0 : U32(h, 90) / v.block_record_size;
        v.block_value = U32(h, 96);
    }
    v.level_index.fill(255);
    std::uint8_t next = 0;
    // Levels with a nonzero first subdivision are numbered in order, and the others keep 255. If
    // only levels 0, 2 and 5 have one, they get 0, 1 and 2.
    for (int level = 0; level <= 8; ++level) {
        if (wa->tre.values.first_subdivision[level] != 0) v.level_index[level] = next++;
    }
    return MDB_DONE;
}

int mdb_open_srt_file(MDB_work_area_tag_type* wa, char const* name) {
    MDB_init_srt_work_area(&wa->srt);
    int status = mdb_fopen(wa->user_hndl, &wa->srt.file, name);
    if (status == MDB_DONE) {
        // The top bit of the second sort id is dropped before the search, so 0x8003 looks for 3.
        status = MDB_open_srt_work_area(&wa->srt, wa->lbl.values.sort_id,
                                        static_cast<std::uint16_t>(wa->lbl.values.second_sort_id & 0x7FFF));
    }
    // If no table fits, the file is closed again, so the sort file stays open only together with a
    // table chosen from it.
    if (status != MDB_DONE && MDB_fopen_chk(wa->srt.file)) mdb_fclose(&wa->srt.file);
    return status;
}

bool mdb_is_fixed_date_map(mdb_pckd_tre_hdr_type const* header) {
    std::uint8_t const* h = header->bytes.data();
    // All five tests must hold. The last one reads the bytes at 116 to 119, so the header bytes
    // must reach that far.
    return U16(h, 14) == 2001 && h[16] == 2 && h[17] == 2 && U16(h, 69) == 11 && U32(h, 116) != 2125566;
}

std::uint16_t const* MDB_get_rd_line_typs() {
    return MDB_rd_line_typs;
}

std::uint32_t mdb_nod_u32(MDB_nod_wa_type const* nod, std::uint32_t position) {
    // Offset fields come back as converted on opening, not as the file has them. With 127 bytes
    // kept, 123 is the last position that gives a value, and 124 gives 0.
    return position + 4 <= nod->values.header.size() ? U32(nod->values.header.data(), position) : 0;
}
