/*
 * Turns a road network model into the bytes of a NET subfile, plus the routing records and block
 * table that go with it. NetOf builds one link record per model link, and AddAddresses then fills
 * those same records by index and adds the sorted street index. WriteNet lays the records out in
 * two passes, because a record may name another record's id, and returns the ids and file
 * positions along with the bytes. LinkBlockTable takes such ids, one per link in model order. The
 * Huffman code given to NetOf should come from ShapeCodeOf at the same resolution, since it is
 * built from just the deltas counted there.
 */
#include "Test_NetWriter.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "Test_MapBytes.h"
#include "Test_MapFiles.h"
#include "Test_NodWriter.h"

namespace test {
namespace {

constexpr std::uint32_t cLastLabel = 0x800000;
// Bit 22 of a label word depends on the layout: ClassicRecord sets it when a second 24-bit id
// follows the label, Format2Record sets it for a local name. The id itself keeps the low 22 bits
// in both.
constexpr std::uint32_t cNetIdFollows = 0x400000;
constexpr std::uint32_t cLocal = 0x400000;

// The bytes just before a classic record, in file order: languages, direction bytes, extension, auxiliary flags.
Bytes_t ClassicPrefix(ClassicLink_t const& link) {
    ByteWriter_t prefix;
    if (link.extension) {
        if (link.languageWidth != 0) {
            LsbBitWriter_t languages;
            // languageWidth counts pairs of bits here, so a width of 1 stores each language in 2
            // bits. Format2Record takes the field as plain bits instead.
            for (std::uint8_t language : link.languages) languages.Put(language, 2 * link.languageWidth);
            prefix.Append(languages.Bytes());
        }
        // Two directions share a byte, the earlier one in the low nibble, and a missing one reads
        // as 0. Three directions 1, 2, 3 give the bytes 0x21 and 0x03; one or two directions give
        // a single byte.
        if (!link.directions.empty()) {
            auto const pair = [&](std::size_t i) {
                auto const at = [&](std::size_t k) {
                    return k < link.directions.size() ? link.directions[k] & 15u : 0u;
                };
                return at(i) | at(i + 1) << 4;
            };
            prefix.U8(pair(0));
            if (link.directions.size() > 2) prefix.U8(pair(2));
        }
        // The byte that says which extension parts exist stands after those parts, nearer the
        // record. With directions, a first route and a languageWidth of 2 it is 1 | 2 | 2 << 2 =
        // 0x0B.
        prefix.U8((link.directions.empty() ? 0u : 1u) | (link.firstRoute ? 2u : 0u) |
                  static_cast<std::uint32_t>(link.languageWidth) << 2);
    }
    if (link.auxFlags) prefix.U8(*link.auxFlags);
    return prefix.Bytes();
}

// Writes the part of a classic link that starts on the aligned position: labels, flags, length,
// line counts, line ids, address, routing reference, continuation. The flags byte announces the
// optional parts, so the order here and the bits there must change together. `ids` holds the link
// ids by record index and is used just for the continuation.
Bytes_t ClassicRecord(ClassicLink_t const& link, std::vector<std::uint32_t> const& ids) {
    ByteWriter_t out;
    for (std::size_t i = 0; i < link.labels.size(); ++i) {
        NetLabel_t const& label = link.labels[i];
        bool const last = link.lastMark && i + 1 == link.labels.size();
        out.U24((label.id & 0x3FFFFF) | (label.netId ? cNetIdFollows : 0) | (last ? cLastLabel : 0));
        if (label.netId) out.U24(*label.netId);
    }
    // Bit 2 is inverted: it is set when there are no auxiliary flags, while ClassicPrefix writes
    // that byte when they are present.
    std::uint32_t const flags = (link.wideCounts ? 1u : 0u) | (link.thirdRoute ? 2u : 0u) | (link.auxFlags ? 0u : 4u) |
                                (link.secondRoute ? 8u : 0u) | (link.address ? 0x10u : 0u) | (link.side ? 0x20u : 0u) |
                                (link.routing ? 0x40u : 0u) | (link.extension ? 0x80u : 0u);
    out.U8(flags).U24(link.length);
    std::vector<std::uint32_t> counts = link.counts;
    // Explicit counts replace the real list sizes, so a record can state counts that differ from
    // the line ids written after them.
    if (counts.empty()) {
        for (auto const& lines : link.lines) counts.push_back(static_cast<std::uint32_t>(lines.size()));
    }
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // The top bit of the last count ends the list, which leaves 7 bits for a narrow count and
        // 15 for a wide one. Without endMark the list has no terminator.
        bool const last = link.endMark && i + 1 == counts.size();
        if (link.wideCounts) {
            out.U16(counts[i] | (last ? 0x8000u : 0u));
        } else {
            out.U8(counts[i] | (last ? 0x80u : 0u));
        }
    }
    for (auto const& lines : link.lines) {
        for (std::uint32_t id : lines) out.U24(id);
    }
    out.Append(link.addressBytes);
    if (link.routing) {
        RoutingRef_t const& routing = *link.routing;
        // One byte holds three fields: the width code in bits 0-1, form in bits 2-4 and further in
        // bits 5-7. A width code of 0 means no offset follows; otherwise the offset takes one byte
        // more than the code, so code 2 gives 3 bytes.
        out.U8(routing.widthCode | (routing.form & 7u) << 2 | (routing.further & 7u) << 5);
        if (routing.widthCode != 0) out.Uint(routing.offset, routing.widthCode + 1);
    }
    out.Append(link.addressTail);
    if (link.continuationRecord) out.U24(ids.at(*link.continuationRecord));
    return out.Bytes();
}

// A format-2 record: a bit stream, least significant bit first, each group from a byte boundary.
Bytes_t Format2Record(Format2Link_t link, std::vector<std::uint32_t> const& ids) {
    // The link is taken by value so that the record index can be replaced by the target's id here.
    // This must precede the test for the second flags byte, which looks at `continuation`.
    if (link.continuationRecord) link.continuation = ids.at(*link.continuationRecord);
    LsbBitWriter_t out;
    // Writes a byte block on a byte boundary, preceded by its length as encoded by Vs.
    auto const block = [&](Bytes_t const& bytes) {
        out.PadToByte();
        for (std::uint8_t byte : Vs(static_cast<std::uint32_t>(bytes.size())) + bytes) out.Put(byte, 8);
    };
    // The second flags byte exists if at least one part it describes does, or if secondFlags
    // forces it. Bit 5 of the first byte announces it, and without it the record ends after the
    // address.
    bool const second = link.secondFlags || !link.directions.empty() || link.languageWidth != 0 || link.continuation ||
                        link.destinations1 || link.destinations2 || link.guidanceKind != 0;
    out.Put((link.labels.empty() ? 0u : 1u) | (link.address ? 2u : 0u) | (link.formFlag ? 4u : 0u) |
                (link.firstRoute ? 8u : 0u) | (link.side ? 0x10u : 0u) | (second ? 0x20u : 0u),
            8);
    for (std::size_t i = 0; i < link.labels.size(); ++i) {
        bool const last = link.lastMark && i + 1 == link.labels.size();
        out.Put((link.labels[i].id & 0x3FFFFF) | (link.labels[i].local ? cLocal : 0) | (last ? cLastLabel : 0), 24);
    }
    if (link.address) block(*link.address);
    if (!second) return out.Bytes();
    out.PadToByte();
    // The language width is stored halved in bits 1-2, so 2 becomes 1 and 4 becomes 2. The
    // guidance kind takes the top two bits, which limits it to 0-3.
    out.Put((link.directions.empty() ? 0u : 1u) | static_cast<std::uint32_t>(link.languageWidth / 2) << 1 |
                (link.continuation ? 8u : 0u) | (link.destinations1 ? 0x10u : 0u) | (link.destinations2 ? 0x20u : 0u) |
                static_cast<std::uint32_t>(link.guidanceKind) << 6,
            8);
    for (std::uint8_t direction : link.directions) out.Put(direction, 4);
    out.PadToByte();
    for (std::uint8_t language : link.languages) out.Put(language, link.languageWidth);
    // Each bit group is padded so the next starts on a byte. An odd number of 4-bit directions,
    // for instance, would otherwise shift the fields behind it by half a byte.
    out.PadToByte();
    if (link.continuation) out.Put(*link.continuation, 24);
    if (link.destinations1) block(*link.destinations1);
    if (link.destinations2) block(*link.destinations2);
    out.PadToByte();
    for (std::uint8_t byte : link.guidance) out.Put(byte, 8);
    out.PadToByte();
    return out.Bytes();
}

}  // namespace

