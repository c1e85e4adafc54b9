/*
 * Encodes house number ranges, with their postcodes, cities, zones and label masks, into packed
 * byte blocks. RangeEncoder_t writes the number ranges as bit items, each coded against the state
 * the previous range left; ListItems does the same bytewise for left and right value pairs.
 * Format1AddressBytes and Format2AddressBytes combine these streams in two layouts. Both reserve a
 * flags slot first, collect flags while appending the parts, and patch the slot at the end, so the
 * order of the appends is part of the format.
 */
#include "Test_AddressWriter.h"

#include <algorithm>
#include <stdexcept>

#include "Test_MapBytes.h"

namespace test {
namespace {

// A field of a range stream: `width` bits, one more in two's complement.
struct Field_t {
    // Sign excluded: in mode 2, Bits() adds one for it. Widths of up to 31 are used here.
    int width = 0;
    std::uint8_t mode = 0;  // 0 unsigned, 1 negated magnitude, 2 two's complement.

    int Bits() const { return width + (mode == 2 ? 1 : 0); }
    // For width 5 the ranges are 0 to 31 in mode 0, -31 to 0 in mode 1 and -32 to 31 in mode 2,
    // the last taking 6 bits. The 64-bit `top` keeps width 31 from overflowing.
    bool Fits(std::int64_t v) const {
        std::int64_t const top = std::int64_t{1} << width;
        switch (mode) {
            case 0: return v >= 0 && v < top;
            case 1: return v <= 0 && -v < top;
            default: return v >= -top && v < top;
        }
    }
};

// The narrowest width in [low, high] at which every value fits `mode`; `low` when none does.
int Narrowest(std::vector<std::int64_t> const& values, std::uint8_t mode, int low, int high) {
    // With an empty list the first width passes at once, so a stream without such fields gets
    // `low`. The values 3 and 40 in mode 0 from 5 upwards give 6, as 40 needs more than 31.
    for (int w = low; w <= high; ++w) {
        Field_t const f{w, mode};
        if (std::all_of(values.begin(), values.end(), [&](std::int64_t v) { return f.Fits(v); })) return w;
    }
    // The result alone does not tell a fit from a failure, so Emit tests the values again with
    // Fits.
    return low;
}

// Counts the bits up to the highest one set: 0 gives 0, 5 gives 3, 300 gives 9.
int BitLength(std::uint32_t v) {
    int n = 0;
    for (; v != 0; v >>= 1) ++n;
    return n;
}

// Parity 0 marks a side without numbers. Item then codes the range from the other side alone.
bool Numbered(AddressSide_t const& s) {
    return s.parity != 0;
}

// The stored length of a side: its last number one step beyond, towards the end.
std::int32_t StoredLength(AddressSide_t const& s) {
    // 10 to 20 gives 11, 20 to 10 gives -11, and a single number gives 0. Lengths of 1 and -1 do
    // not arise, so 0 is unambiguous.
    if (s.last == s.first) return 0;
    return s.last > s.first ? s.last - s.first + 1 : s.last - s.first - 1;
}

// One item's pieces: raw bits, or a start or length field written by the field code in force.
struct Piece_t {
    // Start and Length carry plain values because their widths are unknown in the first pass, and
    // an item may change them in the second.
    enum Kind_t { Raw, Start, Length, Range } kind;  // Range: the range item starts here.
    std::uint32_t bits = 0;
    int count = 0;
    std::int64_t value = 0;
};

// Keeps the running number, length, parity, format and mask that the next range is coded against.
// An item's first three bits tell its type: odd for a range, 0 or 4 for parities, 2 for a width
// change and 6 for skipped groups.
class RangeEncoder_t {
public:
    RangeEncoder_t(bool aux, RangeCoding_t const& coding, bool side, int w, int labels, std::uint8_t mask)
        : mAux(aux), mCoding(coding), mW(w), mLabels(labels), mMask(mask) {
        // The parities assumed before the first range depend on `side`: 1 and 2 when it is true, 2
        // and 1 otherwise. A first range with just these parities needs no parity item in the main
        // stream.
        mParStart = {static_cast<std::uint8_t>(side ? 1 : 2), static_cast<std::uint8_t>(side ? 2 : 1)};
    }

