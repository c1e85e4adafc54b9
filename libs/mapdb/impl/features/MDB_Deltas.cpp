// Decoding of coordinate delta streams, straight from the RGN file's read window.
#include "features/MDB_Deltas.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "MPB_FileHooks.h"
#include "core/MDB_WorkArea.h"

namespace {

// Base widths by their 4-bit code: codes 0 to 9 give code + 2, codes 10 to 15 give 2 * code - 7.
constexpr std::array<std::uint8_t, 16> cBaseWidths = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 21, 23};

constexpr std::uint32_t cWidthMask = 0x1F;
constexpr std::uint32_t cUniformSign = 0x40;
constexpr std::uint32_t cNegative = 0x80;
constexpr std::uint8_t cPresenceBit = 0x04;
constexpr std::uint8_t cKeepData = 0x08;
constexpr std::uint16_t cMostPoints = std::numeric_limits<std::uint16_t>::max();
constexpr std::int32_t cMeridian = std::numeric_limits<std::int32_t>::min();

// The bits of one stream, refilled in whole bytes from the file's window and never past `bytesLeft`. It works on
// copies of the caller's state, which stay in registers through the decoding loop, and hands them back in Save().
class Bits_t {
public:
    Bits_t(mdb_dlts_bits_type& state, fil::FilePtr_t const& file, std::uint32_t& bytesLeft)
        : mSaved(state), mFile(file), mSavedBytesLeft(bytesLeft), mBytesLeft(bytesLeft) {
        if (state.primed) {
            mState.position = state.position;
            mState.next = state.next;
            mState.end = state.end;
        } else {
            mState.position = mdb_ftell(mFile);
        }
    }

    void Save() {
        mSaved = mState;
        mSavedBytesLeft = mBytesLeft;
    }

    // The next `width` bits (1 to 32), the first of them lowest; false when the stream ends first.
    [[gnu::always_inline]] bool Fetch(std::uint32_t width, std::uint32_t& value) {
        if (mState.count < width) Refill();
        if (mState.count < width) {
            mState.count = 0;
            return false;
        }
        value = static_cast<std::uint32_t>(mState.word & ((std::uint64_t{1} << width) - 1));
        mState.word >>= width;
        mState.count -= width;
        return true;
    }

    [[gnu::always_inline]] bool FetchSigned(std::uint32_t width, std::int32_t& value) {
        std::uint32_t raw = 0;
        if (!Fetch(width, raw)) return false;
        std::uint32_t const sign = 1u << (width - 1);
        value = static_cast<std::int32_t>((raw ^ sign) - sign);
        return true;
    }

private:
    void Refill() {
        // Deep inside the stream and the window, one load takes the whole bytes that fit. The bits above them are
        // the stream's next bytes, which the next refill puts in the same places again.
        if (mState.count <= 56 && mBytesLeft >= 8 && mState.end - mState.next >= 8) {
            std::uint64_t chunk = 0;
            std::memcpy(&chunk, mState.next, 8);  // The maps are little-endian like this host.
            std::uint32_t const take = (63 - mState.count) / 8;
            mState.word |= chunk << mState.count;
            mState.count += 8 * take;
            mState.next += take;
            mState.position += take;
            mBytesLeft -= take;
            return;
        }
        while (mState.count <= 56 && mBytesLeft > 0) {
            if (mState.next == mState.end && !LoadWindow()) return;
            std::size_t const available = std::min<std::size_t>(mState.end - mState.next, mBytesLeft);
            std::size_t const take = std::min<std::size_t>(available, (64 - mState.count) / 8);
            std::uint64_t chunk = 0;
            if (mState.end - mState.next >= 8) {
                // A whole word at once; the maps are little-endian like this host.
                std::memcpy(&chunk, mState.next, 8);
                if (take < 8) chunk &= (std::uint64_t{1} << (8 * take)) - 1;
            } else {
                for (std::size_t i = 0; i < take; ++i) chunk |= std::uint64_t{mState.next[i]} << (8 * i);
            }
            mState.word |= chunk << mState.count;
            mState.count += static_cast<std::uint32_t>(8 * take);
            mState.next += take;
            mState.position += take;
            mBytesLeft -= static_cast<std::uint32_t>(take);
        }
    }

    // Copies of the handle share its position, so every window is sought afresh.
    bool LoadWindow() {
        if (mdb_fseek(mFile, static_cast<std::int64_t>(mState.position), 0) < 0) return false;
        void const* window = nullptr;
        std::uint32_t const size = mdb_get_fbuf(mFile, &window, nullptr);
        if (size == 0) return false;
        mState.next = static_cast<std::uint8_t const*>(window);
        mState.end = mState.next + size;
        return true;
    }

    mdb_dlts_bits_type& mSaved;
    fil::FilePtr_t const& mFile;
    std::uint32_t& mSavedBytesLeft;
    mdb_dlts_bits_type mState;
    std::uint32_t mBytesLeft;
};

