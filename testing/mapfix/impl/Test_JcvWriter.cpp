/*
 * Serialises a model into one file image and fills the header values that describe it. WriteJcv
 * lays out pictures, path lists and link tables in separate buffers first, because the map records
 * hold offsets into them whose widths depend on the finished sizes. It then joins the buffers
 * behind a zero lead. JcvPathRecord builds one path record and takes the picture keys that
 * WriteJcv derived just before. Bit fields and whole numbers both go out with their low end first.
 */
#include "Test_JcvWriter.h"

#include <bit>
#include <stdexcept>

namespace test {
namespace {

// Packs fields least significant bit first.
class Bits_t {
public:
    // A new zero byte is started at each multiple of eight bits, so a value may straddle bytes:
    // Put(5, 3) followed by Put(1, 1) leaves the single byte 0x0D.
    void Put(std::uint64_t value, std::uint32_t width) {
        for (std::uint32_t i = 0; i < width; ++i) {
            if (mCount % 8 == 0) mBytes.push_back(0);
            if ((value >> i) & 1) mBytes.back() |= static_cast<std::uint8_t>(1u << (mCount % 8));
            ++mCount;
        }
    }
    void PutBytes(Bytes_t const& bytes) {
        for (std::uint8_t byte : bytes) Put(byte, 8);
    }
    // Copying bit by bit takes just the counted bits of the other writer, not the zero filler of
    // its last byte, and works at any bit position here.
    void Append(Bits_t const& other) {
        for (std::uint64_t i = 0; i < other.mCount; ++i) Put((other.mBytes[i / 8] >> (i % 8)) & 1, 1);
    }
    std::uint64_t Count() const { return mCount; }
    Bytes_t const& Bytes() const { return mBytes; }

private:
    Bytes_t mBytes;
    std::uint64_t mCount = 0;
};

// The lowest set bit of the first byte tells the length: bit 0 for one byte, bit 1 for two, bit 2
// for three, none of them for four. 200 becomes 200 << 2 | 2 = 0x322, stored as 22 03. The longest
// form has room for 29 value bits, so callers must stay below 2^29.
Bytes_t Vs(std::uint32_t value) {
    if (value < (1u << 7)) return {static_cast<std::uint8_t>(value << 1 | 1)};
    if (value < (1u << 14)) return {static_cast<std::uint8_t>(value << 2 | 2), static_cast<std::uint8_t>(value >> 6)};
    if (value < (1u << 21)) {
        return {static_cast<std::uint8_t>(value << 3 | 4), static_cast<std::uint8_t>(value >> 5),
                static_cast<std::uint8_t>(value >> 13)};
    }
    return {static_cast<std::uint8_t>(value << 3), static_cast<std::uint8_t>(value >> 5),
            static_cast<std::uint8_t>(value >> 13), static_cast<std::uint8_t>(value >> 21)};
}

void Le(Bytes_t& out, std::uint64_t value, std::uint32_t bytes) {
    for (std::uint32_t i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t ByteWidth(std::uint64_t value) {
    return value < 0x100 ? 1 : value < 0x10000 ? 2 : value < 0x1000000 ? 3 : 4;
}

}  // namespace

// Steps and levels are collected in bit writers of their own because each goes out behind its bit
// count, which is known only once it is complete.
Bytes_t JcvPathRecord(JcvPath_t const& path, std::uint8_t flagBytes, std::uint8_t imgKeyBits,
                      std::vector<std::uint32_t> const& pictureKeys, bool last) {
    std::uint32_t stepCount = 0;
    bool linkIndexLast = false;
    Bits_t steps;
    for (JcvStep_t const& step : path.steps) {
        switch (step.kind) {
            case JcvStep_t::Kind_t::Adjacency:
                ++stepCount;
                steps.Put(step.value, step.width);
                break;
            case JcvStep_t::Kind_t::MapSwitch:
                // A switch adds 56 bits to the step stream but does not raise stepCount, so a path
                // made of switches alone writes no step section.
                steps.Put(step.value, 32);
                steps.Put(step.node, 24);
                break;
            case JcvStep_t::Kind_t::LinkIndex:
                ++stepCount;
                linkIndexLast = true;
                // The value must stay below 256, since bit 8 holds the direction.
                steps.Put(step.value | std::uint32_t{step.dir} << 8, 9);
                break;
        }
    }
    Bits_t levels;
    for (auto const& group : path.groups) {
        for (std::size_t i = 0; i < group.size(); ++i) {
            JcvLevel_t const& level = group[i];
            levels.Put(pictureKeys.at(level.picture), imgKeyBits);
            // The end bit marks the last level of a group. With openGroup the final group is left
            // without one; comparing addresses finds that group, as the loop walks the groups by
            // reference.
            bool const end = i + 1 == group.size() && !(path.openGroup && &group == &path.groups.back());
            levels.Put((end ? 0x80u : 0u) | (level.kind == 0 ? 0x40u : 0u) | (level.lang & 0x3Fu), 8);
            levels.Put(level.value, path.valueBits);
        }
    }
    // Bits 2 to 6 hold the step count, so it must stay below 32 or it would run into the last-path
    // bit. A last path with a position and three adjacency steps gives 0x8D in the low byte. With
    // one flag byte, valueBits is not written at all.
    std::uint32_t const flags = (path.position ? 1u : 0u) | (linkIndexLast ? 2u : 0u) | (stepCount << 2) |
                                (last ? 0x80u : 0u) | std::uint32_t{path.valueBits} << 8;
    Bits_t body;
    body.Put(flags, flagBytes * 8u);
    body.Put(path.startNode, 24);
    body.Put(path.side, 1);
    if (path.position) {
        body.Put(static_cast<std::uint32_t>(path.position->first) >> 4, 28);
        body.Put(static_cast<std::uint32_t>(path.position->second) >> 4, 28);
    }
    if (stepCount > 0) {
        body.PutBytes(Vs(static_cast<std::uint32_t>(steps.Count())));
        body.Append(steps);
    }
    body.PutBytes(Vs(static_cast<std::uint32_t>(levels.Count())));
    body.Append(levels);
    // Unused bits of the last byte stay 0, and the pad bytes count towards the size in front.
    Bytes_t bytes = body.Bytes();
    bytes.insert(bytes.end(), path.pad, 0xA5);
    return Vs(static_cast<std::uint32_t>(bytes.size())) + bytes;
}

// Pictures are laid out first because path records embed their keys, and paths before link tables
// because those hold path offsets.
JcvWritten_t WriteJcv(JcvModel_t const& model) {
    constexpr std::uint32_t cLead = 16;
    JcvWritten_t out;

    // Picture keys, in the file's order from the picture base.
    std::vector<std::uint32_t> keys;
    Bytes_t pictures;
    for (Bytes_t const& picture : model.pictures) {
        while (pictures.size() % (1u << model.imgShift) != 0) pictures.push_back(0);
        // The shift loses nothing, since the start was just padded to a multiple. With imgShift 4
        // and a first picture of 20 bytes, the second one starts at 32 and gets key 2.
        keys.push_back(static_cast<std::uint32_t>(pictures.size() >> model.imgShift));
        Bytes_t const length = Vs(static_cast<std::uint32_t>(picture.size()));
        out.picturePositions.push_back(static_cast<std::uint32_t>(pictures.size() + length.size()));
        pictures = pictures + length + picture;
    }

    // Path data, and each link's list offset within it.
    Bytes_t paths;
    std::vector<std::uint32_t> mapPathStart;
    std::vector<std::vector<std::uint32_t>> listOffsets;
    for (JcvMap_t const& map : model.maps) {
        mapPathStart.push_back(static_cast<std::uint32_t>(paths.size()));
        listOffsets.emplace_back();
        for (JcvLink_t const& link : map.links) {
            // A link without paths still gets an offset, which leads to a list header whose bit 0
            // is clear.
            listOffsets.back().push_back(static_cast<std::uint32_t>(paths.size()));
            bool const has = !link.noPaths && !link.paths.empty();
            Le(paths, (has ? 1u : 0u) | (model.flagBytes - 1u) << 1, model.headerBytes);
            for (std::size_t i = 0; i < link.paths.size(); ++i) {
                paths = paths + JcvPathRecord(link.paths[i], model.flagBytes, model.imgKeyBits, keys,
                                              i + 1 == link.paths.size() && !link.openList);
            }
        }
    }

    // Link tables, packed in bits from map to map.
    Bits_t links;
    std::vector<std::uint64_t> tableStart;
    std::vector<std::uint32_t> recordBits;
    for (std::size_t m = 0; m < model.maps.size(); ++m) {
        JcvMap_t const& map = model.maps[m];
        std::uint32_t const end =
            m + 1 < model.maps.size() ? mapPathStart[m + 1] : static_cast<std::uint32_t>(paths.size());
        // Sized by this map's share of the path data: 300 bytes need 9 bits. An empty share still
        // takes one bit.
        std::uint32_t const offsetBits = std::max<std::uint32_t>(std::bit_width(end - mapPathStart[m]), 1);
        tableStart.push_back(links.Count());
        recordBits.push_back(map.keyWidth + offsetBits + map.recordPad);
        for (std::size_t k = 0; k < map.links.size(); ++k) {
            links.Put(map.links[k].id - map.linkBase, map.keyWidth);
            links.Put(listOffsets[m][k] - mapPathStart[m], offsetBits);
            links.Put(0, map.recordPad);
        }
    }

    JcvHeader_t& h = out.header;
    h.linkTableSize = static_cast<std::int32_t>(links.Bytes().size());
    h.pathSize = static_cast<std::uint32_t>(paths.size());
    // Table starts count bits, not bytes, hence the factor of 8: a table of 40 bytes needs a
    // two-byte field for values up to 320.
    std::uint32_t const tableWidth = ByteWidth(std::uint64_t(h.linkTableSize) * 8);
    std::uint32_t const pathWidth = ByteWidth(h.pathSize);
    h.mapRecordSize =
        static_cast<std::uint16_t>(4 + 3 + model.mapFlagLen + 2 + tableWidth + pathWidth + model.mapRecordPad);
    h.mapCount = static_cast<std::uint32_t>(model.maps.size());
    h.mapTableOffset = cLead;
    h.mapTableSize = h.mapCount * h.mapRecordSize;
    h.mapFlagLen = model.mapFlagLen;
    h.linkTableOffset = h.mapTableOffset + h.mapTableSize;
    h.pathBase = h.linkTableOffset + static_cast<std::uint32_t>(h.linkTableSize);
    h.imgBase = static_cast<std::int32_t>(h.pathBase + h.pathSize);
    h.imgShift = model.imgShift;
    h.imgKeyBits = model.imgKeyBits;
    h.flags = model.headerBytes - 1u;

    Bytes_t bytes(cLead, 0);
    for (std::size_t m = 0; m < model.maps.size(); ++m) {
        JcvMap_t const& map = model.maps[m];
        Le(bytes, map.id, 4);
        Le(bytes, map.linkBase, 3);
        // The key width is stored less 9, so it must be at least 9. This byte is the first of the
        // mapFlagLen bytes, which is why one zero fewer follows.
        bytes.push_back(static_cast<std::uint8_t>(map.keyWidth - 9));
        bytes.insert(bytes.end(), model.mapFlagLen - 1u, 0);
        Le(bytes, map.recordBits.value_or(static_cast<std::uint16_t>(recordBits[m])), 2);
        Le(bytes, tableStart[m], tableWidth);
        Le(bytes, mapPathStart[m], pathWidth);
        bytes.insert(bytes.end(), model.mapRecordPad, 0);
    }
    if (bytes.size() != h.linkTableOffset) throw std::logic_error("map table size");
    bytes = bytes + links.Bytes() + paths;
    // Pictures start at a multiple of their alignment.
    while (bytes.size() % (1u << model.imgShift) != 0) bytes.push_back(0);
    // Replaces the value set earlier, which did not yet include the alignment padding. The picture
    // positions are shifted by the final base.
    h.imgBase = static_cast<std::int32_t>(bytes.size());
    for (std::uint32_t& position : out.picturePositions) position += static_cast<std::uint32_t>(h.imgBase);
    out.bytes = bytes + pictures;
    return out;
}

}  // namespace test
