/*
 * Decodes strictly from front to back: a cursor gives up its bytes as they are read, each record
 * is cut out of the one that holds it, and a record must be used up when its reader is done.
 * DecodeVpi() checks the fixed header and reads groups; a group holds a tree of areas with the
 * points in its leaves, followed by categories, symbols and sounds. Facts that the file states
 * twice, such as sizes, flags and alert bits, are compared once the parts they depend on have been
 * read.
 */
#include "Test_Vpi.h"

#include <algorithm>
#include <ostream>
#include <span>
#include <stdexcept>

namespace test {
namespace {

void Require(bool condition, char const* what) {
    if (!condition) throw std::runtime_error(std::string("bad VPI file: ") + what);
}

// Refers to the bytes without owning them, so they must outlive it. A copy moves on its own, which
// serves to look ahead.
class Cursor_t {
public:
    explicit Cursor_t(std::span<std::uint8_t const> bytes) : mBytes(bytes) {}

    std::size_t Left() const { return mBytes.size(); }
    // Reads from a copy, so the cursor stays put. False at the end, but a single byte left over
    // throws.
    bool IsAt(unsigned type) const { return Left() > 0 && Cursor_t(*this).Number(2) == type; }
    void RequireEnd() const { Require(Left() == 0, "bytes are left over"); }

    // Every read goes through here, so none can pass the end of the enclosing record.
    Cursor_t Take(std::size_t count) {
        Require(count <= Left(), "a size reaches beyond what holds it");
        Cursor_t const part(mBytes.first(count));
        mBytes = mBytes.subspan(count);
        return part;
    }

    Bytes_t Bytes(std::size_t count) {
        auto const part = Take(count).mBytes;
        return {part.begin(), part.end()};
    }

    // Little-endian, for widths up to 4: "2c 01" gives 0x2c + (0x01 << 8) = 300.
    std::uint32_t Number(std::size_t width) {
        std::uint32_t value = 0;
        auto const part = Take(width).mBytes;
        for (std::size_t i = 0; i < width; ++i) value |= std::uint32_t{part[i]} << 8 * i;
        return value;
    }
    int Short() { return static_cast<int>(Number(2)); }
    // The same 32 bits taken as signed, where 2^31 stands for 180 degrees: 0xC0000000 is -2^30, or
    // -90 degrees.
    std::int32_t Angle() { return static_cast<std::int32_t>(Number(4)); }

    void Expect(char const* notation) {
        Bytes_t const expected = Hex(notation);
        Require(Bytes(expected.size()) == expected, notation);
    }

    std::string String() {
        Bytes_t const text = Bytes(Number(2));
        return {text.begin(), text.end()};
    }

    // The outer size covers the language code and the text with its length, so three letters make
    // 2 + 2 + 3 = 7. RequireEnd() rules out a second language.
    std::string Translated() {
        Cursor_t entries = Take(Number(4));
        entries.Expect("'EN'");
        std::string text = entries.String();
        entries.RequireEnd();
        return text;
    }

private:
    std::span<std::uint8_t const> mBytes;
};

// The header is type, flags and size, and with flag 8 also the size of the main part, which ends
// where the nested records begin.
class Record_t : public Cursor_t {
public:
    Record_t(Cursor_t& outer, unsigned type) : Cursor_t({}) {
        Require(outer.Number(2) == type, "a record is out of place");
        std::uint32_t const flags = outer.Number(2);
        Require(flags == 0 || flags == 8, "unknown flags");
        std::uint32_t const size = outer.Number(4);
        // What must be left when the main part has been read: a size of 100 with a main size of 60
        // leaves 40. It is signed, so a main size above the size turns negative and can never
        // match.
        if (flags == 8) mLeftAfterMain = std::int64_t{size} - outer.Number(4);
        Cursor_t::operator=(outer.Take(size));
    }

