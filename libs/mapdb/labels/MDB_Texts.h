// The longer texts of a map's LBL text table: lists of text entities, each plain or Huffman-coded, delivered in
// chunks as long as the caller's buffer allows, and text lists, which hold up to seven variants of a text by key.
//
// Statuses: 0 read; 1 bad arguments, a failed read or damaged data; 2 a buffer of 1 byte, or no memory; 3 no more
// entities (a list is read as at most 255 of them).
#pragma once

#include <cstdint>

#include "core/MDB_WorkArea.h"

struct MDB_txt_unpck_ws_type {
    std::uint32_t reference = 0;  // in
    char* buffer = nullptr;       // in; none skips each entity
    std::uint16_t size = 0;       // in
    std::uint32_t position = 0;
    std::uint32_t count = 0;
    std::uint32_t entity_bytes = 0;  // Of the current entity, after its header.
    std::uint32_t delivered = 0;     // Bits of it delivered.
    std::uint32_t unpacked_length = 0;
    std::uint8_t compression = 0;
    std::uint8_t table = 0;
    std::uint8_t more = 0;  // out: more of the current entity is to come
    std::uint8_t kind = 0;  // out
    std::uint8_t started = 0;
};

// The list header and the first entity (or its first chunk).
int MDB_get_1st_txt_entity(MDB_work_area_tag_type* wa, MDB_txt_unpck_ws_type* state);
// The next chunk of the current entity, or the next entity.
int MDB_get_nxt_txt_entity(MDB_work_area_tag_type* wa, MDB_txt_unpck_ws_type* state);

// The variant of the text list at `offset` (of the LBL subfile) with the key, or the first variant when no key
// matches: its text length, compressed size (0 plain) and text reference. 1 for a variant count of 0 or above 7.
int MDB_get_txtlist_sz(MDB_work_area_tag_type* wa, std::uint32_t offset, std::uint8_t key, std::uint16_t* length,
                       std::uint16_t* compressed, std::uint32_t* reference);
// The text of a variant into the buffer, terminated: Huffman table 0 when it has a compressed size, else the stored
// bytes, at most to the end of the text table. 2 for a length of 0.
int MDB_get_txtlist_text(MDB_work_area_tag_type* wa, std::uint32_t reference, char* buffer, std::uint32_t length,
                         std::uint16_t compressed);
