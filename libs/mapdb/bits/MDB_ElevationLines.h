// The decoder of elevation tile streams: lossless or near-lossless coded rasters of 16-bit samples, decoded one line
// at a time from the line above.
//
// The coding is the regular mode and run mode of the common low-complexity lossless image coding (limited-length
// Golomb codes, run interruption), with these differences: one regular context whose prediction is Ra + Rb − Rc,
// signed by Ra < Rb; no bias correction; no header or marker bytes. Two line buffers of width + 3 samples hold the
// line above and the line being decoded; sample j lies at index j, index 0 is the left border and the last two
// indexes stay 0. Input comes through the caller's read callback in 508-byte chunks.
#pragma once

#include <array>
#include <cstdint>

// Copies `count` bytes of the stream at `*position` into `destination`: 0, or a status of the caller's.
using UTL_jls_read_type = std::uint8_t (*)(std::uint8_t* destination, std::uint32_t count, std::uint32_t* position,
                                           void* context);

constexpr std::uint32_t UTL_JLS_CHUNK = 508;
constexpr std::uint16_t UTL_JLS_NOT_STARTED = 0xFFFF;

struct UTL_jls_expand_type {
    // Set by the caller.
    std::uint16_t near;
    std::uint16_t maxval;
    std::uint16_t width;  // Samples per line.
    std::uint16_t lines;
    std::uint16_t decoded;  // Lines decoded so far; UTL_JLS_NOT_STARTED before the first.
    std::uint32_t stream_offset;
    UTL_jls_read_type read;
    void* context;

    // The coding state.
    std::uint8_t bpp;
    std::uint8_t qbpp;
    std::uint8_t limit;  // The regular escape threshold, LIMIT − qbpp − 1.
    std::uint8_t run_index;
    std::uint8_t run_end_j;  // J[RUNindex] + 1 when the last run ended.
    std::uint32_t range;     // 32 bits: a MAXVAL of 65535 makes it 65536.
    std::array<std::uint8_t, 4> n;
    std::array<std::uint16_t, 4> a;
    std::array<std::int16_t, 4> b;  // Nn in the run-interruption slots 2 and 3.

    // The input.
    std::uint32_t bits;       // The next bit is the top bit.
    std::uint8_t valid;       // Bits in `bits`.
    std::uint16_t next_byte;  // In the chunk; UTL_JLS_CHUNK: used up.
    std::uint32_t fetched;    // Stream bytes asked of the callback so far.
    std::array<std::uint8_t, UTL_JLS_CHUNK> chunk;
};

// Zeroes both buffers (width + 3 samples), restarts the stream at its offset and decodes line 0 into `y` below the
// all-zero `x`. The status of `UTL_jls_decode_nxt_line`.
int UTL_jls_decode_first_line(std::uint16_t* x, std::uint16_t* y, UTL_jls_expand_type* state);

// Decodes the next line into `line` below `above`: 0; 1 when every line was decoded already, or for a code longer
// than the escape allows; 2 when a run passes the line's end; else the read callback's status. Each call counts a
// line, whatever its status.
int UTL_jls_decode_nxt_line(std::uint16_t const* above, std::uint16_t* line, UTL_jls_expand_type* state);

// Brings line `line` (from 0) into `*newer`, and the one before it into `*older`, exchanging the two pointers as the
// lines are decoded. A line before the last decoded one restarts from line 0; the last decoded one answers at once.
// 0; 3 for a line beyond the last or a failed restart; else the status of the failing line, after which the decoder
// counts as not started.
int UTL_jls_read_to_line(std::uint16_t** older, std::uint16_t** newer, UTL_jls_expand_type* state, std::uint16_t line);
