/*
 * Turns a MapModel_t into the bytes of its TRE, RGN and LBL subfiles, and builds seeded models to
 * feed that. WriteMap collects the texts first, since records refer to them by offset. It writes
 * RGN before TRE, because TRE stores where each subdivision's RGN record starts, and LBL last.
 * Sections are built in buffers, offsets are summed from the sizes of what lies before, and the
 * headers are filled from those sums, so the order of joining must match the order of summing.
 * GridModel and its companions draw from a seeded generator, so the same arguments give the same
 * model.
 */
#include "Test_MapWriter.h"

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <stdexcept>
#include <tuple>

#include "Test_MapBytes.h"
#include "Test_MapFiles.h"

namespace test {

namespace {

// Five offset and size pairs of 8 bytes and the 4-byte refinement offset. The first section starts
// right behind them.
constexpr int cRgnRecord = 44;
// Three run starts and the region bits, 4 bytes each.
constexpr int cExtendedRecord = 16;

// Label texts, each once, behind an empty label at offset 0: plain (coding 0) or coded with one Huffman table
// (coding 1), each text starting on a unit of the shift.
class Labels_t {
public:
    // The set merges equal texts and fixes their order, so offsets do not depend on where in the
    // model a text occurs. A new model field that carries a label has to be collected here as
    // well, or Offset throws for it later.
    Labels_t(MapModel_t const& model) {
        std::set<std::string> texts;
        for (MapSubdivision_t const& s : model.subdivisions) {
            for (auto const* shapes : {&s.lines, &s.areas}) {
                for (MapShape_t const& shape : *shapes) {
                    if (!shape.label.empty()) texts.insert(shape.label);
                }
            }
        }
        for (MapSubdivision_t const& s : model.subdivisions) {
            for (auto const* points : {&s.indexedPoints, &s.points}) {
                for (MapPoint_t const& point : *points) {
                    if (!point.label.empty()) texts.insert(point.label);
                }
            }
        }
        for (MapSubdivision_t const& s : model.subdivisions) {
            for (auto const* features : {&s.extendedAreas, &s.extendedLines, &s.extendedPoints}) {
                for (ExtendedFeature_t const& feature : *features) {
                    if (!feature.label.empty()) texts.insert(feature.label);
                }
            }
        }
        for (auto const* places : {&model.countries, &model.states, &model.cities}) {
            for (MapPlace_t const& place : *places) {
                if (!place.label.empty()) texts.insert(place.label);
            }
        }
        for (std::string const& postcode : model.postcodes) {
            if (!postcode.empty()) texts.insert(postcode);
        }
        for (MapDetails_t const& d : model.details) {
            for (std::string const* text : {&d.name, &d.street}) {
                if (!text->empty()) texts.insert(*text);
            }
        }
        for (ExitService_t const& service : model.exitServices) {
            if (!service.label.empty()) texts.insert(service.label);
        }
        for (auto const& road : model.exitRoads) {
            if (!road.label.empty()) texts.insert(road.label);
        }
        for (auto const* records : {&model.japan.prefectures, &model.japan.cities}) {
            for (JapanRecord_t const& r : *records) {
                for (std::string const* text : {&r.first, &r.second}) {
                    if (!text->empty()) texts.insert(*text);
                }
            }
        }
        for (HousingArea_t const& area : model.japan.areas) {
            for (std::string const* text : {&area.first, &area.second}) {
                if (!text->empty()) texts.insert(*text);
            }
        }
        // These go in even when empty. An empty extra label gets a place of its own, but Offset
        // still answers 0 for an empty text.
        for (std::string const& text : model.extraLabels) texts.insert(text);
        // Symbol 0 ends each coded text, so it needs a code even if there are no texts.
        std::map<std::uint32_t, std::uint64_t> frequencies{{0, 1}};
        auto const count = [&](std::string const& text) {
            // Without the cast, characters above 0x7F could turn negative and become huge symbols
            // where char is signed.
            for (char c : text) ++frequencies[static_cast<std::uint8_t>(c)];
            ++frequencies[0];
        };
        for (std::string const& text : texts) count(text);
        // Entity and variant texts do not become labels. They are counted because Coded later
        // writes the compressed ones with this same code.
        for (auto const& list : model.textEntities) {
            for (TextEntity_t const& entity : list) count(entity.text);
        }
        for (auto const& list : model.textLists) {
            for (TextVariant_t const& variant : list) count(variant.text);
        }
        if (frequencies.size() == 1) frequencies[' '] = 1;  // A table needs two codes.
        // Built for plain labels too, since WriteMap stores the table and compressed text entities
        // use it whatever the label coding is.
        mCode = HuffmanCode_t::FromFrequencies(frequencies);
        std::size_t const unit = std::size_t{1} << model.labelShift;
        mOut.U8(0);
        for (std::string const& text : texts) {
            // Offsets are stored in units, so a text must start on a whole one. With a shift of 2,
            // the first text is padded from 1 to 4 and gets offset 1; if it takes 4 bytes with its
            // end, the next gets offset 2.
            mOut.PadTo((mOut.Size() + unit - 1) / unit * unit);
            mOffsets[text] = static_cast<std::uint32_t>(mOut.Size() >> model.labelShift);
            if (model.labelCoding == 0) {
                mOut.Text(text, true);
            } else {
                // A fresh bit writer for each text makes it start on a byte, with zero bits
                // filling its last one.
                MsbBitWriter_t bits;
                for (char c : text) mCode.Put(bits, static_cast<std::uint8_t>(c));
                mCode.Put(bits, 0);
                mOut.Append(bits.Bytes());
            }
        }
    }

