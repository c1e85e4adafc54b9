/*
 * Encodes area, line, point and symbol styles as record bytes and lays out a complete file of
 * them. The record functions let the flags of a style decide which parts are written, and they
 * share the helpers for colours, descriptions and labels. TypFile_t::Bytes takes finished records,
 * reserves slots in the header, appends the data, index and table sections, and patches each slot
 * once the position and size of its section are known. The sections for labels and brands are
 * written only if the header is longer than 91 bytes. Data comes before its index, because the
 * width of the index offsets depends on the data size.
 */
#include "Test_Typ.h"

#include <algorithm>
#include <stdexcept>

#include "Test_MapBytes.h"

namespace test {

namespace {

// The mask drops anything above the 24 bits that are written.
void Colour(ByteWriter_t& out, std::uint32_t colour) {
    out.U24(colour & 0xFFFFFF);
}

// The subtype takes the low 5 bits, the type the next 8, and 0x2000 marks types at or above the
// limit of their kind. Area type 0x85 with subtype 0 is extended, leaves 5 and gives 5 * 32 +
// 0x2000 = 0x20A0.
std::uint32_t KeyWord(int kind, std::uint16_t type, std::uint8_t subtype) {
    // kind 0 area, 2 line, 4 point.
    std::uint32_t const from = kind == 0 ? 0x80 : kind == 2 ? 0x40 : 0x100;
    bool const extended = type >= from;
    std::uint32_t const base = extended ? (kind == 4 ? type % 0x100 : type - from) : type;
    return (base % 256) * 32 + (extended ? 0x2000 : 0) + subtype % 32;
}

// Callers pass the size of a whole section, so that any offset into it fits. Size 0 still gives 1
// byte.
int WidthFor(std::uint64_t size) {
    return size < 0x100 ? 1 : size < 0x10000 ? 2 : size < 0x1000000 ? 3 : 4;
}

void PutColours(LsbBitWriter_t& bits, std::vector<std::uint32_t> const& colours, int width) {
    for (std::uint32_t c : colours) bits.Put(c, width);
}

// With a palette, the colours come first and the pixels are indexes into it, each row padded to a
// byte. Without one, the pixels are colours themselves, written without row padding, and neither
// the dimensions nor withPixels matter.
Bytes_t ColourSetBytes(TypColourSet_t const& set, int width, int height, bool withPixels) {
    LsbBitWriter_t bits;
    int const bpc = TypBitsPerColour(set.mode);
    bool const slot = set.mode == 1;
    if (!set.colours.empty()) {
        PutColours(bits, set.colours, bpc);
        bits.PadToByte();
        if (withPixels) {
            // Mode 1 counts one more value than the palette has, which can widen the pixels: 3
            // colours take 2 bits in another mode but 4 bits in mode 1.
            int const bpp = TypBitsPerPixel(set.colours.size() + (slot ? 1 : 0));
            for (int y = 0; y < height; ++y) {
                // at() throws std::out_of_range if there are fewer pixels than width times height.
                for (int x = 0; x < width; ++x) bits.Put(set.pixels.at(static_cast<std::size_t>(y) * width + x), bpp);
                bits.PadToByte();
            }
        }
    } else {
        if (slot) bits.Put(set.key, bpc);
        PutColours(bits, set.pixels, bpc);
        bits.PadToByte();
    }
    return bits.Bytes();
}

// The colours that areas and lines share, by flags bits 0 to 2.
template <typename Style_t>
void PutColourSets(ByteWriter_t& out, std::uint32_t flags, Style_t const& s) {
    // Bit 1 leaves out the background, bit 0 adds the second set, and bit 2 leaves out its
    // background but has no effect without bit 0. Flags 0 give 6 bytes, 1 gives 12, and 7 gives 6
    // again.
    Colour(out, s.colour);
    if (!(flags & 2)) Colour(out, s.background);
    if (flags & 1) {
        Colour(out, s.altColour);
        if (!(flags & 4)) Colour(out, s.altBackground);
    }
}

}  // namespace

int TypBitsPerColour(int mode) {
    return mode == 2 ? 28 : mode == 3 ? 32 : 24;
}

// Up to 255 colours, each width leaves at least one value beyond the count: 3 colours fit in 2
// bits with value 3 left over, while 4 colours already take 4 bits.
int TypBitsPerPixel(std::size_t colours) {
    if (colours <= 1) return 1;
    if (colours <= 3) return 2;
    if (colours <= 15) return 4;
    if (colours <= 255) return 8;
    return 16;
}

// The body is built first because its size goes in front of it.
Bytes_t TypDescription(TypTexts_t const& texts) {
    ByteWriter_t body;
    for (auto const& [language, text] : texts) body.U8(language).Text(text, true);
    return Vs(static_cast<std::uint32_t>(body.Size())) + body.Bytes();
}

Bytes_t TypLabelBytes(TypLabel_t const& label) {
    ByteWriter_t out;
    // Bits 3 and 4 follow from which colours are present. style should not set them itself, since
    // a bit without its colour would have no bytes behind it.
    out.U8(label.style | (label.colour ? 0x08u : 0u) | (label.altColour ? 0x10u : 0u));
    if (label.colour) Colour(out, *label.colour);
    if (label.altColour) Colour(out, *label.altColour);
    return out.Bytes();
}

Bytes_t TypAreaRecord(TypArea_t const& a) {
    ByteWriter_t out;
    // The flags alone decide what follows: a pattern, description or label whose bit is clear is
    // left out even if it is filled in.
    out.U8(a.flags);
    PutColourSets(out, a.flags, a);
    if (a.flags & 8) out.Append(a.pattern);
    if (a.flags & 0x10) out.Append(TypDescription(a.description));
    if (a.flags & 0x20) out.Append(TypLabelBytes(a.label));
    return out.Bytes();
}

Bytes_t TypLineRecord(TypLine_t const& l) {
    ByteWriter_t out;
    out.U16(l.flags);
    PutColourSets(out, l.flags, l);
    // Bits 3 to 7 hold the number of pattern rows, each 4 bytes long. Flags 0x18 mean 3 rows and
    // need a pattern of exactly 12 bytes; any other size throws. With 0 rows the widths are
    // written instead.
    int const rows = (l.flags >> 3) & 31;
    if (rows != 0) {
        if (l.pattern.size() != 4u * rows) throw std::invalid_argument("pattern rows");
        out.Append(l.pattern);
    } else {
        out.U8(l.width);
        // The second width is left out only if bits 1 and 2 are both set.
        if ((l.flags & 6) != 6) out.U8(l.secondWidth);
    }
    if (l.flags & 0x100) out.Append(TypDescription(l.description));
    if (l.flags & 0x400) out.Append(TypLabelBytes(l.label));
    return out.Bytes();
}

Bytes_t TypSymbolBytes(TypSymbol_t const& s) {
    ByteWriter_t out;
    out.U8(s.flags).U8(static_cast<std::uint32_t>(s.width)).U8(static_cast<std::uint32_t>(s.height));
    if ((s.flags & 3) == 0) return out.Bytes();
    // The colour count shares the word with the mode, which starts at bit 12, so it must stay
    // below 4096. Three colours in mode 1 give 0x1003.
    out.U16(static_cast<std::uint32_t>(s.main.colours.size()) | static_cast<std::uint32_t>(s.main.mode) << 12);
    out.Append(ColourSetBytes(s.main, s.width, s.height, true));
    // The low two flag bits select the images: 1 is the main one alone, 2 adds a second palette
    // without pixels, 3 adds one with its own pixels. For an alternative without a palette,
    // ColourSetBytes writes its pixels in both cases.
    if ((s.flags & 3) >= 2) {
        out.U16(static_cast<std::uint32_t>(s.alt.colours.size()) | static_cast<std::uint32_t>(s.alt.mode) << 12);
        out.Append(ColourSetBytes(s.alt, s.width, s.height, (s.flags & 3) == 3));
    }
    return out.Bytes();
}

Bytes_t TypPointRecord(TypPoint_t const& p) {
    Bytes_t out;
    // A point without an image is reduced to its flags byte, whereas TypSymbolBytes would also
    // write width and height.
    if ((p.symbol.flags & 3) == 0) {
        out.push_back(p.symbol.flags);
    } else {
        out = TypSymbolBytes(p.symbol);
    }
    if (p.symbol.flags & 4) out = out + TypDescription(p.description);
    if (p.symbol.flags & 8) out = out + TypLabelBytes(p.label);
    return out;
}

// Adds 1 for the terminator that Bytes() writes after each label, so both must change together.
// Labels "ab" and "c" start at 0 and 3. label may be at most labels.size().
std::uint32_t TypFile_t::LabelOffset(std::size_t label) const {
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < label; ++i) offset += static_cast<std::uint32_t>(labels[i].size() + 1);
    return offset;
}

