// Decoding of coordinate delta streams, straight from the RGN file's read window.
#include "features/MDB_Deltas.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "MPB_FileHooks.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_Status.h"
#include "core/MDB_WorkArea.h"
#include "impl/features/MDB_DeltasImpl.h"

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

// The bits of one stream, in the map reader's forward bit reader: a 64-bit register topped up in whole words from the
// file's window where it lies, never past the stream's length. The decoder works on a copy of the register, which
// stays in registers through its loop, and hands its state back in Save().
class Bits_t {
public:
    Bits_t(mdb_dlts_bits_type& state, fil::FilePtr_t const& file, std::uint32_t& bytesLeft)
        : mSaved(state), mSavedBytesLeft(bytesLeft), mStream{&file, bytesLeft} {
        static fil::FilePtr_t const cNoFile;  // The windows come through the stream, which has the file.
        mdb_fbitbuf_init_on(cNoFile, 0, nullptr, 0, NextWindow, &mStream, &mReader);
        if (state.primed) {
            mReader.base = state.position;
            mReader.begin = mReader.next = state.next;
            std::uint32_t const take = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(static_cast<std::uint64_t>(state.end - state.next), mStream.left));
            mReader.end = mReader.next + take;
            mStream.left -= take;
        } else {
            mReader.base = mdb_ftell(file);
        }
    }

    void Save() {
        mSaved.word = mReader.bits;
        mSaved.count = mReader.count;
        mSaved.position = mReader.base + static_cast<std::uint64_t>(mReader.next - mReader.begin);
        mSaved.next = mReader.next;
        mSaved.end = mReader.end;
        mSavedBytesLeft = mStream.left + static_cast<std::uint32_t>(mReader.end - mReader.next);
    }

    mdb_fbitbuf_tag_type& Reader() { return mReader; }

    // The next `width` bits (1 to 32), the first of them lowest; false when the stream ends first.
    [[gnu::always_inline]] bool Fetch(std::uint32_t width, std::uint32_t& value) {
        return mdb_fbitbuf_fetch(&mReader, &value, width) == MDB_DONE;
    }

    [[gnu::always_inline]] bool FetchSigned(std::uint32_t width, std::int32_t& value) {
        std::uint32_t raw = 0;
        if (!Fetch(width, raw)) return false;
        std::uint32_t const sign = 1u << (width - 1);
        value = static_cast<std::int32_t>((raw ^ sign) - sign);
        return true;
    }

private:
    // The rest of the stream past the bytes in hand, window by window.
    struct Stream_t {
        fil::FilePtr_t const* file;
        std::uint32_t left;  // Bytes of the stream not yet handed to the reader.
    };

    // Copies of the handle share its position, so every window is sought afresh.
    static int NextWindow(mdb_fbitbuf_tag_type* reader, void* context) {
        auto* stream = static_cast<Stream_t*>(context);
        if (stream->left == 0) return MDB_FAILED;
        std::uint64_t const position = reader->base + static_cast<std::uint64_t>(reader->end - reader->begin);
        if (mdb_fseek(*stream->file, static_cast<std::int64_t>(position), 0) < 0) return MDB_FAILED;
        void const* window = nullptr;
        std::uint32_t const size = mdb_get_fbuf(*stream->file, &window, nullptr);
        if (size == 0) return MDB_FAILED;
        std::uint32_t const take = std::min(size, stream->left);
        reader->begin = reader->next = static_cast<std::uint8_t const*>(window);
        reader->end = reader->next + take;
        reader->base = position;
        stream->left -= take;
        return MDB_DONE;
    }

    mdb_dlts_bits_type& mSaved;
    std::uint32_t& mSavedBytesLeft;
    Stream_t mStream;
    mdb_fbitbuf_tag_type mReader;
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

