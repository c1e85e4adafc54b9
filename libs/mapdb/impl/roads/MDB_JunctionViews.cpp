// The junction-view readers: map records, link records, path lists, steps and image levels.
#include "roads/MDB_JunctionViews.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "MPB_FileHooks.h"
#include "MPB_TextHooks.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "impl/bits/MDB_NoValue.h"
#include "roads/MDB_RouteNodes.h"

namespace {

// Upper limit, in bytes, of one refill of a bit reader.
constexpr std::uint32_t cRefill = 16;
using mdb::cNone;

// Bits that a value needs; 0 for 0.
std::uint32_t BitsFor(std::uint64_t value) {
    return static_cast<std::uint32_t>(std::bit_width(value));
}

// Bytes that a value needs, 1 to 4.
std::uint32_t BytesFor(std::uint64_t value) {
    // Gives the width of a field that must hold values up to this one: 255 fits 1 byte, 256 needs
    // 2.
    return value < 0x100 ? 1 : value < 0x10000 ? 2 : value < 0x1000000 ? 3 : 4;
}

std::uint32_t FileEnd(fil::FilePtr_t const& file) {
    // Seeks to the end (origin 2) and takes the position as the file's size. A failed seek gives
    // 0, which makes Open refuse every position.
    std::int64_t const end = mdb_fseek(file, 0, 2);
    return end < 0 ? 0 : static_cast<std::uint32_t>(end);
}

// Starts a reader at a bit position of the file.
int Open(fil::FilePtr_t const& file, std::uint64_t bit, mdb_jcv_file_ctx_type* ctx, mdb_fbitbuf_tag_type* reader) {
    // The reader hands ctx to jcv_rebuffer at each refill, so ctx must live as long as the reader
    // and must not be shared with a reader on another file.
    ctx->end = FileEnd(file);
    if (bit / 8 >= ctx->end) return MDB_FAILED;
    // The position is split into a byte and a bit within it: bit 83 is byte 10, bit 3.
    return mdb_fbitbuf_init_custom(file, static_cast<std::uint32_t>(bit / 8), static_cast<std::uint32_t>(bit % 8),
                                   jcv_rebuffer, ctx, reader);
}

// The bit position of the reader's next bit.
std::uint64_t BitPosition(mdb_fbitbuf_tag_type const* reader) {
    // Bytes up to next have left the buffer, but count of their bits are still unread. With base
    // 100, next 4 bytes in and count 5, the position is 104 * 8 - 5 = 827.
    return (reader->base + static_cast<std::uint64_t>(reader->next - reader->begin)) * 8 - reader->count;
}

// A field of up to 32 bits; a width of 0 reads nothing.
int Fetch(mdb_fbitbuf_tag_type* reader, std::uint32_t* value, std::uint32_t bits) {
    *value = 0;
    if (bits == 0) return MDB_DONE;
    if (bits > 32) return MDB_FAILED;
    return mdb_fbitbuf_fetch(reader, value, bits);
}

// Skips up to 64 bits at a time.
int Skip(mdb_fbitbuf_tag_type* reader, std::uint64_t bits) {
    std::uint32_t value = 0;
    // One fetch delivers at most 32 bits, so a skip of 70 is done as 32, 32 and 6.
    for (; bits > 0; bits -= std::min<std::uint64_t>(bits, 32)) {
        if (mdb_fbitbuf_fetch(reader, &value, static_cast<std::uint32_t>(std::min<std::uint64_t>(bits, 32))) != 0) {
            return MDB_FAILED;
        }
    }
    return MDB_DONE;
}

// Context of find_map_rec_bscf: the file to read from and the map id looked for.
struct MapSearch_t {
    MDB_jcv_wa_tag_type* junction;
    std::uint32_t mapId;
};

// Context of find_link_rec_bscf. The map must have been read in full, since its table position,
// key width and record width locate each probe.
struct LinkSearch_t {
    MDB_jcv_wa_tag_type const* junction;
    MDB_jcv_map_wa_tag_type const* map;
    std::uint32_t linkId;
};

// The node record and, unless it switches maps, the adjacencies of the walk's node `id`.
int ReadNode(mdb_jcv_path_adj_read_ws_tag_type* walk, std::uint32_t id) {
    // Cleared before the read, so that a failure does not leave the previous node's adjacencies
    // countable. The new ones are fetched separately by ListAdjacencies, which callers leave out
    // for a node that switches maps.
    walk->adj_cnt = 0;
    walk->block = MDB_rte_node_block_type{};
    walk->node = MDB_rte_node_info_type{};
    walk->node.node_id = id;
    if (int const status = MDB_get_node_info(walk->view, &walk->block, &walk->node)) return status;
    return MDB_DONE;
}

int ListAdjacencies(mdb_jcv_path_adj_read_ws_tag_type* walk) {
    std::uint8_t count = 0;
    int const status =
        RTE_get_node_adj_list(walk->view, nullptr, &walk->node, &walk->block, 0, walk->adj.data(),
                              static_cast<std::uint8_t>(walk->adj.size()), &count, nullptr, nullptr, nullptr, 0);
    walk->adj_cnt = count;
    // A list that fills the array is accepted even when the status is not done. With fewer entries
    // the status is a real failure and is passed on.
    if (status != MDB_DONE && count < walk->adj.size()) return status;
    return MDB_DONE;
}

}  // namespace