    // Offset 0 leads to the empty label at the start. For a text that was not collected, at()
    // throws rather than returning a wrong offset.
    std::uint32_t Offset(std::string const& text) const { return text.empty() ? 0 : mOffsets.at(text); }
    Bytes_t Coded(std::string const& text) const {
        MsbBitWriter_t bits;
        for (char c : text) mCode.Put(bits, static_cast<std::uint8_t>(c));
        mCode.Put(bits, 0);
        return bits.Bytes();
    }
    Bytes_t const& Bytes() const { return mOut.Bytes(); }
    Bytes_t Table() const { return mCode.Table(); }
    std::map<std::string, std::uint32_t> const& Offsets() const { return mOffsets; }

private:
    HuffmanCode_t mCode;
    ByteWriter_t mOut;
    std::map<std::string, std::uint32_t> mOffsets;
};

// Writes 18 fixed bytes, then the main stream and the refinement, whose sizes stand in 16-bit
// fields. The shape needs at least one point, as the first is stored in full.
Bytes_t ShapeRecord(MapShape_t const& shape, MapLevel_t const& level, bool lowest, int extraBits,
                    Labels_t const& labels) {
    DeltaOptions_t coding = shape.coding;
    // The level decides the resolution, whatever the shape's own coding options say.
    coding.resolutionBits = level.bits;
    Bytes_t const main = DeltaStream(shape.points, coding);
    Bytes_t refinement;
    int refinementKind = 0;
    // A refinement asked for above the lowest level is dropped: both its kind and its size then go
    // out as 0.
    if (shape.refinement != 0 && lowest) {
        refinementKind = shape.refinement;
        if (shape.refinement == 1) {
            DeltaOptions_t fine;
            fine.resolutionBits = level.bits + extraBits;
            refinement = DeltaRefinement(shape.refinements, fine);
        } else {
            refinement = NbitRefinement(shape.refinements, extraBits);
        }
    }
    // The refinement kind starts at bit 3. A one-way shape with a link id and refinement kind 2,
    // without a data width, gives 1 + 4 + 16 = 21.
    std::uint32_t const flags = (shape.oneWay ? 1u : 0u) | (shape.coding.dataWidth > 0 ? 2u : 0u) |
                                (shape.linkId ? 4u : 0u) | static_cast<std::uint32_t>(refinementKind) << 3;
    ByteWriter_t out;
    // One field serves two uses: a link id displaces the label offset, and flag 4 tells them
    // apart.
    out.U8(shape.type).U8(flags).U32(shape.linkId ? *shape.linkId : labels.Offset(shape.label));
    out.U32(static_cast<std::uint32_t>(shape.points[0].lat)).U32(static_cast<std::uint32_t>(shape.points[0].lon));
    out.U16(static_cast<std::uint32_t>(main.size())).U16(static_cast<std::uint32_t>(refinement.size()));
    out.Append(main).Append(refinement);
    return out.Bytes();
}

Bytes_t PointRecord(MapPoint_t const& point, Labels_t const& labels, bool indexed) {
    // An indexed point has no subtype byte even if its subtype is set. For other points a nonzero
    // subtype forces the byte, and subtypeByte adds it for subtype 0.
    bool const subtypeByte = !indexed && (point.subtype != 0 || point.subtypeByte);
    // The low 22 bits hold a details reference or a label offset, bit 22 says which, and bit 23
    // announces the subtype byte. Details 5 with a subtype gives 0xC00005. A label offset must
    // therefore stay below 0x400000.
    std::uint32_t field = point.details ? (*point.details & 0x3FFFFF) | 0x400000 : labels.Offset(point.label);
    if (subtypeByte) field |= 0x800000;
    ByteWriter_t out;
    out.U8(point.type).U24(field);
    out.U16(static_cast<std::uint16_t>(point.lonDiff)).U16(static_cast<std::uint16_t>(point.latDiff));
    if (subtypeByte) out.U8(point.subtype);
    return out.Bytes();
}

// The symbols of the postcode-finder records: record sizes less one and step magnitudes.
HuffmanCode_t FinderCode(MapModel_t const& model) {
    // Two symbols are seeded so that a code exists even for a model without finder records.
    std::map<std::uint32_t, std::uint64_t> frequencies{{0, 1}, {1, 1}};
    auto const magnitude = [](std::int32_t step) {
        // Negating in 64 bits keeps the lowest 32-bit value from overflowing. PutStep must use the
        // same formula, or it could meet a magnitude that has no code; a step of -512 counts as 2.
        return static_cast<std::uint32_t>(step < 0 ? -std::int64_t{step} : step) >> 8;
    };
    for (PostcodeFinder_t const& record : model.postcodeFinders) {
        // Each record needs at least one postcode, or the size less one wraps around.
        ++frequencies[static_cast<std::uint32_t>(record.postcodes.size() - 1)];
        for (std::size_t i = 0; i < record.postcodes.size(); ++i) {
            FinderPostcode_t const& p = record.postcodes[i];
            // Counted even when the flags leave these steps out of the record, which costs code
            // space but still covers what FinderRecord writes.
            for (std::int32_t step : {p.step.lon, p.step.lat}) ++frequencies[magnitude(step)];
            if (i == 0) continue;
            FinderPostcode_t const& before = record.postcodes[i - 1];
            ++frequencies[magnitude(p.at.lon - before.at.lon)];
            ++frequencies[magnitude(p.at.lat - before.at.lat)];
        }
    }
    return HuffmanCode_t::FromFrequencies(frequencies, 4);
}

// An item's length: one byte whose low bits say how many more bytes follow, most significant first, above its own;
// at least `bytes` of them.
void PutItemLength(MsbBitWriter_t& out, std::uint32_t length, int bytes) {
    // The number of bytes grows with the length, and a larger request makes a small length take
    // more bytes than it needs.
    bytes = std::max(bytes, length < 0x80 ? 1 : length < 0x4000 ? 2 : length < 0x200000 ? 3 : 4);
    if (bytes == 1) {
        out.Put(length << 1 | 1, 8);
    } else if (bytes == 2) {
        out.Put((length & 0x3F) << 2 | 2, 8);
        out.Put(length >> 6, 8);
    } else {
        // The upper part goes out high byte first, unlike in Vs. A length of 20000 leaves 0 in the
        // first byte's five value bits and 625 above them, which gives 04 02 71.
        out.Put((length & 0x1F) << 3 | (bytes == 3 ? 4 : 0), 8);
        out.Put(length >> 5, 8 * (bytes - 1));
    }
}

// A step: its magnitude in units of 256 and, unless it is 0 or the steps share a sign, its sign bit.
void PutStep(MsbBitWriter_t& out, HuffmanCode_t const& code, std::int32_t step, bool ownSign) {
    std::uint32_t const magnitude = static_cast<std::uint32_t>(step < 0 ? -std::int64_t{step} : step) >> 8;
    code.Put(out, magnitude);
    // A step smaller than 256 either way has magnitude 0 and so takes no sign bit.
    if (ownSign && magnitude != 0) out.Put(step < 0 ? 1 : 0, 1);
}

// Writes a bit-packed head, then from a byte boundary the start position, the sign rules and the
// steps between postcodes, and last, if flag 0x100 is set, the items. The code must come from
// FinderCode for the same model, which counted the symbols used here.
Bytes_t FinderRecord(PostcodeFinder_t const& record, MapModel_t const& model, HuffmanCode_t const& code) {
    std::uint32_t const flags = model.finderFlags;
    std::uint32_t const characters = flags >> 3 & 7;
    // Wide enough for the largest zero-based postcode index, with at least one bit: five postcodes
    // have 4 as the highest index and need 3 bits.
    std::uint32_t const k = static_cast<std::uint32_t>(model.postcodes.size());
    int width = 1;
    while (width < 32 && (k - 1) >> width) ++width;
    MsbBitWriter_t out;
    out.Put(record.flag ? 1 : 0, 1);
    code.Put(out, static_cast<std::uint32_t>(record.postcodes.size() - 1));
    // The postcode number counts from 1 in the model and from 0 in the record.
    out.Put(record.postcode - 1, width);
    for (FinderPostcode_t const& p : record.postcodes) {
        if (p.trailing.size() != characters) throw std::invalid_argument("trailing characters");
        for (std::uint8_t c : p.trailing) out.Put(c, 6);
    }
    out.PadToByte();
    FinderPostcode_t const& start = record.postcodes[0];
    // The low 8 bits are dropped, which matches the steps' units of 256.
    out.Put(static_cast<std::uint32_t>(start.at.lon) >> 8, 24);
    out.Put(static_cast<std::uint32_t>(start.at.lat) >> 8, 24);
    // Sign rules: 0 own signs, 10 all positive, 11 all negative.
    std::array<bool, 2> own{};
    for (int axis = 0; axis < 2; ++axis) {
        bool positive = false, negative = false;
        for (std::size_t i = 1; i < record.postcodes.size(); ++i) {
            auto const value = [&](Point_t const& at) { return axis == 0 ? at.lon : at.lat; };
            std::int32_t const step = value(record.postcodes[i].at) - value(record.postcodes[i - 1].at);
            positive |= step > 0;
            negative |= step < 0;
        }
        // An axis with movement both ways needs its own sign bits; ownSigns forces them for
        // one-way movement too. An axis without any movement is written as all positive.
        own[axis] = record.ownSigns || (positive && negative);
        if (own[axis])
            out.Put(0, 1);
        else
            out.Put(negative ? 3 : 2, 2);
    }
    for (std::size_t i = 1; i < record.postcodes.size(); ++i) {
        Point_t const& at = record.postcodes[i].at;
        Point_t const& before = record.postcodes[i - 1].at;
        PutStep(out, code, at.lon - before.lon, own[0]);
        PutStep(out, code, at.lat - before.lat, own[1]);
    }
    out.PadToByte();
    if (flags & 0x100) {
        // Written as zeros whatever the items hold.
        out.Put(0, 24);
        for (FinderPostcode_t const& p : record.postcodes) {
            // With flag 0x1000 the item count takes 4 bits, or 8 with flag 0x2000, so it must stay
            // below 16 or 256. Without it no count is stored, and exactly one item is demanded.
            if (flags & 0x1000)
                out.Put(static_cast<std::uint32_t>(p.items.size()), flags & 0x2000 ? 8 : 4);
            else if (p.items.size() != 1)
                throw std::invalid_argument("items without an item count");
            for (std::size_t i = 0; i < p.items.size(); ++i) {
                MsbBitWriter_t item;
                // The postcode's own fields ride at the front of its first item. A postcode with
                // no items therefore writes none of them.
                if (i == 0) {
                    if (flags & 0x200) item.Put(p.first, 22);
                    if (flags & 0x400) item.Put(p.second, 22);
                    if (flags & 0x800) {
                        PutStep(item, code, p.step.lon, true);
                        PutStep(item, code, p.step.lat, true);
                    }
                    // The item's payload starts on a byte, counted from the start of the item and
                    // not of the stream.
                    item.PadToByte();
                }
                Bytes_t const bytes = item.Bytes() + p.items[i];
                // The length is taken after the fields are joined to the payload, so it covers
                // both.
                PutItemLength(out, static_cast<std::uint32_t>(bytes.size()), p.lengthBytes);
                // Put goes byte by byte because a 4-bit count may have left the stream between
                // byte boundaries.
                for (std::uint8_t b : bytes) out.Put(b, 8);
            }
        }
        out.PadToByte();
    }
    return out.Bytes();
}

// A presence mask in 1 to 4 bytes, the low bits of the first byte telling how many.
Bytes_t PresenceMask(std::uint32_t mask, int bytes) {
    bytes = std::max(bytes, mask < 0x80 ? 1 : mask < 0x4000 ? 2 : mask < 0x200000 ? 3 : 4);
    ByteWriter_t out;
    // Four bytes carry three tag bits, all 0, so the shift stays 3 here rather than 4.
    if (bytes == 4) return out.U32(mask << 3).Bytes();
    // The tag is the bit just below the mask: mask 5 in one byte is 0x0B, in two bytes 5 << 2 | 2
    // = 22.
    return out.Uint(mask << bytes | 1u << (bytes - 1), bytes).Bytes();
}

// The local fields of a feature: its presence mask and its present fields in number order.
Bytes_t LocalFieldBytes(ExtendedFeature_t const& feature, LocalFields_t const& kind) {
    // The mask counts defined fields, not field numbers. If the kind defines 0, 3 and 5 and the
    // feature has 3 and 5, these have ranks 1 and 2, and the mask is 6.
    ByteWriter_t out;
    std::uint32_t mask = 0;
    int rank = 0;
    for (int i = 0; i < 29; ++i) {
        if (!(kind.defined >> i & 1)) {
            if (feature.fields.count(i)) throw std::invalid_argument("a local field the kind does not define");
            continue;
        }
        if (feature.fields.count(i)) mask |= 1u << rank;
        ++rank;
    }
    if (kind.presenceMask) {
        out.Append(PresenceMask(mask, feature.maskBytes));
    } else if (mask != (rank == 32 ? ~0u : (1u << rank) - 1)) {
        throw std::invalid_argument("every defined local field is present without a presence mask");
    }
    for (auto const& [i, bytes] : feature.fields) {
        // Codes 0 to 2 fix the size at 1 to 3 bytes, and a field without an entry counts as code
        // 0. Code 3 means any size, with a length in front.
        auto const code = kind.codes.count(i) ? kind.codes.at(i) : 0;
        if (code == 3)
            out.Append(Vs(static_cast<std::uint32_t>(bytes.size())));
        else if (bytes.size() != static_cast<std::size_t>(code + 1))
            throw std::invalid_argument("a local field of another size");
        out.Append(bytes);
    }
    return out.Bytes();
}

// An extended record of a group: 0 areas, 1 lines, 2 points.
Bytes_t ExtendedRecord(ExtendedFeature_t const& feature, int group, MapLevel_t const& level, LocalFields_t const& kind,
                       Labels_t const& labels, std::optional<HuffmanCode_t> const& geometryCode) {
    // A point record stores exactly one position and has no geometry stream; the other groups need
    // at least the first point.
    if (feature.points.empty() || (group == 2 && feature.points.size() != 1)) throw std::invalid_argument("points");
    ByteWriter_t body;
    std::uint32_t const flags = (feature.fields.empty() ? 0u : 1u) | (feature.classBlock ? 2u : 0u);
    body.U16(feature.type).U8(feature.subtype).U8(flags).U32(labels.Offset(feature.label));
    body.U32(static_cast<std::uint32_t>(feature.points[0].lat)).U32(static_cast<std::uint32_t>(feature.points[0].lon));
    if (group != 2) {
        DeltaOptions_t coding = feature.coding;
        coding.resolutionBits = level.bits;
        coding.announced = true;
        if (feature.huffman && !geometryCode) throw std::invalid_argument("Huffman-coded geometry without its code");
        // A Huffman-coded feature takes its stream from its own geometry data. Of its points, the
        // first alone is then written, in the fixed part above.
        Bytes_t const stream =
            feature.huffman ? AuxGeometryBytes(*feature.huffman, *geometryCode) : DeltaStream(feature.points, coding);
        body.Append(Vs(static_cast<std::uint32_t>(stream.size()))).Append(stream);
    }
    if (!feature.fields.empty()) body.Append(LocalFieldBytes(feature, kind));
    if (feature.classBlock) {
        ClassBlock_t const& block = *feature.classBlock;
        // The size includes the two bytes for kind and flags.
        body.Append(Vs(static_cast<std::uint32_t>(block.payload.size() + 2))).U8(block.kind).U8(block.flags);
        body.Append(block.payload);
    }
    // The leading size does not count itself.
    return Vs(static_cast<std::uint32_t>(body.Size())) + body.Bytes();
}

std::uint32_t BytesFor(std::uint32_t value) {
    return value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFF ? 3 : 4;
}

// Even 0 takes one bit; 4 takes 3.
int BitsFor(std::uint32_t value) {
    int bits = 1;
    while (bits < 32 && (value >> bits) != 0) ++bits;
    return bits;
}

// A level of prefectures or prefecture-cities, its record size, and the sort lists of its children in `sorts`.
Bytes_t UpperLevel(std::vector<JapanRecord_t> const& records, std::size_t children, std::uint32_t flags,
                   Labels_t const& labels, std::uint16_t& recordSize, ByteWriter_t& sorts) {
    // The index field holds either a child number or the number of another record at this level,
    // so it is sized for the larger of the two counts.
    std::uint32_t const c = BytesFor(static_cast<std::uint32_t>(std::max(records.size(), children)));
    int const s = static_cast<int>(flags >> 3 & 7);
    // Range fields need the first label column, because the bit that tells a shared range from a
    // child number lies in it.
    bool const ranges = !(flags & 1) && !(flags & 4);
    std::vector<std::uint32_t> starts(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        JapanRecord_t const& r = records[i];
        if (r.shares) {
            // A record that shares takes the list start of the record it names, counting from 1.
            // Naming itself, a later record or 0 leaves the start at 0.
            starts[i] = *r.shares >= 1 && *r.shares <= i ? starts[*r.shares - 1] : 0;
            continue;
        }
        // The range runs to the next record that does not share one.
        std::uint32_t last = static_cast<std::uint32_t>(children);
        for (std::size_t j = i + 1; j < records.size(); ++j) {
            if (!records[j].shares) {
                // In the sample prefectures the first record has child 1, the second shares, and
                // the third has child 4. The first range therefore ends at 3, its list entries
                // take BitsFor(3 - 1) = 2 bits, and the list 2, 1, 0 packs into the byte 0x06.
                last = records[j].child - 1;
                break;
            }
        }
        starts[i] = static_cast<std::uint32_t>(sorts.Size());
        LsbBitWriter_t bits;
        for (std::uint32_t v : r.sortList) bits.Put(v, BitsFor(last - r.child));
        // Starts are byte offsets, so each list has to end on a byte.
        bits.PadToByte();
        sorts.Append(bits.Bytes());
    }
    ByteWriter_t out;
    for (std::size_t i = 0; i < records.size(); ++i) {
        JapanRecord_t const& r = records[i];
        std::size_t const before = out.Size();
        // Bit 23 marks a shared range, so label offsets here must stay below 0x800000.
        if (!(flags & 1)) out.U24(labels.Offset(r.first) | (r.shares ? 0x800000u : 0u));
        if (!(flags & 2)) out.U24(labels.Offset(r.second));
        if (ranges) out.Uint(r.shares ? *r.shares : r.child, static_cast<int>(c)).Uint(starts[i], s);
        // The columns depend on the flags alone, so each record has the same size and the last one
        // may set it. With no records the size is left untouched.
        recordSize = static_cast<std::uint16_t>(out.Size() - before);
    }
    return out.Bytes();
}

int LowestLevel(MapModel_t const& model) {
    // The starting value is also the answer for a model without levels.
    int lowest = 9;
    for (MapLevel_t const& level : model.levels) lowest = std::min(lowest, level.level);
    return lowest;
}

}  // namespace

Point_t PositionOf(MapModel_t const& model, MapSubdivision_t const& subdivision, MapPoint_t const& point) {
    // Differences count grid units of 2^(32 - bits). The remainder keeps a level of 0 bits from
    // shifting by 32.
    int const shift = (32 - LevelOf(model, subdivision).bits) % 32;
    auto const at = [&](std::int32_t centre, std::int16_t diff, std::int32_t refinement) {
        // Unsigned arithmetic wraps where signed sums could overflow. At 24 bits a difference of 3
        // adds 768.
        std::uint32_t value = static_cast<std::uint32_t>(centre) + (static_cast<std::uint32_t>(diff) << shift);
        if (subdivision.level == LowestLevel(model) && model.extraBits > 0) {
            // The step 2^(8 - extraBits) divides a unit of 256, the grid of a 24-bit level. With
            // two extra bits a refinement of -1 moves the position back by 64.
            value += static_cast<std::uint32_t>(refinement) << (8 - model.extraBits);
        }
        return static_cast<std::int32_t>(value);
    };
    return {at(subdivision.centre.lat, point.latDiff, point.refinement.lat),
            at(subdivision.centre.lon, point.lonDiff, point.refinement.lon)};
}

// Matches by level number, not by position in the list.
MapLevel_t const& LevelOf(MapModel_t const& model, MapSubdivision_t const& subdivision) {
    for (MapLevel_t const& level : model.levels) {
        if (level.level == subdivision.level) return level;
    }
    throw std::invalid_argument("a subdivision at a level that the map lacks");
}

// Besides the subfiles, the result reports where records, texts, details and tables came to lie,
// so that callers need not work the layout out again.
WrittenMap_t WriteMap(MapModel_t const& model) {
    Labels_t const labels(model);
    int const lowest = LowestLevel(model);

    // RGN: a record and its sections for each subdivision, then the point refinements.
    ByteWriter_t data;
    LsbBitWriter_t pointRefinements;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> recordsInData;
    std::vector<std::uint32_t> rgnOffsets;
    std::vector<std::uint32_t> contents;
    for (MapSubdivision_t const& subdivision : model.subdivisions) {
        MapLevel_t const& level = LevelOf(model, subdivision);
        bool const atLowest = subdivision.level == lowest;
        std::vector<Bytes_t> sections(5);
        // Where a section starts is unknown until those before it are full, so positions are kept
        // relative to the section and resolved below.
        std::vector<std::tuple<int, std::uint32_t, std::uint32_t>> placed;  // Section, offset in it, size.
        auto const append = [&](Bytes_t& section, Bytes_t const& record) {
            // The section's number comes from its address, so append must be given an element of
            // sections.
            placed.emplace_back(static_cast<int>(&section - sections.data()),
                                static_cast<std::uint32_t>(section.size()), static_cast<std::uint32_t>(record.size()));
            section.insert(section.end(), record.begin(), record.end());
        };
        for (MapPoint_t const& point : subdivision.indexedPoints) append(sections[0], PointRecord(point, labels, true));
        for (MapPoint_t const& point : subdivision.points) append(sections[1], PointRecord(point, labels, false));
        // Exact, because the refinements are padded to a byte after each subdivision that writes
        // them. A subdivision above the lowest level also gets the current position but adds
        // nothing there.
        std::uint32_t const refinementAt = static_cast<std::uint32_t>(pointRefinements.Bits() / 8);
        if (atLowest && model.extraBits > 0) {
            // Refinements take one bit more than extraBits, for the sign. With two extra bits the
            // mask is 7, and -3 is stored as 5.
            std::uint32_t const mask = (1u << (model.extraBits + 1)) - 1;
            // The order must match that of the point sections, since nothing in the refinements
            // names their point.
            for (auto const* points : {&subdivision.indexedPoints, &subdivision.points}) {
                for (MapPoint_t const& point : *points) {
                    pointRefinements.Put(static_cast<std::uint32_t>(point.refinement.lon) & mask, model.extraBits + 1);
                    pointRefinements.Put(static_cast<std::uint32_t>(point.refinement.lat) & mask, model.extraBits + 1);
                }
            }
            pointRefinements.PadToByte();
        }
        for (MapShape_t const& line : subdivision.lines) {
            if (line.type >= 0x40) throw std::invalid_argument("line type");
            append(sections[2], ShapeRecord(line, level, atLowest, model.extraBits, labels));
        }
        for (MapShape_t const& area : subdivision.areas) {
            if (area.type >= 0x80) throw std::invalid_argument("area type");
            append(sections[3], ShapeRecord(area, level, atLowest, model.extraBits, labels));
        }
        for (auto const& road : subdivision.roadReferences) {
            append(sections[4], ByteWriter_t().U32(road.nodeBlock).U16(road.link).U16(road.line).Bytes());
        }
        rgnOffsets.push_back(static_cast<std::uint32_t>(data.Size()));
        // Bit 0 stands for the plain points and bit 1 for the indexed ones, the other way round
        // from the order of the sections.
        contents.push_back((subdivision.points.empty() ? 0u : 1u) | (subdivision.indexedPoints.empty() ? 0u : 2u) |
                           (subdivision.lines.empty() ? 0u : 4u) | (subdivision.areas.empty() ? 0u : 8u) |
                           (subdivision.roadReferences.empty() ? 0u : 16u));
        std::uint32_t at = cRgnRecord;
        std::array<std::uint32_t, 5> sectionAt{};
        auto const recordStart = static_cast<std::uint32_t>(data.Size());
        for (std::size_t i = 0; i < sections.size(); ++i) {
            sectionAt[i] = recordStart + at;
            // Offsets count from the start of this record, and an empty section gets offset 0.
            // With two plain points of 8 bytes and no indexed ones, the points lie at 44 and the
            // lines at 60.
            data.U32(sections[i].empty() ? 0 : at).U32(static_cast<std::uint32_t>(sections[i].size()));
            at += static_cast<std::uint32_t>(sections[i].size());
        }
        for (auto const& [section, offset, size] : placed) {
            recordsInData.emplace_back(sectionAt[section] + offset, size);
        }
        data.U32(refinementAt);
        for (Bytes_t const& section : sections) data.Append(section);
    }
    // The header extension (RGN flags bit 0) gives where the point refinements start.
    constexpr std::uint32_t cExtension = 14;
    std::uint32_t const dataAt = model.rgnLength + cExtension;
    Bytes_t const table0 = labels.Table();
    // Table 0 codes the labels. Each table has its size in front, so a table is reached by
    // stepping over those before it.
    Bytes_t huffman = Vs(static_cast<std::uint32_t>(table0.size())) + table0;
    HuffmanCode_t const finderCode = FinderCode(model);
    if (!model.postcodeFinders.empty()) {
        if (model.finderTable < 1 || model.finderTable > 7) throw std::invalid_argument("postcode-finder table");
        Bytes_t const finderTable = finderCode.Table();
        // The same table is written at each number from 1 to finderTable, which fills the places
        // below the one that the finder flags name.
        for (int n = 1; n <= model.finderTable; ++n) {
            huffman = huffman + Vs(static_cast<std::uint32_t>(finderTable.size())) + finderTable;
        }
    }
    if (model.geometryCode) {
        // Bits 1 to 4 of the flags hold the geometry table's number plus one. Flags of 6 without
        // finder records mean number 2, so copies go in at numbers 1 and 2.
        int const number = static_cast<int>((model.rgnFlags >> 1) & 15) - 1;
        int const written = model.postcodeFinders.empty() ? 1 : 1 + model.finderTable;
        if (number < written) throw std::invalid_argument("geometry table among the tables before it");
        Bytes_t const geometryTable = model.geometryCode->Table();
        for (int n = written; n <= number; ++n) {
            huffman = huffman + Vs(static_cast<std::uint32_t>(geometryTable.size())) + geometryTable;
        }
    }
    std::uint32_t const huffmanAt = dataAt + static_cast<std::uint32_t>(data.Size());
    std::uint32_t const refinementsAt = huffmanAt + static_cast<std::uint32_t>(huffman.size());
    // The extended features, group by group (areas, lines, points), with where each subdivision's run starts.
    std::array<ByteWriter_t, 3> groups;
    std::vector<std::array<std::uint32_t, 3>> runs;
    for (MapSubdivision_t const& subdivision : model.subdivisions) {
        // Start offsets are noted before a subdivision's features are appended; its run ends where
        // the next one starts.
        runs.push_back({});
        std::array<std::vector<ExtendedFeature_t> const*, 3> const features = {
            &subdivision.extendedAreas, &subdivision.extendedLines, &subdivision.extendedPoints};
        for (int g = 0; g < 3; ++g) {
            runs.back()[g] = static_cast<std::uint32_t>(groups[g].Size());
            // Only subdivisions with region bits get an extended record in TRE, so features
            // elsewhere would have no run pointing to them.
            if (!features[g]->empty() && !subdivision.regionBits) {
                throw std::invalid_argument("extended features without an extended record");
            }
            for (ExtendedFeature_t const& feature : *features[g]) {
                groups[g].Append(ExtendedRecord(feature, g, LevelOf(model, subdivision), model.localFields[g], labels,
                                                model.geometryCode));
            }
        }
    }
    // A closing entry with the final sizes, which ends the last subdivision's runs.
    runs.push_back({static_cast<std::uint32_t>(groups[0].Size()), static_cast<std::uint32_t>(groups[1].Size()),
                    static_cast<std::uint32_t>(groups[2].Size())});
    SubfileHeader_t rgn("RGN", model.rgnLength);
    rgn.Date(2005, 3, 4).Put(21, dataAt, 4).Put(25, static_cast<std::uint32_t>(data.Size()), 4);
    // Bit 0 is forced on because the header extension is written in each case.
    rgn.Put(113, huffmanAt, 4).Put(117, static_cast<std::uint32_t>(huffman.size()), 4).Put(121, 1 | model.rgnFlags, 4);
    std::uint32_t groupAt = refinementsAt + static_cast<std::uint32_t>(pointRefinements.Bytes().size());
    for (int g = 0; g < 3; ++g) {
        // The three descriptors are 28 bytes apart, at 29, 57 and 85, and end just before the
        // Huffman offset at 113.
        std::size_t const at = 29 + 28 * static_cast<std::size_t>(g);
        LocalFields_t const& fields = model.localFields[g];
        std::array<std::uint32_t, 2> codes{};
        int rank = 0;
        for (int i = 0; i < 29; ++i) {
            if (!(fields.defined >> i & 1)) continue;
            std::uint32_t const code = fields.codes.count(i) ? static_cast<std::uint32_t>(fields.codes.at(i)) : 0;
            // Two bits for each defined field, by rank and not by number, 16 to a word: rank 4
            // lands in bits 8 and 9 of the first word, rank 17 in bits 2 and 3 of the second.
            codes[rank / 16] |= code << (2 * (rank % 16));
            ++rank;
        }
        rgn.Put(at, groups[g].Size() == 0 ? 0 : groupAt, 4)
            .Put(at + 4, static_cast<std::uint32_t>(groups[g].Size()), 4);
        if (g == 2) rgn.Put(at + 8, model.defaultAliasType, 4);
        // Fields use bits 0 to 28, which leaves bit 29 free to announce presence masks.
        rgn.Put(at + 16, fields.defined | (fields.presenceMask ? 0x20000000u : 0u), 4);
        rgn.Put(at + 20, codes[0], 4).Put(at + 24, codes[1], 4);
        groupAt += static_cast<std::uint32_t>(groups[g].Size());
    }
    ByteWriter_t extension;
    extension.U16(cExtension).U32(refinementsAt).U32(0).U32(0);
    // The order here has to equal the one by which dataAt, huffmanAt, refinementsAt and groupAt
    // were summed; moving a part means changing both.
    Bytes_t rgnBytes = rgn.Bytes() + extension.Bytes() + data.Bytes() + huffman + pointRefinements.Bytes() +
                       groups[0].Bytes() + groups[1].Bytes() + groups[2].Bytes();

    // TRE: the header, the level table, the subdivisions and the extended records of the last ones.
    ByteWriter_t levelTable;
    for (MapLevel_t const& level : model.levels) {
        // Subdivisions are counted by level here but written in model order further down.
        int const count =
            static_cast<int>(std::count_if(model.subdivisions.begin(), model.subdivisions.end(),
                                           [&](MapSubdivision_t const& s) { return s.level == level.level; }));
        levelTable.U8(static_cast<std::uint32_t>(level.level | (level.inherited ? 0x80 : 0)))
            .U8(static_cast<std::uint32_t>(level.bits))
            .U16(static_cast<std::uint32_t>(count));
    }
    Bytes_t table = levelTable.Bytes();
    if (model.levelKey != 0) ScrambleLevels(table, model.levelKey);
    ByteWriter_t subdivisions;
    for (std::size_t i = 0; i < model.subdivisions.size(); ++i) {
        MapSubdivision_t const& s = model.subdivisions[i];
        // One subdivision takes 36 bytes: six coordinates, the RGN offset, two 16-bit child fields
        // and the content bits.
        for (std::int32_t value : {s.centre.lat, s.centre.lon, s.box.north, s.box.east, s.box.south, s.box.west}) {
            subdivisions.U32(static_cast<std::uint32_t>(value));
        }
        subdivisions.U32(rgnOffsets[i]).U16(static_cast<std::uint32_t>(s.firstChild));
        subdivisions.U16(static_cast<std::uint32_t>(s.children)).U32(contents[i]);
    }
    // Extended records do not name their subdivision; they belong to the last ones in order. The
    // walk back finds where that tail begins, and region bits before a gap are refused, as they
    // would shift the assignment.
    std::size_t firstExtended = model.subdivisions.size();
    while (firstExtended > 0 && model.subdivisions[firstExtended - 1].regionBits) --firstExtended;
    for (std::size_t i = 0; i < firstExtended; ++i) {
        if (model.subdivisions[i].regionBits) throw std::invalid_argument("region bits before the last subdivisions");
    }
    ByteWriter_t extended;
    // Runs one past the end on purpose: the extra record holds the closing run ends and no region
    // bits. It is written even if no subdivision has region bits.
    for (std::size_t i = firstExtended; i <= model.subdivisions.size(); ++i) {
        std::uint32_t const bits = i < model.subdivisions.size() ? *model.subdivisions[i].regionBits : 0;
        extended.U32(runs[i][0]).U32(runs[i][1]).U32(runs[i][2]).U32(bits);
    }
    // The type lists: lines, areas, points, then the extended lines, areas and points.
    std::array<ByteWriter_t, 6> typeLists;
    if (model.typeLists) {
        for (int kind = 0; kind < 6; ++kind) {
            // General entries gather a type over the whole map. Regional ones split it by level
            // and region bit, so one feature may add to several of them.
            std::map<std::uint16_t, std::pair<std::uint32_t, std::uint32_t>> general;  // Levels, subtypes.
            std::map<std::tuple<std::uint16_t, int, int>, std::uint32_t> regional;     // Type, level, bit.
            for (MapSubdivision_t const& s : model.subdivisions) {
                std::vector<std::pair<std::uint16_t, std::uint8_t>> features;
                if (kind == 0)
                    for (MapShape_t const& f : s.lines) features.emplace_back(f.type, 0);
                if (kind == 1)
                    for (MapShape_t const& f : s.areas) features.emplace_back(f.type, 0);
                if (kind == 2) {
                    for (MapPoint_t const& f : s.indexedPoints) features.emplace_back(f.type, 0);
                    for (MapPoint_t const& f : s.points) features.emplace_back(f.type, f.subtype & 0x3F);
                }
                // Here lines come before areas, while the groups in RGN have areas first.
                std::array<std::vector<ExtendedFeature_t> const*, 3> const extendedOf = {
                    &s.extendedLines, &s.extendedAreas, &s.extendedPoints};
                if (kind >= 3) {
                    for (ExtendedFeature_t const& f : *extendedOf[kind - 3]) features.emplace_back(f.type, f.subtype);
                }
                for (auto const& [type, subtype] : features) {
                    // Subtypes share 32 bits, so subtype 33 sets the same bit as subtype 1.
                    std::uint32_t const bit = 1u << (subtype & 31);
                    general[type].first |= 1u << s.level;
                    general[type].second |= bit;
                    if (model.regionInformation && s.regionBits) {
                        for (int b = 0; b < 32; ++b) {
                            // Region bits of 0x2 give one regional entry, for bit 1; region bits
                            // of 0 give none, and the type then shows up in the general entry
                            // alone.
                            if (*s.regionBits >> b & 1) regional[{type, s.level, b}] |= bit;
                        }
                    }
                }
            }
            for (auto const& [type, entry] : general) {
                // Entries take 9 bytes, the record size that the headers below declare. 0xFF in
                // the last byte sets a general entry apart from the region bits 0 to 31.
                typeLists[kind].U16(type).U16(entry.first).U32(entry.second).U8(0xFF);
            }
            for (auto const& [key, subtypes] : regional) {
                auto const& [type, level, bit] = key;
                typeLists[kind].U16(type).U16(1u << level).U32(subtypes).U8(static_cast<std::uint32_t>(bit));
            }
        }
    }
    std::uint32_t const levelsAt = model.treLength;
    std::uint32_t const subdivisionsAt = levelsAt + static_cast<std::uint32_t>(table.size());
    std::uint32_t const extendedAt = subdivisionsAt + static_cast<std::uint32_t>(subdivisions.Size());
    // Advances past each list as it is placed, so it must grow exactly as the lists buffer does.
    std::uint32_t listAt = extendedAt + static_cast<std::uint32_t>(extended.Size());
    SubfileHeader_t tre("TRE", model.treLength);
    // A fixed date also fixes the series field, to 11, whatever the model says.
    if (model.fixedDate)
        tre.Date(2001, 2, 2);
    else
        tre.Date(2005, 3, 4, 5, 6, 7);
    tre.Put(63, model.mapFlags, 4).Put(67, model.dateWord, 2).Put(69, model.fixedDate ? 11 : model.series, 2);
    // The box is kept in units of 256 as a 24-bit two's complement number: -512 becomes 0xFFFFFE.
    // The division rounds towards zero, so an edge off that grid moves slightly.
    tre.Put(21, static_cast<std::uint32_t>(model.box.north / 256) & 0xFFFFFF, 3)
        .Put(24, static_cast<std::uint32_t>(model.box.east / 256) & 0xFFFFFF, 3)
        .Put(27, static_cast<std::uint32_t>(model.box.south / 256) & 0xFFFFFF, 3)
        .Put(30, static_cast<std::uint32_t>(model.box.west / 256) & 0xFFFFFF, 3);
    tre.Put(33, levelsAt, 4).Put(37, static_cast<std::uint32_t>(table.size()), 4);
    tre.Put(41, subdivisionsAt, 4).Put(45, static_cast<std::uint32_t>(subdivisions.Size()), 4);
    tre.Put(116, model.id, 4);
    tre.Put(124, extendedAt, 4).Put(128, static_cast<std::uint32_t>(extended.Size()), 4).Put(132, cExtendedRecord, 2);
    bool const extendedPoints = std::any_of(model.subdivisions.begin(), model.subdivisions.end(),
                                            [](MapSubdivision_t const& s) { return !s.extendedPoints.empty(); });
    // The number of extra bits starts at bit 11, so two extra bits give 0x1000.
    std::uint32_t extendedFlags = static_cast<std::uint32_t>(model.extraBits) << 11;
    if (model.regionInformation) extendedFlags |= 0x400;
    if (extendedPoints && model.walkExtendedPoints) extendedFlags |= 0x4;
    tre.Put(134, extendedFlags, 4);
    Bytes_t lists;
    for (int kind = 0; kind < 3; ++kind) {
        std::size_t const descriptor = kind == 0 ? 74 : kind == 1 ? 88 : 102;
        // The descriptor gets an offset and a record size but keeps size 0, and any point entries
        // that were collected are left out.
        if (kind == 2 && model.emptyPointList) {
            tre.Put(descriptor, listAt, 4).Put(descriptor + 8, 9, 2);
            continue;
        }
        // A list without entries leaves its descriptor all zero.
        if (typeLists[kind].Size() == 0) continue;
        tre.Put(descriptor, listAt, 4).Put(descriptor + 4, static_cast<std::uint32_t>(typeLists[kind].Size()), 4);
        tre.Put(descriptor + 8, 9, 2);
        listAt += static_cast<std::uint32_t>(typeLists[kind].Size());
        lists = lists + typeLists[kind].Bytes();
    }
    // The extended lists lie one after another behind one offset, with their counts.
    if (typeLists[3].Size() + typeLists[4].Size() + typeLists[5].Size() != 0) {
        tre.Put(138, listAt, 4).Put(146, 9, 2);
        for (int kind = 3; kind < 6; ++kind) {
            // With a single offset for three lists, the counts are what locates the second and
            // third: two line entries put the areas 18 bytes further on.
            tre.Put(148 + 2 * static_cast<std::size_t>(kind - 3),
                    static_cast<std::uint32_t>(typeLists[kind].Size() / 9), 2);
            listAt += static_cast<std::uint32_t>(typeLists[kind].Size());
            lists = lists + typeLists[kind].Bytes();
        }
    }
    if (model.levelKey != 0) tre.Put(170, model.levelKey, 4);
    Bytes_t treBytes = tre.Bytes() + table + subdivisions.Bytes() + extended.Bytes() + lists;
    if (treBytes.size() < 202) treBytes.resize(202, 0);

    // LBL: the header, the label texts, the exit roads, the text table and the text lists.
    WrittenMap_t written;
    Bytes_t const& texts = labels.Bytes();
    std::size_t const textUnit = std::size_t{1} << model.textShift;
    ByteWriter_t textTable;
    // Pads the table and returns the position in units, so it must be called right before the text
    // is appended. With a shift of 3 and 13 bytes written, it pads to 16 and returns 2.
    auto const align = [&] {
        textTable.PadTo((textTable.Size() + textUnit - 1) / textUnit * textUnit);
        return static_cast<std::uint32_t>(textTable.Size() >> model.textShift);
    };
    for (auto const& list : model.textEntities) {
        // The number of entities has to fit in the countWidth bytes that follow the width byte.
        if (model.countWidth < 4 && list.size() >> (8 * model.countWidth)) throw std::invalid_argument("entity count");
        written.textReferences.push_back(align());
        textTable.U8(static_cast<std::uint32_t>(model.countWidth - 1))
            .Uint(static_cast<std::uint32_t>(list.size()), model.countWidth);
        for (TextEntity_t const& entity : list) {
            ByteWriter_t body;
            // The kind lies in the low bits, bit 10 marks compression, bits 13 and 14 hold the
            // length width less one, and bit 15 announces the table byte. Kind 3, compressed, with
            // a two-byte length and the table byte gives 0xA403.
            std::uint32_t header =
                entity.kind | (entity.compressed ? 1u << 10 : 0u) | (entity.tableByte ? 0x8000u : 0u);
            if (entity.compressed) header |= static_cast<std::uint32_t>(entity.lengthWidth - 1) << 13;
            body.U16(header);
            // The length is that of the plain text, not of the coded bytes.
            if (entity.compressed) body.Uint(static_cast<std::uint32_t>(entity.text.size()), entity.lengthWidth);
            if (entity.tableByte) body.U8(0);
            if (entity.compressed)
                body.Append(labels.Coded(entity.text));
            else
                body.Text(entity.text);
            // Entities follow each other without alignment; their leading sizes lead from one to
            // the next.
            textTable.Append(Vs(static_cast<std::uint32_t>(body.Size()))).Append(body.Bytes());
        }
    }
    for (auto const& list : model.textLists) {
        std::vector<std::uint32_t> references;
        std::vector<std::uint16_t> sizes;
        for (TextVariant_t const& variant : list) {
            // Variant texts go into the text table now, and the lists that refer to them are built
            // later from the references saved here.
            references.push_back(align());
            Bytes_t const bytes = variant.compressed ? labels.Coded(variant.text) : Bytes(variant.text);
            // A size of 0 stands for a text stored plain.
            sizes.push_back(variant.compressed ? static_cast<std::uint16_t>(bytes.size()) : 0);
            textTable.Append(bytes);
        }
        written.variantReferences.push_back(references);
        written.variantSizes.push_back(sizes);
    }
    ByteWriter_t exitRoads;
    for (auto const& road : model.exitRoads) exitRoads.U24(labels.Offset(road.label)).U24(road.firstExit);
    std::uint32_t const exitRoadsAt = model.lblLength + static_cast<std::uint32_t>(texts.size());
    std::uint32_t const textTableAt = exitRoadsAt + static_cast<std::uint32_t>(exitRoads.Size());
    std::uint32_t const textListsAt = textTableAt + static_cast<std::uint32_t>(textTable.Size());
    // The place tables, after the text lists.
    ByteWriter_t places;
    // Writes the rows into the shared buffer and returns their position within it; the absolute
    // offset is added once placesAt is known. The record size is passed by hand, so it must equal
    // what the write function emits, such as 4 + 1 = 5 bytes for a country.
    auto const placeTable = [&](std::size_t descriptor, auto const& rows, int recordSize, std::uint32_t flags,
                                auto const& write) {
        std::uint32_t const at = static_cast<std::uint32_t>(places.Size());
        for (auto const& row : rows) write(row);
        return std::tuple{descriptor, at, static_cast<std::uint32_t>(places.Size()) - at, recordSize, flags};
    };
    std::vector<std::tuple<std::size_t, std::uint32_t, std::uint32_t, int, std::uint32_t>> tables;
    tables.push_back(placeTable(31, model.countries, 5, 0,
                                [&](MapPlace_t const& p) { places.U32(labels.Offset(p.label)).U8(p.language); }));
    tables.push_back(placeTable(45, model.states, 7, 0, [&](MapPlace_t const& p) {
        places.U32(labels.Offset(p.label)).U8(p.language).U16(p.country);
    }));
    // Without naming points a city shrinks from 11 to 7 bytes, and the top flag bit announces the
    // missing column.
    tables.push_back(placeTable(59, model.cities, model.cityNamingPoints ? 11 : 7,
                                model.cityNamingPoints ? 0u : 0x80000000u, [&](MapPlace_t const& p) {
                                    places.U32(labels.Offset(p.label));
                                    // All ones stand for a city without a naming point.
                                    if (model.cityNamingPoints) places.U32(p.namingPoint.value_or(0xFFFFFFFF));
                                    places.U16(p.region).U8(p.language);
                                }));
    tables.push_back(
        placeTable(114, model.postcodes, 4, 0, [&](std::string const& p) { places.U32(labels.Offset(p)); }));
    ByteWriter_t details;
    std::size_t const detailsUnit = std::size_t{1} << model.detailsShift;
    for (MapDetails_t const& d : model.details) {
        // References count units of the shift, so each record has to start on one.
        details.PadTo((details.Size() + detailsUnit - 1) / detailsUnit * detailsUnit);
        written.detailsReferences.push_back(static_cast<std::uint32_t>(details.Size() >> model.detailsShift));
        details.U32(labels.Offset(d.name)).U32(labels.Offset(d.street)).U32(d.city).U32(d.postcode).U32(d.brand);
        // Three zero-terminated texts follow 24 fixed bytes, so the entry points lie at no fixed
        // offset. Their count has one byte and must stay below 256.
        details.U32(d.exit).Text(d.houseNumber, true).Text(d.trailing, true).Text(d.phone, true);
        details.U8(static_cast<std::uint32_t>(d.entryPoints.size()));
        for (auto const& entry : d.entryPoints) {
            details.U32(static_cast<std::uint32_t>(entry.at.lat))
                .U32(static_cast<std::uint32_t>(entry.at.lon))
                .U32(entry.word);
        }
    }
    ByteWriter_t services;
    for (ExitService_t const& service : model.exitServices) {
        // The LBL header declares 8 bytes for a service, which needs exactly 3 bytes in
        // service.bytes.
        services.U32(labels.Offset(service.label)).Append(service.bytes).U8(service.last ? 1 : 0);
    }
    ByteWriter_t charts;
    for (Bytes_t const& record : model.chartMetadata) charts.Append(record);
    ByteWriter_t finders;
    for (PostcodeFinder_t const& record : model.postcodeFinders) {
        // Relative to the finder section, whose own offset is returned separately.
        written.finderOffsets.push_back(static_cast<std::uint32_t>(finders.Size()));
        finders.Append(FinderRecord(record, model, finderCode));
    }
    // The Japanese address tables and their sort lists.
    JapanTables_t const& japan = model.japan;
    std::array<std::uint16_t, 3> japanSizes{};
    std::array<ByteWriter_t, 2> sortLists;
    // The children of prefectures are cities and those of cities are housing areas, so each call
    // gets the size of the next level down to close its last range.
    Bytes_t const prefectures =
        UpperLevel(japan.prefectures, japan.cities.size(), japan.flags[0], labels, japanSizes[0], sortLists[0]);
    Bytes_t const prefectureCities =
        UpperLevel(japan.cities, japan.areas.size(), japan.flags[1], labels, japanSizes[1], sortLists[1]);
    ByteWriter_t areas;
    for (HousingArea_t const& area : japan.areas) {
        std::size_t const before = areas.Size();
        // A set flag bit leaves its column out, so an area takes between 0 and 12 bytes.
        if (!(japan.flags[2] & 1)) areas.U24(labels.Offset(area.first));
        if (!(japan.flags[2] & 2)) areas.U24(labels.Offset(area.second));
        // Missing numbers become 0, and negative ones keep their low 24 bits: -1 is stored as
        // 0xFFFFFF.
        if (!(japan.flags[2] & 4)) areas.U24(static_cast<std::uint32_t>(area.first24.value_or(0)) & 0xFFFFFF);
        if (!(japan.flags[2] & 8)) areas.U24(static_cast<std::uint32_t>(area.second24.value_or(0)) & 0xFFFFFF);
        japanSizes[2] = static_cast<std::uint16_t>(areas.Size() - before);
    }
    Bytes_t const japanBytes =
        prefectures + prefectureCities + areas.Bytes() + sortLists[0].Bytes() + sortLists[1].Bytes();
    ByteWriter_t textLists;
    for (std::size_t i = 0; i < model.textLists.size(); ++i) {
        auto const& list = model.textLists[i];
        // One compressed variant gives the whole list a size column, as the entries must be
        // equally long. Plain variants then carry a 0 in it.
        bool const sized = std::any_of(list.begin(), list.end(), [](TextVariant_t const& v) { return v.compressed; });
        ByteWriter_t body;
        body.U8(static_cast<std::uint32_t>(list.size())).U16(sized ? 1 : 0);
        for (std::size_t j = 0; j < list.size(); ++j) {
            body.U8(list[j].key)
                .U16(static_cast<std::uint32_t>(list[j].text.size()))
                .U32(written.variantReferences[i][j]);
            if (sized) body.U16(written.variantSizes[i][j]);
        }
        // Counted from the start of LBL, not of the text lists.
        written.textListOffsets.push_back(textListsAt + static_cast<std::uint32_t>(textLists.Size()));
        textLists.Append(Vs(static_cast<std::uint32_t>(body.Size()))).Append(body.Bytes());
    }
    SubfileHeader_t lbl("LBL", model.lblLength);
    lbl.Date(2005, 3, 4);
    lbl.Put(21, model.lblLength, 4).Put(25, static_cast<std::uint32_t>(texts.size()), 4);
    // An exit road takes 6 bytes, two 24-bit fields.
    lbl.Put(128, exitRoadsAt, 4).Put(132, static_cast<std::uint32_t>(exitRoads.Size()), 4).Put(136, 6, 2);
    lbl.Put(156, exitRoadsAt, 4).Put(160, model.exits, 4).Put(164, 1, 2);
    lbl.Put(222, textTableAt, 4).Put(226, static_cast<std::uint32_t>(textTable.Size()), 4);
    lbl.Put(234, static_cast<std::uint32_t>(model.textShift), 1);
    std::uint32_t const placesAt = textListsAt + static_cast<std::uint32_t>(textLists.Size());
    std::uint32_t const detailsAt = placesAt + static_cast<std::uint32_t>(places.Size());
    std::uint32_t const servicesAt = detailsAt + static_cast<std::uint32_t>(details.Size());
    std::uint32_t const chartsAt = servicesAt + static_cast<std::uint32_t>(services.Size());
    std::uint32_t const findersAt = chartsAt + static_cast<std::uint32_t>(charts.Size());
    if (!model.postcodeFinders.empty()) {
        // The low three bits are replaced by the table number, which the RGN part has limited to 1
        // to 7 by now.
        std::uint32_t const flags = (model.finderFlags & ~7u) | static_cast<std::uint32_t>(model.finderTable);
        lbl.Put(334, findersAt, 4).Put(338, static_cast<std::uint32_t>(finders.Size()), 4).Put(342, flags, 4);
    }
    written.finderSection = findersAt;
    std::uint32_t const japanAt = findersAt + static_cast<std::uint32_t>(finders.Size());
    if (!japan.prefectures.empty()) {
        // The sizes and descriptors stand in the order in which japanBytes was joined, since the
        // running offset relies on it.
        std::array<std::size_t, 5> const sizes = {prefectures.size(), prefectureCities.size(), areas.Size(),
                                                  sortLists[0].Size(), sortLists[1].Size()};
        std::array<std::size_t, 5> const descriptors = {236, 250, 264, 346, 360};
        std::uint32_t at = japanAt;
        for (std::size_t i = 0; i < 5; ++i) {
            written.japanTables[i] = at;
            lbl.Put(descriptors[i], at, 4).Put(descriptors[i] + 4, static_cast<std::uint32_t>(sizes[i]), 4);
            // The two sort lists are plain bytes and have neither a record size nor flags.
            if (i < 3) lbl.Put(descriptors[i] + 8, japanSizes[i], 2).Put(descriptors[i] + 10, japan.flags[i], 4);
            at += static_cast<std::uint32_t>(sizes[i]);
        }
    }
    lbl.Put(87, detailsAt, 4).Put(91, static_cast<std::uint32_t>(details.Size()), 4);
    lbl.Put(95, static_cast<std::uint32_t>(model.detailsShift), 1).Put(96, model.detailsFlags, 4);
    lbl.Put(142, servicesAt, 4).Put(146, static_cast<std::uint32_t>(services.Size()), 4).Put(150, 8, 2);
    lbl.Put(208, chartsAt, 4).Put(212, static_cast<std::uint32_t>(charts.Size()), 4);
    // One record size serves the whole table, so the chart records must be as long as the first.
    lbl.Put(216, model.chartMetadata.empty() ? 0 : static_cast<std::uint32_t>(model.chartMetadata[0].size()), 2);
    for (auto const& [descriptor, at, size, recordSize, flags] : tables) {
        lbl.Put(descriptor, placesAt + at, 4).Put(descriptor + 4, size, 4);
        lbl.Put(descriptor + 8, static_cast<std::uint32_t>(recordSize), 2).Put(descriptor + 10, flags, 4);
    }
    lbl.Put(29, static_cast<std::uint32_t>(model.labelShift), 1)
        .Put(30, static_cast<std::uint32_t>(model.labelCoding), 1);
    lbl.Put(170, model.codePage, 2);
    // Offsets were relative to the RGN data until now.
    for (auto const& [offset, size] : recordsInData) written.records.emplace_back(dataAt + offset, size);
    written.subfiles[".TRE"] = treBytes;
    written.subfiles[".RGN"] = rgnBytes;
    written.subfiles[".LBL"] = lbl.Bytes() + texts + exitRoads.Bytes() + textTable.Bytes() + textLists.Bytes() +
                               places.Bytes() + details.Bytes() + services.Bytes() + charts.Bytes() + finders.Bytes() +
                               japanBytes;
    written.labels = labels.Offsets();
    return written;
}

namespace {

// A shape of `count` points inside the box, on the level's grid from its first point.
MapShape_t SeededShape(std::mt19937& random, Box_t const& box, int bits, std::uint8_t type, int index) {
    // The grid step of the level: 256 at 24 bits.
    std::int32_t const unit = bits >= 32 ? 1 : std::int32_t{1} << (32 - bits);
    // Stays in the lowest quarter of the range. Later points move north and east by less than half
    // the box in total, so the whole shape stays inside. The unsigned difference copes with boxes
    // wider than a signed number can hold.
    auto const within = [&](std::int32_t low, std::int32_t high) {
        std::uint32_t const span = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(low) + random() % (span / 4 + 1));
    };
    MapShape_t shape;
    shape.type = type;
    // Each draw moves the generator on, so adding, removing or reordering a call changes all that
    // follows for the same seed.
    shape.oneWay = random() % 3 == 0;
    // Seven names are shared among the shapes, so labels repeat.
    if (random() % 4 != 0) shape.label = "Shape " + std::to_string(index % 7);
    // Braces fix the order of the two draws, latitude first; function arguments would leave it
    // open.
    Point_t point{within(box.south, box.north), within(box.west, box.east)};
    shape.points.push_back(point);
    int const count = 1 + static_cast<int>(random() % 12);
    std::uint32_t const latSteps = (static_cast<std::uint32_t>(box.north) - static_cast<std::uint32_t>(box.south)) /
                                   static_cast<std::uint32_t>(unit) / 2 / static_cast<std::uint32_t>(count + 1);
    std::uint32_t const lonSteps = (static_cast<std::uint32_t>(box.east) - static_cast<std::uint32_t>(box.west)) /
                                   static_cast<std::uint32_t>(unit) / 2 / static_cast<std::uint32_t>(count + 1);
    // A count of 1 skips the loop and leaves a single point. A step may be 0 both ways, which
    // repeats a point.
    for (int i = 1; i < count; ++i) {
        point.lat += static_cast<std::int32_t>(random() % (latSteps + 1)) * unit;
        point.lon += static_cast<std::int32_t>(random() % (lonSteps + 1)) * unit;
        shape.points.push_back(point);
    }
    return shape;
}

}  // namespace