// A delta field's reading: its width, the sign bit that a two's-complement field extends (0 for a magnitude), the
// mask that negates a magnitude of uniformly negative sign (0 or all ones), and the escape value (of a magnitude, a
// value no field holds).
struct Field_t {
    explicit Field_t(std::uint32_t field)
        : width(field & cWidthMask),
          sign(field & cUniformSign ? 0u : 1u << (width - 1)),
          negate(field & cUniformSign && field & cNegative ? ~0u : 0u),
          escape(field & cUniformSign ? -1 : static_cast<std::int32_t>(field) >> 8),
          step((1u << (width - 1)) - 1) {}
    std::uint32_t width, sign, negate;
    std::int32_t escape;
    std::uint32_t step;  // What each escape adds to the magnitude.
};

// The escapes after the first field read and the field that ends them.
[[gnu::noinline]] bool AfterEscapes(Bits_t& bits, Field_t const& f, std::uint32_t& value) {
    std::uint32_t escapes = 1;
    std::int32_t read = 0;
    for (;;) {
        if (!bits.FetchSigned(f.width, read)) return false;
        if (read != f.escape) break;
        ++escapes;
    }
    std::uint32_t const carry = escapes * f.step;
    value = read >= 0 ? static_cast<std::uint32_t>(read) + carry : static_cast<std::uint32_t>(read) - carry;
    return true;
}

// One delta with its escapes, scaled to the resolution: from the register where it holds the field, else through
// the reader's checked read.
[[gnu::always_inline]] inline bool GetDelta(Bits_t& bits, Field_t const& f, std::uint32_t shift, std::int32_t& delta) {
    mdb_fbitbuf_tag_type& r = bits.Reader();
    std::uint32_t raw = 0;
    if (r.count >= f.width) {
        raw = static_cast<std::uint32_t>(r.bits & ((std::uint64_t{1} << f.width) - 1));
        r.bits >>= f.width;
        r.count -= f.width;
    } else if (!bits.Fetch(f.width, raw)) {
        return false;
    }
    std::uint32_t value = (raw ^ f.sign) - f.sign;
    if (static_cast<std::int32_t>(value) == f.escape && !AfterEscapes(bits, f, value)) return false;
    value = (value ^ f.negate) - f.negate;
    delta = static_cast<std::int32_t>(value << shift);
    return true;
}

// The reader's register and window as locals of the point loop, which stay in registers; the reader itself is
// brought up to date before any of its own reads and taken back after.
struct Register_t {
    explicit Register_t(mdb_fbitbuf_tag_type const& r) : bits(r.bits), count(r.count), next(r.next), end(r.end) {}
    void Load(mdb_fbitbuf_tag_type const& r) { *this = Register_t(r); }
    void Store(mdb_fbitbuf_tag_type& r) const {
        r.bits = bits;
        r.count = count;
        r.next = next;
    }
    // Tops the register up with the whole bytes that fit, as mdb_fbitbuf_top_up does; the window has 8 bytes left.
    [[gnu::always_inline]] void TopUp() {
        std::uint64_t word = 0;
        std::memcpy(&word, next, sizeof word);  // The maps are little-endian like this host.
        std::uint32_t const room = (64 - count) / 8;
        bits |= (word << count) & (~std::uint64_t{0} >> (64 - count) % 8);
        next += room;
        count += 8 * room;
    }
    // Tops the register up from a window with fewer than 8 bytes left: the whole bytes that fit, at once.
    void TopUpTail() {
        std::size_t const take = std::min<std::size_t>(static_cast<std::size_t>(end - next), (64 - count) / 8);
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < take; ++i) word |= std::uint64_t{next[i]} << (8 * i);
        bits |= word << count;
        next += take;
        count += static_cast<std::uint32_t>(8 * take);
    }
    // `width` bits (1 to 32) that the register holds.
    [[gnu::always_inline]] std::uint32_t Take(std::uint32_t width) {
        auto const value = static_cast<std::uint32_t>(bits & ((std::uint64_t{1} << width) - 1));
        bits >>= width;
        count -= width;
        return value;
    }
    std::uint64_t bits;
    std::uint32_t count;
    std::uint8_t const* next;
    std::uint8_t const* end;
};

