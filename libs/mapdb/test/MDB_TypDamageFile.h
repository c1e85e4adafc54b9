// The draw-type file that its damage test and its fuzz harness share: areas, lines, a point with its own alternate
// image, a draw order, labels and brands with their symbols.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Test_Typ.h"

namespace typdamage {

// A point symbol of the given colour count and mode, whose pixels step through the colour slots.
inline test::TypSymbol_t Indexed(std::uint8_t flags, int mode, std::size_t colours, int width, int height) {
    test::TypSymbol_t s{flags, width, height, {}, {}};
    s.main.mode = mode;
    std::size_t const slots = colours + (mode == 1 ? 1 : 0);
    for (std::size_t i = 0; i < colours; ++i) s.main.colours.push_back(static_cast<std::uint32_t>(0x100000 + i * 3));
    for (int p = 0; p < width * height; ++p) s.main.pixels.push_back(static_cast<std::uint32_t>((p * 5) % slots));
    return s;
}

inline test::TypFile_t File() {
    test::TypFile_t file;
    file.areas = {
        {1, 0,
         test::TypAreaRecord(
             {.flags = 0x3B, .pattern = test::Bytes_t(128, 0x55), .description = {{1, "a"}}, .label = {3, 1, 2}})}};
    file.lines = {
        {2, 0, test::TypLineRecord({.flags = 0x0518, .pattern = test::Bytes_t(12, 1), .description = {{0, "b"}}})}};
    test::TypSymbol_t own = Indexed(3, 1, 3, 5, 4);
    own.alt = {0, {1, 2}, {0, 1, 0, 1, 2, 0, 1, 0, 1, 2, 0, 1, 0, 1, 2, 0, 1, 0, 1, 2}, 0};
    file.points = {{3, 0, test::TypPointRecord({own, {}, {}})}};
    file.drawOrder = {{1, 0}, {0, 0}, {2, 3}};
    file.labels = {"Acme", "Bolt"};
    file.brandNames = {{0, 1, 0}, {5, 2, 0}};
    file.brandNameWidths = 0x09;
    file.brandIds = {{1, 0}, {2, 5}};
    file.brandIdWidths = 0x09;
    file.brandSymbols = {{1, {Indexed(1, 0, 2, 4, 4), Indexed(1, 0, 2, 8, 8)}}};
    return file;
}

}  // namespace typdamage