// The bits add up to 53 with a narrow section number, which fills 7 bytes, and to 57 with a wide
// one, which takes 8.
Bytes_t LandSurveyPayload(LandSurvey_t const& survey, bool wideSection) {
    LsbBitWriter_t bits;
    bits.Put(survey.reference, 16);
    bits.Put(static_cast<std::uint32_t>(survey.meridian), 7);
    for (auto const& [direction, fraction, number] :
         {std::tuple{survey.townshipDirection, survey.townshipFraction, survey.township},
          std::tuple{survey.rangeDirection, survey.rangeFraction, survey.range}}) {
        bits.Put(static_cast<std::uint32_t>(direction), 1);
        bits.Put(static_cast<std::uint32_t>(fraction), 2);
        bits.Put(static_cast<std::uint32_t>(number), 9);
    }
    bits.Put(static_cast<std::uint32_t>(survey.section), wideSection ? 10 : 6);
    bits.PadToByte();
    return bits.Bytes();
}

// Both counts come first, one byte each, then the records, sectors before flashes. The fixed size
// of 8 lets the counts alone give the layout.
Bytes_t LightPayload(std::vector<Bytes_t> const& sectors, std::vector<Bytes_t> const& flashes) {
    ByteWriter_t out;
    out.U8(static_cast<std::uint32_t>(sectors.size())).U8(static_cast<std::uint32_t>(flashes.size()));
    for (auto const* records : {&sectors, &flashes}) {
        for (Bytes_t const& record : *records) {
            if (record.size() != 8) throw std::invalid_argument("a light record of another size");
            out.Append(record);
        }
    }
    return out.Bytes();
}

