// Where two streets meet: the segment crossing test, and the sort text of a street label.
#pragma once

#include <cstdint>

#include "MDB_Geometry.h"
#include "MDB_WorkArea.h"

// Whether segment P (`p[0]` to `p[1]`) and segment Q (`q[0]` to `q[1]`) cross. Segments that share P's start with
// either end of Q, or P's end with Q's start, do not; ends on the other line count as crossing. Longitudes span the
// shorter way round. The crossing point, each coordinate rounded to a multiple of 256, goes to `out`, whose latitude
// is 0xBFFFFFFF otherwise.
bool mdb_segx_chk(scposn_type const* p, scposn_type const* q, scposn_type* out);

// Turns a street label of at most `length` bytes into sort text in place: a road-icon code (1 to 31) as its first
// byte moves behind the text as the icon's letter (I, U, S, M, P, O for 1 to 6, a blank for the others), and every
// byte of 31 or less left becomes a blank.
void mdb_lbl2sortkey(MDB_work_area_tag_type* wa, char* text, std::uint32_t length);
