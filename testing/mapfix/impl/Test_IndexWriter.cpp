/*
 * Serialises an index model into a header of section descriptors followed by the sections, and
 * supplies sample models to serialise. WriteIndex hands the model to Writer_t, which lays out the
 * label texts first, because label offsets and widths must be settled before records are encoded.
 * Write then appends section after section to one growing buffer and patches their places into the
 * zeroed header. Many field widths follow from record counts and flag bits, so a changed count in
 * one section can change the layout of others. FamilyIndex is the base that SurveyedIndex and
 * Version2Index modify, while the two second-form sources share Version2Common.
 */
#include "Test_IndexWriter.h"

#include <algorithm>
#include <functional>
#include <set>

#include "Test_MapBytes.h"

namespace test {

namespace {

// 4 bytes of offset, 4 of size, 2 of record size and 4 of flags, as Describe patches them.
constexpr std::uint32_t cDescriptorSize = 14;

// The labels section: each text once behind the empty label at 0, plain or Huffman-coded with one table.
class IndexLabels_t_ {
public:
    IndexLabels_t_(IndexModel_t const& model, std::set<std::string> const& texts) {
        // Set even when no labels are written, so that an empty text still resolves.
        mOffsets[""] = 0;
        if (model.labels == IndexLabels_t::none) return;
        // The seeds give the code at least two symbols even when there are no texts, and the count
        // for 0 covers the end of the empty label.
        std::map<std::uint32_t, std::uint64_t> frequencies{{0, 1}, {' ', 1}};
        for (std::string const& text : texts) {
            for (char c : text) ++frequencies[static_cast<std::uint8_t>(c)];
            ++frequencies[0];
        }
        mCode = HuffmanCode_t::FromFrequencies(frequencies);
        // Must come before the other texts: the empty label has to take offset 0, which Label also
        // returns for a text it cannot find.
        Put(model, "");
        for (std::string const& text : texts) {
            if (!text.empty()) mOffsets[text] = Put(model, text);
        }
    }

    // Appends one label and returns its byte offset within the labels section, not within the
    // index. Each Huffman-coded label is gathered in a bit writer of its own, so it starts on a
    // byte boundary and can be addressed by that offset.
    std::uint32_t Put(IndexModel_t const& model, std::string const& text) {
        auto const at = static_cast<std::uint32_t>(mOut.Size());
        if (model.labels == IndexLabels_t::plain) {
            mOut.Text(text, true);
        } else {
            MsbBitWriter_t bits;
            // The cast matters where char is signed: without it a byte such as 0xE9 would become a
            // negative symbol instead of the one counted in the frequencies.
            for (char c : text) mCode.Put(bits, static_cast<std::uint8_t>(c));
            mCode.Put(bits, 0);
            mOut.Append(bits.Bytes());
        }
        return at;
    }

    HuffmanCode_t mCode;
    ByteWriter_t mOut;
    std::map<std::string, std::uint32_t> mOffsets;
};

// Fields of a record, back to back; `Field` of width 0 writes nothing.
class Record_t {
public:
    // Appends the low bytes of the value, lowest first: 0x010203 in 3 bytes is 03 02 01. Higher
    // bits are dropped without notice, so a width must suit the largest value. An absent field
    // takes no room, which lets a chain of calls spell out a layout that depends on flags.
    Record_t& Field(bool present, std::uint64_t value, int bytes) {
        if (present && bytes > 0) {
            for (int k = 0; k < bytes; ++k) mBytes.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
        }
        return *this;
    }
    Bytes_t mBytes;
};

// Bit-packed records of (value, bits) fields, least significant bit first, each padded to `size` bits or, without
// a size, to the widest record. Gives the bits written and the record size.
struct Packed_t {
    LsbBitWriter_t bits;
    int recordSize = 0;
};
// Runs over the records twice, since the widest one must be known before the first can be padded.
// Records follow each other without byte alignment. With a given size of 16, fields of 3 and 8
// bits get 5 zero bits behind them; a record wider than the given size is written in full and
// shifts those after it.
Packed_t PackBits(std::vector<std::vector<std::pair<std::uint32_t, int>>> const& records,
                  std::optional<std::uint32_t> size) {
    Packed_t packed;
    packed.recordSize = static_cast<int>(size.value_or(0));
    for (auto const& fields : records) {
        int used = 0;
        for (auto const& field : fields) used += field.second;
        if (!size) packed.recordSize = std::max(packed.recordSize, used);
    }
    for (auto const& fields : records) {
        int used = 0;
        for (auto const& [value, bits] : fields) {
            if (bits > 0) packed.bits.Put(value, bits);
            used += bits;
        }
        // Pads in pieces of at most 32 bits: 40 missing bits become 32 and then 8.
        for (int pad = packed.recordSize - used; pad > 0; pad -= std::min(pad, 32))
            packed.bits.Put(0, std::min(pad, 32));
    }
    return packed;
}

// Where a section lies, as its descriptor reports it. The unit of size varies: bytes from Place,
// bits from BitSection, and a record count for the survey levels. The default of zeros describes
// an absent section.
struct Placed_t {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t recordSize = 0;
};

class Writer_t {
public:
    // Needs the labels complete, so they are built in the initialiser list before the body runs.
    explicit Writer_t(IndexModel_t const& model) : m(model), mLabels(model, Texts(model)) {
        // Reserves the header as zeros to be patched later. The lower bound of 29 leaves room for
        // the patches at 0 to 13, which Write makes without checking the header length.
        mOut.Zeros(std::max<std::size_t>(model.headerLength, 29));
        for (IxCityBlock_t const& block : model.cityBlocks) {
            // Noted before the block is appended, so it is the block's first byte within mBlocks.
            // Padding each block to a whole byte is what makes a byte offset enough to find it.
            mBlockOffsets.push_back(static_cast<std::uint32_t>(mBlocks.size()));
            LsbBitWriter_t bits;
            for (std::uint32_t entry : block.entries) bits.Put(entry, block.width);
            bits.PadToByte();
            Bytes_t const bytes = bits.Bytes();
            mBlocks.insert(mBlocks.end(), bytes.begin(), bytes.end());
        }
    }

    WrittenIndex_t Write();

private:
    // Collects the texts that the record encoders look up. The set removes duplicates and fixes
    // the order, so equal models give equal label offsets. A section that gains a label must be
    // added here, or Label will quietly write 0 for its texts.
    static std::set<std::string> Texts(IndexModel_t const& model) {
        std::set<std::string> texts(model.extraLabels.begin(), model.extraLabels.end());
        for (auto const& r : model.countries.records) texts.insert(r.label);
        for (auto const& r : model.states.records) texts.insert(r.label);
        for (auto const& r : model.spelledCountries.records) texts.insert(r.label);
        for (auto const& r : model.spelledStates.records) texts.insert(r.label);
        for (auto const& r : model.cities.records) texts.insert(r.label);
        for (auto const& r : model.postcodes.records) texts.insert(r.label);
        for (auto const* s :
             {&model.streets, &model.cityLocalities, &model.stateLocalities, &model.countryLocalities}) {
            for (auto const& r : s->records) texts.insert(r.label);
        }
        for (auto const& r : model.features.records) texts.insert(r.label);
        for (auto const& r : model.finders.records) texts.insert(r.label);
        return texts;
    }

    // Gives the offset of the empty label for an unknown text, which is also the result for each
    // non-empty text when the model has no labels.
    std::uint32_t Label(std::string const& text) const {
        auto const found = mLabels.mOffsets.find(text);
        return found == mLabels.mOffsets.end() ? 0 : found->second;
    }
    // Map numbers count from 1, so the field must hold the number of maps itself.
    int MapWidth() const { return BytesFor(m.maps.size()); }
    // Offsets take 3 bytes until the labels section passes 0xFFFFFF bytes. The answer is stable
    // while records are encoded because no label is added by then.
    int LabelWidth() const { return mLabels.mOut.Size() > 0xFFFFFF ? 4 : 3; }

    // Appends the records and returns where they lie.
    Placed_t Place(std::vector<Bytes_t> const& records, std::optional<std::uint32_t> recordSize) {
        // A given record size is a lower bound: one wider record widens them all, and shorter ones
        // are filled with zeros.
        std::size_t size = recordSize.value_or(0);
        for (Bytes_t const& record : records) size = std::max(size, record.size());
        // Without a given size, records that are all empty still take one byte each, so they
        // remain countable from size and record size.
        if (!recordSize && size == 0) size = 1;
        Placed_t placed{static_cast<std::uint32_t>(mOut.Size()), 0, static_cast<std::uint32_t>(size)};
        for (Bytes_t record : records) {
            record.resize(size);
            mOut.Append(record);
        }
        placed.size = static_cast<std::uint32_t>(mOut.Size()) - placed.offset;
        return placed;
    }