Bytes_t AliasBlock(int language, std::vector<AliasEntry_t> const& entries) {
    ByteWriter_t out;
    // Bit 6 tells whether entries follow, so the language must stay below 64.
    out.U8(static_cast<std::uint32_t>(language) | (entries.empty() ? 0u : 0x40u));
    for (AliasEntry_t const& e : entries) {
        // The label keeps 22 bits; kind starts at bit 22 and language at bit 24, which leaves them
        // 2 and 6 bits before the flags. The end mark comes from the entry itself, so the caller
        // must set it on the final one.
        out.U32((e.label & 0x3FFFFF) | static_cast<std::uint32_t>(e.kind) << 22 |
                static_cast<std::uint32_t>(e.language) << 24 | (e.typed ? 1u << 30 : 0u) | (e.last ? 1u << 31 : 0u));
    }
    return out.Bytes();
}

// Builds a tree of 1 + 4 + 16 = 21 subdivisions over three levels, each with random lines, areas
// and points.
MapModel_t GridModel(std::uint32_t seed, int shapesPerSubdivision) {
    std::mt19937 random(seed);
    MapModel_t model;
    model.levels = {{3, 18, false}, {2, 20, true}, {0, 24, false}};
    model.extraBits = 2;
    model.typeLists = model.regionInformation = true;
    Box_t const whole = model.box;
    // Bit 0 of q picks the northern half and bit 1 the eastern one, so 0 is the south-west quarter
    // and 3 the north-east.
    auto const quarter = [](Box_t const& box, int q) {
        std::int32_t const midLat = box.south + (box.north - box.south) / 2;
        std::int32_t const midLon = box.west + (box.east - box.west) / 2;
        Box_t part = box;
        if (q & 1)
            part.south = midLat;
        else
            part.north = midLat;
        if (q & 2)
            part.west = midLon;
        else
            part.east = midLon;
        return part;
    };
    auto const add = [&](int level, Box_t const& box, int firstChild, int children) {
        MapSubdivision_t s;
        s.level = level;
        s.box = box;
        s.centre = {box.south + (box.north - box.south) / 2, box.west + (box.east - box.west) / 2};
        s.firstChild = firstChild;
        s.children = children;
        int const bits = LevelOf(model, s).bits;
        // Taken before the subdivision is stored, so it equals its place in the list and varies
        // the shape labels.
        int const index = static_cast<int>(model.subdivisions.size());
        for (int i = 0; i < shapesPerSubdivision; ++i) {
            auto const lineType = static_cast<std::uint8_t>(1 + random() % 6);
            s.lines.push_back(SeededShape(random, box, bits, lineType, index + i));
            auto const areaType = static_cast<std::uint8_t>(0x40 + random() % 5);
            s.areas.push_back(SeededShape(random, box, bits, areaType, index + 2 * i));
        }
        std::int32_t const unit = std::int32_t{1} << (32 - bits);
        auto const seededPoint = [&](bool indexed) {
            MapPoint_t point;
            point.type = static_cast<std::uint8_t>(0x20 + random() % 16);
            if (!indexed && random() % 2) point.subtype = static_cast<std::uint8_t>(random() % 64);
            point.subtypeByte = !indexed && random() % 4 == 0;
            if (random() % 3) point.label = "Point " + std::to_string(random() % 9);
            // Details are given only to points without a label, since both share one field of the
            // record. The bound of 0x400000 matches its 22 bits.
            if (!indexed && point.label.empty() && random() % 2) point.details = random() % 0x400000;
            auto const diff = [&](std::int32_t low, std::int32_t high, std::int32_t centre) {
                std::int64_t const below = (std::int64_t{centre} - low) / unit,
                                   above = (std::int64_t{high} - centre) / unit;
                // Limits the difference both to 16 bits and to the box. With edges 1000 to either
                // side of the centre and a unit of 256, it lies between -3 and 3, so the point
                // stays inside.
                std::int64_t const lo = std::max<std::int64_t>(-32768, -below),
                                   hi = std::min<std::int64_t>(32767, above);
                return static_cast<std::int16_t>(
                    lo + static_cast<std::int64_t>(random() % static_cast<std::uint32_t>(hi - lo + 1)));
            };
            point.latDiff = diff(box.south, box.north, s.centre.lat);
            point.lonDiff = diff(box.west, box.east, s.centre.lon);
            if (level == 0) {
                // Values from -3 to 3 fit the three bits that two extra bits and a sign take.
                point.refinement = {static_cast<std::int32_t>(random() % 7) - 3,
                                    static_cast<std::int32_t>(random() % 7) - 3};
            }
            return point;
        };
        // The count is drawn once, in the loop's first clause, not again on each turn.
        for (int i = static_cast<int>(random() % 4); i > 0; --i) s.indexedPoints.push_back(seededPoint(true));
        for (int i = static_cast<int>(random() % 5); i > 0; --i) s.points.push_back(seededPoint(false));
        model.subdivisions.push_back(s);
    };
    add(3, whole, 2, 4);
    // Child numbers count from 1: the root is 1, its quarters 2 to 5, and their children start at
    // 6. Quarter 1 thus has children 10 to 13. The order of the add calls has to match these
    // numbers.
    for (int q = 0; q < 4; ++q) add(2, quarter(whole, q), 6 + 4 * q, 4);
    for (int q = 0; q < 4; ++q) {
        for (int r = 0; r < 4; ++r) {
            add(0, quarter(quarter(whole, q), r), 0, 0);
            // The lowest level comes last in the list, as WriteMap demands of subdivisions with
            // region bits. The size already includes the new subdivision, so the first of them,
            // number 6, gets bit 2.
            model.subdivisions.back().regionBits = 1u << (model.subdivisions.size() % 4);
        }
    }
    return model;
}

