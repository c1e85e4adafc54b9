// What the TYP readers share: their bit reader over the file, colours and the symbol layout.
#pragma once

#include <cstdint>

#include "bits/MDB_BitReader.h"
#include "styles/MDB_DrawTypes.h"

namespace mdb::typ {

// Opens a reader at an absolute position of the file; 1 beyond 4 GiB or without data there.
int Open(MDB_typ_wa_type const* wa, std::uint64_t position, mdb_fbitbuf_tag_type* reader);
// Moves a byte-aligned reader on by `count` bytes: 1 when they are not all in the file.
int Skip(mdb_fbitbuf_tag_type* reader, std::uint64_t count);
int ReadUint(mdb_fbitbuf_tag_type* reader, std::uint32_t bytes, std::uint32_t* value);  // Little-endian, 0–4 bytes.
int ReadColour(mdb_fbitbuf_tag_type* reader, std::uint32_t* colour);                    // 3 bytes.

// Bits per pixel for an indexed image of `colours` colours (its transparent slot counted).
std::uint8_t BitsPerPixel(std::uint32_t colours);
// Reads a point or brand symbol's colour words after its flags, width and height, skipping the tables and bitmaps
// that follow them: the main set for flags bits 0–1 not 0, the alternate one for 2 and 3.
int ReadSymbolLayout(mdb_fbitbuf_tag_type* reader, std::uint8_t flags, MDB_typ_image_info_type* info);

std::uint64_t RowBytes(std::uint32_t bpp, std::uint32_t width);

}  // namespace mdb::typ
