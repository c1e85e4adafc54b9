// The elevation tile decoder: its bit input, the regular and the run mode of a sample, and the decode of each line
// from the line above (UTL_jls_decode_first_line, then UTL_jls_decode_nxt_line).
#include "bits/MDB_ElevationLines.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "bits/MDB_Status.h"

namespace {

// Indexed by run_index in run mode: a one bit covers 2^cJ[run_index] samples, and a zero bit is
// followed by cJ[run_index] bits of remainder. At index 8 the entry is 2, so a one bit covers four
// samples.
constexpr std::array<std::uint8_t, 32> cJ = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,  2,  3,  3,  3,  3,
                                             4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int cRegular = 1;
// Once a slot has counted this many samples its sums are halved, so that recent samples weigh more
// than old ones.
constexpr int cReset = 64;

// Hands out one byte, fetching the next chunk when the present one is used up. A failed read
// leaves next_byte and fetched as they were, so a further call asks for the same chunk again.
int utl_jls_read_input_file(UTL_jls_expand_type* s, std::uint8_t* byte) {
    if (s->next_byte >= UTL_JLS_CHUNK) {
        std::uint32_t position = s->stream_offset + s->fetched;
        std::uint8_t const status = s->read(s->chunk.data(), UTL_JLS_CHUNK, &position, s->context);
        if (status != MDB_DONE) return status;
        s->fetched += UTL_JLS_CHUNK;
        s->next_byte = 0;
    }
    *byte = s->chunk[s->next_byte++];
    return MDB_DONE;
}

// Tops the buffer up to 25 to 32 valid bits.
int Fill(UTL_jls_expand_type* s) {
    // At 24 valid bits or fewer a whole byte still fits. With 20 valid, the byte is shifted left
    // by 4 to sit just below them, giving 28. Bits below the valid ones stay zero.
    while (s->valid <= 24) {
        std::uint8_t byte = 0;
        if (int const status = utl_jls_read_input_file(s, &byte); status != MDB_DONE) return status;
        s->bits |= std::uint32_t{byte} << (24 - s->valid);
        s->valid = static_cast<std::uint8_t>(s->valid + 8);
    }
    return 0;
}

// `count` must not exceed the valid bits. Every consumption refills, so the next reader again
// finds at least 25 bits.
int Consume(UTL_jls_expand_type* s, std::uint32_t count) {
    // A 32-bit shift by 32 is undefined, hence the separate case for emptying the whole buffer.
    s->bits = count >= 32 ? 0 : s->bits << count;
    s->valid = static_cast<std::uint8_t>(s->valid - count);
    return Fill(s);
}

// The next `count` bits (at most 24), the first read the most significant.
int ReadBits(UTL_jls_expand_type* s, std::uint32_t count, std::uint32_t* value) {
    *value = count == 0 ? 0 : s->bits >> (32 - count);
    // Reading no bits leaves the buffer alone; the shift by 32 - 0 above is avoided for the same
    // reason.
    return count == 0 ? MDB_DONE : Consume(s, count);
}

// Counts the bits equal to `bit` before the first other one, and consumes them and it. A count above `most` is 1.
int CountRun(UTL_jls_expand_type* s, bool ones, std::uint32_t most, std::uint32_t* count) {
    *count = 0;
    for (;;) {
        std::uint32_t const lead =
            static_cast<std::uint32_t>(ones ? std::countl_one(s->bits) : std::countl_zero(s->bits));
        // The zero padding below the valid bits would count as part of a run of zeros, so the run
        // is cut at what was really read.
        std::uint32_t const same = std::min<std::uint32_t>(lead, s->valid);
        *count += same;
        if (*count > most) return MDB_FAILED;
        // The run ended inside the buffer: the differing bit goes with it. Otherwise the whole
        // buffer matched, and counting goes on after a refill.
        if (same < s->valid) return Consume(s, same + 1);
        if (int const status = Consume(s, same); status != MDB_DONE) return status;
    }
}

// A limited-length Golomb code of parameter k with the escape after `limit` zeros.
int ReadCode(UTL_jls_expand_type* s, std::uint32_t k, std::uint32_t limit, std::uint32_t* value) {
    // The zeros before the first one bit are the high part and k further bits the low part: with k
    // = 2, the bits 00110 give prefix 2 and low 2, so 2 * 4 + 2 = 10. Exactly `limit` zeros mean
    // that the value less one follows in qbpp plain bits.
    std::uint32_t prefix = 0;
    if (int const status = CountRun(s, false, limit, &prefix); status != MDB_DONE) return status;
    std::uint32_t low = 0;
    if (prefix < limit) {
        int const status = ReadBits(s, k, &low);
        *value = (prefix << k) | low;
        return status;
    }
    int const status = ReadBits(s, s->qbpp, &low);
    *value = low + 1;
    return status;
}

// The smallest k with n * 2^k >= a, which is about the logarithm of the mean error: n = 4 and a =
// 20 give k = 3, since 16 is too small and 32 is enough. The cap matches the 24 bits ReadBits can
// serve.
std::uint32_t GolombK(std::uint32_t n, std::uint32_t a) {
    std::uint32_t k = 0;
    while ((n << k) < a && k < 24) ++k;
    return k;
}

std::uint32_t BitsFor(std::uint32_t values) {  // The smallest b ≥ 1 with 2^b ≥ values.
    std::uint32_t b = 1;
    while ((1u << b) < values) ++b;
    return b;
}

// The input chunk counts as used up, so that the first byte wanted fetches the stream's first chunk.
void utl_jls_init_byte_buffer(UTL_jls_expand_type* s) {
    s->next_byte = UTL_JLS_CHUNK;
}

// Empties the bit buffer and loads it with the stream's first bytes, the first in the top eight bits.
int utl_jls_init_bit_buffer(UTL_jls_expand_type* s) {
    s->bits = 0;
    s->valid = 0;
    return Fill(s);
}

// Runs once per stream, not per line: run_index carries over from one line to the next.
void utl_jls_initial_run_mode(UTL_jls_expand_type* s) {
    s->run_index = 0;
    s->run_end_j = 0;
}

// The steps build on each other: range gives qbpp, and bpp and qbpp give the limit. For maxval 255
// and near 0 that is range 256, both widths 8, and limit 32 - 8 - 1 = 23.
int utl_jls_init_expand_vars(UTL_jls_expand_type* s) {
    std::uint32_t const near = s->near;
    // With near above zero an error step covers 2 * near + 1 values, so fewer steps span the
    // samples: maxval 255 and near 1 give 257 / 3 + 1 = 86.
    s->range = near > 0 ? (s->maxval + 2 * near) / (2 * near + 1) + 1 : s->maxval + 1u;
    s->bpp = static_cast<std::uint8_t>(BitsFor(s->maxval + 1u));
    s->qbpp = static_cast<std::uint8_t>(BitsFor(s->range));
    std::uint32_t const limit = s->bpp < 8 ? 2 * (s->bpp + 8u) : 4u * s->bpp;
    s->limit = static_cast<std::uint8_t>(limit - s->qbpp - 1);
    if (int const status = utl_jls_init_bit_buffer(s); status != MDB_DONE) return status;
    for (int slot = 0; slot < 4; ++slot) {
        // The starting error sum grows with the range: 256 gives (256 + 32) / 64 = 4. The count
        // starts at 1 because GolombK doubles it until it reaches the sum, and zero would never
        // grow.
        s->a[slot] = static_cast<std::uint16_t>(std::max<std::uint32_t>(2, (s->range + 32) / 64));
        s->b[slot] = 0;
        s->n[slot] = 1;
    }
    utl_jls_initial_run_mode(s);
    return MDB_DONE;
}

// Adds or takes the modular range back into the sample range, then clamps; in 16-bit sample arithmetic.
std::uint16_t Reconstruct(UTL_jls_expand_type const* s, std::int64_t value) {
    std::int32_t const near = s->near;
    std::int32_t const wrap = static_cast<std::int32_t>(s->range) * (2 * near + 1);
    std::int32_t rx = static_cast<std::int16_t>(value);
    // Errors are coded modulo the range. With maxval 255 and near 0, a prediction of 250 plus an
    // error of 10 gives 260, which wraps to 4. Values at most near outside the sample range are
    // not wrapped, only clamped below.
    if (rx < -near) {
        rx = static_cast<std::int16_t>(rx + wrap);
    } else if (rx > s->maxval + near) {
        rx = static_cast<std::int16_t>(rx - wrap);
    }
    return static_cast<std::uint16_t>(std::clamp<std::int32_t>(rx, 0, s->maxval));
}

// Decodes a sample whose left neighbour ra and upper neighbour rb differ by more than near; rc is
// the upper left one. All such samples share one slot of statistics, and the sign mirrors the
// error so that rising and falling slopes can share it.
int RegularSample(UTL_jls_expand_type* s, std::int32_t ra, std::int32_t rb, std::int32_t rc, std::uint16_t* out) {
    // The plane through the three neighbours: 100, 104 and 101 predict 103.
    std::int32_t const px = std::clamp<std::int32_t>(static_cast<std::int16_t>(ra + rb - rc), 0, s->maxval);
    std::int32_t const sign = ra < rb ? 1 : -1;
    std::int32_t const n = s->n[cRegular];
    std::uint32_t const k = GolombK(static_cast<std::uint32_t>(n), s->a[cRegular]);
    std::uint32_t merr = 0;
    if (int const status = ReadCode(s, k, s->limit, &merr); status != MDB_DONE) return status;
    // Odd codes are negative and even ones not: 0, 1, 2, 3, 4 stand for 0, -1, 1, -2, 2.
    std::int32_t err = (merr & 1) ? -static_cast<std::int32_t>((merr + 1) / 2) : static_cast<std::int32_t>(merr / 2);
    // When past errors lean negative, the code pairs swap: 0 now stands for -1 and 1 for 0, which
    // gives the likelier error the shortest code.
    if (s->near == 0 && k == 0 && 2 * s->b[cRegular] <= -n) err = -(err + 1);
    // 64-bit: a damaged stream's error times the quantization step may pass 32 bits.
    std::int64_t const scaled = std::int64_t{err} * (2 * s->near + 1);
    *out = Reconstruct(s, px + sign * scaled);

    std::int64_t b = s->b[cRegular] + scaled;
    std::uint32_t a = static_cast<std::uint16_t>(s->a[cRegular] + std::abs(err));  // A is 16 bits wide.
    std::int32_t count = n;
    // The count goes from 64 to 32 here and to 33 below, with both sums halved to match.
    if (count == cReset) {
        a >>= 1;
        b >>= 1;
        count = cReset / 2;
    }
    ++count;
    // Brings b back above -count and to at most 0. With count 5, -7 becomes -2, -12 is pinned to
    // -4, 3 becomes -2 and 9 is pinned to 0. The sum only steers the swap of codes above; the
    // prediction does not use it.
    if (b <= -count) {
        b += count;
        if (b <= -count) b = -count + 1;
    } else if (b > 0) {
        b -= count;
        if (b > 0) b = 0;
    }
    s->a[cRegular] = static_cast<std::uint16_t>(a);
    s->b[cRegular] = static_cast<std::int16_t>(b);
    s->n[cRegular] = static_cast<std::uint8_t>(count);
    return MDB_DONE;
}

// Decodes the sample that broke a run. Type 1 means that the sample above is within near of the
// run's value, type 0 that it is not; the two keep separate statistics in slots 3 and 2.
int InterruptionSample(UTL_jls_expand_type* s, std::int32_t ra, std::int32_t rb, std::uint16_t* out) {
    std::int32_t const type = std::abs(rb - ra) <= s->near ? 1 : 0;
    int const slot = 2 + type;
    std::int32_t const n = s->n[slot];
    std::uint32_t const temp = s->a[slot] + (type == 1 ? static_cast<std::uint32_t>(n / 2) : 0);
    std::uint32_t const k = GolombK(static_cast<std::uint32_t>(n), temp);
    // The bits already spent on ending the run come off the longest code allowed here, so
    // run_end_j must come from the run just decoded.
    std::uint32_t const limit = s->limit > s->run_end_j ? s->limit - s->run_end_j : 0;
    std::uint32_t em = 0;
    if (int const status = ReadCode(s, k, limit, &em); status != MDB_DONE) return status;
    // In these two slots b counts the negative errors, unlike the regular slot's running sum.
    std::int32_t const nn = s->b[slot];
    // With k = 0 and fewer than half the errors negative, positive ones get the shorter codes. For
    // type 1, em 0 then gives e = 2 and error 1, and em 1 gives e = 3 and error -1.
    std::int32_t const map = (k == 0 && (em != 0 || type == 1) && 2 * nn < n) ? 1 : 0;
    std::int32_t const e = static_cast<std::int32_t>(em) + type + map;
    std::int64_t err = 0;
    std::int32_t increment = 0;
    std::int32_t newNn = nn;
    if (e & 1) {
        err = map - (e + 1) / 2;
        // The error's magnitude less the type. A type 1 error is never zero, as such a sample
        // would have prolonged the run, so its sum leaves out that certain 1.
        increment = (e + 1) / 2 - map - type;
        ++newNn;
    } else {
        err = e / 2;
        increment = e / 2 - type;
    }
    err *= 2 * s->near + 1;
    std::int64_t rx = 0;
    if (type == 1) {
        rx = ra + err;
    } else {
        rx = ra < rb ? rb + err : rb - err;
    }
    *out = Reconstruct(s, rx);

    std::uint32_t a = static_cast<std::uint16_t>(s->a[slot] + increment);
    std::int32_t count = n;
    if (count == cReset) {
        newNn >>= 1;
        a >>= 1;
        count = cReset / 2;
    }
    s->a[slot] = static_cast<std::uint16_t>(a);
    s->b[slot] = static_cast<std::int16_t>(newNn);
    s->n[slot] = static_cast<std::uint8_t>(count + 1);
    return MDB_DONE;
}

// The callers check the bounds first, which keeps run_index inside cJ.
void StepRun(UTL_jls_expand_type* s, int delta) {
    s->run_index = static_cast<std::uint8_t>(s->run_index + delta);
}

// Decodes a run of Ra over at most `left` samples: its length, and whether it ended before the line's end.
int utl_jls_process_run_mode(UTL_jls_expand_type* s, std::uint32_t left, std::uint32_t* length, bool* interrupted) {
    std::uint32_t run = 0;
    *interrupted = false;
    for (;;) {
        if (s->bits & 0x80000000u) {
            if (int const status = Consume(s, 1); status != MDB_DONE) return status;
            run += 1u << cJ[s->run_index];
            // The last block may reach past the line's end; the run is then cut to `left`, and the
            // index rises only when the block fitted exactly.
            if (run >= left) {
                if (run == left && s->run_index < 31) StepRun(s, 1);
                *length = left;
                return MDB_DONE;
            }
            if (s->run_index < 31) StepRun(s, 1);
            continue;
        }
        if (int const status = Consume(s, 1); status != MDB_DONE) return status;
        std::uint32_t rest = 0;
        if (int const status = ReadBits(s, cJ[s->run_index], &rest); status != MDB_DONE) return status;
        run += rest;
        // The remainder's bits plus the zero bit, for the limit in InterruptionSample. It must be
        // taken before the index steps down, which may change the entry.
        s->run_end_j = static_cast<std::uint8_t>(cJ[s->run_index] + 1);
        if (s->run_index > 0) StepRun(s, -1);
        *length = run;
        *interrupted = true;
        return MDB_DONE;
    }
}

}  // namespace

