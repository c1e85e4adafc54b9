/*
 * Serialises sort tables into the bytes of a file and, apart from that, models how texts are
 * split, compared and searched under such a table. SrtFile_t::Bytes calls TableBytes for each
 * table of both directories, then places the results behind a header and the directory records.
 * The model works on the SrtTable_t itself and not on those bytes, so its answers can be held
 * against a reader of the file. Split turns a text into characters with their elements, WalkOf
 * reduces these to the weights of one level, and CompareWalks orders two such walks. ModelCompare
 * and ModelFind are built on these three steps.
 */
#include "Test_Srt.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "Test_MapBytes.h"

namespace test {
namespace {

constexpr std::uint32_t cHeaderSize = 37;
constexpr std::uint32_t cDirectoryRecord = 16;
constexpr std::uint32_t cTableHeaderSize = 92;

int BytesFor(std::uint32_t value) {
    return value == 0 ? 0 : value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFF ? 3 : 4;
}

// Its weights are zero on all levels, and WalkOf passes over zero weights. It stands in for a byte
// that has no elements and for the terminator of a backward walk.
SrtElement_t const cIgnorable{};

// The weight records of an element, packed from bit 0 up, `size` bytes.
Bytes_t Pack(SrtTable_t const& table, SrtElement_t const& element, std::size_t size) {
    Bytes_t bytes(size, 0);
    auto const widths = table.Widths();
    int bit = 0;
    for (int level = 0; level < table.levels; ++level) {
        for (int i = 0; i < widths[level]; ++i, ++bit) {
            // Only the low bits of a weight that fit its width are kept. With widths 8, 4, 4 and
            // three levels, the weights 20, 1, 1 become the two bytes 0x14 0x11.
            if ((element[level] >> i) & 1) bytes.at(bit / 8) |= static_cast<std::uint8_t>(1u << (bit % 8));
        }
    }
    return bytes;
}

// Only the levels in use count, and their bits are rounded up to whole bytes: 8 + 4 + 4 bits take
// 2 bytes, the fixed layout with five levels takes 64 bits or 8 bytes.
std::size_t WeightRecordSize(SrtTable_t const& table) {
    auto const widths = table.Widths();
    int bits = 0;
    for (int level = 0; level < table.levels; ++level) bits += widths[level];
    return static_cast<std::size_t>((bits + 7) / 8);
}

// The index, expansions, contractions and pages are collected in writers of their own, because the
// header in front of them has to give their sizes and offsets. Throws std::invalid_argument when a
// contraction or an expansion exceeds what its packed count can hold.
Bytes_t TableBytes(SrtTable_t const& table) {
    std::size_t const weightSize = WeightRecordSize(table);
    // The contraction table first, to know its size and each first byte's list.
    ByteWriter_t contractions;
    std::map<std::uint8_t, std::uint32_t> lists;
    for (SrtContraction_t const& contraction : table.contractions) {
        if (contraction.text.size() < 2 || contraction.text.size() > 9 || contraction.elements.empty() ||
            contraction.elements.size() > 8) {
            throw std::invalid_argument("a contraction outside the format");
        }
        std::uint8_t const first = static_cast<std::uint8_t>(contraction.text[0]);
        // emplace leaves an existing entry alone, so a first byte keeps the offset of its first
        // contraction in table order.
        lists.emplace(first, static_cast<std::uint32_t>(contractions.Size()));
        // Bits 0 to 2 hold the element count less 1, the bits from 3 up the text length less 2. A
        // three-byte text with one element gives 0 | 1 << 3 = 8.
        contractions.U8(
            static_cast<std::uint32_t>((contraction.elements.size() - 1) | ((contraction.text.size() - 2) << 3)));
        contractions.Text(contraction.text);
        for (SrtElement_t const& element : contraction.elements) contractions.Append(Pack(table, element, weightSize));
    }
    // Taken from the size of the whole contraction table, so that any offset into it fits. Without
    // contractions the width is 0 and the index records have no offset field.
    int const offsetBytes = BytesFor(static_cast<std::uint32_t>(contractions.Size()));
    std::size_t const recordSize = 1 + offsetBytes + weightSize;
    ByteWriter_t index;
    ByteWriter_t expansions;
    std::uint32_t expansionCount = 0;
    for (int record = 0; record < 256; ++record) {
        // Record 0 belongs to byte 1 and record 254 to byte 255. For record 255 the cast wraps 256
        // to 0, so the record of byte 0 comes last.
        std::uint8_t const byte = static_cast<std::uint8_t>(record + 1);
        auto const found = table.characters.find(byte);
        SrtCharacter_t const none;
        SrtCharacter_t const& character = found == table.characters.end() ? none : found->second;
        std::size_t const count = std::max<std::size_t>(character.elements.size(), 1);
        if (count > 8) throw std::invalid_argument("an expansion of more than 8 elements");
        // The count less 1 fills bits 4 to 6, which is why more than 8 elements are refused: a
        // ninth would run into bit 0x80, the mark of a secondary value.
        std::uint32_t flags = static_cast<std::uint32_t>(count - 1) << 4;
        if (lists.contains(byte)) flags |= 0x04;
        if (character.second) flags |= 0x08;
        if (character.secondary >= 0) flags |= 0x80;
        index.U8(flags);
        index.Uint(lists.contains(byte) ? lists.at(byte) : 0, offsetBytes);
        SrtElement_t element = character.elements.empty() ? cIgnorable : character.elements.front();
        // The secondary value replaces the character's own weights on all levels. An expansion
        // still overrides it below.
        if (character.secondary >= 0) element.fill(static_cast<std::uint16_t>(character.secondary));
        if (count > 1) {
            // An expanded character keeps its elements in the expansion table, and its index
            // record holds their position there in place of the first weight. Positions count
            // elements from 1: if the first expansion has two elements it gets 1, and the next one
            // gets 3. The position is packed like a weight, so it has to fit the width of level 0.
            element = {static_cast<std::uint16_t>(expansionCount + 1), 0, 0, 0, 0};
            for (SrtElement_t const& part : character.elements) expansions.Append(Pack(table, part, weightSize));
            expansionCount += static_cast<std::uint32_t>(count);
        }
        index.Append(Pack(table, element, weightSize));
    }
    ByteWriter_t pages;
    // A last page of 0 means that there is no page list; otherwise both ends of the range are
    // included.
    if (table.lastPage >= table.firstPage && table.lastPage != 0) {
        for (std::uint32_t page = table.firstPage; page <= table.lastPage; ++page) pages.U32(page);
    }
    // Offsets count from the start of this table, not of the file. Their order must stay that of
    // the Append calls at the end.
    std::uint32_t const indexAt = cTableHeaderSize;
    std::uint32_t const expansionAt = indexAt + static_cast<std::uint32_t>(index.Size());
    std::uint32_t const contractionAt = expansionAt + static_cast<std::uint32_t>(expansions.Size());
    std::uint32_t const pagesAt = contractionAt + static_cast<std::uint32_t>(contractions.Size());
    ByteWriter_t out;
    out.U16(cTableHeaderSize).U16(table.sortId).U16(table.secondSortId).U16(table.codePage).U32(table.Flags());
    out.U32(indexAt).U32(0).U32(static_cast<std::uint32_t>(recordSize)).U32(0);
    out.U32(expansionAt).U32(static_cast<std::uint32_t>(expansions.Size())).U32(static_cast<std::uint32_t>(weightSize));
    out.U32(0).U32(contractionAt).U32(static_cast<std::uint32_t>(contractions.Size()));
    out.U32(table.firstPage).U32(table.lastPage).U32(pagesAt).U32(0).U32(4);
    out.PadTo(cTableHeaderSize);
    out.Append(index.Bytes()).Append(expansions.Bytes()).Append(contractions.Bytes()).Append(pages.Bytes());
    return out.Bytes();
}

}  // namespace

// The fixed layout takes precedence over primary16 and lower8. There are five widths, so levels
// must not exceed 5.
std::array<int, 5> SrtTable_t::Widths() const {
    if (fixedLayout) return {16, 10, 6, 16, 16};
    int const lower = lower8 ? 8 : 4;
    return {primary16 ? 16 : 8, lower, lower, lower, lower};
}

// Bits 0 to 2 hold the level count less 1 and the backward mask starts at bit 3. Three levels with
// mask 0b010 give 2 | 0x10 = 0x12 before the other bits. extraFlags can add bits but not clear
// them.
std::uint32_t SrtTable_t::Flags() const {
    std::uint32_t flags = static_cast<std::uint32_t>(levels - 1) | (std::uint32_t{backward} << 3) |
                          (static_cast<std::uint32_t>(mode) << 10) | extraFlags;
    if (primary16) flags |= 0x100;
    if (lower8) flags |= 0x200;
    if (fixedLayout) flags |= 0x4000;
    return flags;
}

Bytes_t SrtFile_t::Bytes() const {
    std::vector<Bytes_t> tables;
    for (SrtTable_t const& table : directory1) tables.push_back(TableBytes(table));
    for (SrtTable_t const& table : directory2) tables.push_back(TableBytes(table));
    std::uint32_t const directory1At = cHeaderSize;
    std::uint32_t const directory2At = directory1At + static_cast<std::uint32_t>(directory1.size()) * cDirectoryRecord;
    std::size_t position = directory2At + directory2.size() * cDirectoryRecord;
    ByteWriter_t out;
    // The fields up to the directory records must add up to cHeaderSize, since nothing pads the
    // header: 21 bytes here and 8 for each directory make 37.
    out.U16(cHeaderSize).Text("TALDEX SRT").U16(1).Zeros(7);
    out.U16(static_cast<std::uint32_t>(directory1.size())).U32(directory1At).U16(cDirectoryRecord);
    out.U16(static_cast<std::uint32_t>(directory2.size())).U32(directory2At).U16(cDirectoryRecord);
    std::vector<std::size_t> starts;
    for (Bytes_t const& table : tables) {
        // Tables start at multiples of 4. With a single table the records end at 37 + 16 = 53, so
        // it starts at 56.
        position = (position + 3) / 4 * 4;
        starts.push_back(position);
        position += table.size();
    }
    // One loop serves both directories, because their records are adjacent and the tables were
    // collected in the same order.
    for (std::size_t start : starts) out.U32(0).U32(0).U32(static_cast<std::uint32_t>(start)).U32(0);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        out.PadTo(starts[i]);
        out.Append(tables[i]);
    }
    return out.Bytes();
}

