#include "POI_PoiDb.h"

#include <typeinfo>
#include <utility>

#include "POI_Audio.h"
#include "POI_Poi.h"
#include "POI_Record.h"
#include "POI_Symbol.h"

namespace poi {
namespace {

constexpr std::uint32_t cBucketSize = 128;

// What an area tells of the points under it.
constexpr std::uint8_t cHasAlert = 1;
constexpr std::uint8_t cHasRamblecue = 4;

std::uint8_t WritePoint(bin::ostream& out, geo::Location_t const& location) {
    // POI_t is final, so comparing the types is the whole check, and cheaper than a cast that searches.
    glo::Assert(typeid(location) == typeid(POI_t));
    auto const* const point = static_cast<POI_t const*>(&location);
    point->Write(out);
    if (!point->Alert().IsKnown()) return 0;
    bool const isRamblecue = point->Alert().Value().triggerType == AlertInfo_t::TriggerType_t::Ramblecue;
    return isRamblecue ? cHasAlert | cHasRamblecue : cHasAlert;
}

std::uint8_t WritePoints(bin::ostream& out, geo::Locations_t const& points) {
    // Points lie in memory in the order they were read, so a leaf's are scattered. This overlaps the waits for them.
    constexpr std::size_t cCacheLine = 64;
    for (geo::LocationPtr_t const& point : points) {
        auto const* const bytes = reinterpret_cast<char const*>(point.Get());
        for (std::size_t offset = 0; offset < sizeof(POI_t); offset += cCacheLine) __builtin_prefetch(bytes + offset);
    }
    std::uint8_t alertBits = 0;
    for (geo::LocationPtr_t const& point : points) alertBits |= WritePoint(out, *point);
    return alertBits;
}

// Gives the area's alert bits. Like its sizes, they are filled in once all below it has been written.
std::uint8_t WriteSpatialIndex(bin::ostream& out, geo::SpatialIndex_t const& node) {
    std::uint8_t alertBits = 0;
    std::uint32_t alertBitsPosition = 0;
    auto const writeMain = [&] {
        geo::Box_t const& box = node.Bounds();
        out << box.North().Value() << box.East().Value() << box.South().Value() << box.West().Value();
        out << std::uint32_t{0} << std::uint16_t{1};
        alertBitsPosition = Position(out);
        out << alertBits;
    };
    WriteRecord(out, RecordType_t::Area, RecordFlags_t::MainSize, writeMain, [&] {
        for (geo::SpatialIndex_t const& child : node.Children()) alertBits |= WriteSpatialIndex(out, child);
        alertBits |= WritePoints(out, node.Locations());
        Patch(out, alertBitsPosition, alertBits);
    });
    return alertBits;
}

}  // namespace

PoiDb_t::PoiDb_t(std::wstring name, geo::Locations_t& points, Ids_t audioIds, Ids_t categoryIds, Ids_t symbolIds,
                 Symbols_t symbols)
    : mName(std::move(name)),
      mIndex(points, cBucketSize),
      mAudioIds(std::move(audioIds)),
      mCategoryIds(std::move(categoryIds)),
      mSymbolIds(std::move(symbolIds)),
      mSymbols(std::move(symbols)) {}

void PoiDb_t::Write(bin::ostream& out) const {
    // Categories alone do not bring a main size.
    auto const flags = mSymbolIds.empty() && mAudioIds.empty() ? RecordFlags_t::None : RecordFlags_t::MainSize;
    auto const writeMain = [&] { WriteSpatialIndex(out << Translated(String_t(mName)), mIndex); };
    WriteRecord(out, RecordType_t::Group, flags, writeMain, [&] {
        WriteCategoryRecords(out);
        WriteSymbolRecords(out);
        WriteAudioRecords(out);
    });
}

void PoiDb_t::WriteCategoryRecords(bin::ostream& out) const {
    for (auto const& entry : mCategoryIds) {
        WriteRecord(out, RecordType_t::Category, [&] { out << entry.second << Translated(String_t(entry.first)); });
    }
}

void PoiDb_t::WriteSymbolRecords(bin::ostream& out) const {
    for (auto const& [path, id] : mSymbolIds) {
        auto const read = mSymbols.find(path);
        if (std::shared_ptr<Symbol_t> const symbol = read != mSymbols.end() ? read->second : OpenBitmap(path)) {
            symbol->id = id;
            out << *symbol;
        }
    }
}

void PoiDb_t::WriteAudioRecords(bin::ostream& out) const {
    for (auto const& [path, id] : mAudioIds) WriteAudioRecord(out, id, path);
}

}  // namespace poi