// Whether the field that the register holds next is an escape; a magnitude never is.
template <bool Uniform>
[[gnu::always_inline]] inline bool Escapes(Register_t const& reg, Field_t const& f) {
    if constexpr (Uniform) return false;
    auto const raw = static_cast<std::uint32_t>(reg.bits & ((std::uint64_t{1} << f.width) - 1));
    return static_cast<std::int32_t>((raw ^ f.sign) - f.sign) == f.escape;
}

// The delta that the register holds next, which is no escape, scaled to the resolution: a magnitude with its sign, or
// a two's-complement value.
template <bool Uniform>
[[gnu::always_inline]] inline std::int32_t PlainDelta(Register_t& reg, Field_t const& f, std::uint32_t shift) {
    std::uint32_t const raw = reg.Take(f.width);
    std::uint32_t const value = Uniform ? (raw ^ f.negate) - f.negate : (raw ^ f.sign) - f.sign;
    return static_cast<std::int32_t>(value << shift);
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

// The points of a main stream whose headers are read: `Store` appends them, and their box is then taken after the
// loop, which then holds fewer values; the loop is made for each kind of field and for per-point data or none, so
// that it holds no more than its points need.
template <bool Store, bool LonUniform, bool LatUniform, bool HasData>
std::uint16_t UnpackPoints(MDB_unpck_dlts_ws_type* ws, Bits_t& bits, std::vector<scposn_type>* points) {
    constexpr bool store = Store, hasData = HasData;
    std::uint32_t const shift = (32u - ws->resolution_bits) % 32;
    std::int32_t north = ws->start_lat, south = ws->start_lat, east = 0, west = 0;  // Longitudes from the start.
    // The current point and the stream's fields live in registers: the work space's fields would be read again after
    // every point stored, and the point, written back field by field and read as one, would wait for the stores.
    std::int32_t curLat = ws->cur_lat, curLon = ws->cur_lon;
    std::int32_t const startLon = ws->start_lon;
    Field_t const lonField(ws->lon_field), latField(ws->lat_field);
    std::uint8_t const dataDesc = ws->data_desc;
    // The register is topped up once a point, for the most bits a point takes without escapes; a point read where
    // the stream's last bytes do not fill it takes the reader's checked reads.
    std::uint32_t const most = lonField.width + latField.width + (hasData ? 1u + (dataDesc >> 4) : 0u);
    bool const presence = dataDesc & cPresenceBit;
    std::uint32_t const dataWidth = dataDesc >> 4;
    // Each point after the first takes both fields whole, so the stream holds no more points than this.
    std::size_t const first = points->size();
    std::size_t const room =
        store ? std::min<std::uint64_t>(cMostPoints, 1 + 8ull * ws->bytes_left / (lonField.width + latField.width)) : 0;
    points->resize(first + room);
    scposn_type* out = points->data() + first;
    mdb_fbitbuf_tag_type& reader = bits.Reader();
    Register_t reg(reader);
    std::uint32_t count = 0;
    for (;;) {
        if (store) {
            out[count] = {curLat, curLon};
            if (++count == room) break;
        }
        if (reg.count < most) {
            if (reg.end - reg.next >= 8) {
                reg.TopUp();
            } else {
                reg.TopUpTail();
            }
        }
        std::int32_t dlon = 0, dlat = 0;
        std::uint32_t value = 0;
        // From the register while it holds the point and no escape comes; from the first escape on, through the
        // reader.
        bool read = true;
        if (reg.count >= most && !Escapes<LonUniform>(reg, lonField)) {
            dlon = PlainDelta<LonUniform>(reg, lonField, shift);
            if (!Escapes<LatUniform>(reg, latField)) {
                dlat = PlainDelta<LatUniform>(reg, latField, shift);
                if (hasData && (!presence || reg.Take(1))) value = reg.Take(dataWidth);
            } else {
                reg.Store(reader);
                read = GetDelta(bits, latField, shift, dlat) && (!hasData || GetData(bits, dataDesc, value));
                reg.Load(reader);
            }
        } else {
            reg.Store(reader);
            read = GetDelta(bits, lonField, shift, dlon) && GetDelta(bits, latField, shift, dlat) &&
                   (!hasData || GetData(bits, dataDesc, value));
            reg.Load(reader);
        }
        if (!read) break;
        std::int32_t lat = Add(curLat, dlat);
        std::int32_t const lon = Add(curLon, dlon);
        std::int32_t boxLat = lat;
        if (hasData) {
            lat = boxLat = static_cast<std::int32_t>(static_cast<std::uint32_t>(lat) & ~0xFFu);
            if (dataDesc & cKeepData) lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(lat) | value);
        }
        curLat = lat;
        curLon = lon;
        if constexpr (!Store) {
            north = std::max(north, boxLat);
            south = std::min(south, boxLat);
            std::int32_t const fromStart = Sub(lon, startLon);
            east = std::max(east, fromStart);
            west = std::min(west, fromStart);
        }
    }
    reg.Store(reader);
    if constexpr (Store) {
        // Every point but the start was read whole and stored; data bits in a latitude are no part of the box.
        std::uint32_t const keep = hasData ? ~0xFFu : ~0u;
        for (std::uint32_t i = 1; i < count; ++i) {
            auto const boxLat = static_cast<std::int32_t>(static_cast<std::uint32_t>(out[i].lat) & keep);
            north = std::max(north, boxLat);
            south = std::min(south, boxLat);
            std::int32_t const fromStart = Sub(out[i].lon, startLon);
            east = std::max(east, fromStart);
            west = std::min(west, fromStart);
        }
    }
    points->resize(first + count);
    ws->cur_lat = curLat;
    ws->cur_lon = curLon;
    ws->bbox = {north, Add(ws->start_lon, east), south, Add(ws->start_lon, west)};
    return store ? static_cast<std::uint16_t>(count) : 0;
}

