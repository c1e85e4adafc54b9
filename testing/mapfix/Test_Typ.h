// A writer of TYP draw-type files from a model, following the format of the draw-type reader's header comment and
// sharing no code with the reader. Records are built from their own models, so a test can pin any record as
// literal bytes and still let the writer place it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Test_Bytes.h"

namespace test {

// Language-tagged texts of a description block, in stored order.
using TypTexts_t = std::vector<std::pair<std::uint8_t, std::string>>;
Bytes_t TypDescription(TypTexts_t const& texts);

struct TypLabel_t {
    std::uint8_t style = 0;  // Bits 0–2 as stored, 5 to 7 included.
    std::optional<std::uint32_t> colour, altColour;
};
Bytes_t TypLabelBytes(TypLabel_t const& label);

// Flags bits: 0 an alternate set, 1 transparent background, 2 transparent alternate background, 3 pattern, 4
// description, 5 label.
struct TypArea_t {
    std::uint8_t flags = 0;
    std::uint32_t colour = 0, background = 0, altColour = 0, altBackground = 0;
    Bytes_t pattern;  // 128 bytes.
    TypTexts_t description;
    TypLabel_t label;
};
Bytes_t TypAreaRecord(TypArea_t const& area);

// Flags bits 0–2 as for areas, 3–7 pattern rows, 8 description, 9 the patterned-line flag, 10 label.
struct TypLine_t {
    std::uint16_t flags = 0;
    std::uint32_t colour = 0, background = 0, altColour = 0, altBackground = 0;
    Bytes_t pattern;  // 4 bytes a row.
    std::uint8_t width = 0, secondWidth = 0;
    TypTexts_t description;
    TypLabel_t label;
};
Bytes_t TypLineRecord(TypLine_t const& line);

// One colour set of a symbol: mode 0 24-bit, 1 24-bit with a transparent slot, 2 28-bit, 3 32-bit. With colours it
// is indexed (pixels are indexes, the index colours.size() the transparent slot); without, pixels are colours and
// `key` the transparent one of mode 1.
struct TypColourSet_t {
    int mode = 0;
    std::vector<std::uint32_t> colours;  // Raw values of the mode's width.
    std::vector<std::uint32_t> pixels;   // Row by row; empty: no bitmap of its own.
    std::uint32_t key = 0;
};
int TypBitsPerColour(int mode);
int TypBitsPerPixel(std::size_t colours);  // For an indexed image, its transparent slot counted.

// Flags bits 0–1: 1 main set, 2 alternate colours over the main bitmap, 3 alternate set of its own; the point record
// adds bit 2 description, bit 3 label.
struct TypSymbol_t {
    std::uint8_t flags = 1;
    int width = 0, height = 0;
    TypColourSet_t main, alt;
};
Bytes_t TypSymbolBytes(TypSymbol_t const& symbol);  // Flags, width, height, colour words, tables and bitmaps.

struct TypPoint_t {
    TypSymbol_t symbol;  // Flags bits 0–1 both clear: no symbol.
    TypTexts_t description;
    TypLabel_t label;
};
Bytes_t TypPointRecord(TypPoint_t const& point);

struct TypIndexed_t {
    std::uint16_t type;  // On its kind's scale.
    std::uint8_t subtype;
    Bytes_t record;
};

struct TypBrandName_t {
    std::uint32_t labelOffset = 0, id = 0;
    std::uint8_t extra = 0;
};

struct TypFile_t {
    std::uint16_t headerLength = 156;
    std::uint16_t codePage = 1252;
    std::vector<TypIndexed_t> areas, lines, points;  // Sorted by the writer.
    int indexPadding = 0;                            // Bytes after each index record's two fields.
    std::uint32_t dataPadding = 0;                   // Zero bytes after each data section, to widen its offsets.
    std::vector<std::pair<std::uint8_t, std::uint32_t>> drawOrder;  // Type byte, subtype mask; 0 separates.
    std::uint16_t drawOrderRecordSize = 5;
    std::vector<std::string> labels;  // The label table, each text terminated.
    std::uint32_t labelEncoding = 0;
    std::vector<TypBrandName_t> brandNames;                         // In stored order.
    std::uint32_t brandNameWidths = 0;                              // Bits 0–2 label, 3–5 id, 6 extra byte.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> brandIds;  // Id, label offset, in stored order.
    std::uint32_t brandIdWidths = 0;                                // Bits 0–2 id, 3–5 label.
    std::uint8_t brandKeyBits = 16;
    std::vector<std::pair<std::uint32_t, std::vector<TypSymbol_t>>> brandSymbols;  // Id and variants.

    std::uint32_t LabelOffset(std::size_t label) const;
    Bytes_t Bytes() const;
};

}  // namespace test
