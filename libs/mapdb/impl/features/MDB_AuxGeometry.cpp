// The Huffman-coded geometry of extended lines and areas: a whole shape into a line record, or one point at a time.
#include "features/MDB_AuxGeometry.h"

#include "bits/MDB_Huffman.h"
#include "bits/MDB_Status.h"
#include "core/MDB_HuffmanTables.h"
#include "features/MDB_ShapeRecords.h"

namespace {

// Decodes Huffman-coded coordinates from the RGN file, either a whole shape into a point list or
// one point per call. Both ways set up a bit state with a table, a limit in bits and a reader,
// then read longitude before latitude. Values are shifted left by 32 less the coordinate width,
// which leaves the low bits of a coordinate free. The whole-shape decoder can put a point's extra
// value into those bits of the latitude. The single-point decoder keeps its position and last
// point in wa->values.aux_stream between calls.
constexpr std::uint32_t cExtraValues = 0x8000;  // Capacity bit 15.
constexpr std::uint32_t cHuffmanExtra = 8;      // An extra-value width that stands for Huffman-coded values.

// Only widens, so the box must already hold a point. Longitudes compare as plain signed numbers.
void Grow(MDB_bbox_type_tag* box, scposn_type const& point) {
    box->north = std::max(box->north, point.lat);
    box->south = std::min(box->south, point.lat);
    box->east = std::max(box->east, point.lon);
    box->west = std::min(box->west, point.lon);
}

// A point's extra value: its presence bit first when each point has one, then a symbol or `width` bits.
int ExtraValue(mdb_rte_huff_state_type* state, bool presence, bool huffman, std::uint32_t width, std::uint32_t* value) {
    *value = 0;
    // Without presence bits each point has a value, so the default is 1.
    std::uint32_t present = 1;
    if (presence && mdb_rte_huff_get_bits(state, 1, &present) != MDB_DONE) return MDB_FAILED;
    if (present == 0) return MDB_DONE;
    if (huffman) {
        std::int32_t symbol = 0;
        if (int const status = decode_huff_sym(state, &symbol)) return status;
        *value = static_cast<std::uint32_t>(symbol);
        return MDB_DONE;
    }
    return mdb_rte_huff_get_bits(state, width, value);
}

// 0 has length 0 and 5 has length 3.
std::uint32_t BitLength(std::uint32_t value) {
    std::uint32_t bits = 0;
    for (; value != 0; value >>= 1) ++bits;
    return bits;
}

}  // namespace

// `points` must come in with the start point, which is completed in place; later points are
// appended. The low 15 bits of `capacity` limit the size of the list, start point included. After
// a failure the list may hold the points decoded so far.
int mdb_fetch_aux_huff_geo_frmt2(MDB_work_area_tag_type* wa, std::uint32_t position, std::uint32_t b, std::uint32_t c,
                                 std::uint32_t length, std::vector<scposn_type>* points, MDB_bbox_type_tag* box,
                                 std::uint32_t capacity, std::uint8_t noHeader, std::uint8_t closed) {
    std::uint32_t const flags = wa->rgn.values.flags;
    // Flags of 0x06 give table number 3, which is index 2 below; number 0 means no table.
    std::uint32_t const tableNumber = (flags >> 1) & 15;
    // The limit on `length` keeps 8 * length within 32 bits.
    if (tableNumber == 0 || b + c > 32 || points->empty() || length > 0x1FFFFFFF) return MDB_FAILED;
    std::uint32_t const shift = 32 - b - c;
    std::uint8_t kept = 0;
    // Must live as long as `table` is used, since both are handed to the same lookup.
    MDB_huffman_tbl_type scratch;
    MDB_huffman_tbl_type const* table = nullptr;
    if (mdb_get_huffman_buffer(wa, tableNumber - 1, &kept, &scratch, &table) != MDB_DONE) return MDB_FAILED;
    mdb_rte_huff_state_type state;
    state.table = table;
    state.total = 8 * length;
    // An empty stream succeeds with the points and the box untouched.
    if (length == 0) return MDB_DONE;
    if (mdb_fbitbuf_init(wa->rgn.file, position, 0, &state.reader) != 0) return MDB_FAILED;

    std::uint8_t lonSign = MDB_SIGN_PER_VALUE, latSign = MDB_SIGN_PER_VALUE;
    if (!noHeader && (mdb_rte_huff_get_sign_mode(&state, &lonSign) != MDB_DONE ||
                      mdb_rte_huff_get_sign_mode(&state, &latSign) != MDB_DONE))
        return MDB_FAILED;
    // The flags give the default width: 0x40 gives 3 bits, while 0xE0 gives 8 and so selects
    // Huffman values.
    std::uint32_t extra = 0, presence = 0, width = ((flags >> 5) & 7) + 1, huffman = width == cHuffmanExtra;
    if (mdb_rte_huff_get_bits(&state, 1, &extra) != MDB_DONE) return MDB_FAILED;
    if (extra) {
        std::uint32_t coded = 0;
        if (mdb_rte_huff_get_bits(&state, 1, &presence) != MDB_DONE ||
            mdb_rte_huff_get_bits(&state, 1, &coded) != MDB_DONE)
            return MDB_FAILED;
        if (coded && mdb_rte_huff_get_bits(&state, 1, &huffman) != MDB_DONE) return MDB_FAILED;
        // The stream's own width replaces the default. A width of 8 from here means 8 plain bits,
        // as `huffman` is already 0.
        if (coded && !huffman) {
            if (mdb_rte_huff_get_bits(&state, 3, &width) != MDB_DONE) return MDB_FAILED;
            ++width;
        }
    }
    bool const wantExtra = (capacity & cExtraValues) != 0;
    std::uint32_t const most = capacity & 0x7FFF;
    auto const addExtra = [&](scposn_type& point) {
        std::uint32_t value = 0;
        // The value is read even when the caller does not want it, because the next delta starts
        // after it.
        if (int const status = ExtraValue(&state, presence != 0, huffman != 0, width, &value)) return status;
        if (!wantExtra) return 0;
        // A longer value would overwrite coordinate bits: with a shift of 8, 300 needs 9 bits and
        // is refused.
        if (BitLength(value) > shift) return 1;
        point.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(point.lat) | value);
        return 0;
    };
    scposn_type& first = points->front();
    // The stream first supplies c further bits of the start point. With b = 16 and c = 8 the shift
    // is 8, so a symbol of 0x5A adds 0x5A00.
    if (c != 0) {
        std::int32_t lon = 0, lat = 0;
        if (decode_huff_sym(&state, &lon) != 0 || decode_huff_sym(&state, &lat) != 0 || state.end) return MDB_FAILED;
        first.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(first.lon) |
                                              (std::uint64_t{static_cast<std::uint32_t>(lon)} << shift));
        first.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(first.lat) |
                                              (std::uint64_t{static_cast<std::uint32_t>(lat)} << shift));
    }
    // Deltas move the position without the extra value that its point carries.
    scposn_type at = first;
    if (extra && addExtra(first) != 0) return MDB_FAILED;
    *box = {first.lat, first.lon, first.lat, first.lon};
    // A zero delta pair ends the shape only when the list has 2 points if closed, or 3 if open;
    // before that it is stored as a repeated point.
    std::size_t const enough = closed ? 1 : 2;
    while (points->size() < most && !state.end) {
        std::int32_t dx = 0, dy = 0;
        if (mdb_rte_huff_get_delta(&state, lonSign, &dx) != MDB_DONE ||
            mdb_rte_huff_get_delta(&state, latSign, &dy) != MDB_DONE)
            return MDB_FAILED;
        // The end can show up during a pair that was read without an error; that pair is dropped
        // and the shape still succeeds.
        if (state.end) break;
        if (dx == 0 && dy == 0 && points->size() > enough) break;
        // Shifting a 32-bit value by 32 is undefined, so with no coordinate bits the position
        // stays put. The unsigned sums let a longitude wrap at the 180° meridian.
        if (shift < 32) {
            at.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(at.lat) +
                                               (static_cast<std::uint32_t>(dy) << shift));
            at.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(at.lon) +
                                               (static_cast<std::uint32_t>(dx) << shift));
        }
        scposn_type point = at;
        if (extra && addExtra(point) != 0) {
            if (state.taken >= state.total) break;  // The data end inside the point.
            return MDB_FAILED;
        }
        points->push_back(point);
        // The box takes the latitude with its extra value included, as it did for the first point.
        Grow(box, point);
    }
    return MDB_DONE;
}