// ---- Files.

int MDB_jcv_open_wa(MDB_jcv_wa_tag_type*, char const*) {
    return MDB_FAILED;
}

int MDB_jcv_close_wa(MDB_jcv_wa_tag_type*) {
    return MDB_DONE;
}

int mdb_read_pckd_jcv_hdr(fil::FilePtr_t const&, std::uint8_t* header) {
    if (header) std::memset(header, 0, 80);
    return MDB_FAILED;
}

int mdb_jcv_get_img_lvl(MDB_jcv_wa_tag_type*, mdb_jcv_path_info_ws_tag_type*, MDB_jcv_img_cfg_tag_type const*,
                        mdb_jcv_img_lvl_info_tag_type*) {
    return MDB_FAILED;
}

// Refill callback of the readers that Open starts. It fails at the end of the file, and for
// backward readers, so a damaged length leads to a failed fetch and not to a read past the end.
int jcv_rebuffer(mdb_fbitbuf_tag_type* reader, void* context) {
    auto const* ctx = static_cast<mdb_jcv_file_ctx_type const*>(context);
    std::uint64_t const position = reader->base + static_cast<std::uint64_t>(reader->next - reader->begin);
    if (reader->backward || position >= ctx->end) return MDB_FAILED;
    // Near the end of the file the refill shrinks to what remains: with 5 bytes left it asks for
    // 5, not 16.
    return mdb_fbitbuf_file_rebuf_at_most(
        reader, static_cast<std::uint32_t>(std::min<std::uint64_t>(cRefill, ctx->end - position)));
}

// ---- Maps and links.