// Places the link section right after the header, then the streets, then the block table. A file
// holds a single layout, so the index of a link id is also the index of its record. Streets and
// block table come after the links, so filling them in later does not change any id.
WrittenNet_t WriteNet(NetFile_t const& net) {
    if (!net.classic.empty() && !net.format2.empty()) throw std::invalid_argument("one layout per file");
    bool const format2 = !net.format2.empty();
    std::uint32_t const sectionAt = net.headerLength;
    std::uint32_t const unit = 1u << net.shift;
    ByteWriter_t section;
    WrittenNet_t written;
    auto const place = [&](Bytes_t const& before, Bytes_t const& record) {
        // It is the record, not its prefix, that must sit on a multiple of the unit, because the
        // id is the offset shifted right. With shift 2, a section of 5 bytes and a prefix of 2,
        // `at` is (5 + 2 + 3) / 4 * 4 = 8: the prefix goes to 6, the record to 8, and the id is 2.
        std::size_t at = (section.Size() + before.size() + unit - 1) / unit * unit;
        section.PadTo(at - before.size()).Append(before).Append(record);
        written.linkIds.push_back(static_cast<std::uint32_t>(at >> net.shift));
        written.recordAt.push_back(static_cast<std::uint32_t>(sectionAt + at));
    };
    // Records naming other records are sized alike whatever ids they name: a first layout gives every id.
    std::vector<std::uint32_t> ids(net.classic.size() + net.format2.size(), 0);
    // The first round runs with zero ids and serves to find the positions; the second writes the
    // real ids into an identical layout. This holds as long as an id takes a fixed 24 bits in a
    // record.
    for (int round = 0; round < 2; ++round) {
        section = {};
        written = {};
        for (ClassicLink_t const& link : net.classic) place(ClassicPrefix(link), ClassicRecord(link, ids));
        for (Format2Link_t const& link : net.format2) place(link.before, Format2Record(link, ids));
        ids = written.linkIds;
    }
    std::uint32_t linkBits = net.linkBits;
    if (linkBits == 0) {
        // Enough bits for the section size in units, and so for every link id, as no record starts
        // beyond the end. A section of 40 bytes with shift 2 gives 10, which needs 4 bits; an
        // empty section still gets 1 bit.
        for (std::uint64_t v = section.Size() >> net.shift; v != 0; v >>= 1) ++linkBits;
        linkBits = std::max<std::uint32_t>(linkBits, 1);
    }

    auto const streetsAt = static_cast<std::uint32_t>(sectionAt + section.Size());
    Bytes_t streets;
    if (net.packedStreets) {
        LsbBitWriter_t packed;
        for (StreetEntry_t const& entry : net.streets) {
            std::size_t const start = packed.Bits();
            packed.Put(entry.label, 2);
            packed.Put(written.linkIds.at(entry.link), static_cast<int>(linkBits));
            packed.Put(entry.postcode, static_cast<int>(net.postcodeBits));
            packed.Put(entry.city, static_cast<int>(net.cityBits));
            std::size_t const size =
                net.streetRecordSize != 0 ? net.streetRecordSize : 2 + linkBits + net.postcodeBits + net.cityBits;
            while (packed.Bits() < start + size) packed.Put(0, 1);
        }
        streets = packed.Bytes();
    } else {
        ByteWriter_t plain;
        for (StreetEntry_t const& entry : net.streets) {
            std::size_t const start = plain.Size();
            // In the plain form the label number sits in the top two bits above a 22-bit link id,
            // and streetRecordSize counts bytes.
            plain.U24((written.linkIds.at(entry.link) & 0x3FFFFF) | entry.label << 22);
            plain.PadTo(start + net.streetRecordSize);
        }
        streets = plain.Bytes();
    }
    auto const blocksAt = static_cast<std::uint32_t>(streetsAt + streets.size());
    ByteWriter_t blocks;
    for (std::uint32_t value : net.blockTable) {
        std::size_t const start = blocks.Size();
        blocks.Uint(value, net.blockWidth);
        blocks.PadTo(start + net.blockRecordSize);
    }

    SubfileHeader_t header("NET", net.headerLength);
    header.Date(2006, 5, 6);
    auto const sectionSize = static_cast<std::uint32_t>(section.Size());
    // The link section's offset, size and shift go to header positions that depend on the layout,
    // while the flags at 55 are written for both.
    header.Put(format2 ? 67 : 21, sectionAt, 4)
        .Put(format2 ? 71 : 25, sectionSize, 4)
        .Put(format2 ? 75 : 29, net.shift, 1);
    auto const streetSize = static_cast<std::uint32_t>(streets.size());
    if (net.packedStreets) {
        // This must be the same sum that spaced the entries above, or a reader would step through
        // the packed streets at the wrong interval.
        std::uint32_t const size =
            net.streetRecordSize != 0 ? net.streetRecordSize : 2 + linkBits + net.postcodeBits + net.cityBits;
        header.Put(76, streetsAt, 4).Put(80, streetSize, 4).Put(84, size, 2);
    } else {
        header.Put(39, streetsAt, 4).Put(43, streetSize, 4).Put(47, net.streetRecordSize, 2);
    }
    if (net.addressByte) header.Put(53, 1, 1).Put(54, *net.addressByte, 1);
    header.Put(55, net.flags, 4);
    if (!net.blockTable.empty()) {
        header.Put(86, blocksAt, 4).Put(90, static_cast<std::uint32_t>(blocks.Size()), 4);
        header.Put(94, net.blockRecordSize, 2).Put(96, static_cast<std::uint32_t>(net.blockWidth - 1), 4);
    }
    written.bytes = header.Bytes() + section.Bytes() + streets + blocks.Bytes();
    return written;
}

}  // namespace test

