/*
 * Checks the Huffman decoder from the table's bytes up to whole texts and records, and the
 * scrambling of level tables. A table is parsed first and then used to look up single codes, to
 * unpack text that ends at symbol 0, or to read symbols from a record of a known number of bits.
 * Expected bytes are either written by hand or made by the test's own encoder, so parser and
 * encoder check each other.
 */
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "Test_MapBytes.h"
#include "bits/MDB_Huffman.h"

namespace {

using test::Bytes_t;
using test::Hex;

TEST(Huffman, ReadsACanonicalTableFromItsBytes) {
    // Codes: 'a' 0, 'b' 10, 0 110, 'c' 111.
    Bytes_t const bytes = Hex("01 03 01 00 01 00 02 00 'a' 'b' 00 'c'");
    MDB_huffman_tbl_type table;
    // The bytes give a symbol width of 1, a longest code of 3 bits, 16-bit counts of 1, 1 and 2
    // codes for the lengths 1 to 3, low byte first, and then the four symbols in code order.
    ASSERT_EQ(mdb_parse_huffman_tbl(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &table), 0);
    // A window holds the next 32 bits with the first one on top. 0x7FFFFFFF starts with a 0 and is
    // 'a' whatever follows, while 0xC0000000 starts with 110, the end symbol.
    struct {
        std::uint32_t window, symbol;
        std::uint8_t length;
    } const cases[] = {
        {0x00000000, 'a', 1}, {0x7FFFFFFF, 'a', 1}, {0x80000000, 'b', 2}, {0xC0000000, 0, 3}, {0xE0000000, 'c', 3}};
    for (auto const& c : cases) {
        std::uint32_t symbol = 99;
        std::uint8_t length = 0;
        ASSERT_EQ(mdb_get_huffman_sym(&table, c.window, &symbol, &length), 0);
        EXPECT_EQ(symbol, c.symbol);
        EXPECT_EQ(length, c.length);
    }
    EXPECT_EQ(test::HuffmanCode_t::FromLengths({{'a', 1}, {'b', 2}, {0, 3}, {'c', 3}}).Table(), bytes);

    // 0xAA is 1010 1010: b b b b; 0x60 is 0110 0000: a, then 110 ends the text.
    Bytes_t const coded = Hex("aa 60");
    std::uint8_t text[16];
    std::uint32_t written = 0, bits = 0;
    std::uint8_t ended = 0;
    ASSERT_EQ(mdb_unpack_huffman(text, sizeof text, &table, coded.data(), 2, &written, &bits, &ended), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text)), "bbbba");
    // The count leaves out the terminator, but the 12 bits include its code: four times 2, then 1,
    // then 3.
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(bits, 12u);
    EXPECT_EQ(ended, 1);
}

