// Reading the marine network: its header, the layer of a water depth, nodes, adjacencies, clearance radii and bridge
// heights.
#include "features/MDB_Marine.h"

#include <algorithm>

#include "MPB_FileHooks.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "core/MDB_Open.h"
#include "impl/bits/MDB_HeaderBytes.h"

namespace {

using mdb::U32;

constexpr std::uint32_t cHeaderSize = 37;
constexpr std::uint32_t cLayerSize = 92;
// Three 32-bit values make up a block record: the byte offset of its first vertex within the
// vertex table, then the longitude base and the latitude base that Vertex adds to the packed
// coordinates.
constexpr std::uint32_t cBlockRecord = 12;
// All 24 low bits set stands for no node at the other end. It fits below the two flags that
// mdb_mar_read_adj packs at bits 24 and 25.
constexpr std::uint32_t cNoNode = (1u << 24) - 1;

// Gives the bytes needed to hold `range` itself, not just the values below it, so an index equal
// to the count still fits. 255 takes 1 byte, 256 takes 2 and 65536 takes 3; a range of 0 still
// takes 1.
std::uint32_t WidthFor(std::uint64_t range) {
    return range <= 0xFF ? 1 : range <= 0xFFFF ? 2 : range <= 0xFFFFFF ? 3 : 4;
}

// Reads a sized value at `*position` and moves past it.
int Sized(fil::FilePtr_t const& file, std::uint64_t* position, std::uint64_t range, std::uint32_t* value) {
    // The bytes that a narrow value doesn't fill stay zero, which lets the four-byte conversion
    // below serve widths 1 to 4.
    std::uint8_t bytes[4] = {};
    std::uint32_t const width = WidthFor(range);
    // Positions past 32 bits are refused before the read. On failure neither `*position` nor
    // `*value` changes.
    if (*position > 0xFFFFFFFFu || mdb_fread(file, static_cast<std::int64_t>(*position), bytes, width, nullptr) != 0) {
        return MDB_FAILED;
    }
    *value = U32(bytes, 0);
    *position += width;
    return MDB_DONE;
}

// The 64-bit index makes the whole sum 64-bit, so a large table doesn't wrap around to a low file
// position; Sized can then see and refuse the excess.
std::uint64_t At(mdb_mar_tbl_t const& table, std::uint64_t index) {
    return table.offset + index * table.record_size;
}

// Decodes a 12-byte descriptor: offset, size in bytes, record size. The count takes in whole
// records, so 100 bytes of 12-byte records give 8, and a record size of 0 gives an empty table
// instead of a division by zero.
mdb_mar_tbl_t Table(std::uint8_t const* h, std::size_t at, std::int32_t base) {
    mdb_mar_tbl_t table{mdb::Based(U32(h, at), base), U32(h, at + 4), U32(h, at + 8), 0};
    table.count = table.record_size == 0 ? 0 : table.size / table.record_size;
    return table;
}

// The highest bit of a value stored in WidthFor(range) bytes, where a node record may hide its
// flag: 0x80 for one byte, 0x8000 for two.
std::uint32_t TopBit(std::uint64_t range) {
    return 1u << (8 * WidthFor(range) - 1);
}

// The position and flag of a vertex reference: 3 when its block or vertex lies outside the layer.
int Vertex(mdb_mar_wa_t* wa, std::uint32_t reference, scposn_type* position, std::uint32_t* flag) {
    mdb_mar_lyr_info_t const& layer = wa->values.layer;
    // With s + t at most 32 a reference fits 32 bits. A record size of 0 would wrap the bit count
    // computed below, and 8 bytes is the most that keeps a coordinate within 31 bits.
    if (layer.s + layer.t > 32 || layer.vertices.record_size == 0 || layer.vertices.record_size > 8) return MDB_FAILED;
    // The low s bits of the reference are the vertex and the next t bits the block. With s = 10
    // and t = 6, 0x2C05 gives block 11 and vertex 5. Without block bits it is block 0, and the s
    // >= 32 case avoids a shift by the full width.
    std::uint32_t const block = layer.t == 0 || layer.s >= 32
                                    ? 0
                                    : static_cast<std::uint32_t>((reference >> layer.s) & ((1ull << layer.t) - 1));
    std::uint32_t const vertex = static_cast<std::uint32_t>(reference & ((1ull << layer.s) - 1));
    if (block >= layer.blocks.count) return MDB_NONE;
    std::uint8_t record[cBlockRecord];
    if (mdb_fread(wa->file, static_cast<std::int64_t>(At(layer.blocks, block)), record, cBlockRecord, nullptr) != 0)
        return MDB_FAILED;
    // The block's offset counts from the start of the vertex table, so the check below compares
    // with the table's size and requires the whole record to lie inside.
    std::uint64_t const offset = std::uint64_t{U32(record, 0)} + std::uint64_t{vertex} * layer.vertices.record_size;
    if (offset + layer.vertices.record_size > layer.vertices.size) return MDB_NONE;
    // One bit is set aside for the flag and the rest is halved between the coordinates. A 5-byte
    // record gives 39 / 2 = 19 bits each, then the flag, with one bit left over.
    std::uint32_t const bits = (8 * layer.vertices.record_size - 1) / 2;
    mdb_fbitbuf_tag_type reader;
    std::uint32_t first = 0, second = 0;
    // The fetches continue from one another in the same reader, so their order is the record's
    // layout: first coordinate, second coordinate, flag.
    if (mdb_fbitbuf_init(wa->file, static_cast<std::uint32_t>(layer.vertices.offset + offset), 0, &reader) != 0 ||
        mdb_fbitbuf_fetch(&reader, &first, bits) != 0 || mdb_fbitbuf_fetch(&reader, &second, bits) != 0 ||
        mdb_fbitbuf_fetch(&reader, flag, 1) != 0) {
        return MDB_FAILED;
    }
    // The block keeps the base of the second coordinate before that of the first; the first is the latitude.
    position->lat = static_cast<std::int32_t>((U32(record, 8) + first) * 16u);
    position->lon = static_cast<std::int32_t>((U32(record, 4) + second) * 16u);
    return MDB_DONE;
}

// What CompareBridge needs besides the index, since the binary search hands its context through as
// an untyped pointer.
struct Bridge_t {
    mdb_mar_wa_t* wa;
    std::uint32_t key;
};

// Tells the search on which side of record `index` the wanted key lies, so the bridge table must
// be in ascending key order. Keys are stored as wide as node references, a width that follows from
// the node count.
int CompareBridge(void* context, std::uint32_t index) {
    auto const& bridge = *static_cast<Bridge_t*>(context);
    mdb_mar_tbl_t const& table = bridge.wa->values.layer.bridges;
    std::uint64_t position = At(table, index);
    std::uint32_t const width = WidthFor(bridge.wa->values.layer.nodes.count);
    std::uint32_t key = 0;
    // A record size smaller than the key width would let the last key run past the table, so its
    // end is checked before the read.
    if (position + width > std::uint64_t{table.offset} + table.size ||
        Sized(bridge.wa->file, &position, bridge.wa->values.layer.nodes.count, &key) != MDB_DONE) {
        return MDB_BSCF_FAIL;
    }
    return bridge.key == key ? MDB_BSCF_MATCH : bridge.key < key ? MDB_BSCF_BEFORE : MDB_BSCF_AFTER;
}

}  // namespace

