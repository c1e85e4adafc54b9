// The generic label tables and the name dispatcher.
#include "labels/MDB_GenericLabels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "GLO_Encoding.h"
#include "GLO_Resource.h"
#include "MPV_TitleCase.h"
#include "core/MDB_WorkArea.h"

namespace {

// The subtypes `low` to `high` of one type; the default holds nothing.
struct KeyRange_t {
    // The default range runs from 1 down to 0, so it holds no subtype. A row fills just the first
    // few of its places, and the rest must stay empty: a zeroed range would claim type 0, subtype
    // 0, which is a real key of the line table.
    std::uint16_t type = 0;
    std::uint8_t low = 1;
    std::uint8_t high = 0;
};

// The kind tells Label what to do with a row it has found: label calls the row's own builder,
// empty answers with an empty string, and navaid swaps the row for one picked by the subtype.
enum class RowKind_t : std::uint8_t { label, empty, navaid };

// One label and the keys that select it.
struct Row_t {
    // Null in the rows of kind empty and navaid. Label sorts those kinds out before it calls a
    // builder, so a new row without a text needs one of these two kinds.
    wchar_t const* label;
    // Unused places keep the empty default, which RangeCount and SortedEntries skip. The longest
    // lists, such as that of Lake, use ten places; a list of more than twelve does not compile.
    KeyRange_t keys[12];
    RowKind_t kind = RowKind_t::label;
};

// A localized label and its 8-bit copy, made once.
struct Built_t {
    // The label is the id of a resource of type MPL, and the text found there is converted to the
    // application's encoding. Both steps happen once, so later calls just hand out a pointer.
    explicit Built_t(wchar_t const* label)
        : wide(win::WResourceString_t(win::ResourceId_t(label, L"MPL")).Str()),
          narrow(glo::string(wide, win::AppEncoding())) {}

