// The house-number address data of a road link, as the NET subfile stores it after the link's header.
//
// For each interval of the link between two number nodes (points of its lines whose latitude has bit 0 set) the data
// says which numbers lie on each side of the road (the range streams), in which city, postcode and zones they lie
// (the lists) and to which of the link's labels they belong (the label masks). A map with format-2 routing data packs
// the block in bits, any other map in bytes. The header reader unpacks where each list and stream
// starts; the caller opens one buffered reader on each and steps them all in lock-step, one call each per range.
// Every value comes as a pair (side 1, side 2); −1 is none, as is an index of 0.
#pragma once

#include <array>
#include <cstdint>

#include "bits/MDB_BitReader.h"
#include "bits/MDB_RegionFilter.h"
#include "core/MDB_WorkArea.h"
#include "roads/MDB_LinkHeader.h"

// A postcode, city or zone list.
struct mdb_list_state_type {
    std::uint8_t done = 0;  // No further distinct item will come.
    std::int32_t val2 = -1;
    std::int32_t val1 = -1;
    std::uint16_t rpt = 0;  // Further ranges the current item still covers; all ones for ever.
    std::uint32_t ofs = 0;  // File offset of the list.
    std::uint16_t len = 0;  // Bytes left.
    std::uint16_t wid = 0;  // Bytes of an index.
};

// A house-number range stream: after each step, the current range's inclusive ends of both sides.
struct mdb_strm_state_type {
    std::int32_t cur1 = 0, cur2 = 0;  // The running numbers.
    std::int32_t lo1 = 0, lo2 = 0, hi1 = 0, hi2 = 0;
    std::int32_t len1 = 0, len2 = 0;  // The previous range lengths.
    std::uint8_t len_spec = 0, start_spec = 0;
    std::uint8_t par1 = 0, par2 = 0;  // 0 no numbers, 1 even, 2 odd, 3 both.
    std::uint32_t cache = 0;
    std::uint32_t ofs = 0;  // File offset of the stream; 0 for no stream.
    std::uint16_t bytes_left = 0;
    std::uint16_t skip = 0;  // Ranges still to skip.
    std::uint8_t cache_bits = 0;
    std::uint8_t fmt1 = 0, fmt2 = 0;  // Number format codes (MDB_HouseNumbers.h).
    std::uint8_t grp_end = 0;         // The last auxiliary range of its main range's group.
    std::uint8_t eos = 0;
    std::uint8_t mask_bits = 0;   // The number of the link's labels.
    std::uint8_t mask = 0;        // Bit i: the numbers belong to label slot i.
    std::uint8_t descriptor = 0;  // The stream descriptor has been read (a descriptor may give a start field of 0).
};

// The label masks of the main ranges.
struct mdb_lbl_amask_state_type {
    std::uint32_t ofs = 0;  // 0 for no stream.
    std::uint32_t bytes_left = 0;
    std::uint32_t held = 0;
    std::uint8_t rpt = 0;
};

struct mdb_zone_slot_type {
    std::uint8_t lvl = 0xFF;   // 0 to 3; 0xFF when the slot holds no list.
    std::uint8_t shifted = 0;  // Its values carry their level in their two low bits.
    mdb_list_state_type list;
};

// The unpacked address header of a link.
struct mdb_uadr_hdr_type {
    std::uint16_t rng_cnt = 0;  // Format 1.
    std::uint8_t zone_cnt = 0;
    mdb_list_state_type pcode;
    mdb_list_state_type city;
    mdb_strm_state_type anum;      // Main ranges.
    mdb_strm_state_type aux_anum;  // Auxiliary ranges: a group after each main range.
    mdb_lbl_amask_state_type lbl_mask;
    std::array<mdb_zone_slot_type, 7> zone;
    std::uint16_t lead_len = 0;      // Format 1: bytes from the block's start to the end of the main stream.
    std::uint32_t nxt_lnk_id = ~0u;  // The continuation link, all ones for none.
};

