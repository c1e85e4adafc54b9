// The fixture writer's address encodings read back by the map reader: lists with every item kind, range streams with
// every item kind and sign mode, auxiliary groups, label masks, and whole blocks in both encodings.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "Test_AddressWriter.h"
#include "Test_MapBytes.h"
#include "roads/MDB_LinkAddress.h"

namespace {

using test::AddressPair_t;
using test::AddressRange_t;
using test::AddressSide_t;
using test::Bytes_t;
using test::operator+;

// A reader over bytes in a file of their own, one byte in.
struct Held_t {
    // The 0xEE byte keeps the data off file position 0, which is why the reading states below
    // start with ofs = 1. The 16-byte store is shorter than many of the streams, so reading those
    // also takes the reader across buffer refills.
    explicit Held_t(Bytes_t const& bytes) : file(Bytes_t{0xEE} + bytes) {
        EXPECT_EQ(mdb_fbuf_init(&reader, file.file, 1, store, sizeof store), 0);
    }
    test::ByteFile_t file;
    mdb_fbuf_type reader;
    std::uint8_t store[16];
};

std::vector<AddressPair_t> ReadList(Bytes_t const& bytes, int width, std::size_t count) {
    Held_t held(bytes);
    mdb_list_state_type list;
    list.ofs = 1;
    // The cast keeps 16 bits, so a fixture list must stay within 65535 bytes.
    list.len = static_cast<std::uint16_t>(bytes.size());
    list.wid = static_cast<std::uint16_t>(width);
    std::vector<AddressPair_t> out;
    // One item can yield many pairs, so count is in pairs, not items. It may also run past the
    // last pair, which the caller uses to check what an exhausted list returns.
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(mdb_get_nxt_list_item(&list, &held.reader), 0);
        out.emplace_back(list.val1, list.val2);
    }
    return out;
}

TEST(AddressWriter, ListsOfEveryItemKind) {
    struct Case_t {
        std::vector<AddressPair_t> pairs;
        int width;
        std::vector<std::uint8_t> kinds;  // Of the items written, in order.
    };
    // The low five bits of a one-byte header hold the repeat count less one, so 01 means kind 0
    // twice and 32 is the most they can express. Forty equal pairs therefore need the longer kind
    // 7 header.
    std::vector<AddressPair_t> longRun(40, {7, 7});
    longRun.emplace_back(-1, -1);
    // The kind depends on the previous pair. In the first case {5, 5} stores one value for both
    // (0), {5, 9} just the second (2), {6, 9} just the first (1), {-1, 9} drops the first (5),
    // {-1, -1} drops both (4), {3, 4} stores both (3) and {3, -1} drops the second (6).
    Case_t const cases[] = {
        {{{5, 5}, {5, 9}, {6, 9}, {-1, 9}, {-1, -1}, {3, 4}, {3, -1}}, 1, {0, 2, 1, 5, 4, 3, 6}},
        {{{0x1234, 0x1234}, {0x1234, 0x4321}}, 2, {0, 2}},
        {{{0x12345, 0x12345}, {1, 2}}, 3, {0, 3}},
        {longRun, 1, {7, 4}},
    };
    for (Case_t const& c : cases) {
        Bytes_t const bytes = test::ListItems(c.pairs, c.width);
        std::vector<std::uint8_t> kinds;
        for (std::size_t at = 0; at < bytes.size();) {
            std::uint8_t const kind = bytes[at] >> 5;
            kinds.push_back(kind);
            // Kind 7 is a two-byte header whose second byte carries the repeated item's own kind
            // in its top three bits. That inner kind decides how many value bytes follow: one
            // width for 0 to 2, two widths for 3, none for 4 to 6. A wrong step here would read
            // values as headers.
            std::uint8_t const real = kind == 7 ? bytes[at + 1] >> 5 : kind;
            at += (kind == 7 ? 2 : 1) + (real <= 2 ? c.width : real == 3 ? 2 * c.width : 0);
        }
        EXPECT_EQ(kinds, c.kinds) << &c - cases;
        std::vector<AddressPair_t> expected = c.pairs;
        expected.emplace_back(-1, -1);  // Then the list is used up.
        EXPECT_EQ(ReadList(bytes, c.width, expected.size()), expected) << &c - cases;
    }
    // Literally: kind 0 for two ranges, then kind 1 and kind 2.
    EXPECT_EQ(test::ListItems({{7, 7}, {7, 7}, {8, 7}, {8, 9}}, 1), test::Hex("01 07 20 08 40 09"));
}