Bytes_t TypFile_t::Bytes() const {
    ByteWriter_t out;
    out.U16(headerLength).Text("TALDEX TYP").U16(1).Zeros(7).U16(codePage);
    // The slots must keep this order and these sizes: the fields up to the draw order slot end at
    // 91, all of them at 156.
    std::size_t const sections = out.Slot(24);  // Data offset and size of points, lines, areas.
    out.U16(0x1234).U16(0x0056);
    std::size_t const indexes = out.Slot(30);  // Offset, record size, size of the three indexes.
    std::size_t const drawOrderSlot = out.Slot(10);
    std::size_t const brandSlot = out.Slot(19);
    std::size_t const labelSlot = out.Slot(12);
    std::size_t const nameSlot = out.Slot(16);
    std::size_t const idSlot = out.Slot(16);
    out.U16(0x9876);
    Bytes_t bytes = out.Bytes();
    // A header length between 92 and 155 still reserves all 156 bytes, so that each slot can be
    // patched. The first section then starts at 156.
    bytes.resize(headerLength > 91 ? std::max<std::size_t>(headerLength, 156) : 91);
    ByteWriter_t file;
    file.Append(bytes);

    // Takes the records by value, because their types are replaced by key words and then sorted,
    // while the file object stays unchanged. The key must be computed before the sort, as the
    // index is ordered by it.
    auto writeKind = [&](std::vector<TypIndexed_t> records, int kind, std::size_t dataAt, std::size_t indexAt) {
        for (auto& r : records) r.type = static_cast<std::uint16_t>(KeyWord(kind, r.type, r.subtype));
        std::sort(records.begin(), records.end(), [](auto const& a, auto const& b) { return a.type < b.type; });
        std::size_t const data = file.Size();
        std::vector<std::uint32_t> offsets;
        for (auto const& r : records) {
            offsets.push_back(static_cast<std::uint32_t>(file.Size() - data));
            file.Append(r.record);
        }
        file.Zeros(dataPadding);
        // The padding counts as data and can therefore widen the offsets: 250 bytes of records
        // with 10 of padding make 260 and need 2-byte offsets.
        std::uint32_t const dataSize = static_cast<std::uint32_t>(file.Size() - data);
        file.Patch(dataAt, static_cast<std::uint32_t>(data), 4);
        file.Patch(dataAt + 4, dataSize, 4);
        int const width = WidthFor(dataSize);
        std::size_t const index = file.Size();
        for (std::size_t i = 0; i < records.size(); ++i) {
            file.U16(records[i].type).Uint(offsets[i], width).Zeros(static_cast<std::size_t>(indexPadding));
        }
        file.Patch(indexAt, static_cast<std::uint32_t>(index), 4);
        file.Patch(indexAt + 4, static_cast<std::uint32_t>(2 + width + indexPadding), 2);
        file.Patch(indexAt + 6, static_cast<std::uint32_t>(file.Size() - index), 4);
    };
    // Header slots take 8 bytes per kind for the data and 10 for the index, in the order points,
    // lines, areas.
    writeKind(points, 4, sections, indexes);
    writeKind(lines, 2, sections + 8, indexes + 10);
    writeKind(areas, 0, sections + 16, indexes + 20);

    std::size_t const order = file.Size();
    for (auto const& [type, mask] : drawOrder) {
        // Type and mask take 5 bytes; a larger record size is filled up with zeros.
        file.U8(type).U32(mask).Zeros(drawOrderRecordSize > 5 ? drawOrderRecordSize - 5u : 0u);
    }
    file.Patch(drawOrderSlot, drawOrder.empty() ? 0 : static_cast<std::uint32_t>(order), 4);
    file.Patch(drawOrderSlot + 4, drawOrderRecordSize, 2);
    file.Patch(drawOrderSlot + 6, static_cast<std::uint32_t>(file.Size() - order), 4);

    if (headerLength > 91) {
        std::size_t const labelTable = file.Size();
        for (auto const& text : labels) file.Text(text, true);
        file.Patch(labelSlot, labelEncoding, 4);
        file.Patch(labelSlot + 4, static_cast<std::uint32_t>(labelTable), 4);
        file.Patch(labelSlot + 8, static_cast<std::uint32_t>(file.Size() - labelTable), 4);

        // Each field has 3 bits for its width in bytes. For names, 0x53 means 3 bytes of label
        // offset, 2 of id and, by bit 0x40, 1 extra byte, so a record has 6.
        auto const fieldWidth = [](std::uint32_t widths, int field) {
            return static_cast<int>((widths >> (3 * field)) & 7);
        };
        int const nameSize =
            fieldWidth(brandNameWidths, 0) + fieldWidth(brandNameWidths, 1) + ((brandNameWidths & 0x40) ? 1 : 0);
        std::size_t const names = file.Size();
        for (auto const& n : brandNames) {
            // A width of 0 means that the field is absent from the record.
            if (fieldWidth(brandNameWidths, 0) != 0) file.Uint(n.labelOffset, fieldWidth(brandNameWidths, 0));
            if (fieldWidth(brandNameWidths, 1) != 0) file.Uint(n.id, fieldWidth(brandNameWidths, 1));
            if (brandNameWidths & 0x40) file.U8(n.extra);
        }
        file.Patch(nameSlot, static_cast<std::uint32_t>(nameSize), 4);
        file.Patch(nameSlot + 4, brandNameWidths, 4);
        file.Patch(nameSlot + 8, static_cast<std::uint32_t>(names), 4);
        file.Patch(nameSlot + 12, static_cast<std::uint32_t>(file.Size() - names), 4);

        int const idSize = fieldWidth(brandIdWidths, 0) + fieldWidth(brandIdWidths, 1);
        std::size_t const ids = file.Size();
        for (auto const& [id, label] : brandIds) {
            if (fieldWidth(brandIdWidths, 0) != 0) file.Uint(id, fieldWidth(brandIdWidths, 0));
            if (fieldWidth(brandIdWidths, 1) != 0) file.Uint(label, fieldWidth(brandIdWidths, 1));
        }
        file.Patch(idSlot, static_cast<std::uint32_t>(idSize), 4);
        file.Patch(idSlot + 4, brandIdWidths, 4);
        file.Patch(idSlot + 8, static_cast<std::uint32_t>(ids), 4);
        file.Patch(idSlot + 12, static_cast<std::uint32_t>(file.Size() - ids), 4);

        // Sorted in a copy, so that the index below comes out in ascending id order.
        auto symbols = brandSymbols;
        std::sort(symbols.begin(), symbols.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
        std::size_t const data = file.Size();
        std::vector<std::uint32_t> offsets;
        for (auto const& [id, variants] : symbols) {
            offsets.push_back(static_cast<std::uint32_t>(file.Size() - data));
            file.U8(static_cast<std::uint32_t>(variants.size()));
            for (auto const& v : variants) {
                Bytes_t const body = TypSymbolBytes(v);
                file.Append(Vs(static_cast<std::uint32_t>(body.size()))).Append(body);
            }
        }
        std::uint32_t const dataSize = static_cast<std::uint32_t>(file.Size() - data);
        // The low 5 bits hold the number of key bits less 1, rounded up here to bytes: 7 gives 1
        // byte, 8 gives 2.
        int const keyBytes = ((brandKeyBits & 31) + 8) / 8;
        int const width = WidthFor(dataSize);
        std::size_t const index = file.Size();
        for (std::size_t i = 0; i < symbols.size(); ++i) file.Uint(symbols[i].first, keyBytes).Uint(offsets[i], width);
        file.Patch(brandSlot, static_cast<std::uint32_t>(index), 4);
        file.Patch(brandSlot + 4, static_cast<std::uint32_t>(keyBytes + width), 2);
        file.Patch(brandSlot + 6, static_cast<std::uint32_t>(file.Size() - index), 4);
        file.Patch(brandSlot + 10, brandKeyBits, 1);
        file.Patch(brandSlot + 11, static_cast<std::uint32_t>(data), 4);
        file.Patch(brandSlot + 15, dataSize, 4);
    }
    // Taken only now because the patches above also write to slots beyond a short header.
    Bytes_t result = file.Bytes();
    // A header shorter than its fields: the bytes beyond its length belong to no field.
    for (std::size_t i = headerLength; i < 156 && i < bytes.size(); ++i) result[i] = 0;
    return result;
}

}  // namespace test