namespace {

struct ModelCharacter_t {
    std::string text;
    std::vector<SrtElement_t> elements;  // Raw, ignorable ones included.
};

// The fallback is static, so the returned reference stays valid after the call.
SrtCharacter_t const& CharacterOf(SrtTable_t const& table, std::uint8_t byte) {
    static SrtCharacter_t const none;
    auto const found = table.characters.find(byte);
    return found == table.characters.end() ? none : found->second;
}

std::vector<ModelCharacter_t> Split(SrtTable_t const& table, std::string const& text) {
    std::vector<ModelCharacter_t> characters;
    for (std::size_t i = 0; i < text.size();) {
        std::uint8_t const byte = static_cast<std::uint8_t>(text[i]);
        bool const begins = std::any_of(table.contractions.begin(), table.contractions.end(),
                                        [&](SrtContraction_t const& c) { return c.text[0] == text[i]; });
        // A contraction is looked for only if the following byte is marked as a second one.
        // Without that mark in the table, a listed contraction never matches.
        if (begins && i + 1 < text.size() && CharacterOf(table, static_cast<std::uint8_t>(text[i + 1])).second) {
            // The first match in table order wins, not the longest. Near the end of the text,
            // compare sees a shorter piece and finds it unequal.
            auto const match =
                std::find_if(table.contractions.begin(), table.contractions.end(),
                             [&](SrtContraction_t const& c) { return text.compare(i, c.text.size(), c.text) == 0; });
            if (match != table.contractions.end()) {
                characters.push_back({match->text, match->elements});
                i += match->text.size();
                continue;
            }
            // When the lookup fails, only the first element of the byte counts, even if the byte
            // has an expansion.
            characters.push_back(
                {text.substr(i, 1),
                 {CharacterOf(table, byte).elements.empty() ? cIgnorable : CharacterOf(table, byte).elements.front()}});
            ++i;
            continue;
        }
        std::vector<SrtElement_t> elements = CharacterOf(table, byte).elements;
        if (elements.empty()) elements.push_back(cIgnorable);
        characters.push_back({text.substr(i, 1), elements});
        ++i;
    }
    return characters;
}

// The weights of a level in walking order, and whether ignorable characters follow the last weight in that order.
struct Walk_t {
    std::vector<std::uint32_t> weights;
    bool tail = false;
};

Walk_t WalkOf(SrtTable_t const& table, std::vector<ModelCharacter_t> characters, int level) {
    Walk_t walk;
    bool const backward = (table.backward >> level) & 1;
    // Only the order of the characters is turned round; the elements within one character keep
    // theirs. An empty text still has the terminator here, so its walk has no weights but a set
    // tail.
    if (backward) {
        // Backwards the walk starts at the terminator, itself a character, and ends at the first character.
        characters.insert(characters.end(), ModelCharacter_t{"", {cIgnorable}});
        std::reverse(characters.begin(), characters.end());
    }
    for (ModelCharacter_t const& character : characters) {
        bool any = false;
        for (SrtElement_t const& element : character.elements) {
            if (element[level] != 0) {
                walk.weights.push_back(element[level]);
                any = true;
            }
        }
        // Overwritten for each character, so the value of the last one visited remains.
        walk.tail = !any;
    }
    return walk;
}

// The compare of one level over at most `steps` steps: −1, 0 or 1.
int CompareWalks(Walk_t const& a, Walk_t const& b, std::size_t steps) {
    // The first differing weight decides, then the walk that has weights left is the greater, and
    // at last the one with a tail. If steps run out before both walks do, the walks are equal and
    // the tails are not looked at.
    for (std::size_t k = 0; k < steps; ++k) {
        bool const haveA = k < a.weights.size();
        bool const haveB = k < b.weights.size();
        if (haveA && haveB) {
            if (a.weights[k] != b.weights[k]) return a.weights[k] < b.weights[k] ? -1 : 1;
            continue;
        }
        if (haveA) return 1;
        if (haveB) return -1;
        return a.tail == b.tail ? 0 : a.tail ? 1 : -1;
    }
    return 0;
}

}  // namespace