std::uint32_t FieldDescriptor(std::uint32_t baseWidth) {
    return baseWidth | (0u - (1u << baseWidth)) << 8;
}

// A sign header: uniform sign keeps the base width, two's complement adds a bit.
bool ReadSignHeader(Bits_t& bits, std::uint32_t& field) {
    std::uint32_t uniform = 0;
    if (!bits.Fetch(1, uniform)) return false;
    if (uniform == 0) {
        ++field;
        return true;
    }
    std::uint32_t negative = 0;
    if (!bits.Fetch(1, negative)) return false;
    field |= cUniformSign | (negative ? cNegative : 0);
    return true;
}

// One delta with its escapes, scaled to the resolution.
[[gnu::always_inline]] inline bool GetDelta(Bits_t& bits, std::uint32_t field, std::uint32_t shift,
                                            std::int32_t& delta) {
    std::uint32_t const width = field & cWidthMask;
    std::uint32_t value = 0;
    if (field & cUniformSign) {
        if (!bits.Fetch(width, value)) return false;
        if (field & cNegative) value = 0u - value;
    } else {
        std::int32_t const escape = static_cast<std::int32_t>(field) >> 8;
        std::uint32_t const step = (1u << (width - 1)) - 1;
        std::uint32_t escapes = 0;
        std::int32_t read = 0;
        for (;;) {
            if (!bits.FetchSigned(width, read)) return false;
            if (read != escape) break;
            ++escapes;
        }
        std::uint32_t const carry = escapes * step;
        value = read >= 0 ? static_cast<std::uint32_t>(read) + carry : static_cast<std::uint32_t>(read) - carry;
    }
    delta = static_cast<std::int32_t>(value << shift);
    return true;
}

[[gnu::always_inline]] inline bool GetData(Bits_t& bits, std::uint8_t descriptor, std::uint32_t& value) {
    value = 0;
    if (descriptor & cPresenceBit) {
        std::uint32_t present = 0;
        if (!bits.Fetch(1, present)) return false;
        if (!present) return true;
    }
    return bits.Fetch(descriptor >> 4, value);
}

std::int32_t Add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t Sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Orders longitudes with the 180° meridian above every other, so that it is only ever an east edge.
std::int64_t EastwardKey(std::int32_t lon) {
    return lon == cMeridian ? std::int64_t{1} << 31 : lon;
}

void Widen(MDB_bbox_type_tag& box, scposn_type const& point, bool first) {
    if (first) {
        box = {point.lat, point.lon, point.lat, point.lon};
        return;
    }
    box.north = std::max(box.north, point.lat);
    box.south = std::min(box.south, point.lat);
    if (EastwardKey(point.lon) > EastwardKey(box.east)) box.east = point.lon;
    if (EastwardKey(point.lon) < EastwardKey(box.west)) box.west = point.lon;
}

// The width byte and the two sign headers; false for a stream shorter than them.
bool ReadHeaders(Bits_t& bits, MDB_unpck_dlts_ws_type* ws) {
    std::uint32_t widths = 0;
    if (!bits.Fetch(8, widths)) return false;
    ws->lon_field = FieldDescriptor(cBaseWidths[widths & 0xF]);
    ws->lat_field = FieldDescriptor(cBaseWidths[widths >> 4]);
    return ReadSignHeader(bits, ws->lon_field) && ReadSignHeader(bits, ws->lat_field);
}

bool ReadDataHeader(Bits_t& bits, MDB_unpck_dlts_ws_type* ws) {
    ws->data_desc = 0;
    if (ws->flags & MDB_DLTS_DATA_ANNOUNCED) {
        std::uint32_t present = 0;
        if (!bits.Fetch(1, present)) return false;
        if (present) {
            std::uint32_t v = 0;
            if (!bits.Fetch(4, v)) return false;
            ws->data_desc = static_cast<std::uint8_t>(((v >> 1) + 1) << 4 | (v & 1 ? cPresenceBit : 0));
        }
    } else if (ws->flags & MDB_DLTS_DATA_BIT) {
        ws->data_desc = 1 << 4;
    }
    if (ws->data_desc && (ws->flags & MDB_DLTS_KEEP_DATA)) ws->data_desc |= cKeepData;
    return true;
}