int mdb_jcv_read_map_rec(MDB_jcv_wa_tag_type* junction, std::uint32_t index, std::uint8_t keyOnly,
                         std::uint8_t withCounts, MDB_jcv_map_wa_tag_type* map) {
    // Computed in 64 bits, so that a large index cannot wrap round and pass the range test that
    // follows.
    std::uint64_t const start = junction->map_tbl_ofst + std::uint64_t{index} * junction->map_rec_size;
    if (index >= junction->map_cnt ||
        start + junction->map_rec_size > junction->map_tbl_ofst + std::uint64_t{junction->map_tbl_size}) {
        return MDB_FAILED;
    }
    // Link table positions are stored in bits and path positions in bytes. Their field widths are
    // not stored in the record but follow from the size of each area: a link table of 10000 bytes
    // has 80000 bits, so its positions take 3 bytes.
    std::uint64_t const tableBits = std::uint64_t{static_cast<std::uint32_t>(junction->lnk_tbl_size)} * 8;
    std::uint32_t const tableBytes = BytesFor(tableBits);
    std::uint32_t const pathBytes = BytesFor(junction->path_size);
    // Map id 4 bytes, link base 3, the flag bytes, link record width 2, then the two positions.
    // The fetches below must keep this order.
    std::uint32_t const fields = 4 + 3 + junction->map_flag_len + 2 + tableBytes + pathBytes;
    if (junction->map_rec_size < (keyOnly ? 4u : fields) || start > 0xFFFFFFFFu) return MDB_FAILED;

    mdb_jcv_file_ctx_type ctx;
    mdb_fbitbuf_tag_type reader;
    if (Open(junction->file, start * 8, &ctx, &reader) != 0) return MDB_FAILED;
    std::uint32_t value = 0;
    if (mdb_fbitbuf_fetch(&reader, &map->map_id, 32) != 0) return MDB_FAILED;
    // The binary search needs just the id, so the remaining fields of map are left untouched in
    // this case.
    if (keyOnly) return MDB_DONE;

    if (mdb_fbitbuf_fetch(&reader, &map->lnk_base, 24) != 0) return MDB_FAILED;
    std::uint32_t flags = 0;
    if (junction->map_flag_len > 0 && mdb_fbitbuf_fetch(&reader, &flags, 8) != 0) return MDB_FAILED;
    // Further flag bytes carry nothing that is used here, but they must be passed over to reach
    // the record width.
    if (junction->map_flag_len > 1 && Skip(&reader, (junction->map_flag_len - 1) * 8u) != 0) return MDB_FAILED;
    // The low four flag bits give key widths from 9 to 24 bits.
    map->lnk_key_bits = static_cast<std::uint8_t>((flags & 0x0F) + 9);
    if (mdb_fbitbuf_fetch(&reader, &value, 16) != 0) return MDB_FAILED;
    map->lnk_rec_bits = static_cast<std::uint16_t>(value);
    std::uint32_t tablePosition = 0;
    std::uint32_t pathPosition = 0;
    if (mdb_fbitbuf_fetch(&reader, &tablePosition, tableBytes * 8) != 0) return MDB_FAILED;
    if (mdb_fbitbuf_fetch(&reader, &pathPosition, pathBytes * 8) != 0) return MDB_FAILED;
    // A record width of 0 would divide by zero when the links are counted.
    if (map->lnk_rec_bits == 0 || tablePosition > tableBits || pathPosition > junction->path_size) return MDB_FAILED;
    std::uint64_t const tableByte = junction->lnk_tbl_ofst + std::uint64_t{tablePosition / 8};
    if (tableByte > 0x7FFFFFFF) return MDB_FAILED;
    map->lnk_tbl_pos = static_cast<std::int32_t>(tableByte);
    map->lnk_tbl_bit = static_cast<std::uint8_t>(tablePosition & 7);
    map->map_path_base = junction->path_base + pathPosition;
    if (!withCounts) return MDB_DONE;

    // A map's links and paths end where those of the next map begin. The last map runs to the end
    // of both areas.
    std::uint64_t tableEnd = tableBits;
    std::uint64_t pathEnd = junction->path_size;
    if (index + 1 < junction->map_cnt) {
        MDB_jcv_map_wa_tag_type next;
        // Called without counts, so the recursion goes no deeper than one record.
        if (int const status = mdb_jcv_read_map_rec(junction, index + 1, 0, 0, &next)) return status;
        tableEnd = (std::uint64_t{static_cast<std::uint32_t>(next.lnk_tbl_pos)} - junction->lnk_tbl_ofst) * 8 +
                   next.lnk_tbl_bit;
        pathEnd = next.map_path_base - junction->path_base;
    }
    if (tableEnd < tablePosition || pathEnd < pathPosition) return MDB_FAILED;
    // Whole records are counted and leftover bits are dropped: 1000 bits at 33 bits a record make
    // 30 links.
    std::uint64_t const count = (tableEnd - tablePosition) / map->lnk_rec_bits;
    map->lnk_cnt = static_cast<std::int32_t>(std::min<std::uint64_t>(count, 0x7FFFFFFF));
    // An offset into the map's paths is as wide as the size of those paths needs: 1000 bytes give
    // 10 bits. Even an empty area takes one bit.
    map->path_ofst_bits = std::max<std::uint32_t>(BitsFor(pathEnd - pathPosition), 1);
    // A link record is the key followed by the path offset, so both together must fit its width.
    if (map->lnk_key_bits + map->path_ofst_bits > map->lnk_rec_bits || map->path_ofst_bits > 32) return MDB_FAILED;
    return MDB_DONE;
}

// Probe for the binary search, which relies on the map records being sorted by ascending id. It
// reads the 4-byte id and no more, to keep probes short.
int find_map_rec_bscf(void* context, std::uint32_t index) {
    auto* search = static_cast<MapSearch_t*>(context);
    MDB_jcv_map_wa_tag_type record;
    if (mdb_jcv_read_map_rec(search->junction, index, 1, 0, &record) != MDB_DONE) return MDB_BSCF_FAIL;
    if (search->mapId == record.map_id) return MDB_BSCF_MATCH;
    return search->mapId < record.map_id ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
}

int find_map_rec(MDB_jcv_wa_tag_type* junction, std::uint32_t mapId, MDB_jcv_map_wa_tag_type* map) {
    // Without this test, map_cnt - 1 would wrap for an empty table.
    if (junction->map_cnt == 0) return MDB_NONE;
    MapSearch_t search{junction, mapId};
    std::uint32_t index = 0;
    if (mdb_binary_search(find_map_rec_bscf, &search, 0, junction->map_cnt - 1, &index) == 0) return MDB_NONE;
    if (int const status = mdb_jcv_read_map_rec(junction, index, 0, 1, map)) return status;
    return map->map_id == mapId ? MDB_DONE : MDB_FAILED;
}

