/*
 * Checks the line decoder for JPEG-LS streams against bytes worked out by hand and against streams
 * that test::EncodeJls produces. A Decoder_t owns the coded bytes, two row buffers and the decoder
 * state; its Line method calls UTL_jls_read_to_line, which draws input through ReadChunk from the
 * Source_t behind the state's context pointer. Source_t records the position of each request, so a
 * test can tell whether a call read on, did nothing or restarted the stream at offset 100.
 */
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Test_Dem.h"
#include "Test_MapBytes.h"
#include "bits/MDB_ElevationLines.h"

namespace {

using test::Bytes_t;
using test::Hex;

// A stream in memory, padded with zeros past its end, counting the chunks asked for.
struct Source_t {
    Bytes_t bytes;
    std::vector<std::uint32_t> asked;
};

// The position is only read here, so moving it on from chunk to chunk is left to the decoder. A
// position below 100 wraps to a huge 64-bit index and yields zeros, like one past the end.
std::uint8_t ReadChunk(std::uint8_t* destination, std::uint32_t count, std::uint32_t* position, void* context) {
    auto& source = *static_cast<Source_t*>(context);
    source.asked.push_back(*position);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint64_t const at = std::uint64_t{*position} - 100 + i;  // The stream lies at offset 100.
        destination[i] = at < source.bytes.size() ? source.bytes[at] : 0;
    }
    return 0;
}

struct Decoder_t {
    // Rows hold three entries more than the line has samples: for width 4, entry 0 is the left
    // border, 1 to 4 are samples, and 5 and 6 lie past the right end. The state points at source,
    // and older and newer point into the vectors, so a Decoder_t must not be copied or moved.
    Decoder_t(Bytes_t bytes, std::uint16_t width, std::uint16_t lines, std::uint16_t maxval, std::uint16_t near)
        : source{std::move(bytes), {}}, x(width + 3u), y(width + 3u) {
        state.near = near;
        state.maxval = maxval;
        state.width = width;
        state.lines = lines;
        state.decoded = UTL_JLS_NOT_STARTED;
        state.stream_offset = 100;
        state.read = ReadChunk;
        state.context = &source;
    }
    int Line(std::uint16_t line) { return UTL_jls_read_to_line(&older, &newer, &state, line); }
    std::vector<std::uint16_t> Samples() const { return {newer + 1, newer + 1 + state.width}; }

    Source_t source;
    std::vector<std::uint16_t> x, y;
    std::uint16_t* older = x.data();
    std::uint16_t* newer = y.data();
    UTL_jls_expand_type state{};
};

TEST(ElevationLines, DecodesAStreamWorkedOutByHand) {
    // Line 0 of 0 0 5 5 below zeros, MAXVAL 255: a run of two (bits 1 1 0, no remainder bits), an interruption of
    // type 1 with k 2 coding 5 as 9 (00 1 01), then a regular sample predicted exactly with k 2 (1 00).
    Bytes_t const stream = Hex("c5 80");
    // In bits this is 110 00101 100, followed by five zeros that fill the second byte.
    test::Raster_t const raster{4, 1, {0, 0, 5, 5}};
    EXPECT_EQ(test::EncodeJls(raster, 255, 0).bytes, stream);
    Decoder_t d(stream, 4, 1, 255, 0);
    ASSERT_EQ(d.Line(0), 0);
    EXPECT_EQ(d.Samples(), (std::vector<std::uint16_t>{0, 0, 5, 5}));
    EXPECT_EQ(d.newer[0], 0);  // The border: sample 1 of the line above.
    EXPECT_EQ(d.newer[5], 0);
    EXPECT_EQ(d.newer[6], 0);
    EXPECT_EQ(d.source.asked, std::vector<std::uint32_t>{100});
}

