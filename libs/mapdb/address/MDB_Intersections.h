// Where two streets meet: the intersection search of one map, the segment crossing test, and the sort text of a
// street label.
//
// The search pairs every road link of one street with every road link of the other, by their runs in the sorted road
// index, and reports the points that their lines share and, on request, where their segments cross. Street A is the
// one with more links (the first on a tie): its links are walked in the outer loop, and its number nodes tell in which
// house-number range of its address data a meeting point lies, which gives the point's city and postcode.
#pragma once

#include <cstdint>

#include "bits/MDB_Geometry.h"
#include "core/MDB_WorkArea.h"
#include "features/MDB_Feature.h"
#include "roads/MDB_LinkAddress.h"

// The intersection wanted.
struct MDB_dsrd_int_type {
    std::uint32_t lbl1 = 0xFFFFFFFF;  // The first street's label id.
    std::uint32_t lbl2 = 0xFFFFFFFF;
    MDB_csc_type const* csc = nullptr;  // Wanted cities, states or countries; may be null.
    std::uint32_t csc_cnt = 0;
    std::int32_t pcode = -1;  // Wanted postcode index; -1 none.
    std::uint8_t exact = 0;   // Bit 0: the first street was given exactly; bit 1: the second.
};

// One meeting point of the two streets. An empty entry is all ones (its key 0xFF).
struct MDB_iinfo_type {
    std::uint8_t dir_a;    // Direction code of street A's segment there on a one-way line, else 10.
    std::uint8_t slot_a;   // Street A's label slot on its link.
    std::uint16_t line_a;  // The line's index among link A's lines.
    std::uint32_t lbl_a;
    std::uint32_t lnk_a;
    std::uint8_t dir_b;
    std::uint8_t slot_b;
    std::uint16_t line_b;
    std::uint32_t lbl_b;
    std::uint32_t lnk_b;
    std::uint32_t city;  // City index at the point.
    std::uint16_t state;
    std::uint16_t country;
    std::int32_t pcode;  // Postcode at the point.
    scposn_type pos;
    std::uint8_t zone_ndx;  // 1-based zone list that gave the city; 0 the city list.
    std::uint8_t side2;     // The city matched on side 2 of the range.
    std::uint8_t key;       // Smaller is better: bit 0 street B not as asked exactly, bit 1 street A, bit 2 no
                            // wanted region, bit 3 another postcode.
};

// Finds where the two streets meet in the map: up to `count` (bits 0-30) results, best key first and one per position,
// into `results`, which is first filled with all ones. Bit 31 of `count` adds the points where their segments cross
// to the points that their lines share. A street's result label is compared for the key with the street it was asked
// for. Lines are read into `lineA` and `lineB` with `capacity` points. `cache` (maps with format-2 routing data; may
// be null) keeps 16 bytes per link of street B for the later links of street A. The current level is restored. 0; 2
// when the boxes of street B cannot be had; 3 without a sorted road index; 4 when the progress hook cancels; a
// reader's status, the results found so far kept.
int MDB_intrsctn_srch(MDB_work_area_tag_type* wa, MDB_dsrd_int_type const* wanted, MDB_uline_type* lineA,
                      MDB_uline_type* lineB, std::uint16_t capacity, MDB_iinfo_type* results, std::uint32_t count,
                      std::uint8_t* cache, std::uint32_t cacheLength);

// Whether segment P (`p[0]` to `p[1]`) and segment Q (`q[0]` to `q[1]`) cross. Segments that share P's start with
// either end of Q, or P's end with Q's start, do not; ends on the other line count as crossing. Longitudes span the
// shorter way round. The crossing point, each coordinate rounded to a multiple of 256, goes to `out`, whose latitude
// is 0xBFFFFFFF otherwise.
bool mdb_segx_chk(scposn_type const* p, scposn_type const* q, scposn_type* out);

// Turns a street label of at most `length` bytes into sort text in place: a road-icon code (1 to 31) as its first
// byte moves behind the text as the icon's letter (I, U, S, M, P, O for 1 to 6, a blank for the others), and every
// byte of 31 or less left becomes a blank.
void mdb_lbl2sortkey(MDB_work_area_tag_type* wa, char* text, std::uint32_t length);