TEST(Huffman, RefusesBadTables) {
    // The table must be consistent in itself and complete in its bytes. One code of one bit and
    // three of two bits would fill 1/2 + 3/4 of the code space, which is more than there is; two
    // symbols of two bytes need four bytes, so three are too few.
    struct {
        char const* bytes;
        char const* why;
    } const cases[] = {
        {"00 01 01 00 'a'", "width 0"},
        {"05 01 01 00 'a' 00 00 00 00", "width 5"},
        {"01 00", "no lengths"},
        {"01 21", "longest code 33"},
        {"01 01 03 00 'a' 'b' 'c'", "three codes of one bit"},
        {"01 02 01 00 03 00 'a' 'b' 'c' 'd'", "over-full at two bits"},
        {"01 02 00 00 00 00", "no codes"},
        {"01 02 01 00 02 00 'a' 'b'", "symbols missing"},
        {"02 01 02 00 'a' 00 'b'", "symbols cut"},
        {"01 02 01", "counts cut"},
    };
    for (auto const& c : cases) {
        Bytes_t const bytes = Hex(c.bytes);
        MDB_huffman_tbl_type table;
        EXPECT_EQ(mdb_parse_huffman_tbl(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &table), 1) << c.why;
    }
    // An incomplete code: 0 and 10; 11 is no code.
    Bytes_t const incomplete = Hex("01 02 01 00 01 00 'x' 'y'");
    MDB_huffman_tbl_type table;
    // Unused codes do not make a table invalid; the error comes only when one of them is met in
    // the data.
    ASSERT_EQ(mdb_parse_huffman_tbl(incomplete.data(), 8, &table), 0);
    std::uint32_t symbol = 0;
    std::uint8_t length = 0;
    EXPECT_EQ(mdb_get_huffman_sym(&table, 0xC0000000, &symbol, &length), 1);
    Bytes_t const coded = Hex("0c");  // x x x x 11 …
    std::uint8_t text[8];
    std::uint32_t written = 0, bits = 0;
    std::uint8_t ended = 0;
    // The four symbols before the bad code stay in the destination, terminated, although the
    // status is 1.
    EXPECT_EQ(mdb_unpack_huffman(text, sizeof text, &table, coded.data(), 1, &written, &bits, &ended), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text)), "xxxx");
    // A destination without room for a terminator has a status of its own, apart from the 1 for
    // bad data.
    EXPECT_EQ(mdb_unpack_huffman(text, 0, &table, coded.data(), 1, &written, &bits, &ended), 2);
}

TEST(Huffman, SeededRoundTrips) {
    std::mt19937 random(21);
    for (int round = 0; round < 60; ++round) {
        std::map<std::uint32_t, std::uint64_t> frequencies;
        int const symbols = 2 + static_cast<int>(random() % 60);
        // The same symbol can be drawn twice, so the table may have fewer symbols than were asked
        // for. About one frequency in four is drawn from a far wider range, which gives codes of
        // very different lengths.
        for (int i = 0; i < symbols; ++i) {
            frequencies[1 + static_cast<std::uint32_t>(random() % 255)] =
                1 + (random() % 4 == 0 ? random() % 100000 : random() % 10);
        }
        // Symbol 0 needs a code in each table to end the texts; it is kept out of the alphabet
        // below, as it would end a text early.
        frequencies[0] = 1;
        auto const code = test::HuffmanCode_t::FromFrequencies(frequencies);
        Bytes_t const tableBytes = code.Table();
        MDB_huffman_tbl_type table;
        ASSERT_EQ(mdb_parse_huffman_tbl(tableBytes.data(), static_cast<std::uint32_t>(tableBytes.size()), &table), 0);
        std::string text;
        std::vector<std::uint32_t> alphabet;
        for (auto const& [symbol, frequency] : frequencies) {
            if (symbol != 0) alphabet.push_back(symbol);
        }
        int const length = static_cast<int>(random() % 80);
        for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(alphabet[random() % alphabet.size()]));
        test::MsbBitWriter_t out;
        for (char c : text) code.Put(out, static_cast<std::uint8_t>(c));
        bool const terminated = round % 2 == 0;
        if (terminated) code.Put(out, 0);
        // Counts the bits really written, without the padding of the last byte.
        std::size_t const usedBits = out.Bits();
        Bytes_t const coded = out.Bytes();
        // Padding may decode as symbols, so an unterminated text ends at the end of its destination.
        std::vector<std::uint8_t> decoded(text.size() + (terminated ? 2 : 1));
        std::uint32_t written = 0, bits = 0;
        std::uint8_t ended = 0;
        // A terminated text has one byte to spare, so it must stop at its coded 0 and not because
        // the destination is full. An unterminated one has room just for the text and the
        // terminator byte.
        ASSERT_EQ(mdb_unpack_huffman(decoded.data(), static_cast<std::uint32_t>(decoded.size()), &table, coded.data(),
                                     static_cast<std::uint32_t>(coded.size()), &written, &bits, &ended),
                  0);
        ASSERT_EQ(std::string(reinterpret_cast<char*>(decoded.data()), written), text) << round;
        EXPECT_EQ(ended, terminated ? 1 : 0) << round;
        if (terminated) {
            // The bits used include the code of the terminator but not the padding.
            EXPECT_EQ(bits, usedBits) << round;
        }
        if (!terminated) continue;
        // A destination too short for the text is cut and terminated.
        std::uint8_t small[4];
        ASSERT_EQ(mdb_unpack_huffman(small, 4, &table, coded.data(), static_cast<std::uint32_t>(coded.size()), &written,
                                     &bits, &ended),
                  0);
        // Four bytes hold three characters and the terminator; a text of three or fewer comes out
        // whole.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(small)), text.substr(0, 3));
    }
}