struct Ends_t {
    std::int32_t lo1, hi1, lo2, hi2;
    bool operator==(Ends_t const&) const = default;
};

// The inclusive ends the reader must give a model range: none without numbers.
Ends_t Expected(AddressRange_t const& r) {
    // The ends keep their direction: a descending side such as 111 to 101 gives lo 111 and hi 101.
    auto const side = [](AddressSide_t const& s) {
        return s.parity == 0 ? std::pair<std::int32_t, std::int32_t>{0, 0} : std::pair{s.first, s.last};
    };
    auto const [lo1, hi1] = side(r.sides[0]);
    auto const [lo2, hi2] = side(r.sides[1]);
    return {lo1, hi1, lo2, hi2};
}

// Steps a stream the writer made.
struct Stream_t : Held_t {
    Stream_t(Bytes_t const& bytes, int w, bool side, std::uint8_t labels, std::uint8_t mask) : Held_t(bytes) {
        wa.net.values.address_value = static_cast<std::uint8_t>(w);
        state.ofs = 1;
        state.bytes_left = static_cast<std::uint16_t>(bytes.size());
        // The flag must equal the side argument given to the writer for the same bytes, since it
        // decides which of 1 and 2 belongs to which side.
        state.par1 = side ? 1 : 2, state.par2 = side ? 2 : 1;
        state.mask_bits = labels;
        state.mask = mask;
    }
    Ends_t Step(bool aux) {
        EXPECT_EQ(mdb_get_nxt_anum_rng(&wa, &state, &reader, aux ? 1 : 0), 0);
        return {state.lo1, state.hi1, state.lo2, state.hi2};
    }
    MDB_work_area_tag_type wa;
    mdb_strm_state_type state;
};

// Seeded ranges: every parity, both directions, one-sided, without numbers (runs of them long enough for both skip
// forms), shared starts, repeated lengths and far jumps.
std::vector<AddressRange_t> SeededRanges(std::mt19937& random, std::size_t count) {
    std::vector<AddressRange_t> ranges;
    std::int32_t base = 100;
    while (ranges.size() < count) {
        AddressRange_t r;
        auto const shape = random() % 12;
        if (shape == 0) {
            // A run is one range or 5 to 44 of them. The size test inside the loop stops a run
            // from overshooting count.
            for (auto k = random() % 2 ? 1 : 5 + random() % 40; k > 0 && ranges.size() < count; --k)
                ranges.push_back({});
            continue;
        }
        // The base moves by -10 to 29, or in a third of the draws by up to 99989. With the 80
        // ranges used at most below, numbers stay under 8,000,000; a larger count or jump raises
        // that bound.
        base += static_cast<std::int32_t>(random() % 3 == 0 ? random() % 100000 : random() % 40) - 10;
        // With the base at 2 or more, no side made by the lambda starts or ends at 0, so it cannot
        // be mistaken for the 0, 0 of a side without numbers.
        if (base < 2) base = 2;
        auto const side = [&](std::uint8_t parity) {
            std::int32_t const step = parity == 3 ? 1 : 2;
            // Parity 1 is even, 2 odd and 3 both. A base of 103 starts at 102 for parity 1 or 3
            // and at 103 for parity 2.
            std::int32_t first = base - base % 2 + (parity == 2 ? 1 : 0);
            std::int32_t last = first + step * static_cast<std::int32_t>(random() % 30);
            if (random() % 3 == 0) std::swap(first, last);
            return AddressSide_t{first, last, parity, static_cast<std::uint8_t>(random() % 4 == 0 ? 0x25 : 0)};
        };
        switch (shape) {
            case 1: r.sides[0] = side(1); break;
            case 2: r.sides[1] = side(2); break;
            case 3: r.sides[0] = r.sides[1] = side(3); break;
            // Both sides share start, parity and format but differ in length: 101 to 111 is paired
            // with 101 to 115.
            case 4:
                r.sides[0] = side(2);
                r.sides[1] = r.sides[0];
                r.sides[1].last += r.sides[1].last > r.sides[1].first ? 4 : -4;
                break;
            default:
                r.sides[0] = side(1);
                r.sides[1] = side(2);
                break;
        }
        r.mask = static_cast<std::uint8_t>(1 + random() % 3);
        ranges.push_back(r);
    }
    return ranges;
}