TEST(ElevationLines, DerivesTheCodingParameters) {
    // Worked for MAXVAL 65535 and NEAR 2: the range is (65535 + 4) / 5 + 1 = 13108, which takes 14
    // bits, and a starts at (13108 + 32) / 64 = 205. The state's limit holds the escape threshold,
    // 64 - 14 - 1 = 49. In the last row (2 + 32) / 64 is 0, so a is raised to its least value, 2.
    struct {
        std::uint16_t maxval, near;
        std::uint32_t range;
        int bpp, qbpp, threshold, a;
    } const cases[] = {
        {255, 0, 256, 8, 8, 23, 4},
        {65535, 2, 13108, 16, 14, 49, 205},
        {65535, 0, 65536, 16, 16, 47, 1024},  // The range needs 17 bits.
        {1, 0, 2, 1, 1, 16, 2},
    };
    for (auto const& c : cases) {
        Decoder_t d(Bytes_t(4, 0xFF), 2, 1, c.maxval, c.near);
        d.Line(0);
        EXPECT_EQ(d.state.range, c.range) << c.maxval;
        EXPECT_EQ(d.state.bpp, c.bpp);
        EXPECT_EQ(d.state.qbpp, c.qbpp);
        EXPECT_EQ(d.state.limit, c.threshold);
        EXPECT_EQ(d.state.a[0], c.a);
    }
}

// A sloping pattern that wraps at half of maxval, with columns 10 to 14 raised by a third of it to
// give sharp edges. For maxval 255 and no noise, x 10 and y 0 give 70 + 85 = 155. The fixed seed
// makes the raster the same on each run.
test::Raster_t Terrain(int width, int height, int noise, std::uint32_t seed, int maxval) {
    std::mt19937 random(seed);
    test::Raster_t r{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int const base = (x * 7 + y * 3) % (maxval / 2 + 1) + (x / 5 == 2 ? maxval / 3 : 0);
            int const value = base + (noise > 0 ? static_cast<int>(random() % noise) : 0);
            r.samples.push_back(static_cast<std::uint16_t>(std::min(value, maxval)));
        }
    }
    return r;
}

TEST(ElevationLines, RoundTripsLosslessAndNearLosslessRasters) {
    struct {
        int width, height, noise;
        std::uint16_t maxval, near;
    } const cases[] = {
        {16, 12, 0, 255, 0}, {33, 20, 4, 1000, 0}, {40, 40, 3000, 4095, 0}, {31, 17, 40, 2000, 2},
        {9, 30, 7, 300, 1},  {1, 5, 9, 100, 0},    {64, 64, 5, 30000, 3},
    };
    // These flags prove that the cases reach the rarer paths; if a changed case no longer did, the
    // round trips alone would still pass.
    bool escapes = false, longStream = false, manyInContext = false;
    for (auto const& c : cases) {
        test::Raster_t const raster = Terrain(c.width, c.height, c.noise, 7u * c.width, c.maxval);
        test::JlsStream_t const coded = test::EncodeJls(raster, c.maxval, c.near);
        escapes |= coded.escapes > 0;
        longStream |= coded.bytes.size() > 2 * UTL_JLS_CHUNK;
        manyInContext |= coded.regularSamples > 64;
        Decoder_t d(coded.bytes, static_cast<std::uint16_t>(c.width), static_cast<std::uint16_t>(c.height), c.maxval,
                    c.near);
        for (int y = 0; y < c.height; ++y) {
            ASSERT_EQ(d.Line(static_cast<std::uint16_t>(y)), 0) << c.width << " line " << y;
            std::vector<std::uint16_t> const line = d.Samples();
            for (int x = 0; x < c.width; ++x) {
                // The decoder must match the encoder's own reconstruction exactly, while the
                // source raster need only be within near. With near 0 both checks demand the same
                // value.
                ASSERT_EQ(line[x], coded.decoded.At(x, y)) << c.width << " at " << x << "," << y;
                ASSERT_LE(std::abs(line[x] - raster.At(x, y)), c.near);
            }
        }
    }
    EXPECT_TRUE(escapes);
    EXPECT_TRUE(longStream);
    EXPECT_TRUE(manyInContext);
}

