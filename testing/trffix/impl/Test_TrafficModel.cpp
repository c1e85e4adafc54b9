/*
 * Turns a Model_t into the bytes of a traffic file and such bytes back into a Model_t. Records
 * refer to each other by id in the model but by table index in the file. Both directions must
 * agree on field order and on widths derived from counts and section sizes, so a change on one
 * side needs its match on the other. The writer goes from labels to info records, data tables,
 * country and map tables and finally the header, since each step needs offsets or sizes from
 * earlier ones. The reader starts at the header and loads a country's ids before its info records.
 */
#include "Test_TrafficModel.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace trfix {
namespace {

// The fewest bits that hold n, but at least 1: 0 and 1 give 1, 4 gives 3, 255 gives 8 and 256
// gives 9. The bound of 64 keeps the shift defined for the largest values.
unsigned Bits(std::uint64_t n) {
    unsigned bits = 1;
    while (bits < 64 && (n >> bits) != 0) ++bits;
    return bits;
}

// The fewest whole bytes that hold n, from 1 to 4: 0xFF takes 1, 0x100 takes 2 and 0x10000 takes
// 3. The result stays 4 for anything larger, so callers pass 32-bit quantities.
unsigned ByteWidth(std::uint64_t n) {
    return n < 0x100 ? 1 : n < 0x10000 ? 2 : n < 0x1000000 ? 3 : 4;
}

// Appends fields lowest bit first, filling each byte from its lowest bit. Put(5, 3) followed by
// Put(1, 1) leaves one byte of 0x0D. Bits of a value above the given width are dropped silently,
// so range checks belong to the caller.
class BitOut_t {
public:
    void Put(std::uint64_t value, unsigned bits) {
        for (unsigned i = 0; i < bits; ++i, ++mBits) {
            if (mBits % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= std::uint8_t(1u << (mBits % 8));
        }
    }
    // Taking the position from the byte count ends a partly filled byte and also follows a resize
    // of bytes from outside. On a byte boundary it changes nothing.
    void Align() { mBits = bytes.size() * 8; }
    Bytes_t bytes;

private:
    std::size_t mBits = 0;
};

// Reads fields in the bit order of BitOut_t. It keeps a reference to the file, which must outlive
// it, and checks only against its own end, a byte position just past the section. That end must
// therefore lie within the file.
class BitIn_t {
public:
    BitIn_t(Bytes_t const& file, std::size_t at, std::size_t end) : mFile(file), mBit(at * 8), mEnd(end) {}
    std::uint32_t Get(unsigned bits) {
        if (bits > 32) throw std::runtime_error("field wider than 32 bits");
        std::uint64_t value = 0;
        for (unsigned i = 0; i < bits; ++i, ++mBit) {
            if (mBit / 8 >= mEnd) throw std::runtime_error("read beyond its section");
            value |= std::uint64_t((mFile[mBit / 8] >> (mBit % 8)) & 1) << i;
        }
        return std::uint32_t(value);
    }
    // Rounds up to the next whole byte: bit 17 moves to 24, while 24 stays.
    void Align() { mBit = (mBit + 7) / 8 * 8; }
    std::size_t Byte() const { return mBit / 8; }
    void Seek(std::size_t byte) { mBit = byte * 8; }

private:
    Bytes_t const& mFile;
    std::size_t mBit;
    std::size_t mEnd;
};

// The index of each id of a table, for references.
class Ids_t {
public:
    template <typename Record_t>
    explicit Ids_t(std::vector<Record_t> const& table) {
        // emplace keeps the entry already there, so of equal ids the first record would be the one
        // found.
        for (std::size_t i = 0; i < table.size(); ++i) mIndex.emplace(table[i].id, int(i));
    }
    int Of(int id) const {
        auto const found = mIndex.find(id);
        if (found == mIndex.end()) throw std::runtime_error("reference to a missing id");
        return found->second;
    }

private:
    std::unordered_map<int, int> mIndex;
};

// References resolve within one country, so each has its own three lookups.
struct CountryIds_t {
    explicit CountryIds_t(Country_t const& c) : location(c.locations), road(c.roads), area(c.areas) {}
    Ids_t location, road, area;
};

struct Writer_t {
    Model_t const& model;
    std::map<std::string, std::uint32_t> labelAt;  // By kind and stored bytes, so that no two kinds share a string.
    Bytes_t labels;
    unsigned labelBits = 1;