// A main stream: its headers, then its points.
template <bool Store>
std::uint16_t UnpackMain(MDB_unpck_dlts_ws_type* ws, Bits_t& bits, std::vector<scposn_type>* points) {
    ws->cur_lat = ws->start_lat;
    ws->cur_lon = ws->start_lon;
    ws->data_present = 0;
    if (!ReadHeaders(bits, ws) || !ReadDataHeader(bits, ws)) return 0;
    bool const hasData = (ws->data_desc >> 4) != 0;
    if (hasData) {
        ws->data_present = 1;
        std::uint32_t value = 0;
        if (!GetData(bits, ws->data_desc, value)) return 0;
        if (ws->data_desc & cKeepData) ws->cur_lat = Add(ws->cur_lat, static_cast<std::int32_t>(value));
    }
    bool const lonUniform = ws->lon_field & cUniformSign, latUniform = ws->lat_field & cUniformSign;
    auto const points2 = [&]<bool LonUniform, bool LatUniform>() {
        return hasData ? UnpackPoints<Store, LonUniform, LatUniform, true>(ws, bits, points)
                       : UnpackPoints<Store, LonUniform, LatUniform, false>(ws, bits, points);
    };
    if (lonUniform) {
        return latUniform ? points2.template operator()<true, true>() : points2.template operator()<true, false>();
    }
    return latUniform ? points2.template operator()<false, true>() : points2.template operator()<false, false>();
}

// The bits of a main stream that lies whole in the bytes in hand, without the reader: a register of its own, topped up
// in whole words, at the stream's end with its last word shifted down.
class InHand_t {
public:
    InHand_t(std::uint8_t const* bytes, std::uint32_t size) : mBegin(bytes), mNext(bytes), mEnd(bytes + size) {}

    // Tops up to 56 bits or more from a whole word while the stream has one left; the bits above `count` are then
    // those that follow in the stream, which the next top-up puts in the same places. Else as TopUpExactly().
    [[gnu::always_inline]] void TopUp() {
        if (mEnd - mNext < static_cast<std::ptrdiff_t>(sizeof(std::uint64_t))) return TopUpExactly();
        std::uint64_t word = 0;
        std::memcpy(&word, mNext, sizeof word);  // The maps are little-endian like this host.
        bits |= word << count;
        mNext += (63 - count) / 8;
        count |= 56;
    }