    // Plans every range to learn the fields, then writes the descriptor and the items.
    Bytes_t Write(std::vector<std::vector<AddressRange_t>> const& groups) {
        std::vector<std::int64_t> starts, lengths;
        std::int32_t const initial = Initial(groups);
        // The values of start and length do not depend on the field widths, so this pass can run
        // before the widths are chosen.
        Run(groups, initial, nullptr, &starts, &lengths);
        // The main descriptor stores each width less its lower bound in four bits, hence 5 to 20
        // and 2 to 17. The aux descriptor has five bits for the plain width, hence 0 to 31.
        int const lowStart = mAux ? 0 : 5, highStart = mAux ? 31 : 20;
        int const lowLength = mAux ? 0 : 2, highLength = mAux ? 31 : 17;
        // A width of 0 in the coding asks for the narrowest one that holds the collected values. A
        // given width is taken as it is and must lie within the bounds above; values it cannot
        // hold get a width change in Emit.
        mStart = {
            mCoding.startWidth != 0 ? mCoding.startWidth : Narrowest(starts, mCoding.startMode, lowStart, highStart),
            mCoding.startMode};
        mLength = {mCoding.lengthWidth != 0 ? mCoding.lengthWidth
                                            : Narrowest(lengths, mCoding.lengthMode, lowLength, highLength),
                   mCoding.lengthMode};
        LsbBitWriter_t out;
        Descriptor(out, initial);
        // Run resets the running state, so this pass builds the same pieces as the first one.
        Run(groups, initial, &out, nullptr, nullptr);
        return out.Bytes();
    }

private:
    // Takes the first number of the first numbered side, so that the first start difference is
    // usually 0 and costs no field. Negative numbers become 0, because the descriptor stores the
    // value unsigned.
    static std::int32_t Initial(std::vector<std::vector<AddressRange_t>> const& groups) {
        for (auto const& group : groups) {
            for (AddressRange_t const& r : group) {
                for (AddressSide_t const& s : r.sides) {
                    if (Numbered(s)) return std::max(0, s.first);
                }
            }
        }
        return 0;
    }

    // Writes the field descriptor followed by the initial number. `part` holds either the low bits
    // of that number or the count of bits that follow.
    void Descriptor(LsbBitWriter_t& out, std::int32_t initial) const {
        auto const value = static_cast<std::uint32_t>(initial);
        int const partBits = mAux ? 5 : 4;
        std::uint32_t part = 0;
        bool const wide = mCoding.wideInitial;
        if (wide) {
            // With the wide form, 300 in a main stream puts its low four bits, 12, here and the
            // remaining 18 into mW - 4 bits behind the descriptor.
            part = value & ((1u << partBits) - 1);
        } else if (mAux) {
            part = static_cast<std::uint32_t>(BitLength(value));
        } else {
            // 300 has 9 bits, so part is 4 and the number follows in 4 + 5 bits. Numbers below 32
            // give 0 and still take five bits. Four bits for part limit this form to 20-bit
            // numbers.
            part = static_cast<std::uint32_t>(std::max(0, BitLength(value) - 5));
            if (part > 15) throw std::out_of_range("initial number");
        }
        if (mAux) {
            // From the lowest bit: start mode 2 bits, start width 5, length mode 2, length width
            // 5, wide flag 1, part 5. The main layout below differs in having four bits for each
            // width and for part.
            out.Put(mStart.mode | static_cast<std::uint32_t>(mStart.width) << 2 | std::uint32_t{mLength.mode} << 7 |
                        static_cast<std::uint32_t>(mLength.width) << 9 | (wide ? 1u : 0u) << 14 | part << 15,
                    20);
        } else {
            out.Put(mStart.mode | static_cast<std::uint32_t>(mStart.width - 5) << 2 | std::uint32_t{mLength.mode} << 6 |
                        static_cast<std::uint32_t>(mLength.width - 2) << 8 | (wide ? 1u : 0u) << 12 | part << 13,
                    17);
        }
        if (wide) {
            out.Put(value >> partBits, mW - partBits);
        } else {
            out.Put(value, static_cast<int>(mAux ? part : part + 5));
        }
    }

    // Walks the groups: with `out` writing them, otherwise collecting the fields into `starts` and `lengths`.
    void Run(std::vector<std::vector<AddressRange_t>> const& groups, std::int32_t initial, LsbBitWriter_t* out,
             std::vector<std::int64_t>* starts, std::vector<std::int64_t>* lengths) {
        // Everything Item compares against is reset here. A member left out would let the second
        // pass start from the end of the first and write other items than those measured.
        mCur = {initial, initial};
        mLen = {0, 0};
        mPar = mParStart;
        mFormat = {0, 0};
        // Makes the first aux range state its mask, whatever the initial one is.
        mMaskKnown = false;
        mMaskNow = mMask;
        std::uint32_t skipped = 0;
        // Skips are held back until a group with content or the end is reached, so that neighbours
        // share an item. An item covers at most 1024 groups; 1500 become 1024 and 476.
        auto const flushSkips = [&] {
            for (; skipped > 0;) {
                std::uint32_t const k = std::min<std::uint32_t>(skipped, 1024);
                if (out) Skip(*out, k);
                skipped -= k;
            }
        };
        for (auto const& group : groups) {
            // In the main stream a range without numbers on either side counts as skipped. In the
            // aux stream just a group without ranges does.
            bool const empty = group.empty() || (!mAux && !Numbered(group[0].sides[0]) && !Numbered(group[0].sides[1]));
            if (empty) {
                ++skipped;
                continue;
            }
            flushSkips();
            for (std::size_t i = 0; i < group.size(); ++i) {
                std::vector<Piece_t> pieces = Item(group[i], i + 1 == group.size());
                for (Piece_t const& p : pieces) {
                    if (p.kind == Piece_t::Start && starts) starts->push_back(p.value);
                    if (p.kind == Piece_t::Length && lengths) lengths->push_back(p.value);
                }
                if (out) Emit(*out, pieces);
            }
        }
        // Groups skipped at the very end have no following range to flush them.
        flushSkips();
    }