// Opens the marine file of a map and makes its first layer the current one. An earlier file is
// closed and the values cleared first, so a map without a marine file is left with a layer count
// of 0. MDB_NONE means there is no such data, MDB_FAILED that it can't be read.
int mdb_mar_read_header(mdb_mar_wa_t* wa, char const* mapName, MDB_user_hndl_type const& handle, std::uint32_t mapId) {
    if (MDB_fopen_chk(wa->file)) mdb_fclose(&wa->file);
    wa->values = {};
    if (!mdb_is_vmp_file(mapName, handle)) return MDB_NONE;
    std::int32_t base = 0;
    if (mdb_open_db_file(&wa->file, mapName, ".MAR", handle, &base) != 0) return MDB_NONE;
    std::uint8_t h[cHeaderSize];
    if (mdb_fread(wa->file, base, h, cHeaderSize, nullptr) != 0) return MDB_FAILED;
    if (!mdb::HasMagic(h, "MAR") || mdb::U16(h, 12) != 1) return MDB_FAILED;
    auto& v = wa->values;
    v.base_offset = base;
    v.map_id = mapId;
    v.layer_offset = mdb::Based(U32(h, 21), base);
    v.layer_record_size = U32(h, 25);
    v.layer_size = U32(h, 29);
    v.layer_count = v.layer_record_size == 0 ? 0 : v.layer_size / v.layer_record_size;
    // A file without layers is accepted. Otherwise layer 0 is loaded at once, so the node and
    // adjacency reads have a layer to work on before a depth is chosen.
    return v.layer_count == 0 ? MDB_DONE : mdb_mar_read_layer_header(wa, 0, &v.layer);
}

