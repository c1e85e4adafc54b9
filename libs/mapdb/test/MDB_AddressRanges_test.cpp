#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_MapBytes.h"
#include "roads/MDB_LinkAddress.h"

namespace {

using test::Bytes_t;
using test::operator+;

struct Range_t {
    std::int32_t lo1, hi1, lo2, hi2;
    bool operator==(Range_t const&) const = default;
};

// A stream put together field by field: (value, bits) pairs, least significant bit first.
Bytes_t Stream(std::vector<std::pair<std::uint32_t, int>> const& fields) {
    test::LsbBitWriter_t bits;
    for (auto [value, width] : fields) bits.Put(value, width);
    return bits.Bytes();
}

// The main descriptor: sign modes, width codes (start + 5, length + 2), wide flag and initial part.
std::pair<std::uint32_t, int> Main(std::uint32_t startMode, std::uint32_t startCode, std::uint32_t lenMode,
                                   std::uint32_t lenCode, std::uint32_t wide, std::uint32_t part) {
    return {startMode | startCode << 2 | lenMode << 6 | lenCode << 8 | wide << 12 | part << 13, 17};
}
std::pair<std::uint32_t, int> Aux(std::uint32_t startMode, std::uint32_t startWidth, std::uint32_t lenMode,
                                  std::uint32_t lenWidth, std::uint32_t wide, std::uint32_t part) {
    return {startMode | startWidth << 2 | lenMode << 7 | lenWidth << 9 | wide << 14 | part << 15, 20};
}

// Steps a stream held in a file of its own.
struct Stepper_t {
    Stepper_t(Bytes_t const& bytes, bool auxiliary, std::uint8_t w = 0, std::uint8_t labels = 2)
        : file(Bytes_t{0xEE} + bytes), aux(auxiliary) {
        wa.net.values.address_value = w;
        state.ofs = 1;
        state.bytes_left = static_cast<std::uint16_t>(bytes.size());
        state.mask_bits = labels;
        state.par1 = 1, state.par2 = 2;
        EXPECT_EQ(mdb_fbuf_init(&reader, file.file, state.ofs, store, sizeof store), 0);
    }
    Range_t Step(int expected = 0) {
        EXPECT_EQ(mdb_get_nxt_anum_rng(&wa, &state, &reader, aux ? 1 : 0), expected);
        return {state.lo1, state.hi1, state.lo2, state.hi2};
    }