    // The count is stored less one, with a low bit telling whether five high bits follow. For k =
    // 40, c is 39: 15 goes into six bits (7 shifted up, plus the flag), then 1 into five bits.
    static void Skip(LsbBitWriter_t& out, std::uint32_t k) {
        std::uint32_t const c = k - 1;
        out.Put(6, 3);
        if (c < 32) {
            out.Put(c << 1, 6);
        } else {
            out.Put(1 | (c & 31) << 1, 6);
            out.Put(c >> 5, 5);
        }
    }

    // The pieces of one range: a parity item when parities, formats or the mask change, then the range item.
    std::vector<Piece_t> Item(AddressRange_t const& r, bool lastOfGroup) {
        // Turns the range into differences from the running state and advances that state, so
        // ranges must pass through here once per run and in stream order.
        std::vector<Piece_t> pieces;
        auto const raw = [&](std::uint32_t bits, int count) { pieces.push_back({Piece_t::Raw, bits, count, 0}); };
        auto const start = [&](std::int64_t v) { pieces.push_back({Piece_t::Start, 0, 0, v}); };
        auto const length = [&](std::int64_t v) { pieces.push_back({Piece_t::Length, 0, 0, v}); };
        std::array<std::uint8_t, 2> const par = {r.sides[0].parity, r.sides[1].parity};
        std::array<std::uint8_t, 2> const format = {r.sides[0].format, r.sides[1].format};
        bool const maskChange = mAux && (!mMaskKnown || r.mask != mMaskNow);
        bool const formatChange = mAux && format != mFormat;
        if (par != mPar || maskChange || formatChange) {
            // The two low zero bits mark the item, with the parities in bits 2-3 and 4-5. Parities
            // 1 and 2 give 36, written as 4 and 4.
            std::uint32_t const x = std::uint32_t{par[0]} << 2 | std::uint32_t{par[1]} << 4;
            raw(x & 7, 3);
            raw(x >> 3, 3);
            if (mAux) {
                // Three flags tell which of the two formats and the mask follow, so unchanged ones
                // cost no more than their flag bit.
                std::uint32_t const p =
                    (format[0] != mFormat[0] ? 1u : 0u) | (format[1] != mFormat[1] ? 2u : 0u) | (maskChange ? 4u : 0u);
                raw(p, 3);
                if (p & 1) raw(format[0], 8);
                if (p & 2) raw(format[1], 8);
                if (p & 4) raw(r.mask, mLabels);
                mFormat = format, mMaskNow = r.mask, mMaskKnown = true;
            }
            mPar = par;
        }
        // Marks the spot where Emit inserts width changes, which must come after the parity item
        // and before the first bit of the range.
        pieces.push_back({Piece_t::Range});
        std::array<std::int32_t, 2> const lo = {r.sides[0].first, r.sides[1].first};
        std::array<std::int32_t, 2> const n = {StoredLength(r.sides[0]), StoredLength(r.sides[1])};
        // One numbered side. The flag bits here mean something else than those for two sides, so
        // the parity item has to come first whenever the parities change.
        if (par[0] == 0 || par[1] == 0) {
            int const k = par[0] != 0 ? 0 : 1;
            // The other side takes over the numbered side's state, which is why mCur[0] and
            // mLen[0] serve below whichever side k is.
            mCur[1 - k] = mCur[k], mLen[1 - k] = mLen[k];
            std::int64_t const s = std::int64_t{lo[k]} - mCur[0];
            bool const sameLength = n[k] == mLen[0];
            // After 1 to 9 the running number is 10 and the length 9. A range 11 to 19 then has s
            // = 1 and the same length, so the bits are 5 and the start field 1, with no length
            // field.
            raw(1 | (s == 0 ? 2u : 0u) | (sameLength ? 4u : 0u), 3);
            if (s != 0) start(s);
            if (!sameLength) length(n[k]);
            // Both sides advance together, so a later range with numbers on both sides is measured
            // from here on each of them.
            mCur = {lo[k] + n[k], lo[k] + n[k]};
            mLen = {n[k], n[k]};
        } else if (lo[0] == lo[1]) {
            // The sides share a start: side 2 takes side 1's running number.
            std::int64_t const s1 = std::int64_t{lo[0]} - mCur[0];
            bool const x4 = s1 == 0, x5 = n[0] == mLen[0];
            // x3 means side 2 needs no length field: it equals side 1's new length, or both sides
            // repeat their own. After lengths 9 and 11, a pair 5 and 5 writes one length, and 9
            // and 11 again writes none.
            bool const x3 = (!x5 && n[1] == n[0]) || (x5 && n[1] == mLen[1]);
            // With two numbered sides, bit 1 of the first three says that the start is shared. The
            // branch for different starts leaves it clear.
            raw(7, 3);
            raw((x3 ? 1u : 0u) | (x4 ? 2u : 0u) | (x5 ? 4u : 0u), 3);
            if (!x4) start(s1);
            if (!x5) length(n[0]);
            bool implied = x3;
            if (!x3) {
                // Side 2 may still repeat its own previous length while side 1 changes to another
                // one. One extra bit covers that case.
                implied = n[1] == mLen[1];
                raw(implied ? 1 : 0, 1);
            }
            if (!implied) length(n[1]);
            Advance(lo, n);
        } else {
            // With different starts each side is measured from its own running number.
            std::int64_t const s1 = std::int64_t{lo[0]} - mCur[0], s2 = std::int64_t{lo[1]} - mCur[1];
            bool const x4 = s1 == 0, x5 = n[0] == mLen[0];
            bool const x3 = (!x5 && n[1] == n[0]) || (x5 && n[1] == mLen[1]);
            raw(1 | (x3 ? 4u : 0u), 3);
            raw((x4 ? 1u : 0u) | (x5 ? 2u : 0u), 2);
            if (!x4) start(s1);
            if (!x5) length(n[0]);
            bool const noStart = s2 == 0;
            bool implied = x3;
            if (x3) {
                // When x3 has settled side 2's length, one bit for its start is enough. Otherwise
                // a second bit says whether the length repeats.
                raw(noStart ? 1 : 0, 1);
            } else {
                implied = n[1] == mLen[1];
                raw((noStart ? 1u : 0u) | (implied ? 2u : 0u), 2);
            }
            if (!noStart) start(s2);
            if (!implied) length(n[1]);
            Advance(lo, n);
        }
        // Aux groups can hold several ranges, so each range says whether it closes its group. Main
        // groups hold one range and need no such bit.
        if (mAux) raw(lastOfGroup ? 1 : 0, 1);
        return pieces;
    }

