// The house-number range streams: a descriptor, then items that each start with 3 bits v.
#include "bits/MDB_Status.h"
#include "roads/MDB_LinkAddress.h"

namespace {

constexpr std::uint8_t cNegated = 0x40;  // A field code's magnitude is negated.
constexpr std::uint8_t cSigned = 0x80;   // It is two's complement.

// One stream as a source of bits, least significant first; beyond its bytes every bit is 0.
struct Bits_t {
    mdb_strm_state_type* s;
    mdb_fbuf_type* reader;
    int status = 0;

    bool Empty() const { return s->bytes_left == 0 && s->cache_bits == 0; }

    std::uint32_t get_sbits(std::uint32_t count) {
        if (count == 0 || status != MDB_DONE) return 0;
        std::uint64_t bits = s->cache;
        std::uint32_t have = s->cache_bits;
        // At most 4 bytes are fetched, and only when the cache is short. Fewer than 32 cached bits
        // plus 32 new ones fit the 64-bit value, and what remains after the read fits the 32-bit
        // cache again.
        if (have < count && s->bytes_left > 0) {
            std::uint32_t const take = s->bytes_left < 4 ? s->bytes_left : 4;
            std::uint8_t bytes[4] = {};
            if (int const r = mdb_fbuf_fetch(reader, bytes, take, nullptr); r != 0) {
                status = r;
                return 0;
            }
            s->bytes_left = static_cast<std::uint16_t>(s->bytes_left - take);
            for (std::uint32_t i = 0; i < take; ++i) bits |= std::uint64_t{bytes[i]} << (have + 8 * i);
            have += 8 * take;
        }
        // At the stream's end fewer bits may be there than asked for; those are used up, and the
        // missing upper ones read as 0.
        std::uint32_t const used = have < count ? have : count;
        std::uint32_t const value = static_cast<std::uint32_t>(bits & ((std::uint64_t{1} << count) - 1));
        s->cache = static_cast<std::uint32_t>(bits >> used);
        s->cache_bits = static_cast<std::uint8_t>(have - used);
        return value;
    }