    // Tops up with the whole bytes that fit, as many as the stream has left, and nothing above them.
    void TopUpExactly() {
        auto const left = static_cast<std::size_t>(mEnd - mNext);
        std::uint32_t take = (64 - count) / 8;
        std::uint64_t word = 0;
        if (left >= sizeof word) {
            std::memcpy(&word, mNext, sizeof word);
        } else {
            TopUpTail(left, take, word);
            if (take == 0) return;
        }
        bits |= (word << count) & (~std::uint64_t{0} >> (64 - 8 * take - count));
        mNext += take;
        count += 8 * take;
    }

    // `width` bits (1 to 32) that the register holds.
    [[gnu::always_inline]] std::uint32_t Take(std::uint32_t width) {
        auto const value = static_cast<std::uint32_t>(bits & ((std::uint64_t{1} << width) - 1));
        bits >>= width;
        count -= width;
        return value;
    }

    // Hands the position back as the reader's path leaves it.
    void Save(mdb_dlts_bits_type& state, std::uint32_t& bytesLeft) const {
        state.word = bits;
        state.count = count;
        state.position += static_cast<std::uint64_t>(mNext - mBegin);
        state.next = mNext;
        state.end = mEnd;
        bytesLeft = static_cast<std::uint32_t>(mEnd - mNext);
    }

    std::uint64_t bits = 0;  // Unread bits at the bottom; above `count` the stream's next bits, or 0.
    std::uint32_t count = 0;

private:
    void TopUpTail(std::size_t left, std::uint32_t& take, std::uint64_t& word) const {
        take = static_cast<std::uint32_t>(std::min<std::size_t>(take, left));
        if (take == 0) return;
        if (mEnd - mBegin >= static_cast<std::ptrdiff_t>(sizeof word)) {
            std::memcpy(&word, mEnd - sizeof word, sizeof word);
            word >>= 8 * (sizeof word - left);
        } else {
            for (std::size_t i = 0; i < take; ++i) word |= std::uint64_t{mNext[i]} << (8 * i);
        }
    }

    std::uint8_t const* mBegin;
    std::uint8_t const* mNext;
    std::uint8_t const* mEnd;
};

using mdb::cNotWhole;

// 2^32 / n rounded up, for the pairs of field widths.
constexpr auto cReciprocals = [] {
    std::array<std::uint64_t, 2 * 24 + 1> reciprocals{};
    for (std::uint64_t n = 1; n < reciprocals.size(); ++n) reciprocals[n] = ((std::uint64_t{1} << 32) + n - 1) / n;
    return reciprocals;
}();

// A delta field as the register reads it: a magnitude or a two's-complement value, `flip` turning either into the
// signed delta, and the raw value of an escape (none for a magnitude).
struct Lane_t {
    explicit Lane_t(std::uint32_t field)
        : width(field & cWidthMask),
          mask((std::uint64_t{1} << width) - 1),
          flip(field & cUniformSign ? (field & cNegative ? ~0u : 0u) : 1u << (width - 1)),
          escape(field & cUniformSign ? ~0u : 1u << (width - 1)) {}
    std::uint32_t width;
    std::uint64_t mask;
    std::uint32_t flip, escape;
};