    // First plus stored length is one step past the last number: 1 to 9 leaves 10, 20 to 10 leaves
    // 9. A single number has length 0 and leaves the number itself.
    void Advance(std::array<std::int32_t, 2> const& lo, std::array<std::int32_t, 2> const& n) {
        mCur = {lo[0] + n[0], lo[1] + n[1]};
        mLen = n;
    }

    // Writes an item's pieces, behind width changes for fields that do not fit the descriptor.
    void Emit(LsbBitWriter_t& out, std::vector<Piece_t> const& pieces) const {
        // Widths are settled for the item as a whole, so its start values, and likewise its
        // lengths, are gathered before a bit is written.
        std::vector<std::int64_t> starts, lengths;
        for (Piece_t const& p : pieces) {
            if (p.kind == Piece_t::Start) starts.push_back(p.value);
            if (p.kind == Piece_t::Length) lengths.push_back(p.value);
        }
        // Returns the field to use for this item and writes a width change if the descriptor's
        // field is too small. mStart and mLength stay as they are, so the next item begins from
        // the descriptor again.
        auto const change = [&](std::vector<std::int64_t> const& values, Field_t const& current, bool isLength) {
            bool const fits =
                std::all_of(values.begin(), values.end(), [&](std::int64_t v) { return current.Fits(v); });
            if (fits) return current;
            int const low = mAux ? 0 : isLength ? 2 : 5;
            int const high = mAux ? 31 : isLength ? 17 : 20;
            // The change uses two's complement, which takes either sign. A start of -3 against an
            // unsigned main field gives width 5, code 0 and x = 34, written as 2 and then 4.
            Field_t const wider{Narrowest(values, 2, low, high), 2};
            // Narrowest returns the lower bound even when no width fits, so the result is tested
            // before use.
            if (!std::all_of(values.begin(), values.end(), [&](std::int64_t v) { return wider.Fits(v); }))
                throw std::out_of_range("range field too wide");
            std::uint32_t const code = static_cast<std::uint32_t>(wider.width - low);
            std::uint32_t const x = 2 | (isLength ? 8u : 0u) | 2u << 4 | code << 6;
            out.Put(x & 7, 3);
            out.Put(x >> 3, mAux ? 8 : 7);
            return wider;
        };
        // Width changes go behind the parity item, right before the range item.
        std::size_t first = 0;
        while (pieces[first].kind != Piece_t::Range) ++first;
        for (std::size_t i = 0; i < first; ++i) out.Put(pieces[i].bits, pieces[i].count);
        // The start change goes out before the length change. An item without a start or length
        // has an empty list, which fits, so nothing is written for it.
        Field_t const start = change(starts, mStart, false);
        Field_t const length = change(lengths, mLength, true);
        for (std::size_t i = first; i < pieces.size(); ++i) {
            Piece_t const& p = pieces[i];
            if (p.kind == Piece_t::Range) continue;
            if (p.kind == Piece_t::Raw) {
                out.Put(p.bits, p.count);
                continue;
            }
            Field_t const& f = p.kind == Piece_t::Start ? start : length;
            // Mode 1 stores the magnitude. In the other modes the low bits of the value are kept,
            // so -3 in a 6-bit field becomes 61.
            std::uint32_t const stored =
                f.mode == 1 ? static_cast<std::uint32_t>(-p.value) : static_cast<std::uint32_t>(p.value);
            int const bits = f.Bits();
            // A shift by 32 is undefined for a 32-bit value, hence the separate case for width 31
            // in mode 2. Width 0 in modes 0 and 1 can hold just the value 0 and takes no bits.
            if (bits > 0) out.Put(bits >= 32 ? stored : stored & ((1u << bits) - 1), bits);
        }
    }