    // A descriptor: offset, size, u16 record size, flags.
    void Describe(std::size_t at, Placed_t const& placed, std::uint32_t flags) {
        // A short header simply lacks the later descriptors, though the section's data is still in
        // the file. With a header of 100 bytes the descriptor at 85 ends at 99 and is written; the
        // one at 99 would end at 113 and is skipped.
        if (at + cDescriptorSize > m.headerLength) return;
        mOut.Patch(at, placed.offset, 4);
        mOut.Patch(at + 4, placed.size, 4);
        mOut.Patch(at + 8, placed.recordSize, 2);
        mOut.Patch(at + 10, flags, 4);
    }
    // A descriptor with a 32-bit record size.
    void DescribeWide(std::size_t at, Placed_t const& placed, std::uint32_t flags) {
        // Two bytes longer than the common form because of the wider record size, so the positions
        // it is used for must leave 16 bytes.
        if (at + 16 > m.headerLength) return;
        mOut.Patch(at, placed.offset, 4);
        mOut.Patch(at + 4, placed.size, 4);
        mOut.Patch(at + 8, placed.recordSize, 4);
        mOut.Patch(at + 12, flags, 4);
    }
    void Word(std::size_t at, std::uint32_t value) {
        if (at + 4 <= m.headerLength) mOut.Patch(at, value, 4);
    }

    // Encodes the records, places them and patches the descriptor at `at`. With no records and no
    // given record size the descriptor gets zeros for its place; with a given size an empty
    // section still reports its offset and record size. The section's flags are written either
    // way.
    template <typename Record, typename Encode>
    void Section(std::size_t at, IndexSection_t<Record> const& section, Encode encode, bool wide = false) {
        std::vector<Bytes_t> records;
        for (Record const& r : section.records) records.push_back(encode(r).mBytes);
        Placed_t const placed =
            records.empty() && !section.recordSize ? Placed_t{} : Place(records, section.recordSize);
        if (wide) {
            DescribeWide(at, placed, section.flags);
        } else {
            Describe(at, placed, section.flags);
        }
    }

    void Streets(std::size_t at, IndexSection_t<IxStreet_t> const& section, bool locality);
    Bytes_t RecordNumberBlock(std::uint32_t map) const;

    // A bit-packed section: each record's fields of (value, bits), records of the given or the widest size.
    template <typename Record, typename Encode>
    void BitSection(std::size_t at, IndexSection_t<Record> const& section, Encode encode) {
        std::vector<std::vector<std::pair<std::uint32_t, int>>> records;
        for (Record const& r : section.records) records.push_back(encode(r));
        Packed_t const packed = PackBits(records, section.recordSize);
        // The offset must be read before the bytes are appended. The size is in bits, as is the
        // record size: four records of 35 bits report 140, though they fill 18 bytes.
        Placed_t const placed{static_cast<std::uint32_t>(mOut.Size()), static_cast<std::uint32_t>(packed.bits.Bits()),
                              static_cast<std::uint32_t>(packed.recordSize)};
        mOut.Append(packed.bits.Bytes());
        Describe(at, placed, section.flags);
    }

    // Held by reference, so the model must outlive the writer. mLabels is initialised from it and
    // therefore has to be declared after it.
    IndexModel_t const& m;
    IndexLabels_t_ mLabels;
    ByteWriter_t mOut;
    Bytes_t mBlocks;  // The city localities as blocks.
    // Byte offsets into mBlocks, in the order of the model's blocks; a city's block number indexes
    // this list.
    std::vector<std::uint32_t> mBlockOffsets;
};

// Writes streets or one of the locality levels, whose flags place the same options at different
// bits: the prefix at bit 2 for localities and bit 5 for streets, the width of the parts at bits 3
// to 5 or 6 to 8. Street flags holding 2 << 6 thus give parts of 2 bytes, and locality flags
// holding 1 << 3 give 1 byte.
void Writer_t::Streets(std::size_t at, IndexSection_t<IxStreet_t> const& section, bool locality) {
    std::uint32_t const f = section.flags;
    bool const label = locality ? (f & 1) : (f & 1);
    bool const prefix = locality ? (f & 4) : (f & 0x20);
    int const parts = static_cast<int>(locality ? (f >> 3) & 7 : (f >> 6) & 7);
    Section(at, section, [&](IxStreet_t const& s) {
        Record_t r;
        // A reference replaces the whole record by one number as wide as the record size, or 4
        // bytes when none is given.
        if (s.reference) return r.Field(true, *s.reference, static_cast<int>(section.recordSize.value_or(4)));
        return r.Field(true, s.map, MapWidth())
            .Field(true, s.labelOffset, 3)
            .Field(label, Label(s.label), LabelWidth())
            .Field(prefix, s.prefix, 1)
            .Field(parts != 0, s.parts, parts);
    });
}

// The map of a locality record: its own, or that of the street (or the state or country locality) it names.
std::uint32_t MapOfLocality(IndexModel_t const& m, IndexSection_t<IxStreet_t> const& section, std::uint32_t n,
                            int depth = 0) {
    // Record numbers count from 1, and 0 is the result for a number that leads nowhere. Since map
    // numbers also start at 1, such a record matches no map in RecordNumberBlock.
    if (n == 0 || n > section.records.size() || depth > 2) return 0;
    IxStreet_t const& r = section.records[n - 1];
    if (!r.reference) return r.map;
    // Compares addresses, so the section passed in must be the model's own and not a copy.
    bool const city = &section == &m.cityLocalities;
    std::uint32_t const f = section.flags;
    // The low bits of a reference are flags, one for each of two section flags that is set. With
    // just bit 15 set in the city localities, the reference 4 << 1 | 1 = 9 shifts by 1 to street
    // 4; with bits 16 and 17 set in the country localities, 2 << 2 | 2 = 10 shifts by 2 to street
    // 2.
    int const shift = (city ? ((f >> 15) & 1) + ((f >> 16) & 1) : ((f >> 16) & 1) + ((f >> 17) & 1));
    std::uint32_t const target = *r.reference >> shift;
    // Here a city locality names a regional record instead of a street. The states' localities are
    // preferred and the countries' serve when there are none. The regional section is not the city
    // one, so the recursion goes one step deep.
    if (city && (f & 0x20000)) {
        auto const& regional = m.stateLocalities.records.empty() ? m.countryLocalities : m.stateLocalities;
        return MapOfLocality(m, regional, target, depth + 1);
    }
    return target >= 1 && target <= m.streets.records.size() ? m.streets.records[target - 1].map : 0;
}

// The record numbers of map `map` in each section, as the trimmers read them: offsets from the block's start and
// counts, then the lists, each entry as wide as its section's record numbers.
Bytes_t Writer_t::RecordNumberBlock(std::uint32_t map) const {
    // The order in which the lists are added is the order of the pairs in the block's head, so it
    // is part of the format. The count kept beside each list sets the width of its entries.
    std::vector<std::pair<std::vector<std::uint32_t>, std::size_t>> lists;  // Numbers, section count.
    auto const numbers = [&](auto const& records, auto mapOf) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t n = 1; n <= records.size(); ++n) {
            if (mapOf(n) == map) out.push_back(n);
        }
        lists.push_back({out, records.size()});
    };
    numbers(m.features.records, [&](std::uint32_t n) { return m.features.records[n - 1].map; });
    std::vector<std::uint32_t> byGroups;  // The feature-group records (from 1) of the map's features.
    for (std::uint32_t k = 0; k < m.featureGroups.size(); ++k) {
        // The top bit of a group's reference is a flag and must be masked off. With 5 features the
        // reference takes 1 byte, the mask is 0x7F, and 0x85 names feature 5.
        int const width = BytesFor(2 * m.features.records.size());
        auto const n =
            static_cast<std::uint32_t>(m.featureGroups[k].reference & ((std::uint64_t{1} << (8 * width - 1)) - 1));
        if (n >= 1 && n <= m.features.records.size() && m.features.records[n - 1].map == map) byGroups.push_back(k + 1);
    }
    lists.push_back({byGroups, m.features.records.size()});
    numbers(m.streets.records, [&](std::uint32_t n) { return m.streets.records[n - 1].map; });
    numbers(m.cities.records, [&](std::uint32_t n) { return m.cities.records[n - 1].map; });
    numbers(m.postcodes.records, [&](std::uint32_t n) { return m.postcodes.records[n - 1].map; });
    for (auto const* section : {&m.cityLocalities, &m.stateLocalities, &m.countryLocalities}) {
        numbers(section->records, [&](std::uint32_t n) { return MapOfLocality(m, *section, n); });
    }
    numbers(m.finders.records, [&](std::uint32_t n) {
        // Places are counted from 0 here, unlike the record numbers above, so the index is used
        // without subtracting 1.
        std::uint32_t const place = m.finders.records[n - 1].place;
        return place < m.finderPlaces.records.size() ? m.finderPlaces.records[place].map : 0;
    });
    // 2 bytes for this length itself, nine offsets of 4 bytes and eight counts of 4 bytes: 2 + 36
    // + 32 = 70. Adding a list changes the sum.
    constexpr std::uint32_t cHead = 70;
    Record_t head;
    head.Field(true, cHead, 2);
    Record_t body;
    // Each list starts where the one before it ends. For map 1 of Version2Index the features 1, 4
    // and 5 start at 70 in one byte each, the three group numbers at 73, and the streets at 76. An
    // empty list has the offset of its successor and a count of 0.
    std::uint32_t at = cHead;
    for (std::size_t k = 0; k < lists.size(); ++k) {
        auto const& [list, count] = lists[k];
        int const width = BytesFor(count);
        head.Field(true, at, 4);
        if (k != 1) head.Field(true, list.size(), 4);  // Both feature lists share the first count.
        for (std::uint32_t n : list) body.Field(true, n, width);
        at += static_cast<std::uint32_t>(list.size() * width);
    }
    head.mBytes.insert(head.mBytes.end(), body.mBytes.begin(), body.mBytes.end());
    return head.mBytes;
}