// The points after the headers, as UnpackPoints<true, ...> gives them from `first` on in the list, with their box taken
// as they come.
template <bool HasData, class Space>
int InHandPoints(Space* ws, InHand_t& reg, std::vector<scposn_type>* points, std::size_t first) {
    std::uint32_t const shift = (32u - ws->resolution_bits) % 32;
    Lane_t const lon(ws->lon_field), lat(ws->lat_field);
    std::uint8_t const dataDesc = ws->data_desc;
    bool const presence = dataDesc & cPresenceBit, keep = dataDesc & cKeepData;
    std::uint32_t const dataWidth = dataDesc >> 4;
    std::uint32_t const pair = lon.width + lat.width;
    std::uint32_t const most = pair + (HasData ? 1u + dataWidth : 0u);
    // The reader's path makes room for 1 + 8 * bytes / pair points, which a stream never fills, its headers taking
    // 10 bits or more: so a bound of one more, without a division, ends no stream earlier (the stream is shorter
    // than 2^28 bytes).
    std::uint32_t const room = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(cMostPoints, 1 + (std::uint64_t{8} * ws->bytes_left * cReciprocals[pair] >> 32)));
    // The places that the list has already are written over: a list that a walk fills again and again is then seldom
    // grown, and never cleared before its points are written.
    if (points->size() < first + room) points->resize(first + room);
    scposn_type* const begin = points->data() + first;
    scposn_type* const end = begin + room;
    scposn_type* out = begin;
    std::int32_t curLat = ws->cur_lat, curLon = ws->cur_lon;
    std::int32_t const startLon = ws->start_lon;
    std::int32_t north = ws->start_lat, south = ws->start_lat, east = 0, west = 0;  // Longitudes from the start.
    for (;;) {
        *out++ = {curLat, curLon};
        if (out == end) break;
        if (reg.count < most) {
            reg.TopUp();
            if (reg.count < most) [[unlikely]]
                reg.TopUpExactly();
        }
        auto const rawLon = static_cast<std::uint32_t>(reg.bits & lon.mask);
        auto const rawLat = static_cast<std::uint32_t>((reg.bits >> lon.width) & lat.mask);
        if (rawLon == lon.escape || rawLat == lat.escape) {  // Beyond `count` only the stream's bits, or 0.
            points->resize(first);
            return cNotWhole;
        }
        // Short of a whole point the register holds the rest of the stream, and 0 above it: does the point fit?
        if (reg.count < most) [[unlikely]] {
            std::uint32_t need = pair + (HasData ? (presence ? 1u : dataWidth) : 0u);
            if (HasData && presence && reg.count >= need && (reg.bits >> pair & 1)) need += dataWidth;
            if (reg.count < need) break;
        }
        reg.bits >>= pair;
        reg.count -= pair;
        std::uint32_t value = 0;
        if (HasData && (!presence || reg.Take(1))) value = reg.Take(dataWidth);
        std::int32_t nextLat = Add(curLat, static_cast<std::int32_t>(((rawLat ^ lat.flip) - lat.flip) << shift));
        std::int32_t boxLat = nextLat;
        if (HasData) {
            nextLat = boxLat = static_cast<std::int32_t>(static_cast<std::uint32_t>(nextLat) & ~0xFFu);
            if (keep) nextLat = static_cast<std::int32_t>(static_cast<std::uint32_t>(nextLat) | value);
        }
        curLat = nextLat;
        curLon = Add(curLon, static_cast<std::int32_t>(((rawLon ^ lon.flip) - lon.flip) << shift));
        north = std::max(north, boxLat);
        south = std::min(south, boxLat);
        std::int32_t const fromStart = Sub(curLon, startLon);
        east = std::max(east, fromStart);
        west = std::min(west, fromStart);
    }
    auto const count = static_cast<std::uint32_t>(out - begin);
    points->resize(first + count);
    ws->cur_lat = curLat;
    ws->cur_lon = curLon;
    ws->bbox = {north, Add(startLon, east), south, Add(startLon, west)};
    return static_cast<int>(count);
}