MapModel_t PlacesModel() {
    MapModel_t model = GridModel(7, 1);
    // Long enough for the highest LBL field that WriteMap fills, which ends at offset 367; a
    // shorter header would have it cut off.
    model.lblLength = 374;
    model.exitRoads = {{"A1", 0}, {"M25", 2}};
    model.exits = 4;
    model.exitServices = {{"FUEL", {1, 2, 3}, false}, {"FOOD", {4, 5, 6}, true}, {"LODGING", {7, 8, 9}, true}};
    model.textEntities = {{{1, "FERRY TO THE ISLAND"}, {3, "Short", true}}, {{5, "Odd", false, 2, true}}};
    // Both records have 12 bytes, as the table stores one record size.
    model.chartMetadata = {Bytes_t(12, 1), Bytes_t(12, 2)};
    return model;
}

// Passes over subdivisions without region bits, for which WriteMap would throw. Call it on a model
// whose region bits are already set.
void AddExtendedFeatures(MapModel_t& model, std::uint32_t seed) {
    std::mt19937 random(seed);
    for (MapSubdivision_t& s : model.subdivisions) {
        if (!s.regionBits) continue;
        int const bits = LevelOf(model, s).bits;
        auto const feature = [&](std::uint16_t firstType, int types) {
            // The shape is used for its label and points only; its type of 0 is replaced by a
            // drawn one.
            MapShape_t const shape = SeededShape(random, s.box, bits, 0, static_cast<int>(random() % 5));
            ExtendedFeature_t f;
            f.type = static_cast<std::uint16_t>(firstType + random() % static_cast<std::uint32_t>(types));
            f.subtype = static_cast<std::uint8_t>(random() % 3 == 0 ? random() % 32 : 0);
            f.label = shape.label;
            f.points = shape.points;
            return f;
        };
        for (int i = static_cast<int>(random() % 3); i > 0; --i) s.extendedAreas.push_back(feature(0x301, 4));
        for (int i = static_cast<int>(random() % 3); i > 0; --i) s.extendedLines.push_back(feature(0x201, 4));
        for (int i = static_cast<int>(random() % 4); i > 0; --i) {
            ExtendedFeature_t point = feature(0x110, 6);
            // A point record takes exactly one position, so the rest of the shape is dropped.
            point.points.resize(1);
            s.extendedPoints.push_back(point);
        }
    }
}

JapanTables_t SampleJapanTables() {
    JapanTables_t japan;
    // Children count from 1. The first prefecture holds cities 1 to 3, the second shares the range
    // of record 1, and the third holds 4 and 5. Each sort list has as many entries as its range.
    japan.prefectures = {
        {"Osaka", "o-saka", 1, {}, {2, 1, 0}}, {"Kyoto", "kyo-to", 0, 1}, {"Nara", "na-ra", 4, {}, {1, 0}}};
    // The last range is closed by the number of areas: the fifth city starts at 7, so it holds
    // areas 7 and 8.
    japan.cities = {{"Sakai", "a-sakai", 1, {}, {1, 0}},
                    {"Minoh", "b-minoh", 3, {}, {0}},
                    {"Ikeda", "c-ikeda", 4, {}, {1, 0}},
                    {"Ikoma", "d-ikoma", 6, {}, {0}},
                    {"Gose", "e-gose", 7, {}, {1, 0}}};
    for (int i = 1; i <= 8; ++i) {
        japan.areas.push_back(
            {"Cho " + std::string(1, static_cast<char>('J' - i)), "area " + std::to_string(i), i * 100, -i});
    }
    return japan;
}

}  // namespace test