// Decodes into a local and copies it out at the end, so a failed read leaves `*layer` as it was.
// That matters because the header read passes the current layer itself.
int mdb_mar_read_layer_header(mdb_mar_wa_t* wa, std::uint32_t index, mdb_mar_lyr_info_t* layer) {
    if (layer == nullptr || index >= wa->values.layer_count) return MDB_FAILED;
    std::uint8_t h[cLayerSize];
    // The step between layers is the record size given in the file, while 92 bytes are decoded
    // from each, so longer records are stepped over correctly.
    std::uint64_t const at = wa->values.layer_offset + std::uint64_t{index} * wa->values.layer_record_size;
    if (at > 0xFFFFFFFFu || mdb_fread(wa->file, static_cast<std::int64_t>(at), h, cLayerSize, nullptr) != 0)
        return MDB_FAILED;
    std::int32_t const base = wa->values.base_offset;
    mdb_mar_lyr_info_t read{};
    read.depth = static_cast<std::int32_t>(U32(h, 0));
    read.flags = U32(h, 4);
    read.nodes = Table(h, 8, base);
    read.vertices = Table(h, 20, base);
    read.blocks = Table(h, 32, base);
    read.adjacencies = Table(h, 44, base);
    read.backward = Table(h, 56, base);
    read.radius_offset = mdb::Based(U32(h, 68), base);
    read.radius_range = U32(h, 72);
    read.bridges = Table(h, 76, base);
    read.s = h[88];
    read.t = h[89];
    read.n = h[90];
    read.r = h[91];
    read.index = static_cast<std::uint8_t>(index);
    // The low two bits tell mdb_mar_read_node where a node's flag hides: 0 nowhere, 1 in the
    // radius position, 2 in the adjacency index, 3 in the backward index.
    read.flag_mode = static_cast<std::uint8_t>(read.flags & 3);
    *layer = read;
    return MDB_DONE;
}

// Chooses the first layer, in file order, at least as deep as asked. With layers at 0, 5 and 10, a
// depth of 6 selects 10, while 12 gives MDB_NONE and leaves the current layer in place. An exact
// match with the current layer skips the search.
int mdb_mar_open_layer_at_depth(mdb_mar_wa_t* wa, std::int32_t depth) {
    if (wa->values.layer_count == 0) return MDB_NONE;
    if (wa->values.layer.depth == depth) return MDB_DONE;
    for (std::uint32_t index = 0; index < wa->values.layer_count; ++index) {
        mdb_mar_lyr_info_t layer;
        if (int const status = mdb_mar_read_layer_header(wa, index, &layer)) return status;
        if (layer.depth >= depth) {
            wa->values.layer = layer;
            return MDB_DONE;
        }
    }
    return MDB_NONE;
}