// Goes through the junction files with the iterator, called with 1 for the first and 0 for the
// following ones, until a file holds the map. On success junction stays at that file, so later
// reads of links and paths must use the same junction.
int MDB_jcv_find_jcv_map_wa(std::uint32_t mapId, MDB_jcv_wa_tag_type* junction, MDB_jcv_map_wa_tag_type* map,
                            MDB_jcv_iter_fn iterator, void* context) {
    if (!iterator) return MDB_NONE;
    int status = iterator(1, junction, context);
    // Cleared so that an unsuccessful search leaves no id from an earlier use, which callers could
    // take for a find.
    map->map_id = 0;
    int found = 3;
    while (status == MDB_DONE && found == 3) {
        // An entry with an empty name is passed over. A result other than 3, whether a find or a
        // failure, ends the search.
        if (junction->name[0] != 0) found = find_map_rec(junction, mapId, map);
        if (found == 3) status = iterator(0, junction, context);
    }
    return found;
}

int find_link_rec_bscf(void* context, std::uint32_t index) {
    auto const* search = static_cast<LinkSearch_t const*>(context);
    // Link records are packed without byte alignment, so the probe works with an absolute bit
    // position. With the table at byte 100, bit 3, and 33-bit records, record 2 starts at 803 + 66
    // = 869.
    std::uint64_t const bit = std::uint64_t{static_cast<std::uint32_t>(search->map->lnk_tbl_pos)} * 8 +
                              search->map->lnk_tbl_bit + std::uint64_t{index} * search->map->lnk_rec_bits;
    mdb_jcv_file_ctx_type ctx;
    mdb_fbitbuf_tag_type reader;
    std::uint32_t key = 0;
    if (Open(search->junction->file, bit, &ctx, &reader) != 0) return MDB_BSCF_FAIL;
    if (Fetch(&reader, &key, search->map->lnk_key_bits) != 0) return MDB_BSCF_FAIL;
    // Keys are stored relative to the map's link base: base 1000 and key 24 mean link 1024. The
    // sum is 64 bits wide so that it cannot wrap.
    std::uint64_t const id = std::uint64_t{key} + search->map->lnk_base;
    if (id == search->linkId) return MDB_BSCF_MATCH;
    return search->linkId < id ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
}

// Finds the link's record, follows its offset to the path list and reads the list header. The link
// is then ready for mdb_jcv_get_next_path_for_link, which takes the file from link->reader.
// Returns MDB_NONE both for an unknown link and for an empty list.
int mdb_jcv_find_info_for_link(MDB_jcv_wa_tag_type* junction, MDB_jcv_map_wa_tag_type const* map, std::uint32_t linkId,
                               mdb_jcv_link_info_ws_tag_type* link) {
    link->lnk_id = linkId;
    link->more_paths = 0;
    if (map->lnk_cnt <= 0 || map->lnk_rec_bits == 0 || map->lnk_key_bits > 32 || map->path_ofst_bits > 32) {
        return map->lnk_cnt <= 0 ? MDB_NONE : MDB_FAILED;
    }
    std::uint64_t const tableStart = std::uint64_t{static_cast<std::uint32_t>(map->lnk_tbl_pos)} * 8 + map->lnk_tbl_bit;
    std::uint64_t const tableEnd =
        (std::uint64_t{junction->lnk_tbl_ofst} + static_cast<std::uint32_t>(junction->lnk_tbl_size)) * 8;
    // The last record must end inside the link table; this covers every probe of the search below.
    if (tableStart + std::uint64_t(map->lnk_cnt) * map->lnk_rec_bits > tableEnd) return MDB_FAILED;

    LinkSearch_t search{junction, map, linkId};
    std::uint32_t index = 0;
    if (mdb_binary_search(find_link_rec_bscf, &search, 0, static_cast<std::uint32_t>(map->lnk_cnt - 1), &index) == 0) {
        return MDB_NONE;
    }
    // The key has been matched already, so reading starts behind it, at the path offset.
    std::uint64_t const bit = tableStart + std::uint64_t{index} * map->lnk_rec_bits + map->lnk_key_bits;
    std::uint32_t offset = 0;
    if (Open(junction->file, bit, &link->ctx, &link->reader) != 0) return MDB_FAILED;
    if (Fetch(&link->reader, &offset, map->path_ofst_bits) != 0) return MDB_FAILED;
    std::uint64_t const list = std::uint64_t{map->map_path_base} + offset;
    if (list > 0xFFFFFFFFu) return MDB_FAILED;
    link->path_list_pos = static_cast<std::uint32_t>(list);

    // The file's flags choose a list header of 1 to 4 bytes. Of the header, bit 0 says that paths
    // follow, and bits 1 and 2 give the number of flag bytes in each path record, less one.
    std::uint32_t const headerBytes = (junction->jcv_flags & 3) + 1;
    std::uint32_t header = 0;
    if (Open(junction->file, list * 8, &link->ctx, &link->reader) != 0) return MDB_FAILED;
    if (mdb_fbitbuf_fetch(&link->reader, &header, headerBytes * 8) != 0) return MDB_FAILED;
    link->path_flag_bytes = static_cast<std::uint8_t>(((header >> 1) & 3) + 1);
    link->next_path_pos = static_cast<std::uint32_t>(list + headerBytes);
    // Paths may not run beyond the path area. The limit is cut to 32 bits to match the field.
    link->path_end = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{junction->path_base} + junction->path_size, 0xFFFFFFFFu));
    link->more_paths = header & 1;
    return link->more_paths ? MDB_DONE : MDB_NONE;
}

