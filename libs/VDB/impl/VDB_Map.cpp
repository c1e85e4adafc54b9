#include "VDB_Map.h"

#include "VDB_Layout.h"

namespace vdb {
namespace {

constexpr std::size_t cLongestLabel = 50;
constexpr std::uint32_t cEndOfTiles = 0;

void TransferTiles(doc::Output_t& out, std::vector<std::uint32_t> const& tiles) {
    for (std::uint32_t const tile : tiles) out << tile;
    out << cEndOfTiles;
}

void TransferTiles(doc::Input_t& in, std::vector<std::uint32_t>& tiles) {
    if (!in || in.Stream().RemainingSize() == 0) return;
    for (std::uint32_t tile = 0; in >> tile && tile != cEndOfTiles;) tiles.push_back(tile);
}

constexpr auto cMapLayout = [](auto& document, auto& map) {
    Transfer(document, map.productId, map.mapId, map.firstText, map.name, map.lastText);
    TransferTiles(document, map.subMapIds);
};

constexpr auto cVolumeLayout = [](auto& document, auto& volume) { Transfer(document, volume.label, volume.autoLabel); };

}  // namespace

Map_t::Map_t(std::uint32_t id, std::wstring mapName, std::uint32_t product, std::wstring first, std::wstring last)
    : mapId(id), name(std::move(mapName)), productId(product), firstText(std::move(first)), lastText(std::move(last)) {}

void Map_t::Write(doc::Output_t& out) const {
    cMapLayout(out, *this);
}

void Map_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, cMapLayout);
}

Volume_t::Volume_t(std::wstring const& text) : label(text.substr(0, cLongestLabel)), autoLabel(false) {}

void Volume_t::AutoLabel(MapSet_t const& maps) {
    if (!autoLabel) return;
    std::wstring names;
    for (auto map = maps.begin(); map != maps.end() && names.size() < cLongestLabel; ++map) {
        if (map != maps.begin()) names += L", ";
        names += map->name;
    }
    label = names.substr(0, cLongestLabel);
}

void Volume_t::Write(doc::Output_t& out) const {
    cVolumeLayout(out, *this);
}

void Volume_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, cVolumeLayout);
}

}  // namespace vdb