    test::ByteFile_t file;
    bool aux;
    MDB_work_area_tag_type wa;
    mdb_strm_state_type state;
    mdb_fbuf_type reader;
    std::uint8_t store[16];
};

TEST(HouseNumberRanges, OneSidedRangeFollowsItsParity) {
    // Start field 5 bits, length 4 bits, initial number in 2 + 5 bits; parity item v 4 m 0 gives even / none.
    Bytes_t const even = Stream({Main(0, 0, 0, 2, 0, 2), {100, 7}, {4, 3}, {0, 3}, {1, 3}, {0, 5}, {10, 4}});
    EXPECT_EQ(even, (Bytes_t{0x00, 0x42, 0xC8, 0x44, 0x80, 0x02}));
    Stepper_t a(even, false);
    EXPECT_EQ(a.Step(), (Range_t{100, 108, 0, 0}));
    EXPECT_EQ(a.state.grp_end, 1);
    EXPECT_EQ(a.state.eos, 0);
    EXPECT_EQ(a.Step(), (Range_t{0, 0, 0, 0}));
    EXPECT_EQ(a.state.eos, 1);
    EXPECT_EQ(a.Step(), (Range_t{0, 0, 0, 0}));

    // v 0 m 1: odd / none.
    Stepper_t odd(Stream({Main(0, 0, 0, 2, 0, 2), {100, 7}, {0, 3}, {1, 3}, {1, 3}, {0, 5}, {10, 4}}), false);
    EXPECT_EQ(odd.Step(), (Range_t{101, 109, 0, 0}));
    // None / even (v 0 m 2), the numbers of side 2 copied over: both sides read the range, side 1 as none.
    Stepper_t second(Stream({Main(0, 0, 0, 2, 0, 2), {100, 7}, {0, 3}, {2, 3}, {1, 3}, {4, 5}, {10, 4}}), false);
    EXPECT_EQ(second.Step(), (Range_t{0, 0, 104, 112}));
}

TEST(HouseNumberRanges, DecreasingRangesInBothSignModes) {
    // Length mode 2: 4 + 1 bits two's complement, -10 = 0b10110. Mode 1: 4 bits of magnitude, negated.
    for (auto [mode, length] : {std::pair<std::uint32_t, std::uint32_t>{2, 0x16}, {1, 10}}) {
        Stepper_t s(
            Stream({Main(0, 0, mode, 2, 0, 2), {110, 7}, {4, 3}, {0, 3}, {1, 3}, {0, 5}, {length, mode == 2 ? 5 : 4}}),
            false);
        EXPECT_EQ(s.Step(), (Range_t{110, 102, 0, 0})) << mode;
    }
}

TEST(HouseNumberRanges, TwoSidedItemForms) {
    Stepper_t s(Stream({Main(0, 0, 0, 2, 0, 2),
                        {100, 7},
                        {4, 3},
                        {4, 3},  // Even / odd.
                        {1, 3},
                        {0, 2},
                        {0, 5},
                        {10, 4},
                        {0, 2},
                        {1, 5},
                        {10, 4},  // Both starts and lengths.
                        {3, 3},
                        {7, 3},  // Shared start, lengths as before.
                        {5, 3},
                        {0, 2},
                        {2, 5},
                        {6, 4},
                        {0, 1},
                        {4, 5},  // Side 2 takes side 1's length.
                        {7, 3},
                        {6, 3},
                        {0, 1},
                        {8, 4}}),  // Shared start from side 1, length of side 2.
                false);
    EXPECT_EQ(s.Step(), (Range_t{100, 108, 101, 109}));
    EXPECT_EQ(s.Step(), (Range_t{112, 120, 111, 119}));
    EXPECT_EQ(s.Step(), (Range_t{124, 128, 125, 129}));
    EXPECT_EQ(s.Step(), (Range_t{130, 134, 129, 135}));
}

TEST(HouseNumberRanges, WidthChangeLastsOneStep) {
    // Length field 4 bits; a change to 5 + 2 bits (m = 1 | 5 << 3) for the next range only.
    Stepper_t s(Stream({Main(0, 0, 0, 2, 0, 2),
                        {100, 7},
                        {4, 3},
                        {0, 3},
                        {2, 3},
                        {41, 7},
                        {1, 3},
                        {0, 5},
                        {100, 7},
                        {1, 3},
                        {0, 5},
                        {10, 4}}),
                false);
    EXPECT_EQ(s.Step(), (Range_t{100, 198, 0, 0}));
    EXPECT_EQ(s.Step(), (Range_t{200, 208, 0, 0}));
    // A start field change (m bit 0 clear) to 5 + 5 bits signed (mode 2, + 1 bit).
    Stepper_t t(
        Stream(
            {Main(0, 0, 0, 2, 0, 2), {100, 7}, {4, 3}, {0, 3}, {2, 3}, {4 | 5 << 3, 7}, {1, 3}, {0x7FE, 11}, {4, 4}}),
        false);
    EXPECT_EQ(t.Step(), (Range_t{98, 100, 0, 0}));
}

TEST(HouseNumberRanges, SkipsGiveRangesWithoutNumbers) {
    struct Case_t {
        std::vector<std::pair<std::uint32_t, int>> skip;
        int ranges;
    };
    Case_t const cases[] = {
        {{{6, 3}, {0, 6}}, 1},
        {{{6, 3}, {8, 6}}, 5},
        {{{6, 3}, {17, 6}, {1, 5}}, 41},  // The extended count: 8 | 1 << 5, plus 1.
    };
    for (Case_t const& c : cases) {
        std::vector<std::pair<std::uint32_t, int>> fields = {Main(0, 0, 0, 2, 0, 2), {100, 7}, {4, 3}, {0, 3}};
        fields.insert(fields.end(), c.skip.begin(), c.skip.end());
        fields.insert(fields.end(), {{1, 3}, {0, 5}, {10, 4}});
        Stepper_t s(Stream(fields), false);
        for (int i = 0; i < c.ranges; ++i) {
            EXPECT_EQ(s.Step(), (Range_t{0, 0, 0, 0})) << c.ranges << " " << i;
            EXPECT_EQ(s.state.grp_end, 1);
        }
        EXPECT_EQ(s.Step(), (Range_t{100, 108, 0, 0})) << c.ranges;
    }
}

TEST(HouseNumberRanges, WideInitialNumbers) {
    // Main: W - 4 bits above the 4-bit part; W = 12 gives 8 bits: 0x5A << 4 | 3. Both parities on side 1.
    Stepper_t s(Stream({Main(0, 0, 0, 2, 1, 3), {0x5A, 8}, {4, 3}, {1, 3}, {7, 3}}), false, 12);
    EXPECT_EQ(s.Step(), (Range_t{0x5A3, 0x5A3, 0, 0}));
    // Auxiliary: W - 5 bits above the 5-bit part.
    Stepper_t a(Stream({Aux(0, 3, 0, 3, 1, 17), {0x5A, 7}, {4, 3}, {1, 3}, {0, 3}, {7, 3}, {1, 1}}), true, 12);
    EXPECT_EQ(a.Step(), (Range_t{0x5A << 5 | 17, 0x5A << 5 | 17, 0, 0}));
    // More than 32 further bits cannot be read.
    Stepper_t far(Stream({Main(0, 0, 0, 2, 1, 3), {0, 32}, {0, 8}}), false, 40);
    far.Step(1);
}

TEST(HouseNumberRanges, AuxiliaryGroupsFormatsAndMasks) {
    // Start fields of width 0 (a descriptor whose start field code is 0), lengths of 4 bits; initial 6 bits: 40.
    Stepper_t s(Stream({Aux(0, 0, 0, 4, 0, 6),
                        {40, 6},
                        {4, 3},
                        {4, 3},
                        {7, 3},
                        {5, 8},
                        {15, 8},
                        {2, 2},  // Even / odd, formats 5 and 15, mask 2.
                        {1, 3},
                        {0, 2},
                        {6, 4},
                        {0, 2},
                        {6, 4},
                        {0, 1},  // Group goes on.
                        {1, 3},
                        {0, 2},
                        {4, 4},
                        {0, 2},
                        {4, 4},
                        {1, 1},  // Last of its group.
                        {1, 3},
                        {0, 2},
                        {2, 4},
                        {0, 2},
                        {2, 4},
                        {1, 1}}),
                true);
    EXPECT_EQ(s.Step(), (Range_t{40, 44, 41, 45}));
    EXPECT_EQ(s.state.grp_end, 0);
    EXPECT_EQ(s.state.fmt1, 5);
    EXPECT_EQ(s.state.fmt2, 15);
    EXPECT_EQ(s.state.mask, 2);
    EXPECT_EQ(s.Step(), (Range_t{46, 48, 47, 49}));
    EXPECT_EQ(s.state.grp_end, 1);
    EXPECT_EQ(s.Step(), (Range_t{50, 50, 51, 51}));  // Not read again: the descriptor stays as it was.
    EXPECT_EQ(s.state.grp_end, 1);
}

TEST(HouseNumberRanges, ReadFailureIsReported) {
    Bytes_t const stream = Stream({Main(0, 0, 0, 2, 0, 2), {100, 7}, {4, 3}, {0, 3}, {1, 3}, {0, 5}, {10, 4}});
    Stepper_t s(stream, false);
    s.state.bytes_left = 40;  // Announces more than the file holds.
    EXPECT_EQ(s.Step(1), (Range_t{0, 0, 0, 0}));
}

}  // namespace