// ---- Paths.

int mdb_jcv_get_first_path_for_link(mdb_jcv_link_info_ws_tag_type* link, mdb_jcv_path_info_ws_tag_type* path) {
    return mdb_jcv_get_next_path_for_link(link, path);
}

// Reads one path record and notes where its steps and pictures lie, without decoding them. The
// path's reader is used again for the pictures, so levels must be read before the same path object
// takes the next path.
int mdb_jcv_get_next_path_for_link(mdb_jcv_link_info_ws_tag_type* link, mdb_jcv_path_info_ws_tag_type* path) {
    if (!link->more_paths) return MDB_NONE;
    // Cleared first and set again at the very end, so that a damaged record ends the list and
    // cannot be read over and over.
    link->more_paths = 0;
    mdb_fbitbuf_tag_type* reader = &path->reader;
    if (link->next_path_pos >= link->path_end) return MDB_NONE;
    if (Open(link->reader.file, std::uint64_t{link->next_path_pos} * 8, &path->ctx, reader) != 0) return MDB_FAILED;
    std::uint32_t length = 0;
    if (mdb_fbitbuf_get_var_sz(reader, &length) != MDB_DONE) return MDB_FAILED;
    // The length counts from the byte after the length field, so the record's end is known before
    // its fields are read and bounds them all.
    std::uint64_t const recordEnd = BitPosition(reader) / 8 + length;

    std::uint32_t value = 0;
    if (mdb_fbitbuf_fetch(reader, &path->path_flags, link->path_flag_bytes * 8u) != 0) return MDB_FAILED;
    // Flag bits 2 to 6 are the step count and bits 8 to 12 the width of a value stored with each
    // picture. Flags 0x30D mean a position (bit 0), 3 steps and 3-bit values.
    path->step_cnt = static_cast<std::uint8_t>((path->path_flags >> 2) & 0x1F);
    path->img_val_bits = static_cast<std::uint8_t>((path->path_flags >> 8) & 0x1F);
    if (mdb_fbitbuf_fetch(reader, &path->start_node, 24) != 0) return MDB_FAILED;
    if (mdb_fbitbuf_fetch(reader, &value, 1) != 0) return MDB_FAILED;
    path->side = static_cast<std::uint8_t>(value);
    path->lat = path->lon = 0;
    if (path->path_flags & 1) {
        if (mdb_fbitbuf_fetch(reader, &value, 28) != 0) return MDB_FAILED;
        // Coordinates are stored as their upper 28 bits. The shift brings the sign bit to the top,
        // so 0x8000000 becomes a negative number, and the low four bits are lost.
        path->lat = static_cast<std::int32_t>(value << 4);
        if (mdb_fbitbuf_fetch(reader, &value, 28) != 0) return MDB_FAILED;
        path->lon = static_cast<std::int32_t>(value << 4);
    }
    // For a path without steps, start and end stay equal.
    path->step_start = path->step_end = BitPosition(reader);
    if (path->step_cnt > 0) {
        if (mdb_fbitbuf_get_var_sz(reader, &value) != MDB_DONE) return MDB_FAILED;
        path->step_start = BitPosition(reader);
        path->step_end = path->step_start + value;
        // The step data is measured in bits and must lie inside the record. It has to be skipped
        // here because the picture data follows directly.
        if (path->step_end > recordEnd * 8 || Skip(reader, value) != 0) return MDB_FAILED;
    }
    if (mdb_fbitbuf_get_var_sz(reader, &value) != MDB_DONE) return MDB_FAILED;
    path->img_start = BitPosition(reader);
    path->img_end = path->img_start + value;
    path->more_levels = 0;
    if (recordEnd * 8 < path->img_start || path->img_end > recordEnd * 8) return MDB_FAILED;

    // Bit 7 marks the last path of the link. Without it, another record starts where this one
    // ends.
    if (!(path->path_flags & 0x80) && recordEnd < link->path_end) {
        link->more_paths = 1;
        link->next_path_pos = static_cast<std::uint32_t>(recordEnd);
    }
    return MDB_DONE;
}

// ---- Steps.

