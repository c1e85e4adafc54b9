/*
 * Builds byte strings from a compact notation or a seed, and runs a check over damaged copies of
 * one. Hex consumes its notation from the front, with TakeNumber parsing the digits. The
 * generators have fixed seeds, so a failing copy comes up again in the next run.
 */
#include "Test_Bytes.h"

#include <charconv>
#include <random>
#include <stdexcept>
#include <string>

namespace test {
namespace {

// Takes a number of at most `digits` digits off the front.
std::size_t TakeNumber(std::string_view& text, std::size_t digits, int base) {
    std::string_view const field = text.substr(0, digits);
    std::size_t number = 0;
    auto const [end, error] = std::from_chars(field.data(), field.data() + field.size(), number, base);
    if (error != std::errc()) throw std::invalid_argument("bad byte notation at: " + std::string(text));
    // Drops only the digits that were read: at most two for a byte, so "0203" gives 02 and then
    // 03.
    text.remove_prefix(end - text.data());
    return number;
}

}  // namespace

Bytes_t Hex(std::string_view notation) {
    Bytes_t bytes;
    while (!notation.empty()) {
        char const first = notation.front();
        if (first == ' ' || first == '\n') {
            notation.remove_prefix(1);
        } else if (first == '\'') {
            // For 'abc' the closing quote is at 4, so the text has 3 characters, and the 2 added
            // below drop both quotes. Without a closing quote, that substr throws
            // std::out_of_range.
            std::string_view const text = notation.substr(1, notation.find('\'', 1) - 1);
            bytes.insert(bytes.end(), text.begin(), text.end());
            notation = notation.substr(text.size() + 2);
        } else if (first == '*') {
            notation.remove_prefix(1);
            // With no byte before the star the index wraps around, and at() throws.
            std::uint8_t const byte = bytes.at(bytes.size() - 1);
            // The byte itself counts: "ff*3" has one already and grows to 1 - 1 + 3 = 3, while
            // "*0" removes it.
            bytes.resize(bytes.size() - 1 + TakeNumber(notation, notation.size(), 10), byte);
        } else {
            bytes.push_back(static_cast<std::uint8_t>(TakeNumber(notation, 2, 16)));
        }
    }
    return bytes;
}

Bytes_t RandomBytes(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes_t bytes(count);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

void ForEachDamaged(Bytes_t const& bytes, int flips, std::function<void(Bytes_t const&)> const& check,
                    SweepPart_t part) {
    int copy = 0;
    auto const checkInPart = [&](Bytes_t const& damaged) {
        // Counts skipped copies too: part 1 of 3 checks copies 1, 4, 7 and so on.
        if (copy++ % part.count == part.index) check(damaged);
    };
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        checkInPart(Bytes_t(bytes.begin(), bytes.begin() + length));
    }

    // Every round draws from the generator, in or out of the part, so that each part's copies are the sweep's.
    std::mt19937 random(1);
    for (int round = 0; round < flips; ++round) {
        Bytes_t damaged = bytes;
        // Rounds make one, two and three changes in turn. A change may hit an earlier position or
        // write the value already there.
        for (int change = 0; change <= round % 3; ++change) {
            // Sizes and counts break soonest at their extremes.
            std::uint8_t const values[] = {0x00, 0xFF, 0x80, static_cast<std::uint8_t>(random()),
                                           static_cast<std::uint8_t>(random())};
            std::size_t const position = random() % damaged.size();
            damaged[position] = values[random() % std::size(values)];
        }
        checkInPart(damaged);
    }
}

}  // namespace test