TEST(ElevationLines, ConstantRasterIsOneRunPerLine) {
    test::Raster_t const raster{20, 6, std::vector<std::uint16_t>(120, 0)};
    test::JlsStream_t const coded = test::EncodeJls(raster, 255, 0);
    EXPECT_EQ(coded.runs, 6);
    EXPECT_EQ(coded.regularSamples, 0);
    // The run index carries over from line to line, so the segments grow: the six lines take 10,
    // 4, 3, 2, 2 and 2 bits, 23 in all. Starting afresh on each line would take 60 bits.
    EXPECT_LE(coded.bytes.size(), 3u);  // Runs that reach the line's end read no terminating bit.
}

TEST(ElevationLines, RestartsOnlyForALineBehindTheCurrentOne) {
    test::Raster_t const raster = Terrain(50, 40, 3000, 3, 4095);
    test::JlsStream_t const coded = test::EncodeJls(raster, 4095, 0);
    ASSERT_GT(coded.bytes.size(), 2 * UTL_JLS_CHUNK);
    Decoder_t d(coded.bytes, 50, 40, 4095, 0);
    ASSERT_EQ(d.Line(30), 0);
    auto const chunks = d.source.asked.size();
    ASSERT_GT(chunks, 1u);
    EXPECT_EQ(d.source.asked[1], 100 + UTL_JLS_CHUNK);
    ASSERT_EQ(d.Line(30), 0);  // Twice: nothing is decoded.
    EXPECT_EQ(d.source.asked.size(), chunks);
    EXPECT_EQ(d.state.decoded, 31);
    EXPECT_EQ(d.older[1], coded.decoded.At(0, 29));
    ASSERT_EQ(d.Line(10), 0);  // Backward: from the stream's start again.
    EXPECT_EQ(d.source.asked[chunks], 100u);
    EXPECT_EQ(d.Samples()[7], coded.decoded.At(7, 10));
    EXPECT_EQ(d.older[8], coded.decoded.At(7, 9));
    EXPECT_EQ(d.Line(40), 3);
    EXPECT_EQ(d.Line(65535), 3);
}

TEST(ElevationLines, FailsOnStreamsThatCannotEnd) {
    // Zeros never end a code: the prefix passes the escape threshold.
    Decoder_t zeros(Bytes_t{}, 8, 4, 255, 0);
    EXPECT_EQ(zeros.Line(2), 3);
    EXPECT_EQ(zeros.state.decoded, UTL_JLS_NOT_STARTED);
    EXPECT_EQ(zeros.Line(0), 3);  // Still failing, never an answer from stale buffers.

    // A good first line, then zeros: the second line fails, and asking for it again fails again.
    test::Raster_t const raster = Terrain(8, 4, 50, 5, 255);
    // Only the first row is coded, as a raster of one line, so the decoder meets the padding zeros
    // where the second line should begin.
    Bytes_t bytes =
        test::EncodeJls(test::Raster_t{8, 1, {raster.samples.begin(), raster.samples.begin() + 8}}, 255, 0).bytes;
    Decoder_t cut(bytes, 8, 4, 255, 0);
    ASSERT_EQ(cut.Line(0), 0);
    EXPECT_EQ(cut.Line(3), 1);
    EXPECT_EQ(cut.state.decoded, UTL_JLS_NOT_STARTED);
    EXPECT_EQ(cut.Line(3), 1);

    // A run longer than the line.
    std::uint16_t above[7] = {}, line[7] = {};
    Decoder_t run(Hex("ff ff ff ff"), 4, 2, 255, 0);
    ASSERT_EQ(run.Line(0), 0);  // Four ones fill the first line.
    // Called directly, past the line bookkeeping of UTL_jls_read_to_line. The state allows two
    // lines, so this call decodes the second and the next one is refused.
    EXPECT_EQ(UTL_jls_decode_nxt_line(above, line, &run.state), 0);
    EXPECT_EQ(UTL_jls_decode_nxt_line(above, line, &run.state), 1);  // Every line decoded.
}

}  // namespace