namespace test {
namespace {

// A coordinate on the grid of `resolution` bits, rounded to the nearest step.
std::int64_t Steps(std::int32_t value, int resolution) {
    // The resolution must stay below 32, because the rounding term shifts by one less than this.
    // At 24 bits the shift is 8 and half a step is 128, so 300 becomes 428 >> 8 = 1 and 384
    // becomes 2. Halves go upward, also for negative values: -384 gives -1. The 64-bit sum cannot
    // overflow near the ends of the range.
    int const shift = 32 - resolution;
    return (std::int64_t{value} + (std::int64_t{1} << (shift - 1))) >> shift;
}

}  // namespace

// Collects the shape points of all segments of a link into one record, or returns no record if
// there are none. Each segment starts afresh from its own node, and its last shape point has the
// node bit set.
LinkShapeData_t ShapeDataOf(NetworkModel_t const& model, std::uint32_t link, int resolution) {
    NetLink_t const& l = model.links.at(link);
    LinkShapeData_t data;
    // Shape points that are number nodes carry a marker.
    ShapeRecord_t record{.markers = l.address.has_value(), .nodeBits = true};
    std::vector<std::size_t> const marked = l.NumberNodes();
    std::size_t at = 0;  // Of the current node among the link's points.
    // The step adds the node and its shape points, and runs even when a segment is skipped for
    // having no shape. With shapes of 2 and 1 points the nodes lie at 0, 3 and 5.
    for (std::size_t k = 0; k + 1 < l.nodes.size(); at += 1 + (k < l.shapes.size() ? l.shapes[k].size() : 0), ++k) {
        if (k >= l.shapes.size() || l.shapes[k].empty()) continue;
        Point_t previous = model.nodes[l.nodes[k]].at;
        for (std::size_t j = 0; j < l.shapes[k].size(); ++j) {
            Point_t const& point = l.shapes[k][j];
            // Both ends are rounded before subtracting, so the deltas add up to the rounded
            // position and rounding errors do not pile up along the segment.
            record.points.push_back(
                {.dx = static_cast<std::int32_t>(Steps(point.lon, resolution) - Steps(previous.lon, resolution)),
                 .dy = static_cast<std::int32_t>(Steps(point.lat, resolution) - Steps(previous.lat, resolution)),
                 .marker = std::binary_search(marked.begin(), marked.end(), at + 1 + j),
                 .node = j + 1 == l.shapes[k].size()});
            previous = point;
        }
    }
    if (!record.points.empty()) data.records.push_back(record);
    return data;
}

HuffmanCode_t ShapeCodeOf(NetworkModel_t const& model, int resolution) {
    // Zero starts with a count of 1, so the code has a symbol even when no link has shape points.
    std::map<std::uint32_t, std::uint64_t> frequencies{{0, 1}};
    for (std::uint32_t i = 0; i < model.links.size(); ++i) {
        for (ShapeRecord_t const& record : ShapeDataOf(model, i, resolution).records) {
            for (ShapePoint_t const& point : record.points) {
                for (std::int32_t delta : {point.dx, point.dy})
                    ++frequencies[static_cast<std::uint32_t>(std::abs(delta))];
            }
        }
    }
    return HuffmanCode_t::FromFrequencies(frequencies, 4);
}

namespace {

bool HasAddresses(NetworkModel_t const& model) {
    return std::any_of(model.links.begin(), model.links.end(),
                       [](NetLink_t const& l) { return l.address.has_value(); });
}

// The address block of each link in the map's encoding, and the sorted road index.
void AddAddresses(NetworkModel_t const& model, int format, std::map<std::string, std::uint32_t> const& labels,
                  NetFile_t* net) {
    AddressTables_t const tables{static_cast<std::uint32_t>(model.cities.size()),
                                 static_cast<std::uint32_t>(model.postcodes.size()), model.houseNumberWidth};
    net->addressByte = static_cast<std::uint8_t>(model.houseNumberWidth - 5);
    struct Street_t {
        std::string body, whole;
        std::uint32_t link, city, postcode;
    };
    std::vector<Street_t> streets;
    for (std::uint32_t i = 0; i < model.links.size(); ++i) {
        NetLink_t const& l = model.links[i];
        std::int32_t city = -1, postcode = -1;
        if (l.address && format == 2) {
            Format2Address_t const a = Format2AddressBytes(*l.address, tables, 1);
            // Relies on NetOf having already pushed one record for each link, in model order.
            Format2Link_t& record = net->format2[i];
            record.address = a.block;
            record.side = l.address->side;
            record.continuationRecord = l.address->continuation;
            city = a.city, postcode = a.postcode;
        } else if (l.address) {
            Format1Address_t const a = Format1AddressBytes(*l.address, tables, 1);
            ClassicLink_t& record = net->classic[i];
            record.address = true;
            record.side = l.address->side;
            record.addressBytes = a.lead;
            if (a.routingBits != 0) {
                // The extra address bits live in the routing byte, so a link without a routing
                // reference gets one with width code 0, which writes that byte and no offset.
                if (!record.routing) record.routing = RoutingRef_t{.widthCode = 0};
                record.routing->further = a.routingBits;
            }
            record.addressTail = a.tail;
            record.continuationRecord = l.address->continuation;
            // Setting this also adds the auxiliary byte to the prefix and clears bit 2 of the
            // record's flags.
            record.auxFlags = static_cast<std::uint8_t>(a.maskNibble << 4 | (l.address->continuation ? 8u : 0u));
        }
        // A link whose name has no label stays out of the street index but keeps its address. A
        // link with a label and no address is listed with city and postcode 0.
        if (labels.count(l.name) == 0) continue;
        streets.push_back({StreetBody(l.name), l.name, i, city == -1 ? 0u : static_cast<std::uint32_t>(city),
                           postcode == -1 ? 0u : static_cast<std::uint32_t>(postcode)});
    }
    // Sorted by the body that StreetBody gives, with the whole name deciding ties. Being stable,
    // the sort leaves links of the same name in model order.
    std::stable_sort(streets.begin(), streets.end(), [](Street_t const& a, Street_t const& b) {
        return a.body != b.body ? a.body < b.body : a.whole < b.whole;
    });
    for (Street_t const& s : streets) net->streets.push_back({0, s.link, s.city, s.postcode});
    if (format == 2) {
        net->packedStreets = true;
        // Zero here and in streetRecordSize makes WriteNet work out the width, as the link ids are
        // not known yet.
        net->linkBits = 0;
        // The width must hold the count itself, not just count - 1: 7 cities need 3 bits and 8
        // need 4. An empty table takes no bits.
        auto const bits = [](std::size_t count) {
            std::uint32_t n = 0;
            for (; count != 0; count >>= 1) ++n;
            return n;
        };
        net->postcodeBits = bits(model.postcodes.size());
        net->cityBits = bits(model.cities.size());
        net->streetRecordSize = 0;
    }
}

}  // namespace

// Builds the records for WriteNet. Format 2 stores the coded shape in front of each link, whereas
// the classic layout stores a length and a line reference. The street index is added only if at
// least one link has an address.
NetFile_t NetOf(NetworkModel_t const& model, int format, std::map<std::string, std::uint32_t> const& labels,
                HuffmanCode_t const& code, int resolution) {
    NetFile_t net;
    for (std::uint32_t i = 0; i < model.links.size(); ++i) {
        NetLink_t const& link = model.links[i];
        auto const found = labels.find(link.name);
        // An unknown name and an unlabelled link both get label id 0.
        NetLabel_t const label{.id = found == labels.end() || link.unlabelled ? 0u : found->second,
                               .local = link.localName};
        if (format == 2) {
            Format2Link_t record{.labels = {label}, .before = LinkShapeBytes(ShapeDataOf(model, i, resolution), code)};
            record.destinations1 = link.destinations1;
            record.destinations2 = link.destinations2;
            record.guidanceKind = link.guidance.kind;
            record.guidance = GuidanceBytes(link.guidance);
            net.format2.push_back(record);
            continue;
        }
        std::vector<Point_t> const points = link.Points(model.nodes);
        double length = 0;
        for (std::size_t j = 1; j < points.size(); ++j) length += FlatUnits(points[j - 1], points[j]);
        // The low byte of the line reference holds the link's number counted from 1. Link index 0
        // gives 0x101 and index 254 gives 0x1FF; one more would no longer fit in the byte.
        if (i + 1 > 255) throw std::out_of_range("one subdivision holds 255 lines");
        // The length is summed over all points first and divided once, so the fraction is cut off
        // a single time.
        net.classic.push_back(
            {.labels = {label}, .length = static_cast<std::uint32_t>(length / 256), .lines = {{1u << 8 | (i + 1)}}});
    }
    if (HasAddresses(model)) AddAddresses(model, format, labels, &net);
    return net;
}

// Gives one value per distinct block id, in ascending order of id: the lowest link id starting in
// that block, plus 1. A block where no link starts repeats the value before it, or 0 at the front.
// If links 0 and 6 start in blocks 1 and 3, blocks 1, 2, 3 give 1, 1, 7.
std::vector<std::uint32_t> LinkBlockTable(NetworkModel_t const& model, NodLayout_t const& layout,
                                          std::vector<std::uint32_t> const& linkIds) {
    std::map<std::uint32_t, std::uint32_t> first;  // By block id.
    for (std::uint32_t id : layout.blockIds) {
        // 0xFFFFFFFF marks a node without a block, and as a map value a block without a link so
        // far. Links starting at such a node find no entry below and are passed over.
        if (id != 0xFFFFFFFF) first.emplace(id, 0xFFFFFFFF);
    }
    for (std::uint32_t i = 0; i < model.links.size(); ++i) {
        std::uint32_t const block = layout.blockIds.at(model.links[i].nodes.front());
        auto const found = first.find(block);
        if (found != first.end()) found->second = std::min(found->second, linkIds.at(i) + 1);
    }
    std::vector<std::uint32_t> table;
    for (auto const& [block, value] : first) {
        std::uint32_t const before = table.empty() ? 0 : table.back();
        // The table must not decrease, so a lower link id in a later block is refused.
        if (value != 0xFFFFFFFF && value < before) throw std::invalid_argument("links must start in block order");
        table.push_back(value == 0xFFFFFFFF ? before : value);
    }
    return table;
}

}  // namespace test