// A buffered reader with its read-ahead store.
template <std::uint32_t Size>
struct mdb_adr_fbuf_type {
    mdb_fbuf_type fbuf;
    std::array<std::uint8_t, Size> store{};
};

// The readers of one link's lists and streams.
struct adr_fbuf_type {
    mdb_adr_fbuf_type<16> anum_type, city_type, pcode_type;
    std::array<mdb_adr_fbuf_type<16>, 7> zone_list_type;
    mdb_adr_fbuf_type<16> aux_anum_type;
    mdb_adr_fbuf_type<4> lbl_mask_type;
};

// Advances a range stream by one range (`aux` 0 the main stream, 1 the auxiliary one) through `reader`, opened at
// the stream's `ofs`; W is the map's house-number width. Once the stream is used up every step gives a range without
// numbers with `eos` and `grp_end` set. 0; 1 for an initial number wider than 32 bits; a failed read's status.
int mdb_get_nxt_anum_rng(MDB_work_area_tag_type* wa, mdb_strm_state_type* state, mdb_fbuf_type* reader,
                         std::uint8_t aux);

// Unpacks the address block of the link into `adr` (never the same storage as `lnk`). Format 2 takes the default
// city and postcode from `loc`, the link's entry in the sorted road index, or finds that entry itself when `loc` is
// null. A link without address data gives 0 and empty lists and streams. 0; 1 for a length out of bounds, a header
// beyond its stated size, a first item of kind 5 to 7, a list item past its list, or a format-2 link that its road
// index does not name; 2 when the label buffers cannot be had; a read's status.
int mdb_get_adr_hdr(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type const* lnk, mdb_uadr_hdr_type* adr,
                    mdb_lnk_loc_type const* loc);

// Opens each reader of `readers` on its list or stream of `adr` (those that `adr` has). 0; 1 when a reader cannot be
// opened.
int mdb_open_adr_fbufs(MDB_work_area_tag_type* wa, mdb_uadr_hdr_type const* adr, adr_fbuf_type* readers);

// Advances a postcode, city or zone list by one range through its reader and leaves the pair in `val1`/`val2`. An
// exhausted list gives none on both sides. 0; 1 for an item longer than the bytes left in the list or of no kind; a
// read's status.
int mdb_get_nxt_list_item(mdb_list_state_type* list, mdb_fbuf_type* reader);

// Advances the label-mask stream by one main range; the mask is then the held value's low four bits (15 once the
// stream is used up). 0; 1 for an item announcing more bytes than are left; a read's status.
int mdb_get_nxt_lbl_mask(mdb_lbl_amask_state_type* state, mdb_fbuf_type* reader, std::uint8_t labels);

// Whether the link has a range whose city or zone lies in `csc` (null or id all ones: any) and whose postcode is
// `pcode` (−1: any), looking at up to 1,024 ranges. 0; the status of a reader it calls.
int mdb_lnk_has_csc_pcode(MDB_work_area_tag_type* wa, MDB_ulnk_hdr_type const* lnk, MDB_csc_type const* csc,
                          std::int32_t pcode, std::uint8_t* flag, mdb_lnk_loc_type const* loc);

// Whether city index `city` lies in `csc`: false for a city of 0 or all ones and for a kind other than 1 to 3. 0; the
// status of the city record's read.
int mdb_city_has_csc(MDB_work_area_tag_type* wa, std::uint32_t city, MDB_csc_type const* csc, std::uint8_t* flag);

// The street comparisons of the sorted road index (compare callbacks of mdb_binary_search): the wanted street's body
// and whole name (8-bit texts in the map's code page) against the label of an entry's slot, at collation strength 0.
struct mdb_street_srch_type {
    MDB_work_area_tag_type* wa;
    char const* body;
    char const* whole;  // Not read by the body comparison.
    int status = 0;     // Of the last entry read.
};
// The entry's body over the wanted body's length and its terminator.
int mdb_street_body_bscf(void* context, std::uint32_t index);
// The bodies over the longer length and, when they are equal, the whole names over the longer length.
int mdb_street_lbl_bscf(void* context, std::uint32_t index);