    // A road main label of a file with an ex2 width is stored as two strings.
    static std::string Stored(Label_t const& label, bool main) {
        // With text "A1" and second "B" the stored bytes are A, 1, 0, B, and Collect adds the
        // closing 0. An empty second still leaves two zeros in a row, which the reader needs to
        // find an empty second string.
        return main ? label.text + '\0' + label.second : label.text;
    }
    static std::string Key(Label_t const& label, bool main) { return (main ? "M" : "P") + Stored(label, main); }
    // Adds each distinct label once and remembers its offset in the label section. The offset is
    // taken before the bytes are appended, so it points at the label's first character.
    void Collect(Labels_t const& list, bool main = false) {
        for (auto const& label : list.items)
            if (labelAt.emplace(Key(label, main), std::uint32_t(labels.size())).second) {
                std::string const stored = Stored(label, main);
                labels.insert(labels.end(), stored.begin(), stored.end());
                labels.push_back(0);
            }
    }
    // Each item is a language of 2 * width bits, a label offset and a bit that is 1 on the last
    // item. An empty list would have no such bit and the reader would run on, so callers write
    // only lists with items and note absence in the record's flags. Labels must have been
    // collected with the same main value, or at() throws.
    void PutList(BitOut_t& out, Labels_t const& list, bool main = false) const {
        out.Put(list.width, 2);
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            if (list.width) out.Put(list.items[i].lang, 2 * list.width);
            out.Put(labelAt.at(Key(list.items[i], main)), labelBits);
            out.Put(i + 1 == list.items.size(), 1);
        }
    }
    // The width follows from the record count, not from the index, so that the reader can derive
    // it. A table of 256 records uses 2 bytes although its last index is 255.
    static void PutNumber(BitOut_t& out, int index, std::size_t count) { out.Put(index, 8 * ByteWidth(count)); }
};

}  // namespace