namespace test {

// Encodes guidance in one of three forms chosen by kind: a single byte, two bytes, or a table with
// a length in front. The two short forms use just the first entry. Kind 0 or an empty list gives
// no bytes.
Bytes_t GuidanceBytes(NetGuidance_t const& guidance) {
    if (guidance.kind == 0 || guidance.entries.empty()) return {};
    auto const [key, bits] = guidance.entries.front();
    auto const bit = [](std::uint32_t value, int at) { return (value >> at) & 1u; };
    ByteWriter_t out;
    if (guidance.kind == 1) {
        // Attribute bits 0, 3, 4 and 5 move to bits 4-7 above a 4-bit key; the others are dropped.
        // Key 5 with attributes 0 and 3 gives 0x35.
        out.U8((key & 15u) | bit(bits, 0) << 4 | bit(bits, 3) << 5 | bit(bits, 4) << 6 | bit(bits, 5) << 7);
        return out.Bytes();
    }
    if (guidance.kind == 2) {
        out.U16((key & 0xFFu) | (bits & 0x7Fu) << 8);
        return out.Bytes();
    }
    int const size = guidance.entrySize;
    // Entry sizes 1 to 3 are stored as 0 to 2. Code 3 means the size follows in a byte of its own,
    // after the count if there is one.
    std::uint32_t const code = size <= 3 ? static_cast<std::uint32_t>(size - 1) : 3u;
    ByteWriter_t table;
    table.U16(static_cast<std::uint32_t>(guidance.keyBits - 3) | code << 3 | (guidance.counted ? 0x20u : 0u) |
              std::uint32_t{guidance.attributes & 0x7Fu} << 6);
    auto const count = static_cast<std::uint32_t>(guidance.entries.size());
    if (guidance.counted) {
        // The lowest bit tells the width of the count: 5 is written as 0x0A in one byte, 200 as
        // 0x0191 in two.
        if (count > 127) {
            table.U16(count << 1 | 1u);
        } else {
            table.U8(count << 1);
        }
    }
    if (code == 3) table.U8(static_cast<std::uint32_t>(size));
    for (auto const& [k, a] : guidance.entries) {
        std::uint64_t entry = k & ((1u << guidance.keyBits) - 1);
        int at = guidance.keyBits;
        for (int b = 0; b < 7; ++b) {
            if (!bit(guidance.attributes, b)) continue;
            // Just the attributes named in the mask get a bit, packed without gaps above the key.
            // With a 4-bit key of 5, a mask of attributes 0 and 3, and attribute 3 set, the entry
            // is 5 | 1 << 5 = 0x25. Key and attributes together must fit in the entry size, as
            // higher bits are not written.
            entry |= std::uint64_t{bit(a, b)} << at++;
        }
        // Entries wider than 8 bytes end in zeros, since shifting a 64-bit value by 64 or more is
        // undefined.
        for (int i = 0; i < size; ++i) table.U8(i < 8 ? static_cast<std::uint32_t>((entry >> (8 * i)) & 0xFF) : 0u);
    }
    return Vs(static_cast<std::uint32_t>(table.Size())) + table.Bytes();
}

namespace {

// A link's segment points in order, each with whether it is a routing node.
std::vector<bool> SegmentPoints(NetLink_t const& link) {
    // Positions count nodes and shape points together, as in ShapeDataOf, so inner nodes and
    // number nodes can be merged by sorting. Both ends are routing nodes and are added outside the
    // sort. With nodes at 0, 3 and 5 and a number node at 2, the result is true, false, true,
    // true.
    std::size_t at = 0;
    std::vector<std::pair<std::size_t, bool>> marked;
    for (std::size_t k = 0; k + 1 < link.nodes.size(); ++k) {
        if (k > 0) marked.push_back({at, true});
        at += 1 + (k < link.shapes.size() ? link.shapes[k].size() : 0);
    }
    for (std::size_t n : link.numberNodes) marked.push_back({n, false});
    std::sort(marked.begin(), marked.end());
    std::vector<bool> points{true};
    for (auto const& [index, node] : marked) points.push_back(node);
    points.push_back(true);
    return points;
}

// Writes the classes, the first node's id, the number of segment points and one bit per point,
// then an extension if the link has destinations or guidance. Bit 7 of the first byte announces
// the extension.
Bytes_t RoutingRecord(NetLink_t const& link, std::uint32_t firstNode) {
    std::vector<bool> const points = SegmentPoints(link);
    bool const extension = link.destinations1 || link.destinations2 || link.guidance.kind != 0;
    ByteWriter_t out;
    out.U8(1u | (link.speedClass & 7u) << 1 | (link.roadClass & 7u) << 4 | (extension ? 0x80u : 0u));
    out.U24(firstNode).U16(static_cast<std::uint32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); i += 8) {
        std::uint32_t byte = 0;
        // The first point takes the lowest bit, so true, false, true, true becomes 0x0D. Unused
        // bits of the last byte stay 0.
        for (std::size_t b = 0; b < 8 && i + b < points.size(); ++b) byte |= (points[i + b] ? 1u : 0u) << b;
        out.U8(byte);
    }
    if (!extension) return out.Bytes();
    out.U8((link.destinations1 ? 1u : 0u) | (link.destinations2 ? 2u : 0u) | std::uint32_t{link.guidance.kind} << 2);
    for (auto const& list : {link.destinations1, link.destinations2}) {
        if (list) out.Append(Vs(static_cast<std::uint32_t>(list->size()))).Append(*list);
    }
    out.Append(GuidanceBytes(link.guidance));
    return out.Bytes();
}

}  // namespace

// Joins the routing records in link order without padding, so offsets[i] is the byte where link i
// starts. Each link needs at least one node; a first node without an entry in nodeIds is written
// as 0.
RoutingSection_t RoutingSection(NetworkModel_t const& model, std::vector<std::uint32_t> const& nodeIds) {
    RoutingSection_t section;
    ByteWriter_t out;
    for (NetLink_t const& link : model.links) {
        section.offsets.push_back(static_cast<std::uint32_t>(out.Size()));
        std::uint32_t const first = link.nodes.front() < nodeIds.size() ? nodeIds[link.nodes.front()] : 0;
        out.Append(RoutingRecord(link, first));
    }
    section.bytes = out.Bytes();
    return section;
}

}  // namespace test