int mdb_jcv_path_adj_read_init(MDB_jcv_wa_tag_type* junction, MDB_jcv_map_wa_tag_type const* map,
                               mdb_jcv_path_info_ws_tag_type const* path, mdb_jcv_nod_view_fn viewFn, void* viewData,
                               mdb_jcv_path_adj_read_ws_tag_type* walk) {
    // The walk keeps pointers to the path and to the view data, so both must outlive it.
    walk->path = path;
    walk->adj_cnt = 0;
    walk->steps_left = 0;
    walk->map_switch = 0;
    walk->view_fn = viewFn;
    walk->view_ud = viewData;
    walk->map_id = map->map_id;
    // Returned before a reader is opened or a view asked for, so a path without steps needs no
    // view function.
    if (path->step_cnt == 0) return MDB_NONE;
    walk->steps_left = path->step_cnt;
    if (Open(junction->file, path->step_start, &walk->ctx, &walk->reader) != 0) return MDB_FAILED;
    walk->view = nullptr;
    if (!viewFn) return MDB_FAILED;
    if (int const status = viewFn(walk->map_id, &walk->view, viewData)) return status;
    if (!walk->view) return MDB_FAILED;
    if (int const status = ReadNode(walk, path->start_node)) return status;
    // Node flag bit 3 marks a node where the path changes maps. Its step is stored as a map and
    // node pair, so no adjacencies are needed for it.
    walk->map_switch = (walk->node.node_flags >> 3) & 1;
    return walk->map_switch ? MDB_DONE : ListAdjacencies(walk);
}

// Delivers one step and then loads the node it leads to, so that the next call can decode its
// choice. The width of a stored choice depends on the current node, hence steps can only be read
// in order.
int mdb_jcv_path_adj_read_next(mdb_jcv_path_adj_read_ws_tag_type* walk, mdb_jcv_path_adj_info_tag_type* step) {
    *step = mdb_jcv_path_adj_info_tag_type{walk->map_id, cNone, -1, 1};
    for (;;) {
        // Map switches are not counted, so steps_left says how many real steps remain.
        if (walk->steps_left == 0) return MDB_NONE;
        bool const switched = walk->map_switch != 0;
        std::uint32_t value = 0;
        if (!switched) {
            --walk->steps_left;
            // With path flag 2 the last step names its link directly: 8 bits of index within the
            // node's block and a direction bit. No end node is known then, and step->node stays
            // cNone.
            if (walk->steps_left == 0 && (walk->path->path_flags & 2)) {
                if (mdb_fbitbuf_fetch(&walk->reader, &value, 9) != 0) return MDB_FAILED;
                rte_link_info_type info;
                info.blk_id = walk->node.blk_id;
                info.lnk_ndx = static_cast<std::uint8_t>(value & 0xFF);
                if (int const status = rte_get_link_info(walk->view, nullptr, &info, nullptr)) return status;
                step->link = static_cast<std::int32_t>(info.lnk_ofs);
                step->dir = static_cast<std::uint8_t>((value >> 8) & 1);
            } else {
                // The choice takes as many bits as the largest index needs. Five adjacencies take
                // 3 bits, and values 5 to 7 are refused; a single one takes no bits at all and is
                // index 0.
                std::uint32_t const width = walk->adj_cnt > 0 ? BitsFor(walk->adj_cnt - 1u) : 0;
                if (Fetch(&walk->reader, &value, width) != 0 || value >= walk->adj_cnt) return MDB_FAILED;
                MDB_adj_node_info_type const& adj = walk->adj[value];
                step->node = adj.adj_node;
                step->link = static_cast<std::int32_t>(adj.adj_lnk_ofs);
                step->dir = static_cast<std::uint8_t>((adj.adj_flags >> 2) & 1);
            }
        } else {
            // A switch holds the new map id and the node's id in that map. Link -1 tells the
            // caller that no link was travelled.
            std::uint32_t node = 0;
            if (mdb_fbitbuf_fetch(&walk->reader, &value, 32) != 0) return MDB_FAILED;
            if (mdb_fbitbuf_fetch(&walk->reader, &node, 24) != 0) return MDB_FAILED;
            step->map_id = value;
            step->node = node;
            step->link = -1;
        }
        // Every read, map switches included, stays within the step data.
        if (BitPosition(&walk->reader) > walk->path->step_end) return MDB_FAILED;
        bool const otherMap = switched && step->map_id != walk->map_id;
        // After the last step there is no further choice to decode, so the node reached is not
        // read.
        if (walk->steps_left > 0) {
            if (otherMap) {
                MDB_rte_nod_wa_type* view = nullptr;
                if (int const status = walk->view_fn(step->map_id, &view, walk->view_ud)) return status;
                if (!view) return MDB_FAILED;
                // The view is replaced before the node is read, since node ids belong to a map.
                walk->view = view;
                walk->map_id = step->map_id;
            }
            if (int const status = ReadNode(walk, step->node)) return status;
            // A node entered through a switch is not treated as a switch again, even if its flag
            // is set. Otherwise the walk would expect a second map and node pair where the next
            // choice is stored.
            walk->map_switch = switched ? 0 : (walk->node.node_flags >> 3) & 1;
            if (!walk->map_switch) {
                if (int const status = ListAdjacencies(walk)) return status;
            }
        } else if (switched) {
            walk->map_switch = 0;
        }
        // A switch that stays in the same map is not reported. The step goes back to its defaults
        // and the loop carries on from the new node.
        if (switched && !otherMap) {
            *step = mdb_jcv_path_adj_info_tag_type{walk->map_id, cNone, -1, 1};
            continue;
        }
        return MDB_DONE;
    }
}