    bool HasMainSize() const { return mLeftAfterMain.has_value(); }
    // To be called right after the last field of the main part. Without a main size it checks
    // nothing.
    void EndMain() const { Require(!mLeftAfterMain || mLeftAfterMain == std::int64_t(Left()), "wrong main size"); }

private:
    std::optional<std::int64_t> mLeftAfterMain;
};

// Reads the record of that type if it is next, and all of it.
template <class Read>
bool Optional(Cursor_t& outer, unsigned type, bool hasMainSize, Read const& read) {
    // Only the very next record is looked at, so the order of the calls is the order that the file
    // must keep. A record out of turn stays unread and fails the outer RequireEnd().
    if (!outer.IsAt(type)) return false;
    Record_t record(outer, type);
    Require(record.HasMainSize() == hasMainSize, "wrong flags");
    read(record);
    record.RequireEnd();
    return true;
}

struct Field_t {
    char const* name;
    bool isTranslated;
};

// The lowest bit belongs to the first field: for phone, phone2, fax and email, 9 (binary 1001)
// means that phone and email follow.
std::map<std::string, std::string> ReadFields(Record_t& record, std::initializer_list<Field_t> fields) {
    std::uint32_t bits = record.Number(2);
    record.EndMain();
    std::map<std::string, std::string> values;
    for (auto const& [name, isTranslated] : fields) {
        if (bits & 1) values[name] = isTranslated ? record.Translated() : record.String();
        bits >>= 1;
    }
    // A bit beyond the last field is still set after the shifts.
    Require(bits == 0, "unknown presence bits");
    return values;
}

Vpi_t::Alert_t ReadAlert(Cursor_t& record) {
    // Braced initializers are evaluated from left to right, so the reads keep the file's order.
    // The same holds for the other braced reads below.
    Vpi_t::Alert_t alert{.metres = record.Short(), .centimetresPerSecond = record.Short()};
    record.Expect("00 01 00 01 01");
    alert.trigger = static_cast<int>(record.Number(1));
    alert.sound = record.Short();
    return alert;
}

// The types are not in numerical order, and this sequence is the one required. Only images may
// repeat.
void ReadPointParts(Cursor_t& record, Vpi_t::Point_t& point) {
    Optional(record, 6, false, [&](Record_t& r) { point.category = r.Short(); });
    Optional(record, 4, false, [&](Record_t& r) { point.symbol = r.Short(); });
    Optional(record, 3, false, [&](Record_t& r) { point.alert = ReadAlert(r); });
    Optional(record, 10, false, [&](Record_t& r) { point.comment = r.Translated(); });
    Optional(record, 11, true, [&](Record_t& r) {
        point.address =
            ReadFields(r, {{"city", true}, {"country", true}, {"state", true}, {"postal", false}, {"street", true}});
    });
    Optional(record, 12, true, [&](Record_t& r) {
        point.contact = ReadFields(r, {{"phone"}, {"phone2"}, {"fax"}, {"email"}});
    });
    auto const readImage = [&](Record_t& r) {
        r.Expect("00");
        point.images.push_back(r.Bytes(r.Number(4)));
    };
    while (Optional(record, 13, false, readImage)) continue;
    Optional(record, 14, false, [&](Record_t& r) {
        r.Expect("01");
        point.description = r.Translated();
    });
}

Vpi_t::Point_t ReadPoint(Cursor_t& area) {
    Record_t record(area, 2);
    Vpi_t::Point_t point{.latitude = record.Angle(), .longitude = record.Angle()};
    record.Expect("01 00");
    std::uint32_t const hasAlert = record.Number(1);
    point.name = record.Translated();
    record.EndMain();
    ReadPointParts(record, point);
    record.RequireEnd();

    // The byte comes before the alert record, so it can be checked only now.
    Require(hasAlert == (point.alert ? 1 : 0), "wrong alert byte");
    // An address, contact, image or description alone does not call for a main size.
    Require(record.HasMainSize() == (point.category || point.symbol || point.alert || !point.comment.empty()),
            "wrong flags");
    return point;
}

void ReadArea(Cursor_t& outer, Vpi_t::Group_t& group) {
    Record_t area(outer, 8);
    std::int32_t const north = area.Angle();
    // East and west are unsigned, so that differences between longitudes wrap around at 180
    // degrees.
    std::uint32_t const east = area.Number(4);
    std::int32_t const south = area.Angle();
    std::uint32_t const west = area.Number(4);
    area.Expect("00*4 01 00");
    std::uint32_t const alertBits = area.Number(1);
    area.EndMain();
    Require(area.HasMainSize() && area.Left() > 0, "an area is empty");

    ++group.areaCount;
    std::size_t const first = group.points.size();
    // The first record decides for the whole area: a mixture of points and areas fails as a record
    // out of place.
    bool const isLeaf = area.IsAt(2);
    while (area.Left() > 0) {
        if (isLeaf) {
            group.points.push_back(ReadPoint(area));
        } else {
            ReadArea(area, group);
        }
    }

    std::uint32_t expectedBits = 0;
    // From the first point that this call added, those of nested areas included, so each level is
    // checked against all the points below it.
    for (Vpi_t::Point_t const& point : std::span(group.points).subspan(first)) {
        // Measured eastwards from the west edge, which also works across the 180 degree meridian:
        // with west 0x7fffff00 and east 0x80000100, longitude 0x80000000 gives 0x100 <= 0x200 and
        // lies inside.
        Require(point.latitude >= south && point.latitude <= north && point.longitude - west <= east - west,
                "a point lies outside its area");
        // Any alert sets bit 0, and trigger 2 sets bit 2 as well. One such point makes the whole
        // area 5.
        if (point.alert) expectedBits |= point.alert->trigger == 2 ? 5 : 1;
    }
    Require(alertBits == expectedBits, "wrong alert bits");
}

Vpi_t::Symbol_t ReadSymbol(Cursor_t& record) {
    Vpi_t::Symbol_t symbol{.rows = record.Short(), .columns = record.Short()};
    std::uint32_t const lineBytes = record.Number(2);
    symbol.depth = static_cast<int>(record.Number(4));
    std::uint32_t const pixelBytes = record.Number(4);
    record.Expect("2c 00 00 00");
    std::uint32_t const colourCount = record.Number(4);
    record.Expect("ff 00 ff 00  01 00 00 00");
    std::uint32_t const colourOffset = record.Number(4);

    // Up to 8 bits a pixel is an index into a colour table of 2^depth entries, 4 bytes each.
    bool const isIndexed = symbol.depth <= 8;
    // Rows are padded to whole 32-bit words: 10 columns of 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 words, or 32 bytes.
    Require(lineBytes == (symbol.columns * symbol.depth + 31U) / 32 * 4 && pixelBytes == lineBytes * symbol.rows,
            "wrong pixel size");
    // The table follows the pixels, and its offset is 44 more than their size: 120 bytes of pixels
    // put it at 164. Without a table both numbers are 0.
    Require(colourCount == (isIndexed ? 1U << symbol.depth : 0) && colourOffset == (isIndexed ? pixelBytes + 44 : 0),
            "wrong colour table");
    symbol.pixels = record.Bytes(pixelBytes);
    symbol.colours = record.Bytes(colourCount * 4);
    if (!isIndexed) record.Expect("00*12");
    return symbol;
}

Vpi_t::Sound_t ReadSound(Record_t& record) {
    std::uint32_t const format = record.Number(1);
    // The id, which ReadById() has read, and the format are all of the main part.
    record.EndMain();
    // Read from a copy, because the block's size counts its own 4 bytes: a clip of 100 bytes makes
    // 4 + 2 + 4 + 100 = 110.
    Require(format <= 1 && Cursor_t(record).Number(4) == record.Left(), "wrong clip block");
    record.Take(4);
    record.Expect("'EN'");
    return {format == 1, record.Bytes(record.Number(4))};
}

// Reads the records of one type that each begin with an id of their own.
template <class Value, class Read>
void ReadById(Cursor_t& group, unsigned type, bool hasMainSize, std::map<int, Value>& values, Read const& read) {
    auto const readOne = [&](Record_t& record) {
        int const id = record.Short();
        // The record is read before the id is looked up, and emplace() keeps the earlier value if
        // there is one.
        Require(values.emplace(id, read(record)).second, "an id is used twice");
    };
    while (Optional(group, type, hasMainSize, readOne)) continue;
}

Vpi_t::Group_t ReadGroup(Cursor_t& file) {
    Record_t record(file, 9);
    Vpi_t::Group_t group{.name = record.Translated()};
    ReadArea(record, group);
    // Here the main part takes in the name and the whole tree of areas.
    record.EndMain();
    ReadById(record, 7, false, group.categories, [](Record_t& r) { return r.Translated(); });
    ReadById(record, 5, false, group.symbols, ReadSymbol);
    ReadById(record, 18, true, group.sounds, ReadSound);
    record.RequireEnd();
    // Symbols or sounds require a main size. With categories alone it may be there or not.
    Require(record.HasMainSize() || (group.symbols.empty() && group.sounds.empty()), "wrong flags");
    return group;
}

}  // namespace

Vpi_t::Point_t const& Vpi_t::Group_t::Point(std::string const& pointName) const {
    // The first match in file order, if several points share the name.
    auto const point = std::ranges::find(points, pointName, &Point_t::name);
    if (point == points.end()) throw std::runtime_error("no point is named " + pointName);
    return *point;
}

std::string Vpi_t::Outline() const {
    std::string outline;
    for (Group_t const& group : groups) {
        outline += (outline.empty() ? "" : "; ") + group.name + ':';
        for (Point_t const& point : group.points) outline += ' ' + point.name;
    }
    return outline;
}

Vpi_t DecodeVpi(Bytes_t const& bytes) {
    Vpi_t vpi;
    Cursor_t file(bytes);
    file.Expect("00 00 00 00 16 00 00 00 'TLXREC00'");
    vpi.created = file.Number(4);
    file.Expect("00 00 06 00 'my.vpi'  01 00 00 00 0c 00 00 00 'POI' 00 00 00 '00'");
    vpi.codePage = file.Short();
    file.Expect("00 00");
    while (file.IsAt(9)) vpi.groups.push_back(ReadGroup(file));
    // The loop also stops at the end of the bytes, so a file that is cut off after a group fails
    // here.
    file.Expect("ff ff 00*6");
    file.RequireEnd();
    return vpi;
}

std::ostream& operator<<(std::ostream& out, Vpi_t::Alert_t const& alert) {
    return out << alert.metres << " m, " << alert.centimetresPerSecond << " cm/s, trigger " << alert.trigger
               << ", sound " << alert.sound;
}

}  // namespace test