// Appends the sections in a fixed order, reading the current end of mOut as the offset of what
// comes next. Hence offsets must be taken before the matching append, and places that depend on
// later data are patched at the end.
WrittenIndex_t Writer_t::Write() {
    mOut.Patch(0, m.headerLength, 2);
    for (std::size_t k = 0; k < 10; ++k) mOut.Patch(2 + k, static_cast<std::uint8_t>("TALDEX MDR"[k]), 1);
    mOut.Patch(12, m.version, 2);
    // These fields lie at 21 to 26, so a shorter header must not receive them.
    if (m.headerLength > 28) {
        mOut.Patch(21, m.codePage, 2);
        mOut.Patch(23, m.sortId, 2);
        mOut.Patch(25, m.secondSortId, 2);
    }
    int const mapWidth = MapWidth(), labelWidth = LabelWidth();
    auto const count = [](auto const& section) { return section.records.size(); };

    // The land survey first, so that an index cut short keeps its block.
    if (m.survey) {
        std::array<Placed_t, 5> placed{};
        for (std::size_t k = 0; k < 5; ++k) {
            IxSurveyLevel_t const& level = m.survey->levels[k];
            Packed_t const packed = PackBits(level.records, level.recordSize);
            // The second member holds the number of records here instead of a size in bytes. The
            // model may override it to state a count that differs from the records written.
            placed[k] = {static_cast<std::uint32_t>(mOut.Size()),
                         level.count.value_or(static_cast<std::uint32_t>(level.records.size())),
                         static_cast<std::uint32_t>(packed.recordSize)};
            mOut.Append(packed.bits.Bytes());
            mOut.Zeros(8);  // Room for the last record's read-ahead.
        }
        auto const at = static_cast<std::uint32_t>(mOut.Size());
        // By default the length of the block: this 2-byte field and five descriptors of 14 bytes,
        // 72 in all. The model can set the length and the number of descriptors apart from each
        // other; the latter must not exceed the five levels.
        mOut.U16(m.survey->length.value_or(2 + 14 * 5));
        for (int k = 0; k < m.survey->descriptors; ++k) {
            mOut.U32(placed[k].offset).U32(placed[k].size).U16(placed[k].recordSize).U32(m.survey->levels[k].flags);
        }
        Word(660, at);
        Word(664, static_cast<std::uint32_t>(mOut.Size()) - at);
    }
    // Maps: a u32 map id each; with record-number blocks also their positions, patched once they are written.
    std::size_t mapRecords = 0;
    // An id takes 4 bytes, and each kind of per-map block adds a 4-byte position: 4, 8 or 12.
    int const mapSize = (m.mapsFlags & 1) ? (m.secondBlocks ? 12 : 8) : 4;
    {
        std::vector<Bytes_t> records;
        for (std::uint32_t id : m.maps) records.push_back(Record_t().Field(true, id, 4).mBytes);
        // Remembers where Place is about to put the records. It fills each 4-byte id with zeros up
        // to mapSize, which creates the slots that the last loop of this method patches.
        mapRecords = mOut.Size();
        Describe(29, records.empty() ? Placed_t{} : Place(records, mapSize), m.mapsFlags);
    }
    // The two positions are 22 bytes apart: a descriptor of 14 and the offset and length of the
    // second part, 4 bytes each.
    constexpr std::size_t tokensAt[] = {426, 448};
    for (std::size_t k = 0; k < m.tokens.size(); ++k) {
        IxTokens_t const& t = m.tokens[k];
        if (t.records.empty() && t.second.empty()) continue;
        auto const records = static_cast<std::uint32_t>(mOut.Size());
        mOut.Append(t.records);
        auto const second = static_cast<std::uint32_t>(mOut.Size());
        mOut.Append(t.second);
        Describe(tokensAt[k], {records, static_cast<std::uint32_t>(t.records.size()), t.recordSize}, t.flags);
        Word(tokensAt[k] + 14, second);
        Word(tokensAt[k] + 18, static_cast<std::uint32_t>(t.second.size()));
    }
    constexpr std::size_t typeListAt[] = {43, 57, 71, 470, 484};
    for (std::size_t k = 0; k < m.typeLists.size(); ++k) {
        // These records are given as raw bytes, so they only need wrapping for Section; the widest
        // sets the record size when the model gives none.
        Section(typeListAt[k], m.typeLists[k], [](Bytes_t const& record) { return Record_t{record}; });
    }
    Section(85, m.cities, [&](IxCity_t const& c) {
        std::uint32_t const f = m.cities.flags;
        // A city names a spelled state if there are such records and a spelled country otherwise,
        // so emptying the spelled states also changes what sets the width of this field.
        std::size_t const spelled = count(m.spelledStates) != 0 ? count(m.spelledStates) : count(m.spelledCountries);
        std::size_t const localities = count(m.cityLocalities);
        // The block offset is as wide as the city localities section's size in bytes, known only once placed:
        // the model's records give it through their record size.
        std::size_t const cityLlocSize =
            m.cityBlocks.empty() ? localities * m.cityLocalities.recordSize.value_or(0) : mBlocks.size();
        // A block number of 0 or more is turned into its byte offset, and at() throws for a number
        // past the last block. A negative number writes the model's blockOffset as it stands.
        std::uint32_t const blockOffset = c.block >= 0 ? mBlockOffsets.at(c.block) : c.blockOffset;
        Record_t r;
        // The field order and the flag tests define the record layout. Flag 0x100 wins over 0x800,
        // so a record holds a first locality or a block offset but never both. With the flags of
        // FamilyIndex the record takes 1 + 1 + 3 + 3 + 1 + 1 + 1 = 11 bytes.
        return r.Field(true, c.map, mapWidth)
            .Field(true, c.index, static_cast<int>((f & 3) + 1))
            .Field(true, c.labelOffset, 3)
            .Field(f & 0x4, c.field16, 2)
            .Field(f & 0x8, Label(c.label), labelWidth)
            .Field(f & 0x100, c.firstLocality, BytesFor(m.cityBlocks.empty() ? localities : mBlocks.size()))
            .Field((f & 0x800) && !(f & 0x100), blockOffset, BytesFor(cityLlocSize))
            .Field(f & 0x400, c.spelled, BytesFor(spelled))
            .Field(f & 0x1000, c.flagByte, 1)
            .Field((f & 0x2000) && count(m.addressFormats) >= 2, c.addressFormat, BytesFor(count(m.addressFormats)));
    });
    Section(99, m.postcodes, [&](IxPostcode_t const& p) {
        std::uint32_t const f = m.postcodes.flags;
        return Record_t()
            .Field(true, p.map, mapWidth)
            .Field(true, p.id, static_cast<int>((f & 3) + 1))
            .Field(f & 4, Label(p.label), labelWidth);
    });
    Streets(113, m.streets, false);
    // The street locality index and the feature index: name prefixes and the first record of each.
    auto const nameIndex = [&](std::size_t at, IndexSection_t<IxNameIndex_t> const& section) {
        Section(at, section, [&](IxNameIndex_t const& x) {
            // Bits 8 to 15 of the flags give the prefix length. Shorter prefixes are filled with
            // zeros, and the rest of the record, 2 bytes by default, holds the record number: a
            // prefix of 4 in records of 6 leaves 2.
            int const p = static_cast<int>((section.flags >> 8) & 0xFF);
            Record_t r;
            for (int k = 0; k < p; ++k) r.Field(true, k < static_cast<int>(x.prefix.size()) ? x.prefix[k] : 0, 1);
            return r.Field(true, x.first, static_cast<int>(section.recordSize.value_or(p + 2)) - p);
        });
    };
    nameIndex(127, m.streetIndex);
    Section(141, m.featureHeaders, [&](IxFeatureHeader_t const& h) {
        // The type takes one byte and the group number the remainder, so a record size of 2 leaves
        // 1 byte for it and the default leaves 3.
        int const width = static_cast<int>(m.featureHeaders.recordSize.value_or(4)) - 1;
        return Record_t().Field(true, h.type, 1).Field(true, h.firstGroup, width);
    });
    // One byte of subtype and the reference. Doubling the feature count keeps the top bit free for
    // the flag: 127 features give 254 and fit one byte below bit 7, while 128 give 256 and need
    // two. RecordNumberBlock relies on the same width.
    int const featureWidth = BytesFor(2 * count(m.features)) + 1;
    {
        std::vector<Bytes_t> records;
        for (IxFeatureGroup_t const& g : m.featureGroups) {
            records.push_back(Record_t().Field(true, g.subtype, 1).Field(true, g.reference, featureWidth - 1).mBytes);
        }
        Placed_t const placed = records.empty() ? Placed_t{} : Place(records, featureWidth);
        // The header gets just offset and size here, so the record size is not stated and has to
        // follow from the number of features.
        Word(155, placed.offset);
        Word(159, placed.size);
    }
    Section(167, m.features, [&](IxFeature_t const& x) {
        std::uint32_t const e = m.features.flags;
        // Bits 2 and 3 widen the city reference from 2 bytes upwards, and two 3-bit fields at 14
        // and 17 give the widths of next and extra, where 0 leaves the field out. With the flags
        // of FamilyIndex a record takes 1 + 3 + 3 + 2 + 3 + 1 + 1 + 2 = 16 bytes.
        return Record_t()
            .Field(true, x.map, mapWidth)
            .Field(true, x.point, (e & 0x100) ? 4 : 3)
            .Field(true, x.mapLabel, (e & 0x200) ? 4 : 3)
            .Field(e & 1, x.city, static_cast<int>(((e >> 2) & 3) + 2))
            .Field(e & 2, Label(x.label), labelWidth)
            .Field(e & 0x400, x.languageByte, 1)
            .Field(((e >> 14) & 7) != 0, x.next, static_cast<int>((e >> 14) & 7))
            .Field(((e >> 17) & 7) != 0, x.extra, static_cast<int>((e >> 17) & 7));
    });
    nameIndex(181, m.featureIndex);
    Section(195, m.states, [&](IxState_t const& s) {
        // No flag governs these fields, so the label offset is written even when the index has no
        // labels; it is then 0. The same holds for the countries below.
        return Record_t()
            .Field(true, s.map, mapWidth)
            .Field(true, s.id, 2)
            .Field(true, s.country, 2)
            .Field(true, Label(s.label), labelWidth);
    });
    Section(209, m.countries, [&](IxCountry_t const& c) {
        return Record_t().Field(true, c.map, mapWidth).Field(true, c.id, 2).Field(true, Label(c.label), labelWidth);
    });
    // Labels, and their Huffman table as records of one byte.
    {
        Placed_t const labels{static_cast<std::uint32_t>(mOut.Size()), static_cast<std::uint32_t>(mLabels.mOut.Size())};
        mOut.Append(mLabels.mOut.Bytes());
        Word(223, labels.offset);
        Word(227, labels.size);
        // A single byte, so it needs a length check of its own in place of Word.
        if (m.headerLength > 231) mOut.Patch(231, m.labels == IndexLabels_t::huffman ? 1 : 0, 1);
        if (m.labels == IndexLabels_t::huffman) {
            Bytes_t const table = mLabels.mCode.Table();
            std::vector<Bytes_t> records;
            for (std::uint8_t byte : table) records.push_back({byte});
            Describe(232, Place(records, 1), 0);
        }
    }
    if (!m.accelerators.empty()) {
        auto const at = static_cast<std::uint32_t>(mOut.Size());
        for (IxAccelTable_t const& table : m.accelerators) {
            // Each table is gathered apart because its length, in the width the model asks for,
            // has to precede it.
            ByteWriter_t body;
            body.U16(table.flags);
            if (table.flags & 0x8000) body.U16(table.second);
            for (IxAccelBlock_t const& block : table.blocks) {
                // Bits 8 to 11 of the layout hold the prefix length less 1, and bits 1 and 2 the
                // width of the record number less 1. The layout 0x109 means a prefix of 2 and a
                // number of 1 byte.
                int const prefix = ((block.layout >> 8) & 0xF) + 1, width = ((block.layout >> 1) & 3) + 1;
                for (IxAccelEntry_t const& entry : block.entries) {
                    Record_t r;
                    for (int k = 0; k < prefix; ++k) {
                        r.Field(true, k < static_cast<int>(entry.prefix.size()) ? entry.prefix[k] : 0, 1);
                    }
                    r.Field(true, entry.record, width);
                    // The layout states the entry size separately. A larger size adds zeros, a
                    // smaller one cuts the record number, so prefix and width should add up to at
                    // most this size.
                    r.mBytes.resize(AccelEntrySize(block.layout));
                    body.Append(r.mBytes);
                }
            }
            mOut.Append(Vs(static_cast<std::uint32_t>(body.Size()), table.lengthWidth));
            mOut.Append(body.Bytes());
        }
        Word(246, at);
        Word(250, static_cast<std::uint32_t>(mOut.Size()) - at);
    }
    if (m.cityBlocks.empty()) {
        Streets(286, m.cityLocalities, true);
    } else {
        // Blocks vary in length, so the record size is stated as 1 and the section is found by
        // byte offsets from the cities. The flags still come from the city localities, whose own
        // records are not written in this case.
        Placed_t const placed{static_cast<std::uint32_t>(mOut.Size()), static_cast<std::uint32_t>(mBlocks.size()), 1};
        mOut.Append(mBlocks);
        Describe(286, placed, m.cityLocalities.flags);
    }
    Streets(300, m.stateLocalities, true);
    Streets(314, m.countryLocalities, true);
    Section(328, m.statesByName, [&](IxRegionByName_t const& s) {
        return Record_t()
            .Field(true, s.map, mapWidth)
            .Field(true, s.id, 2)
            .Field(true, s.country, 2)
            .Field(true, s.mapLabel, 3);
    });
    Section(342, m.countriesByName, [&](IxRegionByName_t const& c) {
        // Unlike the states above, there is no country field, so the model's value for it is
        // ignored.
        return Record_t().Field(true, c.map, mapWidth).Field(true, c.id, 2).Field(true, c.mapLabel, 3);
    });
    auto const list = [&](std::size_t at, IndexSection_t<std::uint32_t> const& section) {
        Section(at, section, [&](std::uint32_t value) {
            // The record size serves as the field width too, so it must be large enough for the
            // highest number in the list.
            return Record_t().Field(true, value, static_cast<int>(section.recordSize.value_or(4)));
        });
    };
    list(356, m.countryCities);
    list(370, m.countryStates);
    list(384, m.stateCities);
    Section(398, m.spelledStates, [&](IxSpelled_t const& s) {
        std::uint32_t const g = m.spelledStates.flags;
        std::size_t const localities =
            (g & 0x40) ? std::max(count(m.stateLocalities), count(m.spelledStates)) : count(m.stateLocalities);
        std::size_t const formats = count(m.addressFormats);
        // A field that points into another list is as wide as that list's record numbers, so
        // firstCity follows the record size of the state cities and firstFinder the count of
        // finders. The address format also needs at least two formats to appear.
        return Record_t()
            .Field(true, s.firstByName, BytesFor(count(m.statesByName)))
            .Field(g & 1, Label(s.label), labelWidth)
            .Field(g & 2, s.firstLocality, BytesFor(localities))
            .Field(g & 4, s.firstCity, static_cast<int>(m.stateCities.recordSize.value_or(4)))
            .Field(((g >> 3) & 3) != 0, s.accelStart, static_cast<int>((g >> 3) & 3))
            .Field(g & 0x20, s.accelFlags, 2)
            .Field(g & 0x40, s.languageByte, 1)
            .Field(g & 0x80, s.firstFinder, BytesFor(count(m.finders)))
            .Field((g & 0x100) && formats >= 2, s.addressFormat, BytesFor(formats));
    });
    Section(412, m.spelledCountries, [&](IxSpelled_t const& s) {
        // The options resemble those of the spelled states but sit at other bits: the accelerator
        // start has its width at bits 4 and 5 instead of 3 and 4, and the language byte is bit 7
        // instead of 6.
        std::uint32_t const f = m.spelledCountries.flags;
        std::size_t const localities =
            (f & 0x80) ? std::max(count(m.countryLocalities), count(m.spelledCountries)) : count(m.countryLocalities);
        return Record_t()
            .Field(true, s.firstByName, BytesFor(count(m.countriesByName)))
            .Field(f & 1, Label(s.label), labelWidth)
            .Field(f & 2, s.firstLocality, BytesFor(localities))
            .Field(f & 4, s.firstCity, static_cast<int>(m.countryCities.recordSize.value_or(4)))
            .Field(f & 8, s.firstState, static_cast<int>(m.countryStates.recordSize.value_or(4)))
            .Field(((f >> 4) & 3) != 0, s.accelStart, static_cast<int>((f >> 4) & 3))
            .Field(f & 0x40, s.accelFlags, 2)
            .Field(f & 0x80, s.languageByte, 1)
            .Field(f & 0x100, s.firstFinder, BytesFor(count(m.finders)))
            .Field(f & 0x200, s.secondLocality, BytesFor(count(m.countryLocalities)));
    });
    // Splits each subclass into a key with a start position and a run in one shared list of
    // features. Without subclasses both descriptors stay zero.
    if (!m.subclasses.records.empty()) {
        int const positionWidth = static_cast<int>(m.subclasses.flags & 3) + 1;
        int const numberWidth = static_cast<int>(m.duplicatesFlags & 3) + 1;
        IndexSection_t<std::pair<std::uint32_t, std::uint32_t>> byName{m.subclasses.flags, {}, m.subclasses.recordSize};
        IndexSection_t<std::uint32_t> duplicates{m.duplicatesFlags, {}, std::nullopt};
        for (IxSubclass_t const& c : m.subclasses.records) {
            // Read before the features are added, so it is the 1-based position of the subclass's
            // first feature. Subclasses with 2 and 3 features start at 1 and 3.
            byName.records.push_back({c.key, static_cast<std::uint32_t>(duplicates.records.size() + 1)});
            duplicates.records.insert(duplicates.records.end(), c.features.begin(), c.features.end());
        }
        // A closing record with one past the last position, 6 in that example, so the length of
        // each run is the next start less its own.
        byName.records.push_back({0xFFFF, static_cast<std::uint32_t>(duplicates.records.size() + 1)});
        Section(258, byName, [&](std::pair<std::uint32_t, std::uint32_t> const& r) {
            return Record_t().Field(true, r.first, 2).Field(true, r.second, positionWidth);
        });
        Section(272, duplicates, [&](std::uint32_t feature) { return Record_t().Field(true, feature, numberWidth); });
    }
    Section(498, m.featureExtras, [&](IxFeatureExtra_t const& x) {
        // The label width follows the flags of the features section, not those of this one.
        return Record_t().Field(true, x.mapLabel, (m.features.flags & 0x200) ? 4 : 3).Field(true, x.languageByte, 1);
    });
    {
        // The bits needed to hold n itself, at least 1: 3 gives 2 and 4 gives 3.
        auto const bits = [](std::size_t n) {
            int b = 1;
            while ((std::size_t{1} << b) <= n) ++b;
            return n < 2 ? 1 : b;
        };
        std::size_t const places = count(m.finderPlaces);
        // Places count from 0, so the highest value is places - 1: three places need 2 bits for 0
        // to 2. Without places the field is left out.
        int const placeBits = places == 0 ? 0 : places == 1 ? 1 : bits(places - 1);
        BitSection(512, m.finders, [&](IxFinder_t const& f) {
            std::vector<std::pair<std::uint32_t, int>> fields{{f.place, placeBits}, {f.code, 8}};
            // Label references are whole bytes wide even in these bit-packed records. With three
            // places, 3-byte labels and both flags set, a finder takes 2 + 8 + 24 + 1 = 35 bits.
            if (m.finders.flags & 1) fields.push_back({Label(f.label), 8 * labelWidth});
            if (m.finders.flags & 2) fields.push_back({f.extra, 1});
            return fields;
        });
        // Flag 0x20 decides whether region numbers mean spelled countries or spelled states, and
        // with it their width.
        std::size_t const regions = (m.finderPlaces.flags & 0x20) ? count(m.spelledCountries) : count(m.spelledStates);
        BitSection(526, m.finderPlaces, [&](IxFinderPlace_t const& p) {
            return std::vector<std::pair<std::uint32_t, int>>{
                {p.map, bits(m.maps.size())},
                {p.index, static_cast<int>((m.finderPlaces.flags & 0x1F) + 1)},
                {p.region, regions == 0 ? 0 : bits(regions)}};
        });
        auto const bitList = [&](std::size_t at, IndexSection_t<std::uint32_t> const& section) {
            BitSection(at, section, [&](std::uint32_t value) {
                // In these two lists the record size counts bits, not bytes: 3 allows numbers up
                // to 7.
                return std::vector<std::pair<std::uint32_t, int>>{
                    {value, static_cast<int>(section.recordSize.value_or(8))}};
            });
        };
        bitList(540, m.stateFinders);
        bitList(554, m.countryFinders);
    }
    if (m.japan) {
        // The directory is collected while the levels are written, because each of its records
        // needs the offset of its level; it follows behind them.
        std::vector<Bytes_t> directory;
        for (IxJapanLevel_t const& level : m.japan->levels) {
            Packed_t const packed = PackBits(level.entries, level.bits);
            Bytes_t const bytes = packed.bits.Bytes();
            Record_t r;
            // mOut.Size() is the level's offset here because its bytes are appended at the end of
            // the loop body.
            r.Field(true, mOut.Size(), 4).Field(true, bytes.size(), 4).Field(true, packed.recordSize, 4);
            // Copied as the model gives them. Nothing checks these widths against the entries, so
            // a changed entry layout must be reflected in both.
            r.Field(true, level.widthsA, 4).Field(true, level.widthsB, 4);
            // The five fields take 20 bytes; a larger record size adds zeros and a smaller one
            // cuts fields off.
            r.mBytes.resize(m.japan->recordSize);
            directory.push_back(r.mBytes);
            mOut.Append(bytes);
        }
        Placed_t const placed{static_cast<std::uint32_t>(mOut.Size()),
                              static_cast<std::uint32_t>(directory.size() * m.japan->recordSize), m.japan->recordSize};
        for (Bytes_t const& record : directory) mOut.Append(record);
        DescribeWide(600, placed, m.japan->flags);
    }
    if (m.phones) {
        Packed_t const packed = PackBits(m.phones->records, m.phones->bits);
        Bytes_t const bytes = packed.bits.Bytes();
        // Describing patches the header without growing the buffer, so the size read here is the
        // offset at which the records land next.
        DescribeWide(568,
                     {static_cast<std::uint32_t>(mOut.Size()), static_cast<std::uint32_t>(bytes.size()),
                      static_cast<std::uint32_t>(packed.recordSize)},
                     m.phones->flags);
        mOut.Append(bytes);
        auto const at = static_cast<std::uint32_t>(mOut.Size());
        for (std::uint32_t v : m.phones->index) mOut.Append(Record_t().Field(true, v, m.phones->indexSize).mBytes);
        DescribeWide(584, {at, static_cast<std::uint32_t>(mOut.Size()) - at, m.phones->indexSize}, m.phones->indexWord);
    }
    Word(616, m.word616);
    if (!m.delimiters.empty()) {
        Word(620, static_cast<std::uint32_t>(mOut.Size()));
        mOut.Text(m.delimiters, true);
    }
    // Uses the 16-byte descriptor, which runs from 624 up to 640, where the next word follows.
    Section(
        624, m.addressFormats,
        [&](IxPair_t const& p) {
            std::uint32_t const a = m.addressFormats.flags;
            return Record_t().Field(a & 1, p.first, 4).Field(a & 2, p.second, 4);
        },
        true);
    Word(640, m.rangeEnd);
    Section(
        644, m.zones,
        [&](IxPair_t const& p) {
            std::uint32_t const z = m.zones.flags;
            // Both members of a pair are numbers of spelled countries, so they share the width
            // that their count needs.
            int const w = BytesFor(count(m.spelledCountries));
            return Record_t().Field(z & 1, p.first, w).Field(z & 2, p.second, w);
        },
        true);
    // Comes last because the blocks go behind the sections, and the map records that point to them
    // were written near the start with empty slots.
    if (m.mapsFlags & 1) {
        for (std::uint32_t map = 1; map <= m.maps.size(); ++map) {
            std::size_t const record = mapRecords + (map - 1) * mapSize;
            mOut.Patch(record + 4, static_cast<std::uint32_t>(mOut.Size()), 4);
            mOut.Append(RecordNumberBlock(map));
            if (m.secondBlocks) {
                mOut.Patch(record + 8, static_cast<std::uint32_t>(mOut.Size()), 4);
                // A block in the same style with one empty list: a head of 2 + 4 + 4 = 10 bytes,
                // the list's offset 10, just behind the head, and a count of 0.
                mOut.Append(Record_t().Field(true, 10, 2).Field(true, 10, 4).Field(true, 0, 4).mBytes);
            }
        }
    }
    // The label offsets are returned with the bytes so that a caller can refer to a label by its
    // text, as SurveyedIndex does.
    WrittenIndex_t written{mOut.Bytes(), mLabels.mOffsets};
    return written;
}

}  // namespace