Bytes_t WriteTraffic(Model_t const& model) {
    Writer_t w{model, {}, {}};
    unsigned const ex2Width = model.Ex2Width();
    bool const twoStrings = ex2Width != 0;
    // The bias applies only to a road's first, second and location: with bit 0 clear, index 3 is
    // stored as 5. A road's parent and the references of locations and areas are stored as they
    // are.
    std::uint32_t const referenceBias = model.formatFlags & 1 ? 0 : 2;
    for (auto const& c : model.countries) {
        for (auto const& l : c.locations) w.Collect(l.labels);
        for (auto const& r : c.roads) {
            w.Collect(r.main, twoStrings);
            for (auto const* list : {&r.second2, &r.third, &r.fourth, &r.fifth}) w.Collect(*list);
        }
        for (auto const& a : c.areas) w.Collect(a.labels);
    }
    // Every label must be collected by now, because each list in the info section uses this width.
    // The reader computes it from the label section's size in the header.
    w.labelBits = Bits(w.labels.size());
    std::size_t const mapCount = model.maps.size();
    std::unordered_map<std::uint32_t, std::size_t> mapIndices;
    for (std::size_t m = mapCount; m-- > 0;) mapIndices[model.maps[m]] = m;  // The first of equal ids.
    auto mapIndex = [&](std::uint32_t id) {
        auto const found = mapIndices.find(id);
        if (found == mapIndices.end()) throw std::runtime_error("map info for a map the table lacks");
        return found->second;
    };
    // The lookups are complete before any record is written, so a record can refer to one that
    // comes later in its table.
    std::vector<CountryIds_t> ids;
    for (auto const& c : model.countries) ids.emplace_back(c);

    // Info section: roads and areas first, then the point locations grouped by map.
    Bytes_t info;
    struct Offsets_t {
        std::vector<std::uint32_t> location, road, area;
    };
    std::vector<Offsets_t> offsets(model.countries.size());
    for (std::size_t ci = 0; ci < model.countries.size(); ++ci) {
        auto const& c = model.countries[ci];
        auto const& id = ids[ci];
        for (auto const& r : c.roads) {
            // Taken before the record is appended, this is where the record begins; the data
            // section stores it beside the id.
            offsets[ci].road.push_back(std::uint32_t(info.size()));
            BitOut_t out;
            // Parent, fourth, fifth and ex2 exist only in the extended part, so any of them forces
            // it even when extended is false.
            bool const ext =
                r.extended || r.parent >= 0 || !r.fourth.items.empty() || !r.fifth.items.empty() || r.ex2 >= 0;
            // Put would cut a value that is too wide without a word. With a width of 3, 7 passes
            // since 7 >> 3 is 0, and 8 throws.
            if (r.ex2 >= 0 && (ex2Width == 0 || (ex2Width < 32 && r.ex2 >> ex2Width != 0)))
                throw std::runtime_error("ex2 value beyond the header's width");
            out.Put((r.main.items.empty() ? 0 : 1) | (r.second2.items.empty() ? 0 : 2) |
                        (r.third.items.empty() ? 0 : 4) | (r.first >= 0 ? 8 : 0) | (r.second >= 0 ? 0x10 : 0) |
                        (r.location >= 0 ? 0x20 : 0) | (ext ? 0x40 : 0) | (r.ex2 >= 0 ? 0x80 : 0),
                    8);
            if (r.first >= 0) Writer_t::PutNumber(out, id.road.Of(r.first) + referenceBias, c.roads.size());
            if (r.second >= 0) Writer_t::PutNumber(out, id.road.Of(r.second) + referenceBias, c.roads.size());
            if (r.location >= 0)
                Writer_t::PutNumber(out, id.location.Of(r.location) + referenceBias, c.locations.size());
            if (!r.main.items.empty()) {
                w.PutList(out, r.main, twoStrings);
                out.Align();
            }
            for (auto const* list : {&r.second2, &r.third})
                if (!list->items.empty()) {
                    w.PutList(out, *list);
                    out.Align();
                }
            if (ext) {
                // The extended part is packed without alignment between its fields, and the reader
                // takes them in this same order. The parent index has just enough bits for the
                // last index: 5 roads need Bits(4) = 3.
                out.Put((r.parent >= 0 ? 1 : 0) | (r.fourth.items.empty() ? 0 : 2) | (r.fifth.items.empty() ? 0 : 4),
                        3);
                if (r.parent >= 0) out.Put(id.road.Of(r.parent), Bits(c.roads.size() - 1));
                if (!r.fourth.items.empty()) w.PutList(out, r.fourth);
                if (!r.fifth.items.empty()) w.PutList(out, r.fifth);
                if (r.ex2 >= 0) out.Put(std::uint64_t(r.ex2), ex2Width);
            }
            info.insert(info.end(), out.bytes.begin(), out.bytes.end());
        }
        for (auto const& a : c.areas) {
            offsets[ci].area.push_back(std::uint32_t(info.size()));
            BitOut_t out;
            out.Put((a.labels.items.empty() ? 0 : 1) | (a.parent >= 0 ? 2 : 0), 8);
            for (auto corner : a.corners) out.Put(corner, c.width);
            // Corners of 17 bits take 68 bits, so 4 bits of padding follow before the labels or
            // the parent.
            out.Align();
            if (!a.labels.items.empty()) {
                w.PutList(out, a.labels);
                out.Align();
            }
            if (a.parent >= 0) out.Put(id.area.Of(a.parent), Bits(c.areas.size() - 1));
            info.insert(info.end(), out.bytes.begin(), out.bytes.end());
        }
        // Locations are written below in map order, not table order, so their offsets are set by
        // index rather than pushed.
        offsets[ci].location.assign(c.locations.size(), 0);
    }
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> homes(mapCount);  // Country and location index.
    for (std::size_t ci = 0; ci < model.countries.size(); ++ci)
        for (std::size_t li = 0; li < model.countries[ci].locations.size(); ++li) {
            auto const& l = model.countries[ci].locations[li];
            // Only the first map info decides the group. An explicit record may name further maps
            // and still lies in the group of its first.
            homes[l.maps.empty() ? mapIndex(0) : mapIndex(l.maps.front().mapId)].emplace_back(ci, li);
        }
    std::vector<std::uint32_t> mapStart(mapCount);
    for (std::size_t m = 0; m < mapCount; ++m) {
        // A map without records gets the same start as the next one, hence an empty range. The
        // reader relies on these ranges to find the map of records that do not name it.
        mapStart[m] = std::uint32_t(info.size());
        for (auto [ci, li] : homes[m]) {
            auto const& c = model.countries[ci];
            auto const& id = ids[ci];
            auto const& l = c.locations[li];
            offsets[ci].location[li] = std::uint32_t(info.size());
            BitOut_t out;
            // spare goes in unmasked, so it may hold only its two flags; a lower bit would
            // announce a field that is not written.
            out.Put(l.spare | (l.labels.items.empty() ? 0 : 1) | (l.maps.empty() ? 0 : 2) | (l.area >= 0 ? 4 : 0) |
                        (l.road >= 0 ? 8 : 0) | (l.location >= 0 ? 0x10 : 0) | (l.second >= 0 ? 0x20 : 0),
                    8);
            if (l.area >= 0) Writer_t::PutNumber(out, id.area.Of(l.area), c.areas.size());
            if (l.road >= 0) Writer_t::PutNumber(out, id.road.Of(l.road), c.roads.size());
            for (int ref : {l.location, l.second})
                if (ref >= 0) Writer_t::PutNumber(out, id.location.Of(ref), c.locations.size());
            if (!l.labels.items.empty()) {
                w.PutList(out, l.labels);
                out.Align();
            }
            if (!l.maps.empty()) {
                // The 2 counts the last-item bit and the direction. With a link width of 7, both
                // other widths 1 and implicit maps this is 7 + 2 + 4 + 2 = 15 bits, so 2 bytes. An
                // explicit index among 5 maps adds 3 bits and makes it 3 bytes.
                unsigned const bits =
                    model.linkWidth + 2 * l.segmentWidth + 4 * l.boundWidth + 2 + (l.explicitMaps ? Bits(mapCount) : 0);
                unsigned const size = (bits + 7) / 8;
                // Bit 0 is explicitMaps, bits 1 to 5 and 6 to 10 hold the two widths less 1, and
                // bits 11 to 14 the size. Storing width less 1 lets 5 bits cover 1 to 32, and a
                // width of 0 cannot be expressed.
                unsigned flags = (l.explicitMaps ? 1 : 0) | (l.segmentWidth - 1) << 1 | (l.boundWidth - 1) << 6;
                // An older file takes a computed size of 16 from the flags alone.
                bool const extraByte = size > 16 || (size == 16 && (model.formatFlags & 2));
                // Sizes up to 15 are stored less 1, and 15 stands for 16 or more. A size of 20
                // becomes 15 and an extra byte of 4. A size of 16 gets an extra byte of 0 only if
                // format bit 1 is set.
                flags |= (size >= 16 ? 15 : size - 1) << 11;
                out.Put(flags, 16);
                if (extraByte) out.Put(size - 16, 8);
                for (std::size_t i = 0; i < l.maps.size(); ++i) {
                    auto const& mi = l.maps[i];
                    // An implicit map info carries no map, and the reader derives one from where
                    // the record lies. Since the first map info chose that place, all the others
                    // must name the same map.
                    if (!l.explicitMaps && mi.mapId != l.maps.front().mapId)
                        throw std::runtime_error("implicit map infos of two maps");
                    std::size_t const start = out.bytes.size();
                    out.Put(i + 1 == l.maps.size(), 1);
                    if (l.explicitMaps) out.Put(mapIndex(mi.mapId), Bits(mapCount));
                    out.Put(mi.direction, 1);
                    out.Put(mi.link, model.linkWidth);
                    out.Put(mi.firstSegment, l.segmentWidth);
                    out.Put(mi.lastSegment, l.segmentWidth);
                    for (auto bound : mi.bounds) out.Put(bound, l.boundWidth);
                    out.Align();
                    // The reader steps from one map info to the next by size, so each must end
                    // exactly that far from its start. Align then brings the bit position into
                    // line with the byte count.
                    out.bytes.resize(start + size, 0);
                    out.Align();
                }
            }
            info.insert(info.end(), out.bytes.begin(), out.bytes.end());
        }
    }
    std::uint32_t const infoSize = std::uint32_t(info.size());

    // Data section.
    Bytes_t data;
    struct Tables_t {
        std::uint32_t location, road, area, widths;
        std::uint16_t sizes[3];
    };
    std::vector<Tables_t> tables;
    for (std::size_t ci = 0; ci < model.countries.size(); ++ci) {
        auto const& c = model.countries[ci];
        auto const& o = offsets[ci];
        // One width serves a whole table, chosen for its largest offset. An empty table gets 1
        // byte.
        auto width = [](std::vector<std::uint32_t> const& list) {
            std::uint32_t largest = 0;
            for (auto v : list) largest = std::max(largest, v);
            return ByteWidth(largest);
        };
        unsigned const lw = width(o.location), rw = width(o.road), aw = width(o.area);
        Tables_t t{};
        // Two bits per table hold the offset width less 1. Widths of 2, 1 and 3 bytes give 1 | 0 |
        // 2 << 4 = 33.
        t.widths = (lw - 1) | (rw - 1) << 2 | (aw - 1) << 4;
        // Id, offset and the two positions, rounded up to whole bytes. With 2-byte offsets and
        // 17-bit positions that is 2 + 2 + 5 = 9.
        t.sizes[0] = std::uint16_t(2 + lw + (2 * c.width + 7) / 8);
        t.sizes[1] = std::uint16_t(2 + rw);
        t.sizes[2] = std::uint16_t(2 + aw);
        t.location = std::uint32_t(data.size());
        for (std::size_t i = 0; i < c.locations.size(); ++i) {
            BitOut_t out;
            out.Put(c.locations[i].id, 16);
            out.Put(o.location[i], 8 * lw);
            out.Put(c.locations[i].position[0], c.width);
            out.Put(c.locations[i].position[1], c.width);
            data.insert(data.end(), out.bytes.begin(), out.bytes.end());
        }
        // Appends a table of id and info offset and returns where it starts. The reader takes the
        // start of the next table as the end of this one, so the order location, road, area must
        // hold and nothing may come between.
        auto putTable = [&](auto const& records, std::vector<std::uint32_t> const& infos, unsigned bytes) {
            std::uint32_t const start = std::uint32_t(data.size());
            for (std::size_t i = 0; i < records.size(); ++i) {
                BitOut_t out;
                out.Put(records[i].id, 16);
                out.Put(infos[i], 8 * bytes);
                data.insert(data.end(), out.bytes.begin(), out.bytes.end());
            }
            return start;
        };
        t.road = putTable(c.roads, o.road, rw);
        t.area = putTable(c.areas, o.area, aw);
        tables.push_back(t);
    }
    std::uint32_t const dataSize = std::uint32_t(data.size());

    Bytes_t countries;
    // The record size depends only on the coordinate width and the section sizes, which all
    // countries share, so the size of the last record holds for each.
    unsigned countrySize = 0;
    for (std::size_t ci = 0; ci < model.countries.size(); ++ci) {
        auto const& c = model.countries[ci];
        auto const& t = tables[ci];
        BitOut_t out;
        out.Put(c.code & 0xFF, 8);
        // The code is split into 8, 6 and 4 bits: 0x2A5C3 becomes 0xC3, 0x25 and 0xA, and the
        // reader shifts them back by 0, 8 and 14.
        out.Put(c.code >> 8 & 0x3F, 6);
        out.Put(c.code >> 14 & 0xF, 4);
        out.Put(c.width - 1, 5);
        out.Put(0, 1);
        for (auto bound : c.bounds) out.Put(bound, model.coordinateWidth);
        out.Align();
        unsigned const dw = 8 * ByteWidth(dataSize), iw = 8 * ByteWidth(infoSize);
        out.Put(t.location, dw);
        out.Put(t.sizes[0], 16);
        out.Put(t.road, dw);
        out.Put(t.sizes[1], 16);
        out.Put(t.area, dw);
        out.Put(t.sizes[2], 16);
        out.Put(t.widths, 8);
        for (int kind = 0; kind < 3; ++kind) out.Put(0, iw);  // Offsets are section-relative: bases of 0.
        countrySize = unsigned(out.bytes.size());
        countries.insert(countries.end(), out.bytes.begin(), out.bytes.end());
    }
    // The reader refuses a record size of 0, even for an empty table.
    if (model.countries.empty()) countrySize = 1;

    // The info offset takes 1 to 4 bytes and the map id 4. With an info section of 300 bytes a
    // record has 6 bytes, and the reader gets the offset width back as 6 - 4.
    unsigned const mapRecord = ByteWidth(infoSize) + 4;
    Bytes_t mapTable;
    for (std::size_t m = 0; m < mapCount; ++m) {
        BitOut_t out;
        out.Put(mapStart[m], 8 * (mapRecord - 4));
        out.Put(model.maps[m], 32);
        mapTable.insert(mapTable.end(), out.bytes.begin(), out.bytes.end());
    }

    // The header fields below add up to 73 bytes, so the first table begins there. These positions
    // assume that the parts are joined in the order countries, maps, data, info, labels; the loop
    // at the end must keep to it.
    std::uint32_t const countryAt = 73, mapAt = countryAt + std::uint32_t(countries.size());
    std::uint32_t const dataAt = mapAt + std::uint32_t(mapTable.size()), infoAt = dataAt + dataSize;
    std::uint32_t const labelAt = infoAt + infoSize;
    BitOut_t h;
    h.Put(73, 16);
    for (char ch : std::string("TALDEX TRF")) h.Put(std::uint8_t(ch), 8);
    h.Put(1, 16);
    h.Put(0, 56);
    h.Put(model.coordinateWidth, 8);
    h.Put(model.linkWidth, 8);
    for (std::uint32_t v : {dataAt, dataSize, labelAt, std::uint32_t(w.labels.size())}) h.Put(v, 32);
    h.Put(0, 16);
    for (std::uint32_t v : {infoAt, infoSize, countryAt}) h.Put(v, 32);
    h.Put(countrySize, 16);
    h.Put(countries.size(), 32);
    h.Put(mapAt, 32);
    h.Put(mapRecord, 16);
    h.Put(mapTable.size(), 32);
    h.Put(model.formatFlags, 32);
    Bytes_t file = h.bytes;
    for (auto const* part : {&countries, &mapTable, &data, &info, &w.labels})
        file.insert(file.end(), part->begin(), part->end());
    return file;
}

