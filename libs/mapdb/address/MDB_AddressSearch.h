// House-number address search in one map: the best matches for a typed house number on a street.
//
// The street is a label id (every link whose label collates equal to it in the sorted road index is a candidate) or
// an explicit list of links. Each link's ranges are scored per side by a sort key, smaller being better; the best
// results go, in key order, into the caller's array, each positioned on the road by interpolating its number along
// the range's interval (the stretch between two number nodes). The search runs twice: the first pass keeps exact
// numbers only, the second adds the nearest numbers, except on a street, city and postcode that already has an exact
// one.
#pragma once

#include <cstdint>

#include "bits/MDB_HouseNumbers.h"
#include "core/MDB_WorkArea.h"
#include "features/MDB_Feature.h"
#include "roads/MDB_LinkAddress.h"

// The wanted address.
struct MDB_dsrd_adr_type {
    char const* text = nullptr;           // The house number as typed.
    std::uint32_t lbl_id = 0xFFFFFFFF;    // The street's label id; all ones: search the explicit links.
    MDB_csc_type const* csc = nullptr;    // Wanted cities, states or countries; null: any.
    std::uint32_t csc_cnt = 0;            //
    std::int32_t pcode = -1;              // Wanted postcode index; −1 any.
    std::uint32_t const* lnks = nullptr;  // Explicit links: bits 0-23 the link, bits 29-31 the label slot.
    std::uint8_t lnk_cnt = 0;             //
    std::uint8_t refine = 0;              // Rank the links named exactly by the full street name first.
};

// One result. An empty entry has `num` −1 and `key` 0x3FFFFFFF.
struct MDB_ainfo_type {
    std::int32_t num = -1;                                // The house number found.
    std::uint32_t lbl_id = 0;                             // The street label of the link.
    std::uint32_t city = 0xFFFFFFFF;                      // City index; all ones none.
    std::uint16_t state = 0;                              // Of the city; 0 without one.
    std::uint16_t country = 0;                            //
    std::int32_t zone[7] = {-1, -1, -1, -1, -1, -1, -1};  // Level in bits 30-31, city index in bits 0-29; −1 none.
    std::int32_t pcode = -1;                              // Postcode index; −1 none.
    scposn_type pos{};                                    // Where the number lies on the road.
    std::int32_t lo = 0, hi = 0;                          // The side's range ends, in the link's direction.
    std::uint32_t lnk = 0xFFFFFFFF;                       //
    std::int32_t dist = 0;           // From the start of the range's interval to `pos`, in segment-length units.
    std::uint16_t rng = 0;           // The range (interval) index on the link.
    std::uint8_t lbl_ndx = 0;        // The label slot of the street on the link.
    std::uint8_t aux_ndx = 0;        // 0 a main range; n the n-th auxiliary range of its group.
    std::uint8_t side = 0;           // 0 side 1, 1 side 2.
    std::uint8_t par = 0;            // 0 none, 1 even, 2 odd, 3 both.
    std::uint8_t fmt = 0;            // The range's number format code.
    std::uint32_t key = 0x3FFFFFFF;  // The sort key.
};

// Sort key bits above the 24-bit distance.
constexpr std::uint32_t MDB_ADR_KEY_DIST = 0xFFFFFF;
constexpr std::uint32_t MDB_ADR_KEY_COMPASS = 1u << 24;    // The format differs only in its compass letter.
constexpr std::uint32_t MDB_ADR_KEY_UNREFINED = 1u << 25;  // Not a refined search's exactly named link.
constexpr std::uint32_t MDB_ADR_KEY_FORMAT = 1u << 26;     // The format differs otherwise.
constexpr std::uint32_t MDB_ADR_KEY_INEXACT = 1u << 27;    // The number is not in the range.
constexpr std::uint32_t MDB_ADR_KEY_REGION = 1u << 28;     // No wanted region holds the side.
constexpr std::uint32_t MDB_ADR_KEY_POSTCODE = 1u << 29;   // No postcode asked, or another one.
constexpr std::uint32_t MDB_ADR_KEY_EMPTY = 0x3FFFFFFF;

// Finds `dsrd->text` on the street into `results` (`count` entries, emptied first), best first; equal keys stay in
// the order found. `capacity` goes, with 0x8000 added, to the link-line readers that position the results. `whole`
// compares full street names instead of street bodies. `cache`, when longer than 8 bytes, collects the cities with
// candidates as sorted 8-byte entries {map id, bit 31 set for a nearest number; city}, ended by a first word of 0.
// The progress hook is asked after each link. 0; 1 for inconsistent data or a label slot above 3; 2 when the label
// buffers cannot be had; 3 when the map has no sorted road index; 4 when the progress hook says stop (the results
// found so far stay, without positions); a reader's status.
int MDB_adr_srch(MDB_work_area_tag_type* wa, MDB_dsrd_adr_type const* dsrd, MDB_uline_type* line,
                 std::uint16_t capacity, MDB_ainfo_type* results, std::uint16_t count, std::uint8_t whole,
                 std::uint32_t* cache, std::uint32_t cacheLength);

// The key of one side (its `lo`, `hi`, `par`, `fmt`, `city`, `pcode` and zones set) for the candidates, the best
// candidate's number into `side->num` and the key into `side->key`. `exact` says the link is named exactly, `region`
// that a wanted region holds the side.
void dtrmn_adr_skey(MDB_ainfo_type* side, mdb_adr_fmt_nmbr_type const* candidates, std::uint8_t candidateCount,
                    MDB_dsrd_adr_type const* dsrd, bool exact, bool region);

// Inserts `candidate` (range `rng`) into `results` before the first entry with a greater key, dropping the last.
// Pass 0 refuses an inexact key; a later pass stops at an exact entry of the same street label, city and postcode.
void insert_ainfo(MDB_ainfo_type* results, std::uint16_t count, MDB_ainfo_type* candidate, std::uint16_t rng,
                  std::uint8_t pass);