// Bits 3 to 7 hold the entry size less 2, so sizes run from 2 to 33 bytes.
int AccelEntrySize(std::uint16_t layout) {
    return ((layout >> 3) & 0x1F) + 2;
}

// The bytes needed to hold the count itself, at least 1: 0 and 255 give 1, 256 gives 2, and 65536
// gives 3.
int BytesFor(std::uint64_t count) {
    int bytes = 1;
    for (; count > 0xFF; count >>= 8) ++bytes;
    return bytes;
}

WrittenIndex_t WriteIndex(IndexModel_t const& model) {
    // The writer keeps a reference to the model, which holds since it lives just for this
    // expression.
    return Writer_t(model).Write();
}

}  // namespace test

namespace test {

// Map 1 holds Alba with North; map 2 Alba with North and South; map 3 Borea with East. Alba has a second spelling,
// "Albe", in language 1; a zone joins both countries. Ashford of North lies in maps 1 and 2, another Ashford in South.
IndexModel_t FamilyIndex() {
    IndexModel_t m;
    m.maps = {0x100, 0x200, 0x300};
    m.countries.records = {{1, 1, "Alba"}, {2, 1, "Alba"}, {3, 1, "Borea"}};
    m.states.records = {{1, 1, 1, "North"}, {2, 1, 1, "North"}, {2, 2, 1, "South"}, {3, 1, 1, "East"}};
    // The spelled countries below point into this list by 1-based position: Alba fills 1 and 2,
    // one for each of its maps, and Borea is 3. The states by name work alike, with East at 1,
    // North from 2 and South at 4.
    m.countriesByName.records = {{1, 1, 0, 0x10}, {2, 1, 0, 0x10}, {3, 1, 0, 0x20}};
    m.statesByName.records = {{3, 1, 1, 0x30}, {1, 1, 1, 0x40}, {2, 1, 1, 0x40}, {2, 2, 1, 0x50}};
    m.spelledCountries.flags = 0x1 | 0x2 | 0x4 | 0x8 | 0x80;
    // firstState counts into countryStates, which holds 2, 3, 1: Alba starts at 1 with North and
    // South, and Borea at 3 with East. The second spelling shares the positions of the first.
    m.spelledCountries.records = {
        {.firstByName = 1, .label = "Alba", .firstLocality = 1, .firstCity = 1, .firstState = 1, .languageByte = 0xC4},
        {.firstByName = 1, .label = "Albe", .firstLocality = 1, .firstCity = 1, .firstState = 1, .languageByte = 0x01},
        {.firstByName = 3, .label = "Borea", .firstLocality = 4, .firstCity = 4, .firstState = 3, .languageByte = 0x84},
    };
    m.spelledStates.flags = 0x1 | 0x2 | 0x4;
    m.spelledStates.records = {
        {.firstByName = 1, .label = "East", .firstLocality = 1, .firstCity = 1},
        {.firstByName = 2, .label = "North", .firstLocality = 2, .firstCity = 2},
        {.firstByName = 4, .label = "South", .firstLocality = 0, .firstCity = 4},
    };
    // Cities: name, then state, then country; each run's first record marked in bit 23.
    m.cities.flags = 0x8 | 0x10 | 0x100 | 0x400 | 0x1000;
    // The spelled field is a number in the spelled states: 1 is East, 2 North and 3 South. The
    // first two records are one city in two maps and share their first locality.
    m.cities.records = {
        {.map = 1, .index = 1, .labelOffset = 0x800000 | 0x11, .label = "Ashford", .firstLocality = 1, .spelled = 2},
        {.map = 2,
         .index = 1,
         .labelOffset = 0x11,
         .label = "Ashford",
         .firstLocality = 1,
         .spelled = 2,
         .flagByte = 0x00},
        {.map = 2, .index = 2, .labelOffset = 0x800000 | 0x12, .label = "Ashford", .firstLocality = 3, .spelled = 3},
        {.map = 3, .index = 1, .labelOffset = 0x800000 | 0x13, .label = "Brook", .firstLocality = 4, .spelled = 1},
        {.map = 1, .index = 2, .labelOffset = 0x800000 | 0x14, .label = "Cley", .firstLocality = 5, .spelled = 2},
    };
    m.postcodes.flags = 0x1 | 0x4;
    m.postcodes.records = {{1, 0x101, "AB1"}, {2, 0x102, "AB2"}, {3, 0x2FF, "ZZ9"}};
    m.streets.flags = 0x1 | 0x2 | 0x20 | (2 << 6) | (5 << 9);
    m.streets.records = {
        {.map = 1, .labelOffset = 0x800000 | 0x21, .label = "High St", .prefix = 0, .parts = 0x0043},
        {.map = 2, .labelOffset = 0x21, .label = "High St", .prefix = 0, .parts = 0x0042},
        {.map = 3, .labelOffset = 0x800000 | 0x22, .label = "Le Mill Rd", .prefix = 3, .parts = 0x1FFF},
        {.map = 1, .labelOffset = 0x800000 | 0x23, .label = "Quay", .prefix = 0, .parts = 0},
    };
    m.cityLocalities.flags = 0x800 | 0x8000;
    m.cityLocalities.recordSize = 1;
    // Each reference is a street number shifted left by one, with a flag in the low bit, to match
    // bit 15 in the section flags.
    m.cityLocalities.records = {{.reference = 1 << 1 | 1},
                                {.reference = 2 << 1},
                                {.reference = 4 << 1 | 1},
                                {.reference = 3 << 1},
                                {.reference = 1 << 1}};
    m.stateLocalities.flags = 0x1 | 0x4 | (1 << 3) | (3 << 6);
    m.stateLocalities.records = {
        {.map = 3, .labelOffset = 0x800000 | 0x22, .label = "Le Mill Rd", .prefix = 3},
        {.map = 1, .labelOffset = 0x800000 | 0x21, .label = "High St", .parts = 0x15},
        {.map = 2, .labelOffset = 0x21, .label = "High St", .parts = 0x2A},
        {.map = 1, .labelOffset = 0x800000 | 0x23, .label = "Quay"},
    };
    m.countryLocalities.flags = 0x1000 | 0x10000 | 0x20000;
    m.countryLocalities.recordSize = 2;
    // Two flag bits sit below the street number here, as bits 16 and 17 are set. The streets come
    // out as 1, 2, 4 for Alba and 3 for Borea, which is why Borea's first locality is 4.
    m.countryLocalities.records = {
        {.reference = 1 << 2 | 1}, {.reference = 2 << 2 | 2}, {.reference = 4 << 2 | 3}, {.reference = 3 << 2}};
    // Features: 3-byte point and label references, city references of 2 bytes, index labels and language bytes;
    // feature 4 continues in feature 5, feature 3 takes its label from extra record 1.
    m.features.flags = 0x1 | 0x2 | 0x400 | 0x800 | (1 << 14) | (2 << 17);
    m.features.records = {
        {.map = 1, .point = 0x030201, .mapLabel = 0x800031, .city = 0x8001, .label = "Inn", .languageByte = 0xC0},
        {.map = 2, .point = 0x000105, .mapLabel = 0x000032, .city = 0x4001, .label = "Mill", .languageByte = 0x85},
        {.map = 3, .point = 0x0A0B0C, .mapLabel = 0x400001, .city = 0x0001, .label = "Tower", .extra = 0x1234},
        {.map = 1, .point = 0x000001, .mapLabel = 0x000034, .city = 0x8005, .label = "Old Inn", .next = 5},
        {.map = 1, .point = 0x000002, .mapLabel = 0x000035, .city = 0x8005, .label = "New Inn", .languageByte = 0x41},
    };
    m.featureExtras.records = {{.mapLabel = 0x800036, .languageByte = 0x82}};
    m.featureHeaders.recordSize = 2;
    // Each type begins at a group number: the first covers groups 1 to 3, the second starts at 4
    // and the third at 5. Without their top bit the groups refer to the features 1, 4, 5, 2 and 3.
    m.featureHeaders.records = {{0x2A, 1}, {0x2B, 4}, {0x2F, 5}};
    m.featureGroups = {{1, 0x01}, {2, 0x04}, {0, 0x85}, {3, 0x02}, {7, 0x03}};
    m.countryCities.recordSize = 1;
    m.countryCities.records = {1, 2, 3, 5, 4};
    m.countryStates.recordSize = 1;
    m.countryStates.records = {2, 3, 1};
    m.stateCities.recordSize = 1;
    m.stateCities.records = {4, 1, 2, 5, 3};
    m.zones.flags = 0x3;
    m.zones.recordSize = 2;
    // Two records with the same first number tie the spelled countries 1 and 3 together. The
    // record size of 2 matches two fields of one byte.
    m.zones.records = {{7, 1}, {7, 3}};
    m.addressFormats.flags = 0x3;
    m.addressFormats.recordSize = 8;
    m.addressFormats.records = {{0x11, 0x12}, {0x21, 0x22}};
    m.finderPlaces.flags = 0x3;  // Finder indexes of 4 bits, regions of spelled states.
    // Map, number and region; region 2 is North, 3 South and 1 East. The finders below name these
    // places from 0.
    m.finderPlaces.records = {{1, 5, 2}, {2, 9, 3}, {3, 1, 1}};
    m.finders.flags = 0x3;
    m.finders.records = {{0, 'N', "N1", 1}, {1, 'S', "S1", 0}, {2, 'E', "E1", 1}, {0, 'M', "N2", 0}};
    m.stateFinders.recordSize = 3;
    m.stateFinders.records = {4, 1, 2, 3};
    m.countryFinders.recordSize = 5;
    m.countryFinders.records = {1, 4, 2, 3};
    m.delimiters = " -/";
    m.rangeEnd = 4;
    m.word616 = 0xA5A5;
    return m;
}

}  // namespace test