// A node record stores where its adjacencies, backward adjacencies and radii start, not how many
// there are. The counts come from the next node's starts: 10 here and 14 there make 4 adjacencies.
// The caller sets `node->index`; the other fields are filled in.
int mdb_mar_read_node(mdb_mar_wa_t* wa, mdb_mar_node_t* node) {
    mdb_mar_lyr_info_t const& layer = wa->values.layer;
    if (node->index >= layer.nodes.count) return MDB_FAILED;
    // The range is in bytes but a node stores a bit position, hence the factor of 8, in 64 bits so
    // that it can't overflow. A range of 100 bytes gives 800 and so a 2-byte field.
    std::uint64_t const radiusRange = 8ull * layer.radius_range;
    std::uint64_t position = At(layer.nodes, node->index);
    std::uint32_t adjacency = 0, backward = 0, radius = 0;
    if (Sized(wa->file, &position, layer.adjacencies.count, &adjacency) != MDB_DONE ||
        Sized(wa->file, &position, layer.backward.count, &backward) != MDB_DONE ||
        Sized(wa->file, &position, radiusRange, &radius) != MDB_DONE) {
        return MDB_FAILED;
    }
    node->flag = 0;
    std::uint32_t const adjacencyTop = TopBit(layer.adjacencies.count);
    std::uint32_t const backwardTop = TopBit(layer.backward.count);
    // All ones across the field's width, such as 0xFF for one byte. The shift is done in 64 bits
    // because a 4-byte field would otherwise lose its top bit.
    std::uint32_t radiusMask = static_cast<std::uint32_t>((std::uint64_t{TopBit(radiusRange)} << 1) - 1);
    // The flag occupies the top bit of one of the three values and has to be removed before that
    // value serves as a number. In mode 2 with two bytes, 0x8005 means flag 1 and first adjacency
    // 5.
    switch (layer.flag_mode) {
        case 1:
            node->flag = (radius & TopBit(radiusRange)) ? 1 : 0;
            radius &= ~TopBit(radiusRange);
            // Once the flag is taken out, the mark for no radii is all ones in the remaining bits,
            // 0x7F instead of 0xFF.
            radiusMask >>= 1;
            break;
        case 2:
            node->flag = (adjacency & adjacencyTop) ? 1 : 0;
            adjacency &= ~adjacencyTop;
            break;
        case 3:
            node->flag = (backward & backwardTop) ? 1 : 0;
            backward &= ~backwardTop;
            break;
        default: break;
    }
    node->radius = radius == radiusMask ? -1 : static_cast<std::int32_t>(radius);
    // The last node has no successor to read, so its ranges run to the ends of the tables.
    std::uint32_t nextAdjacency = layer.adjacencies.count;
    std::uint32_t nextBackward = layer.backward.count;
    if (node->index + 1 < layer.nodes.count) {
        position = At(layer.nodes, node->index + 1ull);
        if (Sized(wa->file, &position, layer.adjacencies.count, &nextAdjacency) != MDB_DONE ||
            Sized(wa->file, &position, layer.backward.count, &nextBackward) != MDB_DONE) {
            return MDB_FAILED;
        }
        // The next node's start carries that node's own flag, which would otherwise inflate the
        // count by 0x80, 0x8000 or more.
        if (layer.flag_mode == 2) nextAdjacency &= ~adjacencyTop;
        if (layer.flag_mode == 3) nextBackward &= ~backwardTop;
    }
    // A node's adjacencies lie in the layer's tables: a range that descends or runs past them is damage.
    if (nextAdjacency < adjacency || nextBackward < backward) return MDB_FAILED;
    if (nextAdjacency > layer.adjacencies.count || nextBackward > layer.backward.count) return MDB_FAILED;
    node->first_adjacency = adjacency;
    node->adjacency_count = nextAdjacency - adjacency;
    node->first_backward = backward;
    node->backward_count = nextBackward - backward;
    return MDB_DONE;
}