// ---- Image levels.

int mdb_jcv_get_first_img_lvl_info(MDB_jcv_wa_tag_type* junction, mdb_jcv_path_info_ws_tag_type* path,
                                   MDB_jcv_img_cfg_tag_type const* config, mdb_jcv_img_lvl_info_tag_type* level) {
    path->more_levels = 0;
    if (path->img_end <= path->img_start) return MDB_NONE;
    // Puts the path's reader at the first picture. The calls for further levels continue from
    // wherever this reader stands.
    if (Open(junction->file, path->img_start, &path->ctx, &path->reader) != 0) return MDB_FAILED;
    path->more_levels = 1;
    return mdb_jcv_get_next_img_lvl_info(junction, path, config, level);
}

// A level is a run of pictures that differ in language and kind, closed by bit 7 of the last one.
// The call chooses one of the run and leaves the reader behind it. A failure leaves more_levels at
// 0, which ends the iteration.
int mdb_jcv_get_next_img_lvl_info(MDB_jcv_wa_tag_type* junction, mdb_jcv_path_info_ws_tag_type* path,
                                  MDB_jcv_img_cfg_tag_type const* config, mdb_jcv_img_lvl_info_tag_type* level) {
    if (!path->more_levels) return MDB_NONE;
    path->more_levels = 0;
    // A picture's position is 32 bits: a wider key or a shift past them places no picture.
    if (junction->img_key_bits > 32 || junction->img_shift >= 32) return MDB_FAILED;
    // A configured language of 0 means the current language of the library.
    std::uint32_t const wantLang = config->lang != 0 ? config->lang : static_cast<std::uint32_t>(MDB_get_language());
    std::uint32_t const wantKind = config->kind;
    bool selected = false;
    std::uint32_t selKey = 0;
    std::uint32_t selLang = 0;
    std::uint32_t selKind = 0;
    // A picture entry takes 8 bits at least, so a remainder of 8 bits or fewer is not read as one.
    while (path->img_end > BitPosition(&path->reader) + 8) {
        std::uint32_t key = 0;
        std::uint32_t byte = 0;
        std::uint32_t skipped = 0;
        if (Fetch(&path->reader, &key, junction->img_key_bits) != 0) return MDB_FAILED;
        if (mdb_fbitbuf_fetch(&path->reader, &byte, 8) != 0) return MDB_FAILED;
        // The value is read just to move past it, as its width is part of the entry.
        if (Fetch(&path->reader, &skipped, path->img_val_bits) != 0) return MDB_FAILED;
        if (BitPosition(&path->reader) > path->img_end) return MDB_FAILED;
        std::uint32_t const lang = byte & 0x3F;
        std::uint32_t const kind = (byte & 0x40) ? 0 : 1;
        // The first picture is taken whatever its language and kind, so a level that has pictures
        // always yields one.
        bool replace = !selected;
        if (selected) {
            replace = (selLang == wantLang && kind == wantKind && selKind != wantKind) ||
                      (selLang != wantLang && lang == wantLang) || (lang == 0 && selLang != 0) ||
                      (selLang != wantLang && lang != wantLang && kind == wantKind && selKind != wantKind);
        }
        if (replace) {
            selected = true;
            selKey = key;
            selLang = lang;
            selKind = kind;
        }
        if (byte & 0x80) break;
    }
    if (!selected) return MDB_NONE;
    // Keys count in units of 1 << img_shift from the base: key 3, shift 4 and base 1000 give
    // position 1048.
    std::uint64_t const position = (std::uint64_t{selKey} << junction->img_shift) + junction->img_base;
    if (position > 0xFFFFFFFFu) return MDB_FAILED;
    std::uint32_t at = static_cast<std::uint32_t>(position);
    std::uint32_t size = 0;
    // The picture is preceded by its size. The call moves at past the size field, so img_pos is
    // where the data itself begins.
    if (mdb_get_var_fld_size(junction->file, &at, &size) != MDB_DONE) return MDB_FAILED;
    level->img_pos = static_cast<std::int32_t>(at);
    level->img_size = size;
    path->more_levels = path->img_end > BitPosition(&path->reader) + 8 ? 1 : 0;
    return MDB_DONE;
}