std::uint16_t UnpackMain(MDB_unpck_dlts_ws_type* ws, Bits_t& bits, std::vector<scposn_type>* points, bool store) {
    std::uint32_t const shift = (32u - ws->resolution_bits) % 32;
    ws->cur_lat = ws->start_lat;
    ws->cur_lon = ws->start_lon;
    ws->data_present = 0;
    std::int32_t north = ws->start_lat, south = ws->start_lat, east = 0, west = 0;  // Longitudes from the start.
    if (!ReadHeaders(bits, ws) || !ReadDataHeader(bits, ws)) return 0;
    bool const hasData = (ws->data_desc >> 4) != 0;
    if (hasData) {
        ws->data_present = 1;
        std::uint32_t value = 0;
        if (!GetData(bits, ws->data_desc, value)) return 0;
        if (ws->data_desc & cKeepData) ws->cur_lat = Add(ws->cur_lat, static_cast<std::int32_t>(value));
    }
    // The current point and the stream's fields live in registers: the work space's fields would be read again after
    // every point stored, and the point, written back field by field and read as one, would wait for the stores.
    std::int32_t curLat = ws->cur_lat, curLon = ws->cur_lon;
    std::int32_t const startLon = ws->start_lon;
    std::uint32_t const lonField = ws->lon_field, latField = ws->lat_field;
    std::uint8_t const dataDesc = ws->data_desc;
    std::uint32_t count = 0;
    for (;;) {
        if (store) {
            points->push_back({curLat, curLon});
            if (++count == cMostPoints) break;
        }
        std::int32_t dlon = 0, dlat = 0;
        if (!GetDelta(bits, lonField, shift, dlon) || !GetDelta(bits, latField, shift, dlat)) break;
        std::int32_t lat = Add(curLat, dlat);
        std::int32_t const lon = Add(curLon, dlon);
        std::int32_t boxLat = lat;
        if (hasData) {
            std::uint32_t value = 0;
            if (!GetData(bits, dataDesc, value)) break;
            lat = boxLat = static_cast<std::int32_t>(static_cast<std::uint32_t>(lat) & ~0xFFu);
            if (dataDesc & cKeepData) lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(lat) | value);
        }
        curLat = lat;
        curLon = lon;
        north = std::max(north, boxLat);
        south = std::min(south, boxLat);
        std::int32_t const fromStart = Sub(lon, startLon);
        east = std::max(east, fromStart);
        west = std::min(west, fromStart);
    }
    ws->cur_lat = curLat;
    ws->cur_lon = curLon;
    ws->bbox = {north, Add(ws->start_lon, east), south, Add(ws->start_lon, west)};
    return store ? static_cast<std::uint16_t>(count) : 0;
}

std::uint16_t UnpackRefinement(MDB_unpck_dlts_ws_type* ws, Bits_t& bits, std::vector<scposn_type>* points,
                               std::uint16_t count) {
    std::uint32_t const shift = (32u - ws->resolution_bits) % 32;
    if (!ReadHeaders(bits, ws)) return 0;
    std::size_t const limit = std::min<std::size_t>(count, points->size());
    std::uint16_t refined = 0;
    for (std::size_t i = 0; i < limit; ++i) {
        std::int32_t dlon = 0, dlat = 0;
        if (!GetDelta(bits, ws->lon_field, shift, dlon) || !GetDelta(bits, ws->lat_field, shift, dlat)) break;
        scposn_type& point = (*points)[i];
        point = {Add(point.lat, dlat), Add(point.lon, dlon)};
        Widen(ws->bbox, point, i == 0);
        ++refined;
    }
    return refined;
}

}  // namespace

std::uint16_t mdb_unpck_dlts(MDB_unpck_dlts_ws_type* ws, std::vector<scposn_type>* points, std::uint16_t count,
                             std::uint8_t refine) {
    if (ws == nullptr || ws->wa == nullptr || points == nullptr) return 0;
    ws->bbox = {ws->start_lat, ws->start_lon, ws->start_lat, ws->start_lon};
    Bits_t bits(ws->bits, ws->wa->rgn.file, ws->bytes_left);
    std::uint16_t const unpacked =
        refine ? UnpackRefinement(ws, bits, points, count) : UnpackMain(ws, bits, points, count != 0);
    bits.Save();
    return unpacked;
}

std::uint16_t mdb_unpck_nbit_er_dlts(MDB_unpck_er_dlts_ws_type* ws, std::vector<scposn_type>* points) {
    if (ws == nullptr || ws->wa == nullptr || points == nullptr) return 0;
    std::uint32_t const n = ws->extra_bits;
    if (n < 1 || n > 7) return 0;
    Bits_t bits(ws->bits, ws->wa->rgn.file, ws->bytes_left);
    std::int32_t const end = -(1 << n);
    std::size_t i = 0;
    for (; i < points->size(); ++i) {
        std::int32_t lon = 0, lat = 0;
        if (!bits.FetchSigned(n + 1, lon) || lon == end) break;
        if (!bits.FetchSigned(n + 1, lat) || lat == end) break;
        scposn_type& point = (*points)[i];
        point = {Add(point.lat, static_cast<std::int32_t>(static_cast<std::uint32_t>(lat) << (8 - n))),
                 Add(point.lon, static_cast<std::int32_t>(static_cast<std::uint32_t>(lon) << (8 - n)))};
        Widen(ws->bbox, point, i == 0);
    }
    bits.Save();
    if (i == 0 && ws->bits.next == nullptr) return 0;  // No byte of the stream could be had.
    points->resize(i);
    return static_cast<std::uint16_t>(std::min<std::size_t>(i, cMostPoints));
}