// Reads an adjacency as seen from `node`: the ends are ordered so that `first` is this node's
// side, and `packed` names the node on the other side. Node references are stored plus one, with 0
// for none.
int mdb_mar_read_adj(mdb_mar_wa_t* wa, std::uint32_t adjacency, std::uint32_t node, mdb_mar_adj_t* out) {
    mdb_mar_lyr_info_t const& layer = wa->values.layer;
    if (adjacency >= layer.adjacencies.count) return MDB_FAILED;
    if (layer.s + layer.t > 32) return MDB_FAILED;
    std::uint64_t position = At(layer.adjacencies, adjacency);
    std::uint32_t x = 0, y = 0;
    if (Sized(wa->file, &position, layer.nodes.count, &x) != MDB_DONE ||
        Sized(wa->file, &position, layer.nodes.count, &y) != MDB_DONE) {
        return MDB_FAILED;
    }
    // Vertex references take whole bytes: 16 bits need 2 and 17 need 3. As s + t is at most 32,
    // both references together fill at most the 8 bytes of the buffer.
    std::uint32_t const width = (layer.s + layer.t + 7u) / 8u;
    std::uint8_t references[8] = {};
    if (width > 0 && mdb_fread(wa->file, static_cast<std::int64_t>(position), references, 2 * width, nullptr) != 0)
        return MDB_FAILED;
    std::uint32_t first = 0, second = 0;
    // The references lie one after the other, low byte first: the bytes 05 2C give 0x2C05.
    for (std::uint32_t i = 0; i < width; ++i) {
        first |= std::uint32_t{references[i]} << (8 * i);
        second |= std::uint32_t{references[width + i]} << (8 * i);
    }
    std::uint32_t flagFirst = 0, flagSecond = 0;
    if (int const status = Vertex(wa, first, &out->first, &flagFirst)) return status;
    if (int const status = Vertex(wa, second, &out->second, &flagSecond)) return status;
    std::uint32_t other = y == 0 ? cNoNode : y - 1;
    int status = 0;
    if (y != 0 && y - 1 == node) {
        // Seen from its second end: the other node is the first, and the ends swap.
        other = x == 0 ? 0 : x - 1;
        // The ends are still swapped and `out` is filled in, but the status is 3. The node number
        // 0 set here is also a valid index, so the status has to be looked at before the number.
        if (x == 0) status = 3;
        std::swap(out->first, out->second);
        std::swap(flagFirst, flagSecond);
    }
    // Masking the node to 24 bits keeps it clear of the flags: bit 24 belongs to the first end and
    // bit 25 to the second, after any swap.
    out->packed = (other & cNoNode) | (flagFirst << 24) | (flagSecond << 25);
    return status;
}

// A backward entry is just the index of an adjacency recorded with another node. The same record
// is read, and `node` makes mdb_mar_read_adj turn it round.
int mdb_mar_read_bk_adj(mdb_mar_wa_t* wa, std::uint32_t backward, std::uint32_t node, mdb_mar_adj_t* out) {
    mdb_mar_lyr_info_t const& layer = wa->values.layer;
    if (backward >= layer.backward.count) return MDB_FAILED;
    std::uint64_t position = At(layer.backward, backward);
    std::uint32_t adjacency = 0;
    if (Sized(wa->file, &position, layer.adjacencies.count, &adjacency) != MDB_DONE) return MDB_FAILED;
    return mdb_mar_read_adj(wa, adjacency, node, out);
}

// Starts a walk over both kinds of adjacency. The caller must have set `state->node` to a node
// already read, and keep it alive, since later steps read its ranges again.
int mdb_mar_read_frst_adj(mdb_mar_wa_t* wa, mdb_mar_adj_read_wa_t* state, mdb_mar_adj_t* out) {
    state->remaining = state->node->adjacency_count + state->node->backward_count;
    return mdb_mar_read_nxt_adj(wa, state, out);
}

// `remaining` counts down over the adjacencies first, then the backward ones. With 3 from index 10
// and 2 from index 40, k = 5, 4, 3 read 10, 11, 12 and k = 2, 1 read 40, 41. It drops before the
// read, so a failing entry isn't met twice.
int mdb_mar_read_nxt_adj(mdb_mar_wa_t* wa, mdb_mar_adj_read_wa_t* state, mdb_mar_adj_t* out) {
    mdb_mar_node_t const& node = *state->node;
    std::uint32_t const k = state->remaining;
    if (k == 0) return MDB_NONE;
    state->remaining = k - 1;
    if (node.backward_count < k) {
        return mdb_mar_read_adj(wa, node.first_adjacency + node.adjacency_count + node.backward_count - k, node.index,
                                out);
    }
    return mdb_mar_read_bk_adj(wa, node.first_backward + node.backward_count - k, node.index, out);
}