// ---- The path that a route follows.

namespace {

// Walks the path's steps against the route from the request's node: 0 when every step is matched.
int FollowPath(mdb_jcv_get_path_for_rte_node_wa_tag_type* request, MDB_jcv_map_wa_tag_type const* map,
               mdb_jcv_rte_link_info_type const& start) {
    // The path and the route may be divided differently: several steps can lie on one route link.
    // The route therefore moves on only when a step reaches the node of its next entry, and until
    // then the steps must stay on the expected link.
    mdb_jcv_path_adj_read_ws_tag_type walk;
    int status =
        mdb_jcv_path_adj_read_init(request->junction, map, request->path, request->view_fn, request->view_ud, &walk);
    // Without steps there is nothing to contradict the route; the caller has compared start node
    // and side already.
    if (status == MDB_NONE) return MDB_DONE;
    if (status != MDB_DONE) return status;
    mdb_jcv_rte_link_info_type expected = start;
    std::uint32_t key = request->node_key;
    std::uint32_t next = 0;
    int nextStatus = request->next_fn(key, &next, request->next_ud);
    mdb_jcv_rte_link_info_type nextInfo;
    // Two entries of the route are held at a time: the link being followed and the one after it,
    // whose node shows where the first one ends.
    if (nextStatus == 0) nextStatus = request->link_fn(next, &nextInfo, request->link_ud);
    for (;;) {
        mdb_jcv_path_adj_info_tag_type step;
        status = mdb_jcv_path_adj_read_next(&walk, &step);
        if (status == MDB_NONE) return MDB_DONE;
        if (status != MDB_DONE) return status;
        if (nextStatus != 0) return MDB_NONE;  // A further step beyond the route's end.
        // Map switches carry link -1 and are not compared, since they travel no link.
        if (step.link != -1 && (step.link != expected.link || step.dir != expected.dir)) return MDB_NONE;
        // Node ids repeat between maps, so the map has to agree as well.
        if (step.node == nextInfo.node && step.map_id == nextInfo.map_id) {
            key = next;
            expected = nextInfo;
            nextStatus = request->next_fn(key, &next, request->next_ud);
            if (nextStatus == 0) nextStatus = request->link_fn(next, &nextInfo, request->link_ud);
        }
    }
}

}  // namespace

// Chains the lookups: route node to map, map to link, link to the first path that the route
// follows. On success request->path holds that path and request->junction the file it came from.
int mdb_jcv_get_path_for_rte_node(mdb_jcv_get_path_for_rte_node_wa_tag_type* request) {
    if (!request->next_fn || !request->link_fn || !request->path || !request->junction) return MDB_FAILED;
    mdb_jcv_rte_link_info_type info;
    if (int const status = request->link_fn(request->node_key, &info, request->link_ud)) return status;
    MDB_jcv_map_wa_tag_type map;
    int status = MDB_jcv_find_jcv_map_wa(info.map_id, request->junction, &map, request->iter_fn, request->iter_ud);
    if (status != MDB_DONE) return status;
    if (map.map_id != info.map_id) return MDB_NONE;
    mdb_jcv_link_info_ws_tag_type link;
    if ((status = mdb_jcv_find_info_for_link(request->junction, &map, static_cast<std::uint32_t>(info.link), &link))) {
        return status;
    }
    return mdb_jcv_find_route_path(request, &map, &link, &info);
}

// Tries the link's remaining paths in stored order and stops at the first match. It uses up the
// link's list, so a second call continues behind the path found.
int mdb_jcv_find_route_path(mdb_jcv_get_path_for_rte_node_wa_tag_type* request, MDB_jcv_map_wa_tag_type const* map,
                            mdb_jcv_link_info_ws_tag_type* link, mdb_jcv_rte_link_info_type const* info) {
    int status = 0;
    while ((status = mdb_jcv_get_next_path_for_link(link, request->path)) == 0) {
        mdb_jcv_path_info_ws_tag_type const& path = *request->path;
        // These cheap tests come first because following a path reads nodes for its steps. Paths
        // with flag bit 0, which carry a position of their own, are not considered.
        if (path.start_node != info->node || path.side != info->side || (path.path_flags & 1)) continue;
        // A result other than done, failures included, just moves on to the next path.
        if (FollowPath(request, map, *info) == MDB_DONE) return MDB_DONE;
    }
    return status;
}