namespace test {

// Removes the labels together with the flags that announce them. Were a flag left set, its records
// would keep a label field filled with 0. The bit differs from section to section, and states and
// countries have none, so their field stays.
void DropIndexLabels(IndexModel_t& m) {
    m.labels = IndexLabels_t::none;
    m.cities.flags &= ~0x8u;
    m.features.flags &= ~0x2u;
    m.postcodes.flags &= ~0x4u;
    m.spelledCountries.flags &= ~0x1u;
    m.spelledStates.flags &= ~0x1u;
    m.finders.flags &= ~0x1u;
    for (auto* section : {&m.streets, &m.cityLocalities, &m.stateLocalities, &m.countryLocalities}) {
        section->flags &= ~0x1u;
    }
}

}  // namespace test

namespace test {

// Adds a land survey to FamilyIndex, with or without label references in its states.
IndexModel_t SurveyedIndex(bool labels) {
    IndexModel_t m = FamilyIndex();
    // Writes the index once just to learn the label offsets. They stay valid afterwards because
    // they count from the start of the labels and the survey adds no text to them; changing the
    // texts or the label coding after this point would make them stale.
    auto const refs = WriteIndex(m).labels;
    IxSurvey_t survey;
    // Bound by reference, so the assignments below fill survey.levels itself.
    auto& [states, townships, ranges, sections, objects] = survey.levels;
    states.flags = labels ? 1 : 0;
    // Builds one state record of 7 + 2 + 4 + 2 = 15 bits, or 39 with the label reference in front.
    // at() throws if the label is not in the index.
    auto const state = [&](std::string const& label, std::uint32_t code, std::uint32_t map, std::uint32_t id,
                           std::uint32_t first) {
        std::vector<std::pair<std::uint32_t, int>> fields;
        if (labels) fields.push_back({refs.at(label), 24});
        fields.insert(fields.end(), {{code, 7}, {map, 2}, {id, 4}, {first, 2}});
        return fields;
    };
    states.records = {state("Alba", 0x41, 1, 5, 1), state("Borea", 0x7F, 3, 15, 3)};
    // Several values fill their field completely, such as 0x1FF in 9 bits here and 0x3FF in 10
    // bits among the sections, so a field one bit too narrow would show.
    townships.records = {
        {{1, 1}, {2, 2}, {0x1FF, 9}, {1, 3}}, {{0, 1}, {1, 2}, {7, 9}, {3, 3}}, {{1, 1}, {3, 2}, {100, 9}, {4, 3}}};
    ranges.records = {{{1, 1}, {0, 2}, {1, 1}, {0x155, 9}, {1, 2}},
                      {{0, 1}, {3, 2}, {0, 1}, {2, 9}, {1, 2}},
                      {{1, 1}, {1, 2}, {1, 1}, {3, 9}, {2, 2}},
                      {{0, 1}, {0, 2}, {0, 1}, {4, 9}, {2, 2}}};
    sections.records = {{{0x3FF, 10}, {1, 2}}, {{5, 10}, {3, 2}}};
    objects.flags = 3;
    objects.records = {{{1, 2}, {0x800000, 24}, {0x7FFFFF, 24}, {0x123456, 24}, {0x000001, 24}, {9, 4}},
                       {{2, 2}, {0, 24}, {1, 24}, {2, 24}, {3, 24}, {15, 4}},
                       {{3, 2}, {0xFFFFFF, 24}, {0x400000, 24}, {0x3FFFFF, 24}, {0x80, 24}, {0, 4}}};
    m.survey = survey;
    return m;
}

// Turns FamilyIndex into an index without states: what referred to them is cleared or pointed at
// countries instead, and city localities become packed blocks.
IndexModel_t Version2Index() {
    IndexModel_t m = FamilyIndex();
    m.mapsFlags = 0x1 | 0x2;
    // Clearing these has effects in the writer: the width of a city's spelled field now follows
    // the spelled countries, and so must the numbers stored in it.
    m.states = {};
    m.statesByName = {};
    m.spelledStates = {};
    m.stateLocalities = {};
    m.stateCities = {};
    m.countryStates = {};
    m.stateFinders = {};
    m.finderPlaces.flags |= 0x20;  // Regions are spelled countries.
    // The old region numbers meant spelled states and would be wrong under the new flag, so places
    // of map 3 become Borea and the others Alba.
    for (auto& place : m.finderPlaces.records) place.region = place.map == 3 ? 3 : 1;
    // Accelerators of the country localities in region blocks: Alba's of two entries, Borea's of one.
    std::uint16_t const layout = 1 | (2 + 1 - 2) << 3 | 1 << 8;
    // The numbers count from 0 within the country. Alba's localities are High St twice and then
    // Quay, so QU is 2, and LE is 0 as Borea's first.
    m.accelerators = {{0x8000, 0, {{layout, {{"HI", 0}, {"QU", 2}}}, {layout, {{"LE", 0}}}}}};
    m.spelledCountries.flags = 0x1 | 0x2 | 0x4 | (1 << 4) | 0x40 | 0x80;
    m.spelledCountries.records[0].accelStart = 0;
    // Borea's block starts behind Alba's two entries of 3 bytes.
    m.spelledCountries.records[2].accelStart = 6;
    for (auto& s : m.spelledCountries.records) s.accelFlags = layout;
    // Cities name their country and pick their streets from its country localities: Alba holds 1 to 3, so its
    // entries take 2 bits; Borea holds 4 alone, one bit.
    m.cities.flags = 0x10 | 0x400 | 0x800 | 0x1000;
    std::uint32_t const countries[] = {1, 1, 1, 3, 1};
    // Indexes into cityBlocks; -1 makes the writer take blockOffset, which is set for that city
    // below.
    int const blocks[] = {0, -1, 1, 2, 3};
    for (std::size_t k = 0; k < m.cities.records.size(); ++k) {
        m.cities.records[k].spelled = countries[k];
        m.cities.records[k].block = blocks[k];
    }
    m.cities.records[1].blockOffset = 1;  // Not primary: city 1's block.
    m.cityLocalities = {0x20000 | 0x40000, {}, 1};
    // Each is a width and its entries, and each fits in one byte, so the blocks start at 0, 1, 2
    // and 3. The first packs 0 and 1 in 2 bits each, low bits first, into 0x04.
    m.cityBlocks = {{2, {0, 1}}, {2, {2}}, {1, {0}}, {2, {0}}};
    return m;
}

}  // namespace test