// Gets the i-th clearance radius of a node, or 255 if none is stored. Entries are one presence
// bit, followed by n value bits when it is set, so the earlier ones must be decoded to find where
// entry i begins.
int mdb_mar_read_radius(mdb_mar_wa_t* wa, mdb_mar_node_t const* node, std::uint32_t i, std::uint8_t* radius) {
    mdb_mar_lyr_info_t const& layer = wa->values.layer;
    *radius = 255;
    if (node->radius < 0) return MDB_DONE;
    // With n = 0 the scale below would divide by zero, and more than 32 bits don't fit the fetched
    // value.
    if (layer.n == 0 || layer.n > 32) return MDB_FAILED;
    std::uint64_t const bit = static_cast<std::uint32_t>(node->radius);
    std::uint64_t const at = layer.radius_offset + bit / 8;
    if (at > 0xFFFFFFFFu) return MDB_FAILED;
    mdb_fbitbuf_tag_type reader;
    if (mdb_fbitbuf_init(wa->file, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(bit % 8), &reader) != 0)
        return MDB_FAILED;
    for (std::uint32_t entry = 0; entry <= i; ++entry) {
        std::uint32_t present = 0, value = 0;
        if (mdb_fbitbuf_fetch(&reader, &present, 1) != 0) return MDB_FAILED;
        if (present && mdb_fbitbuf_fetch(&reader, &value, layer.n) != 0) return MDB_FAILED;
        if (entry < i) continue;
        if (!present) return MDB_DONE;
        // Scales the value to 0 to 255 - r, counting a stored 0 as 1. With n = 4 and r = 55, a
        // value of 3 gives 200 * 3 / 15 = 40 and a 0 gives 13.
        std::uint64_t const full = (std::uint64_t{1} << layer.n) - 1;
        *radius = static_cast<std::uint8_t>((255u - layer.r) * std::max<std::uint64_t>(value, 1) / full);
    }
    return MDB_DONE;
}

// Finds a bridge by its key and reads its height. A height of -1 comes with MDB_DONE when the
// bridge is listed without one, and with another status when it isn't found or can't be read.
int mdb_mar_read_bridge_height(mdb_mar_wa_t* wa, std::uint32_t key, std::int32_t* height) {
    mdb_mar_lyr_info_t const& layer = wa->values.layer;
    *height = -1;
    // An empty table must leave here, as count - 1 below would wrap to the largest index.
    if (layer.bridges.count == 0) return MDB_NONE;
    Bridge_t bridge{wa, key};
    std::uint32_t found = 0;
    std::uint32_t const matches = mdb_binary_search(CompareBridge, &bridge, 0, layer.bridges.count - 1, &found);
    if (matches == 0) return MDB_NONE;
    if (matches > 1) return MDB_FAILED;
    std::uint32_t const keyWidth = WidthFor(layer.nodes.count);
    // The bytes after the key are the height, 1 to 4 of them. The first test also keeps the
    // unsigned subtraction from wrapping.
    if (layer.bridges.record_size <= keyWidth || layer.bridges.record_size - keyWidth > 4) return MDB_FAILED;
    std::uint32_t const width = layer.bridges.record_size - keyWidth;
    std::uint64_t const at = At(layer.bridges, found) + keyWidth;
    if (at + width > std::uint64_t{layer.bridges.offset} + layer.bridges.size) return MDB_FAILED;
    std::uint8_t bytes[4] = {};
    if (mdb_fread(wa->file, static_cast<std::int64_t>(at), bytes, width, nullptr) != 0) return MDB_FAILED;
    std::uint32_t const value = U32(bytes, 0);
    // A height with all bits set means unknown: 0xFFFF in two bytes. The 64-bit shift covers the
    // 4-byte case.
    std::uint32_t const allOnes = static_cast<std::uint32_t>((std::uint64_t{1} << (8 * width)) - 1);
    *height = value == allOnes ? -1 : static_cast<std::int32_t>(value);
    return MDB_DONE;
}