    bool mAux;
    RangeCoding_t mCoding;
    int mW;
    int mLabels;
    std::uint8_t mMask;
    // The descriptor's fields, set by Write between the two passes and read by Descriptor and
    // Emit.
    Field_t mStart, mLength;
    // Per side, the number one step past the previous range and that range's stored length.
    std::array<std::int32_t, 2> mCur{}, mLen{};
    std::array<std::uint8_t, 2> mPar{}, mParStart{};
    std::array<std::uint8_t, 2> mFormat{};
    bool mMaskKnown = false;
    std::uint8_t mMaskNow = 0;
};

Bytes_t Encode(bool aux, std::vector<std::vector<AddressRange_t>> const& groups, RangeCoding_t const& coding, bool side,
               int w, int labels, std::uint8_t mask) {
    return RangeEncoder_t(aux, coding, side, w, labels, mask).Write(groups);
}

// 255 entries take one byte, 256 take two and 65536 take three, which is the most this layout
// uses.
int Format1Width(std::uint32_t count) {
    return count > 65535 ? 3 : count >= 256 ? 2 : 1;
}

// Whole bytes for the count's bit length, at least one. Unlike Format1Width it goes on to four
// bytes from 16777216 entries.
int Format2Width(std::uint32_t count) {
    return (std::max(1, BitLength(count)) + 7) / 8;
}

// `shift` is the room for the flag bits below the city. With shift 3, 32 cities give 256 and fit
// one byte, as the highest value is 255; 33 cities need two.
int ZoneWidth(std::uint32_t cities, int shift) {
    std::uint64_t const top = std::uint64_t{cities} << shift;
    return top > 65536 ? 3 : top > 256 ? 2 : 1;
}

// True for an empty list as well.
bool AllNone(std::vector<AddressPair_t> const& pairs) {
    return std::all_of(pairs.begin(), pairs.end(), [](AddressPair_t const& p) { return p == AddressPair_t{-1, -1}; });
}

// The same value on both sides for every range.
std::optional<std::int32_t> SingleValue(std::vector<AddressPair_t> const& pairs) {
    // None on the first pair rules out a single value, so a result, when present, is not -1.
    if (pairs.empty() || pairs[0].first == -1 || pairs[0].first != pairs[0].second) return std::nullopt;
    for (AddressPair_t const& p : pairs) {
        if (p != pairs[0]) return std::nullopt;
    }
    return pairs[0].first;
}

// A zone's descriptor and its single value or list.
Bytes_t ZoneBytes(AddressZone_t const& zone, std::uint32_t cities) {
    ByteWriter_t out;
    std::optional<std::int32_t> const single = SingleValue(zone.cities);
    if (zone.single) {
        // The city is stored less one, so it must be at least 1.
        if (!single || *single < 1) throw std::invalid_argument("a single zone value needs one city on both sides");
        int const width = ZoneWidth(cities, 3);
        auto const v = static_cast<std::uint32_t>(*single - 1);
        // Bits 0-1 hold the level and a clear bit 2 tells a single value from a list, so the level
        // must stay below 4. City 100 of 100 at level 1 gives v = 99 and the bytes 25 and 3.
        out.U8(zone.level | (v & 31) << 3);
        if (width >= 2) out.U8((v >> 5) & 0xFF);
        if (width == 3) out.U8((v >> 13) & 0xFF);
        return out.Bytes();
    }
    std::vector<AddressPair_t> values = zone.cities;
    if (zone.shifted) {
        for (AddressPair_t& p : values) {
            for (std::int32_t* v : {&p.first, &p.second}) {
                // Each city carries the level in its low two bits: city 5 at level 2 becomes 22.
                // None stays -1, since ListItems recognizes it by that value.
                if (*v != -1) *v = *v << 2 | zone.level;
            }
        }
    }
    Bytes_t const items = ListItems(values, ZoneWidth(cities, zone.shifted ? 2 : 0));
    auto const length = static_cast<std::uint32_t>(items.size());
    // Without this the length less one would wrap around below.
    if (length == 0) throw std::invalid_argument("an empty zone list");
    std::uint32_t const l = length - 1;
    // Up to 16 bytes fit a one-byte descriptor: 10 bytes at level 1 give 149. The shifted form
    // exists just in the two-byte descriptor.
    if (!zone.shifted && length <= 16) {
        out.U8(zone.level | 4u | l << 4);
    } else {
        if ((l >> 3) > 255) throw std::out_of_range("zone list too long");
        // The length less one is split into three bits here and eight in the next byte, so a list
        // can take 2048 bytes. An unshifted one of 20 bytes at level 1 gives 109 and 2.
        out.U8(zone.level | (zone.shifted ? 0x1Cu : 0x0Cu) | (l & 7) << 5).U8(l >> 3);
    }
    out.Append(items);
    return out.Bytes();
}

// One group per range lets the main stream skip a range without numbers like an empty aux group.
std::vector<std::vector<AddressRange_t>> Groups(std::vector<AddressRange_t> const& ranges) {
    std::vector<std::vector<AddressRange_t>> groups;
    for (AddressRange_t const& r : ranges) groups.push_back({r});
    return groups;
}

}  // namespace

Bytes_t MainRangeStream(std::vector<AddressRange_t> const& ranges, RangeCoding_t const& coding, bool side, int w) {
    // Label count and mask are 0 because masks are written in the aux stream alone.
    return Encode(false, Groups(ranges), coding, side, w, 0, 0);
}

Bytes_t AuxRangeStream(std::vector<std::vector<AddressRange_t>> const& groups, RangeCoding_t const& coding, bool side,
                       int w, int labels, std::uint8_t initialMask) {
    return Encode(true, groups, coding, side, w, labels, initialMask);
}

// Codes runs of equal pairs, each as a kind with the values that differ from the pair before.
// `previous` is what the first run is compared with.
Bytes_t ListItems(std::vector<AddressPair_t> const& pairs, int width, AddressPair_t previous) {
    ByteWriter_t out;
    for (std::size_t i = 0; i < pairs.size();) {
        std::size_t run = 1;
        while (i + run < pairs.size() && pairs[i + run] == pairs[i] && run < 1024) ++run;
        auto const [a, b] = pairs[i];
        std::uint32_t kind = 0;
        std::vector<std::int32_t> values;
        // Tested before equality, as two nones are equal too and would otherwise write -1 as a
        // value.
        if (a == -1 && b == -1) {
            kind = 4;
        } else if (a == b) {
            kind = 0, values = {a};
        } else if (b == previous.second) {
            // One side is unchanged, so just the other is written, or nothing if it becomes none.
            // After 5 and 5, the pair 7 and 5 is kind 1 with the value 7.
            kind = a == -1 ? 5 : 1;
            if (a != -1) values = {a};
        } else if (a == previous.first) {
            kind = b == -1 ? 6 : 2;
            if (b != -1) values = {b};
        } else if (a != -1 && b != -1) {
            kind = 3, values = {a, b};
        } else {
            throw std::invalid_argument("no list item changes one side to none and the other to a new value");
        }
        auto const r = static_cast<std::uint32_t>(run - 1);
        if (r < 32) {
            out.U8(r | kind << 5);
        } else {
            // Kind 7 is no real kind and marks a run above 32, whose true kind moves to a second
            // byte. A run of 100 has r = 99, giving 227 and then 3 with the kind above it. Ten
            // bits limit a run to 1024.
            out.U8((r & 31) | 7u << 5).U8((r >> 5) | kind << 5);
        }
        for (std::int32_t v : values) out.Uint(static_cast<std::uint32_t>(v), width);
        previous = pairs[i];
        i += run;
    }
    return out.Bytes();
}

Bytes_t LabelMaskStream(std::vector<std::uint8_t> const& masks, int labels) {
    // Runs of equal masks; the masks of up to 24 / labels runs share one held value, the later ones shifted out.
    std::vector<std::pair<std::uint8_t, std::uint32_t>> runs;
    for (std::uint8_t m : masks) {
        // A run is cut at 64 because its length less one shares a byte with the two-bit byte
        // count.
        if (!runs.empty() && runs.back().first == m && runs.back().second < 64) {
            ++runs.back().second;
        } else {
            runs.push_back({m, 1});
        }
    }
    ByteWriter_t out;
    // No labels would divide by zero. Four labels put six runs into one value, eight labels three.
    int const perValue = labels == 0 ? 1 : std::max(1, 24 / labels);
    for (std::size_t i = 0; i < runs.size();) {
        std::size_t const n = std::min<std::size_t>(runs.size() - i, static_cast<std::size_t>(perValue));
        std::uint32_t held = 0;
        // The first run takes the lowest bits. A mask has to fit into `labels` bits, or it would
        // reach into the next run's.
        for (std::size_t k = 0; k < n; ++k) held |= std::uint32_t{runs[i + k].first} << (labels * k);
        int const bytes = held < 0x100 ? 1 : held < 0x10000 ? 2 : 3;
        // With four labels, the masks 3, 3, 5 give a held value of 0x53, so the bytes are 65, 0x53
        // and 0: two of mask 3, then one of mask 5.
        out.U8((runs[i].second - 1) | static_cast<std::uint32_t>(bytes) << 6).Uint(held, bytes);
        for (std::size_t k = 1; k < n; ++k) out.U8(runs[i + k].second - 1);
        i += n;
    }
    return out.Bytes();
}

Format1Address_t Format1AddressBytes(NetAddress_t const& a, AddressTables_t const& tables, int labels) {
    // The count less one fills the low ten bits of the flags, directly below the postcode code at
    // bit 10.
    if (a.ranges.empty() || a.ranges.size() > 1024) throw std::invalid_argument("1 to 1024 ranges");
    if (a.zones.size() > 3) throw std::invalid_argument("format 1 holds 3 zone lists");
    Format1Address_t result;
    ByteWriter_t lead;
    std::size_t const flagsAt = lead.Slot(2);
    std::uint32_t flags = static_cast<std::uint32_t>(a.ranges.size() - 1);
    // Appends one pair list and puts its code into the flags: 0 or 1 for a list with a length of
    // one or two bytes, 2 for a single value, 3 for nothing stored.
    auto const list = [&](std::vector<AddressPair_t> const& pairs, std::uint32_t count, int shift) {
        int const width = Format1Width(count);
        std::uint32_t code = 3;
        if (pairs.empty() || AllNone(pairs)) {
            code = 3;
        } else if (std::optional<std::int32_t> const v = SingleValue(pairs)) {
            code = 2;
            lead.Uint(static_cast<std::uint32_t>(*v), width);
        } else {
            Bytes_t const items = ListItems(pairs, width);
            code = items.size() < 256 ? 0 : 1;
            lead.Uint(static_cast<std::uint32_t>(items.size()), static_cast<int>(code) + 1).Append(items);
        }
        flags |= code << shift;
    };
    list(a.postcodes, tables.postcodes, 10);
    list(a.cities, tables.cities, 12);
    Bytes_t const stream = MainRangeStream(a.ranges, a.mainCoding, a.side, tables.w);
    // Flag bit 14 chooses between one and two length bytes, and there is no longer form.
    if (stream.size() > 0xFFFF) throw std::out_of_range("main stream too long");
    std::uint32_t const code = stream.size() < 256 ? 0 : 1;
    lead.Uint(static_cast<std::uint32_t>(stream.size()), static_cast<int>(code) + 1).Append(stream);
    flags |= code << 14;
    lead.Patch(flagsAt, flags, 2);
    result.lead = lead.Bytes();

    ByteWriter_t tail;
    // The tail has a fixed order: zones, aux block, mask stream. Nothing in it names the parts;
    // routingBits and maskNibble tell which are present.
    for (AddressZone_t const& zone : a.zones) tail.Append(ZoneBytes(zone, tables.cities));
    if (!a.aux.empty()) {
        Bytes_t const aux = AuxRangeStream(a.aux, a.auxCoding, a.side, tables.w, labels, 15);
        bool const wide = aux.size() > 255;
        ByteWriter_t block;
        block.U8(1 | (wide ? 2u : 0u)).Uint(static_cast<std::uint32_t>(aux.size()), wide ? 2 : 1).Append(aux);
        tail.Append(Vs(static_cast<std::uint32_t>(block.Size()))).Append(block.Bytes());
    }
    // Bits 0-1 count the zones, hence the limit of 3, and bit 2 says that an aux block follows.
    result.routingBits = static_cast<std::uint8_t>(a.zones.size() | (a.aux.empty() ? 0u : 4u));
    if (a.maskStream) {
        std::vector<std::uint8_t> masks;
        for (AddressRange_t const& r : a.ranges) masks.push_back(r.mask);
        Bytes_t const stream2 = LabelMaskStream(masks, labels);
        tail.Append(Vs(static_cast<std::uint32_t>(stream2.size()))).Append(stream2);
        // 0 stands for a mask stream in the tail. That is why a plain mask of 0 is refused below.
        result.maskNibble = 0;
    } else {
        // Without the stream, the first range's mask stands for the whole address.
        result.maskNibble = static_cast<std::uint8_t>(a.ranges[0].mask & 15);
        if (result.maskNibble == 0) throw std::invalid_argument("a mask of no label needs the mask stream");
    }
    result.tail = tail.Bytes();
    return result;
}

Format2Address_t Format2AddressBytes(NetAddress_t const& a, AddressTables_t const& tables, int labels) {
    // The zone count has three bits, 4 to 6, in the one-byte flags.
    if (a.zones.size() > 7) throw std::invalid_argument("format 2 holds 7 zone lists");
    Format2Address_t result;
    ByteWriter_t out;
    std::size_t const flagsAt = out.Slot(1);
    std::uint32_t flags = 0;
    // A list whose first item is given against the default that the road index entry holds.
    auto const list = [&](std::vector<AddressPair_t> const& pairs, std::uint32_t count, std::uint32_t bit,
                          std::int32_t* defaulted) {
        if (pairs.empty()) return;
        auto const [a1, b1] = pairs[0];
        // The default is the left value of the first pair, or the right one if the left is none.
        // If both are none it is -1.
        std::int32_t const d = a1 != -1 ? a1 : b1;
        *defaulted = d;
        // If each pair has the default on both sides, the index entry says it all: neither list
        // nor flag is written.
        if (std::all_of(pairs.begin(), pairs.end(), [&](AddressPair_t const& p) { return p == AddressPair_t{d, d}; }))
            return;
        int const width = Format2Width(count);
        std::size_t run = 1;
        while (run < pairs.size() && pairs[run] == pairs[0] && run < 1024) ++run;
        // These kinds describe the first pair against the default: 0 both sides, 1 left, 2 right,
        // 3 left with another value on the right, 4 none. They differ from ListItems' kinds 1 to
        // 3; just kind 3 needs a value.
        std::uint32_t kind = 4;
        if (a1 != -1) {
            kind = b1 == a1 ? 0 : b1 == -1 ? 1 : 3;
        } else if (b1 != -1) {
            kind = 2;
        }
        LsbBitWriter_t first;
        auto const r = static_cast<std::uint32_t>(run - 1);
        first.Put(r & 31, 5);
        if (r >= 32) {
            first.Put(7, 3);
            first.Put(r >> 5, 5);
        }
        first.Put(kind, 3);
        if (kind == 3) first.Put(static_cast<std::uint32_t>(b1), width * 8);
        first.PadToByte();
        // The remaining pairs follow as ordinary items, with the first pair as the one before
        // them, so a side that stays the same costs no value.
        Bytes_t const rest = ListItems(
            std::vector<AddressPair_t>(pairs.begin() + static_cast<std::ptrdiff_t>(run), pairs.end()), width, pairs[0]);
        Bytes_t const bytes = first.Bytes() + rest;
        out.Append(Vs(static_cast<std::uint32_t>(bytes.size()))).Append(bytes);
        flags |= bit;
    };
    // The calls fix the byte order: postcodes, cities, then the main stream, aux stream and zones.
    list(a.postcodes, tables.postcodes, 1, &result.postcode);
    list(a.cities, tables.cities, 2, &result.city);
    Bytes_t const stream = MainRangeStream(a.ranges, a.mainCoding, a.side, tables.w);
    out.Append(Vs(static_cast<std::uint32_t>(stream.size()))).Append(stream);
    flags |= 4;
    if (!a.aux.empty()) {
        Bytes_t const aux = AuxRangeStream(a.aux, a.auxCoding, a.side, tables.w, labels, 0xFF);
        out.Append(Vs(static_cast<std::uint32_t>(aux.size()))).Append(aux);
        flags |= 8;
    }
    flags |= static_cast<std::uint32_t>(a.zones.size()) << 4;
    for (AddressZone_t const& zone : a.zones) out.Append(ZoneBytes(zone, tables.cities));
    out.Patch(flagsAt, flags, 1);
    result.block = out.Bytes();
    return result;
}

// Strips a leading code from 1 to 6, then everything through the first 0x1e or 0x1b, then
// everything from the first 0x1f or 0x1c on. Code 2, N, 0x1e, Main, 0x1f, St leaves Main. The end
// mark is searched after the front is cut, so one inside the prefix does not count.
std::string StreetBody(std::string const& label) {
    std::string text = label;
    if (!text.empty() && text[0] >= 1 && text[0] <= 6) text.erase(0, 1);
    std::size_t const prefix = text.find_first_of("\x1e\x1b");
    if (prefix != std::string::npos) text.erase(0, prefix + 1);
    std::size_t const suffix = text.find_first_of("\x1f\x1c");
    if (suffix != std::string::npos) text.erase(suffix);
    return text;
}

}  // namespace test