// Fills the model from the header down. The order of the reads is the file format itself, and
// declarations with several reads on one line rely on their initializers running from left to
// right.
Model_t DecodeTraffic(Bytes_t const& file) {
    if (file.size() < 73) throw std::runtime_error("short header");
    BitIn_t h(file, 0, 73);
    Model_t model;
    if (h.Get(16) != 73) throw std::runtime_error("header length");
    std::string magic;
    for (int i = 0; i < 10; ++i) magic += char(h.Get(8));
    if (magic != "TALDEX TRF" || h.Get(16) != 1) throw std::runtime_error("magic or version");
    h.Get(32), h.Get(24);
    model.coordinateWidth = h.Get(8);
    model.linkWidth = h.Get(8);
    std::uint32_t const dataAt = h.Get(32), dataSize = h.Get(32), labelAt = h.Get(32), labelSize = h.Get(32);
    h.Get(16);
    std::uint32_t const infoAt = h.Get(32), infoSize = h.Get(32), countryAt = h.Get(32);
    std::uint32_t const countrySize = h.Get(16), countryTable = h.Get(32), mapAt = h.Get(32);
    std::uint32_t const mapRecord = h.Get(16), mapTable = h.Get(32);
    model.formatFlags = h.Get(32);
    if (model.formatFlags >> 7 != 0) throw std::runtime_error("format flags");
    unsigned const ex2Width = model.Ex2Width();
    std::uint32_t const referenceBias = model.formatFlags & 1 ? 0 : 2;
    // The sum is taken in 64 bits because two 32-bit header values could wrap around to a small
    // number. The readers made below trust their section ends, so each section is checked here
    // first.
    auto inside = [&](std::uint64_t at, std::uint64_t size) {
        if (at + size > file.size()) throw std::runtime_error("section beyond the file");
    };
    inside(dataAt, dataSize), inside(labelAt, labelSize), inside(infoAt, infoSize);
    // A country size of 0 would keep the loop over the countries from ever advancing. A map record
    // is a 4-byte id and an offset of 1 to 4 bytes.
    if (countrySize == 0 || mapRecord < 5 || mapRecord > 8) throw std::runtime_error("record sizes");
    inside(countryAt, countryTable), inside(mapAt, mapTable);

    std::vector<std::uint32_t> mapStart;
    for (std::uint32_t at = 0; at + mapRecord <= mapTable; at += mapRecord) {
        BitIn_t in(file, mapAt + at, mapAt + at + mapRecord);
        mapStart.push_back(in.Get(8 * (mapRecord - 4)));
        model.maps.push_back(in.Get(32));
    }
    std::size_t const mapCount = model.maps.size();
    // Finds the map whose range of the info section holds the offset. With starts 100, 140, 140
    // and a section of 200 bytes, offset 150 belongs to the third map, since the second has an
    // empty range. An offset before the first start throws.
    auto mapOf = [&](std::size_t infoOffset) {
        std::size_t found = mapCount;
        for (std::size_t m = 0; m < mapCount; ++m) {
            std::size_t const end = m + 1 < mapCount ? mapStart[m + 1] : infoSize;
            if (mapStart[m] <= infoOffset && infoOffset < end) found = m;
        }
        if (found == mapCount) throw std::runtime_error("record on no map");
        return model.maps[found];
    };
    // Returns the string up to its 0 byte, which must lie inside the label section; the bytes of
    // the next section never become part of a label.
    auto labelText = [&](std::uint32_t offset) {
        if (offset >= labelSize) throw std::runtime_error("label offset");
        std::string text;
        for (std::size_t at = labelAt + offset;; ++at) {
            if (at >= labelAt + labelSize) throw std::runtime_error("label without its end");
            if (file[at] == 0) return text;
            text += char(file[at]);
        }
    };
    unsigned const labelBits = Bits(labelSize);
    // Reads at least one item and goes on until the last-item bit. If that bit never comes, the
    // read beyond the section's end throws and ends the loop.
    auto list = [&](BitIn_t& in, bool main = false) {
        Labels_t labels;
        labels.width = in.Get(2);
        for (bool last = false; !last;) {
            Label_t label;
            if (labels.width) label.lang = in.Get(2 * labels.width);
            std::uint32_t const offset = in.Get(labelBits);
            label.text = labelText(offset);
            // The second string starts right after the 0 of the first: with offset 10 and a text
            // of 2 characters, at 13.
            if (main && ex2Width != 0) label.second = labelText(std::uint32_t(offset + label.text.size() + 1));
            last = in.Get(1) != 0;
            labels.items.push_back(label);
        }
        return labels;
    };

    struct Raw_t {
        std::uint32_t location, road, area;
        std::uint16_t sizes[3];
        unsigned widths;
        std::uint32_t bases[3];
    };
    // Kept until all country records are read, because a country's area table ends where the next
    // country's location table starts.
    std::vector<Raw_t> raw;
    for (std::uint32_t at = 0; at + countrySize <= countryTable; at += countrySize) {
        BitIn_t in(file, countryAt + at, countryAt + at + countrySize);
        Country_t c;
        c.code = in.Get(8);
        c.code |= in.Get(6) << 8;
        c.code |= in.Get(4) << 14;
        c.width = in.Get(5) + 1;
        in.Get(1);
        for (auto& bound : c.bounds) bound = in.Get(model.coordinateWidth);
        in.Align();
        unsigned const dw = 8 * ByteWidth(dataSize), iw = 8 * ByteWidth(infoSize);
        Raw_t r{};
        r.location = in.Get(dw), r.sizes[0] = std::uint16_t(in.Get(16));
        r.road = in.Get(dw), r.sizes[1] = std::uint16_t(in.Get(16));
        r.area = in.Get(dw), r.sizes[2] = std::uint16_t(in.Get(16));
        r.widths = in.Get(8);
        for (auto& base : r.bases) base = in.Get(iw);
        // Equal codes are refused too. WriteTraffic keeps the model's order without sorting, so
        // the model must already be in ascending order to be read back.
        if (!model.countries.empty() && c.code <= model.countries.back().code)
            throw std::runtime_error("countries out of order");
        model.countries.push_back(c);
        raw.push_back(r);
    }
    for (std::size_t ci = 0; ci < raw.size(); ++ci) {
        auto const& r = raw[ci];
        auto& c = model.countries[ci];
        std::uint32_t const end = ci + 1 < raw.size() ? raw[ci + 1].location : dataSize;
        // With the starts in order and the end inside the data section, the subtractions below
        // cannot wrap and every whole record lies in that section.
        if (r.location > r.road || r.road > r.area || r.area > end || end > dataSize)
            throw std::runtime_error("tables");
        std::uint32_t const starts[3] = {r.location, r.road, r.area};
        std::uint32_t const ends[3] = {r.road, r.area, end};
        std::size_t counts[3];
        for (int kind = 0; kind < 3; ++kind) {
            std::uint32_t const bytes = ends[kind] - starts[kind];
            if (r.sizes[kind] == 0 && bytes != 0) throw std::runtime_error("records of size 0");
            counts[kind] = r.sizes[kind] ? bytes / r.sizes[kind] : 0;  // An empty table may have any record size.
        }
        std::vector<std::uint32_t> infoOffset[3];
        std::vector<std::uint16_t> ids[3];
        // Ids of all three tables are loaded before any info record is read, as references go to
        // other tables and to later records of the same one.
        for (int kind = 0; kind < 3; ++kind)
            for (std::size_t i = 0; i < counts[kind]; ++i) {
                std::size_t const at = dataAt + starts[kind] + i * r.sizes[kind];
                BitIn_t in(file, at, at + r.sizes[kind]);
                ids[kind].push_back(std::uint16_t(in.Get(16)));
                // Takes the table's two width bits: from 33, kind 0 gives 2 bytes, kind 1 gives 1
                // and kind 2 gives 3.
                infoOffset[kind].push_back(r.bases[kind] + in.Get(8 * ((r.widths >> 2 * kind & 3) + 1)));
                if (kind == 0) {
                    Location_t l;
                    l.id = ids[0].back();
                    l.position[0] = in.Get(c.width);
                    l.position[1] = in.Get(c.width);
                    c.locations.push_back(l);
                }
            }
        // Turns a stored index back into an id; kind 0 is locations, 1 roads and 2 areas. The bias
        // is compared before it is subtracted, as the numbers are unsigned. With a bias of 2, a
        // stored 5 means index 3 and a stored 1 throws.
        auto number = [&](BitIn_t& in, int kind, std::uint32_t bias = 0) -> int {
            std::uint32_t const index = in.Get(8 * ByteWidth(counts[kind]));
            if (index < bias || index - bias >= counts[kind])
                throw std::runtime_error("record number beyond its table");
            return ids[kind][index - bias];
        };
        for (std::size_t i = 0; i < counts[0]; ++i) {
            auto& l = c.locations[i];
            if (infoOffset[0][i] >= infoSize) throw std::runtime_error("info offset");
            BitIn_t in(file, infoAt + infoOffset[0][i], infoAt + infoSize);
            unsigned const flags = in.Get(8);
            l.spare = std::uint8_t(flags & 0xC0);
            if (flags & 4) l.area = number(in, 2);
            if (flags & 8) l.road = number(in, 1);
            if (flags & 0x10) l.location = number(in, 0);
            if (flags & 0x20) l.second = number(in, 0);
            if (flags & 1) {
                l.labels = list(in);
                in.Align();
            }
            if (flags & 2) {
                unsigned const mflags = in.Get(16);
                l.explicitMaps = mflags & 1;
                l.segmentWidth = (mflags >> 1 & 0x1F) + 1;
                l.boundWidth = (mflags >> 6 & 0x1F) + 1;
                unsigned const bits =
                    model.linkWidth + 2 * l.segmentWidth + 4 * l.boundWidth + 2 + (l.explicitMaps ? Bits(mapCount) : 0);
                unsigned size = (mflags >> 11 & 0xF) + 1;
                // A stored 15 is followed by an extra byte if format bit 1 is set. In an older
                // file the byte is there only when the widths give a size other than 16: for 20
                // bytes it holds 4, for 16 it is absent.
                if (size == 16 && ((model.formatFlags & 2) || (bits + 7) / 8 != 16)) size += in.Get(8);
                if (size != (bits + 7) / 8) throw std::runtime_error("map info size");
                for (bool last = false; !last;) {
                    // Each map info starts on a whole byte here, so Byte() is exact. The Seek at
                    // the end of the loop skips the padding bits.
                    std::size_t const next = in.Byte() + size;
                    MapInfo_t mi;
                    last = in.Get(1) != 0;
                    if (l.explicitMaps) {
                        std::uint32_t const index = in.Get(Bits(mapCount));
                        // The field can hold more than the table does: with 5 maps it has 3 bits,
                        // and 5 to 7 name no map.
                        if (index >= mapCount) throw std::runtime_error("map index");
                        mi.mapId = model.maps[index];
                    } else {
                        mi.mapId = mapOf(infoOffset[0][i]);
                    }
                    mi.direction = in.Get(1);
                    mi.link = in.Get(model.linkWidth);
                    mi.firstSegment = in.Get(l.segmentWidth);
                    mi.lastSegment = in.Get(l.segmentWidth);
                    for (auto& bound : mi.bounds) bound = in.Get(l.boundWidth);
                    l.maps.push_back(mi);
                    in.Seek(next);
                }
            }
        }
        for (std::size_t i = 0; i < counts[1]; ++i) {
            Road_t road;
            road.id = ids[1][i];
            if (infoOffset[1][i] >= infoSize) throw std::runtime_error("info offset");
            BitIn_t in(file, infoAt + infoOffset[1][i], infoAt + infoSize);
            unsigned const flags = in.Get(8);
            if (flags & 8) road.first = number(in, 1, referenceBias);
            if (flags & 0x10) road.second = number(in, 1, referenceBias);
            if (flags & 0x20) road.location = number(in, 0, referenceBias);
            Labels_t* lists[] = {&road.main, &road.second2, &road.third};
            for (int k = 0; k < 3; ++k)
                if (flags & (1u << k)) {
                    *lists[k] = list(in, k == 0);
                    in.Align();
                }
            if (flags & 0x40) {
                // Set whenever the part is present. A road written with a parent but extended left
                // false therefore comes back with it true and compares unequal.
                road.extended = true;
                unsigned const ext = in.Get(3);
                if (ext & 1) {
                    // The loop runs only when there are roads, so the count less 1 cannot wrap.
                    // With 3 roads the field has 2 bits and could hold 3, hence the check.
                    std::uint32_t const index = in.Get(Bits(counts[1] - 1));
                    if (index >= counts[1]) throw std::runtime_error("parent road");
                    road.parent = ids[1][index];
                }
                if (ext & 2) road.fourth = list(in);
                if (ext & 4) road.fifth = list(in);
                if (flags & 0x80) road.ex2 = in.Get(ex2Width);
            }
            c.roads.push_back(road);
        }
        for (std::size_t i = 0; i < counts[2]; ++i) {
            Area_t area;
            area.id = ids[2][i];
            if (infoOffset[2][i] >= infoSize) throw std::runtime_error("info offset");
            BitIn_t in(file, infoAt + infoOffset[2][i], infoAt + infoSize);
            unsigned const flags = in.Get(8);
            for (auto& corner : area.corners) corner = in.Get(c.width);
            // The writer pads after the corners even if nothing follows, so labels and parent
            // start on a whole byte.
            in.Align();
            if (flags & 1) {
                area.labels = list(in);
                in.Align();
            }
            if (flags & 2) {
                std::uint32_t const index = in.Get(Bits(counts[2] - 1));
                if (index >= counts[2]) throw std::runtime_error("parent area");
                area.parent = ids[2][index];
            }
            c.areas.push_back(area);
        }
    }
    return model;
}

}  // namespace trfix