    // A field by its code: bits 0-5 its width, then negated or sign-extended.
    std::int32_t get_sw_field(std::uint8_t spec) {
        std::uint32_t const width = spec & 63u;
        std::uint32_t value = get_sbits(width);
        if (spec & cNegated) value = 0u - value;
        // With 5 bits, 29 has its top bit set and becomes -3. A width of 32 needs no extension,
        // and shifting by 32 would be undefined.
        if ((spec & cSigned) && width > 0 && width < 32 && (value >> (width - 1)) & 1) value |= ~0u << width;
        return static_cast<std::int32_t>(value);
    }
};

// The code of a field of `width` bits in sign mode `mode`.
std::uint8_t Spec(std::uint32_t width, std::uint32_t mode) {
    if (mode == 1) return static_cast<std::uint8_t>(width | cNegated);
    // The extra bit is the sign: width 4 in mode 2 reads 5 bits, from -16 to 15.
    if (mode == 2) return static_cast<std::uint8_t>((width + 1) | cSigned);
    return static_cast<std::uint8_t>(width);
}

std::int32_t Add(std::int32_t a, std::int32_t b) {
    // Goes through unsigned numbers so that an overflow wraps instead of being undefined.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Reads the descriptor: both field codes and the initial number. 1 when the initial number is wider than 32
// bits.
int ReadDescriptor(Bits_t* in, bool aux, std::uint32_t w) {
    mdb_strm_state_type* s = in->s;
    std::uint32_t const d = in->get_sbits(aux ? 20 : 17);
    std::uint32_t const partBits = aux ? 5 : 4;
    if (aux) {
        s->start_spec = Spec((d >> 2) & 31, d & 3);
        s->len_spec = Spec((d >> 9) & 31, (d >> 7) & 3);
    } else {
        // The short form stores 4-bit widths with an offset: a stored 3 means 8 bits for a start
        // and 5 for a length. The aux form stores 5 bits without one.
        s->start_spec = Spec(((d >> 2) & 15) + 5, d & 3);
        s->len_spec = Spec(((d >> 8) & 15) + 2, (d >> 6) & 3);
    }
    bool const wide = (d >> (aux ? 14 : 12)) & 1;
    std::uint32_t const part = (d >> (aux ? 15 : 13)) & ((1u << partBits) - 1);
    std::uint32_t initial = 0;
    // When wide, `part` holds the low bits of the number and the rest follows, up to `w` bits in
    // all. Otherwise `part` gives the width: 3 means 8 bits in the short form and 3 in the aux
    // form.
    if (wide) {
        if (w < partBits || w - partBits > 32) return MDB_FAILED;
        initial = static_cast<std::uint32_t>(std::uint64_t{in->get_sbits(w - partBits)} << partBits) | part;
    } else {
        initial = in->get_sbits(aux ? part : part + 5);
    }
    s->cur1 = s->cur2 = static_cast<std::int32_t>(initial);
    s->descriptor = 1;
    return MDB_DONE;
}

void ClearEnds(mdb_strm_state_type* s) {
    s->lo1 = s->lo2 = s->hi1 = s->hi2 = 0;
}

// A range with one numbered side: both sides take its running number, start and length.
void OneSided(Bits_t* in, std::uint32_t v, std::uint8_t startSpec, std::uint8_t lenSpec) {
    mdb_strm_state_type* s = in->s;
    // The side with a parity is the numbered one; its running number and last length are copied to
    // the other, so the two agree if the parities change later.
    if (s->par1 != 0) {
        s->cur2 = s->cur1, s->len2 = s->len1;
    } else {
        s->cur1 = s->cur2, s->len1 = s->len2;
    }
    std::int32_t const start = (v & 2) ? 0 : in->get_sw_field(startSpec);
    std::int32_t const length = (v & 4) ? s->len1 : in->get_sw_field(lenSpec);
    s->lo1 = s->lo2 = Add(s->cur1, start);
    // The running number keeps the exclusive end. From 100, start 2 and length 10 give 102 to 112;
    // the even range is later trimmed to 102 to 110, yet the next one counts from 112.
    s->cur1 = s->cur2 = s->hi1 = s->hi2 = Add(s->lo1, length);
    s->len1 = s->len2 = length;
}

void TwoSided(Bits_t* in, std::uint32_t v, std::uint8_t startSpec, std::uint8_t lenSpec) {
    mdb_strm_state_type* s = in->s;
    // Both forms end up in one set of flags: 2 for a shared running number and start, 4 for taking
    // the first side's number, 8 for a linked length, 16 for a zero start, 32 for the last length.
    // The short form moves its bit 2 to flag 8 and leaves 2 and 4 clear.
    std::uint32_t const x = (v & 2) ? v | in->get_sbits(3) << 3 : 1u | ((v >> 2) & 1) << 3 | in->get_sbits(2) << 4;
    if (x & 2) {
        if (x & 4) {
            s->cur2 = s->cur1;
        } else {
            s->cur1 = s->cur2;
        }
    }
    std::int32_t const s1 = (x & 16) ? 0 : in->get_sw_field(startSpec);
    std::int32_t const d1 = (x & 32) ? s->len1 : in->get_sw_field(lenSpec);
    s->lo1 = Add(s->cur1, s1);
    s->cur1 = s->hi1 = Add(s->lo1, d1);
    s->len1 = d1;
    std::uint32_t const extra = ((x & 2) ? 0 : 1) + ((x & 8) ? 0 : 1);
    // Only the flags not already settled by `x` are in the stream, then put in fixed places: bit 0
    // for no start on the second side, bit 1 for no length of its own.
    std::uint32_t t = in->get_sbits(extra);
    if (x & 2) t = 2 * t + 1;
    if (x & 8) t |= 2;
    std::int32_t const s2 = (x & 2) ? s1 : (t & 1) ? 0 : in->get_sw_field(startSpec);
    // A linked length is the first side's new one if that was read, otherwise the second side's
    // own last one.
    std::int32_t const d2 = !(t & 2) ? in->get_sw_field(lenSpec) : ((x & 8) && !(x & 32)) ? d1 : s->len2;
    s->lo2 = Add(s->cur2, s2);
    s->cur2 = s->hi2 = Add(s->lo2, d2);
    s->len2 = d2;
}

// Makes one side's ends inclusive and fits them to its parity.
void make_ends_inclusive(std::int32_t* lo, std::int32_t* hi, std::uint8_t parity) {
    // Moves the end one step towards the start, in either direction. A descending odd range from
    // 21 to 11 ends at 12, which the parity step raises to 13.
    if (*hi > *lo) *hi = Add(*hi, -1);
    if (*hi < *lo) *hi = Add(*hi, 1);
    if (parity == 0) {
        *lo = *hi = 0;
        return;
    }
    if (parity == 3) return;
    std::int32_t* low = *lo <= *hi ? lo : hi;
    std::int32_t* high = *lo <= *hi ? hi : lo;
    std::uint32_t const wrongBit = parity == 1 ? 1 : 0;  // Even numbers have bit 0 clear, odd ones set.
    if ((static_cast<std::uint32_t>(*low) & 1) == wrongBit) *low = Add(*low, 1);
    if ((static_cast<std::uint32_t>(*high) & 1) == wrongBit) *high = Add(*high, -1);
}

// Reads items up to the next range or skip. Stops at the stream's end with no numbers.
void ReadItems(Bits_t* in, bool aux) {
    mdb_strm_state_type* s = in->s;
    // Copies, so that a width change read below holds only up to the next range; later calls start
    // from the descriptor's codes again.
    std::uint8_t startSpec = s->start_spec, lenSpec = s->len_spec;
    while (in->status == MDB_DONE) {
        if (in->Empty()) {
            s->eos = 1;
            ClearEnds(s);
            return;
        }
        std::uint32_t const v = in->get_sbits(3);
        if (v & 1) {
            if (s->par1 == 0 || s->par2 == 0) {
                OneSided(in, v, startSpec, lenSpec);
            } else {
                TwoSided(in, v, startSpec, lenSpec);
            }
            make_ends_inclusive(&s->lo1, &s->hi1, s->par1);
            make_ends_inclusive(&s->lo2, &s->hi2, s->par2);
            if (aux && in->get_sbits(1) != 0) s->grp_end = 1;
            return;
        }
        if ((v & 3) == 0) {
            std::uint32_t const x = v | in->get_sbits(3) << 3;
            // Parities stay in the state until another such item changes them: 0 is no numbers, 1
            // even, 2 odd and 3 both.
            s->par1 = static_cast<std::uint8_t>((x >> 2) & 3);
            s->par2 = static_cast<std::uint8_t>((x >> 4) & 3);
            if (aux) {
                std::uint32_t const p = in->get_sbits(3);
                if (p & 1) s->fmt1 = static_cast<std::uint8_t>(in->get_sbits(8));
                if (p & 2) s->fmt2 = static_cast<std::uint8_t>(in->get_sbits(8));
                if (p & 4) s->mask = static_cast<std::uint8_t>(in->get_sbits(s->mask_bits));
            }
        } else if (v == 2) {
            std::uint32_t const x = v | in->get_sbits(aux ? 8 : 7) << 3;
            bool const length = (x & 8) != 0;
            std::uint32_t const width = aux ? (x >> 6) & 31 : ((x >> 6) & 15) + (length ? 2 : 5);
            (length ? lenSpec : startSpec) = Spec(width, (x >> 4) & 3);
        } else {
            std::uint32_t x = v | in->get_sbits(6) << 3;
            // Both of v's upper bits are set here, so this tests bit 3, which adds five bits:
            // skips run from 1 to 32, or up to 1024 with them.
            if ((x & 0xE) == 0xE) x |= in->get_sbits(5) << 9;
            s->skip = static_cast<std::uint16_t>(((x >> 4) & 0x3FF) + 1);
            ClearEnds(s);
            s->grp_end = 1;
            return;
        }
    }
}

}  // namespace

// Delivers one range, or one step of a skip, per call; the state must be kept between calls. The
// descriptor is read once, on the first call with data.
int mdb_get_nxt_anum_rng(MDB_work_area_tag_type* wa, mdb_strm_state_type* state, mdb_fbuf_type* reader,
                         std::uint8_t aux) {
    Bits_t in{state, reader};
    state->grp_end = aux ? 0 : 1;
    if (!in.Empty() && !state->descriptor) {
        if (ReadDescriptor(&in, aux != 0, wa->net.values.address_value) != MDB_DONE) return MDB_FAILED;
    }
    if (state->skip != 0) {
        ClearEnds(state);
    } else if (in.status == MDB_DONE) {
        ReadItems(&in, aux != 0);
    }
    // The call that reads a skip is its first step: a skip of 3 gives empty ends on this call and
    // the next two.
    if (state->skip != 0) {
        --state->skip;
        state->grp_end = 1;
    }
    if (in.status == MDB_DONE && in.Empty()) state->grp_end = 1;
    return in.status;
}
