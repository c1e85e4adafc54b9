/*
 * Checks how the different prefixes or suffixes of one street body are listed and stepped through.
 * TokenIndex packs the small table cRecords into street records, and the expected tokens are
 * record numbers read off that table. Each case first builds the list with a first-prefix or
 * first-suffix call, which the later next and previous steps rely on. The second test moves the
 * current record by hand to check how a step finds its place in the list.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_MdrTestIndex.h"
#include "index/MDB_MdrStreetTokens.h"

namespace {

using test::IndexModel_t;

struct Record_t {
    std::string name;
    std::uint32_t map, prefix, suffix;
    bool bodyStart;
};
// The body MAIN in five records of three maps between two other bodies.
std::vector<Record_t> const cRecords = {
    {"ELM", 1, 0, 0, true},   {"MAIN", 1, 3, 1, true},  {"MAIN", 2, 1, 2, false}, {"MAIN", 3, 3, 2, false},
    {"MAIN", 1, 1, 1, false}, {"MAIN", 2, 0, 2, false}, {"OAK", 1, 0, 0, true},
};

// Streets with an extra field of one byte: the body-start flag, a prefix index of 2 bits, then the suffix index.
IndexModel_t TokenIndex() {
    IndexModel_t m = test::FamilyIndex();
    m.streets.flags = 0x1 | 1 << 6 | 2 << 9;
    m.streets.records.clear();
    for (Record_t const& r : cRecords) {
        // Bit 0 is the body start, bits 1 and 2 the prefix and the bits from 3 up the suffix.
        // Record 4, with prefix 3 and suffix 2, becomes 0 + 6 + 16 = 22.
        m.streets.records.push_back({.map = r.map,
                                     .labelOffset = 1,
                                     .label = r.name,
                                     .parts = (r.bodyStart ? 1u : 0u) | r.prefix << 1 | r.suffix << 3});
    }
    return m;
}

// s.text points into the same object, so a copied Tokens_t would still write to the buffer of the
// one it was copied from.
struct Tokens_t {
    Tokens_t() {
        s.text = text;
        s.text_size = sizeof text;
        s.locality = 0xFFFFFFFF;
    }
    MDB_mdr_prefix_suffix_sws_type s{};
    char text[151] = {};
};

TEST(MdrStreetTokens, TokensOfABodyInIndexOrder) {
    test::OpenedIndex_t index(TokenIndex());
    ASSERT_EQ(index.status, 0);
    std::uint32_t const onlyMap1[] = {1};
    struct {
        char const* name;
        std::uint32_t n;
        bool prefix;
        std::uint32_t flags;
        bool map1;
        // Each token is the first record with that prefix or suffix, sorted by its index. MAIN has
        // prefixes 0, 1 and 3, first seen in records 6, 3 and 2. If the suffix must equal that of
        // record 4, record 2 drops out and record 4 stands for prefix 3.
        std::vector<std::uint32_t> tokens;
    } const cases[] = {
        {"prefixes", 4, true, 0, false, {6, 3, 2}},
        {"prefixes of the same suffix", 4, true, MDB_MDR_TOKEN_SAME_OTHER, false, {6, 3, 4}},
        {"suffixes", 2, false, 0, false, {2, 3}},
        {"prefixes of map 1", 6, true, 0, true, {5, 2}},
        {"a body of one record", 1, true, 0, false, {1}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool const wrap : {false, true}) {
            Tokens_t t;
            t.s.flags = c.flags | (wrap ? MDB_MDR_TOKEN_WRAP : 0);
            if (c.map1) t.s.map_filter = onlyMap1, t.s.map_count = 1;
            ASSERT_EQ(c.prefix ? MDB_mdr_splfnd_first_prefix(index.wa, c.n, &t.s)
                               : MDB_mdr_splfnd_first_suffix(index.wa, c.n, &t.s),
                      0);
            EXPECT_EQ(t.s.run_first, c.n == 1 ? 1u : 2u);
            EXPECT_EQ(t.s.tokens, c.tokens);
            EXPECT_EQ(t.s.current, c.tokens.front());
            for (std::size_t k = 1; k < c.tokens.size(); ++k) {
                ASSERT_EQ(MDB_mdr_splfnd_nxt_prefix_suffix(index.wa, &t.s, c.prefix), 0);
                EXPECT_EQ(t.s.current, c.tokens[k]);
            }
            // Past the last token a wrapping walk returns to the first; otherwise the step gives 3
            // and the current record stays.
            EXPECT_EQ(MDB_mdr_splfnd_nxt_prefix_suffix(index.wa, &t.s, c.prefix), wrap ? 0 : 3);
            EXPECT_EQ(t.s.current, wrap ? c.tokens.front() : c.tokens.back());
            // A wrapping step back succeeds even with a single token, which then follows itself.
            EXPECT_EQ(MDB_mdr_splfnd_prev_prefix_suffix(index.wa, &t.s, c.prefix), wrap || c.tokens.size() > 1 ? 0 : 3);
        }
    }
}

// A current record outside the list whose own index lies beyond it reads nothing outside the list.
TEST(MdrStreetTokens, ACurrentRecordOutsideTheListFails) {
    test::OpenedIndex_t index(TokenIndex());
    ASSERT_EQ(index.status, 0);
    Tokens_t t;
    ASSERT_EQ(MDB_mdr_splfnd_first_prefix(index.wa, 4, &t.s), 0);
    // The current record is not in the list, so its prefix index serves as its position. The
    // positions run from 0 to 2, which makes 3 invalid.
    t.s.current = 4;  // Prefix index 3; the list holds three tokens.
    EXPECT_EQ(MDB_mdr_splfnd_nxt_prefix(index.wa, &t.s), 1);
    t.s.current = 5;  // Prefix index 1: stands for the list's second token.
    ASSERT_EQ(MDB_mdr_splfnd_nxt_prefix(index.wa, &t.s), 0);
    EXPECT_EQ(t.s.current, 2u);
    IndexModel_t m = TokenIndex();
    m.streets.flags &= ~(7u << 6);
    test::OpenedIndex_t without(m);
    EXPECT_EQ(MDB_mdr_splfnd_first_prefix(without.wa, 4, &t.s), 1);  // No extra field.
}

}  // namespace