std::vector<std::pair<std::string, int>> ModelCharacters(SrtTable_t const& table, std::string const& text) {
    std::vector<std::pair<std::string, int>> result;
    for (ModelCharacter_t const& character : Split(table, text)) {
        result.emplace_back(character.text, static_cast<int>(character.elements.size()));
    }
    return result;
}

// strength is the last level to compare, counted from 0. Under WesternTable "ß" and "ss" are equal
// at strength 0, since both walk as 56, 56; at strength 1 the weights 5, 5 against 1, 1 put "ß"
// after "ss".
int ModelCompare(SrtTable_t const& table, std::string const& a, std::string const& b, int strength) {
    auto const charactersA = Split(table, a);
    auto const charactersB = Split(table, b);
    for (int level = 0; level < table.levels && level <= strength; ++level) {
        int const result = CompareWalks(WalkOf(table, charactersA, level), WalkOf(table, charactersB, level),
                                        static_cast<std::size_t>(-1));
        if (result != 0) return result;
    }
    // With three levels, strength 3 adds the byte order as a tie-break. strcmp stops at the first
    // zero byte.
    if (strength >= table.levels) {
        int const bytes = std::strcmp(a.c_str(), b.c_str());
        return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
    }
    return 0;
}

// Returns the index of a character as Split counts them, not of a byte: under WesternTable "a" is
// found in "cha" at 1. Only level 0 counts, so "e" also finds "é". An empty pattern is found at 0.
int ModelFind(SrtTable_t const& table, std::string const& text, std::string const& pattern) {
    auto const patternCharacters = Split(table, pattern);
    auto const textCharacters = Split(table, text);
    std::size_t patternElements = 0;
    std::size_t textElements = 0;
    for (auto const& character : patternCharacters) patternElements += character.elements.size();
    for (auto const& character : textCharacters) textElements += character.elements.size();
    // Must precede the loop, whose bound is an unsigned difference that would wrap.
    if (patternElements > textElements) return -1;
    Walk_t const wanted = WalkOf(table, patternCharacters, 0);
    for (std::size_t i = 0; i <= textElements - patternElements && i <= textCharacters.size(); ++i) {
        std::vector<ModelCharacter_t> const rest(textCharacters.begin() + static_cast<std::ptrdiff_t>(i),
                                                 textCharacters.end());
        // The element count of the pattern limits the compare to a prefix of the rest. Ignorable
        // pattern elements count as steps too, so they can carry the compare past the last pattern
        // weight, where a further weight in the text prevents a match.
        if (CompareWalks(WalkOf(table, rest, 0), wanted, patternElements) == 0) return static_cast<int>(i);
    }
    return -1;
}