TEST(Huffman, SymbolsFromARecordSetTheEndFlagAtItsEnd) {
    auto const code = test::HuffmanCode_t::FromLengths({{7, 1}, {300, 2}, {70000, 2}}, 3);
    Bytes_t const tableBytes = code.Table();
    // Symbols are three bytes wide, low byte first: 300 is 2c 01 00 and 70000 is 70 11 01.
    EXPECT_EQ(tableBytes, Hex("03 02 01 00 02 00 07 00 00 2c 01 00 70 11 01"));
    MDB_huffman_tbl_type table;
    ASSERT_EQ(mdb_parse_huffman_tbl(tableBytes.data(), static_cast<std::uint32_t>(tableBytes.size()), &table), 0);
    Bytes_t const record = Hex("b0 ff");  // 10 11 0 0 …, but the record holds 5 bits only.
    mdb_fbitbuf_mem_type block{record.data(), 2};
    mdb_rte_huff_state_type state;
    state.table = &table;
    // The limit is in bits and lies inside the first byte, so the three bits after it must not be
    // decoded although they are there.
    state.total = 5;
    ASSERT_EQ(mdb_fbitbuf_init_custom({}, 0, 0, mdb_fbitbuf_in_mem_rebuf, &block, &state.reader), 0);
    std::int32_t symbol = 0;
    ASSERT_EQ(mdb_decode_huff_sym_frwd(&state, &symbol), 0);
    EXPECT_EQ(symbol, 300);
    ASSERT_EQ(mdb_decode_huff_sym_frwd(&state, &symbol), 0);
    EXPECT_EQ(symbol, 70000);
    ASSERT_EQ(mdb_decode_huff_sym_frwd(&state, &symbol), 0);
    EXPECT_EQ(symbol, 7);
    // The third symbol uses the last of the 5 bits, but the flag is set only when a further symbol
    // is asked for. That call still returns 0, so a caller has to look at the flag before using
    // the symbol.
    EXPECT_EQ(state.end, 0);
    ASSERT_EQ(mdb_decode_huff_sym_frwd(&state, &symbol), 0);
    EXPECT_EQ(state.end, 1);
}

TEST(LevelTable, ScramblingIsItsOwnInverse) {
    struct {
        std::uint32_t key;
        char const* plain;
        // Nine zero bytes are 18 nibbles, enough to show the pattern start over after 16: the
        // ninth byte comes out as 9a like the first.
        char const* scrambled;
    } const cases[] = {
        {0, "00 00", "49 1e"},     // nibbles take T[0], T[1], T[2], T[3]
        {1, "00 00", "44 1e"},     // key nibble 0 is 1: the first nibble takes T[1]
        {0x10, "ff 00", "16 1e"},  // key nibble 1 is 1: the second nibble takes T[2] = 14
        {0xFFFFFFFF, "00*9", "9a e4 b1 06 3d f8 72 5c 9a"},
    };
    for (auto const& c : cases) {
        Bytes_t table = Hex(c.plain);
        CRP_level_key_type const key{c.key};
        CRP_level_demangle(&key, table.data(), static_cast<std::uint32_t>(table.size()));
        EXPECT_EQ(table, Hex(c.scrambled)) << c.key;
        // The test's own scrambler works on the result in place with the same key and has to bring
        // back the plain bytes.
        test::ScrambleLevels(table, c.key);
        EXPECT_EQ(table, Hex(c.plain)) << c.key;
    }
}

}  // namespace