namespace test {

namespace {

// What both second-form sources share: maps, countries, postcodes, streets, cities, finders, features, Japanese
// levels. Map 1 holds Alba (North), map 2 Alba (North, South), map 3 Borea (East).
IndexModel_t Version2Common() {
    // Leaves the regional localities, the city localities' records, the places of the finders and
    // the cities' field16 and spelled values to the callers, as these depend on whether regions
    // are countries or states.
    IndexModel_t m;
    m.maps = {0x100, 0x200, 0x300};
    m.mapsFlags = 0x1 | 0x2;
    m.countries.records = {{1, 1, "Alba"}, {2, 1, "Alba"}, {3, 1, "Borea"}};
    m.postcodes.flags = 0x1 | 0x4;
    m.postcodes.records = {{1, 0x101, "AB1"}, {2, 0x102, "AB2"}, {3, 0x2FF, "ZZ9"}};
    m.streets.flags = 0x1 | 0x2 | 0x20 | (2 << 6) | (5 << 9);
    m.streets.records = {
        {.map = 2, .labelOffset = 0x800000 | 0x24, .label = "Ash Row", .prefix = 0, .parts = 0x0002},
        {.map = 1, .labelOffset = 0x800000 | 0x21, .label = "High St", .prefix = 0, .parts = 0x0043},
        {.map = 2, .labelOffset = 0x21, .label = "High St", .prefix = 0, .parts = 0x0042},
        {.map = 3, .labelOffset = 0x800000 | 0x22, .label = "Le Mill Rd", .prefix = 3, .parts = 0x1FFF},
        {.map = 1, .labelOffset = 0x800000 | 0x23, .label = "Quay", .prefix = 0, .parts = 0},
    };
    // Cities by name, with index labels and their map-local regions; city 2 shares the streets of city 1.
    m.cities.flags = 0x4 | 0x8 | 0x10 | 0x100 | 0x400 | 0x1000;
    m.cities.records = {
        {.map = 1, .index = 1, .labelOffset = 0x800000 | 0x11, .label = "Ashford", .firstLocality = 1},
        {.map = 2, .index = 1, .labelOffset = 0x11, .label = "Ashford", .firstLocality = 1, .flagByte = 0x00},
        {.map = 2, .index = 2, .labelOffset = 0x800000 | 0x12, .label = "Ashford", .firstLocality = 2},
        {.map = 3, .index = 1, .labelOffset = 0x800000 | 0x13, .label = "Brook", .firstLocality = 3},
        {.map = 1, .index = 2, .labelOffset = 0x800000 | 0x14, .label = "Cley", .firstLocality = 4},
    };
    // City localities name localities of the region level.
    m.cityLocalities.flags = 0x20000;
    m.cityLocalities.recordSize = 1;
    m.finderPlaces.flags = 0x3;  // Map-local finder numbers of 4 bits.
    m.finders.flags = 0x3;
    m.finders.records = {{0, 'N', "N1", 1}, {1, 'S', "S1", 0}, {2, 'E', "E1", 1}, {0, 'M', "N2", 0}};
    // Features: type group 1 holds the inn, the mill and the old inn, a chain from the inn to the new inn; group 2
    // the tower. The mill and the tower take their names from extras record 2.
    m.features.flags = 0x1 | 0x2 | 0x10 | 0x400 | 0x800 | (1 << 14) | (2 << 17);
    m.features.records = {
        {.map = 1,
         .point = 0x030201,
         .mapLabel = 0x800031,
         .city = 0x8001,
         .label = "Inn",
         .languageByte = 0xC0,
         .next = 4},
        {.map = 2, .point = 0x000105, .mapLabel = 0x400002, .city = 0x8003, .label = "Mill", .languageByte = 0x85},
        {.map = 3, .point = 0x0A0B0C, .mapLabel = 0x400002, .city = 0x0001, .label = "Tower", .extra = 0x1234},
        {.map = 1, .point = 0x000001, .mapLabel = 0x000034, .city = 0x8005, .label = "Old Inn", .next = 5},
        {.map = 1, .point = 0x000002, .mapLabel = 0x000035, .city = 0x8000, .label = "New Inn", .languageByte = 0x41},
    };
    m.featureExtras.records = {{.mapLabel = 0x800037, .languageByte = 0x83},
                               {.mapLabel = 0x800036, .languageByte = 0x82}};
    m.featureHeaders.recordSize = 2;
    // Type 1 covers groups 1 to 4 and type 2 starts at 5. The groups refer to the features 1, 2,
    // 4, 5 and 3 once the top bit is masked.
    m.featureHeaders.records = {{1, 1}, {2, 5}};
    m.featureGroups = {{1, 0x81}, {2, 0x82}, {2, 0x84}, {2, 0x05}, {3, 0x83}};
    m.typeLists[2].records = {{0x01, 0x00}, {0x02, 0x00}, {0x03, 0x00}};
    m.addressFormats.flags = 0x3;
    m.addressFormats.recordSize = 8;
    m.addressFormats.records = {{0x11, 0x12}, {0x21, 0x22}};
    // Japanese levels. Level 1: map (2 bits), an optional field (4), link (3), child count (2), flags (5), two
    // coordinates (4). Level 2: map, link, flags, byte field 1 (2 bits): housing area 2 links forward to 5, area 4
    // continues area 3.
    m.japan.emplace();
    // The widths packed here must agree with the entries below, since the writer stores both
    // unchecked. An entry takes 2 + 4 + 3 + 2 + 5 + 4 + 4 = 24 bits.
    IxJapanLevel_t top{.widthsA = 2 | 4 << 6 | 4 << 12 | 3 << 18 | 5 << 24 | 1u << 31, .widthsB = 2};
    // Link and child count divide the six areas without gaps: 1 with 2 children, 3 with 2, 5 with
    // 1 and 6 with 1.
    top.entries = {
        {{1, 2}, {0xF, 4}, {1, 3}, {2, 2}, {2, 5}, {1, 4}, {2, 4}},
        {{2, 2}, {0x3, 4}, {3, 3}, {2, 2}, {2, 5}, {3, 4}, {4, 4}},
        {{1, 2}, {0x5, 4}, {5, 3}, {1, 2}, {2, 5}, {5, 4}, {6, 4}},
        {{3, 2}, {0x6, 4}, {6, 3}, {1, 2}, {2, 5}, {7, 4}, {8, 4}},
    };
    IxJapanLevel_t areas{.widthsA = 2 | 3 << 18 | 5 << 24, .widthsB = 2 << 11};
    // These entries take 2 + 3 + 5 + 2 = 12 bits.
    areas.entries = {
        {{1, 2}, {0, 3}, {0, 5}, {0, 2}},    {{1, 2}, {5, 3}, {0, 5}, {1, 2}}, {{2, 2}, {0, 3}, {0, 5}, {0, 2}},
        {{1, 2}, {0, 3}, {0x10, 5}, {0, 2}}, {{1, 2}, {0, 3}, {0, 5}, {0, 2}}, {{3, 2}, {0, 3}, {0, 5}, {0, 2}},
    };
    m.japan->levels = {top, areas};
    m.delimiters = " -/";
    return m;
}

}  // namespace

IndexModel_t Version2CountrySource() {
    IndexModel_t m = Version2Common();
    m.stateLocalities.flags = 0x800;  // No states.
    // The second spelling has a record of its own with another map label, so Albe starts at 3 and
    // Borea at 4.
    m.countriesByName.records = {{1, 1, 0, 0x10}, {2, 1, 0, 0x10}, {1, 1, 0, 0x11}, {3, 1, 0, 0x20}};
    // Alba's second localities come first: Quay; then its first ones, then Borea's.
    m.countryLocalities.flags = 0x1 | 0x4 | (1 << 3) | (3 << 6);
    m.countryLocalities.records = {
        {.map = 1, .labelOffset = 0x800000 | 0x23, .label = "Quay"},
        {.map = 2, .labelOffset = 0x800000 | 0x24, .label = "Ash Row", .parts = 0x02},
        {.map = 1, .labelOffset = 0x800000 | 0x21, .label = "High St", .parts = 0x15},
        {.map = 2, .labelOffset = 0x21, .label = "High St", .parts = 0x2A},
        {.map = 3, .labelOffset = 0x800000 | 0x22, .label = "Le Mill Rd", .prefix = 3},
    };
    m.rangeEnd = 1;
    m.spelledCountries.flags = 0x1 | 0x2 | 0x4 | 0x80 | 0x100 | 0x200;
    m.spelledCountries.records = {
        {.firstByName = 1,
         .label = "Alba",
         .firstLocality = 2,
         .firstCity = 1,
         .languageByte = 0xC4,
         .firstFinder = 1,
         .secondLocality = 1},
        {.firstByName = 3, .label = "Albe", .firstLocality = 1, .firstCity = 1, .languageByte = 0x01},
        {.firstByName = 4,
         .label = "Borea",
         .firstLocality = 5,
         .firstCity = 4,
         .languageByte = 0x84,
         .firstFinder = 4},
    };
    m.countryCities.recordSize = 1;
    // City 2 is left out, as it is the same place as city 1 in another map. Alba therefore holds
    // positions 1 to 3 and Borea starts at 4.
    m.countryCities.records = {1, 3, 5, 4};
    for (IxCity_t& c : m.cities.records) {
        c.field16 = 0x4001;
        c.spelled = c.map == 3 ? 3 : 1;
    }
    // Ashford of map 2 has two streets.
    m.cityLocalities.records = {
        {.reference = 3}, {.reference = 2}, {.reference = 4}, {.reference = 5}, {.reference = 3}};
    // The extra street of city 3 takes locality 3 as well as 2, so the cities behind it start one
    // later than in the common model.
    m.cities.records[3].firstLocality = 4;
    m.cities.records[4].firstLocality = 5;
    m.finderPlaces.flags |= 0x20;  // Regions are spelled countries.
    m.finderPlaces.records = {{1, 5, 1}, {2, 9, 1}, {3, 1, 3}};
    m.countryFinders.recordSize = 3;
    // Ordered by the region of each finder's place: 1, 2 and 4 lie in Alba, and 3 in Borea, whose
    // first finder is therefore 4.
    m.countryFinders.records = {1, 2, 4, 3};
    m.zones.flags = 0x3;
    m.zones.recordSize = 2;
    m.zones.records = {{1, 3}};
    return m;
}

IndexModel_t Version2StateSource() {
    IndexModel_t m = Version2Common();
    m.countryLocalities.flags = 0x800;  // No countries.
    m.states.records = {{1, 1, 1, "North"}, {2, 1, 1, "North"}, {2, 2, 1, "South"}, {3, 1, 1, "East"}};
    m.statesByName.records = {{3, 1, 1, 0x30}, {1, 1, 1, 0x40}, {2, 1, 1, 0x40}, {2, 2, 1, 0x50}};
    m.stateLocalities.flags = 0x1 | 0x4 | (1 << 3) | (3 << 6);
    m.stateLocalities.records = {
        {.map = 3, .labelOffset = 0x800000 | 0x22, .label = "Le Mill Rd", .prefix = 3},
        {.map = 1, .labelOffset = 0x800000 | 0x21, .label = "High St", .parts = 0x15},
        {.map = 2, .labelOffset = 0x21, .label = "High St", .parts = 0x2A},
        {.map = 1, .labelOffset = 0x800000 | 0x23, .label = "Quay"},
        {.map = 2, .labelOffset = 0x800000 | 0x24, .label = "Ash Row", .parts = 0x02},
    };
    m.spelledStates.flags = 0x1 | 0x2 | 0x4 | 0x40 | 0x80 | 0x100;
    // The starting positions must match the lists below. North, for instance, begins at 2 in
    // stateCities, which gives the cities 1 and 5, and at 2 in stateFinders, which gives the
    // finders 1 and 4.
    m.spelledStates.records = {
        {.firstByName = 1,
         .label = "East",
         .firstLocality = 1,
         .firstCity = 1,
         .languageByte = 0xC0,
         .firstFinder = 1,
         .addressFormat = 1},
        {.firstByName = 2,
         .label = "North",
         .firstLocality = 2,
         .firstCity = 2,
         .languageByte = 0xC3,
         .firstFinder = 2,
         .addressFormat = 2},
        {.firstByName = 4,
         .label = "South",
         .firstLocality = 5,
         .firstCity = 4,
         .languageByte = 0x80,
         .firstFinder = 4,
         .addressFormat = 1},
    };
    m.stateCities.recordSize = 1;
    m.stateCities.records = {4, 1, 5, 3};
    // Two numberings for each city: the state's id within its map, and its number among the
    // spelled states. East and North both have id 1 in their maps but are spelled states 1 and 2.
    std::uint32_t const states[] = {1, 1, 2, 1, 1};
    std::uint32_t const spelled[] = {2, 2, 3, 1, 2};
    for (std::size_t k = 0; k < m.cities.records.size(); ++k) {
        m.cities.records[k].field16 = states[k];
        m.cities.records[k].spelled = spelled[k];
    }
    // References count into the state localities. The cities start at 1, 1, 2, 3 and 4, so the
    // last city takes two: High St and Quay of map 1.
    m.cityLocalities.records = {
        {.reference = 2}, {.reference = 5}, {.reference = 1}, {.reference = 2}, {.reference = 4}};
    m.finderPlaces.records = {{1, 5, 2}, {2, 9, 3}, {3, 1, 1}};
    m.stateFinders.recordSize = 3;
    m.stateFinders.records = {3, 1, 4, 2};
    return m;
}

}  // namespace test