    // Must stay declared before narrow: members are initialized in the order of their declaration,
    // and narrow is converted from wide.
    std::wstring wide;
    std::string narrow;
};

// Each row has a builder of its own, so that each is made at its first use, and made again after a failure.
template <Row_t const* Rows, std::size_t Index>
char const* BuiltRow() {
    // C++ guards the making of a local static, so two threads that arrive together still make it
    // once. The pointer returned below stays valid until the statics are destroyed at exit, and
    // callers must not free it.
    static Built_t const built(Rows[Index].label);
    return built.narrow.c_str();
}

template <Row_t const* Rows, std::size_t... Index>
constexpr auto Builders(std::index_sequence<Index...>) {
    // The pack expands to one function pointer for each row, in row order, so the builder at index
    // i makes the label of row i. Label relies on this when it calls builders[row]. No text is
    // made here; just the addresses are taken.
    return std::array<char const* (*)(), sizeof...(Index)>{&BuiltRow<Rows, Index>...};
}

// A key range of a row, as 32-bit keys: type << 16 | subtype.
struct Entry_t {
    // Both ends belong to the range. With the type in the upper half, the keys of one type lie
    // side by side, and a range cannot leave its type, because low and high have 8 bits.
    std::uint32_t first;
    std::uint32_t last;
    // The index into the table the range came from, needed because sorting takes the entries out
    // of row order.
    std::uint16_t row;
};

template <std::size_t Count>
constexpr std::size_t RangeCount(Row_t const (&rows)[Count]) {
    // Counts the filled ranges at compile time, since the length of the entry array has to be a
    // constant. The City row adds 4, and the fallback row, which has no keys, adds 0.
    std::size_t count = 0;
    for (Row_t const& row : rows) {
        // The comparison counts as 1 or 0. It must agree with the test in SortedEntries, which
        // writes one entry for each range counted here into an array of exactly that length.
        for (KeyRange_t const& key : row.keys) count += key.low <= key.high;
    }
    return count;
}

template <std::size_t Ranges, std::size_t Count>
constexpr std::array<Entry_t, Ranges> SortedEntries(Row_t const (&rows)[Count]) {
    std::array<Entry_t, Ranges> entries{};
    std::size_t at = 0;
    for (std::size_t r = 0; r < Count; ++r) {
        for (KeyRange_t const& key : rows[r].keys) {
            if (key.low > key.high) continue;
            // Widened to 32 bits before the shift, so the type keeps its full 16 bits. Lake's
            // range of type 0x8B, subtypes 0x03 to 0x0B, becomes 0x008B0003 to 0x008B000B.
            std::uint32_t const type = std::uint32_t{key.type} << 16;
            entries[at++] = {type | key.low, type | key.high, static_cast<std::uint16_t>(r)};
        }
    }
    // The rows are not in key order, and the binary search in Find needs ascending starts. It also
    // looks at a single candidate, so a new row must take keys that no other row of the same table
    // holds.
    std::sort(entries.begin(), entries.end(), [](Entry_t a, Entry_t b) { return a.first < b.first; });
    return entries;
}

// The row whose keys hold `key`, or `none`.
template <std::size_t Ranges>
std::size_t Find(std::array<Entry_t, Ranges> const& entries, std::uint32_t key, std::size_t none) {
    // Finds the first range that starts after the key; the one before it is the last that starts
    // at or below the key, and so the single candidate. For area key 0x008B0005 that is Lake,
    // 0x008B0003 to 0x008B000B, which holds it.
    auto const after = std::upper_bound(entries.begin(), entries.end(), key,
                                        [](std::uint32_t k, Entry_t const& e) { return k < e.first; });
    // The test against begin comes first, because no entry lies before it; it catches keys below
    // the first range. The second test catches gaps: area key 0x00830008 lands on Depth Area,
    // which ends at 0x00830007, and so gives none.
    if (after == entries.begin() || std::prev(after)->last < key) return none;
    return std::prev(after)->row;
}

// Area labels, in the order of the table.
constexpr Row_t cAreaRows[] = {
    {L"City", {{0x01, 0x00, 0x00}, {0x02, 0x00, 0x00}, {0x03, 0x00, 0x00}, {0x88, 0x00, 0x00}}},
    {L"Military Base", {{0x04, 0x00, 0x00}, {0x89, 0x01, 0x01}}},
    {L"Parking Lot", {{0x05, 0x00, 0x00}, {0x89, 0x02, 0x02}}},
    {L"Parking Garage", {{0x06, 0x00, 0x00}, {0x89, 0x03, 0x03}}},
    {L"Airport", {{0x07, 0x00, 0x00}, {0x89, 0x04, 0x04}}},
    {L"Shopping Center", {{0x08, 0x00, 0x00}, {0x89, 0x05, 0x05}}},
    {L"Marina", {{0x09, 0x00, 0x00}, {0x89, 0x06, 0x06}}},
    {L"University/College", {{0x0A, 0x00, 0x00}, {0x89, 0x07, 0x07}}},
    {L"Hospital", {{0x0B, 0x00, 0x00}, {0x89, 0x08, 0x08}}},
    {L"Industrial Complex", {{0x0C, 0x00, 0x00}, {0x89, 0x09, 0x09}}},
    {L"Reservation", {{0x0D, 0x00, 0x00}, {0x89, 0x0A, 0x0A}}},
    {L"Airport Runway", {{0x0E, 0x00, 0x00}, {0x89, 0x0B, 0x0B}}},
    {L"National Park", {{0x14, 0x00, 0x00}, {0x15, 0x00, 0x00}, {0x16, 0x00, 0x00}, {0x8A, 0x01, 0x03}}},
    {L"City Park", {{0x17, 0x00, 0x00}, {0x8A, 0x04, 0x04}}},
    {L"Golf Course", {{0x18, 0x00, 0x00}, {0x89, 0x0C, 0x0C}}},
    {L"Sports Complex", {{0x19, 0x00, 0x00}, {0x89, 0x0D, 0x0D}}},
    {L"Cemetery", {{0x1A, 0x00, 0x00}, {0x89, 0x0E, 0x0E}}},
    {L"Track", {{0x89, 0x0F, 0x0F}}},
    {L"State Park", {{0x1E, 0x00, 0x00}, {0x1F, 0x00, 0x00}, {0x20, 0x00, 0x00}, {0x8A, 0x05, 0x07}}},
    {L"Ocean", {{0x28, 0x00, 0x00}, {0x8B, 0x01, 0x01}}},
    {L"Sea", {{0x32, 0x00, 0x00}, {0x8B, 0x02, 0x02}}},
    {L"Lake",
     {{0x3C, 0x00, 0x00},
      {0x3D, 0x00, 0x00},
      {0x3E, 0x00, 0x00},
      {0x3F, 0x00, 0x00},
      {0x40, 0x00, 0x00},
      {0x41, 0x00, 0x00},
      {0x42, 0x00, 0x00},
      {0x43, 0x00, 0x00},
      {0x44, 0x00, 0x00},
      {0x8B, 0x03, 0x0B}}},
    {L"River", {{0x46, 0x00, 0x00}, {0x47, 0x00, 0x00}, {0x48, 0x00, 0x00}, {0x49, 0x00, 0x00}, {0x8B, 0x0C, 0x0F}}},
    {L"Intermittent Water", {{0x4C, 0x00, 0x00}, {0x8B, 0x10, 0x10}}},
    {L"Glacier", {{0x4D, 0x00, 0x00}, {0x8C, 0x00, 0x00}}},
    {L"Orchard", {{0x4E, 0x00, 0x00}, {0x8C, 0x01, 0x01}}},
    {L"Scrub", {{0x4F, 0x00, 0x00}, {0x8C, 0x02, 0x02}}},
    {L"Woods", {{0x50, 0x00, 0x00}, {0x8C, 0x03, 0x03}}},
    {L"Wetland", {{0x51, 0x00, 0x00}, {0x8C, 0x04, 0x04}}},
    {L"Tundra", {{0x52, 0x00, 0x00}, {0x8C, 0x05, 0x05}}},
    {L"Flat", {{0x53, 0x00, 0x00}, {0x8C, 0x06, 0x06}}},
    {L"Fishing Area", {{0x87, 0x01, 0x01}}},
    {L"Restricted Area", {{0x87, 0x02, 0x02}}},
    {L"Anchorage Area", {{0x87, 0x03, 0x03}}},
    {L"Fishing Chart", {{0x87, 0x04, 0x04}}},
    {L"Unclassified Area", {{0x80, 0x00, 0x00}}},
    {L"Land", {{0x81, 0x00, 0x00}}},
    {L"Land, Non-Urban", {{0x81, 0x01, 0x01}}},
    {L"Land, Urban", {{0x81, 0x02, 0x02}}},
    {L"Chart Exclusion Area", {{0x81, 0x03, 0x03}}},
    {L"Marine Chart", {{0x81, 0x04, 0x04}}},
    {L"Bridge", {{0x81, 0x05, 0x05}}},
    {L"Intertidal Zone", {{0x83, 0x01, 0x01}}},
    {L"Depth Area", {{0x83, 0x00, 0x00}, {0x83, 0x02, 0x07}}},
    {L"Obstruction", {{0x84, 0x00, 0x00}}},
    {L"Submarine Cable", {{0x84, 0x01, 0x01}}},
    {L"Submarine Pipeline", {{0x84, 0x02, 0x02}}},
    {L"Pile Barrier", {{0x84, 0x03, 0x03}}},
    {L"Fishing Stakes", {{0x84, 0x04, 0x04}}},
    {L"Supply Pipeline Area", {{0x84, 0x05, 0x05}}},
    {L"Submarine Cable Area", {{0x84, 0x06, 0x06}}},
    {L"Dumping Ground", {{0x84, 0x07, 0x07}}},
    {L"Explosives Dumping Ground", {{0x84, 0x08, 0x08}}},
    {L"Danger Area", {{0x84, 0x09, 0x09}}},
    {L"Overhead Cable", {{0x84, 0x0A, 0x0A}}},
    {L"Submerged Construction", {{0x84, 0x0B, 0x0B}}},
    {L"Pier/Jetty", {{0x84, 0x0C, 0x0C}}},
    {L"Restricted Area", {{0x85, 0x00, 0x00}}},
    {L"Anchoring Prohibited", {{0x85, 0x01, 0x01}}},
    {L"Fishing Prohibited", {{0x85, 0x02, 0x02}}},
    {L"Prohibited Area", {{0x85, 0x03, 0x03}}},
    {L"Military Practice Area", {{0x85, 0x04, 0x04}}},
    {L"Anchoring and Fishing Prohibited", {{0x85, 0x05, 0x05}}},
    {L"Nature Reserve", {{0x85, 0x06, 0x06}}},
    {L"Restricted Area", {{0x85, 0x07, 0x07}}},
    {L"Minefield", {{0x85, 0x08, 0x08}}},
    {L"Misc Area", {{0x86, 0x00, 0x00}}},
    {L"Cartographic Area", {{0x86, 0x01, 0x01}}},
    {L"Traffic Separation Line", {{0x86, 0x02, 0x02}}},
    {L"International Maritime Boundary", {{0x86, 0x03, 0x03}}},
    {L"Straight Territorial Sea Baseline", {{0x86, 0x04, 0x04}}},
    {L"Seaward Limit of Territorial Sea", {{0x86, 0x05, 0x05}}},
    {L"Anchorage Area", {{0x86, 0x06, 0x06}}},
    {L"Quarantine Anchorage Area", {{0x86, 0x07, 0x07}}},
    {L"Fishery Zone", {{0x86, 0x08, 0x08}}},
    {L"Swept Area", {{0x86, 0x09, 0x09}}},
    {L"Traffic Separation Zone", {{0x86, 0x0A, 0x0A}}},
    {L"Limit of Exclusive Economic Zone", {{0x86, 0x0B, 0x0B}}},
    {L"Established Direction of Traffic Flow", {{0x86, 0x0C, 0x0C}}},
    {L"Recommended Direction of Traffic Flow", {{0x86, 0x0D, 0x0D}}},
    {L"Harbor Limit", {{0x86, 0x0E, 0x0E}}},
    {L"Inadequately Surveyed Area", {{0x86, 0x0F, 0x0F}}},
    {L"Inshore Traffic Zone", {{0x86, 0x10, 0x10}}},
    {L"Limit of Traffic Lane", {{0x86, 0x11, 0x11}}},
    {L"Cartographic Area", {{0x86, 0x12, 0x12}}},
    {L"Unknown Area", {}},  // The fallback.
};

// Line labels, in the order of the table.
constexpr Row_t cLineRows[] = {
    {L"Road",
     {{0x00, 0x00, 0x00},
      {0x01, 0x00, 0x00},
      {0x02, 0x00, 0x00},
      {0x03, 0x00, 0x00},
      {0x04, 0x00, 0x00},
      {0x05, 0x00, 0x00},
      {0x06, 0x00, 0x00},
      {0x0B, 0x00, 0x00},
      {0x48, 0x00, 0x05},
      {0x48, 0x0A, 0x0A}}},
    {L"Unpaved Road", {{0x0A, 0x00, 0x00}, {0x48, 0x09, 0x09}}},
    {L"Alley", {{0x07, 0x00, 0x00}, {0x48, 0x06, 0x06}}},
    {L"Ramp", {{0x08, 0x00, 0x00}, {0x09, 0x00, 0x00}, {0x48, 0x07, 0x08}}},
    {L"Roundabout", {{0x0C, 0x00, 0x00}, {0x48, 0x0B, 0x0B}}},
    {L"Railroad", {{0x14, 0x00, 0x00}, {0x4C, 0x00, 0x00}}},
    {L"Shoreline", {{0x15, 0x00, 0x00}, {0x4A, 0x03, 0x03}}},
    {L"Trail", {{0x16, 0x00, 0x00}, {0x48, 0x0C, 0x0C}}},
    {L"Stream", {{0x18, 0x00, 0x00}, {0x4A, 0x00, 0x00}}},
    {L"Time Zone", {{0x19, 0x00, 0x00}, {0x4B, 0x01, 0x01}}},
    {L"Ferry", {{0x1A, 0x00, 0x00}, {0x1B, 0x00, 0x00}, {0x48, 0x0D, 0x0D}, {0x4C, 0x01, 0x01}}},
    {L"St./Prv. Border", {{0x1C, 0x00, 0x00}, {0x4B, 0x02, 0x02}}},
    {L"County Border", {{0x1D, 0x00, 0x00}, {0x4B, 0x03, 0x03}}},
    {L"Intl. Border", {{0x1E, 0x00, 0x00}, {0x4B, 0x04, 0x04}}},
    {L"River", {{0x1F, 0x00, 0x00}, {0x4A, 0x01, 0x01}}},
    {L"Intermittent Stream", {{0x26, 0x00, 0x00}, {0x4A, 0x02, 0x02}}},
    {L"Airport Runway", {{0x27, 0x00, 0x00}, {0x4C, 0x02, 0x02}}},
    {L"Pipeline", {{0x28, 0x00, 0x00}, {0x4C, 0x03, 0x03}}},
    {L"Powerline", {{0x29, 0x00, 0x00}, {0x4C, 0x04, 0x04}}},
    {L"Path", {{0x4C, 0x05, 0x05}}},
    {L"Marine Boundary", {{0x2A, 0x00, 0x00}}},
    {L"Marine Hazard", {{0x2B, 0x00, 0x00}}},
    {L"Submerged Object", {{0x47, 0x02, 0x02}}},
    {L"Chart Boundary", {{0x47, 0x06, 0x06}}},
    {L"River Channel", {{0x47, 0x01, 0x01}}},
    {L"Unclassified Line", {{0x40, 0x00, 0x00}}},
    {L"Misc Line", {{0x41, 0x00, 0x00}}},
    {L"Shoreline", {{0x41, 0x01, 0x01}}},
    {L"Cartographic Line", {{0x41, 0x02, 0x02}}},
    {L"Road", {{0x41, 0x03, 0x03}}},
    {L"Clearing Line", {{0x41, 0x04, 0x04}}},
    {L"Contour Line", {{0x41, 0x05, 0x05}}},
    {L"Overhead Cable", {{0x41, 0x06, 0x06}}},
    {L"Bridge", {{0x41, 0x07, 0x07}}},
    {L"Recommended Route", {{0x41, 0x08, 0x08}}},
    {L"Chart Border", {{0x41, 0x09, 0x09}}},
    {L"Depth Contour", {{0x43, 0x00, 0x00}}},
    {L"Depth Area Border", {{0x43, 0x02, 0x06}}},
    {L"Intertidal Zone Border", {{0x43, 0x07, 0x07}}},
    {L"Obstruction Line", {{0x44, 0x00, 0x00}}},
    {L"Submarine Cable", {{0x44, 0x01, 0x01}}},
    {L"Submarine Pipeline", {{0x44, 0x02, 0x02}}},
    {L"Pile Barrier", {{0x44, 0x03, 0x03}}},
    {L"Fishing Stakes", {{0x44, 0x04, 0x04}}},
    {L"Supply Pipeline Area", {{0x44, 0x05, 0x05}}},
    {L"Submarine Cable Area", {{0x44, 0x06, 0x06}}},
    {L"Dumping Ground", {{0x44, 0x07, 0x07}}},
    {L"Explosives Dumping Ground", {{0x44, 0x08, 0x08}}},
    {L"Danger Line", {{0x44, 0x09, 0x09}}},
    {L"Overhead Cable", {{0x44, 0x0A, 0x0A}}},
    {L"Submerged Construction", {{0x44, 0x0B, 0x0B}}},
    {L"Pier/Jetty", {{0x44, 0x0C, 0x0C}}},
    {L"Restriction Line", {{0x45, 0x00, 0x00}}},
    {L"Anchoring Prohibited", {{0x45, 0x01, 0x01}}},
    {L"Fishing Prohibited", {{0x45, 0x02, 0x02}}},
    {L"Prohibited Area", {{0x45, 0x03, 0x03}}},
    {L"Military Practice Area", {{0x45, 0x04, 0x04}}},
    {L"Anchoring and Fishing Prohibited", {{0x45, 0x05, 0x05}}},
    {L"Limit of Nature Reserve", {{0x45, 0x06, 0x06}}},
    {L"Restricted Area", {{0x45, 0x07, 0x07}}},
    {L"Minefield", {{0x45, 0x08, 0x08}}},
    {L"Misc Line", {{0x46, 0x00, 0x00}}},
    {L"Cartographic Line", {{0x46, 0x01, 0x01}}},
    {L"Traffic Seperation Line", {{0x46, 0x02, 0x02}}},
    {L"International Maritime Boundary", {{0x46, 0x03, 0x03}}},
    {L"Straight Territorial Sea Baseline", {{0x46, 0x04, 0x04}}},
    {L"Seaward Limit of Territorial Sea", {{0x46, 0x05, 0x05}}},
    {L"Anchorage Area", {{0x46, 0x06, 0x06}}},
    {L"Quarantine Anchorage Area", {{0x46, 0x07, 0x07}}},
    {L"Fishery Zone", {{0x46, 0x08, 0x08}}},
    {L"Swept Area", {{0x46, 0x09, 0x09}}},
    {L"Traffic Separation Zone", {{0x46, 0x0A, 0x0A}}},
    {L"Limit of Exclusive Economic Zone", {{0x46, 0x0B, 0x0B}}},
    {L"Established Direction of Traffic Flow", {{0x46, 0x0C, 0x0C}}},
    {L"Recommended Direction of Traffic Flow", {{0x46, 0x0D, 0x0D}}},
    {L"Harbor Limit", {{0x46, 0x0E, 0x0E}}},
    {L"Inadequately Surveyed Area", {{0x46, 0x0F, 0x0F}}},
    {L"Inshore Traffic Zone", {{0x46, 0x10, 0x10}}},
    {L"Limit of Traffic Lane", {{0x46, 0x11, 0x11}}},
    {L"Cartographic Area", {{0x46, 0x12, 0x12}}},
    {nullptr,
     {{0x20, 0x00, 0x00},
      {0x21, 0x00, 0x00},
      {0x22, 0x00, 0x00},
      {0x23, 0x00, 0x00},
      {0x24, 0x00, 0x00},
      {0x25, 0x00, 0x00},
      {0x49, 0x00, 0x05}},
     RowKind_t::empty},
    {L"Unknown", {}},  // The fallback.
};

// Point labels, in the order of the table.
constexpr Row_t cPointRows[] = {
    {L"Unclassified Obstruction", {{0x1C, 0x00, 0x00}}},
    {L"Visible Wreck", {{0x1C, 0x01, 0x01}}},
    {L"Submerged Wreck, Dangerous", {{0x1C, 0x02, 0x02}}},
    {L"Submerged Wreck", {{0x1C, 0x03, 0x03}}},
    {L"Wreck, Cleared by Wire Drag", {{0x1C, 0x04, 0x04}}},
    {L"Obstruction, Visible at High Water", {{0x1C, 0x05, 0x05}}},
    {L"Obstruction, Awash", {{0x1C, 0x06, 0x06}}},
    {L"Obstruction, Submerged", {{0x1C, 0x07, 0x07}}},
    {L"Obstruction, Cleared", {{0x1C, 0x08, 0x08}}},
    {L"Rock, Awash", {{0x1C, 0x09, 0x09}}},
    {L"Rock, Covered at Low Water", {{0x1C, 0x0A, 0x0A}}},
    {L"Sounding", {{0x1C, 0x0B, 0x0B}}},
    {L"Tide/Current Prediction Station", {{0x1D, 0x00, 0x00}}},
    {L"Manmade Feature", {{0x64, 0x00, 0x00}}},
    {L"Water Feature", {{0x65, 0x00, 0x00}}},
    {L"Rock", {{0x66, 0x14, 0x14}}},
    {L"Land Feature", {{0x66, 0x00, 0x00}}},
    {L"Parking", {{0x2F, 0x0B, 0x0B}, {0x110, 0x0B, 0x0B}}},
    {L"Rest Area/Tourist Information", {{0x2F, 0x0C, 0x0C}, {0x110, 0x0C, 0x0C}}},
    {L"Bottom Conditions", {{0x109, 0x01, 0x01}}},
    {L"Fishing Information", {{0x109, 0x02, 0x02}}},
    {L"Facility", {{0x109, 0x03, 0x03}}},
    {L"Light", {{0x101, 0x00, 0x01}}},
    {L"Light with North Topmark", {{0x101, 0x02, 0x02}}},
    {L"Light with South Topmark", {{0x101, 0x03, 0x03}}},
    {L"Light with East Topmark", {{0x101, 0x04, 0x04}}},
    {L"Light with West Topmark", {{0x101, 0x05, 0x05}}},
    {L"Isolated Danger Light", {{0x101, 0x06, 0x06}}},
    {L"Port Hand Light", {{0x101, 0x07, 0x07}}},
    {L"Starboard Hand Light", {{0x101, 0x08, 0x08}}},
    {L"Special Purpose Light", {{0x101, 0x09, 0x09}}},
    {L"Safe Water Light", {{0x101, 0x0A, 0x0A}}},
    {L"Buoy", {{0x102, 0x00, 0x01}}},
    {L"Buoy with North Topmark", {{0x102, 0x02, 0x02}}},
    {L"Buoy with South Topmark", {{0x102, 0x03, 0x03}}},
    {L"Buoy with East Topmark", {{0x102, 0x04, 0x04}}},
    {L"Buoy with West Topmark", {{0x102, 0x05, 0x05}}},
    {L"Beacon", {{0x102, 0x06, 0x06}}},
    {L"Spar Buoy", {{0x102, 0x07, 0x07}}},
    {L"Isolated Danger Buoy", {{0x102, 0x08, 0x08}}},
    {L"Port Hand Buoy", {{0x102, 0x09, 0x09}}},
    {L"Starboard Hand Buoy", {{0x102, 0x0A, 0x0A}}},
    {L"Special Purpose Buoy", {{0x102, 0x0B, 0x0B}}},
    {L"Safe Water Buoy", {{0x102, 0x0C, 0x0C}}},
    {L"Platform Buoy", {{0x102, 0x0D, 0x0D}}},
    {L"Beacon with North Topmark", {{0x102, 0x0E, 0x0E}}},
    {L"Beacon with South Topmark", {{0x102, 0x0F, 0x0F}}},
    {L"Beacon with East Topmark", {{0x102, 0x10, 0x10}}},
    {L"Beacon with West Topmark", {{0x102, 0x11, 0x11}}},
    {L"Isolated Danger Beacon", {{0x102, 0x12, 0x12}}},
    {L"Port Hand Beacon", {{0x102, 0x13, 0x13}}},
    {L"Starboard Hand Beacon", {{0x102, 0x14, 0x14}}},
    {L"Special Purpose Beacon", {{0x102, 0x15, 0x15}}},
    {L"Mooring Buoy", {{0x102, 0x16, 0x16}}},
    {L"Fix Point", {{0x102, 0x17, 0x17}}},
    {L"Pole", {{0x102, 0x18, 0x18}}},
    {L"Height/Depth Point", {{0x103, 0x00, 0x00}}},
    {L"Spot Depth", {{0x103, 0x01, 0x01}}},
    {L"Intertidal Depth", {{0x103, 0x02, 0x02}}},
    {L"Spot Height", {{0x103, 0x03, 0x03}}},
    {L"Building", {{0x103, 0x04, 0x04}}},
    {L"Chimney", {{0x103, 0x05, 0x05}}},
    {L"Church", {{0x103, 0x06, 0x06}}},
    {L"Tanks", {{0x103, 0x07, 0x07}}},
    {L"Tower", {{0x103, 0x08, 0x08}}},
    {L"Rock", {{0x103, 0x09, 0x09}}},
    {L"Triangulation Point", {{0x103, 0x0A, 0x0A}}},
    {L"Radio Mast", {{0x103, 0x0B, 0x0B}}},
    {L"Isolated Danger", {{0x104, 0x00, 0x00}}},
    {L"Obstruction", {{0x104, 0x01, 0x01}}},
    {L"Wreck", {{0x104, 0x02, 0x02}}},
    {L"Exposed Wreck", {{0x104, 0x03, 0x03}}},
    {L"Well", {{0x104, 0x04, 0x04}}},
    {L"Foul", {{0x104, 0x05, 0x05}}},
    {L"Explosive", {{0x104, 0x06, 0x06}}},
    {L"Fish Haven", {{0x104, 0x07, 0x07}}},
    {L"Obstruction that Covers", {{0x104, 0x08, 0x08}}},
    {L"Marine Farm", {{0x104, 0x09, 0x09}}},
    {L"Dangerous Rock", {{0x104, 0x0A, 0x0A}}},
    {L"No Bottom Found", {{0x104, 0x0B, 0x0B}}},
    {L"Exposed Rock", {{0x104, 0x0C, 0x0C}}},
    {L"Dangerous Underwater Rock", {{0x104, 0x0D, 0x0D}}},
    {L"Underwater Rock", {{0x104, 0x0E, 0x0E}}},
    {L"Shoal", {{0x104, 0x0F, 0x0F}}},
    {L"Misc Point", {{0x107, 0x00, 0x00}}},
    {L"Recommended Anchorage", {{0x107, 0x01, 0x01}}},
    {L"Pilot Boarding Place", {{0x107, 0x02, 0x02}}},
    {L"Yacht Harbor", {{0x107, 0x03, 0x03}}},
    {L"Pile", {{0x107, 0x04, 0x04}}},
    {L"Anchoring Prohibited", {{0x107, 0x05, 0x05}}},
    {L"Fishing Prohibited", {{0x107, 0x06, 0x06}}},
    {L"Precautionary Area", {{0x107, 0x07, 0x07}}},
    {L"Radio Report Point", {{0x107, 0x08, 0x08}}},
    {L"Anchorage Berths", {{0x107, 0x09, 0x09}}},
    {L"Rescue Station", {{0x107, 0x0A, 0x0A}}},
    {L"Fishing Harbor", {{0x107, 0x0B, 0x0B}}},
    {L"Airport", {{0x107, 0x0C, 0x0C}}},
    {L"Information", {{0x108, 0x00, 0x02}}},
    {nullptr,
     {{0x16, 0x00, 0x00},
      {0x17, 0x00, 0x00},
      {0x18, 0x00, 0x00},
      {0x19, 0x00, 0x00},
      {0x1A, 0x00, 0x00},
      {0x1B, 0x00, 0x00}},
     RowKind_t::navaid},
    // The navaids, chosen by subtype.
    {L"Horn", {}},
    {L"Radio Beacon", {}},
    {L"Racon", {}},
    {L"Daybeacon", {}},
    {L"Unlit Navaid", {}},
    {L"Lighted Navaid", {}},
    {L"Navaid", {}},
    {L"Unknown", {}},  // The fallback.
};

// Counted, filled and sorted while compiling, so a lookup at run time is just a binary search. The
// table is named twice, once to fix the array's length and once to fill it.
constexpr auto cAreaEntries = SortedEntries<RangeCount(cAreaRows)>(cAreaRows);
constexpr auto cLineEntries = SortedEntries<RangeCount(cLineRows)>(cLineRows);
constexpr auto cPointEntries = SortedEntries<RangeCount(cPointRows)>(cPointRows);
// There is a builder even for a row with a null label, so that one index serves both the rows and
// the builders. No label is loaded by this; that waits for the first call.
constexpr auto cAreaBuilders = Builders<cAreaRows>(std::make_index_sequence<std::size(cAreaRows)>());
constexpr auto cLineBuilders = Builders<cLineRows>(std::make_index_sequence<std::size(cLineRows)>());
constexpr auto cPointBuilders = Builders<cPointRows>(std::make_index_sequence<std::size(cPointRows)>());
// The last eight rows are the seven navaids and the fallback, so this is the index of Horn. The
// navaid rows have no keys and are reached by position alone: their order must match NavaidRow,
// and a row added after Horn changes the 8.
constexpr std::size_t cFirstNavaid = std::size(cPointRows) - 8;

// Horn, radio beacon, racon, daybeacon (4 to 6), unlit (7 to 14), lighted (15 to 22), else a navaid.
std::size_t NavaidRow(std::uint8_t subtype) {
    // Zero is sorted out first, since subtype - 1u would wrap for it, and the later tests rely on
    // the earlier ones. Subtype 2 gives offset 1, Radio Beacon; 9 gives 4, Unlit Navaid; 22 gives
    // 5, Lighted Navaid; 23 gives 6, Navaid.
    std::size_t const offset = subtype == 0 || subtype > 22 ? 6
                               : subtype <= 3               ? subtype - 1u
                               : subtype <= 6               ? 3
                               : subtype <= 14              ? 4
                                                            : 5;
    return cFirstNavaid + offset;
}

// The lookup shared by the three tables. Count ties the rows to the builders, so a builder array
// of another length does not compile.
template <std::size_t Ranges, std::size_t Count>
char const* Label(std::array<Entry_t, Ranges> const& entries, Row_t const (&rows)[Count],
                  std::array<char const* (*)(), Count> const& builders, std::uint16_t type, std::uint8_t subtype) {
    std::uint32_t const key = std::uint32_t{type} << 16;
    // Count lies one past the last row, so it can mark a miss without being taken for a row.
    std::size_t row = Find(entries, key | subtype, Count);
    // A subtype without a row falls back to subtype 0 of its type, and failing that to the last
    // row, which must therefore stay the fallback. Area type 0x83 with subtype 0x20 gives Depth
    // Area; type 0x87 with subtype 0x09 has no subtype 0 to fall back to and gives Unknown Area.
    if (row == Count) row = Find(entries, key, Count - 1);
    switch (rows[row].kind) {
        // These keys are known but carry no text, so they must not end up as Unknown.
        case RowKind_t::empty: return "";
        // NavaidRow takes the subtype as it was passed, not the 0 of the second lookup. Point type
        // 0x16 with subtype 5 misses at first, finds this row by way of subtype 0, and ends at
        // Daybeacon.
        case RowKind_t::navaid: row = NavaidRow(subtype); break;
        case RowKind_t::label: break;
    }
    return builders[row]();
}

// Does for single texts what BuiltRow does for rows. The template argument is the address of the
// array, not its letters, so two arrays with the same text still have a static each.
template <wchar_t const* Label>
char const* Once() {
    static Built_t const built(Label);
    return built.narrow.c_str();
}

// These texts are arrays at namespace scope because Once needs an address with static storage as
// its template argument; a string literal is not accepted there.
constexpr wchar_t cUnknown[] = L"Unknown";
constexpr wchar_t cInterstate[] = L"I-";
constexpr wchar_t cUs[] = L"US ";
constexpr wchar_t cHighway[] = L"HWY ";
constexpr wchar_t cOtherHighway[] = L"HWY ";  // Its own text, for codes 4 to 6.
constexpr wchar_t cExit[] = L"EXIT ";

}  // namespace