// Restarts the stream. Both buffers need room for width + 3 samples; the zeroed x serves as the
// line above the first one, which lands in y.
int UTL_jls_decode_first_line(std::uint16_t* x, std::uint16_t* y, UTL_jls_expand_type* state) {
    std::memset(x, 0, (state->width + 3u) * sizeof *x);
    std::memset(y, 0, (state->width + 3u) * sizeof *y);
    state->fetched = 0;
    state->decoded = 0;
    // Must come before the variables are set up, as that step already loads the bit buffer.
    utl_jls_init_byte_buffer(state);
    if (int const status = utl_jls_init_expand_vars(state); status != MDB_DONE) {
        ++state->decoded;
        return status;
    }
    return UTL_jls_decode_nxt_line(x, y, state);
}

// Samples sit at indexes 1 to width. Index 0 holds the first sample of the line above and becomes
// rc at the start of the following line. Since ra and rb start out equal, a line opens in run
// mode.
int UTL_jls_decode_nxt_line(std::uint16_t const* above, std::uint16_t* line, UTL_jls_expand_type* s) {
    if (s->decoded >= s->lines) return MDB_FAILED;
    ++s->decoded;
    std::uint32_t const width = s->width;
    line[0] = above[1];
    std::int32_t ra = above[1];
    std::int32_t rb = above[1];
    std::int32_t rc = above[0];
    std::uint32_t i = 1;
    while (i <= width) {
        if (std::abs(rb - ra) <= s->near) {
            std::uint32_t length = 0;
            bool interrupted = false;
            if (int const status = utl_jls_process_run_mode(s, width - i + 1, &length, &interrupted);
                status != MDB_DONE)
                return status;
            // A remainder can carry the run past what is left, so the length is checked before the
            // buffer is filled.
            if (length > width - i + 1) return MDB_NO_ROOM;
            std::fill(line + i, line + i + length, static_cast<std::uint16_t>(ra));
            i += length;
            if (i > width) break;
            // The run skipped ahead, so rb must be fetched anew for the sample that ended it.
            rb = above[i];
            if (int const status = InterruptionSample(s, ra, rb, &line[i]); status != MDB_DONE) return status;
        } else if (int const status = RegularSample(s, ra, rb, rc, &line[i]); status != MDB_DONE) {
            return status;
        }
        ra = line[i];
        rc = rb;
        // After the last sample this reads index width + 1, within the buffer's spare room; the
        // value is not used, as the loop ends.
        rb = above[i + 1];
        ++i;
    }
    return MDB_DONE;
}

int UTL_jls_read_to_line(std::uint16_t** older, std::uint16_t** newer, UTL_jls_expand_type* state, std::uint16_t line) {
    if (line >= state->lines) return MDB_NONE;
    std::uint16_t* back = *older;
    std::uint16_t* front = *newer;
    if (state->decoded == UTL_JLS_NOT_STARTED || state->decoded == 0 || line + 1u < state->decoded) {
        if (UTL_jls_decode_first_line(back, front, state) != MDB_DONE) {
            state->decoded = UTL_JLS_NOT_STARTED;
            return MDB_NONE;
        }
    }
    while (state->decoded < line + 1u) {
        // The new line overwrites the older buffer, and the swap makes it the newer one. On
        // failure the caller's pointers stay as they were, and the mark forces a restart next
        // time.
        if (int const status = UTL_jls_decode_nxt_line(front, back, state); status != MDB_DONE) {
            state->decoded = UTL_JLS_NOT_STARTED;
            return status;
        }
        std::swap(back, front);
    }
    *older = back;
    *newer = front;
    return MDB_DONE;
}