// Moves stream.point by one delta pair. The stream is written only after both deltas are read, so
// a failure leaves it as it was.
int mdb_fetch_aux_pnt_huff_frmt2(MDB_work_area_tag_type* wa) {
    MDB_aux_pnt_stream_type& stream = wa->values.aux_stream;
    std::uint32_t const widths = std::uint32_t{stream.widths[0]} + stream.widths[1];
    if (widths > 32) return MDB_FAILED;
    // Summed in 64 bits so that large offsets cannot wrap past the check against the end. A bit
    // offset of 21 gives 2 whole bytes here and 5 bits to skip below.
    std::uint64_t const position = std::uint64_t{stream.base[0]} + stream.base[1] + stream.bit_offset / 8;
    if (position >= stream.end) return MDB_FAILED;
    MDB_huffman_tbl_type const* table = nullptr;
    if (get_huffman_tbl(wa, &table) != MDB_DONE) return MDB_FAILED;
    mdb_rte_huff_state_type state;
    state.table = table;
    // Clamped because the state counts its bits in 32 bits.
    state.total = static_cast<std::uint32_t>(std::min<std::uint64_t>(0x1FFFFFFF, 8 * (stream.end - position)));
    if (mdb_fbitbuf_init(wa->rgn.file, static_cast<std::uint32_t>(position), 0, &state.reader) != 0) return MDB_FAILED;
    std::uint32_t const skip = stream.bit_offset & 7;
    std::uint32_t ignored = 0;
    if (skip != 0 && mdb_rte_huff_get_bits(&state, skip, &ignored) != MDB_DONE) return MDB_FAILED;
    auto const delta = [&](std::int32_t factor, std::uint32_t* value) {
        std::int32_t symbol = 0;
        // Running out of data is a failure here, whereas the whole-shape decoder keeps the points
        // it has.
        if (decode_huff_sym(&state, &symbol) != 0 || state.end) return 1;
        *value =
            widths == 32 ? static_cast<std::uint32_t>(symbol) : static_cast<std::uint32_t>(symbol) << (32 - widths);
        // A zero delta has no sign bit in the stream; reading one would take a bit of the next
        // symbol.
        if (*value == 0) return 0;
        // A nonzero factor settles the sign for the whole stream, so no sign bit follows the
        // symbol.
        if (factor != 0) {
            *value *= static_cast<std::uint32_t>(factor);
            return 0;
        }
        std::uint32_t sign = 0;
        if (mdb_rte_huff_get_bits(&state, 1, &sign) != MDB_DONE) return 1;
        if (sign) *value = 0u - *value;
        return 0;
    };
    std::uint32_t dx = 0, dy = 0;
    if (delta(stream.lon_factor, &dx) != 0 || delta(stream.lat_factor, &dy) != 0) return MDB_FAILED;
    stream.point.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(stream.point.lat) + dy);
    stream.point.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(stream.point.lon) + dx);
    stream.bit_offset += state.taken - state.windowBits;
    return MDB_DONE;
}
