/*
 * Checks the two directions of house number text: decoding a text into its possible readings, each
 * a kind, a variant and one packed integer, and writing such a value back as text. Decode and
 * Written wrap the two calls so that the tests can compare plain lists and strings. The order of
 * the readings counts, because a lower maximum keeps the first ones.
 */
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bits/MDB_HouseNumbers.h"

namespace {

using Candidates_t = std::vector<std::pair<int, std::int32_t>>;  // (kind | variant << 5, value)

// The kind takes the low five bits and the variant the three above, so Code(16, 3) is 16 + 96 =
// 112.
constexpr int Code(int kind, int variant) {
    return kind | variant << 5;
}

// The buffer holds eight readings, so the maximum must not exceed 8.
Candidates_t Decode(char const* text, std::uint8_t maximum = 4) {
    mdb_adr_fmt_nmbr_type out[8] = {};
    std::uint8_t const n = mdb_decode_address_number(text, out, maximum);
    Candidates_t result;
    for (std::uint8_t i = 0; i < n; ++i) result.emplace_back(out[i].fmt, out[i].val);
    return result;
}

TEST(HouseNumberText, DecodesEveryRuleInOrder) {
    struct Case_t {
        char const* text;
        Candidates_t expected;
    };
    // A packed value reserves decimal places for its second part. 12-5 becomes 1205, 12005 or
    // 120005 with two, three or four places, and 12-345 has no two-place reading. N12W034 works
    // alike with three to five places. Letters count from A = 0: 12B5 is 12 * 26000 + 1 * 1000 +
    // 5, AB is 1, and ABC is 1 * 26 + 2 = 28, hence 28123 for ABC123. 90000B5 would need
    // 2340000000 or more, which is past 31 bits.
    Case_t const cases[] = {
        {"123", {{0, 123}}},
        {"0123", {{0, 123}, {14, 123}}},
        {"A12", {{Code(1, 0), 12}}},
        {"N12", {{Code(2, 5), 12}, {Code(5, 0), 12}}},
        {"Z7", {{Code(4, 1), 7}}},
        {"12E", {{Code(6, 0), 12}}},
        {"12 w", {{0, 12}}},  // Lower case is skipped.
        {"12a", {{0, 12}}},
        {"12B5", {{15, 12 * 26000 + 1000 + 5}}},
        {"12N005", {{15, 12 * 26000 + 13 * 1000 + 5}, {Code(7, 0), 12005}}},
        {"N12W034", {{Code(8, 0), 12034}, {Code(9, 0), 120034}, {Code(10, 0), 1200034}}},
        {"W3S12345", {{Code(10, 7), 312345}}},
        {"N1N034", {{0, 1}}},  // Same axis: no grid reading, nothing else fits.
        {"12-5", {{11, 1205}, {12, 12005}, {13, 120005}}},
        {"12-345", {{12, 12345}, {13, 120345}}},
        {"AB123", {{Code(16, 0), 1123}, {Code(16, 1), 1123}}},
        {"AB-123", {{Code(16, 1), 1123}, {Code(16, 0), 1123}}},
        {"ABC123", {{Code(16, 2), 28123}, {Code(16, 3), 28123}}},
        {"ABC-123", {{Code(16, 3), 28123}, {Code(16, 2), 28123}}},
        {"ABC", {{Code(16, 2), 28000}, {Code(16, 3), 28000}}},
        {"ABCD1", {{0, 1}}},  // Four letters name no prefix.
        {"", {{0, 0}}},
        {"12E5W", {{0, 12}}},  // A trailer after N2 ends the scan and rules out every suffix reading.
        // Plain numbers saturate; coded readings that do not fit in 31 bits are not offered.
        {"99999999999", {{0, 0x7FFFFFFF}}},
        {"3000000000", {{0, 0x7FFFFFFF}}},
        {"90000B5", {{0, 90000}}},
        {"3000000N005", {{0, 3000000}}},
        {"30000-5", {{11, 3000005}, {12, 30000005}, {13, 300000005}}},
        {"300000-5", {{11, 30000005}, {12, 300000005}}},
        {"N30000W1", {{Code(8, 0), 30000001}, {Code(9, 0), 300000001}}},
        // A letter-prefix reading above 999 would be the value of another prefix (AB1234 is AC234).
        {"AB1234", {{0, 1234}}},
        {"AB999", {{Code(16, 0), 1999}, {Code(16, 1), 1999}}},
    };
    for (Case_t const& c : cases) EXPECT_EQ(Decode(c.text), c.expected) << c.text;
}

TEST(HouseNumberText, StopsAtTheMaximum) {
    EXPECT_EQ(Decode("0123", 1), (Candidates_t{{0, 123}}));
    // N12W034 has three readings; the limit of 2 drops the last, 1200034.
    EXPECT_EQ(Decode("N12W034", 2), (Candidates_t{{Code(8, 0), 12034}, {Code(9, 0), 120034}}));
    EXPECT_EQ(Decode("AB123", 1), (Candidates_t{{Code(16, 0), 1123}}));
    EXPECT_EQ(Decode("12", 0), Candidates_t{});
}

// The buffer is filled with # so that the byte just after the destination shows an overrun. Size
// has to be between 1 and 31, because the result is read as terminated text.
std::string Written(std::int32_t value, int fmt, std::uint32_t size = 20) {
    char text[32];
    std::memset(text, '#', sizeof text);
    MDB_bld_adr_nmbr_str(text, size, value, static_cast<std::uint8_t>(fmt));
    EXPECT_EQ(text[size], '#') << "written past the destination";
    return text;
}

TEST(HouseNumberText, WritesEveryKind) {
    struct Case_t {
        std::int32_t value;
        int fmt;
        char const* text;
    };
    // Writing splits the value at the places its kind reserves: 120034 of kind 9 is 12 and 0034,
    // padded to four digits. A variant without a letter leaves a space in kinds 5 and 6, and an
    // unknown kind, or variant 4 of kind 16, gives empty text.
    Case_t const cases[] = {
        {123, 0, "123"},
        {-4, 0, "-4"},
        {12, Code(1, 0), "A12"},
        {12, Code(2, 5), "N12"},
        {7, Code(4, 1), "Z7"},
        {12, Code(5, 3), "W12"},
        {12, Code(5, 4), " 12"},
        {12, Code(6, 0), "12E"},
        {12, Code(6, 1), "12W"},
        {12, Code(6, 5), "12 "},
        {12005, Code(7, 1), "12S005"},
        {12034, Code(8, 0), "N12W034"},
        {120034, Code(9, 3), "S12E0034"},
        {1200034, Code(10, 6), "W12N00034"},
        {1205, 11, "12-05"},
        {12005, 12, "12-005"},
        {120005, 13, "12-0005"},
        {12, 14, "012"},
        {123, 14, "0123"},
        {12345, 14, "12345"},
        {12 * 26000 + 13 * 1000 + 5, 15, "12N5"},
        {1123, Code(16, 0), "AB123"},
        {1123, Code(16, 1), "AB-123"},
        {28123, Code(16, 2), "ABC123"},
        {28123, Code(16, 3), "ABC-123"},
        {28123, Code(16, 4), ""},
        {5, 17, ""},
        {5, 31, ""},
    };
    for (Case_t const& c : cases) EXPECT_EQ(Written(c.value, c.fmt), c.text) << c.fmt << " " << c.value;
}

TEST(HouseNumberText, WritingKeepsToTheDestination) {
    // Five bytes hold four characters and the terminator, so the text is cut after W12N.
    EXPECT_EQ(Written(1200034, Code(10, 6), 5), "W12N");
    // The smallest 32-bit value divides by 100000 into -21474 and -83648, so both parts carry the
    // sign.
    EXPECT_EQ(Written(-2147483647 - 1, Code(10, 0), 20), "N-21474W-83648");
    EXPECT_EQ(Written(123, 0, 1), "");
    char untouched = '#';
    // With a size of 0 not even a terminator may be written.
    MDB_bld_adr_nmbr_str(&untouched, 0, 123, 0);
    EXPECT_EQ(untouched, '#');
}

}  // namespace