TEST(AddressWriter, RangeStreamsReadBack) {
    std::mt19937 random(21);
    for (int round = 0; round < 60; ++round) {
        std::vector<AddressRange_t> const ranges = SeededRanges(random, 1 + random() % 80);
        test::RangeCoding_t coding;
        // The two modes go through their nine pairings every nine rounds, while the other settings
        // vary on their own periods. Round 7 has start mode 1, length mode 2, start width 5 and
        // length width 0.
        coding.startMode = static_cast<std::uint8_t>(round % 3);
        coding.lengthMode = static_cast<std::uint8_t>(round / 3 % 3);
        coding.startWidth = round % 2 ? 5 : 0;
        coding.lengthWidth = round % 4 < 2 ? 2 : 0;
        coding.wideInitial = round % 5 == 0;
        bool const side = round % 2 == 0;
        Bytes_t const main = test::MainRangeStream(ranges, coding, side, 24);
        Stream_t stream(main, 24, side, 2, 0xFF);
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            EXPECT_EQ(stream.Step(false), Expected(ranges[i])) << round << " range " << i;
        }
        // Zero ends also stand for a range without numbers, so eos is what tells the end of the
        // stream apart.
        EXPECT_EQ(stream.Step(false), (Ends_t{0, 0, 0, 0}));
        EXPECT_EQ(stream.state.eos, 1);

        // The same ranges as auxiliary groups of up to three, with formats and masks; empty groups skip.
        std::vector<std::vector<AddressRange_t>> groups;
        for (std::size_t i = 0; i < ranges.size();) {
            std::size_t const n = std::min<std::size_t>(random() % 4, ranges.size() - i);
            groups.emplace_back(ranges.begin() + static_cast<std::ptrdiff_t>(i),
                                ranges.begin() + static_cast<std::ptrdiff_t>(i + n));
            i += n == 0 ? 0 : n;
            // An empty group consumes no range, so the cap bounds the loop. Ranges left over when
            // it is hit are not part of the auxiliary check.
            if (n == 0 && groups.size() > 200) break;
        }
        Bytes_t const aux = test::AuxRangeStream(groups, coding, side, 24, 2, 15);
        Stream_t auxStream(aux, 24, side, 2, 15);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            // An empty group still takes one step, which returns zeros and sets grp_end.
            std::size_t const steps = groups[g].empty() ? 1 : groups[g].size();
            for (std::size_t k = 0; k < steps; ++k) {
                Ends_t const ends = auxStream.Step(true);
                EXPECT_EQ(auxStream.state.grp_end != 0, k + 1 == steps) << round << " group " << g << " " << k;
                if (groups[g].empty()) {
                    EXPECT_EQ(ends, (Ends_t{0, 0, 0, 0}));
                    // An empty group has no element k, so the comparisons below must be skipped.
                    continue;
                }
                AddressRange_t const& r = groups[g][k];
                EXPECT_EQ(ends, Expected(r)) << round << " group " << g << " " << k;
                EXPECT_EQ(auxStream.state.mask, r.mask & 3);  // Two labels.
                EXPECT_EQ(auxStream.state.fmt1, r.sides[0].format);
            }
        }
    }
}

TEST(AddressWriter, LabelMasksReadBack) {
    std::mt19937 random(4);
    for (std::uint8_t labels : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}, std::uint8_t{4}}) {
        std::vector<std::uint8_t> masks;
        for (int i = 0; i < 150; ++i) {
            std::uint8_t const m = static_cast<std::uint8_t>(1 + random() % ((1u << labels) - 1));
            // Every tenth run has 1 to 70 copies, the others 1 to 3, counting the push after the
            // loop. Neighbouring runs may draw the same mask and merge into a longer one.
            for (auto k = random() % (i % 10 == 0 ? 70 : 3); k-- > 0;) masks.push_back(m);
            masks.push_back(m);
        }
        Bytes_t const bytes = test::LabelMaskStream(masks, labels);
        Held_t held(bytes);
        mdb_fbuf_type* reader = &held.reader;
        mdb_lbl_amask_state_type state;
        state.ofs = 1;
        state.bytes_left = static_cast<std::uint32_t>(bytes.size());
        // Bits above the label count are ignored while masks last: with two labels, slots is 3.
        std::uint32_t const slots = (1u << labels) - 1;
        for (std::size_t i = 0; i < masks.size(); ++i) {
            // ASSERT leaves the test at the first failed read, so later masks are not compared
            // against a stale state.
            ASSERT_EQ(mdb_get_nxt_lbl_mask(&state, reader, labels), 0);
            EXPECT_EQ(state.held & slots, masks[i]) << int{labels} << " " << i;
        }
        ASSERT_EQ(mdb_get_nxt_lbl_mask(&state, reader, labels), 0);
        // Past the end all four bits are set whatever the label count, so this comparison is made
        // without slots.
        EXPECT_EQ(state.held, 15u);
    }
}

}  // namespace
