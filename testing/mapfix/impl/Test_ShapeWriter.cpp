/*
 * Packs shape records and auxiliary geometry into bit-exact byte streams, with magnitudes coded by
 * the caller's Huffman code. LinkShapeBytes writes an optional value, an optional line table and
 * then the records into one backward writer. Each record is first built as plain bits in its own
 * MsbBitWriter_t, then PutRecord picks a header form and copies those bits behind it.
 * AuxGeometryBytes skips that framing and writes straight to a forward writer. The sign mode and
 * delta helpers serve both paths, and the order of the Put calls is the format itself.
 */
#include "Test_ShapeWriter.h"

#include <functional>
#include <stdexcept>

namespace test {
namespace {

// Both tables are indexed by header form. The limits are what the length field holds: 5, 8 or 12
// bits.
constexpr int cSpareBits[] = {2, 6, 10};
constexpr std::uint32_t cMostBytes[] = {31, 255, 4095};

void PutSignMode(MsbBitWriter_t& data, SignMode_t mode) {
    switch (mode) {
        case SignMode_t::PerValue: data.Put(0, 1); break;
        case SignMode_t::Positive: data.Put(2, 2); break;
        case SignMode_t::Negative: data.Put(3, 2); break;
    }
}

void PutDelta(MsbBitWriter_t& data, std::int32_t delta, SignMode_t mode, HuffmanCode_t const& code) {
    // Negating in unsigned arithmetic keeps the most negative int32 well defined.
    std::uint32_t const magnitude =
        delta < 0 ? 0u - static_cast<std::uint32_t>(delta) : static_cast<std::uint32_t>(delta);
    code.Put(data, magnitude);
    // Zero carries no sign bit. In the fixed modes the sign is dropped, so -5 and 5 give the same
    // bits and the delta must agree with the mode.
    if (mode == SignMode_t::PerValue && magnitude != 0) data.Put(delta < 0 ? 1 : 0, 1);
}

// The header and data of a record whose data bits, for C spare bits, `bitsFor` gives: the first C bits become the
// spare bits B, the rest fill A whole bytes.
void PutRecord(BackwardBitWriter_t& out, int form, std::function<MsbBitWriter_t(int)> const& bitsFor) {
    // A negative form tries 0, 1, 2 and takes the first that fits; otherwise the one given is
    // tried, and it must not exceed 2. For 251 data bits, form 0 leaves 249 bits, or 32 bytes,
    // over its limit of 31, so form 1 is used with 245 bits in 31 bytes.
    for (int f = form < 0 ? 0 : form; f <= (form < 0 ? 2 : form); ++f) {
        int const spareBits = cSpareBits[f];
        // Rebuilt for each form, since the layout of the bits may depend on the spare count.
        MsbBitWriter_t const data = bitsFor(spareBits);
        Bytes_t const bytes = data.Bytes();
        auto const bit = [&](std::size_t i) { return i < data.Bits() ? (bytes[i / 8] >> (7 - i % 8)) & 1u : 0u; };
        std::size_t const rest = data.Bits() > static_cast<std::size_t>(spareBits) ? data.Bits() - spareBits : 0;
        // At least one byte is written, even when the spare bits hold all the data.
        auto const length = static_cast<std::uint32_t>(std::max<std::size_t>(1, (rest + 7) / 8));
        if (length > cMostBytes[f]) continue;
        std::uint32_t spare = 0;
        for (int i = 0; i < spareBits; ++i) spare = (spare << 1) | bit(i);
        out.PadToByte();
        if (f == 0) {
            out.Put(length << 3 | spare << 1, 8);
        } else if (f == 1) {
            out.Put(spare << 2 | 1, 8);
            out.Put(length, 8);
        } else {
            // The low 6 of the 10 spare bits go here beside the form mark; the upper 4 sit below
            // the length in the next 16 bits.
            out.Put((spare & 63) << 2 | 3, 8);
            out.Put(length << 4 | spare >> 6, 16);  // The byte read first is the high byte.
        }
        // Past the end of the data, bit() yields zeros, which fill up the last byte.
        for (std::size_t i = 0; i < 8u * length; ++i) out.Put(bit(spareBits + i), 1);
        return;
    }
    throw std::out_of_range("shape record too long for its header");
}

}  // namespace

void PutShapeRecord(BackwardBitWriter_t& out, ShapeRecord_t const& record, HuffmanCode_t const& code) {
    PutRecord(out, record.form, [&](int) {
        MsbBitWriter_t data;
        data.Put(record.markers ? 1 : 0, 1);
        data.Put(record.backwards ? 1 : 0, 1);
        data.Put(record.nodeBits ? 1 : 0, 1);
        PutSignMode(data, record.lonSign);
        PutSignMode(data, record.latSign);
        for (ShapePoint_t const& point : record.points) {
            if (point.run) code.Put(data, *point.run);
            PutDelta(data, point.dx, record.lonSign, code);
            PutDelta(data, point.dy, record.latSign, code);
            if (record.markers) data.Put(point.marker ? 1 : 0, 1);
            if (record.nodeBits) data.Put(point.node ? 1 : 0, 1);
        }
        if (record.closingRun) code.Put(data, *record.closingRun);
        return data;
    });
}

void PutHigherShapeRecord(BackwardBitWriter_t& out, HigherShapeRecord_t const& record, HuffmanCode_t const& code) {
    PutRecord(out, record.form, [&](int spareBits) {
        MsbBitWriter_t data;
        // The cast keeps the 16-bit two's complement pattern, so a negative start has no sign
        // extension to spill into the shifts below.
        auto const lon = static_cast<std::uint16_t>(record.startLon);
        // The spare bits: the longitude's top C − 2 bits, then "no line", then "last of its level".
        data.Put(lon >> (18 - spareBits), spareBits - 2);
        data.Put(record.noLine ? 1 : 0, 1);
        data.Put(record.lastOfLevel ? 1 : 0, 1);
        data.Put(lon & ((1u << (18 - spareBits)) - 1), 18 - spareBits);
        data.Put(static_cast<std::uint16_t>(record.startLat), 16);
        PutSignMode(data, record.lonSign);
        PutSignMode(data, record.latSign);
        for (auto const& [dx, dy] : record.deltas) {
            PutDelta(data, dx, record.lonSign, code);
            PutDelta(data, dy, record.latSign, code);
        }
        // No count is stored; a pair of zero deltas follows the last one, so a (0, 0) inside the
        // list would look the same.
        PutDelta(data, 0, record.lonSign, code);
        PutDelta(data, 0, record.latSign, code);
        return data;
    });
}

Bytes_t AuxGeometryBytes(AuxGeometry_t const& geometry, HuffmanCode_t const& code) {
    MsbBitWriter_t out;
    // Without the header the sign modes are not written, yet they still decide how the deltas
    // below are coded.
    if (geometry.header) {
        PutSignMode(out, geometry.lonSign);
        PutSignMode(out, geometry.latSign);
    }
    out.Put(geometry.extra ? 1 : 0, 1);
    if (geometry.extra) {
        out.Put(geometry.presence ? 1 : 0, 1);
        bool const coded = geometry.width || geometry.huffmanExtra;
        out.Put(coded ? 1 : 0, 1);
        if (coded) {
            out.Put(geometry.huffmanExtra ? 1 : 0, 1);
            // Stored less one, so 3 bits cover widths 1 to 8.
            if (!geometry.huffmanExtra) out.Put(static_cast<std::uint32_t>(*geometry.width - 1), 3);
        }
    }
    if (geometry.refinement) {
        code.Put(out, geometry.refinement->first);
        code.Put(out, geometry.refinement->second);
    }
    auto const putExtra = [&](std::size_t point) {
        if (!geometry.extra) return;
        // Points beyond the end of extras count as having no value; without presence bits they are
        // written as 0.
        std::optional<std::uint32_t> const value =
            point < geometry.extras.size() ? geometry.extras[point] : std::nullopt;
        if (geometry.presence) out.Put(value ? 1 : 0, 1);
        if (!value && geometry.presence) return;
        bool const coded = geometry.width || geometry.huffmanExtra;
        // With no coding given, a map width of 8 selects the Huffman code, while an explicit width
        // of 8 writes 8 raw bits.
        if (coded ? geometry.huffmanExtra : geometry.mapWidth == 8) {
            code.Put(out, value.value_or(0));
        } else {
            out.Put(value.value_or(0), geometry.width.value_or(geometry.mapWidth));
        }
    };
    putExtra(0);
    for (std::size_t i = 0; i < geometry.deltas.size(); ++i) {
        PutDelta(out, geometry.deltas[i].first, geometry.lonSign, code);
        PutDelta(out, geometry.deltas[i].second, geometry.latSign, code);
        // Index 0 belongs to the start point, so delta i leads to point i + 1.
        putExtra(i + 1);
    }
    if (geometry.closing) {
        PutDelta(out, 0, geometry.lonSign, code);
        PutDelta(out, 0, geometry.latSign, code);
    }
    out.PadToByte();
    return out.Bytes();
}

Bytes_t LinkShapeBytes(LinkShapeData_t const& data, HuffmanCode_t const& code) {
    BackwardBitWriter_t out;
    if (data.value) {
        // Read backwards: the width in the low bits of the byte read first, whose payload is the value's top part.
        std::uint32_t const v = *data.value;
        // Widths of 1 to 4 bytes carry 7, 14, 21 and 29 value bits. For 300 the shortest is 2: the
        // first byte is 1 << 2 | 2 = 6, then 44 follows in 8 bits.
        int const shortest = v < (1u << 7) ? 1 : v < (1u << 14) ? 2 : v < (1u << 21) ? 3 : 4;
        int const width = data.valueWidth == 0 ? shortest : data.valueWidth;
        if (width < shortest || width > 4 || v >= (1u << 29)) throw std::out_of_range("value does not fit");
        static constexpr std::uint32_t cMark[] = {1, 2, 4, 0};
        static constexpr int cShift[] = {1, 2, 3, 3};
        int const lower = 8 * (width - 1);
        out.Put(((v >> lower) << cShift[width - 1]) | cMark[width - 1], 8);
        if (lower > 0) out.Put(v & ((1u << lower) - 1), lower);
    }
    if (data.table) {
        LineTable_t const& table = *data.table;
        // Counts 2 to 4 fit in the head as 0 to 2, and 3 announces a count byte. Widths 4, 6, 8
        // and 10 become 0 to 3, so 3 values of width 8 give 1 << 2 | 2 = 6.
        std::uint32_t const head = table.countByte ? 3 : static_cast<std::uint32_t>(table.count - 2);
        out.Put(head << 2 | static_cast<std::uint32_t>((table.width - 4) / 2), 4);
        if (table.countByte) out.Put(static_cast<std::uint32_t>(table.count), 8);
        for (std::uint32_t value : table.values) out.Put(value, table.width);
    }
    // The table may end inside a byte; PutRecord pads before each header, so records start on a
    // byte boundary.
    for (ShapeRecord_t const& record : data.records) PutShapeRecord(out, record, code);
    for (HigherShapeRecord_t const& record : data.higher) PutHigherShapeRecord(out, record, code);
    out.PadToByte();
    return out.Bytes();
}

}  // namespace test