// The result is never null and points into a static, so it must not be freed or changed.
char const* mdb_get_generic_area_lbl(std::uint16_t type, std::uint8_t subtype) {
    return Label(cAreaEntries, cAreaRows, cAreaBuilders, type, subtype);
}

// Unlike the area table, this one has types that answer with an empty string, so a caller has to
// reckon with a label of length 0.
char const* mdb_get_generic_line_lbl(std::uint16_t type, std::uint8_t subtype) {
    return Label(cLineEntries, cLineRows, cLineBuilders, type, subtype);
}

char const* mdb_get_generic_pnt_lbl(std::uint16_t type, std::uint8_t subtype, void** extra) {
    // The argument is optional. Where it is passed, it is set to null whatever the label turns out
    // to be, so the caller is not left with an old pointer.
    if (extra != nullptr) *extra = nullptr;
    return Label(cPointEntries, cPointRows, cPointBuilders, type, subtype);
}

std::uint16_t mdb_typ_get_generic_lbl(MDB_work_area_tag_type const* wa, std::uint8_t kind, std::uint16_t type,
                                      std::uint8_t subtype, char* buffer, std::uint32_t length) {
    // Kind 0 stands for an area, 2 for a line and 4 for a point, as the choice of table below
    // shows. A user description is looked up for these three alone.
    bool const known = kind == 0 || kind == 2 || kind == 4;
    if (known && wa != nullptr && buffer != nullptr && length > 0) {
        // A description found through user_hndl wins over the tables, and its own code page is
        // returned with it. Otherwise the text comes from the tables and is written over the
        // buffer.
        if (auto const codePage = MDB_user_describe_type(wa->user_hndl, kind, type, subtype, buffer, length)) {
            // Ends the text at the buffer's last byte, even if the description filled it. The
            // length is above 0 here, which keeps the index in range.
            buffer[length - 1] = 0;
            return *codePage;
        }
    }
    char const* const text = kind == 0   ? mdb_get_generic_area_lbl(type, subtype)
                             : kind == 2 ? mdb_get_generic_line_lbl(type, subtype)
                             : kind == 4 ? mdb_get_generic_pnt_lbl(type, subtype, nullptr)
                                         : Once<cUnknown>();
    // Without a buffer nothing is copied, and the call still returns the code page. The test also
    // keeps length - 1 from wrapping at 0.
    if (buffer != nullptr && length > 0) {
        // One byte is kept for the terminator: with a length of 5, the text Airport is cut to
        // Airp.
        std::size_t const size = std::min<std::size_t>(std::strlen(text), length - 1);
        std::memcpy(buffer, text, size);
        // Clears the whole rest of the buffer. Since size is at most length - 1, at least one zero
        // is written, and that is what ends the text.
        std::memset(buffer + size, 0, length - size);
    }
    // The table labels were converted with the application's encoding, so this is the code page
    // that goes with them.
    return static_cast<std::uint16_t>(win::AppEncoding());
}

char const* mdb_get_icon_txt(std::int8_t code, std::uint8_t flag) {
    switch (code) {
        case 1: return Once<cInterstate>();
        case 2: return Once<cUs>();
        case 3: return Once<cHighway>();
        case 4:
        case 5:
        // A set flag replaces the text by a single space for these three codes; it has no effect
        // on the others.
        case 6: return flag ? " " : Once<cOtherHighway>();
        case 32: return Once<cExit>();
        // Codes without a case, negative ones included, give an empty string, so the result is
        // never null.
        default: return "";
    }
}

void mdb_case_fltr(std::uint16_t codePage, char* text) {
    // TitleCase takes the text first and the code page second, the reverse of the order here. A
    // null text is left alone.
    if (text != nullptr) mpl::TitleCase(text, codePage);
}

void mdb_abbr_str(char*, int, std::uint16_t, unsigned) {}
void mdb_cnvt_elev_str(char*, std::int16_t, std::uint8_t) {}
void mdb_cnvt_dpth_str(char*, std::int16_t, std::uint8_t) {}