SrtTable_t WesternTable() {
    SrtTable_t table;
    table.sortId = 7;
    table.secondSortId = 2;
    table.codePage = 1252;
    table.levels = 3;
    table.backward = 0b010;
    // Letters are two apart to leave room between them: c is 24, d is 26, and "ch" takes 25. Space
    // at 2 and the digits at 3 to 12 sort before them.
    auto const letter = [](char lower) { return static_cast<std::uint16_t>(20 + 2 * (lower - 'a')); };
    for (char c = 'a'; c <= 'z'; ++c) {
        table.characters[static_cast<std::uint8_t>(c)] = {{{letter(c), 1, 1, 0, 0}}};
        table.characters[static_cast<std::uint8_t>(c - 'a' + 'A')] = {{{letter(c), 1, 2, 0, 0}}};
    }
    for (char c = '0'; c <= '9'; ++c)
        table.characters[static_cast<std::uint8_t>(c)] = {{{static_cast<std::uint16_t>(3 + c - '0'), 1, 1, 0, 0}}};
    table.characters[' '] = {{{2, 1, 1, 0, 0}}};
    table.characters[0xE9] = {{{letter('e'), 2, 1, 0, 0}}};                             // é
    table.characters[0xE8] = {{{letter('e'), 3, 1, 0, 0}}};                             // è
    table.characters[0xC9] = {{{letter('e'), 2, 2, 0, 0}}};                             // É
    table.characters[0xE0] = {{{letter('a'), 3, 1, 0, 0}}};                             // à
    table.characters[0xFC] = {{{letter('u'), 4, 1, 0, 0}}};                             // ü
    table.characters[0xDF] = {{{letter('s'), 5, 1, 0, 0}, {letter('s'), 5, 1, 0, 0}}};  // ß: ss
    // Has to follow the loop over the letters, which assigns whole entries and would reset the
    // mark.
    table.characters['h'].second = true;
    table.characters['H'].second = true;
    // "ch" sorts between c and d; "chx" comes after it in the file, so it never matches.
    table.contractions = {{"ch", {{static_cast<std::uint16_t>(letter('c') + 1), 1, 1, 0, 0}}},
                          {"chx", {{90, 1, 1, 0, 0}}},
                          {"cH", {{static_cast<std::uint16_t>(letter('c') + 1), 1, 2, 0, 0}}}};
    return table;
}

}  // namespace test
