/*
 * Checks the reading of a link's shape data, which lies before the link's record and is read
 * backwards from its end. The test writer turns a model into bytes, Backward_t sets a bit reader
 * and a Huffman table over them, and the decoder's results are compared with the model. The calls
 * keep to the order of the data: value, line table, then for each record its header, its points
 * and mdb_rte_huff_finish, or skip_shape_rec in place of all three. Reader and decoder share one
 * position, so a step that takes too many or too few bits spoils whatever is read next.
 */
#include <random>

#include <gtest/gtest.h>

#include "Test_ShapeWriter.h"
#include "features/MDB_ShapeRecords.h"

namespace {

using test::Bytes_t;
using test::Hex;
using test::SignMode_t;

// Codes: 0 is 0, 1 is 10, 2 is 110, 3 is 111.
test::HuffmanCode_t const& SmallCode() {
    // Pairs of symbol and code length. The code is static because callers receive a reference to
    // it.
    static test::HuffmanCode_t const code = test::HuffmanCode_t::FromLengths({{0, 1}, {1, 2}, {2, 3}, {3, 3}});
    return code;
}

// A decoding state over bytes that end where a link's record would start.
struct Backward_t {
    // The block points into data and the state points at table, so the object has to stay where it
    // was built; a copy would still refer to the first one's members.
    explicit Backward_t(Bytes_t bytes, test::HuffmanCode_t const& code = SmallCode()) : data(std::move(bytes)) {
        Bytes_t const tableBytes = code.Table();
        // An ASSERT cannot be used in a constructor, so a failure here is recorded and
        // construction goes on.
        EXPECT_EQ(mdb_parse_huffman_tbl(tableBytes.data(), static_cast<std::uint32_t>(tableBytes.size()), &table), 0);
        block = {data.data(), static_cast<std::uint32_t>(data.size())};
        state.table = &table;
        // Starting at block.size puts the reader behind the last byte; it works down to position
        // 0, which means that everything has been consumed.
        status = mdb_fbitbuf_rev_init_custom({}, block.size, mdb_fbitbuf_in_mem_rebuf, &block, &state.reader);
    }
    Bytes_t data;
    mdb_fbitbuf_mem_type block{};
    MDB_huffman_tbl_type table;
    mdb_rte_huff_state_type state;
    int status = -1;
};

std::uint8_t Mode(SignMode_t mode) {
    return mode == SignMode_t::PerValue   ? MDB_SIGN_PER_VALUE
           : mode == SignMode_t::Positive ? MDB_SIGN_POSITIVE
                                          : MDB_SIGN_NEGATIVE;
}

// Reads the points of a record as its model says they are laid out, and checks each against it.
void ExpectPoints(mdb_rte_huff_state_type& state, mdb_rte_huff_shape_flags_type const& flags,
                  test::ShapeRecord_t const& model) {
    // The flags come from the header just decoded. An ASSERT that fails in this function leaves
    // only this function, and the calling test runs on.
    EXPECT_EQ(flags.marker, model.markers);
    EXPECT_EQ(flags.backwards, model.backwards);
    EXPECT_EQ(flags.node_bits, model.nodeBits);
    EXPECT_EQ(flags.lon_sign, Mode(model.lonSign));
    EXPECT_EQ(flags.lat_sign, Mode(model.latSign));
    for (std::size_t i = 0; i < model.points.size(); ++i) {
        test::ShapePoint_t const& point = model.points[i];
        std::int32_t value = -1;
        // Runs are read where the model has one. The test is for presence, so a run of 0 is still
        // read and compared.
        if (point.run) {
            ASSERT_EQ(decode_huff_sym(&state, &value), 0);
            EXPECT_EQ(static_cast<std::uint32_t>(value), *point.run) << i;
        }
        // The sign mode has to match the axis: with a sign per value the delta's code is followed
        // by a sign bit, otherwise the sign is fixed for the record. In the example below, 110 1
        // gives −2, while the latitude's 111 gives 3 with no further bit.
        ASSERT_EQ(mdb_rte_huff_get_delta(&state, flags.lon_sign, &value), 0);
        EXPECT_EQ(value, point.dx) << i;
        ASSERT_EQ(mdb_rte_huff_get_delta(&state, flags.lat_sign, &value), 0);
        EXPECT_EQ(value, point.dy) << i;
        std::uint32_t bit = 0;
        if (model.markers) {
            ASSERT_EQ(mdb_rte_huff_get_bits(&state, 1, &bit), 0);
            EXPECT_EQ(bit, point.marker ? 1u : 0u) << i;
        }
        if (model.nodeBits) {
            ASSERT_EQ(mdb_rte_huff_get_bits(&state, 1, &bit), 0);
            EXPECT_EQ(bit, point.node ? 1u : 0u) << i;
        }
        // Reading the last point does not yet set end; that takes an attempt to read beyond the
        // record.
        EXPECT_EQ(state.end, 0) << i;
    }
    if (model.closingRun) {
        std::int32_t value = -1;
        ASSERT_EQ(decode_huff_sym(&state, &value), 0);
        EXPECT_EQ(static_cast<std::uint32_t>(value), *model.closingRun);
    }
}

// M, no E, no N, longitudes signed per value, latitudes all positive; a run of 1, the point (−2, 3) with its marker
// set, and a closing run of 0: the bits 100 0 10 | 10 110 1 111 1 | 0, in each header form.
TEST(ShapeRecord, EachHeaderFormHoldsItsLengthAndSpareBits) {
    test::ShapeRecord_t record{.markers = true, .latSign = SignMode_t::Positive};
    record.points = {{.run = 1, .dx = -2, .dy = 3, .marker = true}};
    record.closingRun = 0;
    struct {
        int form;
        char const* bytes;  // In file order: the header is the last byte, read first.
        // Spare bits of the header plus eight for each of the A bytes. The record has 17 bits, so
        // forms 0 and 2, with 18, leave one bit of padding and form 1, with 22, leaves five.
        std::uint32_t bits;
    } const cases[] = {
        {0, "7c 2b 14", 2 + 16},     // A 2, B 10
        {1, "c0 b7 02 89", 6 + 16},  // B 100010, A 2
        {2, "7c 18 00 af", 10 + 8},  // B 10 0010 1011: low six in the first byte, top four in the u16 0x0018
    };
    for (auto const& c : cases) {
        record.form = c.form;
        test::LinkShapeData_t data;
        data.records = {record};
        // Form 0 traced: the header 0x14 is 00010 10 0, which is A = 2, the spare bits 10 and a
        // clear bit 0. The record's other 15 bits follow as 00101011 and 0111110 with a zero
        // behind, 0x2b and 0x7c, and stand in the file in reverse. In form 2 the u16 0x0018 holds
        // 1000, the top of B, in its low four bits and A = 1 above them.
        EXPECT_EQ(test::LinkShapeBytes(data, SmallCode()), Hex(c.bytes)) << c.form;
        Backward_t in(Hex(c.bytes));
        ASSERT_EQ(in.status, 0);
        mdb_rte_huff_shape_flags_type flags;
        ASSERT_EQ(decode_ll_setup_bits(&in.state, &flags), 0) << c.form;
        EXPECT_EQ(in.state.total, c.bits);
        ExpectPoints(in.state, flags, record);

        // Skipping goes by the header's length alone and decodes no points, so it needs a reader
        // of its own that still stands at the header.
        Backward_t skipped(Hex(c.bytes));
        std::uint32_t spare = 0;
        std::uint8_t spareBits = 0;
        ASSERT_EQ(skip_shape_rec(&skipped.state.reader, &spare, &spareBits), 0);
        EXPECT_EQ(spareBits, c.form == 0 ? 2 : c.form == 1 ? 6 : 10);
        EXPECT_EQ(mdb_fbitbuf_position(&skipped.state.reader), 0u);  // Past the whole record.
    }
}

TEST(ShapeRecord, ALengthOfZeroIsInvalid) {
    // 0x06: bit 0 clear, so A is bits 3-7, 0; the spare bits are 11.
    Backward_t in(Hex("ff ff 06"));
    // Two bytes lie before the header, so the failure comes from the length of zero and not from a
    // lack of data.
    mdb_rte_huff_shape_flags_type flags;
    EXPECT_EQ(decode_ll_setup_bits(&in.state, &flags), 1);
    Backward_t skipped(Hex("ff ff 06"));
    EXPECT_EQ(skip_shape_rec(&skipped.state.reader), 1);
    // A record cut short of its length fails when it is read or skipped.
    Backward_t cut(Hex("14"));
    // 0x14 announces two bytes and there are none before it.
    EXPECT_EQ(skip_shape_rec(&cut.state.reader), 1);
}

TEST(ShapeRecord, TheDecoderNeverReadsPastTheRecord) {
    // The record 7c 2b 14 (as above) and a record of one byte before it; the first ends at its last byte.
    test::ShapeRecord_t record{.points = {{.dx = 1, .dy = 1}}};
    // Two equal records of one point each, so that reading too far into the first would show in
    // the second.
    test::LinkShapeData_t data;
    data.records = {record, record};
    Bytes_t const bytes = test::LinkShapeBytes(data, SmallCode());
    Backward_t in(bytes);
    mdb_rte_huff_shape_flags_type flags;
    ASSERT_EQ(decode_ll_setup_bits(&in.state, &flags), 0);
    std::int32_t value = 0;
    // Meeting the end is not an error: the call still returns 0 and sets end. The limit of 40
    // symbols keeps a decoder that never sets it from looping on.
    for (int i = 0; i < 40 && !in.state.end; ++i) ASSERT_EQ(decode_huff_sym(&in.state, &value), 0);
    EXPECT_EQ(in.state.end, 1);
    EXPECT_EQ(in.state.taken, in.state.total);
    // Closes the first record and leaves the reader at the header of the next.
    ASSERT_EQ(mdb_rte_huff_finish(&in.state), 0);
    ASSERT_EQ(decode_ll_setup_bits(&in.state, &flags), 0);  // The second record, at its own header.
    ExpectPoints(in.state, flags, record);
}

// The first two bits give the count less 2 and the next two the width as 4 + 2w: 0111 is count 3
// and width 10. With 11 in front an 8-bit count follows, so 1101 00000111 is count 7 and width 6.
// A count of 0 gives status 3, with count and width filled in all the same.
TEST(LineTable, HeadGivesCountAndWidth) {
    struct {
        char const* bits;  // As written, the first bit read first.
        std::uint8_t count, width;
        int status;
    } const cases[] = {
        {"0000", 2, 4, 0},          {"0111", 3, 10, 0},
        {"1000", 4, 4, 0},          {"1101 00000111", 7, 6, 0},  // n = 5 stands for an 8-bit count.
        {"1100 00000001", 1, 4, 0}, {"1100 00000000", 0, 4, 3},
    };
    for (auto const& c : cases) {
        test::BackwardBitWriter_t out;
        for (char const* p = c.bits; *p; ++p) {
            if (*p != ' ') out.Put(*p == '1' ? 1 : 0, 1);
        }
        // A table stores one value fewer than its count, so counts of 0 and 1 write none.
        for (int k = 0; k + 1 < c.count; ++k) out.Put(static_cast<std::uint32_t>(k + 1), c.width);
        Backward_t in(out.Bytes());
        // The count has at most 8 bits, so 255 lines and 254 stored values are the largest table.
        std::uint16_t values[254] = {};
        std::uint8_t less1 = 0, count = 0, width = 0;
        ASSERT_EQ(mdb_rte_get_adj_cnts(&in.state.reader, values, &less1, &count, &width), c.status) << c.bits;
        EXPECT_EQ(count, c.count) << c.bits;
        EXPECT_EQ(width, c.width) << c.bits;
        EXPECT_EQ(less1, c.width - 1) << c.bits;
        for (int k = 0; c.status == 0 && k + 1 < c.count; ++k) EXPECT_EQ(values[k], k + 1) << c.bits;
    }
}

// The data before a link's record: the value, the line table, two records and a higher-level record, each read
// as the model wrote it; the second record is skipped.
TEST(LinkShapeData, ReadsBackAsWritten) {
    std::mt19937 random(7);
    auto const code =
        test::HuffmanCode_t::FromFrequencies({{0, 9}, {1, 6}, {2, 5}, {3, 3}, {4, 2}, {40, 1}, {900, 1}}, 2);
    // The same symbols as in the code above: a value without a code could not be written.
    std::uint32_t const symbols[] = {0, 1, 2, 3, 4, 40, 900};
    auto const symbol = [&] { return static_cast<std::int32_t>(symbols[random() % 7]); };
    for (int round = 0; round < 40; ++round) {
        test::LinkShapeData_t data;
        // The bound grows from 2 in round 0 to 2^28 in round 27, then starts again.
        data.value = static_cast<std::uint32_t>(random() % (1u << (1 + round % 28)));
        data.valueWidth = round % 4 == 3 ? 4 : 0;
        data.table = test::LineTable_t{.count = 3, .width = 6, .values = {5, 33}};
        // A count of 9 does not fit the two-bit form, which ends at 4, hence the count byte. Eight
        // values of 10 bits follow, each below 1024.
        if (round % 2) data.table = test::LineTable_t{.count = 9, .countByte = true, .width = 10};
        if (round % 2) data.table->values.assign(8, static_cast<std::uint32_t>(random() % 1024));
        for (int r = 0; r < 2; ++r) {
            test::ShapeRecord_t record;
            record.markers = random() % 2;
            record.backwards = random() % 2;
            record.nodeBits = random() % 2;
            record.lonSign = static_cast<SignMode_t>(random() % 3);
            record.latSign = static_cast<SignMode_t>(random() % 3);
            record.form = static_cast<int>(random() % 4) - 1;
            // Form 0 has five bits for its length, 31 bytes at most, so its records stay at four
            // points or fewer.
            int const points = 1 + static_cast<int>(random() % (record.form == 0 ? 4 : 60));
            for (int i = 0; i < points; ++i) {
                test::ShapePoint_t point;
                if (!record.nodeBits && i % 3 == 0) point.run = static_cast<std::uint32_t>(symbol());
                // A record with a fixed sign stores none per value, so its deltas must already
                // have that sign; only PerValue picks one at random.
                auto const sign = [&](SignMode_t mode, std::int32_t v) {
                    return mode == SignMode_t::Negative || (mode == SignMode_t::PerValue && random() % 2) ? -v : v;
                };
                point.dx = sign(record.lonSign, symbol());
                point.dy = sign(record.latSign, symbol());
                // Markers and node bits are set only where the record has room for them, or the
                // model would expect bits that were never written.
                point.marker = record.markers && random() % 2;
                point.node = record.nodeBits && random() % 2;
                record.points.push_back(point);
            }
            data.records.push_back(record);
        }
        test::HigherShapeRecord_t higher;
        higher.startLon = static_cast<std::int16_t>(random());
        higher.startLat = static_cast<std::int16_t>(random());
        higher.noLine = round % 3 == 0;
        higher.lastOfLevel = round % 2 == 0;
        higher.form = round % 3;
        higher.latSign = SignMode_t::Negative;
        // Latitudes are zero or negative to suit latSign.
        higher.deltas = {{symbol(), -symbol()}, {1, -1}};
        data.higher = {higher};

        Backward_t in(test::LinkShapeBytes(data, code), code);
        ASSERT_EQ(in.status, 0);
        // A reference into the state, so that direct reads and the record decoder move the same
        // position.
        mdb_fbitbuf_tag_type& reader = in.state.reader;
        std::uint32_t value = 0;
        ASSERT_EQ(mdb_fbitbuf_rev_get_var_sz(&reader, &value), 0);
        EXPECT_EQ(value, *data.value) << round;
        std::uint16_t values[254] = {};
        std::uint8_t less1 = 0, count = 0, width = 0;
        ASSERT_EQ(mdb_rte_get_adj_cnts(&reader, values, &less1, &count, &width), 0);
        ASSERT_EQ(count, data.table->count);
        ASSERT_EQ(width, data.table->width);
        for (int k = 0; k + 1 < count; ++k) EXPECT_EQ(values[k], data.table->values[k]) << round;

        mdb_rte_huff_shape_flags_type flags;
        ASSERT_EQ(decode_ll_setup_bits(&in.state, &flags), 0) << round;
        ExpectPoints(in.state, flags, data.records[0]);
        ASSERT_EQ(mdb_rte_huff_finish(&in.state), 0);
        // Takes the second record by its length. A wrong skip would make the higher-level header
        // below read from the wrong place.
        ASSERT_EQ(skip_shape_rec(&reader), 0);

        mdb_rte_huff_higher_type read;
        ASSERT_EQ(decode_hl_setup_bits(&in.state, &read, &flags), 0) << round;
        EXPECT_EQ(read.start_lon, higher.startLon) << round;
        EXPECT_EQ(read.start_lat, higher.startLat) << round;
        EXPECT_EQ(read.no_line, higher.noLine) << round;
        EXPECT_EQ(read.last_of_level, higher.lastOfLevel) << round;
        EXPECT_EQ(flags.lat_sign, MDB_SIGN_NEGATIVE);
        std::int32_t dx = 0, dy = 0;
        for (auto const& [x, y] : higher.deltas) {
            ASSERT_EQ(mdb_rte_huff_get_delta(&in.state, flags.lon_sign, &dx), 0);
            ASSERT_EQ(mdb_rte_huff_get_delta(&in.state, flags.lat_sign, &dy), 0);
            EXPECT_EQ(dx, x);
            EXPECT_EQ(dy, y);
        }
        // Beyond the last delta the reads still succeed and give 0, 0, so a caller sees a zero
        // pair and not an error.
        ASSERT_EQ(mdb_rte_huff_get_delta(&in.state, flags.lon_sign, &dx), 0);
        ASSERT_EQ(mdb_rte_huff_get_delta(&in.state, flags.lat_sign, &dy), 0);
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dy, 0);
        ASSERT_EQ(mdb_rte_huff_finish(&in.state), 0);
        EXPECT_EQ(mdb_fbitbuf_position(&reader), 0u) << round;  // Everything read, nothing beyond.
    }
}

}  // namespace