// A main stream that the bytes in hand hold whole, decoded without the reader, in the work space of MDB_Deltas.h or
// in its fields that mdb::WholeStream_t has: the headers as ReadHeaders and ReadDataHeader read them, and the start
// point's data, from a register that holds them all (8 + 2 + 2 + 5 + 9 bits at most), then the points: their count,
// an int rather than an optional, whose bytes the caller would read whole just after they were stored one by one.
// The points go from `first` on in the list. It declines (cNotWhole, the list's first `first` points as they were, any
// after them not to be relied on) a stream shorter than its headers may be or one with an escape, which the reader's
// path then decodes; what it answers is what that path answers.
template <class Space>
int UnpackInHand(Space* ws, InHand_t& reg, std::vector<scposn_type>* points, std::size_t first) {
    constexpr std::uint32_t cHeaderBytes = 4;
    constexpr std::uint32_t cMostBytes = 1u << 28;
    if (ws->bytes_left < cHeaderBytes || ws->bytes_left >= cMostBytes) return cNotWhole;
    reg.TopUp();
    ws->cur_lat = ws->start_lat;
    ws->cur_lon = ws->start_lon;
    ws->data_present = 0;
    std::uint32_t const widths = reg.Take(8);
    auto const signHeader = [&](std::uint32_t field) {
        if (reg.Take(1) == 0) return field + 1;
        return field | cUniformSign | (reg.Take(1) ? cNegative : 0);
    };
    ws->lon_field = signHeader(FieldDescriptor(cBaseWidths[widths & 0xF]));
    ws->lat_field = signHeader(FieldDescriptor(cBaseWidths[widths >> 4]));
    ws->data_desc = 0;
    if (ws->flags & MDB_DLTS_DATA_ANNOUNCED) {
        if (reg.Take(1)) {
            std::uint32_t const v = reg.Take(4);
            ws->data_desc = static_cast<std::uint8_t>(((v >> 1) + 1) << 4 | (v & 1 ? cPresenceBit : 0));
        }
    } else if (ws->flags & MDB_DLTS_DATA_BIT) {
        ws->data_desc = 1 << 4;
    }
    if (ws->data_desc && (ws->flags & MDB_DLTS_KEEP_DATA)) ws->data_desc |= cKeepData;
    if ((ws->data_desc >> 4) == 0) return InHandPoints<false>(ws, reg, points, first);
    ws->data_present = 1;
    std::uint32_t value = 0;
    if (!(ws->data_desc & cPresenceBit) || reg.Take(1)) value = reg.Take(ws->data_desc >> 4);
    if (ws->data_desc & cKeepData) ws->cur_lat = Add(ws->cur_lat, static_cast<std::int32_t>(value));
    return InHandPoints<true>(ws, reg, points, first);
}

// A primed stream whose bytes in hand hold it whole.
int UnpackPrimed(MDB_unpck_dlts_ws_type* ws, std::vector<scposn_type>* points) {
    mdb_dlts_bits_type& state = ws->bits;
    if (!state.primed || state.next == nullptr ||
        state.end - state.next < static_cast<std::ptrdiff_t>(ws->bytes_left)) {
        return cNotWhole;
    }
    InHand_t reg(state.next, ws->bytes_left);
    int const unpacked = UnpackInHand(ws, reg, points, points->size());
    if (unpacked != cNotWhole) reg.Save(state, ws->bytes_left);
    return unpacked;
}

std::uint16_t UnpackRefinement(MDB_unpck_dlts_ws_type* ws, Bits_t& bits, std::vector<scposn_type>* points,
                               std::uint16_t count) {
    std::uint32_t const shift = (32u - ws->resolution_bits) % 32;
    if (!ReadHeaders(bits, ws)) return 0;
    std::size_t const limit = std::min<std::size_t>(count, points->size());
    Field_t const lonField(ws->lon_field), latField(ws->lat_field);
    std::uint16_t refined = 0;
    for (std::size_t i = 0; i < limit; ++i) {
        std::int32_t dlon = 0, dlat = 0;
        if (!GetDelta(bits, lonField, shift, dlon) || !GetDelta(bits, latField, shift, dlat)) break;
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
    if (!refine && count != 0) {
        if (int const unpacked = UnpackPrimed(ws, points); unpacked != cNotWhole) {
            return static_cast<std::uint16_t>(unpacked);
        }
    }
    Bits_t bits(ws->bits, ws->wa->rgn.file, ws->bytes_left);
    std::uint16_t const unpacked = refine       ? UnpackRefinement(ws, bits, points, count)
                                   : count != 0 ? UnpackMain<true>(ws, bits, points)
                                                : UnpackMain<false>(ws, bits, points);
    bits.Save();
    return unpacked;
}

int mdb::UnpackWholeStream(WholeStream_t& stream, std::uint8_t const* bytes, std::vector<scposn_type>& points) {
    InHand_t reg(bytes, stream.bytes_left);
    int const unpacked = UnpackInHand(&stream, reg, &points, 0);
    if (unpacked == cNotWhole) points.clear();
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
